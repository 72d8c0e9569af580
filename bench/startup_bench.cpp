// Cold start of whole runs of the programs, timed from starting the process to the end of the
// paint pass after which it ends itself (QUARVEL_EXIT_AFTER_PAINT, see app/startup_probe.h), so
// the time a process takes to go away is not counted. The editor is started with the largest
// sheet it allows (768 rows, 1792 textures), until its first paint and until the paint that
// shows the sheet, and with a file of 32,767 textures until it is shown; beside two references
// run the same way: an empty Qt main window of the editor's size (bench/empty_window.cpp) and a
// window with the editor's menus, tool bar and status bar texts but no document
// (bench/text_window.cpp). All runs are interleaved, round by round; each benchmark shows its
// program's median (median_ms) and peak resident set (peak_rss_MB), and the editor's the ratios
// to the references (x_empty, x_text) and its resident set above the empty window's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

struct Run {
  bool ok = false;
  double toFrameMs = 0;  // from the spawn to the end of the paint pass that ended the run
  double peakRssMb = 0;  // the process's peak resident set
};

// Runs program with arguments to its end; ok when it ended with status 0 and said when it painted.
Run run(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
  std::vector<char*> argv, envp;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  // The paint's time comes on standard output; Qt's notes about the offscreen platform would
  // crowd the table.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  ::posix_spawn_file_actions_addclose(&actions, out[0]);
  ::posix_spawn_file_actions_addclose(&actions, out[1]);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string said;
  if (spawned == 0) {
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      said.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return {};
  Run r;
  const std::size_t at = said.rfind("painted ");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return r;
  const long long painted = std::strtoll(said.c_str() + at + 8, nullptr, 10);
  const long long started = static_cast<long long>(start.tv_sec) * 1000000000LL + start.tv_nsec;
  r.ok = painted > started;
  r.toFrameMs = static_cast<double>(painted - started) / 1e6;
  r.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return r;
}

// The programs compared, each until the paint that ends it.
struct Program {
  const char* name;
  std::vector<std::string> command;
  const char* exitAfter;
};

enum ProgramIndex { kEmptyWindow, kTextWindow, kEditorFirstPaint, kEditorSheet, kEditorMostTextures, kProgramCount };

std::vector<Program> programs() {
  return {{"empty window", {QUARVEL_EMPTY_WINDOW_PATH}, "first"},
          {"text window", {QUARVEL_TEXT_WINDOW_PATH}, "first"},
          {"editor, first paint", {QUARVEL_APP_PATH, setup().sheet}, "first"},
          {"editor, sheet shown", {QUARVEL_APP_PATH, setup().sheet}, "document"},
          {"editor, 32767 textures shown", {QUARVEL_APP_PATH, setup().most}, "document"}};
}

constexpr int kRounds = 21;

// Every program run kRounds times, interleaved: each round runs all of them once, starting with
// another one each round, so that none meets the machine in a state another left more often.
struct Rounds {
  std::vector<Run> runs[kProgramCount];
  bool failed = false;

  Rounds() {
    const std::vector<Program> all = programs();
    // A run of each before timing, so the libraries and fonts are in the page cache for all.
    for (const Program& p : all) failed |= !run(p.command, setup().environment(p.exitAfter)).ok;
    for (int round = 0; round < kRounds && !failed; ++round)
      for (int k = 0; k < kProgramCount; ++k) {
        const int i = (round + k) % kProgramCount;
        const Run r = run(all[static_cast<std::size_t>(i)].command, setup().environment(all[static_cast<std::size_t>(i)].exitAfter));
        failed |= !r.ok;
        runs[i].push_back(r);
      }
  }

  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  double medianMs(int i) const {
    std::vector<double> v;
    for (const Run& r : runs[i]) v.push_back(r.toFrameMs);
    return median(v);
  }
  double medianRssMb(int i) const {
    std::vector<double> v;
    for (const Run& r : runs[i]) v.push_back(r.peakRssMb);
    return median(v);
  }
};

const Rounds& rounds() {
  static Rounds r;
  return r;
}

// Reports the runs of one program: each run's time to its frame, the median, the peak RSS, and
// for the editor the ratios to the references and the RSS above the empty window's.
void report(benchmark::State& state, int program) {
  const Rounds& all = rounds();
  if (all.failed) {
    state.SkipWithError("a program did not end by itself with status 0 after its paint");
    return;
  }
  std::size_t k = 0;
  for (auto _ : state) state.SetIterationTime(all.runs[program][k++ % all.runs[program].size()].toFrameMs / 1e3);
  const double ms = all.medianMs(program);
  state.counters["median_ms"] = ms;
  state.counters["peak_rss_MB"] = all.medianRssMb(program);
  if (program >= kEditorFirstPaint) {
    state.counters["x_empty"] = ms / all.medianMs(kEmptyWindow);
    state.counters["x_text"] = ms / all.medianMs(kTextWindow);
    state.counters["rss_over_empty_MB"] = all.medianRssMb(program) - all.medianRssMb(kEmptyWindow);
  }
}

void BM_ColdStartEmptyQtWindow(benchmark::State& state) { report(state, kEmptyWindow); }
BENCHMARK(BM_ColdStartEmptyQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

void BM_ColdStartTextWindow(benchmark::State& state) { report(state, kTextWindow); }
BENCHMARK(BM_ColdStartTextWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

void BM_ColdStartEditorToFirstPaint(benchmark::State& state) { report(state, kEditorFirstPaint); }
BENCHMARK(BM_ColdStartEditorToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

void BM_ColdStartEditorToSheetShown(benchmark::State& state) { report(state, kEditorSheet); }
BENCHMARK(BM_ColdStartEditorToSheetShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

void BM_ColdStartEditorTo32767TexturesShown(benchmark::State& state) { report(state, kEditorMostTextures); }
BENCHMARK(BM_ColdStartEditorTo32767TexturesShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);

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
