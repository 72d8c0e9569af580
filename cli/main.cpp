// quarvel-cli: the command-line companion of the editor, on the same document code.
//
// Conventions, for every command: errors go to stderr as "quarvel-cli: FILE: message"; options
// are parsed by getopt_long (long names may be abbreviated, short ones clustered, "--" ends
// them, and they may stand among the operands); "COMMAND --help" prints the command's usage;
// the exit status is 0 on success, 1 when a file cannot be loaded, imported or saved (a failed
// command writes nothing), 2 for bad arguments.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/sheet_commands.h"
#include "platform/utf8.h"

namespace quarvel::cli {

const CliOption kHelpOption{"help", 'h', nullptr, "show this help"};

bool CliArguments::has(std::string_view name) const {
  for (const auto& [option, value] : options)
    if (option == name) return true;
  return false;
}

std::string CliArguments::value(std::string_view name) const {
  std::string found;
  for (const auto& [option, value] : options)
    if (option == name) found = value;
  return found;
}

namespace {

// Every command of the program, in the order the help lists them.
std::vector<CliCommand> allCommands() {
  std::vector<CliCommand> commands = documentCommands();
  return commands;
}

std::string optionText(const CliOption& option) {
  std::string text = "  ";
  text += option.shortName ? std::string("-") + option.shortName + ", " : "    ";
  text += "--";
  text += option.name;
  if (option.valueName) text += std::string("=") + option.valueName;
  return text;
}

// Help lines with their second and later lines indented under the first.
void printOption(std::FILE* out, const CliOption& option) {
  std::string text = optionText(option);
  text.resize(std::max<std::size_t>(text.size() + 2, 26), ' ');
  std::string help = option.help;
  for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
    help.insert(at + 1, std::string(26, ' ')), at += 26;
  std::fprintf(out, "%s%s\n", text.c_str(), help.c_str());
}

std::string synopsis(const CliCommand& command) {
  std::string text = command.name;
  if (!command.options.empty()) text += " [OPTION...]";
  return text + " " + command.operands;
}

void printUsage(const CliCommand& command) {
  std::printf("Usage: quarvel-cli %s\n\n%s\nOptions:\n", synopsis(command).c_str(), command.summary);
  for (const CliOption& option : command.options) printOption(stdout, option);
  printOption(stdout, kHelpOption);
}

void printHelp(const std::vector<CliCommand>& commands) {
  std::printf("Usage: quarvel-cli COMMAND [OPTION...] [ARGUMENT...]\n\nCommands:\n");
  for (const CliCommand& command : commands) {
    std::string options;
    for (const CliOption& option : command.options) options += std::string(" [--") + option.name + "]";
    std::printf("  %s %s%s\n", command.name, command.operands, options.c_str());
  }
  std::fputs(kSheetCommandsUsage, stdout);
  std::printf(
      "\n"
      "'quarvel-cli COMMAND --help' says what a command does and what its options are.\n"
      "\n"
      "Options:\n"
      "  -h, --help              show this help\n"
      "  -V, --version           show the version\n"
      "  --                      ends the options: what follows are operands, also names\n"
      "                          starting with '-' (\"info -- -x.jam\")\n"
      "\n");
  // Each option once, as the first command that takes it says it.
  std::printf("Options of the commands (COMMAND --help tells which takes what):\n");
  std::set<std::string> shown;
  for (const CliCommand& command : commands)
    for (const CliOption& option : command.options)
      if (shown.insert(option.name).second) printOption(stdout, option);
  std::printf(
      "\n"
      "Errors go to standard error as \"quarvel-cli: FILE: message\". Exit status: 0 on\n"
      "success, 1 when a file cannot be loaded, imported or saved (a damaged JAM file\n"
      "included, unless --keep-damaged), 2 for bad arguments. A command that fails writes\n"
      "no output file.\n");
}

// The message for an option getopt_long refused; word is the argument it was in.
std::string refusal(int code, int optionChar, const std::string& word, const std::vector<CliOption>& options) {
  if (word.rfind("--", 0) == 0) {
    const std::string name = word.substr(2, word.find('=') - 2);
    std::vector<const CliOption*> matches;
    for (const CliOption& option : options) {
      if (name == option.name) {
        matches = {&option};
        break;
      }
      if (std::string_view(option.name).substr(0, name.size()) == name) matches.push_back(&option);
    }
    if (matches.size() > 1) return "option '--" + name + "' is ambiguous";
    if (matches.empty()) return "unknown option '" + word + "'";
    if (code == ':') return "option '--" + std::string(matches[0]->name) + "' needs a value";
    return "option '--" + std::string(matches[0]->name) + "' takes no value";
  }
  const std::string shortName = std::string("-") + static_cast<char>(optionChar);
  if (code == ':') return "option '" + shortName + "' needs a value";
  return "unknown option '" + (optionChar ? shortName : word) + "'";
}

// Parses a command's words (words[0] is its name) with getopt_long. A word that is a negative
// number ("-1") is an operand, so that it can be refused as an INDEX instead of as an option.
// False (with the message given) for a refused option.
bool parse(const CliCommand& command, const std::vector<std::string>& words, CliArguments& out, CliContext& cli,
           bool& help) {
  std::vector<CliOption> options = command.options;
  options.push_back(kHelpOption);
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' tells a missing value from an unknown option
  for (std::size_t i = 0; i < options.size(); ++i) {
    const int hasValue = options[i].valueName ? required_argument : no_argument;
    longOptions.push_back({options[i].name, hasValue, nullptr, static_cast<int>(256 + i)});
    if (options[i].shortName) {
      shortOptions += options[i].shortName;
      if (hasValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders the pointers, never the strings: a negative number is given to it
  // without its sign, and known by its pointer afterwards.
  static const std::regex negativeNumber("-[0-9]+");
  std::vector<std::string> storage(words);
  std::set<const char*> negatives;
  std::vector<char*> argv;
  bool ended = false;
  for (std::string& word : storage) {
    if (word == "--") ended = true;
    if (!ended && &word != &storage[0] && std::regex_match(word, negativeNumber)) {
      argv.push_back(word.data() + 1);
      negatives.insert(word.data() + 1);
    } else {
      argv.push_back(word.data());
    }
  }
  argv.push_back(nullptr);
  auto text = [&negatives](const char* arg) { return negatives.count(arg) ? "-" + std::string(arg) : std::string(arg); };

  opterr = 0;
  optind = 0;  // a full new start of glibc's getopt
  const int argc = static_cast<int>(argv.size() - 1);
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      const int at = std::min(std::max(optind - 1, previous), argc - 1);
      cli.badArguments(refusal(code, optopt, text(argv[static_cast<std::size_t>(at)]), options), command.name);
      return false;
    }
    const CliOption* given = nullptr;
    for (std::size_t i = 0; i < options.size(); ++i)
      if (code == static_cast<int>(256 + i) || (options[i].shortName && code == options[i].shortName))
        given = &options[i];
    if (!given) continue;
    if (std::strcmp(given->name, "help") == 0) help = true;
    out.options.emplace_back(given->name, optarg ? text(optarg) : std::string());
  }
  for (int i = optind; i < argc; ++i) out.operands.push_back(text(argv[static_cast<std::size_t>(i)]));
  return true;
}

int runCommand(const CliCommand& command, const std::vector<std::string>& words) {
  CliContext usage;
  CliArguments args;
  bool help = false;
  if (!parse(command, words, args, usage, help)) return kBadArguments;
  if (help) {
    printUsage(command);
    return kOk;
  }
  const std::size_t n = args.operands.size();
  if (n < command.minOperands || n > command.maxOperands) {
    return usage.badArguments(std::string(command.name) + ": " +
                                  (n < command.minOperands ? "missing operand" : "too many operands") +
                                  " (usage: quarvel-cli " + synopsis(command) + ")",
                              command.name);
  }
  CliContext cli(args.has("keep-damaged"));
  return command.run(args, cli);
}

int run(int argc, char** argv) {
  const std::vector<CliCommand> commands = allCommands();
  CliContext cli;
  // The program's own options stop at the first word that is not one: the command.
  static const option programOptions[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, "+:hV", programOptions, nullptr);
    if (code == -1) break;
    if (code == 'h') {
      printHelp(commands);
      return kOk;
    }
    if (code == 'V') {
      std::printf("quarvel-cli %s\n", QUARVEL_VERSION);
      return kOk;
    }
    const std::string word = argv[std::min(std::max(optind - 1, 1), argc - 1)];
    return cli.badArguments(refusal(code, optopt, word, {{"help", 'h', nullptr, ""}, {"version", 'V', nullptr, ""}}));
  }
  if (optind >= argc) return cli.badArguments("no command given");
  const std::string name = argv[optind];
  // The sheet commands parse their own words, by the same conventions.
  const std::vector<std::string> words(argv + optind + 1, argv + argc);
  if (name == "unpack") return unpackCommand(words);
  if (name == "pack") return packCommand(words);
  for (const CliCommand& command : commands)
    if (name == command.name) return runCommand(command, std::vector<std::string>(argv + optind, argv + argc));
  return cli.badArguments("unknown command '" + name + "'");
}

}  // namespace
}  // namespace quarvel::cli

int main(int argc, char** argv) {
  const int status = quarvel::cli::run(argc, argv);
  // Output that could not be written (a full disk, a closed pipe) is a failure, not a success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int code = errno;
    std::cerr << "quarvel-cli: write error: " << std::strerror(code) << std::endl;
    return quarvel::cli::kFailed;
  }
  return status;
}
