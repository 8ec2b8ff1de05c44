#!/usr/bin/env bash
# A private print service for the tests: a CUPS scheduler of its own in FOLDER (its configuration,
# socket, spool and logs), with one queue "TavikPDF" that writes every job as a PDF file into
# FOLDER/out/. It never touches the machine's own print service.
#
#   bash scripts/print-queue.sh start FOLDER   # starts it; the socket is FOLDER/cups.sock
#   bash scripts/print-queue.sh stop FOLDER    # stops it and leaves the folder
#
# Clients reach it with CUPS_SERVER=FOLDER/cups.sock.
set -euo pipefail

action=${1:?start or stop}
folder=${2:?folder}
# FOLDER itself is a link made by start: only its parent is resolved.
dir="$(realpath -m "$(dirname "$folder")")/$(basename "$folder")"
sock="$dir/cups.sock"

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/cupsd.pid"
  fi
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *) echo "usage: $0 start|stop FOLDER" >&2; exit 2 ;;
esac

for tool in /usr/sbin/cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || { echo "print-queue: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

stop
# The scheduler's files lie in a new folder below /tmp, which FOLDER links to: the filters run as
# another user and must reach them, also when the build folder lies below a folder closed to others.
# The folder of the last start goes with its link: only a folder this script made, whatever the
# link was changed to point to since.
if [ -L "$dir" ]; then
  last=$(readlink "$dir")
  case "$last" in /tmp/tavik-print-queue-??????) [ -d "$last" ] && [ ! -L "$last" ] && rm -rf "$last" ;; esac
fi
rm -rf "$dir"
real=$(mktemp -d /tmp/tavik-print-queue-XXXXXX)
chmod 755 "$real"
mkdir -p "$(dirname "$dir")"
ln -s "$real" "$dir"
dir=$real
mkdir -p "$dir"/{spool/tmp,cache,state,log,out,ppd}
# The filters run as the user lp when the scheduler runs as root: they read the spool and write out/.
chmod 755 "$dir" "$dir"/{spool,cache,state,log,ppd}
chmod 1777 "$dir/spool/tmp" "$dir/out"

user_lines=""
if [ "$(id -u)" -eq 0 ]; then
  user_lines=$'User lp\nGroup lp'
else
  user_lines="User $(id -un)"$'\n'"Group $(id -gn)"
fi

cat >"$dir/cups-files.conf" <<EOF
$user_lines
SystemGroup $(id -gn)
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
EOF

cat >"$dir/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
PreserveJobFiles No
PreserveJobHistory Yes
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF

# The queue's description: a PDF printer that makes copies itself (the filters do them) on A4.
ppd="$dir/ppd/TavikPDF.ppd"
cat >"$ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TAVIKPDF.PPD"
*Manufacturer: "Tavik"
*Product: "(Tavik PDF)"
*ModelName: "Tavik PDF"
*ShortNickName: "Tavik PDF"
*NickName: "Tavik PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*DefaultFont: Courier
*Font Courier: Standard "(001.004)" Standard ROM
EOF

setsid /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
for _ in $(seq 100); do
  [ -S "$sock" ] && CUPS_SERVER="$sock" lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! CUPS_SERVER="$sock" lpstat -r >/dev/null 2>&1; then
  echo "print-queue: the scheduler did not start; its log:" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
CUPS_SERVER="$sock" lpadmin -p TavikPDF -E -v "file://$dir/out/job.pdf" -P "$ppd" -o printer-error-policy=abort-job
CUPS_SERVER="$sock" lpadmin -d TavikPDF
echo "print-queue: scheduler at $sock, queue TavikPDF writes $dir/out/job.pdf"
