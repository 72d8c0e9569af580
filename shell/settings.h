// The settings store: the editor's options and last-used directories as text values under
// HKEY_CURRENT_USER\Software\Quarvel - Beta, read once at start-up and written once at shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "shell/editor_options.h"

namespace quarvel {

// A registry key seen as an INI-style file: a section is a subkey, an entry a named value.
// Every value is a REG_SZ text: Booleans "0"/"1", integers signed decimal.
class TRegIniFile {
 public:
  // Opens the store on HKEY_CURRENT_USER\<key>, creating that key when it is missing.
  // Throws RegistryError ("Failed to create key %s").
  explicit TRegIniFile(Registry& registry, std::string key = "Software");

  const std::string& key() const { return key_; }
  Registry& registry() { return registry_; }

  // Reading never creates anything. A missing section or value, a text that is not a number
  // (for Booleans and integers) and a value that is not text all give the default.
  bool readBool(const std::string& section, const std::string& name, bool defaultValue);
  std::int32_t readInteger(const std::string& section, const std::string& name, std::int32_t defaultValue);
  std::string readString(const std::string& section, const std::string& name, const std::string& defaultValue);
  bool valueExists(const std::string& section, const std::string& name);

  // Writing creates the section when it is missing. Throws RegistryError
  // ("Failed to set data for '%s'").
  void writeBool(const std::string& section, const std::string& name, bool value);
  void writeInteger(const std::string& section, const std::string& name, std::int32_t value);
  void writeString(const std::string& section, const std::string& name, const std::string& value);

 private:
  std::optional<std::string> readText(const std::string& section, const std::string& name);
  std::string sectionKey(const std::string& section) const;

  Registry& registry_;
  std::string key_;
};

// A signed 32-bit decimal ("-12", "+7"); nothing for anything else, the empty text included.
std::optional<std::int32_t> parseInteger(const std::string& text);

// Start-up: gives every option its value stored in section (AppKeyName, "Quarvel - Beta") or
// its default, and sets the two last-used directories by the start-up rule from currentFileName
// (the file named on the command line, or empty) and programPath (the full path of the program
// file). A RegistryError other than a value of the wrong type (a store that cannot be read)
// passes through; the options read before it keep what was read.
void readOptions(TRegIniFile& settings, const std::string& section, EditorOptions& options,
                 const std::string& currentFileName, const std::string& programPath);

// Shutdown: writes both directories and every option into section, in one transaction. Throws
// RegistryError.
void writeOptions(TRegIniFile& settings, const std::string& section, const EditorOptions& options);

}  // namespace quarvel
