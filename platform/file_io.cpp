#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

// The letters of a temporary name's random suffix: those mkostemp uses as well.
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string systemMessage(int code) { return std::strerror(code); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The file a save really replaces: symbolic links are followed, so that saving through a link
// updates the linked file instead of replacing the link by a plain file.
std::string resolveTarget(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return current;
    std::string link(buf.data(), static_cast<std::size_t>(n));
    if (!link.empty() && link[0] == '/')
      current = link;
    else
      current = directoryPart(current) + link;
  }
  return current;
}

[[noreturn]] void throwError(const char* what, const std::string& path, int code) {
  throw FileError(std::string(what) + " " + quoted(path) + ". " + systemMessage(code), code);
}

// Opens without waiting (a FIFO would block an ordinary open) and makes sure that what was
// opened is a regular file; only then does the descriptor block again.
int openRegularFile(const std::string& path, int access, const char* failure) {
  int fd;
  do {
    fd = ::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throwError(failure, path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int code = errno;
    ::close(fd);
    throwError(failure, path, code);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotRegularFileError(path);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = errno;
    ::close(fd);
    throwError(failure, path, code);
  }
  return fd;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The file itself is rewritten: the new length is reserved first (so a full disk shows before
// any old byte is overwritten), then the bytes go over the old ones, the file is cut to the new
// length and flushed. Owner, group, permissions and links stay those of the file.
void rewriteInPlace(const std::string& target, std::span<const std::uint8_t> data, const std::string& path) {
  const int fd = openRegularFile(target, O_WRONLY | O_NOFOLLOW, "Cannot write file");
  auto fail = [&](int code) {
    ::close(fd);
    throwError("Cannot write file", path, code);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(errno);
  if (static_cast<std::uintmax_t>(st.st_size) < data.size()) {
    const int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(data.size()));
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) fail(rc);
  }
  int error = 0;
  if (!writeAll(fd, data.data(), data.size(), error)) fail(error);
  if (::ftruncate(fd, static_cast<off_t>(data.size())) != 0) fail(errno);
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) throwError("Cannot write file", path, errno);
}

}  // namespace

void (*afterTemporaryNamedForTesting)(const std::string& temporaryName) = nullptr;

bool isTemporaryFileName(std::string_view name) {
  if (name.size() < kTemporaryMark.size() + kTemporarySuffixLength) return false;
  const std::string_view suffix = name.substr(name.size() - kTemporarySuffixLength);
  return name.substr(name.size() - kTemporarySuffixLength - kTemporaryMark.size(), kTemporaryMark.size()) ==
             kTemporaryMark &&
         suffix.find_first_not_of(std::string_view(kSuffixLetters, sizeof kSuffixLetters - 1)) == std::string_view::npos;
}

NotRegularFileError::NotRegularFileError(const std::string& path)
    : FileError(quoted(path) + " is not a regular file.", 0) {}

FileStatus fileStatus(const std::string& path, int* systemCode) {
  if (path.empty()) return FileStatus::Missing;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR) return FileStatus::Missing;
    if (systemCode) *systemCode = code;
    return FileStatus::Unknown;
  }
  return S_ISREG(st.st_mode) ? FileStatus::Regular : FileStatus::NotRegular;
}

bool fileExists(const std::string& path) { return fileStatus(path) == FileStatus::Regular; }

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

InputFile::InputFile(const std::string& path) : path_(path) {
  fd_ = openRegularFile(path, O_RDONLY, "Cannot open file");
  buffer_.resize(kReadBufferSize);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::refill() {
  pos_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      throw FileError("Read error on " + quoted(path_) + ". " + systemMessage(code), code);
    }
    end_ = static_cast<std::size_t>(n);
    return n > 0;
  }
}

