// quarvel-cli: the command-line companion of the editor, on the same document code.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "jam/hwjam.h"
#include "platform/file_io.h"

namespace {

using quarvel::THWJAM;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const char* const kUsage =
    "Usage: quarvel-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE [--json]   show the texture count, the canvas height and every texture\n"
    "  resave IN OUT        load IN and write it to OUT as the editor saves it\n"
    "\n"
    "Options:\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be loaded or saved, 2 for bad arguments.\n";

class StderrReporter : public quarvel::ErrorReporter {
 public:
  void showError(const std::string& message) override { std::cerr << message << '\n'; }
};

int badArguments(const std::string& why) {
  std::cerr << "quarvel-cli: " << why << "\nTry 'quarvel-cli --help'.\n";
  return kBadArguments;
}

// Loads a document; false (with the reason already on stderr) when it cannot be used.
bool load(THWJAM& jam, const std::string& path) {
  try {
    if (jam.LoadFromFile(path)) return true;
    // A missing file is the one failure the document itself stays silent about.
    if (quarvel::regularFileStatus(path) == ENOENT) std::cerr << "Error: Cannot find file \"" << path << "\".\n";
    return false;
  } catch (const quarvel::JamLoadError& e) {
    std::cerr << e.what() << '\n';
    return false;
  }
}

void printInfo(const THWJAM& jam, bool json) {
  if (json) {
    std::printf("{\"textureCount\":%d,\"canvasHeight\":%d,\"textures\":[", jam.TextureCount, jam.CanvasHeight);
    for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
      const auto& h = jam.Headers[i];
      std::printf("%s{\"index\":%zu,\"id\":%u,\"left\":%d,\"top\":%d,\"width\":%u,\"height\":%u,"
                  "\"flags\":%u,\"offset\":%d}",
                  i ? "," : "", i, h.TextureID, h.left(), h.top(), h.Width, h.Height, h.Flags, h.Offset);
    }
    std::printf("]}\n");
    return;
  }
  std::printf("Textures: %d\nCanvas height: %d\n", jam.TextureCount, jam.CanvasHeight);
  if (jam.Headers.empty()) return;
  std::printf("%6s %6s %6s %6s %6s %6s %6s\n", "Index", "ID", "Left", "Top", "Width", "Height", "Flags");
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    const auto& h = jam.Headers[i];
    std::printf("%6zu %6u %6d %6d %6u %6u %6u\n", i, h.TextureID, h.left(), h.top(), h.Width, h.Height, h.Flags);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return badArguments("no command given");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return kOk;
  }
  if (args[0] == "--version") {
    std::printf("quarvel-cli %s\n", QUARVEL_VERSION);
    return kOk;
  }

  StderrReporter reporter;
  if (args[0] == "info") {
    std::string file;
    bool json = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--json")
        json = true;
      else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-")
        return badArguments("unknown option '" + args[i] + "'");
      else if (file.empty())
        file = args[i];
      else
        return badArguments("too many arguments");
    }
    if (file.empty()) return badArguments("info needs a FILE");
    THWJAM jam(reporter);
    if (!load(jam, file)) return kFailed;
    printInfo(jam, json);
    return kOk;
  }
  if (args[0] == "resave") {
    if (args.size() != 3) return badArguments("resave needs IN and OUT");
    THWJAM jam(reporter);
    if (!load(jam, args[1])) return kFailed;
    return jam.SaveToFile(args[2]) ? kOk : kFailed;
  }
  return badArguments("unknown command '" + args[0] + "'");
}
