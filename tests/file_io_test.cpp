// File access under hostile conditions: names that are not regular files, a save killed half
// way, a folder the user may not write to, other users' files, FIFOs in place of files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "platform/file_io.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using samples::CollectingReporter;
using testing::Bytes;
using testing::TempDir;

struct stat statOf(const std::string& path, bool follow = false) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    throw std::runtime_error("cannot stat " + path);
  return st;
}

// Makes something that is not a regular file; false where the system does not allow it here
// (a device node needs the right to make one).
enum class Node { Fifo, Device, Folder, LinkLoop, LinkToFifo };
bool makeNode(Node kind, const std::string& path) {
  switch (kind) {
    case Node::Fifo: return ::mkfifo(path.c_str(), 0666) == 0;
    case Node::Device: return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // like /dev/null
    case Node::Folder: return ::mkdir(path.c_str(), 0755) == 0;
    case Node::LinkLoop:
      return ::symlink((path + ".other").c_str(), path.c_str()) == 0 &&
             ::symlink(path.c_str(), (path + ".other").c_str()) == 0;
    case Node::LinkToFifo:
      return ::mkfifo((path + ".fifo").c_str(), 0666) == 0 && ::symlink((path + ".fifo").c_str(), path.c_str()) == 0;
  }
  return false;
}

class FileIoTest : public ::testing::Test {
 protected:
  FileIoTest() { samples::makeExample(example); }

  std::string write(const std::string& name, const Bytes& bytes) {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }

  TempDir dir;
  CollectingReporter reporter;
  THWJAM example{reporter};
};

TEST_F(FileIoTest, SavingNeverReplacesWhatIsNotARegularFile) {
  const struct {
    const char* name;
    Node kind;
    const char* reason;
  } cases[] = {
      {"fifo", Node::Fifo, "It is not a regular file."},
      {"device", Node::Device, "It is not a regular file."},
      {"folder", Node::Folder, "It is not a regular file."},
      {"link loop", Node::LinkLoop, std::strerror(ELOOP)},
      {"link to a fifo", Node::LinkToFifo, "It is not a regular file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir / c.name;
    if (!makeNode(c.kind, target)) {
      ASSERT_EQ(c.kind, Node::Device) << std::strerror(errno);
      continue;  // no right to make device nodes here
    }
    const auto before = testing::listDir(dir.path());
    const struct stat old = statOf(target);
    reporter.messages.clear();

    EXPECT_FALSE(example.SaveToFile(target));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0], "Cannot create file \"" + target + "\". " + c.reason);
    EXPECT_EQ(testing::listDir(dir.path()), before);
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_ino, old.st_ino);
    EXPECT_EQ(after.st_mode, old.st_mode);
  }
}

// The process dies in the middle of writing (the file size limit's signal kills it as kill -9
// would): the folder holds exactly what it held before, and the old file is whole.
TEST_F(FileIoTest, ASaveKilledHalfWayLeavesNothingBehind) {
#ifdef O_TMPFILE
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed temporary files";
  ::close(probe);
#else
  GTEST_SKIP() << "no unnamed temporary files on this system";
#endif
  const Bytes encoded = example.encodeFile();
  ASSERT_GT(encoded.size(), 4096u);
  const Bytes old = {'o', 'l', 'd'};
  const std::string existing = write("existing.jam", old);
  for (const std::string& target : {existing, dir / "new.jam"}) {
    SCOPED_TRACE(target);
    const auto before = testing::listDir(dir.path());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit noCore{0, 0}, limit{4096, 4096};
      ::setrlimit(RLIMIT_CORE, &noCore);
      std::signal(SIGXFSZ, SIG_DFL);
      ::setrlimit(RLIMIT_FSIZE, &limit);
      CollectingReporter r;
      THWJAM jam(r);
      samples::makeExample(jam);
      jam.SaveToFile(target);
      ::_exit(0);  // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut short";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(testing::listDir(dir.path()), before);
  }
  EXPECT_EQ(testing::readBytes(existing), old);
}

