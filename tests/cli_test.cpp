// quarvel-cli as a user runs it: the built program, its output and its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jam/hwjam.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "image/png_codec.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_documents.h"
#include "tools/sample_pngs.h"

namespace quarvel {
namespace {

using testing::Bytes;
using testing::TempDir;

using CliRun = testing::ProgramRun;

// Every test runs the built program; dir holds the input files and output is the folder handed to
// runProgram, which some tests also use as the place for written files.
class CliTest : public ::testing::Test {
 protected:
  // Runs quarvel-cli with args; prepare runs in the child just before the program starts.
  CliRun cli(const std::vector<std::string>& args, const std::function<void()>& prepare = {}) {
    // An empty prepare leaves the child unchanged; a given one can redirect descriptors, limit
    // file sizes or change the working folder before the program runs.
    return testing::runProgram(QUARVEL_CLI_PATH, args, output.path(), prepare);
  }

  // Builds a document with the given maker, saves it under dir and returns the path; a failed save
  // marks the test failed but still returns the path.
  std::string save(const std::string& name, void (*make)(THWJAM&)) {
    THWJAM jam(reporter);
    make(jam);
    const std::string path = dir / name;
    EXPECT_TRUE(jam.SaveToFile(path));
    return path;
  }

  // Writes raw bytes as a file in dir, for inputs that no maker builds, such as damaged or foreign
  // files.
  std::string write(const std::string& name, const Bytes& bytes) {
    testing::writeBytes(dir / name, bytes);
    return dir / name;
  }

