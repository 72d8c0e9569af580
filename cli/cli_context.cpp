/*
 * Implements what the commands share. Messages are reworded and sent to stderr with the program's
 * prefix, and one Reporter member counts and forwards each message the loader and saver give. load
 * and save set that reporter's file before each call so its messages name the file in use. load
 * also resets the count, so the count reflects damage in that load alone.
 */
#include "cli/cli_context.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "image/bitmap_file.h"
#include "platform/file_io.h"
#include "platform/utf8.h"

namespace quarvel::cli {

namespace {

std::string withoutPrefix(std::string text, std::string_view prefix) {
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  return text;
}

}  // namespace

void CliContext::fileError(const std::string& file, const std::string& message) {
  std::string text = withoutPrefix(message, "Error: ");
  // The editor's texts name the file in quotes; the line already starts with it.
  const std::string quoted = "\"" + file + "\"";
  // For file a.jam, "Error: \"a.jam\" is damaged." becomes "It is damaged.", while "Cannot read
  // \"a.jam\" now" loses its " \"a.jam\"". The extra character is the space after or before the
  // quoted name.
  if (text.compare(0, quoted.size() + 1, quoted + " ") == 0) {
    text = "It" + text.substr(quoted.size());
  } else if (const auto at = text.find(" " + quoted); at != std::string::npos) {
    text.erase(at, quoted.size() + 1);
  }
  std::cerr << "quarvel-cli: " << terminalText(file) << ": " << terminalText(text) << std::endl;
}

void CliContext::error(const std::string& message) {
  std::cerr << "quarvel-cli: " << terminalText(message) << std::endl;
}

int CliContext::badArguments(const std::string& why, const std::string& command) {
  error(why);
  std::cerr << "Try 'quarvel-cli " << terminalText(command.empty() ? "" : command + " ") << "--help'." << std::endl;
  return 2;
}

void CliContext::Reporter::showError(const std::string& message) {
  ++messages;
  context_.fileError(file, message);
}

bool CliContext::readable(const std::string& path) {
  try {
    // The file is only opened and closed again. The two catches turn a non-regular file, or a
    // system error code, into a message.
    InputFile probe(path);
  } catch (const NotRegularFileError&) {
    fileError(path, "It is not a regular file.");
    return false;
  } catch (const FileError& e) {
    fileError(path, std::strerror(e.systemCode()));
    return false;
  }
  return true;
}

std::unique_ptr<THWJAM> CliContext::load(const std::string& path) {
  if (!readable(path)) return nullptr;
  auto jam = std::make_unique<THWJAM>(reporter_);
  reporter_.file = path;
  reporter_.messages = 0;
  try {
    if (!jam->LoadFromFile(path)) {
      // Gone since the look above: the document itself says nothing then.
      if (reporter_.messages == 0) fileError(path, std::strerror(ENOENT));
      return nullptr;
    }
  } catch (const JamLoadError& e) {
    fileError(path, e.what());
    return nullptr;
  }
  // A load with a message is a damaged file: what it gives may be incomplete.
  if (reporter_.messages != 0 && !keepDamaged_) return nullptr;
  return jam;
}

bool CliContext::save(const THWJAM& jam, const std::string& path) {
  // The document reports through the reporter it was made with: this one.
  reporter_.file = path;
  return jam.SaveToFile(path);
}

bool CliContext::pictureNameAccepted(const std::string& path, const std::string& command) {
  const std::string name = fileNamePart(path);
  // "out" passes because its name part has no dot, and it is written as a bitmap; "out.jpg" is
  // refused.
  if (isBitmapFileName(path) || name.find('.') == std::string::npos) return true;
  fileError(path, "A picture is written as .bmp or .png; give the name one of these extensions.");
  std::cerr << "Try 'quarvel-cli " << terminalText(command) << " --help'." << std::endl;
  return false;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : readableText(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace quarvel::cli
