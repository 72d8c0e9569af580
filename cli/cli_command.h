// A quarvel-cli command: its name, what it takes, and the function that runs it. Every command
// is one entry of a table (cli/main.cpp); the dispatcher parses its options with getopt_long,
// prints its usage for --help and checks the number of its operands before it runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::cli {

class CliContext;

// Exit status: success, a file that cannot be loaded, imported or saved, bad arguments.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

struct CliOption {
  const char* name;         // the long name, without "--"
  char shortName;           // 0 for none
  const char* valueName;    // null for an option without a value
  const char* help;
};

// Options every command that loads a JAM file takes.
extern const CliOption kKeepDamagedOption;

// A command's words after getopt_long: the options given (name and value, in their order) and
// the operands.
struct CliArguments {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;

  bool has(std::string_view name) const;
  // The value of the last such option; empty when it is not given.
  std::string value(std::string_view name) const;
};

struct CliCommand {
  const char* name;
  const char* operands;     // as the usage shows them: "JAM INDEX IMAGE", "FILE..."
  std::size_t minOperands;
  std::size_t maxOperands;  // kAnyNumber for a list
  const char* summary;      // lines of the help, each ending in '\n'
  std::vector<CliOption> options;
  int (*run)(const CliArguments&, CliContext&);

  static constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);
};

// The commands on JAM documents and pictures (cli/document_commands.cpp).
std::vector<CliCommand> documentCommands();

}  // namespace quarvel::cli
