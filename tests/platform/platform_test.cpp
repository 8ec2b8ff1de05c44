// The registry store, the standard folders and the file steps of the platform layer.

#include "platform/Access.h"
#include "platform/FileSteps.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::TempFolder;

namespace {

// Key whose values name the standard folders; shellFolder and queries through the registry
// functions answer from the same key, and the tests reach it in any case.
const QString kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Parent key, which holds the program files folder as a value of its own next to the shell folders
// key.
const QString kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const QString kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavik";

// All nine environment variables these tests change; SetUp saves and clears each one and TearDown
// puts back what it saved, so no test sees another's redirections.
const char* const kVariables[] = {
    "TAVIK_REGISTRY_MACHINE",      "TAVIK_REGISTRY_USER",         "TAVIK_FOLDER_COMMON_APPDATA",
    "TAVIK_FOLDER_PERSONAL",       "TAVIK_FOLDER_DESKTOP",        "TAVIK_FOLDER_COMMON_DESKTOP",
    "TAVIK_FOLDER_PROGRAMS",       "TAVIK_FOLDER_COMMON_PROGRAMS", "TAVIK_FOLDER_PROGRAMFILES",
};

// Opens the key, reads one value into a buffer of size characters, closes the key, and reports the
// first failing code through code. If the key cannot be opened, the marker text is returned, so a
// caller expecting "" or a stored value notices. With the default 190, any value longer than 189
// characters comes back cut.
QString query(Hive hive, const QString& path, const QString& name, int* code, int size = 190) {
  RegistryKey key;
  *code = openKey(hive, path, &key);
  if (*code) return "<no key>";
  QString value;
  *code = queryValue(key, name, &value, &size);
  closeKey(&key);
  return value;
}

// createKey makes the key if it is missing, so this writes into a fresh store as well; the key is
// closed only when it was created.
int set(Hive hive, const QString& path, const QString& name, const QString& value) {
  RegistryKey key;
  if (const int code = createKey(hive, path, &key)) return code;
  const int code = setValue(key, name, value);
  closeKey(&key);
  return code;
}

// Every test starts with both hives in fresh files of its own and no folder variable set, and
// leaves the environment as it found it.
class Platform : public ::testing::Test {
 protected:
  // Saving comes before clearing, so only variables that were set before the test get restored.
  // Both hives then point at files inside this test's folder; the files themselves appear only on
  // the first write.
  void SetUp() override {
    for (const char* v : kVariables)
      if (qEnvironmentVariableIsSet(v)) saved_[v] = qgetenv(v);
    for (const char* v : kVariables) qunsetenv(v);
    qputenv("TAVIK_REGISTRY_MACHINE", tmp_.file("reg/machine.ini").toUtf8());
    qputenv("TAVIK_REGISTRY_USER", tmp_.file("reg/user.ini").toUtf8());
  }
  // Everything is unset first, so a variable that was absent before the test is absent again
  // afterwards, and only then are the saved values put back.
  void TearDown() override {
    for (const char* v : kVariables) qunsetenv(v);
    for (const auto& [name, value] : saved_) qputenv(name.c_str(), value);
  }

  TempFolder tmp_;