  TempDir dir, output;
  samples::CollectingReporter reporter;
};

// Two textures on a four-row canvas, with values that info must print back: offsetOf(8, 1) appears
// as offset 528 and offsetOf(0, 3) as 1536, that is 512 per row plus 2 per pixel (1 * 512 + 8 * 2
// = 528).
void twoTextures(THWJAM& jam) {
  samples::makeEmpty(jam, 2, 4);
  THWJAM_HEADER& a = jam.Headers[0];
  a.Offset = THWJAM_HEADER::offsetOf(8, 1);
  a.Width = 32;
  a.Height = 16;
  a.TextureID = 5;
  // Printed by info in decimal, as 4096; the second texture's 0xFFFF appears as 65535.
  a.Flags = 0x1000;
  THWJAM_HEADER& b = jam.Headers[1];
  b.Offset = THWJAM_HEADER::offsetOf(0, 3);
  b.Width = 256;
  b.Height = 1;
  b.TextureID = 1791;
  b.Flags = 0xFFFF;
}

// No textures and no canvas rows: info prints only the two counts and an empty textures array.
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
       "{\"format\":1,\"file\":\"" + two + "\",\"textureCount\":2,\"canvasHeight\":4,\"textures\":["
       "{\"index\":0,\"id\":5,\"left\":8,\"top\":1,\"width\":32,\"height\":16,\"flags\":4096,\"offset\":528},"
       "{\"index\":1,\"id\":1791,\"left\":0,\"top\":3,\"width\":256,\"height\":1,\"flags\":65535,\"offset\":1536}]}\n"},
      {{"info", none}, "Textures: 0\nCanvas height: 0\n"},
      {{"info", none, "--json"},
       "{\"format\":1,\"file\":\"" + none + "\",\"textureCount\":0,\"canvasHeight\":0,\"textures\":[]}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 0);
    // The whole of stdout is compared, so column widths and the trailing newline are part of the
    // contract.
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// Every message names its file first. A file the loader reads with a message (cut short) is
// damaged: refused unless --keep-damaged, which goes on after the same message.
TEST_F(CliTest, ReportsFilesThatCannotBeLoaded) {
  // These ten bytes load with a message; under --keep-damaged info shows no textures and one
  // canvas row for them, and later tests reuse them as their damaged input.
  const Bytes streamCut{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00};
  const struct {
    const char* name;
    std::optional<Bytes> bytes;  // no value: no file at all
    std::string message;
    // Whether --keep-damaged turns the failure into success; only the cut-off stream is kept,
    // while a missing, foreign, short or negative-height file still fails.
    bool keptWithOption;
  } cases[] = {
      {"missing.jam", std::nullopt, "No such file or directory", false},
      {"not-a-jam.jam", Bytes{'B', 'M', 0, 0, 0, 0}, "This is not a hardware JAM.", false},
      {"counts-cut.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x01}, "Read beyond end of file", false},
      {"negative-height.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x64, 0x00, 0xFF, 0xFF}, "Invalid canvas height (-1).",
       false},
      {"stream-cut.jam", streamCut, "Read beyond end of file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no bytes the path is built but nothing is written, so the program meets a missing file.
    const std::string path = c.bytes ? write(c.name, *c.bytes) : dir / c.name;
    // Every message names the program, then the file, then what is wrong.
    const std::string err = "quarvel-cli: " + path + ": " + c.message + "\n";
    const CliRun run = cli({"info", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);

    const CliRun kept = cli({"info", "--keep-damaged", path});
    // With the option the message is still printed, since the expected stderr is the same, but the
    // status and output depend on whether the file could be kept.
    EXPECT_EQ(kept.exitCode, c.keptWithOption ? 0 : 1);
    EXPECT_EQ(kept.out, c.keptWithOption ? "Textures: 0\nCanvas height: 1\n" : "");
    EXPECT_EQ(kept.err, err);
  }
}

// Each command that writes leaves nothing behind for a damaged input, and writes what could be
// read when asked to keep it.
TEST_F(CliTest, DamagedInputWritesNothingUnlessKept) {
  // The same cut-off stream as in the loading test, which is kept under -k.
  const std::string jam = write("cut.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00});
  const std::string picture = write("row.bmp", encodeBmp(Bitmap(256, 1, PixelFormat::Rgb24)));
  // The output goes into the second folder, so its presence can be checked apart from the inputs.
  const std::string out = output / "out";
  const std::vector<std::string> cases[] = {
      {"resave", jam, out},
      {"export-canvas", jam, out},
      {"import-canvas", jam, picture, out},
      {"fix-black", jam, out},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const CliRun refused = cli(args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "quarvel-cli: " + jam + ": Read beyond end of file\n");
    // A refused command must leave no output file at all, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(out));

    std::vector<std::string> keep = args;
    // -k is the short form of --keep-damaged, put right after the command name.
    keep.insert(keep.begin() + 1, "-k");
    const CliRun kept = cli(keep);
    EXPECT_EQ(kept.exitCode, 0);
    EXPECT_EQ(kept.err, "quarvel-cli: " + jam + ": Read beyond end of file\n");
    EXPECT_TRUE(std::filesystem::exists(out));
    // Removed so the next command's "nothing written" check starts without it.
    std::remove(out.c_str());
  }
}

// info takes many files: one result each, in their order; a file that fails is said and the
// others are still shown, and the status says that one failed.
TEST_F(CliTest, InfoTakesSeveralFiles) {
  const std::string two = save("two.jam", twoTextures), none = save("none.jam", noTextures);
  const std::string picture = write("p.bmp", encodeBmp(Bitmap(3, 2, PixelFormat::Rgb24)));
  const std::string missing = dir / "missing.jam";
  // A copy of the empty document under a name holding a double quote and a backslash, to check the
  // JSON escaping of file names.
  const std::string oddName = write("say \"hi\"\\.jam", testing::readBytes(none));

  const CliRun text = cli({"info", none, missing, picture});
  // One missing file makes the status 1 even though the other two are still shown.
  EXPECT_EQ(text.exitCode, 1);
  // In text mode each result begins with a File: line and results are separated by a blank line;
  // the missing file shows up only on stderr, and a bitmap shows its size and pixel format instead
  // of textures.
  EXPECT_EQ(text.out, "File: " + none + "\nTextures: 0\nCanvas height: 0\n\nFile: " + picture +
                          "\nWidth: 3\nHeight: 2\nPixel format: 24-bit\n");
  EXPECT_EQ(text.err, "quarvel-cli: " + missing + ": No such file or directory\n");

  const CliRun json = cli({"info", "--json", two, picture, oddName});
  // All three files load, so the status is 0 and stderr stays empty.
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.err, "");
  // In JSON the quote becomes \" and the backslash becomes \\, so say "hi"\.jam is written as say
  // \"hi\"\\.jam.
  const std::string escapedOdd = dir.path() + "/say \\\"hi\\\"\\\\.jam";
  // JSON mode prints one object per line, one for each file in the given order, with no File: line
  // between them.
  EXPECT_EQ(json.out,
            "{\"format\":1,\"file\":\"" + two + "\",\"textureCount\":2,\"canvasHeight\":4,\"textures\":["
            "{\"index\":0,\"id\":5,\"left\":8,\"top\":1,\"width\":32,\"height\":16,\"flags\":4096,\"offset\":528},"
            "{\"index\":1,\"id\":1791,\"left\":0,\"top\":3,\"width\":256,\"height\":1,\"flags\":65535,\"offset\":1536}]}\n"
            "{\"format\":1,\"file\":\"" + picture +
                "\",\"width\":3,\"height\":2,\"pixelFormat\":\"24-bit\",\"bitsPerPixel\":24,\"encoding\":\"24-bit\"}\n"
            "{\"format\":1,\"file\":\"" + escapedOdd + "\",\"textureCount\":0,\"canvasHeight\":0,\"textures\":[]}\n");
}

TEST_F(CliTest, ResaveWritesTheSameBytes) {
  const std::string in = save("example.jam", samples::makeExample);
  const CliRun run = cli({"resave", in, dir / "copy.jam"});
  EXPECT_EQ(run.exitCode, 0);
  // resave prints nothing on either stream when it succeeds.
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(testing::readBytes(dir / "copy.jam"), testing::readBytes(in));
}

TEST_F(CliTest, FailedResaveLeavesNoPartialFile) {
  const std::string in = save("example.jam", samples::makeExample);
  // The folder listing before the run; afterwards it must be the same, with neither copy.jam nor
  // any leftover temporary file.
  const auto before = testing::listDir(dir.path());
  // The disk fills up after 1000 bytes of the new file.
  const CliRun run = cli({"resave", in, dir / "copy.jam"}, [] { testing::limitFileSize(1000); });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err, "");
  EXPECT_EQ(testing::listDir(dir.path()), before);
}

TEST_F(CliTest, BadArgumentsExitWithTwo) {
  const std::string file = save("none.jam", noTextures);
  // Missing or extra operands, unknown commands and options, and an option given a value, all of
  // which are usage errors.
  const std::vector<std::string> cases[] = {
      {},
      {"bogus"},
      {"info"},
      {"info", "--bogus", file},
      {"info", "--json=yes", file},
      {"info", "-x", file},
      {"--bogus"},
      {"-xV"},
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
    // Usage errors have status 2, apart from the status 1 used for files that fail, and they print
    // nothing on stdout.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quarvel-cli: ", 0), 0u) << run.err;
    // Every usage error ends by pointing to a help command.
    EXPECT_NE(run.err.find("\nTry 'quarvel-cli "), std::string::npos) << run.err;
  }
  // The messages say what is wrong and where the usage is.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } messages[] = {
      {{"info", "--bogus", file}, "quarvel-cli: unknown option '--bogus'\nTry 'quarvel-cli info --help'.\n"},
      {{"info", "--json=yes", file}, "quarvel-cli: option '--json' takes no value\nTry 'quarvel-cli info --help'.\n"},
      {{"info", "-jx", file}, "quarvel-cli: unknown option '-x'\nTry 'quarvel-cli info --help'.\n"},
      {{"resave", file},
       "quarvel-cli: resave: missing operand (usage: quarvel-cli resave [OPTION...] IN OUT)\n"
       "Try 'quarvel-cli resave --help'.\n"},
      {{"fix-black", file, file, file},
       "quarvel-cli: fix-black: too many operands (usage: quarvel-cli fix-black [OPTION...] JAM OUT)\n"
       "Try 'quarvel-cli fix-black --help'.\n"},
      {{"--bogus"}, "quarvel-cli: unknown option '--bogus'\nTry 'quarvel-cli --help'.\n"},
      {{}, "quarvel-cli: no command given\nTry 'quarvel-cli --help'.\n"},
  };
  // The exact texts: the bad option or operand count, the command's usage where it applies, and
  // the help hint for the command or for the program as a whole.
  for (const auto& m : messages) {
    SCOPED_TRACE(::testing::PrintToString(m.args));
    EXPECT_EQ(cli(m.args).err, m.err);
  }
}

// getopt_long's conventions: abbreviated long names, clustered short ones, options anywhere
// among the operands until "--".
TEST_F(CliTest, OptionsFollowTheUsualConventions) {
  // The cut-off stream again; only with the keep option does info succeed, so the option can be
  // checked in each of its spellings.
  const std::string jam = write("cut.jam", Bytes{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00});
  // The output is the same whichever spelling is used: no textures and one canvas row.
  const std::string json = "{\"format\":1,\"file\":\"" + jam + "\",\"textureCount\":0,\"canvasHeight\":1,\"textures\":[]}\n";
  // Long, abbreviated long, clustered short in either order, and options after the file or on both
  // sides of it.
  const std::vector<std::string> cases[] = {
      {"info", "--json", "--keep-damaged", jam},
      {"info", "--js", "--keep", jam},
      {"info", "-jk", jam},
      {"info", "-kj", jam},
      {"info", jam, "-j", "-k"},
      {"info", "-k", jam, "--json"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, json);
  }
}

TEST_F(CliTest, BitmapCommandsRoundTripTheCanvasAndTextures) {
  const std::string jam = save("example.jam", samples::makeExample);
  const Bytes original = testing::readBytes(jam);
  // The upper-case .PNG still selects PNG, as the signature check after the steps shows.
  for (const std::string ext : {".bmp", ".PNG"}) {
    SCOPED_TRACE(ext);
    const std::string canvas = dir / ("cars" + ext), texture = dir / ("5_32x16" + ext);
    const bool png = ext == ".PNG";
    // How info names a file's encoding: PNG files report it, while for a 24-bit bitmap it is just
    // "24-bit".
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
         "{\"format\":1,\"file\":\"" + texture + "\",\"width\":32,\"height\":16,\"pixelFormat\":\"24-bit\",\"bitsPerPixel\":24,\"encoding\":\"" + encoding +
             "\"}\n"},
        {{"import-texture", jam, "4", texture, dir / "texture.jam"}, ""},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.args[0]);
      const CliRun run = cli(step.args);
      EXPECT_EQ(run.exitCode, 0);
      // stdout is compared exactly, so the commands that write a file must print nothing.
      EXPECT_EQ(run.out, step.out);
      EXPECT_EQ(run.err, "");
    }
    // The extension alone decides whether the exported files are PNG or bitmap.
    EXPECT_EQ(hasPngSignature(testing::readBytes(canvas)), png);
    // Importing the canvas and texture 4 just exported gives back the original document byte for
    // byte, in both file formats.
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
  // Each file is read once in text mode and once with --json.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.bytes);
    const CliRun text = cli({"info", path}), json = cli({"info", path, "--json"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, c.text);
    EXPECT_EQ(json.exitCode, 0);
    // substr(1) drops the leading brace of the expected object so that format and file come first:
    // {"width"... becomes "width"..., placed after the file field.
    EXPECT_EQ(json.out, "{\"format\":1,\"file\":\"" + path + "\"," + c.json.substr(1));
  }
}

// Refused bitmaps, unreadable ones, and names that are not regular files (a folder, FIFO or
// device is neither read nor replaced): the message says what is wrong, nothing is written.
TEST_F(CliTest, RefusedOrUnreadableFilesWriteNothing) {
  const std::string jam = save("two.jam", twoTextures);  // canvas 256 x 4; texture 0 is 32 x 16
  // A header claiming 65535 x 65535 pixels, for the picture-size refusal on export.
  const std::string huge = save("huge.jam", hugeTexture);
  // The refusal for more pixels than a picture may hold; 65535 * 65535 is far above the 67108864
  // named in the text.
  const std::string tooLarge =
      "The texture is too large for a picture (65535 x 65535 pixels; at most 67108864 are made).\n";
  // Its texture lies wholly below the canvas, so an import into it is refused.
  const std::string offCanvas = save("off.jam", textureOffCanvas);
  // A bitmap whose format the canvas import refuses.
  const std::string palette = write("palette.bmp", samples::bmpVariants()[2].bytes);
  // Right width for the canvas but one row more than its four, and not the 32 x 16 of texture 0,
  // so both imports refuse it for its size.
  const std::string canvas = write("canvas.bmp", encodeBmp(Bitmap(256, 5, PixelFormat::Rgb24)));
  // Four bytes, too short to be a bitmap.
  const std::string broken = write("broken.bmp", Bytes{'B', 'M', 0, 0});
  const Bytes greyBytes = samples::pngVariant("grey 8-bit").bytes;  // 13 x 6
  const std::string grey = write("grey.png", greyBytes);
  // The first 40 bytes of the grey PNG: enough to be taken for a PNG, but ending early.
  const std::string cutPng = write("cut.png", Bytes(greyBytes.begin(), greyBytes.begin() + 40));
  const std::string out = dir / "out.jam";
  // A folder and a FIFO, for the names that must be neither read nor replaced because they are not
  // regular files.
  const std::string folder = dir / "folder", fifo = dir / "fifo";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"import-canvas", jam, palette, out},
       "quarvel-cli: " + palette + ": Hardware-Graphics must be in 16- or 24-Bit-Format\n"},
      {{"import-canvas", jam, canvas, out},
       "quarvel-cli: " + canvas + ": The bitmap must have the same dimensions as the original image (Width: 256; "
       "Height: 4)!\n"},
      {{"import-texture", jam, "0", canvas, out},
       "quarvel-cli: " + canvas + ": The bitmap must have the same dimensions as the original image (Width: 32; "
       "Height: 16)!\n"},
      // Refused before the picture is read: nothing it held could land on the canvas.
      {{"import-texture", offCanvas, "0", broken, out},
       "quarvel-cli: " + offCanvas + ": The texture lies outside the canvas; nothing was imported.\n"},
      {{"import-canvas", jam, broken, out},
       "quarvel-cli: " + broken + ": Cannot read bitmap. The file is too short for a bitmap.\n"},
      {{"info", broken}, "quarvel-cli: " + broken + ": Cannot read bitmap. The file is too short for a bitmap.\n"},
      {{"import-texture", jam, "0", dir / "missing.bmp", out},
       "quarvel-cli: " + dir / "missing.bmp" + ": No such file or directory\n"},
      {{"export-canvas", jam, dir / "no-such-folder/x.bmp"},
       "quarvel-cli: " + dir / "no-such-folder/x.bmp" + ": Cannot create file. No such file or directory\n"},
      {{"info", folder}, "quarvel-cli: " + folder + ": It is not a regular file.\n"},
      {{"info", fifo}, "quarvel-cli: " + fifo + ": It is not a regular file.\n"},
      {{"info", "/dev/null"}, "quarvel-cli: /dev/null: It is not a regular file.\n"},
      {{"resave", fifo, out}, "quarvel-cli: " + fifo + ": It is not a regular file.\n"},
      {{"resave", jam, fifo}, "quarvel-cli: " + fifo + ": Cannot create file. It is not a regular file.\n"},
      {{"resave", jam, folder}, "quarvel-cli: " + folder + ": Cannot create file. It is not a regular file.\n"},
      {{"import-canvas", jam, grey, out}, "quarvel-cli: " + grey + ": Hardware-Graphics must be in 16- or 24-Bit-Format\n"},
      {{"import-texture", jam, "0", grey, out},
       "quarvel-cli: " + grey + ": The bitmap must have the same dimensions as the original image (Width: 32; "
       "Height: 16)!\n"},
      {{"info", cutPng}, "quarvel-cli: " + cutPng + ": Cannot read PNG image. The file ends early.\n"},
      {{"export-texture", jam, "0", dir / "no-such-folder/x.png"},
       "quarvel-cli: " + dir / "no-such-folder/x.png" + ": Cannot create file. No such file or directory\n"},
      {{"export-texture", huge, "0", dir / "huge.bmp"}, "quarvel-cli: " + dir / "huge.bmp" + ": " + tooLarge},
      {{"export-texture", huge, "0", dir / "huge.png"}, "quarvel-cli: " + dir / "huge.png" + ": " + tooLarge},
  };
  // Each case runs against a fresh listing of dir, so any file left behind by a refused command is
  // caught.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const auto before = testing::listDir(dir.path());
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // An empty expected text would only ask that some message appear.
    if (c.err.empty())
      EXPECT_NE(run.err, "");
    else
      EXPECT_EQ(run.err, c.err);
    // An unchanged listing means no output file and no temporary file were left.
    EXPECT_EQ(testing::listDir(dir.path()), before);
  }
  // resave onto the FIFO was refused without replacing it: the name is still a FIFO.
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CliTest, TextureIndexMustNameATexture) {
  const std::string jam = save("two.jam", twoTextures);
  const struct {
    std::string index, err;
  } cases[] = {
      {"2", "quarvel-cli: " + jam + ": texture index 2 is out of range (the file has 2 textures, 0 to 1)\n"},
      {"-1", "quarvel-cli: " + jam + ": texture index -1 is out of range (the file has 2 textures, 0 to 1)\n"},
      {"99999999999999999999999",
       "quarvel-cli: " + jam + ": texture index 99999999999999999999999 is out of range (the file has 2 textures, 0 to 1)\n"},
      {"x", "quarvel-cli: INDEX must be a texture index (0 or more), not 'x'\n"},
      {"1x", "quarvel-cli: INDEX must be a texture index (0 or more), not '1x'\n"},
      {" 1", "quarvel-cli: INDEX must be a texture index (0 or more), not ' 1'\n"},
      {"", "quarvel-cli: INDEX must be a texture index (0 or more), not ''\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Both commands read the index in the same way; import-texture also needs OUT.
    for (const std::string command : {"export-texture", "import-texture"}) {
      std::vector<std::string> args{command, jam, c.index, dir / "t.bmp"};
      if (command == "import-texture") args.push_back(dir / "out.jam");
      const CliRun run = cli(args);
      // A bad index is a usage error with status 2, whether it does not parse or names no texture.
      EXPECT_EQ(run.exitCode, 2);
      // Each index message is followed by the help hint of the command that was given.
      EXPECT_EQ(run.err, c.err + "Try 'quarvel-cli " + command + " --help'.\n");
    }
  }
  // Only the document is left, so no picture or output file was written for any case.
  EXPECT_EQ(testing::listDir(dir.path()), std::vector<std::string>{"two.jam"});
}

// A picture is written as .bmp or .png; any other extension is refused before anything is read
// or written, and a name without one is a bitmap.
TEST_F(CliTest, PictureNamesNeedABitmapOrPngExtension) {
  const std::string jam = save("two.jam", twoTextures);
  const struct {
    std::string name;
    int exitCode;
    bool png;
  } cases[] = {
      {"out.gif", 2, false}, {"out.jpeg", 2, false}, {"out.bmp.txt", 2, false}, {"canvas", 0, false},
      {"canvas.BMP", 0, false}, {"canvas.Png", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written into the second folder, so each name can be checked for existence on its own.
    const std::string target = output / c.name;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export-canvas", jam, target}, {"export-texture", jam, "0", target}}) {
      const CliRun run = cli(args);
      EXPECT_EQ(run.exitCode, c.exitCode);
      // A refused extension gives status 2, the message and a hint, and no file is made.
      if (c.exitCode != 0) {
        EXPECT_EQ(run.err, "quarvel-cli: " + target +
                               ": A picture is written as .bmp or .png; give the name one of these extensions.\n"
                               "Try 'quarvel-cli " + args[0] + " --help'.\n");
        EXPECT_FALSE(std::filesystem::exists(target));
        continue;
      }
      EXPECT_EQ(run.err, "");
      const Bytes bytes = testing::readBytes(target);
      // Upper- or lower-case .png gives PNG; .BMP or no extension gives a bitmap starting with
      // "BM".
      EXPECT_EQ(hasPngSignature(bytes), c.png);
      if (!c.png) {
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
      }
      // Removed so the next command writes the name anew.
      std::remove(target.c_str());
    }
  }
}

// Output that cannot be written is a failure with a message, not a silent success.
TEST_F(CliTest, WriteErrorOnStandardOutputFails) {
  const std::string jam = save("two.jam", twoTextures);
  // In the child, stdout becomes /dev/full, where every write fails with "No space left on
  // device"; if the redirect cannot be made, the child exits with 126 so the test fails on the
  // status.
  auto toFullDevice = [] {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, 1) < 0) ::_exit(126);
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", jam}, {"info", "--json", jam}, {"--help"}, {"--version"}, {"info", "--help"},
        {"fix-black", jam, dir / "fixed.jam"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = cli(args, toFullDevice);
    EXPECT_EQ(run.exitCode, 1);
    // The program must report the failed write itself instead of exiting 0.
    EXPECT_EQ(run.err, "quarvel-cli: write error: No space left on device\n");
  }
}