TEST_F(FileIoTest, UnnamedAndNamedTemporaryFilesReplaceTheFileAlike) {
  const Bytes data = example.encodeFile();
  ::mkdir((dir / "real").c_str(), 0755);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const std::string real = write("real/sheet.jam", {'o', 'l', 'd'});
    ::chmod(real.c_str(), 0640);
    ::unlink((dir / "link.jam").c_str());
    ASSERT_EQ(::symlink("real/sheet.jam", (dir / "link.jam").c_str()), 0);
    AtomicWriteOptions options;
    options.useUnnamedTemporary = unnamed;
    writeFileAtomically(dir / "link.jam", data, options);
    EXPECT_EQ(testing::readBytes(real), data);
    EXPECT_EQ(testing::modeOf(real), 0640u);
    EXPECT_TRUE(S_ISLNK(statOf(dir / "link.jam").st_mode));
    EXPECT_EQ(testing::listDir(dir / "real"), std::vector<std::string>{"sheet.jam"});
    // A new file gets the mode asked for.
    options.newFileMode = 0600;
    writeFileAtomically(dir / "real/new.jam", data, options);
    EXPECT_EQ(testing::modeOf(dir / "real/new.jam"), 0600u);
    ::unlink((dir / "real/new.jam").c_str());
  }
}

// Without the right to create a file beside it, a file the user may write is rewritten where
// it is (the same file: owner, links and mode stay); a full disk shows before any old byte is
// overwritten when the file grows.
TEST_F(FileIoTest, AWritableFileInAFolderThatMayNotBeWrittenIsRewrittenInPlace) {
  const Bytes data = example.encodeFile();
  // A sticky folder (as /tmp) lets everyone create files but replace only his own: the file
  // there belongs to root, and the one saving is another user.
  constexpr mode_t kLocked = 0555, kSticky = 01777;
  const struct {
    const char* name;
    Bytes old;
    bool diskFull;
    bool saves;
    mode_t folderMode;
  } cases[] = {
      {"file grows", Bytes(100, 'o'), false, true, kLocked},
      {"file shrinks", Bytes(data.size() + 5000, 'o'), false, true, kLocked},
      {"disk full while growing", Bytes(100, 'o'), true, false, kLocked},
      {"another user's file in a sticky folder", Bytes(100, 'o'), false, true, kSticky},
  };
  ::mkdir((dir / "locked").c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folderMode == kSticky && ::geteuid() != 0) continue;  // needs a file of another user
    const std::string target = write("locked/sheet.jam", c.old);
    ::chmod(target.c_str(), 0666);
    ::chmod((dir / "locked").c_str(), c.folderMode);
    const ino_t inode = statOf(target).st_ino;

    EXPECT_TRUE(testing::runInChild(
        [&] {
          if (c.diskFull && !testing::limitFileSize(1000)) return false;
          CollectingReporter r;
          THWJAM jam(r);
          samples::makeExample(jam);
          return jam.SaveToFile(target) == c.saves && r.messages.size() == (c.saves ? 0u : 1u);
        },
        /*dropPrivileges=*/true));

    ::chmod((dir / "locked").c_str(), 0755);
    EXPECT_EQ(testing::readBytes(target), c.saves ? data : c.old);
    EXPECT_EQ(statOf(target).st_ino, inode);
    EXPECT_EQ(testing::modeOf(target), 0666u);
    EXPECT_EQ(testing::listDir(dir / "locked"), std::vector<std::string>{"sheet.jam"});
  }
  // A new file in such a folder is still refused, and nothing appears.
  ::chmod((dir / "locked").c_str(), 0555);
  EXPECT_TRUE(testing::runInChild(
      [&] {
        CollectingReporter r;
        THWJAM jam(r);
        samples::makeExample(jam);
        return !jam.SaveToFile(dir / "locked/new.jam") && r.messages.size() == 1;
      },
      /*dropPrivileges=*/true));
  ::chmod((dir / "locked").c_str(), 0755);
  EXPECT_EQ(testing::listDir(dir / "locked"), std::vector<std::string>{"sheet.jam"});
}