 private:
  // Only the variables that were set when the test began, keyed by name, with their raw bytes.
  std::map<std::string, QByteArray> saved_;
};

TEST_F(Platform, StoreKeepsValuesWithKeysAndNamesIgnoringCase) {
  // Spaces, slashes, '=', a comma and non-ASCII letters must come back unchanged, so the store
  // adds no quoting or list meaning of its own.
  const QString command = "/home/anna/Programme/Tavik Neu/Tavik /UnInstall Path1=/x, y Path2=ä €";
  RegistryKey key;
  ASSERT_EQ(createKey(Hive::LocalMachine, kUninstall, &key), RegistryOk);
  EXPECT_EQ(setValue(key, "DisplayName", "Tavik"), RegistryOk);
  EXPECT_EQ(setValue(key, "UnInstallString", command), RegistryOk);
  closeKey(&key);
  // A write to the machine hive creates only the machine file.
  EXPECT_TRUE(QFileInfo::exists(tmp_.file("reg/machine.ini")));
  EXPECT_FALSE(QFileInfo::exists(tmp_.file("reg/user.ini")));

  int code = -1;
  const QString lower = kUninstall.toLower();
  EXPECT_EQ(query(Hive::LocalMachine, lower, "displayname", &code), "Tavik");
  EXPECT_EQ(code, RegistryOk);
  EXPECT_EQ(query(Hive::LocalMachine, kUninstall.toUpper(), "UNINSTALLSTRING", &code), command);
  EXPECT_EQ(code, RegistryOk);
  // The user hive has its own file, so it does not see keys of the machine hive.
  query(Hive::CurrentUser, kUninstall, "DisplayName", &code);
  EXPECT_EQ(code, RegistryNotFound) << "the user's hive is a store of its own";
  // An existing key without the value gives NotFound and leaves the value an empty string.
  EXPECT_EQ(query(Hive::LocalMachine, kUninstall, "Publisher", &code), "");
  EXPECT_EQ(code, RegistryNotFound);

  // Writing under another spelling replaces the value instead of adding a second one.
  EXPECT_EQ(set(Hive::LocalMachine, lower, "DISPLAYNAME", "Tavik 2"), RegistryOk);
  EXPECT_EQ(query(Hive::LocalMachine, kUninstall, "DisplayName", &code), "Tavik 2");
  {
    // Read straight from the INI file: the key path becomes a group with '/' in place of '\', and
    // each value keeps the spelling it was first written with. That is why DISPLAYNAME replaced
    // DisplayName instead of adding a third entry.
    QSettings ini(tmp_.file("reg/machine.ini"), QSettings::IniFormat);
    ini.beginGroup("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/Tavik");
    EXPECT_EQ(ini.childKeys(), QStringList({"DisplayName", "UnInstallString"}));
  }

  ASSERT_EQ(openKey(Hive::LocalMachine, lower, &key), RegistryOk);
  EXPECT_EQ(deleteValue(key, "displayNAME"), RegistryOk);
  // The value is already gone, so deleting it a second time reports NotFound.
  EXPECT_EQ(deleteValue(key, "DisplayName"), RegistryNotFound);
  QString value;
  int size = 190;
  EXPECT_EQ(queryValue(key, "DisplayName", &value, &size), RegistryNotFound);
  EXPECT_EQ(queryValue(key, "UnInstallString", &value, &size), RegistryOk);
  closeKey(&key);
  // After closeKey the handle is dead: reads and writes through it give BadHandle and touch
  // nothing in the store.
  EXPECT_EQ(queryValue(key, "UnInstallString", &value, &size), RegistryBadHandle);
  EXPECT_EQ(setValue(key, "X", "y"), RegistryBadHandle);

  // A key goes with all its values; its neighbours stay.
  EXPECT_EQ(set(Hive::LocalMachine, kCurrentVersion + "\\Uninstall\\Other", "DisplayName", "O"),
            RegistryOk);
  // Deleting the key in another case removes it together with all its values, while its sibling
  // key under Uninstall survives.
  EXPECT_EQ(deleteKey(Hive::LocalMachine, kUninstall.toUpper()), RegistryOk);
  EXPECT_EQ(openKey(Hive::LocalMachine, kUninstall, &key), RegistryNotFound);
  EXPECT_EQ(deleteKey(Hive::LocalMachine, kUninstall), RegistryNotFound);
  EXPECT_EQ(query(Hive::LocalMachine, kCurrentVersion + "\\Uninstall\\Other", "DisplayName", &code),
            "O");
}

// size counts characters, including one for the terminator. A value that does not fit is cut to
// size - 1 characters, and size is set to length + 1. For example, "abc" in 3 gives "ab" with
// MoreData and size 4. "Ä€ß" in 3 gives "Ä€", which shows the count is in characters, not bytes.
TEST_F(Platform, QueryCutsTheValueToTheBuffer) {
  const QString long200 = QString(200, QChar('x'));
  struct Case {
    QString stored;
    int size;
    int code;
    QString value;
    int sizeAfter;
  } cases[] = {
      {"abc", 4, RegistryOk, "abc", 4},
      {"abc", 3, RegistryMoreData, "ab", 4},
      {"abc", 0, RegistryMoreData, "", 4},
      {"", 1, RegistryOk, "", 1},
      {"Ä€ß", 3, RegistryMoreData, "Ä€", 4},
      {long200, 190, RegistryMoreData, long200.left(189), 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.left(10).toStdString() + " in " + std::to_string(c.size));
    // Each case writes the same value name again, so a value left from an earlier case cannot
    // answer.
    ASSERT_EQ(set(Hive::CurrentUser, "Software\\Test", "V", c.stored), RegistryOk);
    RegistryKey key;
    ASSERT_EQ(openKey(Hive::CurrentUser, "Software\\Test", &key), RegistryOk);
    // Preset to "old" to show that every query overwrites the value, even with a size of 0.
    QString value = "old";
    int size = c.size;
    EXPECT_EQ(queryValue(key, "V", &value, &size), c.code);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(size, c.sizeAfter);
  }
}

// Arguments are the key path, the value name and the value; the registry code becomes the exit
// code, so any failure shows up as a nonzero exit.
int writeValueChild(const QStringList& args) {
  return set(Hive::LocalMachine, args.value(0), args.value(1), args.value(2));
}
TAVIK_CHILD_MODE("write-value", writeValueChild);

// The installer writes the entry in its own process; a program already running reads it afterwards.
TEST_F(Platform, ValueWrittenByAnotherProcessIsRead) {
  // Read once before the child writes, so the later query proves that nothing kept from this first
  // read answers in place of the file.
  ASSERT_EQ(set(Hive::LocalMachine, kUninstall, "DisplayName", "Tavik"), RegistryOk);
  int code = -1;
  ASSERT_EQ(query(Hive::LocalMachine, kUninstall, "DisplayName", &code), "Tavik");

  QProcess child;
  // The test binary runs itself with --child=write-value and inherits this environment, so the
  // child writes into the same machine file. The lower-case path and name must still replace the
  // existing value.
  child.start(testing_support::selfPath(),
              {"--child=write-value", kUninstall.toLower(), "displayname", "Tavik!"});
  ASSERT_TRUE(child.waitForFinished(30000));
  // On failure, the child's error output is shown with the exit code.
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

  EXPECT_EQ(query(Hive::LocalMachine, kUninstall, "DisplayName", &code), "Tavik!");
  EXPECT_EQ(code, RegistryOk);
}

TEST_F(Platform, StoreThatCannotBeWrittenGivesAccessDenied) {
  // A regular file in place of the store's folder: no one, not even root, can create the store.
  QFile blocker(tmp_.file("blocker"));
  // An empty regular file named blocker makes blocker/machine.ini impossible to create, whatever
  // the permissions are.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("TAVIK_REGISTRY_MACHINE", tmp_.file("blocker/machine.ini").toUtf8());
  qputenv("TAVIK_FOLDER_COMMON_APPDATA", tmp_.file("data").toUtf8());

  RegistryKey key;
  EXPECT_EQ(createKey(Hive::LocalMachine, kUninstall, &key), RegistryAccessDenied);
  // The shell folders key still opens and answers from the variable, although the store cannot be
  // written.
  ASSERT_EQ(openKey(Hive::LocalMachine, kShellFolders, &key), RegistryOk);
  EXPECT_EQ(setValue(key, "Common AppData", "/elsewhere"), RegistryAccessDenied);
  QString value;
  int size = 190;
  EXPECT_EQ(queryValue(key, "Common AppData", &value, &size), RegistryOk);
  EXPECT_EQ(value, tmp_.file("data"));
}

TEST_F(Platform, ShellFoldersComeFromStoreVariableOrConvention) {
  const QString home = qEnvironmentVariable("HOME");
  const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // Folders made by convention are created on disk, so HOME must point below the temp folder and
  // not at a real home.
  ASSERT_TRUE(home.startsWith(QDir::tempPath())) << "tests run in a redirected home";
  // Each case gives the value name, the one hive it is answered in, its key, the variable that
  // redirects it, and the folder expected by convention. The common desktop falls back to the
  // user's desktop, and both program menus fall back to the applications folder under the data
  // home.
  struct Case {
    QString name;
    Hive hive;
    QString key;
    const char* variable;
    QString convention;
  } cases[] = {
      {"Common AppData", Hive::LocalMachine, kShellFolders, "TAVIK_FOLDER_COMMON_APPDATA",
       dataHome},
      {"Personal", Hive::CurrentUser, kShellFolders, "TAVIK_FOLDER_PERSONAL", home + "/Documents"},
      {"Desktop", Hive::CurrentUser, kShellFolders, "TAVIK_FOLDER_DESKTOP", home + "/Desktop"},
      {"Common Desktop", Hive::LocalMachine, kShellFolders, "TAVIK_FOLDER_COMMON_DESKTOP",
       home + "/Desktop"},
      {"Programs", Hive::CurrentUser, kShellFolders, "TAVIK_FOLDER_PROGRAMS",
       dataHome + "/applications"},
      {"Common Programs", Hive::LocalMachine, kShellFolders, "TAVIK_FOLDER_COMMON_PROGRAMS",
       dataHome + "/applications"},
      {"ProgramFilesDir", Hive::LocalMachine, kCurrentVersion, "TAVIK_FOLDER_PROGRAMFILES",
       home + "/.local/opt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The other hive is used to check that the value is not answered there.
    const Hive other = c.hive == Hive::LocalMachine ? Hive::CurrentUser : Hive::LocalMachine;
    int code = -1;

    // By convention; the folder exists afterwards, as it always does on Windows, but for a desktop:
    // a user without one is given none.
    const bool desktop = c.name.endsWith("Desktop");
    // Removed first, so the isDir check proves that shellFolder created the folder.
    QDir(c.convention).removeRecursively();
    EXPECT_EQ(shellFolder(c.name), c.convention);
    EXPECT_EQ(QFileInfo(c.convention).isDir(), !desktop);
    EXPECT_EQ(shellFolder(c.name.toLower()), c.convention);
    // The same folder is readable as a registry value through a key and a name in other cases.
    EXPECT_EQ(query(c.hive, c.key.toLower(), c.name.toUpper(), &code), c.convention);
    EXPECT_EQ(code, RegistryOk);
    query(other, c.key, c.name, &code);
    EXPECT_NE(code, RegistryOk) << "answered only in the hive Windows keeps it in";

    // Redirected by its variable, which names a folder of the test.
    const QString redirected = tmp_.file(QString(c.variable).toLower());
    // The trailing '/' is given to show that shellFolder answers without it.
    qputenv(c.variable, (redirected + "/").toUtf8());
    EXPECT_EQ(shellFolder(c.name), redirected);
    EXPECT_EQ(QFileInfo(redirected).isDir(), !desktop);
    EXPECT_EQ(query(c.hive, c.key, c.name, &code), redirected);

    // The variable set empty: no such value, through both roads.
    qputenv(c.variable, "");
    EXPECT_EQ(shellFolder(c.name), "");
    RegistryKey key;
    EXPECT_EQ(openKey(c.hive, c.key, &key), RegistryOk) << "the key exists all the same";
    EXPECT_EQ(query(c.hive, c.key, c.name, &code), "");
    EXPECT_EQ(code, RegistryNotFound);

    // A value in the store answers before the variable and the convention.
    qputenv(c.variable, redirected.toUtf8());
    // A stored value wins over the variable; once deleteKey removes it, the answer falls back to
    // the variable again.
    ASSERT_EQ(set(c.hive, c.key, c.name, "/stored/" + c.name), RegistryOk);
    EXPECT_EQ(shellFolder(c.name), "/stored/" + c.name);
    ASSERT_EQ(deleteKey(c.hive, c.key), RegistryOk);
    EXPECT_EQ(shellFolder(c.name), redirected);
    // Unset, so the next case starts from its convention.
    qunsetenv(c.variable);
  }
  // Only the names in the table are known; any other name gives "".
  EXPECT_EQ(shellFolder("AppData"), "") << "not one of the folders the programs read";

  // The common folders follow the user's folders of their kind unless redirected themselves.
  qputenv("TAVIK_FOLDER_DESKTOP", tmp_.file("desk").toUtf8());
  qputenv("TAVIK_FOLDER_PROGRAMS", "");
  EXPECT_EQ(shellFolder("Common Desktop"), tmp_.file("desk"));
  EXPECT_EQ(shellFolder("Common Programs"), "");
  qputenv("TAVIK_FOLDER_COMMON_PROGRAMS", tmp_.file("menu").toUtf8());
  EXPECT_EQ(shellFolder("Common Programs"), tmp_.file("menu"));
}

TEST_F(Platform, WithoutHomeOrWithRelativeXdgFoldersTheConventionsComeFromTheUsersEntry) {
  // Puts HOME and XDG_DATA_HOME back when the test leaves, even after a failed ASSERT.
  struct Zurueck {
    QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    ~Zurueck() {
      qputenv("HOME", home);
      qputenv("XDG_DATA_HOME", data);
    }
  } zurueck;
  // The passwd entry of the real user; its home is the fallback once HOME is unset.
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw);
  // cleanPath makes the entry's home comparable with the paths that shellFolder builds.
  const QString eintrag = QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
  const QString home = qEnvironmentVariable("HOME");
  // A relative XDG_DATA_HOME is ignored: the data folder and the menu lie in the home.
  qputenv("XDG_DATA_HOME", "relativ/share");
  EXPECT_EQ(shellFolder("Common AppData"), home + "/.local/share");
  EXPECT_EQ(shellFolder("Programs"), home + "/.local/share/applications");
  EXPECT_FALSE(QFileInfo("relativ").exists());
  // Without HOME the folders lie in the home of the user's entry, never below the root. Asked of the
  // desktop only, which is never created: the other folders would be made in the user's real home.
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("HOME");
  EXPECT_EQ(shellFolder("Desktop"), eintrag + "/Desktop");
  EXPECT_EQ(shellFolder("Common Desktop"), eintrag + "/Desktop");
}

TEST_F(Platform, SeparatorAndDriveRoot) {
  // The separator is always '/', and every path, even a relative one, has '/' as its drive root.
  EXPECT_EQ(separator(), "/");
  EXPECT_EQ(driveRoot("/home/anna/.local/opt/Tavik"), "/");
  EXPECT_EQ(driveRoot("Tavik"), "/");
}

TEST_F(Platform, DeleteFileGivesTheWindowsCodes) {
  QDir().mkpath(tmp_.file("folder"));
  const QString existing = tmp_.file("Start.inf");
  const QString readOnlyFolder = tmp_.file("locked");
  QDir().mkpath(readOnlyFolder);
  // A temporary QFile opened for writing creates an empty file and closes it at the end of the
  // statement.
  QFile(existing).open(QIODevice::WriteOnly);
  QFile(readOnlyFolder + "/Start.inf").open(QIODevice::WriteOnly);
  // Without write permission on the folder, a non-root user cannot delete the file inside it.
  QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Each case gives the path, the expected code, whether the path still exists afterwards, and
  // whether the case must be skipped for root.
  struct Case {
    QString path;
    int code;
    bool existsAfter;
    bool needsNonRoot;
  } cases[] = {
      {existing, FileOk, false, false},
      {existing, FileNotFound, false, false},
      {tmp_.file("missing/Start.inf"), FilePathNotFound, false, false},
      {existing + "/Start.inf", FilePathNotFound, false, false},  // a file where a folder should be
      {tmp_.file("folder"), FileAccessDenied, true, false},
      {readOnlyFolder + "/Start.inf", FileAccessDenied, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    if (c.needsNonRoot && ::getuid() == 0) continue;  // root may delete in a read-only folder
    EXPECT_EQ(deleteFile(c.path), c.code);
    EXPECT_EQ(QFileInfo::exists(c.path), c.existsAfter);
  }
  // EXPECT failures do not stop the test, so this line always runs and the locked folder becomes
  // writable again.
  QFile::setPermissions(readOnlyFolder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Platform, FoldersAreMadeAndEntered) {
  QFile(tmp_.file("file")).open(QIODevice::WriteOnly);
  // fileExists is true only for a file, not for a folder or a missing path.
  EXPECT_TRUE(fileExists(tmp_.file("file")));
  EXPECT_FALSE(fileExists(tmp_.path()));
  EXPECT_FALSE(fileExists(tmp_.file("none")));

  // wholePath selects makeFolderPath, which makes every missing parent, instead of makeFolder,
  // which makes the last part only. makeFolderPath accepts a folder that already exists, with or
  // without a trailing '/', but reports AlreadyExists for a file.
  struct Case {
    bool wholePath;
    QString path;
    int code;
  } cases[] = {
      {false, "Dolmix", FileOk},
      {false, "Dolmix", FileAlreadyExists},
      {false, "none/Tavik", FilePathNotFound},
      {false, "file/Tavik", FilePathNotFound},
      {true, "a/b/c", FileOk},
      {true, "a/b/c/", FileOk},
      {true, "file", FileAlreadyExists},
      {true, "file/x/y", FilePathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const QString path = tmp_.file(c.path);
    EXPECT_EQ(c.wholePath ? makeFolderPath(path) : makeFolder(path), c.code);
    if (c.code == FileOk) {
      EXPECT_TRUE(QFileInfo(path).isDir());
    }
  }

  const QString before = currentFolder();
  // NotFound when only the last part is missing, PathNotFound when a parent is missing or the
  // target is a file; none of the failures moves the current folder.
  EXPECT_EQ(setCurrentFolder(tmp_.file("none")), FileNotFound);
  EXPECT_EQ(setCurrentFolder(tmp_.file("none/deeper")), FilePathNotFound);
  EXPECT_EQ(setCurrentFolder(tmp_.file("file")), FilePathNotFound);
  EXPECT_EQ(currentFolder(), before);
  EXPECT_EQ(setCurrentFolder(tmp_.file("a/b")), FileOk);
  // The current folder is reported as its canonical path, with links resolved.
  EXPECT_EQ(currentFolder(), QFileInfo(tmp_.file("a/b")).canonicalFilePath());
  // Restores the process-wide current folder for the tests that follow.
  EXPECT_EQ(setCurrentFolder(before), FileOk);
}

}  // namespace

TEST_F(Platform, FilesAreRemovedByExactNameAndAFolderOnlyWhenEmpty) {
  TempFolder t;
  const QString ordner = t.file("Ordner");
  QDir().mkpath(ordner + "/Unterordner");
  // "konto.dat" differs from "Konto.dat" only in case, and "Konto.dat.alt" only by a suffix, so
  // removal by exact name keeps both.
  for (const char* name : {"Konto.dat", "Konto.dat.alt", "konto.dat", "Tavik.pdf"}) {
    QFile f(ordner + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile ziel(t.file("ziel.pdf"));
  ASSERT_TRUE(ziel.open(QIODevice::WriteOnly));
  ziel.close();
  // A link inside the folder that points to a file outside it.
  ASSERT_TRUE(QFile::link(t.file("ziel.pdf"), ordner + "/Verweis.pdf"));
  // Names that are no plain names reach nothing outside; a folder of a given name stays.
  EXPECT_EQ(removeNamedFiles(ordner, {"Konto.dat", "Verweis.pdf", "Unterordner", "../ziel.pdf", "..", "", "fehlt"}), FileOk);
  // Sorted by name, capitals before lower-case letters.
  EXPECT_EQ(QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"Konto.dat.alt", "Tavik.pdf", "Unterordner", "konto.dat"}));
  EXPECT_TRUE(QFile::exists(t.file("ziel.pdf")));
  EXPECT_EQ(removeFolderIfEmpty(ordner), FileFolderNotEmpty);
  EXPECT_EQ(removeFolderIfEmpty(ordner + "/Unterordner"), FileOk);
  EXPECT_EQ(removeFolderIfEmpty(ordner + "/Unterordner"), FileNotFound);
  // A link to a folder is refused with AccessDenied and not followed, although the folder it
  // points to is not empty either.
  ASSERT_TRUE(QFile::link(ordner, t.file("Verweis")));
  EXPECT_EQ(removeFolderIfEmpty(t.file("Verweis")), FileAccessDenied);
  // holdsEntry sees the link's own name, but a name with a separator is not taken as an entry,
  // even though that file exists through the link.
  EXPECT_TRUE(holdsEntry(t.path(), "Verweis"));
  EXPECT_FALSE(holdsEntry(t.path(), "Verweis/Tavik.pdf"));

  // Plain names may hold spaces and non-ASCII letters; empty names, dot names, '/', '\', tab and
  // NUL are not plain.
  for (const QString& name : QStringList{"Tavik", "Kasse 2", "Bücher"}) EXPECT_TRUE(isPlainName(name)) << name.toStdString();
  for (const QString& name : QStringList{"", ".", "..", "a/b", "a\\b", "a\tb", QString("a") + QChar(0) + "b"})
    EXPECT_FALSE(isPlainName(name)) << name.toStdString();
}

TEST_F(Platform, APrivateFolderIsNewEachTimeAndOnlyItsOwnersToEnter) {
  TempFolder t;
  // TMPDIR points at t only while the two folders are made, so they land directly inside t.
  qputenv("TMPDIR", t.path().toUtf8());
  const QString a = makePrivateFolder(), b = makePrivateFolder();
  qunsetenv("TMPDIR");
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_EQ(QFileInfo(a).path(), t.path());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A whole copy lands there; a copy of a missing file makes nothing.
  QFile quelle(t.file("quelle"));
  ASSERT_TRUE(quelle.open(QIODevice::WriteOnly));
  quelle.write("#!/bin/sh\n");
  quelle.close();
  EXPECT_EQ(copyWholeFile(t.file("quelle"), a + "/UnInst.bat"), FileOk);
  // Ten bytes, the length of the text written to the source.
  EXPECT_EQ(QFile(a + "/UnInst.bat").size(), 10);
  EXPECT_EQ(copyWholeFile(t.file("fehlt"), b + "/UnInst.bat"), FileNotFound);
  // A failed copy leaves no file behind in b, not even a hidden one.
  EXPECT_EQ(QDir(b).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
}

TEST_F(Platform, AnInstallRecordIsReadOnlyWhenWholeAndPlain) {
  TempFolder t;
  const InstallRecord geschrieben{"/opt/Tavik", "/daten/Tavik", {"Tavik", "UnInst.int"}};
  ASSERT_EQ(writeInstallRecord(t.path(), geschrieben), FileOk);
  InstallRecord gelesen;
  ASSERT_TRUE(readInstallRecord(t.path(), &gelesen));
  EXPECT_EQ(gelesen.programFolder, geschrieben.programFolder);
  EXPECT_EQ(gelesen.dataFolder, geschrieben.dataFolder);
  EXPECT_EQ(gelesen.files, geschrieben.files);
  const QString datei = t.file(installRecordName());
  // A file name with "..", a missing data folder line, and a line without '=' each make the whole
  // record unreadable.
  for (const QByteArray& inhalt : {QByteArray("Programmordner=/opt/Tavik\nDatenordner=/d\nDatei=../x\n"),
                                   QByteArray("Programmordner=/opt/Tavik\nDatei=Tavik\n"),
                                   QByteArray("Programmordner=/opt/Tavik\nDatenordner=/d\nrm -rf\n")}) {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
    f.close();
    EXPECT_FALSE(readInstallRecord(t.path(), &gelesen)) << inhalt.toStdString();
  }
  // A link in the place of the record is none.
  QFile::remove(datei);
  TempFolder anderer;
  ASSERT_EQ(writeInstallRecord(anderer.path(), geschrieben), FileOk);
  ASSERT_TRUE(QFile::link(anderer.file(installRecordName()), datei));
  EXPECT_FALSE(readInstallRecord(t.path(), &gelesen));
}

TEST_F(Platform, TheUsersGroupGetsChangeAccessToTheFolderItselfAndNeverThroughALinkSwappedIn) {
  const QString ordner = tmp_.file("daten"), fremd = tmp_.file("fremd"), verweis = tmp_.file("daten.verweis");
  ASSERT_TRUE(QDir().mkpath(ordner) && QDir().mkpath(fremd));
  // The other folder is made 0700, so any grant that reached it through the link would show in its
  // mode.
  ASSERT_EQ(::chmod(QFile::encodeName(fremd).constData(), 0700), 0);
  ASSERT_TRUE(QFile::link(fremd, verweis));
  const group* users = ::getgrnam("users");
  ASSERT_TRUE(users);
  EXPECT_EQ(grantUsersChange(ordner), FileOk);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(ordner).constData(), &st), 0);
  EXPECT_EQ(st.st_gid, users->gr_gid);
  // Both the group rwx bits and the setgid bit must be set on the folder itself.
  EXPECT_EQ(st.st_mode & (S_IRWXG | S_ISGID), S_IRWXG | S_ISGID);
  EXPECT_EQ(grantUsersChange(verweis), FileAccessDenied);
  // Another who may rename in the parent folder swaps the folder and the link, each swap in one step,
  // while the grant is made again and again: the other folder is never changed.
  std::atomic<bool> ende{false};
  // renameat2 with RENAME_EXCHANGE swaps the two names at once, so at any moment the folder's name
  // may be the link.
  std::thread tauscher([&] {
    const QByteArray a = QFile::encodeName(ordner), b = QFile::encodeName(verweis);
    while (!ende) ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
  });
  // Return codes are ignored, since either outcome is allowed; only the other folder's mode and
  // group are checked afterwards.
  for (int i = 0; i < 20000; ++i) grantUsersChange(ordner);
  ende = true;
  tauscher.join();
  ASSERT_EQ(::stat(QFile::encodeName(fremd).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_gid, 0u);
}
