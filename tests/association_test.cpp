// The document type and the ".JAM" association under HKEY_CLASSES_ROOT, and the desktop's own
// association files.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/file_registry.h"
#include "shell/association.h"
#include "shell/desktop_integration.h"
#include "shell_test_support.h"

namespace quarvel {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;

// Every key these tests read or write lies under the classes root.
constexpr RegistryRoot CR = RegistryRoot::ClassesRoot;
// The program path holds a blank, so the expected command quotes both the program and "%1", while
// the icon text is the bare path followed by ",0".
const std::string kProgram = "/opt/my tools/quarvel";
const std::string kIcon = "/opt/my tools/quarvel,0";
const std::string kShell = "\"/opt/my tools/quarvel\" \"%1\"";
// The type key's unnamed value is expected to hold this description: the section name followed by
// " document".
const std::string kType = "Quarvel - Beta document";

class AssociationTest : public ::testing::Test {
 protected:
  // Each test starts from its own empty folder-backed store. notified counts the calls of
  // onAssociationsChanged, and the tests compare it with the number of association calls made.
  AssociationTest() {
    association.configure("Quarvel - Beta", kProgram);
    association.onAssociationsChanged = [this] { ++notified; };
  }
  // The default name "" reads a key's unnamed value; nothing comes back when the key or the value
  // is absent.
  std::optional<std::string> text(const std::string& key, const std::string& name = "") {
    return registry.readText(CR, key, name);
  }
  // Returns the whole file behind the classes root, or the empty text before anything is written.
  // Two equal snapshots show that a step left every byte as it was.
  std::string fileText() {
    const std::string path = registry.filePath(CR);
    return std::filesystem::exists(path) ? readText(path) : std::string();
  }