std::size_t InputFile::read(void* dst, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    if (pos_ == end_ && !refill()) break;
    const std::size_t take = std::min(n - done, end_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

namespace {

// The permission bits the new file gets.
mode_t modeForNewFile(bool targetExists, const struct stat& old, const AtomicWriteOptions& options) {
  if (targetExists) return old.st_mode & 07777;
  if (options.newFileMode >= 0) return static_cast<mode_t>(options.newFileMode);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the new file the old one's owner and group where the process may: root keeps both,
// another user keeps the group when he belongs to it. Then the permission bits, which a change
// of owner may have cleared.
void setOwnerAndMode(int fd, bool targetExists, const struct stat& old, mode_t mode, const std::string& path) {
  if (targetExists) {
    if (::geteuid() == 0) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) throwError("Cannot write file", path, errno);
    } else if (old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  if (::fchmod(fd, mode) != 0) throwError("Cannot write file", path, errno);
}

// Data, permissions and owner, flushed to disk.
void fillFile(int fd, std::span<const std::uint8_t> data, bool targetExists, const struct stat& old, mode_t mode,
              const std::string& path) {
  setOwnerAndMode(fd, targetExists, old, mode, path);
  int error = 0;
  if (!writeAll(fd, data.data(), data.size(), error)) throwError("Cannot write file", path, error);
  if (::fsync(fd) != 0) throwError("Cannot write file", path, errno);
}

// Beside the target, so the rename stays on one file system; a name that leaves no room for the
// mark and suffix takes a short one instead.
std::string temporaryPrefix(const std::string& target) {
  if (fileNamePart(target).size() + kTemporaryMark.size() + kTemporarySuffixLength > NAME_MAX)
    return directoryPart(target) + std::string(kTemporaryMark);
  return target + std::string(kTemporaryMark);
}

std::string randomSuffix() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kSuffixLetters) - 2);
  std::string suffix;
  for (std::size_t i = 0; i < kTemporarySuffixLength; ++i) suffix += kSuffixLetters[pick(generator)];
  return suffix;
}

void syncFolderOf(const std::string& target) {
  const std::string dir = directoryPart(target);
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Removes one name if it is a leftover of ours that nothing holds: a regular file of this user
// with no other name, which no process has open. The last is what a write lease tells: the
// system grants one only while no other descriptor of the file is open (a save in progress
// keeps its temporary file open until it has the target's name). Where leases are not to be had
// (some network file systems), the file stays.
void removeIfUnheld(int dirFd, const char* name) {
  const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
      ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    // The name may have been given to another file since it was opened: only this one goes.
    struct stat now {};
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      ::unlinkat(dirFd, name, 0);
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  }
  ::close(fd);
}

// Leftovers of saves that were killed before their temporary file took the target's name.
void removeLeftoverTemporaries(const std::string& target) {
  const std::string dir = directoryPart(target);
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder))
    if (isTemporaryFileName(entry->d_name)) removeIfUnheld(::dirfd(folder), entry->d_name);
  ::closedir(folder);
}

// The finished temporary file takes the target's name. Where the folder lets us create files but
// not replace this one (a sticky folder and another user's file), a target we may write is
// rewritten in place instead. The temporary file is gone either way.
void moveIntoPlace(const std::string& temp, const std::string& target, std::span<const std::uint8_t> data,
                   bool targetExists, const std::string& path) {
  if (afterTemporaryNamedForTesting) afterTemporaryNamedForTesting(temp);
  if (::rename(temp.c_str(), target.c_str()) == 0) return;
  const int code = errno;
  ::unlink(temp.c_str());
  if (targetExists && (code == EPERM || code == EACCES)) {
    rewriteInPlace(target, data, path);
    return;
  }
  throwError("Cannot create file", path, code);
}

// Gives the finished unnamed file a name: the target's itself when there is none yet (nothing is
// ever left then), else a temporary one that at once takes the target's. False when the system
// refuses to link an unnamed file here (no /proc and no right to link by descriptor).
bool linkUnnamed(int fd, const std::string& target, std::span<const std::uint8_t> data, bool targetExists,
                 const std::string& path) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  auto linkAs = [&](const std::string& name) {
    int rc = ::linkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno != EEXIST) rc = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    return rc;
  };
  if (!targetExists) {
    if (linkAs(target) == 0) return true;
    if (errno != EEXIST) return false;
    // Someone made the file meanwhile: it is replaced as an existing one would be.
  }
  const std::string prefix = temporaryPrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + randomSuffix();
    if (linkAs(name) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    moveIntoPlace(name, target, data, targetExists, path);
    return true;
  }
  return false;
}

