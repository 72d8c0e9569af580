// quarvel-cli's unpack and pack as a user runs them: round trips through the built program, the
// exit status and message of every refusal, and no output file (or the old one untouched) when
// a command fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jam/dither.h"
#include "jam/hwjam.h"
#include "jam/sheet_folder.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using testing::Bytes;

using CliRun = testing::ProgramRun;

class CliSheetTest : public ::testing::Test {
 protected:
  // Runs the built program named by QUARVEL_CLI_PATH with these arguments, handing
  // testing::runProgram the logs folder; the result holds the exit code, stdout and stderr checked
  // below.
  CliRun cli(const std::vector<std::string>& args) { return testing::runProgram(QUARVEL_CLI_PATH, args, logs.path()); }

  // Builds the sample document in-process and saves it into the temp folder, so every test starts
  // from a known file; EXPECT_TRUE marks a failed save but the path is still returned.
  std::string example() {
    THWJAM jam(reporter);
    samples::makeExample(jam);
    const std::string path = dir / "example.jam";
    EXPECT_TRUE(jam.SaveToFile(path));
    return path;
  }

  testing::TempDir dir, logs;
  samples::CollectingReporter reporter;
};

// pack's bytes are compared with resave's output, not with the example file itself, so what is
// checked is that unpack and pack lose nothing that a plain load and save would keep.
TEST_F(CliSheetTest, UnpackThenPackRebuildsTheResavedFile) {
  const std::string jam = example(), folder = dir / "parts", resaved = dir / "resaved.jam", out = dir / "out.jam";
  // The resaved copy is the reference that the packed file must match byte for byte.
  ASSERT_EQ(cli({"resave", jam, resaved}).exitCode, 0);
  const CliRun unpack = cli({"unpack", jam, folder});
  EXPECT_EQ(unpack.exitCode, 0) << unpack.err;
  EXPECT_EQ(unpack.err, "");
  // The folder holds at least this picture, under this exact name, beside sheet.json.
  EXPECT_TRUE(std::filesystem::exists(folder + "/0006-id1791.png"));
  const CliRun pack = cli({"pack", folder, out});
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.out, "");
  EXPECT_EQ(testing::readBytes(out), testing::readBytes(resaved));

  // Repacked and dithered: a sheet of the packed rows, reported on stdout.
  const CliRun repack = cli({"pack", "--repack", "--dither", folder, dir / "repacked.jam"});
  EXPECT_EQ(repack.exitCode, 0) << repack.err;
  // rfind with position 0 is a starts-with test: it returns 0 only when stdout begins with the
  // prefix.
  EXPECT_EQ(repack.out.rfind("7 textures packed into ", 0), 0u) << repack.out;
  THWJAM again(reporter);
  ASSERT_TRUE(again.LoadFromFile(dir / "repacked.jam"));
  // Repacking may move the textures, but all seven must still be in the written file.
  EXPECT_EQ(again.TextureCount, 7);
}

