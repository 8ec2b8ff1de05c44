// Start to ready: the program started as the user starts it, until its lists are shown and
// "berechne ..." is gone, on the files of bench/Jahresdaten.h: ten years of 3,000 and of 30,000
// bookings a year (argument -3000, -30000) and a year of 100,000 and of 1,000,000 scattered
// bookings. In the same run, as baselines:
//   - an empty Qt MDI program with three sub-windows, started the same way, until it is painted;
//   - the raw read of the year's rows on a fresh connection (all columns, same key and page size):
//     for the one-year files the whole table in stored order, for the ten-year files the year's
//     rows through the date index.
// The floor of the wait is the longer of the two. Reported: start to first paint, start to ready,
// the first paint over the empty program's paint, (ready - first paint) over the floor, and the
// program's peak memory (VmHWM) when ready.
// Both programs are this benchmark in a child mode, offscreen unless QT_QPA_PLATFORM says otherwise.
//
// Run: start_bench [--benchmark_filter=...]

#include "bench/Jahresdaten.h"
#include "bench/Drivers.h"
#include "bookkeeping/booking/BuchungsUebersicht.h"
#include "bookkeeping/common/Eingabefehler.h"
#include "bookkeeping/frame/Globale.h"
#include "bookkeeping/frame/Hauptprogramm.h"
#include "runtime/window/Application.h"
#include "runtime/window/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

long spitzeKiB() {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.rfind("VmHWM:", 0) == 0) return std::stol(zeile.substr(6));
  return -1;
}

int kind(int argc, char** argv, bool leer) {
  umgebung(qEnvironmentVariable("TAVIK_FOLDER_COMMON_APPDATA"));
  rt::win::prepareEnvironment();
  if (leer) return leeresMdiProgramm(argc, argv);
  QApplication app(argc, argv);
  MalWaechter waechter(false);
  app.installEventFilter(&waechter);
  // Ready: painted, the lists shown and "berechne ..." gone.
  QTimer bereit;
  QObject::connect(&bereit, &QTimer::timeout, [&] {
    if (!waechter.gemalt || !WinAnzeige.isOpen() || !WinAnzeige.isHidden(FELD_BERECHNE) ||
        WinAnzeige.isHidden(FELD_NRAUSGANG))
      return;
    std::printf("bereit %ld\n", spitzeKiB());
    std::fflush(stdout);
    _exit(0);
  });
  bereit.start(1);
  QApplication::setApplicationName("Tavik");
  rt::win::setUpApplication();
  rt::win::setInvalidInputHandler(EingabefehlerMelden);
  Hauptprogramm();
  return 1;  // ended without being ready
}

// The year's rows with every column, on a fresh connection: the whole table in stored order, or
// (`jahrAllein`) the rows of 2026 through the date index.
double rohLesen(const QString& appdata, bool jahrAllein, int* zeilen) {
  BUCHUNGPFAD = jahresdaten::datenordner(appdata) + "Buchung.dat";
  if (BUCHUNGDATEI.open(rt::isam::AccessMode::ReadWriteDenyNone)) return -1;
  sqlite3* db = BUCHUNGDATEI.readerConnection();
  sqlite3_stmt* scan = nullptr;
  const std::string jahr = "SELECT * FROM \"BUCHUNG\" INDEXED BY \"BUCHUNG_KEYDATUM\" WHERE \"DATUM\" BETWEEN " +
                           std::to_string(std::int64_t{jahresdaten::kJahr} << 16) + " AND " +
                           std::to_string((std::int64_t{jahresdaten::kJahr} << 16) | 0xFFFF) +
                           " ORDER BY \"DATUM\", \"NR\"";
  sqlite3_prepare_v2(db, jahrAllein ? jahr.c_str() : "SELECT * FROM \"BUCHUNG\"", -1, &scan, nullptr);
  QElapsedTimer t;
  t.start();
  *zeilen = rawScan(scan);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  sqlite3_finalize(scan);
  sqlite3_close(db);
  BUCHUNGDATEI.close();
  return ms;
}

double last1() {
  double l = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = -1;
    std::fclose(f);
  }
  return l;
}

void BM_StartBisBereit(benchmark::State& state) {
  const int buchungen = static_cast<int>(state.range(0));
  const int imJahr = buchungen > 0 ? buchungen : -buchungen;
  const QString vorrat = jahresdaten::vorrat(buchungen);
  static QTemporaryDir lauf("/tmp/tavik-start-bench-XXXXXX");
  const QString appdata = lauf.filePath(QString::number(buchungen).replace('-', 'z'));
  if (vorrat.isEmpty() || !jahresdaten::kopieren(vorrat, appdata)) return state.SkipWithError("no data");
  double leer = 0, gemalt = 0, bereit = 0, roh = 0, last = 0;
  long spitze = 0;
  int zeilen = 0;
  for (auto _ : state) {
    last += last1();
    const Start l = starten("--leeres-mdi", appdata);
    const Start t = starten("--tavik", appdata);
    const double r = rohLesen(appdata, buchungen < 0, &zeilen);
    if (l.gemalt < 0 || t.bereit < 0 || t.gemalt < 0 || r < 0 || zeilen != imJahr) {
      state.SkipWithError("a program did not get ready, or the raw read failed");
      return;
    }
    leer += l.gemalt;
    gemalt += t.gemalt;
    bereit += t.bereit;
    roh += r;
    spitze = std::max(spitze, t.spitzeKiB);
    state.SetIterationTime(t.bereit / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["empty_mdi_paint_ms"] = leer / n;
  state.counters["first_paint_ms"] = gemalt / n;
  state.counters["ready_ms"] = bereit / n;
  state.counters["raw_read_ms"] = roh / n;
  state.counters["paint_per_empty"] = gemalt / leer;
  state.counters["after_paint_per_floor"] = (bereit - gemalt) / std::max(roh, leer);
  state.counters["peak_MiB"] = static_cast<double>(spitze) / 1024;
  state.counters["load1"] = last / n;
}
BENCHMARK(BM_StartBisBereit)->Arg(-3000)->Arg(-30000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--tavik" || std::string(argv[1]) == "--leeres-mdi"))
    return kind(1, argv, std::string(argv[1]) == "--leeres-mdi");
  QCoreApplication app(argc, argv);
  // The program's collation: a file opened under another would have its sort forms made again.
  rt::Collation::set(rt::kGermanOrder, rt::kGermanCasePairs);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
