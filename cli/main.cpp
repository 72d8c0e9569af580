// quarvel-cli: the command-line companion of the editor, on the same document code.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <utility>
#include <string>
#include <vector>

#include "jam/bitmap_exchange.h"
#include "jam/black_fix.h"
#include "jam/hwjam.h"
#include "platform/bitmap_file.h"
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
    "  info FILE [--json]                     for a JAM file: the texture count, the canvas\n"
    "                                         height and every texture; for a bitmap (.bmp):\n"
    "                                         its width, height and pixel format\n"
    "  resave IN OUT                          load IN and write it to OUT as the editor saves it\n"
    "  export-canvas JAM BMP                  write the canvas to a bitmap file\n"
    "  import-canvas JAM BMP OUT              replace the canvas by a 24-bit or 16-bit 5-6-5\n"
    "                                         bitmap of its size and save the result as OUT\n"
    "  export-texture JAM INDEX BMP           write texture INDEX (0 = first) to a 24-bit bitmap\n"
    "  import-texture JAM INDEX BMP OUT       put a bitmap of the texture's size onto texture\n"
    "                                         INDEX and save the result as OUT\n"
    "  fix-black JAM OUT                      replace pure-black pixels by a dark grey, print how\n"
    "                                         many, and save the result as OUT\n"
    "\n"
    "Options:\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be loaded, imported or saved, 2 for bad\n"
    "arguments. A command that fails writes no output file.\n";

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

void printInfo(const quarvel::BitmapFileInfo& info, bool json) {
  if (json) {
    std::printf("{\"width\":%d,\"height\":%d,\"pixelFormat\":\"%s\",\"bitsPerPixel\":%d,\"encoding\":\"%s\"}\n",
                info.width, info.height, quarvel::pixelFormatName(info.format), info.bitsPerPixel,
                info.encoding.c_str());
    return;
  }
  // The encoding only where it says more than the format's name.
  const std::string format = quarvel::pixelFormatName(info.format);
  std::printf("Width: %d\nHeight: %d\nPixel format: %s\n", info.width, info.height,
              (format == info.encoding ? format : format + " (" + info.encoding + ")").c_str());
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

// Bitmap files go by their extension, as in the editor's preview; anything else is taken for a
// JAM file, whose loader says what is wrong with it.
bool isBitmapFile(const std::string& path) {
  const std::string name = quarvel::fileNamePart(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bmp";
}

// Runs one step that may throw (reading or writing a bitmap, refusing an import); its message
// goes to stderr.
template <class Step>
bool attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return false;
  }
}

// The texture named by an INDEX argument; null (with the reason given) when there is none.
const quarvel::THWJAM_HEADER* texture(const THWJAM& jam, const std::string& arg) {
  std::size_t used = 0;
  long index = -1;
  try {
    index = std::stol(arg, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != arg.size() || arg.empty() || index < 0) {
    badArguments("INDEX must be a texture index (0 or more), not '" + arg + "'");
    return nullptr;
  }
  if (static_cast<std::size_t>(index) >= jam.Headers.size()) {
    badArguments("there is no texture " + arg + " (the file has " + std::to_string(jam.Headers.size()) +
                 " textures)");
    return nullptr;
  }
  return &jam.Headers[static_cast<std::size_t>(index)];
}

int info(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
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
  if (isBitmapFile(file)) {
    quarvel::BitmapFileInfo bitmap;
    if (!attempt([&] { bitmap = quarvel::loadBitmapFile(file).info; })) return kFailed;
    printInfo(bitmap, json);
    return kOk;
  }
  THWJAM jam(reporter);
  if (!load(jam, file)) return kFailed;
  printInfo(jam, json);
  return kOk;
}

int resave(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 3) return badArguments("resave needs IN and OUT");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  return jam.SaveToFile(args[2]) ? kOk : kFailed;
}

int exportCanvas(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 3) return badArguments("export-canvas needs JAM and BMP");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  return attempt([&] { quarvel::exportCanvas(jam, args[2]); }) ? kOk : kFailed;
}

int importCanvas(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 4) return badArguments("import-canvas needs JAM, BMP and OUT");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  if (!attempt([&] { quarvel::replaceCanvas(jam, quarvel::loadCanvasImport(jam, args[2])); })) return kFailed;
  return jam.SaveToFile(args[3]) ? kOk : kFailed;
}

int exportTexture(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 4) return badArguments("export-texture needs JAM, INDEX and BMP");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  const quarvel::THWJAM_HEADER* t = texture(jam, args[2]);
  if (!t) return kBadArguments;
  return attempt([&] { quarvel::exportTexture(jam, *t, args[3]); }) ? kOk : kFailed;
}

int importTexture(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 5) return badArguments("import-texture needs JAM, INDEX, BMP and OUT");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  const quarvel::THWJAM_HEADER* t = texture(jam, args[2]);
  if (!t) return kBadArguments;
  if (!attempt([&] { quarvel::applyPatch(*jam.Canvas, quarvel::loadTextureImport(jam, *t, args[3])); }))
    return kFailed;
  return jam.SaveToFile(args[4]) ? kOk : kFailed;
}

int fixBlack(const std::vector<std::string>& args, quarvel::ErrorReporter& reporter) {
  if (args.size() != 3) return badArguments("fix-black needs JAM and OUT");
  THWJAM jam(reporter);
  if (!load(jam, args[1])) return kFailed;
  const std::size_t fixed = quarvel::fixBlackTransparency(*jam.Canvas).size();
  if (!jam.SaveToFile(args[2])) return kFailed;
  std::printf("%zu pixels 'fixed'.\n", fixed);
  return kOk;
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
  using Command = int (*)(const std::vector<std::string>&, quarvel::ErrorReporter&);
  const std::pair<const char*, Command> commands[] = {
      {"info", info},
      {"resave", resave},
      {"export-canvas", exportCanvas},
      {"import-canvas", importCanvas},
      {"export-texture", exportTexture},
      {"import-texture", importTexture},
      {"fix-black", fixBlack},
  };
  for (const auto& [name, command] : commands)
    if (args[0] == name) return command(args, reporter);
  return badArguments("unknown command '" + args[0] + "'");
}