TEST_F(CliTest, FailedExportLeavesTheOldFile) {
  const std::string jam = save("example.jam", samples::makeExample);
  // An existing target whose content must survive the failed export.
  const std::string target = write("cars.bmp", Bytes{'o', 'l', 'd'});
  // The disk fills up after 1000 bytes of the new file.
  const CliRun run = cli({"export-canvas", jam, target}, [] { testing::limitFileSize(1000); });
  EXPECT_EQ(run.exitCode, 1);
  // Only part of the message is fixed: it must say the file could not be written.
  EXPECT_NE(run.err.find("Cannot write file"), std::string::npos) << run.err;
  EXPECT_EQ(testing::readBytes(target), (Bytes{'o', 'l', 'd'}));
  // Only the two files that were there remain: no temporary file is left beside the target.
  EXPECT_EQ(testing::listDir(dir.path()), (std::vector<std::string>{"cars.bmp", "example.jam"}));
}

TEST_F(CliTest, FixBlackPrintsTheCountAndSaves) {
  const std::string jam = save("two.jam", twoTextures);  // an all-black canvas of 256 x 4
  const CliRun run = cli({"fix-black", jam, dir / "fixed.jam"});
  EXPECT_EQ(run.exitCode, 0);
  // Every pixel of the all-black 256 x 4 canvas is counted: 256 * 4 = 1024.
  EXPECT_EQ(run.out, "1024 pixels 'fixed'.\n");
  THWJAM fixed(reporter);
  ASSERT_TRUE(fixed.LoadFromFile(dir / "fixed.jam"));
  // Black pixels become 0x080808, checked at both the first and the last canvas pixel.
  EXPECT_EQ(fixed.Canvas->pixel(0, 0), 0x080808u);
  EXPECT_EQ(fixed.Canvas->pixel(255, 3), 0x080808u);

  // A second run finds no black pixels, reports 0 and saves the same bytes.
  const CliRun again = cli({"fix-black", dir / "fixed.jam", dir / "again.jam"});
  EXPECT_EQ(again.out, "0 pixels 'fixed'.\n");
  EXPECT_EQ(testing::readBytes(dir / "again.jam"), testing::readBytes(dir / "fixed.jam"));

  // --json prints the input file and the count as one object, and the saved document is the same
  // as in text mode.
  const CliRun json = cli({"fix-black", "--json", jam, dir / "json.jam"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.out, "{\"file\":\"" + jam + "\",\"fixed\":1024}\n");
  EXPECT_EQ(testing::readBytes(dir / "json.jam"), testing::readBytes(dir / "fixed.jam"));
}

// "--" ends the options, so files whose names start with "-" can be named.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
  // The file is made in dir, and the runs below name it relative to that folder.
  save("-x.jam", twoTextures);
  // The child changes into dir before the program starts, so the bare names resolve there; failing
  // that, it exits with 126.
  auto inDir = [this] {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
  };
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string outStart;
  } cases[] = {
      {{"info", "--", "-x.jam"}, 0, "Textures: 2\n"},
      {{"info", "--json", "--", "-x.jam"}, 0, "{\"format\":1,\"file\":\"-x.jam\",\"textureCount\":2"},
      {{"export-texture", "--", "-x.jam", "-1", "t.bmp"}, 2, ""},  // "-1" is an operand either way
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
  // The resave after "--" wrote -y.jam as an exact copy of -x.jam.
  EXPECT_EQ(testing::readBytes(dir / "-y.jam"), testing::readBytes(dir / "-x.jam"));
}

