/*
 * Starts other programs and ends this one. runAndWait splits a command line at blanks,
 * startProgram resolves a bare name against its start folder, and runBatch runs a script under
 * /bin/sh. shellCommandLine and shellWords are inverse: the first quotes each word for a shell,
 * and the second accepts only that quoting back.
 */
#include "platform/Process.h"

#include "platform/ScriptHost.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

void endProcess(int code) {
  // _Exit skips atexit handlers and static destructors, so all stdio output is flushed first.
  std::fflush(nullptr);
  std::_Exit(code);
}

void keepRunningAtFileSizeLimit() {
#ifdef SIGXFSZ
  // With SIGXFSZ ignored, a write past the file size limit fails with EFBIG instead of killing the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool runAndWait(const QString& commandLine) {
  // The words are split at every blank with no quoting, so a path holding a blank becomes two
  // words.
  QStringList words = commandLine.split(' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  // "WScript" as the first word, in any case, goes to runScriptHost with the remaining words
  // instead of starting a process.
  if (program.compare("WScript", Qt::CaseInsensitive) == 0) return runScriptHost(words);
  QProcess p;
  p.setProgram(program);
  p.setArguments(words);
  p.start();
  // The result is true once the program has started, whatever its exit code; -1 waits without a
  // time limit.
  if (!p.waitForStarted(-1)) return false;
  p.waitForFinished(-1);
  return true;
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& folder) {
  QString file = QDir::fromNativeSeparators(program);
  // A name without a slash is looked for in `folder`, not on PATH: "setup" with "/opt/t" starts
  // "/opt/t/setup".
  if (!file.contains('/')) file = QDir(QDir::fromNativeSeparators(folder)).filePath(file);
  return QProcess::startDetached(file, arguments, QDir::fromNativeSeparators(folder));
}

int runBatch(const QString& batch, const QStringList& arguments, const QString& folder) {
  QProcess p;
  p.setProgram("/bin/sh");
  p.setArguments(QStringList{QDir::fromNativeSeparators(batch)} + arguments);
  p.setWorkingDirectory(QDir::fromNativeSeparators(folder));
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::ForwardedChannels);  // the batch reports on the console, if any
  p.start();
  // The result is -1 when the script did not start or was killed by a signal, and its exit code
  // otherwise.
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) return -1;
  return p.exitCode();
}

QString shellCommandLine(const QStringList& words) {
  QStringList quoted;
  // The word is a copy, so replace leaves `words` unchanged. ["a b", "it's"] gives 'a b'
  // 'it'\''s'.
  for (QString w : words) quoted << "'" + w.replace("'", "'\\''") + "'";
  return quoted.join(' ');
}

bool shellWords(const QString& line, QStringList* words) {
  words->clear();
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    QString word;
    while (i < n && line[i] != ' ') {
      // The sequence \' outside quotes stands for one quote, as shellCommandLine writes it between
      // quoted pieces, so 'it'\''s' reads back as it's.
      if (line[i] == '\\' && i + 1 < n && line[i + 1] == '\'') {
        word += '\'';
        i += 2;
      } else if (line[i] == '\'') {
        const qsizetype end = line.indexOf('\'', i + 1);
        if (end < 0) return false;
        word += line.mid(i + 1, end - i - 1);
        i = end + 1;
      } else {
        // Any character outside single quotes other than \' is rejected, as is an unclosed quote.
        return false;
      }
    }
    *words << word;
  }
  return true;
}

}  // namespace platform
