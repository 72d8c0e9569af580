/*
 * Turns the editor's command line into what to do: which file to open, or whether to show help or
 * the version. splitCommandLine breaks one command-line string into arguments, and
 * parseEditorCommandLine reads such a list. absoluteFileName anchors a file name at the current
 * folder, without "." parts and doubled slashes. None of the functions keeps state.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quarvel {

std::string fileToOpen(int argc, const char* const* argv) {
  // Index 1 is read because argv[0] is the program; a null argv or argv[1] gives the empty name.
  return argc > 1 && argv && argv[1] ? std::string(argv[1]) : std::string();
}

std::string fileToOpen(const std::vector<std::string>& arguments) {
  return arguments.size() > 1 ? arguments[1] : std::string();
}

EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& arguments) {
  EditorCommandLine parsed;
  bool optionsEnded = false, fileSeen = false;
  // The first argument that is neither "--" nor a recognised option before it becomes the file.
  // "--help" and "--version" still win after the file, as in {"a.jam", "--help"}, while after "--"
  // the list {"--", "--help"} opens a file named "--help".
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--help") {
      return {EditorCommandLine::Action::ShowHelp, {}};
    } else if (!optionsEnded && argument == "--version") {
      return {EditorCommandLine::Action::ShowVersion, {}};
    } else if (!fileSeen) {
      parsed.file = argument;
      fileSeen = true;
    }
  }
  return parsed;
}

std::string editorUsage() {
  return "Usage: quarvel [--help | --version] [--] [FILE]\n"
         "Edits hardware JAM texture sheets; opens FILE when the window first shows.\n"
         "\n"
         "  --help       show this help and exit\n"
         "  --version    show the version and exit\n"
         "  --           ends the options: the next argument is the file, whatever its name\n"
         "\n"
         "Every other argument is the file's name, also one that starts with '-'; arguments\n"
         "after the file are ignored. Toolkit options are not taken from the command line.\n";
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
    // A double quote toggles quoting and is dropped, with no backslash escapes: "a b"c gives the
    // one argument a bc, and "" gives an empty argument.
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
    // Walks the parts between slashes: in /home/u, "./a//b/" gives /home/u/a/b with no trailing
    // slash, and only a name with no part left, such as "/", gives "/".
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