// Names holding terminal control characters (or bytes of another encoding) never reach the
// terminal raw.
TEST_F(CliTest, ControlCharactersInMessagesAreEscaped) {
  // A name holding escape sequences, a bell, a newline and a byte that is not valid UTF-8.
  const std::string name = dir / "\x1B]0;owned\x07\x1B[31mred\ncaf\xE9.jam";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", name},
       "quarvel-cli: " + dir.path() + "/\\x1B]0;owned\\x07\\x1B[31mred\\ncaf\\xE9.jam: No such file or directory\n"},
      {{"info", "--\x1B[2J"}, "quarvel-cli: unknown option '--\\x1B[2J'\nTry 'quarvel-cli info --help'.\n"},
      {{"\x1B[2J"}, "quarvel-cli: unknown command '\\x1B[2J'\nTry 'quarvel-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = cli(c.args);
    // Each control byte appears as \xHH and the newline as \n, in file names, option names and
    // command names alike.
    EXPECT_EQ(run.err, c.err);
  }
  // A file that loads with a message, kept: the message names the file, escaped.
  testing::writeBytes(name, Bytes{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0x00});
  // Kept with --keep-damaged: the run succeeds but still prints the load message, whose file name
  // must be escaped too.
  const CliRun run = cli({"resave", "--keep-damaged", name, name + ".out"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err,
            "quarvel-cli: " + dir.path() + "/\\x1B]0;owned\\x07\\x1B[31mred\\ncaf\\xE9.jam: Read beyond end of file\n");
}