TEST_F(CliSheetTest, FailuresWriteNothing) {
  const std::string jam = example(), folder = dir / "parts";
  ASSERT_EQ(cli({"unpack", jam, folder}).exitCode, 0);
  // A cut-off file: the loader warns, so unpack stops unless told to go on.
  Bytes cut = testing::readBytes(jam);
  // Half of the file stays, so the loader runs out of bytes partway through.
  cut.resize(cut.size() / 2);
  testing::writeBytes(dir / "cut.jam", cut);

  const struct {
    const char* name;
    std::vector<std::string> args;
    // Edits the freshly unpacked folder before the command runs; nullptr runs the command on the
    // folder as unpacked.
    void (*prepare)(const std::string& folder);
    int exitCode;
    std::string err;       // the start of stderr; "{F}" stands for the folder
    std::string produced;  // the output that must not appear
  } cases[] = {
      {"damaged sheet.json", {"pack", "{F}", "{D}/out.jam"},
       [](const std::string& f) {
         std::string text;
         const Bytes b = testing::readBytes(f + "/sheet.json");
         text.assign(b.begin(), b.end());
         // The 11 characters are exactly "width": 64; only the first match is changed. If the text
         // were absent, find would give npos and replace would throw std::out_of_range.
         text.replace(text.find("\"width\": 64"), 11, "\"width\": -64");
         testing::writeBytes(f + "/sheet.json", Bytes(text.begin(), text.end()));
       },
       1, "quarvel-cli: {F}/sheet.json:10: texture 0, \"width\": -64 is not from 0 to 65535\n", "{D}/out.jam"},
      {"picture too wide", {"pack", "{F}", "{D}/out.jam"},
       [](const std::string& f) {
         // With sheet.json and canvas.png gone, pack must work from the pictures left in the
         // folder, among them one 300 pixels wide, wider than a 256-pixel sheet.
         std::filesystem::remove(f + "/sheet.json");
         std::filesystem::remove(f + "/canvas.png");
         saveBitmapFile(f + "/wide.png", Bitmap(300, 4, PixelFormat::Rgb24));
       },
       1, "quarvel-cli: {F}/wide.png: The picture is 300 pixels wide; a sheet is 256 pixels wide.\n", "{D}/out.jam"},
      {"cut-off file", {"unpack", "{D}/cut.jam", "{D}/from-cut"}, nullptr, 1,
       "quarvel-cli: {D}/cut.jam: Read beyond end of file\nquarvel-cli: {D}/cut.jam: damaged; nothing written",
       "{D}/from-cut"},
      {"no such folder", {"pack", "{D}/nothing", "{D}/out.jam"}, nullptr, 1, "quarvel-cli: {D}/nothing: The folder cannot be read",
       "{D}/out.jam"},
      {"missing operand", {"pack", "{F}"}, nullptr, 2, "quarvel-cli: pack needs DIR and OUT\nTry 'quarvel-cli pack --help'.\n",
       "{D}/out.jam"},
      {"unknown option", {"unpack", "--fast", "{D}/cut.jam", "{D}/x"}, nullptr, 2, "quarvel-cli: unknown option '--fast'\n",
       "{D}/x"},
  };
  // Replaces every {F} with the unpacked folder and every {D} with the temp folder; the inner loop
  // searches again after each replacement until no key is left.
  const auto expand = [&](std::string s) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{F}", folder}, {"{D}", dir.path()}})
      for (std::size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    return s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new unpack, so one case's edits never reach the next.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(cli({"unpack", jam, folder}).exitCode, 0);
    if (c.prepare) c.prepare(folder);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a));
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Only the start of stderr is fixed, so further lines after the expected text are allowed.
    EXPECT_EQ(run.err.rfind(expand(c.err), 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(expand(c.produced)));
  }

  // An output that was there stays as it was; --keep-damaged goes on with the cut file.
  testing::writeBytes(dir / "out.jam", Bytes{1, 2, 3});
  // Recreates the "picture too wide" failure, this time with an out.jam already in place.
  saveBitmapFile(folder + "/wide.png", Bitmap(300, 4, PixelFormat::Rgb24));
  std::filesystem::remove(folder + "/sheet.json");
  EXPECT_EQ(cli({"pack", folder, dir / "out.jam"}).exitCode, 1);
  EXPECT_EQ(testing::readBytes(dir / "out.jam"), (Bytes{1, 2, 3}));
  // The same cut file that failed above unpacks with status 0 once --keep-damaged is given, and
  // its sheet.json is written.
  EXPECT_EQ(cli({"unpack", "--keep-damaged", dir / "cut.jam", dir / "from-cut"}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "from-cut/sheet.json"));
}

TEST_F(CliSheetTest, DitherReachesBothImports) {
  THWJAM jam(reporter);
  // Texture 0 must cover the whole 256 x 16 canvas, since both commands below are checked over
  // every canvas pixel against the same expected picture.
  samples::makeEmpty(jam, 1, 16);
  jam.Headers[0] = samples::header(0, 0, 256, 16, 1, 0);
  const std::string sheet = dir / "flat.jam", picture = dir / "gradient.png";
  ASSERT_TRUE(jam.SaveToFile(sheet));
  Bitmap gradient(256, 16, PixelFormat::Rgb24);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 256; ++x) gradient.setPixel(x, y, static_cast<Color>(x / 3) * 0x010101u);
  saveBitmapFile(picture, gradient);
  // The expected dithered result is computed in this process with the same ditherTo565 the program
  // is expected to use.
  const Bitmap dithered = ditherTo565(gradient);

  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"import-canvas", sheet, picture}, std::vector<std::string>{"import-texture", sheet, "0", picture}}) {
    SCOPED_TRACE(command[0]);
    for (bool dither : {false, true}) {
      std::vector<std::string> args = command;
      // --dither goes right after the command name, before the operands.
      if (dither) args.insert(args.begin() + 1, "--dither");
      args.push_back(dir / "out.jam");
      ASSERT_EQ(cli(args).exitCode, 0);
      THWJAM out(reporter);
      ASSERT_TRUE(out.LoadFromFile(dir / "out.jam"));
      const Bitmap& expected = dither ? dithered : gradient;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(ColorTo565(out.Canvas->pixel(x, y)), ColorTo565(expected.pixel(x, y))) << dither << " " << x << "," << y;
    }
  }
}

TEST_F(CliSheetTest, CommandsExplainThemselves) {
  for (const char* command : {"unpack", "pack"}) {
    const CliRun run = cli({command, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind(std::string("Usage: quarvel-cli ") + command + " ", 0), 0u) << run.out;
  }
  const CliRun help = cli({"--help"});
  // The main help must list pack's usage with its options and describe --dither on a line of its
  // own.
  EXPECT_NE(help.out.find("  pack [--repack] [--dither] DIR OUT"), std::string::npos);
  EXPECT_NE(help.out.find("  --dither"), std::string::npos);
}

}  // namespace
}  // namespace quarvel
