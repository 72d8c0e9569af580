// The commands on JAM documents and picture files.
#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "jam/bitmap_exchange.h"
#include "jam/black_fix.h"
#include "jam/hwjam.h"
#include "image/bitmap_file.h"
#include "platform/utf8.h"

namespace quarvel::cli {

// Shared by import-canvas and import-texture; colors() reads it.
const CliOption kDitherOption{"dither", 0, nullptr,
                              "reduce 24-bit pictures to 5-6-5 with error diffusion (Floyd-Steinberg)\n"
                              "instead of plain rounding; 5-6-5 pictures stay as they are"};

const CliOption kKeepDamagedOption{"keep-damaged", 'k', nullptr,
                                   "go on with what a damaged JAM file (one the loader reads with a\n"
                                   "message, such as a file cut short) gives; the message is printed all\n"
                                   "the same"};

namespace {

// The version of the objects --json prints; it grows when a member changes its meaning.
constexpr int kJsonFormat = 1;

// Prints one picture file's facts, either as a single JSON line or as labelled lines.
void printInfo(const std::string& file, const BitmapFileInfo& info, bool json) {
  if (json) {
    std::printf("{\"format\":%d,\"file\":%s,\"width\":%d,\"height\":%d,\"pixelFormat\":\"%s\",\"bitsPerPixel\":%d,"
                "\"encoding\":%s}\n",
                kJsonFormat, jsonString(file).c_str(), info.width, info.height, pixelFormatName(info.format),
                info.bitsPerPixel, jsonString(info.encoding).c_str());
    return;
  }
  // The encoding only where it says more than the format's name.
  const std::string format = pixelFormatName(info.format);
  std::printf("Width: %d\nHeight: %d\nPixel format: %s\n", info.width, info.height,
              (format == info.encoding ? format : format + " (" + info.encoding + ")").c_str());
}

void printInfo(const std::string& file, const THWJAM& jam, bool json) {
  if (json) {
    // The texture rows come from Headers. The JSON objects carry the offset, which the text table
    // leaves out.
    std::printf("{\"format\":%d,\"file\":%s,\"textureCount\":%d,\"canvasHeight\":%d,\"textures\":[", kJsonFormat,
                jsonString(file).c_str(), jam.TextureCount, jam.CanvasHeight);
    for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
      const auto& h = jam.Headers[i];
      // A comma goes before every object but the first, so the array stays valid JSON.
      std::printf("%s{\"index\":%zu,\"id\":%u,\"left\":%d,\"top\":%d,\"width\":%u,\"height\":%u,"
                  "\"flags\":%u,\"offset\":%d}",
                  i ? "," : "", i, h.TextureID, h.left(), h.top(), h.Width, h.Height, h.Flags, h.Offset);
    }
    std::printf("]}\n");
    return;
  }
  std::printf("Textures: %d\nCanvas height: %d\n", jam.TextureCount, jam.CanvasHeight);
  // A sheet without textures prints no table header.
  if (jam.Headers.empty()) return;
  std::printf("%6s %6s %6s %6s %6s %6s %6s\n", "Index", "ID", "Left", "Top", "Width", "Height", "Flags");
  for (std::size_t i = 0; i < jam.Headers.size(); ++i) {
    const auto& h = jam.Headers[i];
    std::printf("%6zu %6u %6d %6d %6u %6u %6u\n", i, h.TextureID, h.left(), h.top(), h.Width, h.Height, h.Flags);
  }
}

// The texture named by an INDEX operand; null (with the reason given) when there is none.
const THWJAM_HEADER* texture(CliContext& cli, const std::string& file, const THWJAM& jam, const std::string& arg,
                             const char* command) {
  std::size_t used = 0;
  long long index = 0;
  // stoll skips leading blanks and accepts a sign, so the check below refuses what it must not
  // take.
  try {
    index = std::stoll(arg, &used);
  } catch (const std::out_of_range&) {
    used = arg.size();
    index = -1;  // a number, but far out of range
  } catch (const std::exception&) {
    // invalid_argument (no digits at all) ends here; used 0 marks it malformed.
    used = 0;
  }
  // Refuses "", "3x", " 3" and "+3"; "-1" passes this check and is reported below as out of range.
  if (arg.empty() || used != arg.size() || !(std::isdigit(static_cast<unsigned char>(arg[0])) || arg[0] == '-')) {
    cli.badArguments("INDEX must be a texture index (0 or more), not '" + arg + "'", command);
    return nullptr;
  }
  // The message for a sheet of 1 texture reads "(the file has 1 texture, 0 to 0)"; for an empty
  // one it reads "(the file has 0 textures)".
  if (index < 0 || static_cast<unsigned long long>(index) >= jam.Headers.size()) {
    cli.error(file + ": texture index " + arg + " is out of range (the file has " +
              std::to_string(jam.Headers.size()) + (jam.Headers.size() == 1 ? " texture" : " textures") +
              (jam.Headers.empty() ? "" : ", 0 to " + std::to_string(jam.Headers.size() - 1)) + ")");
    std::fprintf(stderr, "Try 'quarvel-cli %s --help'.\n", command);
    return nullptr;
  }
  // The pointer is into jam.Headers, valid while that vector is left unchanged.
  return &jam.Headers[static_cast<std::size_t>(index)];
}

int info(const CliArguments& args, CliContext& cli) {
  const bool json = args.has("json");
  // The "File:" headings and blank separators appear only in text output with more than one
  // operand.
  const bool several = args.operands.size() > 1;
  int status = kOk;
  bool first = true;
  // A failing file sets status to kFailed but the loop goes on, so the rest are still reported.
  for (const std::string& file : args.operands) {
    // Pictures go by their extension (.bmp, .png), as in the editor's preview; anything else is
    // taken for a JAM file, whose loader says what is wrong with it.
    BitmapFileInfo bitmap;
    std::unique_ptr<THWJAM> jam;
    if (isBitmapFileName(file)) {
      // readable runs first so a missing file gets the system's message rather than the picture
      // reader's.
      if (!cli.readable(file) || !cli.attempt(file, [&] { bitmap = loadBitmapFile(file).info; })) {
        status = kFailed;
        continue;
      }
    } else if (!(jam = cli.load(file))) {
      status = kFailed;
      continue;
    }
    if (several && !json) std::printf("%sFile: %s\n", first ? "" : "\n", readableText(file).c_str());
    first = false;
    if (jam)
      printInfo(file, *jam, json);
    else
      printInfo(file, bitmap, json);
  }
  return status;
}

int resave(const CliArguments& args, CliContext& cli) {
  const auto jam = cli.load(args.operands[0]);
  // The dispatcher has already checked for exactly two operands. save runs only after a successful
  // load.
  return jam && cli.save(*jam, args.operands[1]) ? kOk : kFailed;
}

int exportCanvas(const CliArguments& args, CliContext& cli) {
  const std::string& image = args.operands[1];
  // The name is checked before the sheet is loaded, so a bad extension costs no load and gives
  // kBadArguments.
  if (!cli.pictureNameAccepted(image, "export-canvas")) return kBadArguments;
  const auto jam = cli.load(args.operands[0]);
  if (!jam) return kFailed;
  return cli.attempt(image, [&] { quarvel::exportCanvas(*jam, image); }) ? kOk : kFailed;
}

ColorReduction colors(const CliArguments& args) {
  return args.has("dither") ? ColorReduction::Dither : ColorReduction::Plain;
}

int importCanvas(const CliArguments& args, CliContext& cli) {
  const std::string& image = args.operands[1];
  const auto jam = cli.load(args.operands[0]);
  // The sheet is loaded before the picture is checked, so its own damage is reported first.
  if (!jam || !cli.readable(image)) return kFailed;
  // The canvas is changed only in memory. If reading or replacing throws, nothing is saved and OUT
  // is not written.
  if (!cli.attempt(image, [&] { replaceCanvas(*jam, loadCanvasImport(*jam, image, colors(args))); })) return kFailed;
  return cli.save(*jam, args.operands[2]) ? kOk : kFailed;
}

int exportTexture(const CliArguments& args, CliContext& cli) {
  const std::string& image = args.operands[2];
  if (!cli.pictureNameAccepted(image, "export-texture")) return kBadArguments;
  const auto jam = cli.load(args.operands[0]);
  if (!jam) return kFailed;
  const THWJAM_HEADER* t = texture(cli, args.operands[0], *jam, args.operands[1], "export-texture");
  // An INDEX refused by texture() is a bad argument, exit status 2, though the sheet itself
  // loaded.
  if (!t) return kBadArguments;
  return cli.attempt(image, [&] { quarvel::exportTexture(*jam, *t, image); }) ? kOk : kFailed;
}

int importTexture(const CliArguments& args, CliContext& cli) {
  const std::string& image = args.operands[2];
  const auto jam = cli.load(args.operands[0]);
  if (!jam) return kFailed;
  const THWJAM_HEADER* t = texture(cli, args.operands[0], *jam, args.operands[1], "import-texture");
  if (!t) return kBadArguments;
  // Said of the sheet, before the picture is read: none of it could land on the canvas.
  if (textureOffCanvas(*jam, *t)) {
    cli.fileError(args.operands[0], kTextureOffCanvas);
    return kFailed;
  }
  if (!cli.readable(image)) return kFailed;
  // The picture is fitted to texture t by loadTextureImport and laid onto the canvas by
  // applyPatch. Saving follows only when both succeed.
  if (!cli.attempt(image, [&] { applyPatch(*jam->Canvas, loadTextureImport(*jam, *t, image, colors(args))); })) return kFailed;
  return cli.save(*jam, args.operands[3]) ? kOk : kFailed;
}

int fixBlack(const CliArguments& args, CliContext& cli) {
  const auto jam = cli.load(args.operands[0]);
  if (!jam) return kFailed;
  // The count is the size of what fixBlackTransparency returns for the canvas it changed.
  const std::size_t fixed = fixBlackTransparency(*jam->Canvas).size();
  // The count is printed only after OUT is written, so a failed save prints nothing on stdout.
  if (!cli.save(*jam, args.operands[1])) return kFailed;
  if (args.has("json"))
    std::printf("{\"file\":%s,\"fixed\":%zu}\n", jsonString(args.operands[0]).c_str(), fixed);
  else
    std::printf("%zu pixels 'fixed'.\n", fixed);
  return kOk;
}

}  // namespace

