// The file named on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace quarvel {
namespace {

// Each case pairs a raw command line with the arguments splitCommandLine must give. Blanks and
// tabs separate arguments. A quote only toggles whether blanks split, so a word can hold several
// quoted parts: "q \"a b\"c d\"e f\"" gives "a bc" and "de f". An unclosed quote runs to the end
// of the text. An empty pair of quotes is one empty argument.
TEST(CommandLine, SplitsWindowsCommandLines) {
  struct Case {
    std::string text;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"quarvel.exe", {"quarvel.exe"}},
      {"  quarvel.exe   Cars.jam  ", {"quarvel.exe", "Cars.jam"}},
      // As the association's command passes a path with blanks.
      {"\"C:\\Program Files\\Quarvel\\quarvel.exe\" \"C:\\My Files\\Cars 2.jam\"",
       {"C:\\Program Files\\Quarvel\\quarvel.exe", "C:\\My Files\\Cars 2.jam"}},
      {"q\ta.jam\tb.jam", {"q", "a.jam", "b.jam"}},
      {"q \"a b\"c d\"e f\"", {"q", "a bc", "de f"}},
      {"q \"\" x", {"q", "", "x"}},
      {"q \"unterminated path", {"q", "unterminated path"}},
      {"", {}},
  };
  // The streamed text names the failing case, since the loop goes on through all of them.
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.arguments) << c.text;
}

// fileToOpen takes the argument that follows the program's own name and ignores any later ones. It
// gives an empty string when there is no such argument.
TEST(CommandLine, TheFirstArgumentIsTheFileToOpen) {
  EXPECT_EQ(fileToOpen(splitCommandLine("\"C:\\Program Files\\q.exe\" \"C:\\My Files\\Cars.jam\" extra")),
            "C:\\My Files\\Cars.jam");
  EXPECT_EQ(fileToOpen(splitCommandLine("q.exe")), "");
  // The trailing nullptr ends argv as a C runtime array does. The count passed decides how far
  // fileToOpen reads: with 1, only the program's name is in range.
  const char* argv[] = {"/usr/bin/quarvel", "/data/my cars/Cars.jam", "ignored", nullptr};
  EXPECT_EQ(fileToOpen(3, argv), "/data/my cars/Cars.jam");
  EXPECT_EQ(fileToOpen(1, argv), "");
  // A zero count with a null array must also give an empty name.
  EXPECT_EQ(fileToOpen(0, nullptr), "");
}

// --help and --version are answered before "--"; every other argument is a file's name.
TEST(CommandLine, EditorOptionsEndAtADoubleDash) {
  using Action = EditorCommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    EditorCommandLine parsed;
  };
  // Traced: {"Cars.jam", "--version"} gives ShowVersion with no file, so a later option still wins
  // over an earlier file. {"--", "--", "x"} keeps the second "--" as the file, because only the
  // first one ends the options. Only the exact words "--help" and "--version" count as options;
  // "-h" and "--help=x" are file names.
  const std::vector<Case> cases = {
      {{}, {Action::Edit, ""}},
      {{"Cars.jam", "ignored"}, {Action::Edit, "Cars.jam"}},
      {{"--help"}, {Action::ShowHelp, ""}},
      {{"--version"}, {Action::ShowVersion, ""}},
      {{"Cars.jam", "--version"}, {Action::ShowVersion, ""}},
      {{"--", "--help"}, {Action::Edit, "--help"}},
      {{"--", "--", "x"}, {Action::Edit, "--"}},
      {{"a.jam", "--", "--help"}, {Action::Edit, "a.jam"}},
      {{"-reverse"}, {Action::Edit, "-reverse"}},
      {{"--help=x"}, {Action::Edit, "--help=x"}},
      {{"-h"}, {Action::Edit, "-h"}},
      {{"", "b.jam"}, {Action::Edit, ""}},
  };
  for (const Case& c : cases) {
    // A vector cannot be streamed after EXPECT_EQ here, so the trace labels each failure with its
    // printed argument list.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const EditorCommandLine parsed = parseEditorCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.parsed.action);
    EXPECT_EQ(parsed.file, c.parsed.file);
  }
}

// The file named on the command line becomes a full path and keeps its bytes, whatever they are.
TEST(CommandLine, TheFileBecomesAFullPathWithItsBytesKept) {
  // The working directory as the system gives its bytes; relative arguments are expected to land
  // under it.
  const std::string here = std::filesystem::current_path().native();
  struct Case {
    std::string argument, path;
  };
  // "." parts and doubled slashes are dropped, but ".." stays in place. Names starting with "-"
  // are files, not options. Non-UTF-8 bytes and control characters pass through unchanged. An
  // empty argument stays empty rather than becoming the working directory.
  const std::vector<Case> cases = {
      {"/data/Cars.jam", "/data/Cars.jam"},
      {"Cars.jam", here + "/Cars.jam"},
      {"./sub/./Cars.jam", here + "/sub/Cars.jam"},
      {"//data//x/../Cars.jam", "/data/x/../Cars.jam"},  // ".." is the system's to resolve
      {"-reverse", here + "/-reverse"},
      {"-style=x.jam", here + "/-style=x.jam"},
      {"caf\xE9 \x1B.jam", here + "/caf\xE9 \x1B.jam"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(absoluteFileName(c.argument), c.path) << c.argument;
}

}  // namespace
}  // namespace quarvel
