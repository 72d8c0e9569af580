#include "tools/sample_documents.h"

#include <algorithm>
#include <cmath>

namespace quarvel::samples {

namespace {

// Small deterministic generator, so the committed files can be made again byte for byte.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t state_;
};

Color rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<Color>(std::clamp(v, 0, 255)); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}


using Painter = Color (*)(int x, int y, Random& rnd);

void paint(Bitmap& canvas, int left, int top, int width, int height, Random& rnd, Painter painter) {
  for (int y = top; y < std::min(top + height, canvas.height()); ++y)
    for (int x = left; x < std::min(left + width, canvas.width()); ++x)
      canvas.setPixel(x, y, painter(x - left, y - top, rnd));
}

Color checker(int x, int y, Random&) {
  return ((x / 8 + y / 8) % 2) ? rgb(230, 230, 230) : rgb(40, 40, 160);
}
Color diagonal(int x, int y, Random&) { return rgb(x * 4, y * 4, 128); }
Color asphalt(int, int, Random& rnd) {
  const int v = 70 + rnd.below(40);
  return rgb(v, v, v + 4);
}
Color kerb(int x, int, Random&) { return ((x / 16) % 2) ? rgb(255, 255, 255) : rgb(220, 20, 20); }
Color sky(int, int y, Random&) { return rgb(90 + y, 150 + y, 255); }
Color grass(int x, int y, Random& rnd) {
  // Tyre marks in pure black across the grass.
  if ((y == 20 || y == 21 || y == 40) && x > 10 && x < 110) return 0;
  return rgb(30 + rnd.below(30), 120 + rnd.below(60), 30 + rnd.below(20));
}
Color logo(int x, int y, Random&) {
  if (x == 0 || y == 0 || x == 31 || y == 15) return 0;  // a pure-black border
  return (x / 4 + y / 4) % 2 ? rgb(255, 200, 0) : rgb(255, 120, 0);
}
Color flat(int, int, Random&) { return 0x68B8C8; }

}  // namespace

THWJAM_HEADER header(int left, int top, int width, int height, int id, int flags) {
  THWJAM_HEADER h;
  h.Offset = THWJAM_HEADER::offsetOf(left, top);
  h.Width = static_cast<std::uint16_t>(width);
  h.Height = static_cast<std::uint16_t>(height);
  h.TextureID = static_cast<std::uint16_t>(id);
  h.Flags = static_cast<std::uint16_t>(flags);
  // The bytes the editor does not interpret, as the game's sheets commonly carry them.
  h.Reserved1[8] = 0xFF;
  h.Reserved1[9] = 0xFF;
  h.Reserved2[5] = 0x10;
  h.Reserved2[9] = 0x20;
  return h;
}

void makeEmpty(THWJAM& jam, int textureCount, int canvasHeight) {
  jam.TextureCount = static_cast<std::int16_t>(textureCount);
  jam.CanvasHeight = static_cast<std::int16_t>(canvasHeight);
  jam.Headers.assign(static_cast<std::size_t>(textureCount), THWJAM_HEADER{});
  jam.Canvas = std::make_unique<Bitmap>(kCanvasWidth, canvasHeight, PixelFormat::Rgb24);
}

void makeExample(THWJAM& jam) {
  Random rnd(2026);
  makeEmpty(jam, 0, 128);
  Bitmap& c = *jam.Canvas;
  paint(c, 0, 0, 256, 128, rnd, flat);
  struct Piece {
    int left, top, width, height, id, flags;
    Painter painter;
  };
  const Piece pieces[] = {
      {0, 0, 64, 64, 1, 0x1000, checker},      {64, 0, 64, 64, 2, 0x1008, diagonal},
      {128, 0, 128, 32, 12, 0x1200, asphalt},  {128, 32, 128, 32, 700, 0x1100, kerb},
      {8, 65, 32, 16, 5, 0x1000, logo},        {48, 64, 80, 64, 33, 0x1010, sky},
      {128, 64, 128, 64, 1791, 0x1008, grass},
  };
  for (const Piece& p : pieces) {
    paint(c, p.left, p.top, p.width, p.height, rnd, p.painter);
    jam.Headers.push_back(header(p.left, p.top, p.width, p.height, p.id, p.flags));
  }
  jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
}

void makeLargest(THWJAM& jam) {
  Random rnd(768);
  makeEmpty(jam, 0, 768);
  Bitmap& c = *jam.Canvas;
  // Bands of the kinds of content real sheets hold.
  const Painter bands[] = {asphalt, checker, grass, sky, kerb, diagonal, flat, logo};
  for (int band = 0; band < 12; ++band) paint(c, 0, band * 64, 256, 64, rnd, bands[band % 8]);
  // 1792 textures: a grid of 16 columns of 16 pixels and 112 rows of 6 or 7 pixels.
  for (int i = 0; i < 1792; ++i) {
    const int col = i % 16, row = i / 16;
    const int top = row * 768 / 112, bottom = (row + 1) * 768 / 112;
    jam.Headers.push_back(header(col * 16, top, 16, bottom - top, i, 0x1000 | (i % 3 ? 0x0008 : 0)));
  }
  jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
}

