// The command line: its first argument after the program name is a file to open; further
// arguments are ignored. The editor answers --help and --version itself, and "--" ends the
// options, so that every other argument is a file's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// argv[1], or empty when there is none. The argument stays the bytes the system gave, whatever
// they look like (a name starting with "-" included).
std::string fileToOpen(int argc, const char* const* argv);
std::string fileToOpen(const std::vector<std::string>& arguments);

// What the editor's command line asks for.
struct EditorCommandLine {
  enum class Action { Edit, ShowHelp, ShowVersion };
  Action action = Action::Edit;
  std::string file;  // the file to open, or empty

  bool operator==(const EditorCommandLine&) const = default;
};

// Reads the arguments after the program name: "--help" or "--version" before a "--" asks for
// that; "--" ends the options; the first other argument is the file (a name starting with "-"
// included), the rest are ignored.
EditorCommandLine parseEditorCommandLine(const std::vector<std::string>& arguments);

// The editor's --help text.
std::string editorUsage();

// Splits a Windows command-line text into its arguments (the program name first): arguments are
// separated by blanks, and a pair of double quotes groups an argument holding blanks without
// being part of it ("\"C:\\My Files\\a.jam\"" gives C:\My Files\a.jam).
std::vector<std::string> splitCommandLine(std::string_view text);

// A file name as a full path: a relative one is taken from the current folder, without "."
// parts or doubled separators; the bytes of the name are kept as they are. Empty stays empty.
std::string absoluteFileName(const std::string& fileName);

}  // namespace quarvel
