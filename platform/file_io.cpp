#include "platform/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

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

}  // namespace

bool fileExists(const std::string& path) { return regularFileStatus(path) == 0; }

int regularFileStatus(const std::string& path) {
  if (path.empty()) return ENOENT;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
  return S_ISREG(st.st_mode) ? 0 : ENOENT;
}

InputFile::InputFile(const std::string& path) : path_(path) {
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    const int code = errno;
    throw FileError("Cannot open file " + quoted(path) + ". " + systemMessage(code), code);
  }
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

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                         const AtomicWriteOptions& options) {
  const std::string target = resolveTarget(path);

  struct stat old {};
  const bool targetExists = ::stat(target.c_str(), &old) == 0;
  if (targetExists) {
    if (S_ISDIR(old.st_mode))
      throw FileError("Cannot create file " + quoted(path) + ". " + systemMessage(EISDIR), EISDIR);
    const bool writable = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                          ::access(target.c_str(), W_OK) == 0;
    if (options.refuseReadOnlyTarget && !writable)
      throw FileError("Cannot create file " + quoted(path) + ". The file is read-only.", EACCES);
  }

  // The temporary file sits next to the target so the rename stays on one file system; a
  // name that leaves no room for the suffix takes a short one instead.
  std::string temp = target + ".XXXXXX";
  if (fileNamePart(target).size() + 7 > NAME_MAX) temp = directoryPart(target) + ".quarvel.XXXXXX";
  std::vector<char> tmpl(temp.begin(), temp.end());
  tmpl.push_back('\0');
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    throw FileError("Cannot create file " + quoted(path) + ". " + systemMessage(code), code);
  }
  temp.assign(tmpl.data());

  auto fail = [&](int code, const std::string& what) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw FileError(what + " " + quoted(path) + ". " + systemMessage(code), code);
  };

  mode_t mode;
  if (targetExists) {
    mode = old.st_mode & 07777;
  } else if (options.newFileMode >= 0) {
    mode = static_cast<mode_t>(options.newFileMode);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (targetExists && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
    // Root saving someone else's file keeps it theirs.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) fail(errno, "Cannot write file");
  }
  if (::fchmod(fd, mode) != 0) fail(errno, "Cannot write file");

  int error = 0;
  if (!writeAll(fd, data.data(), data.size(), error)) fail(error, "Cannot write file");
  if (::fsync(fd) != 0) fail(errno, "Cannot write file");
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    throw FileError("Cannot write file " + quoted(path) + ". " + systemMessage(code), code);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    throw FileError("Cannot create file " + quoted(path) + ". " + systemMessage(code), code);
  }
  // Make the rename itself durable.
  const std::string dir = directoryPart(target);
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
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
