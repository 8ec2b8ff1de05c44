#pragma once
// What the benchmarks share: the measure they compare against (a plain SQLite scan of the same rows,
// or of the whole bookings table on a fresh connection), and for the start benchmarks the child
// process with its watch that says when the windows are painted, and the empty MDI program they are
// held against.

#include "bookkeeping/data/Dateien.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

// The same rows in the same order with the same columns, straight from SQLite.
inline int rawScan(sqlite3_stmt* scan) {
  int n = 0;
  double sum = 0;
  std::size_t bytes = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    ++n;
    for (int c = 0; c < sqlite3_column_count(scan); ++c) {
      switch (sqlite3_column_type(scan, c)) {
        case SQLITE_INTEGER: sum += static_cast<double>(sqlite3_column_int64(scan, c)); break;
        case SQLITE_FLOAT: sum += sqlite3_column_double(scan, c); break;
        case SQLITE_TEXT:
          bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(scan, c)));
          break;
        default: bytes += static_cast<std::size_t>(sqlite3_column_bytes(scan, c));
      }
    }
  }
  sqlite3_reset(scan);
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(bytes);
  return n;
}

// Runs `prepare` (not timed), then `walk` (which returns the rows it read), then the raw scan `sql`,
// in turn, and reports both times and their ratio. The walk must read as many rows as the scan;
// `rows`, unless negative, is the number both must read.
template <typename Prepare, typename Walk>
void measure(benchmark::State& state, sqlite3* db, const std::string& sql, int rows, Prepare prepare, Walk walk) {
  sqlite3_stmt* scan = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &scan, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    return;
  }
  double walkSeconds = 0, rawSeconds = 0;
  int scanned = 0;
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    prepare();
    const auto t0 = Clock::now();
    const int walked = walk();
    const auto t1 = Clock::now();
    scanned = rawScan(scan);
    const auto t2 = Clock::now();
    if (walked != scanned || (rows >= 0 && scanned != rows)) {
      state.SkipWithError(("wrong number of rows: " + std::to_string(walked) + " against " +
                           std::to_string(scanned)).c_str());
      break;
    }
    const double w = std::chrono::duration<double>(t1 - t0).count();
    walkSeconds += w;
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(w);
  }
  sqlite3_finalize(scan);
  const double n = static_cast<double>(state.iterations());
  state.counters["walk_ms"] = 1000 * walkSeconds / n;
  state.counters["raw_scan_ms"] = 1000 * rawSeconds / n;
  state.counters["ratio"] = walkSeconds / rawSeconds;
  state.counters["rows"] = scanned;
}

template <typename Walk>
void measure(benchmark::State& state, sqlite3* db, const std::string& sql, int rows, Walk walk) {
  measure(state, db, sql, rows, [] {}, walk);
}

// The whole bookings table in stored order with every column, on a fresh connection to the open
// BUCHUNGDATEI; the milliseconds it took, the rows read in `zeilen` when given.
inline double sequentiellLesen(int* zeilen = nullptr) {
  sqlite3* db = BUCHUNGDATEI.readerConnection();
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM \"BUCHUNG\"", -1, &scan, nullptr);
  QElapsedTimer t;
  t.start();
  const int n = rawScan(scan);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (zeilen) *zeilen = n;
  sqlite3_finalize(scan);
  sqlite3_close(db);
  return ms;
}

// The start benchmarks run this program in a child mode ("--tavik" or "--leeres-mdi"), which works
// in `appdata` and keeps out of the real home folder.
inline void umgebung(const QString& appdata) {
  qputenv("TAVIK_FOLDER_COMMON_APPDATA", appdata.toUtf8());
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR",
                           "XDG_DESKTOP_DIR"})
    qputenv(name, (appdata + "/home").toUtf8());
  QDir().mkpath(appdata + "/home");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// In the child, the application's event filter: prints "gemalt" once an MDI area and three of its
// sub-windows have been painted; with `endeNachMalen`, the process then ends at once.
struct MalWaechter : QObject {
  explicit MalWaechter(bool endeNachMalen) : endeNachMalen(endeNachMalen) {}
  bool endeNachMalen;
  std::set<QObject*> fenster;
  bool flaeche = false, gemalt = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (gemalt || e->type() != QEvent::Paint) return false;
    if (qobject_cast<QMdiSubWindow*>(o)) fenster.insert(o);
    if (o->parent() && qobject_cast<QMdiArea*>(o->parent())) flaeche = true;
    if (flaeche && fenster.size() >= 3) {
      gemalt = true;
      std::printf("gemalt\n");
      std::fflush(stdout);
      if (endeNachMalen) _exit(0);
    }
    return false;
  }
};

// The child "--leeres-mdi", the baseline of the start benchmarks: an empty Qt MDI program with three
// sub-windows, shown; the process ends once they are painted.
inline int leeresMdiProgramm(int argc, char** argv) {
  QApplication app(argc, argv);
  MalWaechter waechter(true);
  app.installEventFilter(&waechter);
  QMainWindow frame;
  auto* mdi = new QMdiArea;
  frame.setCentralWidget(mdi);
  for (const char* titel : {"Buchung", "Buchungsübersicht", "Summen"}) {
    auto* sub = mdi->addSubWindow(new QLabel(titel));
    sub->setWindowTitle(titel);
    sub->resize(300, 200);
    sub->show();
  }
  frame.resize(800, 500);
  frame.show();
  return app.exec();
}

// What the parent saw of a child: the milliseconds from its start until it said "gemalt" and
// "bereit <peak KiB>"; -1 for what it did not say.
struct Start {
  double gemalt = -1, bereit = -1;
  long spitzeKiB = -1;
};

// Starts this program in the child mode `modus` and waits until it is ready ("bereit"), the empty
// MDI program until it has painted, or until the child ends.
inline Start starten(const QString& modus, const QString& appdata) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TAVIK_FOLDER_COMMON_APPDATA", appdata);
  p.setProcessEnvironment(env);
  Start s;
  QElapsedTimer t;
  t.start();
  p.start(QCoreApplication::applicationFilePath(), {modus});
  while (p.state() != QProcess::NotRunning || p.canReadLine()) {
    if (!p.canReadLine() && !p.waitForReadyRead(120000)) break;
    while (p.canReadLine()) {
      const QByteArray zeile = p.readLine().trimmed();
      const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
      if (zeile == "gemalt") s.gemalt = ms;
      if (zeile.startsWith("bereit ")) {
        s.bereit = ms;
        s.spitzeKiB = zeile.mid(7).toLong();
      }
    }
    if (s.bereit >= 0 || (modus == "--leeres-mdi" && s.gemalt >= 0)) break;
  }
  p.kill();
  p.waitForFinished();
  return s;
}
