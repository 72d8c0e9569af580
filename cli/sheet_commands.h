// quarvel-cli's commands for whole sheets: unpack a sheet into a folder of pictures and
// sheet.json, and pack such a folder (or any folder of pictures) into a sheet.
#pragma once

#include <string>
#include <vector>

namespace quarvel::cli {

// Each takes the words after its name and returns the exit status: 0 done, 1 a file could not be
// read, packed or written (nothing written then), 2 bad arguments.
int unpackCommand(const std::vector<std::string>& words);
int packCommand(const std::vector<std::string>& words);

// Their lines of the program's usage.
extern const char* const kSheetCommandsUsage;

}  // namespace quarvel::cli
