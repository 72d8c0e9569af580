// quarvel-cli: the command-line companion of the editor, on the same document code.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/sheet_commands.h"
#include "jam/bitmap_exchange.h"
#include "jam/black_fix.h"
#include "jam/hwjam.h"
#include "platform/bitmap_file.h"
#include "platform/file_io.h"
#include "platform/utf8.h"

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
    "                                         height and every texture; for a picture (.bmp or\n"
    "                                         .png): its width, height and pixel format\n"
    "  resave IN OUT                          load IN and write it to OUT as the editor saves it\n"
    "  export-canvas JAM IMAGE                write the canvas to a bitmap, or to a PNG when\n"
    "                                         IMAGE ends in .png\n"
    "  import-canvas JAM IMAGE OUT [--dither] replace the canvas by a 24-bit or 16-bit 5-6-5\n"
    "                                         bitmap or an 8-bit truecolour PNG without alpha,\n"
    "                                         of its size, and save the result as OUT\n"
    "  export-texture JAM INDEX IMAGE         write texture INDEX (0 = first) to a 24-bit\n"
    "                                         bitmap, or to a PNG when IMAGE ends in .png\n"
    "  import-texture JAM INDEX IMAGE OUT [--dither]\n"
    "                                         put a bitmap or PNG of any kind and of the\n"
    "                                         texture's size onto texture INDEX and save the\n"
    "                                         result as OUT\n"
    "  fix-black JAM OUT                      replace the pixels saved as black (the word 0) by a\n"
    "                                         dark grey, print how many, and save the result\n"
    "                                         as OUT\n";
// After the commands above and the sheet commands.
const char* const kUsageOptions =
    "\n"
    "  --dither             reduce 24-bit pictures to 5-6-5 with error diffusion (Floyd-Steinberg)\n"
    "                       instead of plain rounding; 5-6-5 pictures stay as they are\n"
    "\n"
    "Options:\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "  --                   ends the options: what follows are file names (\"info -- -x.jam\")\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be loaded, imported or saved, 2 for bad\n"
    "arguments. A command that fails writes no output file.\n";

// Every message goes through here: file names may hold control characters, which must never
// reach the terminal as such.
void printError(const std::string& message) { std::cerr << quarvel::terminalText(message) << '\n'; }

class StderrReporter : public quarvel::ErrorReporter {
 public:
  void showError(const std::string& message) override { printError(message); }
};

int badArguments(const std::string& why) {
  printError("quarvel-cli: " + why);
  std::cerr << "Try 'quarvel-cli --help'.\n";
  return kBadArguments;
}

// A command's words after its name: the options it knows and its operands. "--" ends the
// options, so a file whose name starts with "-" can follow it; "-" alone is an operand.
struct CommandArguments {
  std::vector<std::string> options;
  std::vector<std::string> operands;
  bool has(std::string_view option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
  }
};

// False with the reason in error for an option the command does not know.
bool parseCommandArguments(const std::vector<std::string>& words, const std::vector<std::string_view>& known,
                           CommandArguments& out, std::string& error) {
  bool optionsEnded = false;
  for (const std::string& word : words) {
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      if (std::find(known.begin(), known.end(), word) == known.end()) {
        error = "unknown option '" + word + "'";
        return false;
      }
      out.options.push_back(word);
    } else {
      out.operands.push_back(word);
    }
  }
  return true;
}

