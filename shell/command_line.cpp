#include "shell/command_line.h"

namespace quarvel {

std::string fileToOpen(int argc, const char* const* argv) {
  return argc > 1 && argv && argv[1] ? std::string(argv[1]) : std::string();
}

std::string fileToOpen(const std::vector<std::string>& arguments) {
  return arguments.size() > 1 ? arguments[1] : std::string();
}

std::vector<std::string> splitCommandLine(std::string_view text) {
  std::vector<std::string> arguments;
  auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && isSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    std::string argument;
    bool quoted = false;
    for (; i < text.size() && (quoted || !isSeparator(text[i])); ++i) {
      if (text[i] == '"')
        quoted = !quoted;
      else
        argument += text[i];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace quarvel
