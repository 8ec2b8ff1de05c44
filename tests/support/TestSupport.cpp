/*
 * Implements the test helpers. It keeps a registry of child modes, filled by static initializers
 * and checked from main. It holds a descriptor that carries a read lock on a data file. It gives
 * user-like input that lets the event loop settle after each step. A window-open hook answers
 * message windows from a queue.
 */
#include "tests/support/TestSupport.h"

#include <QTest>

#include "runtime/window/Window.h"

#include <QAbstractButton>
#include <QFile>
#include <QCoreApplication>
#include <QTimer>
#include <QMap>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace testing_support {

TempFolder::TempFolder() : dir_(std::make_unique<QTemporaryDir>()) {}
TempFolder::~TempFolder() = default;
QString TempFolder::path() const { return dir_->path(); }
QString TempFolder::file(const QString& name) const { return dir_->path() + "/" + name; }

namespace {
// A function-local static, so registrations made by static initializers in other files always find
// the map built. A second registration with the same name replaces the first.
QMap<QString, ChildMain>& modes() {
  static QMap<QString, ChildMain> m;
  return m;
}
}  // namespace

// Returns a value only so that TAVIK_CHILD_MODE can use it to initialize a static bool.
bool registerChildMode(const QString& name, ChildMain main) {
  modes().insert(name, std::move(main));
  return true;
}

int runChildModeIfAsked(int argc, char** argv, bool* asked) {
  *asked = false;
  if (argc < 2) return 0;
  const QString first = QString::fromLocal8Bit(argv[1]);
  if (!first.startsWith("--child=")) return 0;
  *asked = true;
  // Eight characters, the length of "--child=", are cut off, leaving the mode name.
  const QString name = first.mid(8);
  QStringList args;
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  auto it = modes().find(name);
  // Exit code 99 tells the parent test that no mode of that name is registered.
  if (it == modes().end()) return 99;
  return (*it)(args);
}

ReaderHold::ReaderHold(const QString& path) {
  // O_CLOEXEC keeps the descriptor out of any child process the test starts.
  fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  // SQLite's shared lock: a read lock on the 510 bytes after its pending and reserved bytes.
  struct flock l {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 0x40000002;
  l.l_len = 510;
  // F_OFD_SETLK does not wait: if the lock is refused, the descriptor is closed and held() reports
  // false.
  if (::fcntl(fd_, F_OFD_SETLK, &l) != 0) release();
}

void ReaderHold::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

QString selfPath() { return QCoreApplication::applicationFilePath(); }

MessageAnswers::MessageAnswers() {
  rt::win::setOpenHook([this](rt::win::Window& w) {
    // The hook sees every window that opens and acts only on message windows.
    if (w.label() != "P9$WIN") return;
    Shown s;
    for (int field = 3; field <= 6; ++field) s.rows << w.text(field);
    s.withCancel = !w.isHidden(8);
    shown_.append(s);
    // When no answer is queued, the message is answered with OK.
    const Answer a = answers_.isEmpty() ? Ok : answers_.takeFirst();
    if (a == Close)
      w.topWidget()->close();
    else
      static_cast<QAbstractButton*>(w.widget(a == Ok ? 7 : 8))->click();
  });
}

void clickOn(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  testing_support::settle();
}

void typeKeys(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    // Characters with no key code are sent as key events with Qt::Key_unknown that carry the
    // character as text.
    if (ch.unicode() < 0x80)
      QTest::keyClicks(w, QString(ch));
    else
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  testing_support::settle();
}

void typeOver(QWidget* entry, const QString& text) {
  clickOn(entry);
  QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
  // Typing nothing would leave the selection in place, so empty text deletes it first.
  if (text.isEmpty()) QTest::keyClick(entry, Qt::Key_Delete);
  typeKeys(entry, text);
}

// Clearing the hook keeps it from calling into a destroyed object.
MessageAnswers::~MessageAnswers() { rt::win::setOpenHook(nullptr); }

QStringList MessageAnswers::texts() const {
  QStringList out;
  for (const Shown& s : shown_) {
    QStringList rows;
    for (const QString& r : s.rows)
      if (!r.trimmed().isEmpty()) rows << r.trimmed();
    out << rows.join(" | ");
  }
  return out;
}

}  // namespace testing_support
