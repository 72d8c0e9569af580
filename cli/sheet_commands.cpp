/*
 * Implements the unpack and pack subcommands. Each turns its words into options and operands with
 * getopt_long, prints help or a usage error (status 2), and otherwise runs the sheet step. Unpack
 * loads the JAM through a CollectingReporter and refuses a sheet the loader warned about unless
 * --keep-damaged is given, then hands it to unpackSheet. Pack fills an empty sheet with packSheet,
 * saves it, and prints a row count when the textures were packed anew. Errors thrown by the sheet
 * steps become status 1 through attempt.
 */
#include "cli/sheet_commands.h"

#include <getopt.h>

#include <cstdio>
#include <iostream>

#include "jam/hwjam.h"
#include "jam/sheet_folder.h"
#include "image/bitmap_file.h"
#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quarvel::cli {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const char* const kUnpackHelp =
    "Usage: quarvel-cli unpack [--keep-damaged] JAM DIR\n"
    "\n"
    "Writes every texture of JAM as a PNG into DIR (made when missing), named by index and ID\n"
    "(0007-id1791.png; parts off the canvas black), canvas.png (the canvas with the textures'\n"
    "rectangles in the free-area colour) and sheet.json (canvas height, and per texture its\n"
    "picture, index, position, size, ID, flags and other header bytes). 'quarvel-cli pack DIR OUT'\n"
    "builds the sheet again.\n"
    "\n"
    "  --keep-damaged   go on with a file the loader reads with a warning (a cut-off file)\n"
    "  --help           show this help\n";

const char* const kPackHelp =
    "Usage: quarvel-cli pack [--repack] [--dither] DIR OUT\n"
    "\n"
    "Builds the sheet OUT from the folder DIR. With a sheet.json (from 'unpack'), the textures\n"
    "keep its positions and headers, on the pixels of canvas.png when there is one. Without one,\n"
    "every .png and .bmp picture in DIR becomes a texture (its ID the number after 'id' in its\n"
    "name, else its last number; names without a number take the lowest free IDs in name order;\n"
    "flags 0x1000), packed into the fewest rows of a canvas 256 pixels wide, at most 768 rows.\n"
    "\n"
    "  --repack   pack the textures of sheet.json anew into the fewest rows (canvas.png unused)\n"
    "  --dither   reduce 24-bit pictures to 5-6-5 with error diffusion instead of plain rounding\n"
    "  --help     show this help\n";

void printError(const std::string& message) { std::cerr << "quarvel-cli: " << terminalText(message) << '\n'; }

// Returns kBadArguments so that callers can return its result directly.
int badArguments(const std::string& why, const char* command) {
  printError(why);
  std::cerr << "Try 'quarvel-cli " << command << " --help'.\n";
  return kBadArguments;
}