void killThisProcess(const std::string&) { ::kill(::getpid(), SIGKILL); }

// The one moment a killed save leaves a file: after its temporary file got a name and before it
// took the target's (and all along the write of a named temporary file). What is left is ours
// by its name, holds the complete new bytes, and the next save into the folder removes it. An
// unnamed file for a target that does not exist yet is linked straight to the target's name.
TEST_F(FileIoTest, AKilledSaveLeavesAtMostItsTemporaryFileAndTheNextSaveRemovesIt) {
#ifdef O_TMPFILE
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed temporary files";
  ::close(probe);
#else
  GTEST_SKIP() << "no unnamed temporary files on this system";
#endif
  const Bytes data = example.encodeFile(), old = {'o', 'l', 'd'};
  const struct {
    const char* name;
    bool unnamed;
    bool targetExists;
    bool leftover;
  } cases[] = {
      {"unnamed, over a file", true, true, true},
      {"unnamed, new file", true, false, false},
      {"named, over a file", false, true, true},
      {"named, new file", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir / c.name;
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/sheet.jam";
    if (c.targetExists) testing::writeBytes(target, old);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      afterTemporaryNamedForTesting = killThisProcess;
      AtomicWriteOptions options;
      options.useUnnamedTemporary = c.unnamed;
      writeFileAtomically(target, data, options);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WIFSIGNALED(status), c.leftover);

    std::vector<std::string> names = testing::listDir(folder);
    std::erase(names, "sheet.jam");
    if (c.leftover) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_TRUE(isTemporaryFileName(names[0])) << names[0];
      EXPECT_TRUE(names[0].starts_with("sheet.jam.quarvel-tmp-")) << names[0];
      EXPECT_EQ(testing::readBytes(folder + "/" + names[0]), data);
      if (c.targetExists) {
        EXPECT_EQ(testing::readBytes(target), old);
      }
    } else {
      EXPECT_TRUE(names.empty());
      EXPECT_EQ(testing::readBytes(target), data);
    }

    // The next save into the folder, of any file, removes the leftover.
    writeFileAtomically(folder + "/other.jam", old);
    names = testing::listDir(folder);
    std::erase(names, "sheet.jam");
    EXPECT_EQ(names, std::vector<std::string>{"other.jam"});
  }
}

// Only leftovers of ours go: files with our temporary name, of this user, with no other name,
// that no process holds open. Everything else in the folder stays as it is.
TEST_F(FileIoTest, TheNextSaveRemovesOnlyLeftoversOfOursThatNothingHolds) {
  const Bytes data = example.encodeFile();
  ::mkdir((dir / "elsewhere").c_str(), 0755);
  write("elsewhere/sheet.jam.quarvel-tmp-aB3dE6", {'x'});
  auto plain = [&](const std::string& p) {
    write(p, {'x'});
    return true;
  };
  int held = -1;
  const struct {
    const char* name;
    std::function<bool(const std::string&)> make;  // false: cannot be made here
    bool removed;
  } cases[] = {
      {"sheet.jam.quarvel-tmp-aB3dE6", plain, true},
      {"other.bmp.quarvel-tmp-Zz0099", plain, true},
      {".quarvel-tmp-q1W2e3", plain, true},
      {"sheet.jam.quarvel-tmp-held01",
       [&](const std::string& p) {
         write(p, {'x'});
         held = ::open((dir / p).c_str(), O_RDONLY);  // as a save in progress holds its file
         return held >= 0;
       },
       false},
      {"sheet.jam.quarvel-tmp-other1",
       [&](const std::string& p) { return plain(p) && ::chown((dir / p).c_str(), 65534, 65534) == 0; }, false},
      {"sheet.jam.quarvel-tmp-linked",
       [&](const std::string& p) {
         write(p, {'x'});
         return ::link((dir / p).c_str(), (dir / "second-name").c_str()) == 0;
       },
       false},
      {"sheet.jam.quarvel-tmp-symlnk", [&](const std::string& p) { return ::symlink("second-name", (dir / p).c_str()) == 0; }, false},
      {"sheet.jam.quarvel-tmp-folder", [&](const std::string& p) { return ::mkdir((dir / p).c_str(), 0755) == 0; }, false},
      {"sheet.jam.quarvel-tmp-12345", plain, false},
      {"sheet.jam.quarvel-tmp-ab_def", plain, false},
      {"sheet.jam.aB3dE6", plain, false},
      {"quarvel-tmp-aB3dE6", plain, false},
  };
  std::vector<std::string> kept = {"elsewhere", "second-name", "sheet.jam"};
  for (const auto& c : cases) {
    if (!c.make(c.name)) {
      ASSERT_NE(::geteuid(), 0u) << c.name << ": " << std::strerror(errno);
      continue;  // only root can give a file away
    }
    if (!c.removed) kept.push_back(c.name);
  }
  writeFileAtomically(dir / "sheet.jam", data);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(testing::listDir(dir.path()), kept);
  EXPECT_EQ(testing::listDir(dir / "elsewhere"), std::vector<std::string>{"sheet.jam.quarvel-tmp-aB3dE6"});
  EXPECT_EQ(testing::readBytes(dir / "sheet.jam"), data);
  ::close(held);
}

