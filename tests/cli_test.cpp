// quarvel-cli as a user runs it: the built program, its output and its exit status.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "platform/bitmap_file.h"
#include "platform/bmp_codec.h"
#include "platform/png_codec.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_documents.h"
#include "tools/sample_pngs.h"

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

// A 25-byte sheet without canvas rows whose one texture claims 65535 x 65535 pixels (12 GiB as a
// 24-bit picture).
void hugeTexture(THWJAM& jam) {
  samples::makeEmpty(jam, 1, 0);
  jam.Headers[0].Width = 65535;
  jam.Headers[0].Height = 65535;
}

// Canvas 256 x 4; texture 0 (8 x 8) lies wholly below it.
void textureOffCanvas(THWJAM& jam) {
  samples::makeEmpty(jam, 1, 4);
  jam.Headers[0].Offset = THWJAM_HEADER::offsetOf(0, 4);
  jam.Headers[0].Width = 8;
  jam.Headers[0].Height = 8;
}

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
  const CliRun run = cli({"resave", in, dir / "copy.jam"}, [] { testing::limitFileSize(1000); });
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
      {"export-canvas", file},
      {"import-canvas", file, "x.bmp"},
      {"export-texture", file, "0"},
      {"import-texture", file, "0", "x.bmp"},
      {"fix-black", file},
      {"fix-black", file, file, file},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Try 'quarvel-cli --help'."), std::string::npos) << run.err;
  }
}

TEST_F(CliTest, BitmapCommandsRoundTripTheCanvasAndTextures) {
  const std::string jam = save("example.jam", samples::makeExample);
  const Bytes original = testing::readBytes(jam);
  for (const std::string ext : {".bmp", ".PNG"}) {
    SCOPED_TRACE(ext);
    const std::string canvas = dir / ("cars" + ext), texture = dir / ("5_32x16" + ext);
    const bool png = ext == ".PNG";
    const std::string encoding = png ? "PNG truecolour, 8 bits per channel" : "24-bit";
    const struct {
      std::vector<std::string> args;
      std::string out;
    } steps[] = {
        {{"export-canvas", jam, canvas}, ""},
        {{"info", canvas},
         "Width: 256\nHeight: 128\nPixel format: 24-bit" + (png ? " (" + encoding + ")" : "") + "\n"},
        {{"import-canvas", jam, canvas, dir / "canvas.jam"}, ""},
        {{"export-texture", jam, "4", texture}, ""},
        {{"info", "--json", texture},
         "{\"width\":32,\"height\":16,\"pixelFormat\":\"24-bit\",\"bitsPerPixel\":24,\"encoding\":\"" + encoding +
             "\"}\n"},
        {{"import-texture", jam, "4", texture, dir / "texture.jam"}, ""},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.args[0]);
      const CliRun run = cli(step.args);
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.out, step.out);
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(hasPngSignature(testing::readBytes(canvas)), png);
    EXPECT_EQ(testing::readBytes(dir / "canvas.jam"), original);
    EXPECT_EQ(testing::readBytes(dir / "texture.jam"), original);
  }
}

