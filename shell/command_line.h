// The command line: its first argument after the program name is a file to open; further
// arguments are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// argv[1], or empty when there is none. The argument stays the bytes the system gave, whatever
// they look like (a name starting with "-" included).
std::string fileToOpen(int argc, const char* const* argv);
std::string fileToOpen(const std::vector<std::string>& arguments);

// Splits a Windows command-line text into its arguments (the program name first): arguments are
// separated by blanks, and a pair of double quotes groups an argument holding blanks without
// being part of it ("\"C:\\My Files\\a.jam\"" gives C:\My Files\a.jam).
std::vector<std::string> splitCommandLine(std::string_view text);

// A file name as a full path: a relative one is taken from the current folder, without "."
// parts or doubled separators; the bytes of the name are kept as they are. Empty stays empty.
std::string absoluteFileName(const std::string& fileName);

}  // namespace quarvel