TEST_F(CliTest, HelpAndVersion) {
  // The long option, its short form and an abbreviation all give the same help.
  for (const char* option : {"--help", "-h", "--he"}) {
    SCOPED_TRACE(option);
    const CliRun help = cli({option});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: quarvel-cli COMMAND", 0), 0u) << help.out;
    // Each command's usage appears on its own line, indented by two spaces.
    for (const char* command : {"info FILE... [--json] [--keep-damaged]", "resave IN OUT", "export-canvas JAM IMAGE",
                                "import-canvas JAM IMAGE OUT", "export-texture JAM INDEX IMAGE",
                                "import-texture JAM INDEX IMAGE OUT", "fix-black JAM OUT [--json]"})
      EXPECT_NE(help.out.find("\n  " + std::string(command)), std::string::npos) << command;
  }
  for (const char* option : {"--version", "-V", "--vers"}) {
    SCOPED_TRACE(option);
    const CliRun version = cli({option});
    EXPECT_EQ(version.exitCode, 0);
    // The version text is the program's name followed by QUARVEL_VERSION.
    EXPECT_EQ(version.out, std::string("quarvel-cli ") + QUARVEL_VERSION + "\n");
  }
}

// COMMAND --help prints that command's usage, whatever else is given.
TEST_F(CliTest, EachCommandHasItsHelp) {
  // Help wins over whatever else is given, such as operands, extra arguments or an abbreviated
  // --h.
  const struct {
    std::vector<std::string> args;
    std::string usage;
  } cases[] = {
      {{"info", "--help"}, "Usage: quarvel-cli info [OPTION...] FILE...\n"},
      {{"info", "x.jam", "-h"}, "Usage: quarvel-cli info [OPTION...] FILE...\n"},
      {{"resave", "--help"}, "Usage: quarvel-cli resave [OPTION...] IN OUT\n"},
      {{"export-texture", "-h", "a", "b", "c", "d"}, "Usage: quarvel-cli export-texture [OPTION...] JAM INDEX IMAGE\n"},
      {{"import-texture", "--h"}, "Usage: quarvel-cli import-texture [OPTION...] JAM INDEX IMAGE OUT\n"},
      {{"fix-black", "--help"}, "Usage: quarvel-cli fix-black [OPTION...] JAM OUT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    // Every command's help lists its -h, --help option.
    EXPECT_NE(run.out.find("  -h, --help"), std::string::npos) << run.out;
  }
  const CliRun info = cli({"info", "--help"});
  // info's help also lists the short forms of its other two options.
  EXPECT_NE(info.out.find("  -j, --json"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("  -k, --keep-damaged"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace quarvel
