// The main window over a real (file-backed) registry: what a run leaves in the store, options
// and folders across restarts, the recently-used entries of the File menu, drops on the window,
// and the store's warnings.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "shell/shell_services.h"
#include "platform/file_io.h"
#include "platform/file_registry.h"
#include "jam_test_files.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using MB = MessageButton;
// Program path handed to every ShellServices; the fresh-run test expects it in the icon and
// open-command values, and its folder "/opt/quarvel/bin/" as both initial folders.
constexpr const char* kProgram = "/opt/quarvel/bin/quarvel";

// Reads the whole file; a file that cannot be opened gives "", so a store file that was never
// written compares as empty.
std::string readText(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Each test gets its own temporary folder, and the store lives in config/Quarvel under it. state
// and host belong to the fixture, not to a run, so one test can stop and start the editor several
// times over the same objects.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  std::string storeFolder() const { return dir.filePath("config/Quarvel").toStdString(); }

  // One run of the editor: services, main window, and the shutdown order of the program.
  void start(const std::vector<std::string>& arguments = {}) {
    // The registry is built through a factory, so the services can pass in their own warning
    // handler. The services exist before the window because the window is given a raw pointer to
    // them.
    shell = std::make_unique<ShellServices>(
        [this](RegistryWarningHandler onWarning) {
          return std::make_unique<FileRegistry>(storeFolder(), std::move(onWarning));
        },
        kProgram);
    window = std::make_unique<TFQuarvel2>(state, host, arguments, shell.get());
  }
  // Shutdown order: the window goes first, since it holds a pointer to the services; the recent
  // list is then written to the store; only then are the services released.
  void stop() {
    window.reset();
    shell->storeRecentFiles();
    shell.reset();
  }
  // A test that left a run open is stopped here. unusedAnswers is "" only when every scripted
  // answer was taken, so an answer queued for a prompt that never came fails the test.
  void TearDown() override {
    if (window) stop();
    EXPECT_EQ(host.unusedAnswers(), "");
  }

  // The captions of the File menu, separators as "-".
  QStringList fileMenu() const {
    QStringList out;
    for (QAction* a : window->FileMenu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  }
  // Object names count from 0 while the captions count from 1: MRUItem1 is the entry shown as
  // "&2".
  QAction* recentEntry(int index) const {
    return window->findChild<QAction*>(QStringLiteral("MRUItem%1").arg(index));
  }

  // A small one-texture document under the given name in the test folder; returns its path.
  QString save(const QString& name) { return saveDocument(dir, name, withTextures(16, {{0, 0, 8, 8, 1}})); }
  JamDocument& doc() { return window->document(); }

  QTemporaryDir dir;
  Quarvel2Global state;
  ScriptedHost host;
  std::unique_ptr<ShellServices> shell;
  std::unique_ptr<TFQuarvel2> window;
};

// The two store files are compared whole, so key order, section order, blank lines and value
// formatting all count.
TEST_F(ShellTest, AFreshRunLeavesExactlyTheNamedKeysAndValues) {
  start();
  stop();
  EXPECT_EQ(readText(storeFolder() + "/HKEY_CLASSES_ROOT.reg"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta]\n"
            "@=\"Quarvel - Beta document\"\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta\\DefaultIcon]\n"
            "@=\"/opt/quarvel/bin/quarvel,0\"\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta\\Shell]\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta\\Shell\\Open]\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta\\Shell\\Open\\Command]\n"
            "@=\"\\\"/opt/quarvel/bin/quarvel\\\" \\\"%1\\\"\"\n\n"
            "[HKEY_CLASSES_ROOT\\Quarvel - Beta\\QuickView]\n"
            "@=\"*\"\n\n");
  // Colours are stored in decimal: 65280 is 0x00FF00 and 255 is 0x0000FF.
  EXPECT_EQ(readText(storeFolder() + "/HKEY_CURRENT_USER.reg"),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n"
            "\"QuarvelInitialDirJAM\"=\"/opt/quarvel/bin/\"\n"
            "\"QuarvelInitialDirBMP\"=\"/opt/quarvel/bin/\"\n"
            "\"RememberLastUsedDirectory\"=\"1\"\n"
            "\"DisableJAMPreview\"=\"0\"\n"
            "\"DirectlyEditJAMFlags\"=\"0\"\n"
            "\"AlwaysFixBlackTransparency\"=\"1\"\n"
            "\"OverwriteWithoutPrompt\"=\"0\"\n"
            "\"ShowPlacesBar\"=\"1\"\n"
            "\"ShowGrid\"=\"1\"\n"
            "\"OnlyShowSelection\"=\"0\"\n"
            "\"GridNormalColor\"=\"65280\"\n"
            "\"GridSelectedColor\"=\"255\"\n"
            "\"ShowOverlaps\"=\"1\"\n"
            "\"Dither24BitPictures\"=\"0\"\n"
            "\"ExternalImageEditor\"=\"\"\n\n");
  EXPECT_TRUE(host.messages.empty());
}

// state is reset to {} between the runs, so every value checked after the restart must have come
// back from the store.
TEST_F(ShellTest, OptionsAndFoldersSurviveARestart) {
  start();
  state.ShowGrid = false;
  state.GridNormalColor = 0x0000FF;
  state.GridSelectedColor = 0xFF0000;
  state.OverwriteWithoutPrompt = true;
  state.LastJAMDir = "/data/tracks/";
  state.LastBMPDir = "/data/pictures/";
  // The Edit menu's check item is an option too.
  EXPECT_FALSE(window->Dither24bitpictures1->isChecked());
  // Triggering the menu item flips both its check mark and state.DitherPictures.
  window->Dither24bitpictures1->trigger();
  EXPECT_TRUE(state.DitherPictures);
  stop();
  state = {};
  start();
  EXPECT_TRUE(window->Dither24bitpictures1->isChecked());
  EXPECT_TRUE(state.DitherPictures);
  EXPECT_FALSE(state.ShowGrid);
  EXPECT_EQ(state.GridNormalColor, 0x0000FFu);
  EXPECT_EQ(state.GridSelectedColor, 0xFF0000u);
  EXPECT_TRUE(state.OverwriteWithoutPrompt);
  EXPECT_EQ(state.LastJAMDir, "/data/tracks/");
  EXPECT_EQ(state.LastBMPDir, "/data/pictures/");
  // A file on the command line sets the JAM folder of that run.
  stop();
  // Only the JAM folder follows the command-line file ("/elsewhere/cars.jam" gives "/elsewhere/");
  // the bitmap folder keeps its stored value.
  start({"/elsewhere/cars.jam"});
  EXPECT_EQ(state.LastJAMDir, "/elsewhere/");
  EXPECT_EQ(state.LastBMPDir, "/data/pictures/");
}

TEST_F(ShellTest, RecentFilesShowInTheFileMenuAndReopen) {
  const QString a = save("a.jam"), b = save("b.jam");
  start();
  // With no recent files there is one separator. Once files are opened, the newest comes first,
  // numbered from &1, between two separators.
  EXPECT_EQ(fileMenu(), (QStringList{"Open", "Save as ...", "-", "Exit"}));
  window->OpenDocument(a);
  window->OpenDocument(b);
  EXPECT_EQ(fileMenu(), (QStringList{"Open", "Save as ...", "-", "&1 b.jam", "&2 a.jam", "-", "Exit"}));
  stop();

  start();
  EXPECT_EQ(fileMenu(), (QStringList{"Open", "Save as ...", "-", "&1 b.jam", "&2 a.jam", "-", "Exit"}));
  // Entry 1 is "&2 a.jam". Opening it moves a to the top and sets the JAM folder to its folder,
  // with the trailing slash.
  recentEntry(1)->trigger();
  EXPECT_EQ(doc().CurrentFileName(), a.toStdString());
  EXPECT_EQ(state.LastJAMDir, (dir.path() + "/").toStdString());
  EXPECT_EQ(shell->recentFiles(), (std::vector<std::string>{a.toStdString(), b.toStdString()}));
}

TEST_F(ShellTest, RecentEntryOfADeletedFileLeavesTheList) {
  const QString a = save("a.jam"), gone = save("gone.jam");
  start();
  window->OpenDocument(gone);
  window->OpenDocument(a);
  ASSERT_TRUE(QFile::remove(gone));
  // Opening a recent file that no longer exists shows no message, loads nothing and removes the
  // entry.
  recentEntry(1)->trigger();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(doc().JAMLoaded());
  EXPECT_EQ(shell->recentFiles(), std::vector<std::string>{a.toStdString()});
  // Files that vanished between runs are dropped at the next start.
  window->OpenDocument(a);
  stop();
  ASSERT_TRUE(QFile::remove(a));
  start();
  EXPECT_TRUE(shell->recentFiles().empty());
}

TEST_F(ShellTest, RecentEntryPutBackWhenTheCommandStops) {
  const QString a = save("a.jam"), b = save("b.jam"), c = save("c.jam");
  start();
  for (const QString& p : {c, b, a}) window->OpenDocument(p);
  // The document is marked changed, so opening another file first asks whether to save.
  changeWithoutChangingBytes(*window);
  // Cancel: the entry is back on top and the document still changed.
  host.messageAnswers = {MB::Cancel};
  // The list is a, b, c, so entry 2 is c. It goes to the top even though the prompt is cancelled:
  // c, a, b.
  recentEntry(2)->trigger();
  EXPECT_EQ(shell->recentFiles(), (std::vector<std::string>{c.toStdString(), a.toStdString(), b.toStdString()}));
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(doc().CurrentFileName(), a.toStdString());
  // Yes, then Cancel in the save dialog: the same, nothing is lost.
  host.messageAnswers = {MB::Yes};
  // nullopt answers the save dialog with Cancel.
  host.fileAnswers.push_back(std::nullopt);
  // Entry 1 of c, a, b is a, which ends on top: a, c, b. The document stays changed because it was
  // never saved.
  recentEntry(1)->trigger();
  EXPECT_EQ(shell->recentFiles(), (std::vector<std::string>{a.toStdString(), c.toStdString(), b.toStdString()}));
  EXPECT_TRUE(doc().Modified());
  // No: the entry opens.
  host.messageAnswers = {MB::No};
  // Entry 2 of a, c, b is b. With No, the changes are dropped and b opens: b, a, c.
  recentEntry(2)->trigger();
  EXPECT_EQ(doc().CurrentFileName(), b.toStdString());
  EXPECT_EQ(shell->recentFiles(), (std::vector<std::string>{b.toStdString(), a.toStdString(), c.toStdString()}));
}

TEST_F(ShellTest, SaveAsLeavesTheRecentListAlone) {
  const QString a = save("a.jam");
  start();
  window->OpenDocument(a);
  host.fileAnswers.push_back(dir.filePath("copy.jam"));
  state.AlwaysFixBlackTransparency = false;
  ASSERT_TRUE(window->Save1Click());
  // Saving under a new name adds no entry for copy.jam.
  EXPECT_EQ(shell->recentFiles(), std::vector<std::string>{a.toStdString()});
}

TEST_F(ShellTest, DroppedFilesOfferingCopyOrLinkOpenTheFirst) {
  const QString a = save("a.jam"), b = save("b.jam");
  start();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  // A move alone is refused; copy is taken.
  QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &moveOnly);
  EXPECT_FALSE(moveOnly.isAccepted());
  // When Copy is offered with Move, the drop action is set to Copy.
  QDragEnterEvent copy(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &copy);
  EXPECT_TRUE(copy.isAccepted());
  EXPECT_EQ(copy.dropAction(), Qt::CopyAction);
  // The drop itself comes with Link and carries two files; only the first, a, is opened.
  QDropEvent drop(QPointF(5, 5), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_EQ(doc().CurrentFileName(), a.toStdString());
}

TEST_F(ShellTest, AGarbledStoreIsSetAsideAndReportedOnce) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(storeFolder())));
  QFile bad(QString::fromStdString(storeFolder() + "/HKEY_CURRENT_USER.reg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("\x01\x02 this is not a registry file [[[");
  bad.close();
  // The store file holds bytes that are not a registry export.
  start();
  ASSERT_TRUE(showUntilFirstShowDone(*window));
  // One warning names the bad file, and the options fall back to their defaults (ShowGrid on).
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, MessageKind::Warning);
  EXPECT_TRUE(host.messages[0].text.contains("HKEY_CURRENT_USER.reg")) << host.messages[0].text.toStdString();
  EXPECT_TRUE(state.ShowGrid);
  // Said once: the next start finds a good file.
  stop();
  start();
  ASSERT_TRUE(showUntilFirstShowDone(*window));
  EXPECT_EQ(host.messages.size(), 1u);
  // The bad file was kept under a ".bad" suffix, and the second run gave no further warning.
  EXPECT_TRUE(QFile::exists(QString::fromStdString(storeFolder() + "/HKEY_CURRENT_USER.reg.bad")));
}

// A store that cannot be written: what can be read is used, the run goes on without writing,
// and the message names the system's reason. Run as an ordinary user (root may write anywhere).
TEST_F(ShellTest, AStoreThatCannotBeWrittenIsReadAndTheRunGoesOnWithoutWriting) {
  // A store holding only one user option, ShowGrid off, so a case can tell whether reading worked.
  const std::string stored =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n\"ShowGrid\"=\"0\"\n";
  // readsShowGridOff: whether the stored value can still be read. reason: text that some message
  // must contain. otherRootWritable: whether the classes-root file can still be written, so the
  // folder may change.
  const struct {
    const char* what;
    std::function<void(const std::string& folder)> prepare;
    bool readsShowGridOff;
    std::string reason;
    bool otherRootWritable;  // the classes root is written as usual
  } cases[] = {
      {"a folder the user may not write to",
       [&](const std::string& f) {
         // The store is written first; the folder is then made read-only (0555), so reading works
         // and writing fails with EACCES.
         std::filesystem::create_directories(f);
         QFile file(QString::fromStdString(f + "/HKEY_CURRENT_USER.reg"));
         if (file.open(QIODevice::WriteOnly)) file.write(stored.c_str());
         file.close();
         ::chmod(f.c_str(), 0555);
       },
       true, std::strerror(EACCES), false},
      {"the folder is a file",
       [](const std::string& f) {
         // The store's folder path is a plain file, so nothing can be read and creating anything
         // fails with ENOTDIR.
         std::filesystem::create_directories(std::filesystem::path(f).parent_path());
         QFile file(QString::fromStdString(f));
         if (file.open(QIODevice::WriteOnly)) file.write("a file");
       },
       false, std::strerror(ENOTDIR), false},
      {"the settings file is a folder",
       [](const std::string& f) {
         // A folder stands where the user-settings file should be. The store folder itself is
         // 0777, so the classes-root file can still be written there.
         std::filesystem::create_directories(f + "/HKEY_CURRENT_USER.reg");
         ::chmod(f.c_str(), 0777);
       },
       false, "HKEY_CURRENT_USER.reg\" is not a regular file", true},
  };
  ::chmod(dir.path().toStdString().c_str(), 0755);
  // Each case starts from an empty config tree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = storeFolder();
    std::filesystem::remove_all(dir.filePath("config").toStdString());
    c.prepare(folder);
    ::chmod(dir.filePath("config").toStdString().c_str(), 0755);
    // Every path under config, listed recursively. The error code keeps a missing or unreadable
    // tree from throwing.
    auto listing = [&] {
      std::vector<std::string> names;
      std::error_code ec;
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.filePath("config").toStdString(), ec))
        names.push_back(e.path().string());
      return names;
    };
    const auto before = listing();
    // Runs in a child process without root rights, so the folder permissions take effect; the
    // child's true or false is the result.
    EXPECT_TRUE(runInChild(
        [&] {
          ShellServices services(
              [&](RegistryWarningHandler onWarning) { return std::make_unique<FileRegistry>(folder, std::move(onWarning)); },
              kProgram);
          services.writeDocumentType();
          EditorOptions options;
          std::vector<std::string> said;
          // An exception from reading counts as a message shown to the user, as do the warnings
          // collected below.
          try {
            services.readSettings(options, "");
          } catch (const std::exception& e) {
            said.push_back(e.what());  // what the default error handler shows
          }
          for (const std::string& w : services.takeWarnings()) said.push_back(w);
          // Flipping ShowGrid gives a value that writeSettings must not change. When the stored
          // "0" was read, false becomes true, which matches readsShowGridOff == true; when only
          // the default was there, true becomes false.
          options.ShowGrid = !options.ShowGrid;
          services.addRecentFile("/data/cars.jam");
          services.writeSettings(options);
          services.storeRecentFiles();  // nothing is written, and nothing fails
          bool named = false;
          for (const std::string& m : said) named = named || m.find(c.reason) != std::string::npos;
          // Fails when no message gives the reason, when the services claim they can write, or
          // when the option is wrong; the messages then go to stderr.
          if (!named || services.settingsWritable() || options.ShowGrid != c.readsShowGridOff) {
            for (const std::string& m : said) std::fprintf(stderr, "said: %s\n", m.c_str());
            return false;
          }
          return true;
        },
        /*dropPrivileges=*/true));
    ::chmod(folder.c_str(), 0755);
    // The one writable case may write the classes-root file, but it must leave the folder named
    // HKEY_CURRENT_USER.reg empty. In the other cases the tree must be exactly as prepared.
    if (c.otherRootWritable) {
      EXPECT_TRUE(std::filesystem::is_empty(folder + "/HKEY_CURRENT_USER.reg"));
    } else {
      EXPECT_EQ(listing(), before);
    }
    // Where the store could be read, its user file keeps its exact bytes.
    if (c.readsShowGridOff) {
      EXPECT_EQ(readText(folder + "/HKEY_CURRENT_USER.reg"), stored);
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
