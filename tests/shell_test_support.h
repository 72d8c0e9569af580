// Small helpers for the settings and shell tests: a temporary folder removed at the end, and
// whole-file text access.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "jam_test_files.h"
#include "platform/file_io.h"

namespace quarvel::test {

// The scratch folder of the document tests serves here too.
using TempFolder = quarvel::testing::TempDir;

inline std::string readText(const std::string& path) {
  const auto bytes = readWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  writeFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline unsigned modeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

}  // namespace quarvel::test