std::vector<CliCommand> documentCommands() {
  // Each entry gives name, operand synopsis, minimum and maximum operand counts, help summary,
  // options and handler. runCommand checks the counts, so a handler may index operands up to its
  // minimum without checking.
  return {
      {"info", "FILE...", 1, CliCommand::kAnyNumber,
       "For each JAM file: the texture count, the canvas height and every texture; for each\n"
       "picture (.bmp or .png): its width, height and pixel format. With several files, each\n"
       "result starts with a line \"File: NAME\"; with --json, each is one line of JSON.\n",
       {{"json", 'j', nullptr, "one JSON object per file and line, with \"format\" and \"file\""}, kKeepDamagedOption},
       info},
      {"resave", "IN OUT", 2, 2, "Load IN and write it to OUT as the editor saves it.\n", {kKeepDamagedOption}, resave},
      {"export-canvas", "JAM IMAGE", 2, 2,
       "Write the canvas to IMAGE: a bitmap (24-bit, or 5-6-5 after a 5-6-5 import), or a PNG\n"
       "when IMAGE ends in .png. A name without extension is written as a bitmap.\n",
       {kKeepDamagedOption}, exportCanvas},
      {"import-canvas", "JAM IMAGE OUT", 3, 3,
       "Replace the canvas by IMAGE, a 24-bit or 16-bit 5-6-5 bitmap or an 8-bit truecolour PNG\n"
       "without alpha of the canvas's size, and save the result as OUT.\n",
       {kDitherOption, kKeepDamagedOption}, importCanvas},
      {"export-texture", "JAM INDEX IMAGE", 3, 3,
       "Write texture INDEX (0 is the first) to IMAGE: a 24-bit bitmap, or a PNG when IMAGE ends\n"
       "in .png; parts off the canvas are black.\n",
       {kKeepDamagedOption}, exportTexture},
      {"import-texture", "JAM INDEX IMAGE OUT", 4, 4,
       "Put IMAGE, a bitmap or PNG of any kind and of the texture's size, onto texture INDEX and\n"
       "save the result as OUT.\n",
       {kDitherOption, kKeepDamagedOption}, importTexture},
      {"fix-black", "JAM OUT", 2, 2,
       "Replace the pixels saved as black (the word 0) by the dark grey 0x080808, save the result\n"
       "as OUT and print how many pixels changed.\n",
       {{"json", 'j', nullptr, "print {\"file\": JAM, \"fixed\": COUNT}"}, kKeepDamagedOption}, fixBlack},
  };
}

}  // namespace quarvel::cli
