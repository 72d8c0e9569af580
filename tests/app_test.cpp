// The editor as a user starts it: every command-line argument is the editor's own, so a file
// named like a toolkit option, or with a name that is not UTF-8, is opened.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "platform/file_registry.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using testing::TempDir;

// Starts the editor in folder with one argument, waits until it has read the file (the file
// is closed after reading), then closes it as a logout does and returns its exit status.
int runEditorUntilItReads(const TempDir& folder, const std::string& argument, const std::string& file) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, file.c_str(), IN_CLOSE_NOWRITE) < 0) return -2;
  const pid_t pid = ::fork();
  if (pid < 0) return -3;
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::setenv("HOME", folder.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    std::vector<char*> argv{const_cast<char*>(QUARVEL_APP_PATH), const_cast<char*>(argument.c_str()), nullptr};
    ::execv(QUARVEL_APP_PATH, argv.data());
    ::_exit(127);
  }
  // An editor that never opens the file would keep this waiting: the bound only ends a failure.
  pollfd ready{watch, POLLIN, 0};
  const bool read = ::poll(&ready, 1, 60000) == 1;
  ::close(watch);
  ::kill(pid, read ? SIGTERM : SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!read) return -4;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -5;
}

TEST(EditorCommandLine, FilesNamedLikeToolkitOptionsOrNotInUtf8AreOpened) {
  for (const std::string name : {"-reverse", "-style=x.jam", "caf\xE9.jam"}) {
    SCOPED_TRACE(name);
    TempDir folder;
    const std::string file = folder / name;
    {
      samples::CollectingReporter reporter;
      THWJAM jam(reporter);
      samples::makeExample(jam);
      ASSERT_TRUE(jam.SaveToFile(file));
    }
    ASSERT_EQ(runEditorUntilItReads(folder, name, file), 0);
    // Opened: the file heads the recently-used list the editor stored on its way out.
    FileRegistry store(folder / "config/Quarvel");
    EXPECT_EQ(store.readText(RegistryRoot::CurrentUser, "Software\\Quarvel\\MRU Items", "F0"), file);
  }
}

// Runs the editor with args and no display at all, as on a plain terminal.
testing::ProgramRun runWithoutDisplay(const TempDir& folder, const std::vector<std::string>& args) {
  return testing::runProgram(QUARVEL_APP_PATH, args, folder.path(), [&folder] {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  });
}

// --help and --version answer without a window; after "--", or as any later word than a file,
// they are file names again, which needs a display.
TEST(EditorCommandLine, HelpAndVersionNeedNoDisplay) {
  TempDir folder;
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string outStart;
  } cases[] = {
      {{"--help"}, 0, "Usage: quarvel [--help | --version] [--] [FILE]\n"},
      {{"--version"}, 0, std::string("quarvel ") + QUARVEL_VERSION + "\n"},
      {{"x.jam", "--help"}, 0, "Usage: quarvel "},
      {{"--", "--help"}, 1, ""},
      {{"-h"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::ProgramRun run = runWithoutDisplay(folder, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << run.out;
    if (c.exitCode == 0)
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find("there is no display"), std::string::npos) << run.err;
    if (c.args == std::vector<std::string>{"--version"}) {
      EXPECT_EQ(run.out, c.outStart);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "config"));
}

// Starts the editor on file with Qt's plugin loading reported, until the paint that shows the
// file (QUARVEL_EXIT_AFTER_PAINT=document ends it there); returns its exit status and what it
// wrote to its standard output and error.
struct ShownSheetRun {
  int status = -1;
  std::string out, err;
};
ShownSheetRun runEditorToShownSheet(const TempDir& folder, const std::string& file) {
  const std::string outFile = folder / "out.txt", errFile = folder / "err.txt";
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::setenv("HOME", folder.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_DEBUG_PLUGINS", "1", 1);
    ::setenv("QUARVEL_EXIT_AFTER_PAINT", "document", 1);
    ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(QUARVEL_APP_PATH), const_cast<char*>(file.c_str()), nullptr};
    ::execv(QUARVEL_APP_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ShownSheetRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
      std::fclose(f);
    }
    return text;
  };
  run.out = slurp(outFile);
  run.err = slurp(errFile);
  return run;
}

TEST(EditorStartUp, ShowsTheSheetWithoutLoadingPictureFormatOrIconEnginePlugins) {
  TempDir folder;
  const std::string file = folder / "example.jam";
  {
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    samples::makeExample(jam);
    ASSERT_TRUE(jam.SaveToFile(file));
  }
  const ShownSheetRun run = runEditorToShownSheet(folder, file);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("painted "), std::string::npos);
  // The report works: it names the platform plugin the editor draws with.
  ASSERT_NE(run.err.find("platforms"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("imageformats"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("iconengines"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quarvel
