// File access used by the document and the settings stores: a buffered read-only input file
// and an all-or-nothing file replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// A failed file operation; what() is the text shown to the user.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& message, int systemCode)
      : std::runtime_error(message), code_(systemCode) {}
  int systemCode() const { return code_; }

 private:
  int code_;
};

// Something exists under the name but is not a regular file (a folder, FIFO, device...), so it
// is neither read nor replaced. what(): "\"P\" is not a regular file."
class NotRegularFileError : public FileError {
 public:
  explicit NotRegularFileError(const std::string& path);
};

enum class FileStatus {
  Regular,     // a regular file (symbolic links followed)
  Missing,     // nothing of that name (ENOENT, or a part of the path is not a folder)
  NotRegular,  // a folder, FIFO, device, socket
  Unknown,     // the look-up itself failed (a folder on the way may not be searched, a link loop)
};

// What path names; for Unknown, *systemCode (when given) receives the system's error code.
FileStatus fileStatus(const std::string& path, int* systemCode = nullptr);

// True when path names an existing regular file.
bool fileExists(const std::string& path);

// True when both names lead to one existing file (the same device and inode; a symbolic link as
// the last part is not followed, so a link and the file it names are two).
bool sameFile(const std::string& a, const std::string& b);

// Reads a file sequentially through a buffer. Opens read-only and never changes the file.
class InputFile {
 public:
  // Throws FileError (with the system's error code) when the file cannot be opened, and
  // NotRegularFileError when what it opened is not a regular file. The open never waits, so a
  // FIFO put in place of the file cannot make it hang.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to n bytes into dst; returns how many were read (fewer only at the end of the
  // file). Throws FileError on a read error.
  std::size_t read(void* dst, std::size_t n);

  // The bytes already read ahead, which can be taken without another read, and taking them.
  std::span<const std::uint8_t> buffered() const { return {buffer_.data() + pos_, end_ - pos_}; }
  void consume(std::size_t n) { pos_ += n; }

  // Reads one byte; false at the end of the file.
  bool readByte(std::uint8_t& b) {
    if (pos_ == end_ && !refill()) return false;
    b = buffer_[pos_++];
    return true;
  }

 private:
  bool refill();

  int fd_ = -1;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

struct AtomicWriteOptions {
  // Refuse to replace a target that carries no write permission at all (the read-only mark).
  bool refuseReadOnlyTarget = true;
  // Permission bits for a new file; -1 means 0666 less the process's umask.
  int newFileMode = -1;
  // Write through an unnamed temporary file where the system offers one (Linux O_TMPFILE), so
  // a process killed during the write leaves nothing behind.
  bool useUnnamedTemporary = true;
};

// Our temporary files are named "<target's name>.quarvel-tmp-" and six letters or digits
// (".quarvel-tmp-XXXXXX" where the target's name is too long for that).
constexpr std::string_view kTemporaryMark = ".quarvel-tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;

// True when a file name (without folder) has the form of our temporary files.
bool isTemporaryFileName(std::string_view name);

// For tests: when set, called with a temporary file's name (with its folder) once the file has
// that name and right before it takes the target's, the one moment a killed save leaves it.
extern void (*afterTemporaryNamedForTesting)(const std::string& temporaryName);

// Replaces path with data all at once: the bytes go to a temporary file in the same folder
// (unnamed where the system allows, else named as above), are flushed to disk, and only then
// does the temporary file take the target's name: an unnamed file is linked straight to the
// target's name when there is no target yet, else under a temporary name that is renamed over
// the target at once. A save killed between those two steps, or while writing a named temporary
// file, leaves that file behind; every save first removes the files of the target's folder that
// have the form of our temporary files, belong to this user, have no other name and are open in
// no process. A symbolic link is followed so the
// file it names is replaced; a target that exists but is not a regular file is refused. The
// target's permissions are kept, and its owner and group where the process may set them (root
// keeps both; another user keeps the group when he belongs to it).
//
// One case rewrites the file in place instead: when no temporary file may be created beside an
// existing target, or may not replace it, for lack of permission (a writable file in a folder the
// user may not write to, or another user's writable file in a sticky folder such as /tmp). The new length is reserved first, then the bytes are written over the old ones, the file
// is cut to the new length and flushed; a failure there can leave the file incomplete.
//
// On any other failure the old file is untouched, no temporary file is left, and FileError is
// thrown.
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                         const AtomicWriteOptions& options = {});

// Reads a whole file; throws FileError when it cannot be opened or read.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// The directory part of a path up to and including its last separator ('/' here; also '\\'
// and ':' on Windows), or empty when it has none.
std::string directoryPart(const std::string& path);
// The path without its directory part.
std::string fileNamePart(const std::string& path);

}  // namespace quarvel