// The new file takes the old one's owner and group where the one saving may give them: root
// keeps both; another user in the file's group keeps the group, and the file becomes his.
TEST_F(FileIoTest, SavingKeepsOwnerAndGroupWhereThePersonSavingMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  constexpr uid_t kOwner = 65534, kOther = 1;
  constexpr gid_t kGroup = 65534, kOtherGroup = 1;
  const struct {
    const char* name;
    std::optional<uid_t> saver;  // nothing: root
    uid_t owner;
    gid_t group;
  } cases[] = {
      {"root", std::nullopt, kOwner, kGroup},
      {"another user of the group", kOther, kOther, kGroup},
  };
  ::chmod(dir.path().c_str(), 0777);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = write("shared.jam", {'o', 'l', 'd'});
    ASSERT_EQ(::chown(target.c_str(), kOwner, kGroup), 0);
    ::chmod(target.c_str(), 0666);
    EXPECT_TRUE(testing::runInChild([&] {
      if (c.saver) {
        const gid_t groups[] = {kGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(*c.saver) != 0) return false;
      }
      CollectingReporter r;
      THWJAM jam(r);
      samples::makeExample(jam);
      return jam.SaveToFile(target);
    }));
    const struct stat st = statOf(target);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(testing::readBytes(target), example.encodeFile());
  }
}

// Opening never waits on a FIFO, also one put in place of a file after it was looked at: the
// readers open without blocking and check what they opened. (A reader that waited would hang
// here until the alarm ends the child.)
TEST_F(FileIoTest, ReadersRefuseWhatIsNotARegularFileWithoutWaiting) {
  const std::string fifo = dir / "fifo.jam";
  ASSERT_TRUE(makeNode(Node::Fifo, fifo));
  EXPECT_TRUE(testing::runInChild([&] {
    ::alarm(60);
    bool refused = false;
    try {
      InputFile in(fifo);
    } catch (const NotRegularFileError& e) {
      refused = std::string(e.what()) == "\"" + fifo + "\" is not a regular file.";
    }
    try {
      readWholeFile(fifo);
      return false;
    } catch (const NotRegularFileError&) {
    }
    return refused;
  }));

  const struct {
    const char* name;
    Node kind;
  } cases[] = {{"folder", Node::Folder}, {"fifo", Node::Fifo}, {"device", Node::Device}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string("load-") + c.name);
    if (!makeNode(c.kind, path)) continue;  // no right to make device nodes here
    EXPECT_TRUE(testing::runInChild([&] {
      ::alarm(60);
      CollectingReporter r;
      THWJAM jam(r);
      return !jam.LoadFromFile(path) &&
             r.messages == std::vector<std::string>{"Error: \"" + path + "\" is not a regular file."};
    }));
  }
}

}  // namespace
}  // namespace quarvel