// Loads a document; false (with the reason already on stderr) when it cannot be used.
bool load(THWJAM& jam, const std::string& path) {
  try {
    if (jam.LoadFromFile(path)) return true;
    // A missing file is the one failure the document itself stays silent about.
    if (quarvel::fileStatus(path) == quarvel::FileStatus::Missing)
      printError("Error: Cannot find file \"" + path + "\".");
    return false;
  } catch (const quarvel::JamLoadError& e) {
    printError(e.what());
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

// Runs one step that may throw (reading or writing a bitmap, refusing an import); its message
// goes to stderr.
template <class Step>
bool attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    printError(e.what());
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

quarvel::ColorReduction colors(const CommandArguments& args) {
  return args.has("--dither") ? quarvel::ColorReduction::Dither : quarvel::ColorReduction::Plain;
}

// Each command gets its operands ("--" and the options it knows are taken out).
using Operands = std::vector<std::string>;

int info(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  if (args.operands.empty()) return badArguments("info needs a FILE");
  if (args.operands.size() > 1) return badArguments("too many arguments");
  const std::string& file = args.operands[0];
  const bool json = args.has("--json");
  // Pictures go by their extension (.bmp, .png), as in the editor's preview; anything else is
  // taken for a JAM file, whose loader says what is wrong with it.
  if (quarvel::isBitmapFileName(file)) {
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

int resave(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 2) return badArguments("resave needs IN and OUT");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  return jam.SaveToFile(in[1]) ? kOk : kFailed;
}

int exportCanvas(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 2) return badArguments("export-canvas needs JAM and IMAGE");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  return attempt([&] { quarvel::exportCanvas(jam, in[1]); }) ? kOk : kFailed;
}

int importCanvas(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 3) return badArguments("import-canvas needs JAM, IMAGE and OUT");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  if (!attempt([&] { quarvel::replaceCanvas(jam, quarvel::loadCanvasImport(jam, in[1], colors(args))); })) return kFailed;
  return jam.SaveToFile(in[2]) ? kOk : kFailed;
}

int exportTexture(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 3) return badArguments("export-texture needs JAM, INDEX and IMAGE");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  const quarvel::THWJAM_HEADER* t = texture(jam, in[1]);
  if (!t) return kBadArguments;
  return attempt([&] { quarvel::exportTexture(jam, *t, in[2]); }) ? kOk : kFailed;
}

int importTexture(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 4) return badArguments("import-texture needs JAM, INDEX, IMAGE and OUT");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  const quarvel::THWJAM_HEADER* t = texture(jam, in[1]);
  if (!t) return kBadArguments;
  if (!attempt([&] { quarvel::applyPatch(*jam.Canvas, quarvel::loadTextureImport(jam, *t, in[2], colors(args))); }))
    return kFailed;
  return jam.SaveToFile(in[3]) ? kOk : kFailed;
}

int fixBlack(const CommandArguments& args, quarvel::ErrorReporter& reporter) {
  const Operands& in = args.operands;
  if (in.size() != 2) return badArguments("fix-black needs JAM and OUT");
  THWJAM jam(reporter);
  if (!load(jam, in[0])) return kFailed;
  const std::size_t fixed = quarvel::fixBlackTransparency(*jam.Canvas).size();
  if (!jam.SaveToFile(in[1])) return kFailed;
  std::printf("%zu pixels 'fixed'.\n", fixed);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return badArguments("no command given");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    std::fputs(quarvel::cli::kSheetCommandsUsage, stdout);
    std::fputs(kUsageOptions, stdout);
    return kOk;
  }
  if (args[0] == "--version") {
    std::printf("quarvel-cli %s\n", QUARVEL_VERSION);
    return kOk;
  }

  // The sheet commands parse their own arguments.
  if (args[0] == "unpack") return quarvel::cli::unpackCommand({args.begin() + 1, args.end()});
  if (args[0] == "pack") return quarvel::cli::packCommand({args.begin() + 1, args.end()});

  StderrReporter reporter;
  using Command = int (*)(const CommandArguments&, quarvel::ErrorReporter&);
  const struct {
    const char* name;
    std::vector<std::string_view> options;
    Command run;
  } commands[] = {
      {"info", {"--json"}, info},
      {"resave", {}, resave},
      {"export-canvas", {}, exportCanvas},
      {"import-canvas", {"--dither"}, importCanvas},
      {"export-texture", {}, exportTexture},
      {"import-texture", {"--dither"}, importTexture},
      {"fix-black", {}, fixBlack},
  };
  for (const auto& command : commands) {
    if (args[0] != command.name) continue;
    CommandArguments parsed;
    std::string error;
    if (!parseCommandArguments({args.begin() + 1, args.end()}, command.options, parsed, error))
      return badArguments(error);
    return command.run(parsed, reporter);
  }
  return badArguments("unknown command '" + args[0] + "'");
}