  TempFolder temp;
  FileRegistry registry{temp / "Quarvel"};
  TMILAssociate association{registry};
  int notified = 0;
};

TEST_F(AssociationTest, DocumentTypeOnACleanStore) {
  EXPECT_EQ(association.Shell, kShell);
  EXPECT_EQ(association.iconText(), kIcon);
  association.writeDocumentType();
  EXPECT_EQ(text("Quarvel - Beta"), kType);
  EXPECT_EQ(text("Quarvel - Beta\\DefaultIcon"), kIcon);
  EXPECT_EQ(text("Quarvel - Beta\\Shell\\Open\\Command"), kShell);
  EXPECT_EQ(text("Quarvel - Beta\\QuickView"), "*");
  // Only the unnamed value sits on the type key: writing the document type adds no named values.
  EXPECT_EQ(registry.valueNames(CR, "Quarvel - Beta"), std::vector<std::string>{""});
  EXPECT_FALSE(registry.keyExists(CR, ".JAM"));
  EXPECT_FALSE(registry.keyExists(CR, "JAMfile"));
  EXPECT_EQ(notified, 1);
}

TEST_F(AssociationTest, ANewExtensionGetsItsOwnClassAndLosesItAgain) {
  association.writeDocumentType();
  // This snapshot holds the document type alone, and the unregister below must restore it exactly.
  const std::string before = fileText();

  association.registerExtension(".JAM");
  EXPECT_EQ(text(".JAM"), "JAMfile");
  EXPECT_EQ(text("JAMfile"), kType);
  EXPECT_EQ(text("JAMfile\\DefaultIcon"), kIcon);
  EXPECT_EQ(text("JAMfile\\Shell\\Open\\Command"), kShell);
  EXPECT_EQ(text("JAMfile\\QuickView"), "*");
  // With no earlier class to keep, no old-association value is written under the new class's icon
  // key.
  EXPECT_FALSE(registry.valueExists(CR, "JAMfile\\DefaultIcon", TMILAssociate::kOldAssociation));
  EXPECT_EQ(notified, 2);

  association.registerExtension(".JAM");  // again: nothing new
  association.unregisterExtension(".JAM");
  EXPECT_FALSE(registry.keyExists(CR, ".JAM"));
  EXPECT_FALSE(registry.keyExists(CR, "JAMfile"));
  EXPECT_EQ(fileText(), before);
  // Four notifications, one per call, including the second registerExtension, which changed
  // nothing.
  EXPECT_EQ(notified, 4);
}

// Another program's registry entries, built before the test registers and unregisters.
struct Foreign {
  const char* what;
  std::function<void(Registry&)> setUp;
  // The class the extension must name after registering: the existing class where there is one,
  // otherwise JAMfile.
  std::string expectedClass;
};

TEST_F(AssociationTest, AnotherProgramsClassIsTakenOverAndGivenBackUnchanged) {
  auto set = [](Registry& r, const std::string& key, const std::string& name, const std::string& value) {
    r.writeText(CR, key, name, value);
  };
  // The lowercase ".jam" case still expects text(".JAM") to find Bare.Class, so the store is
  // expected to match key names without regard to case.
  const std::vector<Foreign> cases = {
      {"class with icon and command",
       [&](Registry& r) {
         set(r, ".JAM", "", "Other.Jam");
         set(r, ".JAM", "Content Type", "image/x-jam");
         set(r, "Other.Jam", "", "Other JAM picture");
         set(r, "Other.Jam", "FriendlyTypeName", "JAM");
         set(r, "Other.Jam\\DefaultIcon", "", "C:\\Other\\other.exe,1");
         set(r, "Other.Jam\\Shell\\Open\\Command", "", "C:\\Other\\other.exe \"%1\"");
         set(r, "Other.Jam\\Shell\\Edit\\Command", "", "C:\\Other\\edit.exe \"%1\"");
       },
       "Other.Jam"},
      {"class without DefaultIcon, command or description",
       [&](Registry& r) {
         set(r, ".jam", "", "Bare.Class");
         set(r, "Bare.Class", "EditFlags", "0");
       },
       "Bare.Class"},
      {"class whose icon and description hold nothing (an empty old association)",
       [&](Registry& r) {
         set(r, ".JAM", "", "Empty.Class");
         // This DefaultIcon key has no value at all, which differs from a value that holds the
         // empty text.
         r.createKey(CR, "Empty.Class\\DefaultIcon");
         set(r, "Empty.Class\\Shell", "", "open");
         set(r, "Empty.Class\\ShellNew", "NullFile", "");  // removed as the association asks
       },
       "Empty.Class"},
      {"extension naming a class that does not exist",
       [&](Registry& r) { set(r, ".JAM", "", "Missing.Class"); }, "Missing.Class"},
      {"extension without a class name",
       [&](Registry& r) {
         // The extension key exists, with a subkey and a content type but no unnamed value, so it
         // names no class and JAMfile is used.
         r.createKey(CR, ".JAM\\OpenWithProgids");
         set(r, ".JAM", "Content Type", "image/x-jam");
       },
       "JAMfile"},
      {"class JAMfile of another program, no extension key",
       [&](Registry& r) {
         set(r, "JAMfile", "", "Someone's JAM");
         set(r, "JAMfile\\DefaultIcon", "", "someone.ico");
       },
       "JAMfile"},
  };
  for (const Foreign& c : cases) {
    SCOPED_TRACE(c.what);
    // Every key that any case can create is removed before each case, so leftovers from one case
    // cannot satisfy the next one's expectations.
    registry.deleteKey(CR, ".JAM");
    for (const char* k : {"Other.Jam", "Bare.Class", "Empty.Class", "Missing.Class", "JAMfile"})
      registry.deleteKey(CR, k);
    // The document type is written before the snapshot, so the later comparison covers only what
    // register and unregister change.
    association.writeDocumentType();
    c.setUp(registry);
    // This is taken before registering, because registering removes the class's ShellNew key.
    const bool hadShellNew = registry.keyExists(CR, c.expectedClass + "\\ShellNew");
    const std::string before = fileText();

    association.registerExtension(".JAM");
    association.registerExtension(".JAM");  // twice: the originals must survive
    ASSERT_EQ(text(".JAM"), c.expectedClass);
    EXPECT_EQ(text(c.expectedClass + "\\DefaultIcon"), kIcon);
    EXPECT_EQ(text(c.expectedClass + "\\Shell\\Open\\Command"), kShell);
    EXPECT_EQ(text(c.expectedClass + "\\QuickView"), "*");
    // Where the other class had no description, registering supplies one, so the unnamed value is
    // never left empty.
    EXPECT_FALSE(text(c.expectedClass)->empty());
    EXPECT_FALSE(registry.keyExists(CR, c.expectedClass + "\\ShellNew"));

    association.unregisterExtension(".JAM");
    if (hadShellNew) {
      // The only change left: the New-menu entry the association removes.
      EXPECT_FALSE(registry.keyExists(CR, c.expectedClass + "\\ShellNew"));
      // Putting the removed value back lets the byte comparison below check everything else.
      registry.writeText(CR, c.expectedClass + "\\ShellNew", "NullFile", "");
    }
    EXPECT_EQ(fileText(), before);
  }
}

TEST_F(AssociationTest, UnregisterLeavesAnAssociationItNeverMadeAlone) {
  registry.writeText(CR, ".JAM", "", "Other.Jam");
  registry.writeText(CR, "Other.Jam\\DefaultIcon", "", "");  // no icon saved anywhere
  registry.writeText(CR, "Other.Jam\\Shell\\Open\\Command", "", "other.exe %1");
  registry.writeText(CR, ".BMP", "", "JAMfile");  // not ours either
  const std::string before = fileText();
  association.unregisterExtension(".JAM");
  association.unregisterExtension(".BMP");
  association.unregisterExtension(".NONE");
  EXPECT_EQ(fileText(), before);
  // Three unregister calls give three notifications, though none of them changed the store.
  EXPECT_EQ(notified, 3);
  // An extension must start with a dot and have at least one character after it.
  EXPECT_THROW(association.registerExtension("JAM"), std::invalid_argument);
  EXPECT_THROW(association.registerExtension("."), std::invalid_argument);
}

TEST_F(AssociationTest, ShowInNewOffersAnEmptyFileAndTakesItBack) {
  // With ShowInNew set, registering adds an empty-file New-menu entry to the other program's
  // class, and unregistering takes it out again.
  association.ShowInNew = true;
  registry.writeText(CR, ".JAM", "", "Other.Jam");
  registry.writeText(CR, "Other.Jam\\Shell\\Open\\Command", "", "other.exe %1");
  const std::string before = fileText();
  association.registerExtension(".JAM");
  EXPECT_EQ(text("Other.Jam\\ShellNew", "NullFile"), "");
  association.unregisterExtension(".JAM");
  EXPECT_EQ(fileText(), before);
}

// A program path that the association's command or the desktop entry cannot carry is refused
// with a clear message, and nothing at all is written: no half association.
TEST_F(AssociationTest, AProgramPathNoCommandCanCarryIsRefusedBeforeAnythingIsWritten) {
  // Each path pairs with a fragment that the message must contain. The last two fragments name the
  // desktop entry as what cannot carry the path.
  const struct {
    std::string program;
    std::string reason;
  } cases[] = {
      {"/opt/\"q\" /quarvel", "cannot carry a program path that contains a double quote."},
      {"/opt/a%1/quarvel", "cannot carry a program path that contains \"%1\", which the shell would replace."},
      {"/opt/all%*/quarvel", "contains \"%*\""},
      {"/opt/%L/quarvel", "contains \"%L\""},
      {"/opt/100%/quarvel", "a desktop entry cannot name a program whose path contains \"%\"."},
      {"/opt/caf\xE9/quarvel", "a desktop entry cannot name a program whose path is not UTF-8."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Each case gets a fresh folder, so the existence checks below see only what this registration
    // wrote.
    TempFolder local;
    FileRegistry store(local / "Quarvel");
    std::vector<std::vector<std::string>> ran;
    DesktopIntegration desktop(c.program, local / "data", local / "config",
                               [&](const std::vector<std::string>& argv) { ran.push_back(argv); });
    TMILAssociate refused(store);
    refused.configure("Quarvel - Beta", c.program);
    refused.desktop = &desktop;
    try {
      refused.registerExtension(".JAM");
      ADD_FAILURE() << "registered";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      // Every refusal begins with the same prefix naming the program, which rfind checks at
      // position 0.
      EXPECT_EQ(message.rfind("Cannot associate files with \"" + c.program + "\": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // Neither the store's folder nor the desktop data folder was created, so nothing was
    // half-written.
    EXPECT_FALSE(std::filesystem::exists(local / "Quarvel"));
    EXPECT_FALSE(std::filesystem::exists(local / "data"));
    EXPECT_TRUE(ran.empty());
  }
  // The document type is refused the same way where the command cannot carry the path.
  association.configure("Quarvel - Beta", "/opt/\"q\"/quarvel");
  EXPECT_THROW(association.writeDocumentType(), std::invalid_argument);
  // This test never wrote the fixture's store, so its file must still be absent.
  EXPECT_FALSE(std::filesystem::exists(registry.filePath(CR)));
}

// ---- the desktop -------------------------------------------------------------------------

class DesktopTest : public ::testing::Test {
 protected:
  std::string dataHome() const { return temp / "data"; }
  std::string configHome() const { return temp / "config"; }
  // Builds a desktop over the temp folder's data and config homes whose tool runs are only
  // recorded in ran.
  DesktopIntegration makeDesktop(const std::string& program) {
    return DesktopIntegration(program, dataHome(), configHome(),
                              [this](const std::vector<std::string>& argv) { ran.push_back(argv); });
  }

  TempFolder temp;
  std::vector<std::vector<std::string>> ran;
};

TEST_F(DesktopTest, ExecArgumentQuoting) {
  struct Case {
    std::string path, exec;
  };
  const std::vector<Case> cases = {
      {"/usr/bin/quarvel", R"("/usr/bin/quarvel")"},
      {"/opt/my tools/quarvel", R"("/opt/my tools/quarvel")"},
      {"/opt/$HOME/`id`/quarvel", R"("/opt/\\$HOME/\\`id\\`/quarvel")"},
      {"/opt/\"q\"/a\\b", R"("/opt/\\"q\\"/a\\\\b")"},
      {"/opt/a;b|c&d<e>f~g#h*i?j(k)'l'/q", R"("/opt/a;b|c&d<e>f~g#h*i?j(k)'l'/q")"},
      {"/opt/line\nbreak\ttab", R"("/opt/line\nbreak\ttab")"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.path), c.exec) << c.path;
}

// GLib, loaded where it is installed (Qt brings it on Linux desktops): how the desktop reads our
// entry. Its loader parses the Exec line and looks for the program before it takes the entry.
class GLib {
 public:
  // The library is opened when present and each function is looked up by name. available() is
  // false unless all six were found, and the test that uses it then skips.
  GLib() {
    handle_ = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    load(newFromFile_, "g_desktop_app_info_new_from_filename");
    load(getString_, "g_desktop_app_info_get_string");
    load(parseArgv_, "g_shell_parse_argv");
    load(free_, "g_free");
    load(freeArgv_, "g_strfreev");
    load(unref_, "g_object_unref");
  }
  ~GLib() {
    if (handle_) ::dlclose(handle_);
  }
  bool available() const { return handle_ && newFromFile_ && getString_ && parseArgv_ && free_ && freeArgv_ && unref_; }

  // The program and arguments GLib makes of the entry's Exec line; nothing when it refuses the
  // entry ("Unable to load application information").
  std::optional<std::vector<std::string>> execArguments(const std::string& desktopFile) const {
    // This is null when GLib refuses the entry, for instance when it cannot find the Exec program.
    void* info = newFromFile_(desktopFile.c_str());
    if (!info) return std::nullopt;
    std::optional<std::vector<std::string>> result;
    if (char* exec = getString_(info, "Exec")) {
      int argc = 0;
      char** argv = nullptr;
      // A non-zero result means success. The error argument is null, so a failed parse only leaves
      // result empty.
      if (parseArgv_(exec, &argc, &argv, nullptr)) {
        // The words are copied into strings before GLib's array is freed.
        result.emplace(argv, argv + argc);
        freeArgv_(argv);
      }
      // The Exec text and the app-info object belong to the caller and are released on every path
      // that got them.
      free_(exec);
    }
    unref_(info);
    return result;
  }

 private:
  template <class F>
  void load(F& f, const char* name) {
    // dlsym's result is cast to the pointer type; a missing symbol leaves it null.
    f = reinterpret_cast<F>(::dlsym(handle_, name));
  }

  void* handle_ = nullptr;
  // GLib's object and error types are taken as void*, so no GLib header is needed.
  void* (*newFromFile_)(const char*) = nullptr;
  char* (*getString_)(void*, const char*) = nullptr;
  int (*parseArgv_)(const char*, int*, char***, void**) = nullptr;
  void (*free_)(void*) = nullptr;
  void (*freeArgv_)(char**) = nullptr;
  void (*unref_)(void*) = nullptr;
};

TEST_F(DesktopTest, GLibStartsTheProgramWhateverItsPathHolds) {
  const GLib glib;
  if (!glib.available()) GTEST_SKIP() << "GLib is not installed";
  // These folder names hold characters that the shell, the desktop file's escaping or the Exec
  // quoting treat specially, along with control characters and non-ASCII text.
  const std::vector<std::string> folders = {
      "plain", "with blanks", " leading and trailing ", "quote\"d", "back`tick", "dollar$HOME", "back\\slash",
      "line\nbreak", "tab\there", "carriage\rreturn", "bell\x07", "semi;colon|pipe&and", "equals=sign", "#hash",
      "'single'", "*?[glob]", "~tilde", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81",
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    TempFolder local;
    const std::string program = local / (folder + "/quarvel");
    // The program must exist and be executable, since GLib looks for it before it takes the entry.
    writeText(program, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    DesktopIntegration desktop(program, local / "data", local / "config", [](const std::vector<std::string>&) {});
    desktop.install();
    // GLib must recover the exact path as one word, followed by the %f field code.
    EXPECT_EQ(glib.execArguments(desktop.desktopEntryPath()), (std::vector<std::string>{program, "%f"}))
        << readText(desktop.desktopEntryPath());
  }
}

TEST_F(DesktopTest, InstallWritesTheTypeAndTheEntryAndUninstallRemovesExactlyThat) {
  DesktopIntegration desktop = makeDesktop("/opt/my tools/$q/quarvel");
  // The extension is matched without regard to case and only as a whole word, so ".jamx" is not
  // handled.
  EXPECT_TRUE(desktop.handles(".JAM"));
  EXPECT_TRUE(desktop.handles(".jam"));
  EXPECT_FALSE(desktop.handles(".BMP"));
  EXPECT_FALSE(desktop.handles(".jamx"));

  // Somebody else's defaults in the same list stay where they are.
  writeText(configHome() + "/mimeapps.list",
            "[Default Applications]\n"
            "image/png=viewer.desktop\n"
            "[Added Associations]\n"
            "application/x-quarvel-jam=other.desktop;\n");

  desktop.install();
  EXPECT_EQ(desktop.mimePackagePath(), dataHome() + "/mime/packages/quarvel-jam.xml");
  EXPECT_EQ(desktop.desktopEntryPath(), dataHome() + "/applications/quarvel-jam.desktop");
  const std::string package = readText(desktop.mimePackagePath());
  EXPECT_NE(package.find("<mime-type type=\"application/x-quarvel-jam\">"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.jam\" case-sensitive=\"false\"/>"), std::string::npos);
  EXPECT_NE(package.find("<match type=\"big32\" offset=\"0\" value=\"0x7f969800\"/>"), std::string::npos);
  const std::string entry = readText(desktop.desktopEntryPath());
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry.find("\nName=Quarvel\n"), std::string::npos);
  // In the file, $ appears as \\$, the quoting that ExecArgumentQuoting checks, and %f lets the
  // desktop pass one file.
  EXPECT_NE(entry.find("\nExec=\"/opt/my tools/\\\\$q/quarvel\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-quarvel-jam;\n"), std::string::npos);
  // Install refreshes the MIME database, then the desktop database, and then makes the entry the
  // type's default, in that order.
  const std::vector<std::vector<std::string>> installRuns = {
      {"update-mime-database", dataHome() + "/mime"},
      {"update-desktop-database", dataHome() + "/applications"},
      {"xdg-mime", "default", "quarvel-jam.desktop", "application/x-quarvel-jam"},
  };
  EXPECT_EQ(ran, installRuns);

  // What "xdg-mime default" leaves behind.
  writeText(configHome() + "/mimeapps.list",
            "[Default Applications]\n"
            "image/png=viewer.desktop\n"
            "application/x-quarvel-jam=quarvel-jam.desktop\n"
            "[Added Associations]\n"
            "application/x-quarvel-jam=other.desktop;\n");
  // The data folder's list names our entry ahead of another one, and uninstall must cut only our
  // id out of that semicolon list.
  writeText(dataHome() + "/applications/mimeapps.list",
            "[Default Applications]\napplication/x-quarvel-jam=quarvel-jam.desktop;other.desktop;\n");
  ran.clear();
  desktop.uninstall();
  EXPECT_FALSE(std::filesystem::exists(desktop.mimePackagePath()));
  EXPECT_FALSE(std::filesystem::exists(desktop.desktopEntryPath()));
  // Only our default line goes; the other default and the Added Associations line for
  // other.desktop stay.
  EXPECT_EQ(readText(configHome() + "/mimeapps.list"),
            "[Default Applications]\n"
            "image/png=viewer.desktop\n"
            "[Added Associations]\n"
            "application/x-quarvel-jam=other.desktop;\n");
  EXPECT_EQ(readText(dataHome() + "/applications/mimeapps.list"),
            "[Default Applications]\napplication/x-quarvel-jam=other.desktop;\n");
  // Uninstall refreshes both databases but sets no default.
  const std::vector<std::vector<std::string>> uninstallRuns = {
      {"update-mime-database", dataHome() + "/mime"},
      {"update-desktop-database", dataHome() + "/applications"},
  };
  EXPECT_EQ(ran, uninstallRuns);

  ran.clear();
  desktop.uninstall();  // nothing left to remove, nothing to refresh
  EXPECT_TRUE(ran.empty());
}

// An installed editor's entry is found in the user's data folder or any system data folder.
TEST_F(DesktopTest, FindsTheInstalledEntryInTheDataFolders) {
  const std::string id = "io.github.quarvel.Quarvel.desktop";
  // The second system folder ends in a slash, and the expected path shows no doubled separator.
  const std::vector<std::string> system = {temp / "usr-local-share", temp / "usr-share/"};
  const struct {
    std::string folder;  // where the entry is written; empty: nowhere
    std::string found;
  } cases[] = {
      {"", ""},
      {dataHome(), dataHome() + "/applications/" + id},
      {system[0], system[0] + "/applications/" + id},
      {system[1], system[1] + "applications/" + id},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The whole temp folder is wiped, so each case sees only the one entry it writes.
    std::filesystem::remove_all(temp.path());
    std::filesystem::create_directories(temp.path());
    if (!c.folder.empty()) writeText(c.folder + "/applications/" + id, "[Desktop Entry]\n");
    const DesktopIntegration desktop("/usr/bin/quarvel", dataHome(), configHome(), {}, InstalledEntry{id, system});
    EXPECT_EQ(desktop.installedEntryPath(), c.found);
    // Without an installed entry's name nothing is looked for.
    EXPECT_EQ(DesktopIntegration("/usr/bin/quarvel", dataHome(), configHome(), {}, InstalledEntry{"", system})
                  .installedEntryPath(),
              "");
  }
}

// With the editor installed, Register writes no entry of its own (a second handler without an
// icon that would outlive the package): it makes the installed entry the type's default, and
// Unregister takes back that and nothing the user chose.
TEST_F(DesktopTest, WithAnInstalledEntryRegisterOnlySetsTheDefault) {
  const std::string id = "io.github.quarvel.Quarvel.desktop";
  const std::string system = temp / "usr-share";
  writeText(system + "/applications/" + id, "[Desktop Entry]\n");
  const std::string list = configHome() + "/mimeapps.list";
  const std::string note = configHome() + "/Quarvel/desktop-default";
  // This desktop and the plain one share the same data and config homes, so the installed one sees
  // what the plain one wrote.
  auto makeInstalled = [&] {
    return DesktopIntegration("/usr/bin/quarvel", dataHome(), configHome(),
                              [this](const std::vector<std::string>& argv) { ran.push_back(argv); },
                              InstalledEntry{id, {system}});
  };

  // An earlier registration, made before the package was installed.
  DesktopIntegration plain = makeDesktop("/home/me/quarvel/build/app/quarvel");
  plain.install();
  writeText(list, "[Default Applications]\nimage/png=viewer.desktop\napplication/x-quarvel-jam=quarvel-jam.desktop\n");
  ran.clear();

  DesktopIntegration installed = makeInstalled();
  installed.install();
  // Installing with an entry present removes the package, the entry and the default line that the
  // earlier registration wrote, while the other default stays.
  EXPECT_FALSE(std::filesystem::exists(installed.mimePackagePath()));
  EXPECT_FALSE(std::filesystem::exists(installed.desktopEntryPath()));
  EXPECT_EQ(readText(list), "[Default Applications]\nimage/png=viewer.desktop\n");
  const std::vector<std::vector<std::string>> installRuns = {
      {"update-mime-database", dataHome() + "/mime"},
      {"update-desktop-database", dataHome() + "/applications"},
      {"xdg-mime", "default", id, "application/x-quarvel-jam"},
  };
  EXPECT_EQ(ran, installRuns);
  // The note in the config folder records that this registration set the default. Unregister
  // removes the default only while the note is there.
  EXPECT_TRUE(std::filesystem::exists(note));

  // What "xdg-mime default" leaves behind; Unregister takes out exactly that.
  writeText(list, "[Default Applications]\nimage/png=viewer.desktop\napplication/x-quarvel-jam=" + id + "\n");
  ran.clear();
  installed.uninstall();
  EXPECT_EQ(readText(list), "[Default Applications]\nimage/png=viewer.desktop\n");
  EXPECT_FALSE(std::filesystem::exists(note));
  // The package's own entry is left in place.
  EXPECT_TRUE(std::filesystem::exists(system + "/applications/" + id));
  // Uninstalling here runs no tools, unlike uninstalling the editor's own entry.
  EXPECT_TRUE(ran.empty());

  // The user had made the installed editor the default: Register has nothing to do, and
  // Unregister leaves the user's choice alone.
  const std::string chosen = "[Default Applications]\napplication/x-quarvel-jam=" + id + ";other.desktop;\n";
  writeText(list, chosen);
  installed.install();
  installed.uninstall();
  EXPECT_EQ(readText(list), chosen);
  EXPECT_FALSE(std::filesystem::exists(note));
  EXPECT_FALSE(std::filesystem::exists(installed.desktopEntryPath()));
  // With the default already chosen by the user, neither step runs a tool or writes the note.
  EXPECT_TRUE(ran.empty());
}

TEST_F(DesktopTest, RegisteringTheExtensionInstallsTheDesktopAssociation) {
  FileRegistry registry(temp / "Quarvel");
  DesktopIntegration desktop = makeDesktop("/usr/bin/quarvel");
  TMILAssociate association(registry);
  association.configure("Quarvel - Beta", "/usr/bin/quarvel");
  association.desktop = &desktop;

  // The desktop does not handle .BMP, so registering it installs nothing there.
  association.registerExtension(".BMP");
  EXPECT_FALSE(std::filesystem::exists(desktop.mimePackagePath()));
  association.registerExtension(".JAM");
  EXPECT_TRUE(std::filesystem::exists(desktop.mimePackagePath()));
  EXPECT_TRUE(std::filesystem::exists(desktop.desktopEntryPath()));
  association.unregisterExtension(".JAM");
  EXPECT_FALSE(std::filesystem::exists(desktop.mimePackagePath()));
  EXPECT_FALSE(std::filesystem::exists(desktop.desktopEntryPath()));
  // Five tool runs: three from installing and two from uninstalling, and none from .BMP.
  EXPECT_EQ(ran.size(), 5u);
}

TEST_F(DesktopTest, ToolsRunWithoutAShellAndAreSkippedWhenMissing) {
  const std::string bin = temp / "bin";
  const std::string tool = bin + "/quarvel-test-tool";
  // The tool writes each argument on its own line into a file beside itself and exits with 3, so
  // both the arguments and the status can be checked.
  writeText(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n");
  ::chmod(tool.c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", ("relative/bin:" + bin + ":" + saved).c_str(), 1);

  // Arguments with blanks, $, ;, backquotes and quotes, plus one empty argument, must arrive
  // verbatim, which a shell would not do.
  const int status = runToolIfPresent({"quarvel-test-tool", "a b", "$HOME;echo x", "`id`", "\"q\"", ""});
  const int missing = runToolIfPresent({"quarvel-no-such-tool", "x"});
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(status, 3);
  // A tool found nowhere on PATH gives -1 instead of an exit status.
  EXPECT_EQ(missing, -1);
  // The final empty line is the empty argument, kept as a word of its own.
  EXPECT_EQ(readText(bin + "/args.txt"), "a b\n$HOME;echo x\n`id`\n\"q\"\n\n");
}

}  // namespace
}  // namespace quarvel
