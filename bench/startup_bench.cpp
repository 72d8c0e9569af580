// Cold start, timed as whole runs of the programs: from starting the process to the paint after
// which it ends itself (QUARVEL_EXIT_AFTER_PAINT, see app/startup_probe.h). The editor is started
// with the largest sheet it allows (768 rows, 1792 textures), once until its first paint and once
// until the sheet is shown, and with a file of 32,767 textures until it is shown; beside an empty
// Qt main window run the same way, bare and with one line of text (an empty window loads no
// fonts; a window with any text, the editor's menu and status bar included, does).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/sample_documents.h"

extern char** environ;

namespace {

using namespace quarvel;

struct Setup {
  std::string folder, sheet, most;

  Setup() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-startup-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    folder = tmpl;
    sheet = folder + "/largest.jam";
    samples::CollectingReporter reporter;
    THWJAM jam(reporter);
    samples::makeLargest(jam);
    if (!jam.SaveToFile(sheet)) throw std::runtime_error("cannot write the sheet");
    most = folder + "/most.jam";
    THWJAM mostTextures(reporter);
    samples::makeMostTextures(mostTextures);
    if (!mostTextures.SaveToFile(most)) throw std::runtime_error("cannot write the sheet");
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // This process's environment, with the settings kept in the bench's folder and the exit probe.
  std::vector<std::string> environment(const char* exitAfter) const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.starts_with("HOME=") || v.starts_with("XDG_CONFIG_HOME=") || v.starts_with("XDG_DATA_HOME=") ||
          v.starts_with("QUARVEL_EXIT_AFTER_PAINT="))
        continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + folder);
    env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    env.push_back("XDG_DATA_HOME=" + folder + "/data");
    env.push_back(std::string("QUARVEL_EXIT_AFTER_PAINT=") + exitAfter);
    return env;
  }
};

const Setup& setup() {
  static Setup s;
  return s;
}

// Runs program with arguments to its end; false unless it ended with status 0.
bool run(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // Qt's notes about the offscreen platform would crowd the table.
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeRuns(benchmark::State& state, const std::vector<std::string>& command, const char* exitAfter) {
  const std::vector<std::string> env = setup().environment(exitAfter);
  // A run before timing, so the libraries and fonts are in the page cache as for the others.
  if (!run(command, env)) {
    state.SkipWithError("the program did not end by itself with status 0");
    return;
  }
  for (auto _ : state)
    if (!run(command, env)) state.SkipWithError("the program did not end by itself with status 0");
}

void BM_ColdStartEmptyQtWindow(benchmark::State& state) { timeRuns(state, {QUARVEL_EMPTY_WINDOW_PATH}, "first"); }
BENCHMARK(BM_ColdStartEmptyQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ColdStartEmptyQtWindowWithText(benchmark::State& state) {
  timeRuns(state, {QUARVEL_EMPTY_WINDOW_PATH, "--text"}, "first");
}
BENCHMARK(BM_ColdStartEmptyQtWindowWithText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ColdStartEditorToFirstPaint(benchmark::State& state) {
  timeRuns(state, {QUARVEL_APP_PATH, setup().sheet}, "first");
}
BENCHMARK(BM_ColdStartEditorToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ColdStartEditorToSheetShown(benchmark::State& state) {
  timeRuns(state, {QUARVEL_APP_PATH, setup().sheet}, "document");
}
BENCHMARK(BM_ColdStartEditorToSheetShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ColdStartEditorTo32767TexturesShown(benchmark::State& state) {
  timeRuns(state, {QUARVEL_APP_PATH, setup().most}, "document");
}
BENCHMARK(BM_ColdStartEditorTo32767TexturesShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Without a display, both programs draw offscreen.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
