// Opens a picture file in the user's paint program: the desktop's program for PNG files, or
// the command the settings name. The program is started directly with the file as one argument,
// never through a shell, so no file name is ever read as shell syntax. Tests put a recorder in
// its place.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace quarvel {

class ExternalLauncher {
 public:
  virtual ~ExternalLauncher() = default;

  // Starts the program on file. command is the user's paint program as the settings hold it
  // (empty: the desktop's choice): a program name or path, optionally followed by arguments,
  // split like a command line (quotes group words) but never given to a shell; the file comes
  // last, as one argument. Nothing on success, else why it failed.
  virtual std::optional<QString> open(const QString& file, const std::string& command);
};

}  // namespace quarvel