void makeMostTextures(THWJAM& jam) {
  makeLargest(jam);
  for (int i = jam.TextureCount; i < 32767; ++i)
    jam.Headers.push_back(header((i * 8) % 256, (i / 32) % 760, 8, 8, i % 1792, 0x1000));
  jam.TextureCount = static_cast<std::int16_t>(jam.Headers.size());
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fuzzSeeds() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
  CollectingReporter reporter;

  // The example's kinds of content on twelve rows: small enough for the fuzzing target, which
  // passes over files that declare many more words.
  THWJAM example(reporter);
  makeEmpty(example, 0, 12);
  {
    Random rnd(12);
    struct Piece {
      int left, width, id, flags;
      Painter painter;
    };
    const Piece pieces[] = {{0, 64, 1, 0x1000, checker}, {64, 64, 2, 0x1008, diagonal}, {128, 32, 12, 0x1200, asphalt},
                            {160, 32, 700, 0x1100, kerb}, {192, 32, 5, 0x1000, logo},    {224, 32, 1791, 0x1008, grass}};
    for (const Piece& p : pieces) {
      paint(*example.Canvas, p.left, 0, p.width, 12, rnd, p.painter);
      example.Headers.push_back(header(p.left, 0, p.width, 12, p.id, p.flags));
    }
    example.TextureCount = static_cast<std::int16_t>(example.Headers.size());
  }
  const std::vector<std::uint8_t> full = example.encodeFile();
  seeds.emplace_back("example", full);
  seeds.emplace_back("truncated-stream", std::vector<std::uint8_t>(full.begin(), full.begin() + full.size() / 2));
  seeds.emplace_back("truncated-counts", std::vector<std::uint8_t>(full.begin(), full.begin() + 6));
  seeds.emplace_back("magic-only", std::vector<std::uint8_t>{0x7F, 0x96, 0x98});

  THWJAM empty(reporter);
  makeEmpty(empty, 0, 0);
  seeds.emplace_back("empty-document", empty.encodeFile());

  THWJAM one(reporter);
  makeEmpty(one, 1, 1);
  one.Headers[0] = header(0, 0, 16, 1, 3, 0x1000);
  seeds.emplace_back("one-row", one.encodeFile());

  // Every control byte kind the reader accepts, including those the writer never produces.
  seeds.emplace_back("odd-runs", std::vector<std::uint8_t>{0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x01, 0x00,
                                                           0x00, 0x11, 0x22, 0x80, 0x34, 0x12, 0x01, 0x00,
                                                           0x00, 0x82, 0x01, 0x00, 0x02, 0x00, 0x7F, 0xFF, 0xFF});
  seeds.emplace_back("negative-height", std::vector<std::uint8_t>{0x7F, 0x96, 0x98, 0x00, 0x64, 0x00, 0xFF, 0xFF});
  seeds.emplace_back("wrong-magic", std::vector<std::uint8_t>{0x7F, 0x96, 0x98, 0x01, 0x00, 0x00, 0x00, 0x00});
  // A negative texture count that still gives a positive data size: refused after decoding.
  seeds.emplace_back("negative-count", std::vector<std::uint8_t>{0x7F, 0x96, 0x98, 0x00, 0xFF, 0xFF, 0x01, 0x00,
                                                                 0x7F, 0x00, 0x00, 0x7F, 0x00, 0x00});

  // One texture and no canvas: a last literal of 20 words where 16 are wanted, then bytes that
  // are never read.
  std::vector<std::uint8_t> surplus = {0x7F, 0x96, 0x98, 0x00, 0x01, 0x00, 0x00, 0x00, 0x80 + 20};
  for (int k = 0; k < 20; ++k) surplus.insert(surplus.end(), {static_cast<std::uint8_t>(k), 0x10});
  surplus.insert(surplus.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  seeds.emplace_back("surplus-and-trailing", surplus);

  // Many runs of zero length (read, nothing written) in a long stream that ends early.
  std::vector<std::uint8_t> zeroRuns = {0x7F, 0x96, 0x98, 0x00, 0x00, 0x00, 0x02, 0x00};
  for (int k = 0; k < 120; ++k) zeroRuns.insert(zeroRuns.end(), {0x00, 0x34, 0x12});
  zeroRuns.insert(zeroRuns.end(), {0x90, 0x01, 0x02, 0x03});
  seeds.emplace_back("zero-length-runs", zeroRuns);
  return seeds;
}

}  // namespace quarvel::samples
