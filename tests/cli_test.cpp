// quarvel-cli as a user runs it: the built program, its output and its exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>

#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using testing::Bytes;
using testing::TempDir;

struct CliRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // Runs quarvel-cli with args; prepare runs in the child just before the program starts.
  CliRun cli(const std::vector<std::string>& args, const std::function<void()>& prepare = {}) {
    const std::string outPath = output / "out.txt", errPath = output / "err.txt";
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
      if (prepare) prepare();
      std::vector<char*> argv{const_cast<char*>(QUARVEL_CLI_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(QUARVEL_CLI_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    CliRun run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    const Bytes out = testing::readBytes(outPath), err = testing::readBytes(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }

  std::string save(const std::string& name, void (*make)(THWJAM&)) {
    THWJAM jam(reporter);
    make(jam);
    const std::string path = dir / name;
    EXPECT_TRUE(jam.SaveToFile(path));
    return path;
  }

  std::string write(const std::string& name, const Bytes& bytes) {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }

  TempDir dir, output;
  samples::CollectingReporter reporter;
};

void twoTextures(THWJAM& jam) {
  samples::makeEmpty(jam, 2, 4);
  THWJAM_HEADER& a = jam.Headers[0];
  a.Offset = THWJAM_HEADER::offsetOf(8, 1);
  a.Width = 32;
  a.Height = 16;
  a.TextureID = 5;
  a.Flags = 0x1000;
  THWJAM_HEADER& b = jam.Headers[1];
  b.Offset = THWJAM_HEADER::offsetOf(0, 3);
  b.Width = 256;
  b.Height = 1;
  b.TextureID = 1791;
  b.Flags = 0xFFFF;
}

void noTextures(THWJAM& jam) { samples::makeEmpty(jam, 0, 0); }

TEST_F(CliTest, InfoShowsCountsAndEveryTexture) {
  const std::string two = save("two.jam", twoTextures), none = save("none.jam", noTextures);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"info", two},
       "Textures: 2\n"
       "Canvas height: 4\n"
       " Index     ID   Left    Top  Width Height  Flags\n"
       "     0      5      8      1     32     16   4096\n"
       "     1   1791      0      3    256      1  65535\n"},
      {{"info", "--json", two},
       "{\"textureCount\":2,\"canvasHeight\":4,\"textures\":["
       "{\"index\":0,\"id\":5,\"left\":8,\"top\":1,\"width\":32,\"height\":16,\"flags\":4096,\"offset\":528},"
       "{\"index\":1,\"id\":1791,\"left\":0,\"top\":3,\"width\":256,\"height\":1,\"flags\":65535,\"offset\":1536}]}\n"},
      {{"info", none}, "Textures: 0\nCanvas height: 0\n"},
      {{"info", none, "--json"}, "{\"textureCount\":0,\"canvasHeight\":0,\"textures\":[]}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliTest, ReportsFilesThatCannotBeLoaded) {
  const struct {
    const char* name;
    std::optional<Bytes> bytes;  // no value: no file at all
    int exitCode;
    std::string err;
  } cases[] = {
      {"missing.jam", std::nullopt, 1, ""},
      {"not-a-jam.jam", Bytes{'B', 'M', 0, 0, 0, 0}, 1, "Error: This is not a hardware JAM.\n"},
      {"counts-cut.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x01}, 1, "Read beyond end of file\n"},
      {"negative-height.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x64, 0x00, 0xFF, 0xFF}, 1,
       "Error: Invalid canvas height (-1).\n"},
      // A cut stream still gives a document: the message, then the information.
      {"stream-cut.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00}, 0, "Read beyond end of file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes ? write(c.name, *c.bytes) : dir / c.name;
    const CliRun run = cli({"info", path});
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_EQ(run.out, "Textures: 0\nCanvas height: 1\n");
      EXPECT_EQ(run.err, c.err);
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err.empty() ? "Error: Cannot find file \"" + path + "\".\n" : c.err);
    }
  }
}

TEST_F(CliTest, ResaveWritesTheSameBytes) {
  const std::string in = save("example.jam", samples::makeExample);
  const CliRun run = cli({"resave", in, dir / "copy.jam"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(testing::readBytes(dir / "copy.jam"), testing::readBytes(in));
}

TEST_F(CliTest, FailedResaveLeavesNoPartialFile) {
  const std::string in = save("example.jam", samples::makeExample);
  const auto before = testing::listDir(dir.path());
  // The disk fills up after 1000 bytes of the new file.
  const CliRun run = cli({"resave", in, dir / "copy.jam"}, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err, "");
  EXPECT_EQ(testing::listDir(dir.path()), before);
}

TEST_F(CliTest, BadArgumentsExitWithTwo) {
  const std::string file = save("none.jam", noTextures);
  const std::vector<std::string> cases[] = {
      {},
      {"bogus"},
      {"info"},
      {"info", file, file},
      {"info", "--bogus", file},
      {"resave", file},
      {"resave", file, file, file},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Try 'quarvel-cli --help'."), std::string::npos) << run.err;
  }
}

TEST_F(CliTest, HelpAndVersion) {
  const CliRun help = cli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quarvel-cli COMMAND", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("resave IN OUT"), std::string::npos);

  const CliRun version = cli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("quarvel-cli ") + QUARVEL_VERSION + "\n");
}

}  // namespace
}  // namespace quarvel
