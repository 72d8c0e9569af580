/*
 * Keeps the editor's settings as text values under one registry key of the current user, with each
 * section a subkey of it. TRegIniFile reads and writes every value as text: integers and booleans
 * become decimal strings, and a value that is missing, not text or not a number gives the caller's
 * default. readOptions and writeOptions move EditorOptions to and from one section inside a
 * RegistryBatch, so all values are read in one pass and written together, and the window placement
 * is handled by its own reader and writer on the same section.
 */
#include "shell/settings.h"

#include "platform/file_io.h"
#include "platform/integer_text.h"

namespace quarvel {

TRegIniFile::TRegIniFile(Registry& registry, std::string key) : registry_(registry), key_(std::move(key)) {
  // The key is created when the object is built, before any value is read or written under it.
  registry_.createKey(RegistryRoot::CurrentUser, key_);
}

// With key "Software\Quarvel" and section "Options" this gives "Software\Quarvel\Options"; an
// empty section gives the key itself and an empty key gives the section alone.
std::string TRegIniFile::sectionKey(const std::string& section) const {
  if (key_.empty()) return section;
  if (section.empty()) return key_;
  return key_ + "\\" + section;
}

std::optional<std::string> TRegIniFile::readText(const std::string& section, const std::string& name) {
  try {
    return registry_.readText(RegistryRoot::CurrentUser, sectionKey(section), name);
  } catch (const RegistryTypeError&) {
    return std::nullopt;  // a number or binary data where text belongs: use the default
  }
}

// Text that decimalToInteger does not accept gives no value, so readInteger falls back to its
// default.
std::optional<std::int32_t> parseInteger(const std::string& text) { return decimalToInteger(text); }

bool TRegIniFile::readBool(const std::string& section, const std::string& name, bool defaultValue) {
  // Any nonzero integer reads as true ("2" included); text that is no integer, such as "yes",
  // gives the default.
  return readInteger(section, name, defaultValue ? 1 : 0) != 0;
}

std::int32_t TRegIniFile::readInteger(const std::string& section, const std::string& name,
                                      std::int32_t defaultValue) {
  const auto text = readText(section, name);
  if (!text) return defaultValue;
  // "-5" gives -5, while "abc" or a value of another type gives defaultValue.
  return parseInteger(*text).value_or(defaultValue);
}

std::string TRegIniFile::readString(const std::string& section, const std::string& name,
                                    const std::string& defaultValue) {
  return readText(section, name).value_or(defaultValue);
}

bool TRegIniFile::valueExists(const std::string& section, const std::string& name) {
  return registry_.valueExists(RegistryRoot::CurrentUser, sectionKey(section), name);
}

void TRegIniFile::writeBool(const std::string& section, const std::string& name, bool value) {
  // Stored as the text "1" or "0", never as a number value, so readBool reads it back through
  // readInteger.
  writeString(section, name, value ? "1" : "0");
}

void TRegIniFile::writeInteger(const std::string& section, const std::string& name, std::int32_t value) {
  // Integers are stored as decimal text too, for example -2147483643.
  writeString(section, name, std::to_string(value));
}

void TRegIniFile::writeString(const std::string& section, const std::string& name, const std::string& value) {
  registry_.writeText(RegistryRoot::CurrentUser, sectionKey(section), name, value);
}

namespace {

// Colour values are kept as the 32-bit pattern; system colours (top bit set) read as negative.
std::int32_t colorToStored(std::uint32_t color) { return static_cast<std::int32_t>(color); }
// The conversions are inverse bit casts: 0x80000005 is stored as -2147483643 and read back as
// 0x80000005.
std::uint32_t colorFromStored(std::int32_t stored) { return static_cast<std::uint32_t>(stored); }

}  // namespace

void readOptions(TRegIniFile& settings, const std::string& section, EditorOptions& options,
                 const std::string& currentFileName, const std::string& programPath) {
  RegistryBatch batch(settings.registry());  // one read of the store for all the values
  // These stand if reading stops part way with an error.
  options.RememberLastDirectory = true;
  options.ShowGrid = true;
  options.OnlyShowSelection = false;
  options.GridNormalColor = 65280;
  options.GridSelectedColor = 255;

  // Each read uses the same default as the one set above, so a value that is missing or unreadable
  // changes nothing.
  options.RememberLastDirectory = settings.readBool(section, "RememberLastUsedDirectory", true);
  options.ShowGrid = settings.readBool(section, "ShowGrid", true);
  options.OnlyShowSelection = settings.readBool(section, "OnlyShowSelection", false);
  options.GridNormalColor = colorFromStored(settings.readInteger(section, "GridNormalColor", 65280));
  options.GridSelectedColor = colorFromStored(settings.readInteger(section, "GridSelectedColor", 255));
  options.ShowOverlaps = settings.readBool(section, "ShowOverlaps", true);
  options.DisableJAMPreview = settings.readBool(section, "DisableJAMPreview", false);
  options.DirectlyEditJAMFlags = settings.readBool(section, "DirectlyEditJAMFlags", false);
  options.AlwaysFixBlackTransparency = settings.readBool(section, "AlwaysFixBlackTransparency", true);
  options.OverwriteWithoutPrompt = settings.readBool(section, "OverwriteWithoutPrompt", false);
  options.ShowPlacesBar = settings.readBool(section, "ShowPlacesBar", true);
  options.DitherPictures = settings.readBool(section, "Dither24BitPictures", false);
  options.ExternalImageEditor = settings.readString(section, "ExternalImageEditor", "");

  // A file named on the command line always decides the JAM directory of this run; stored
  // directories count only while the user wants them remembered.
  if (options.RememberLastDirectory) {
    // With "Remember" on, a command-line file wins over the stored folder; with neither, the
    // program's own folder is used.
    options.LastJAMDir = !currentFileName.empty()
                             ? directoryPart(currentFileName)
                             : settings.readString(section, "QuarvelInitialDirJAM", directoryPart(programPath));
    // The bitmap folder falls back to the JAM folder chosen just above, not to the program's
    // folder.
    options.LastBMPDir = settings.readString(section, "QuarvelInitialDirBMP", options.LastJAMDir);
  } else if (!currentFileName.empty()) {
    // Not remembering still uses the command-line file's folder for both dialogs during this run.
    options.LastJAMDir = directoryPart(currentFileName);
    options.LastBMPDir = options.LastJAMDir;
  } else {
    // Neither remembered nor given: both dialogs get no start folder.
    options.LastJAMDir.clear();
    options.LastBMPDir.clear();
  }
  options.Window = readWindowPlacement(settings, section);
  // Reached only when every read above succeeded.
  batch.commit();
}

void writeOptions(TRegIniFile& settings, const std::string& section, const EditorOptions& options) {
  // The values are written together: all of them or, when the store fails, none.
  RegistryBatch batch(settings.registry());
  // Folders are written even when RememberLastDirectory is off; readOptions then ignores them.
  settings.writeString(section, "QuarvelInitialDirJAM", options.LastJAMDir);
  settings.writeString(section, "QuarvelInitialDirBMP", options.LastBMPDir);
  settings.writeBool(section, "RememberLastUsedDirectory", options.RememberLastDirectory);
  settings.writeBool(section, "DisableJAMPreview", options.DisableJAMPreview);
  settings.writeBool(section, "DirectlyEditJAMFlags", options.DirectlyEditJAMFlags);
  settings.writeBool(section, "AlwaysFixBlackTransparency", options.AlwaysFixBlackTransparency);
  settings.writeBool(section, "OverwriteWithoutPrompt", options.OverwriteWithoutPrompt);
  settings.writeBool(section, "ShowPlacesBar", options.ShowPlacesBar);
  settings.writeBool(section, "ShowGrid", options.ShowGrid);
  settings.writeBool(section, "OnlyShowSelection", options.OnlyShowSelection);
  settings.writeInteger(section, "GridNormalColor", colorToStored(options.GridNormalColor));
  settings.writeInteger(section, "GridSelectedColor", colorToStored(options.GridSelectedColor));
  settings.writeBool(section, "ShowOverlaps", options.ShowOverlaps);
  // The window placement is written under the same section, inside the same batch as the other
  // values.
  writeWindowPlacement(settings, section, options.Window);
  settings.writeBool(section, "Dither24BitPictures", options.DitherPictures);
  // Written back even when empty, so the settings file shows where the command goes.
  settings.writeString(section, "ExternalImageEditor", options.ExternalImageEditor);
  batch.commit();
}

}  // namespace quarvel