// Collects the loader's messages, so a warning can stop the command.
class CollectingReporter : public ErrorReporter {
 public:
  // Keeps every message in arrival order. Load treats any message as a warning.
  void showError(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

struct Parsed {
  bool ok = true;
  bool help = false;
  bool keepDamaged = false;
  bool repack = false;
  bool dither = false;
  std::vector<std::string> operands;
};

// GNU option parsing: long options, their unambiguous abbreviations, "--" ending them.
Parsed parse(const char* command, const std::vector<std::string>& words, const std::vector<option>& known) {
  // getopt_long starts scanning at argv[1], so argv[0] holds a program name.
  std::string name = std::string("quarvel-cli ") + command;
  std::vector<char*> argv{name.data()};
  // getopt_long needs writable char pointers, so they point into copies and the caller's words
  // stay untouched.
  std::vector<std::string> copies(words);
  for (std::string& w : copies) argv.push_back(w.data());
  // The count passed to getopt_long is size - 1, which leaves out this terminating null.
  argv.push_back(nullptr);
  std::vector<option> options(known);
  // An all-null entry marks the end of the long-option table.
  options.push_back({nullptr, 0, nullptr, 0});

  Parsed parsed;
  // With GNU getopt, optind 0 also resets its internal state, so a second call to parse scans from
  // the start.
  optind = 0;  // a fresh scan
  // Silences getopt's own messages. Unknown or ambiguous options come back as '?' and are reported
  // in the default case.
  opterr = 0;
  int c;
  // The short-option string is empty, so only long options are accepted and a word such as "-r" is
  // rejected.
  while ((c = getopt_long(static_cast<int>(argv.size() - 1), argv.data(), "", options.data(), nullptr)) != -1) {
    switch (c) {
      case 'h': parsed.help = true; break;
      case 'k': parsed.keepDamaged = true; break;
      case 'r': parsed.repack = true; break;
      case 'd': parsed.dither = true; break;
      default: {
        // The rejected word is usually the one just before optind. For "--foo DIR", optind is 2
        // and the word is argv[1].
        const std::string word = optind > 1 ? argv[static_cast<std::size_t>(optind - 1)] : "?";
        badArguments("unknown option '" + word + "'", command);
        parsed.ok = false;
        return parsed;
      }
    }
  }
  // GNU getopt moves operands behind the options, so "DIR --repack OUT" yields the operands DIR
  // and OUT.
  for (int i = optind; i < static_cast<int>(argv.size() - 1); ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  return parsed;
}

// Loads JAM; false (with the reason on stderr) when it cannot be used, also when the loader
// warned and keepDamaged is not set.
bool load(THWJAM& jam, CollectingReporter& reporter, const std::string& path, bool keepDamaged) {
  bool loaded = false;
  try {
    // A JamLoadError thrown here is reported and stops the load.
    loaded = jam.LoadFromFile(path);
  } catch (const JamLoadError& e) {
    printError(path + ": " + e.what());
    return false;
  }
  // Messages are printed whether or not the load succeeded.
  for (const std::string& m : reporter.messages) printError(path + ": " + m);
  if (!loaded) {
    // Adds a plain reason for a missing file to whatever the loader said.
    if (fileStatus(path) == FileStatus::Missing) printError(path + ": No such file");
    return false;
  }
  // Any loader message counts as damage.
  if (!reporter.messages.empty() && !keepDamaged) {
    printError(path + ": damaged; nothing written (--keep-damaged goes on)");
    return false;
  }
  return true;
}

// Runs step and turns a SheetError (file and reason) or another std::exception into a printed
// error and false. Anything else propagates.
template <class Step>
bool attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (const SheetError& e) {
    printError(e.file() + ": " + e.reason());
  } catch (const std::exception& e) {
    printError(e.what());
  }
  return false;
}

}  // namespace

const char* const kSheetCommandsUsage =
    "  unpack JAM DIR                         every texture as a PNG in DIR, with canvas.png and\n"
    "                                         sheet.json\n"
    "  pack [--repack] [--dither] DIR OUT     build the sheet OUT from DIR: positions kept from\n"
    "                                         sheet.json, or packed into the fewest rows\n";

int unpackCommand(const std::vector<std::string>& words) {
  const Parsed args = parse("unpack", words, {{"help", no_argument, nullptr, 'h'},
                                              {"keep-damaged", no_argument, nullptr, 'k'}});
  if (!args.ok) return kBadArguments;
  if (args.help) {
    std::fputs(kUnpackHelp, stdout);
    return kOk;
  }
  // Exactly two operands are needed. Unused extras are refused too.
  if (args.operands.size() != 2) return badArguments("unpack needs JAM and DIR", "unpack");
  CollectingReporter reporter;
  THWJAM jam(reporter);
  // Load has already printed why it failed.
  if (!load(jam, reporter, args.operands[0], args.keepDamaged)) return kFailed;
  return attempt([&] { unpackSheet(jam, args.operands[1]); }) ? kOk : kFailed;
}

int packCommand(const std::vector<std::string>& words) {
  const Parsed args = parse("pack", words, {{"help", no_argument, nullptr, 'h'},
                                            {"repack", no_argument, nullptr, 'r'},
                                            {"dither", no_argument, nullptr, 'd'}});
  if (!args.ok) return kBadArguments;
  if (args.help) {
    std::fputs(kPackHelp, stdout);
    return kOk;
  }
  if (args.operands.size() != 2) return badArguments("pack needs DIR and OUT", "pack");
  CollectingReporter reporter;
  THWJAM jam(reporter);
  // Stays default-constructed unless packSheet returns.
  PackSummary summary;
  PackOptions options;
  options.repack = args.repack;
  options.colors = args.dither ? ColorReduction::Dither : ColorReduction::Plain;
  if (!attempt([&] { summary = packSheet(jam, args.operands[0], options); })) return kFailed;
  // The reasons for a failed save arrive through the reporter.
  if (!jam.SaveToFile(args.operands[1])) {
    for (const std::string& m : reporter.messages) printError(args.operands[1] + ": " + m);
    return kFailed;
  }
  // Only a fresh packing reports its rows next to the lower bound given by the texture area.
  if (summary.packed)
    std::printf("%d textures packed into %d rows (their area alone fills %d).\n", static_cast<int>(jam.Headers.size()),
                summary.rowsUsed, summary.lowerBound);
  return kOk;
}

}  // namespace quarvel::cli