// The write through an unnamed temporary file; false (with nothing written anywhere) where the
// file system or the system refuses one.
bool replaceThroughUnnamedFile(const std::string& target, std::span<const std::uint8_t> data, bool targetExists,
                               const struct stat& old, mode_t mode, const std::string& path) {
#ifdef O_TMPFILE
  const std::string dir = directoryPart(target);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  try {
    fillFile(fd, data, targetExists, old, mode, path);
    const bool linked = linkUnnamed(fd, target, data, targetExists, path);
    ::close(fd);
    if (linked) syncFolderOf(target);
    return linked;
  } catch (...) {
    ::close(fd);  // an unnamed file vanishes with its last descriptor
    throw;
  }
#else
  (void)target, (void)data, (void)targetExists, (void)old, (void)mode, (void)path;
  return false;
#endif
}

void replaceThroughNamedFile(const std::string& target, std::span<const std::uint8_t> data, bool targetExists,
                             const struct stat& old, mode_t mode, const std::string& path) {
  std::string temp = temporaryPrefix(target) + "XXXXXX";
  std::vector<char> tmpl(temp.begin(), temp.end());
  tmpl.push_back('\0');
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    // Without the right to create a file here, a writable target is rewritten where it is.
    if (targetExists && (code == EACCES || code == EPERM)) {
      rewriteInPlace(target, data, path);
      return;
    }
    throwError("Cannot create file", path, code);
  }
  temp.assign(tmpl.data());
  // The file stays open until it has the target's name, so no other save takes it for a leftover.
  try {
    fillFile(fd, data, targetExists, old, mode, path);
    moveIntoPlace(temp, target, data, targetExists, path);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // The bytes are on disk already (fillFile flushed them), so closing has nothing left to report.
  ::close(fd);
  syncFolderOf(target);
}

}  // namespace

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                         const AtomicWriteOptions& options) {
  const std::string target = resolveTarget(path);

  struct stat old {};
  bool targetExists = true;
  if (::stat(target.c_str(), &old) != 0) {
    const int code = errno;
    if (code != ENOENT) throwError("Cannot create file", path, code);  // a link loop, a locked folder...
    targetExists = false;
  }
  if (targetExists) {
    // Only a regular file is ever replaced: never a device, a FIFO or a folder.
    if (!S_ISREG(old.st_mode))
      throw FileError("Cannot create file " + quoted(path) + ". It is not a regular file.", EINVAL);
    const bool writable = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                          ::access(target.c_str(), W_OK) == 0;
    if (options.refuseReadOnlyTarget && !writable)
      throw FileError("Cannot create file " + quoted(path) + ". The file is read-only.", EACCES);
  }

  removeLeftoverTemporaries(target);
  const mode_t mode = modeForNewFile(targetExists, old, options);
  if (options.useUnnamedTemporary && replaceThroughUnnamedFile(target, data, targetExists, old, mode, path)) return;
  replaceThroughNamedFile(target, data, targetExists, old, mode, path);
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  InputFile in(path);
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[kReadBufferSize];
  for (;;) {
    const std::size_t n = in.read(chunk, sizeof chunk);
    out.insert(out.end(), chunk, chunk + n);
    if (n < sizeof chunk) return out;
  }
}

std::string directoryPart(const std::string& path) {
#ifdef _WIN32
  const auto pos = path.find_last_of("\\/:");
#else
  const auto pos = path.find_last_of('/');
#endif
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string fileNamePart(const std::string& path) { return path.substr(directoryPart(path).size()); }

}  // namespace quarvel