TEST_F(CliTest, InfoTellsABitmapsPixelFormat) {
  const struct {
    const char* name;
    Bytes bytes;
    std::string text, json;
  } cases[] = {
      {"565.bmp", encodeBmp(Bitmap(256, 768, PixelFormat::Rgb565)),
       "Width: 256\nHeight: 768\nPixel format: 16-bit 5-6-5\n",
       "{\"width\":256,\"height\":768,\"pixelFormat\":\"16-bit 5-6-5\",\"bitsPerPixel\":16,\"encoding\":\"16-bit 5-6-5\"}\n"},
      {"rle.bmp", samples::bmpVariants()[6].bytes, "Width: 13\nHeight: 6\nPixel format: other (8-bit palette, RLE8)\n",
       "{\"width\":13,\"height\":6,\"pixelFormat\":\"other\",\"bitsPerPixel\":8,\"encoding\":\"8-bit palette, RLE8\"}\n"},
      {"alpha.png", samples::pngVariant("truecolour with alpha 8-bit").bytes,
       "Width: 13\nHeight: 6\nPixel format: other (PNG truecolour with alpha, 8 bits per channel)\n",
       "{\"width\":13,\"height\":6,\"pixelFormat\":\"other\",\"bitsPerPixel\":32,"
       "\"encoding\":\"PNG truecolour with alpha, 8 bits per channel\"}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.bytes);
    const CliRun text = cli({"info", path}), json = cli({"info", path, "--json"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, c.text);
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out, c.json);
  }
}

// Refused bitmaps, unreadable ones, and names that are not regular files (a folder, FIFO or
// device is neither read nor replaced): the message says what is wrong, nothing is written.
TEST_F(CliTest, RefusedOrUnreadableFilesWriteNothing) {
  const std::string jam = save("two.jam", twoTextures);  // canvas 256 x 4; texture 0 is 32 x 16
  const std::string huge = save("huge.jam", hugeTexture);
  const std::string tooLarge =
      "Error: The texture is too large for a picture (65535 x 65535 pixels; at most 67108864 are made).\n";
  const std::string offCanvas = save("off.jam", textureOffCanvas);
  const std::string palette = write("palette.bmp", samples::bmpVariants()[2].bytes);
  const std::string canvas = write("canvas.bmp", encodeBmp(Bitmap(256, 5, PixelFormat::Rgb24)));
  const std::string broken = write("broken.bmp", Bytes{'B', 'M', 0, 0});
  const Bytes greyBytes = samples::pngVariant("grey 8-bit").bytes;  // 13 x 6
  const std::string grey = write("grey.png", greyBytes);
  const std::string cutPng = write("cut.png", Bytes(greyBytes.begin(), greyBytes.begin() + 40));
  const std::string out = dir / "out.jam";
  const std::string folder = dir / "folder", fifo = dir / "fifo";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"import-canvas", jam, palette, out}, "Error: Hardware-Graphics must be in 16- or 24-Bit-Format\n"},
      {{"import-canvas", jam, canvas, out},
       "Error: The bitmap must have the same dimensions as the original image (Width: 256; Height: 4)!\n"},
      {{"import-texture", jam, "0", canvas, out},
       "Error: The bitmap must have the same dimensions as the original image (Width: 32; Height: 16)!\n"},
      // Refused before the picture is read: nothing it held could land on the canvas.
      {{"import-texture", offCanvas, "0", broken, out}, "The texture lies outside the canvas; nothing was imported.\n"},
      {{"import-canvas", jam, broken, out}, "Cannot read bitmap \"" + broken + "\". The file is too short for a bitmap.\n"},
      {{"info", broken}, "Cannot read bitmap \"" + broken + "\". The file is too short for a bitmap.\n"},
      {{"import-texture", jam, "0", dir / "missing.bmp", out},
       "Cannot open file \"" + dir / "missing.bmp" + "\". No such file or directory\n"},
      {{"export-canvas", jam, dir / "no-such-folder/x.bmp"}, ""},
      {{"info", folder}, "Error: \"" + folder + "\" is not a regular file.\n"},
      {{"info", fifo}, "Error: \"" + fifo + "\" is not a regular file.\n"},
      {{"info", "/dev/null"}, "Error: \"/dev/null\" is not a regular file.\n"},
      {{"resave", fifo, out}, "Error: \"" + fifo + "\" is not a regular file.\n"},
      {{"resave", jam, fifo}, "Cannot create file \"" + fifo + "\". It is not a regular file.\n"},
      {{"resave", jam, folder}, "Cannot create file \"" + folder + "\". It is not a regular file.\n"},
      {{"import-canvas", jam, grey, out}, "Error: Hardware-Graphics must be in 16- or 24-Bit-Format\n"},
      {{"import-texture", jam, "0", grey, out},
       "Error: The bitmap must have the same dimensions as the original image (Width: 32; Height: 16)!\n"},
      {{"info", cutPng}, "Cannot read PNG image \"" + cutPng + "\". The file ends early.\n"},
      {{"export-texture", jam, "0", dir / "no-such-folder/x.png"}, ""},
      {{"export-texture", huge, "0", dir / "huge.bmp"}, tooLarge},
      {{"export-texture", huge, "0", dir / "huge.png"}, tooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto before = testing::listDir(dir.path());
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    if (c.err.empty())
      EXPECT_NE(run.err, "");
    else
      EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(testing::listDir(dir.path()), before);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CliTest, TextureIndexMustNameATexture) {
  const std::string jam = save("two.jam", twoTextures);
  for (const char* index : {"2", "-1", "x", "1x", ""}) {
    SCOPED_TRACE(index);
    const CliRun run = cli({"export-texture", jam, index, dir / "t.bmp"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Try 'quarvel-cli --help'."), std::string::npos) << run.err;
  }
  EXPECT_EQ(cli({"export-texture", jam, "2", dir / "t.bmp"}).err,
            "quarvel-cli: there is no texture 2 (the file has 2 textures)\nTry 'quarvel-cli --help'.\n");
  EXPECT_EQ(testing::listDir(dir.path()), std::vector<std::string>{"two.jam"});
}

TEST_F(CliTest, FailedExportLeavesTheOldFile) {
  const std::string jam = save("example.jam", samples::makeExample);
  const std::string target = write("cars.bmp", Bytes{'o', 'l', 'd'});
  // The disk fills up after 1000 bytes of the new file.
  const CliRun run = cli({"export-canvas", jam, target}, [] { testing::limitFileSize(1000); });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Cannot write file"), std::string::npos) << run.err;
  EXPECT_EQ(testing::readBytes(target), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(testing::listDir(dir.path()), (std::vector<std::string>{"cars.bmp", "example.jam"}));
}

TEST_F(CliTest, FixBlackPrintsTheCountAndSaves) {
  const std::string jam = save("two.jam", twoTextures);  // an all-black canvas of 256 x 4
  const CliRun run = cli({"fix-black", jam, dir / "fixed.jam"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "1024 pixels 'fixed'.\n");
  THWJAM fixed(reporter);
  ASSERT_TRUE(fixed.LoadFromFile(dir / "fixed.jam"));
  EXPECT_EQ(fixed.Canvas->pixel(0, 0), 0x080808u);
  EXPECT_EQ(fixed.Canvas->pixel(255, 3), 0x080808u);

  const CliRun again = cli({"fix-black", dir / "fixed.jam", dir / "again.jam"});
  EXPECT_EQ(again.out, "0 pixels 'fixed'.\n");
  EXPECT_EQ(testing::readBytes(dir / "again.jam"), testing::readBytes(dir / "fixed.jam"));
}

// "--" ends the options, so files whose names start with "-" can be named.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
  save("-x.jam", twoTextures);
  auto inDir = [this] {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  };
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string outStart;
  } cases[] = {
      {{"info", "--", "-x.jam"}, 0, "Textures: 2\n"},
      {{"info", "--json", "--", "-x.jam"}, 0, "{\"textureCount\":2"},
      {{"info", "-x.jam"}, 2, ""},  // without it, an unknown option
      {{"resave", "--", "-x.jam", "-y.jam"}, 0, ""},
      {{"info", "--", "--json"}, 1, ""},  // a file named "--json", which is not there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = cli(c.args, inDir);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << run.out;
  }
  EXPECT_EQ(testing::readBytes(dir / "-y.jam"), testing::readBytes(dir / "-x.jam"));
}

// Names holding terminal control characters (or bytes of another encoding) never reach the
// terminal raw.
TEST_F(CliTest, ControlCharactersInMessagesAreEscaped) {
  const std::string name = dir / "\x1B]0;owned\x07\x1B[31mred\ncaf\xE9.jam";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", name},
       "Error: Cannot find file \"" + dir.path() + "/\\x1B]0;owned\\x07\\x1B[31mred\\ncaf\\xE9.jam\".\n"},
      {{"info", "--\x1B[2J"}, "quarvel-cli: unknown option '--\\x1B[2J'\nTry 'quarvel-cli --help'.\n"},
      {{"\x1B[2J"}, "quarvel-cli: unknown command '\\x1B[2J'\nTry 'quarvel-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.err, c.err);
  }
  // A file that loads with a message: the message names no file, the information follows.
  testing::writeBytes(name, Bytes{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00});
  const CliRun run = cli({"resave", name, name + ".out"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "Read beyond end of file\n");
}

TEST_F(CliTest, HelpAndVersion) {
  const CliRun help = cli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: quarvel-cli COMMAND", 0), 0u) << help.out;
  for (const char* command : {"resave IN OUT", "export-canvas JAM IMAGE", "import-canvas JAM IMAGE OUT",
                              "export-texture JAM INDEX IMAGE", "import-texture JAM INDEX IMAGE OUT", "fix-black JAM OUT"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;

  const CliRun version = cli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("quarvel-cli ") + QUARVEL_VERSION + "\n");
}

}  // namespace
}  // namespace quarvel
