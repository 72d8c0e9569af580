#include "shell/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::string absoluteFileName(const std::string& fileName) {
  if (fileName.empty()) return {};
  std::string joined;
  if (fileName[0] != '/') {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return fileName;  // the current folder is gone: the name is all there is
    joined = folder.native();
    joined += '/';
  }
  joined += fileName;
  // "." parts and doubled separators name nothing; ".." is left to the system (links).
  std::string out;
  const std::string_view all(joined);
  std::size_t i = 0;
  while (i < all.size()) {
    const std::size_t next = std::min(all.find('/', i), all.size());
    const std::string_view part = all.substr(i, next - i);
    if (!part.empty() && part != ".") {
      out.push_back('/');
      out.append(part);
    }
    i = next + 1;
  }
  if (out.empty()) out.push_back('/');
  return out;
}

}  // namespace quarvel
