// What every quarvel-cli command shares: messages in GNU style ("quarvel-cli: FILE: message"),
// loading a JAM file with damage refused unless asked for, saving, and the checks of names.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "jam/hwjam.h"

namespace quarvel::cli {

class CliContext {
 public:
  explicit CliContext(bool keepDamaged = false) : keepDamaged_(keepDamaged) {}

  // "quarvel-cli: FILE: message" on stderr. A leading "Error: " of the editor's texts is
  // dropped and the file's own quoted name in them is not repeated. Control characters are
  // escaped.
  void fileError(const std::string& file, const std::string& message);
  // "quarvel-cli: message" on stderr.
  void error(const std::string& message);
  // error(why) and where the usage is; returns kBadArguments.
  int badArguments(const std::string& why, const std::string& command = {});

  // The loaded document, or null with the reason on stderr. Any message of the loader (a file
  // cut short, a read error) refuses the file unless keepDamaged, which goes on with what was
  // read after printing the message all the same.
  std::unique_ptr<THWJAM> load(const std::string& path);
  // Saves; false with the reason on stderr.
  bool save(const THWJAM& jam, const std::string& path);

  // Runs one step that may throw (reading or writing a picture, refusing an import); its
  // message goes to stderr, about file.
  template <class Step>
  bool attempt(const std::string& file, Step&& step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      fileError(file, e.what());
      return false;
    }
  }

  // True when the file can be opened for reading; else false with the reason (the system's,
  // such as "No such file or directory") on stderr.
  bool readable(const std::string& path);

  // True for a picture name the writers take: ending in .bmp or .png (any letter case), or
  // without an extension (written as a bitmap); else false with the reason and where command's
  // usage is on stderr.
  bool pictureNameAccepted(const std::string& path, const std::string& command);

 private:
  class Reporter : public ErrorReporter {
   public:
    explicit Reporter(CliContext& context) : context_(context) {}
    void showError(const std::string& message) override;
    std::string file;
    std::size_t messages = 0;

   private:
    CliContext& context_;
  };

  bool keepDamaged_;
  Reporter reporter_{*this};
};

// The text as a JSON string, quotes included. Bytes that are not UTF-8 are shown as "\xHH" text.
std::string jsonString(const std::string& text);

}  // namespace quarvel::cli
