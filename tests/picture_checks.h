// Checks shared by the bitmap and PNG codec tests: Qt's own reader as a second opinion on what a
// file holds, pixel-by-pixel comparison and a test picture.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "jam_test_files.h"
#include "image/bitmap.h"

namespace quarvel::testing {

// What Qt's own reader makes of the bytes as a file of the given format ("bmp", "png"); a null
// image when it does not read them.
inline QImage qtRead(const std::vector<std::uint8_t>& bytes, const char* format) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  return reader.read();
}

inline Color qtPixel(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return static_cast<Color>(qRed(c)) | (static_cast<Color>(qGreen(c)) << 8) | (static_cast<Color>(qBlue(c)) << 16);
}

// The first pixel where the two pictures differ, or "" when they show the same colours.
inline std::string firstDifference(const Bitmap& a, const std::function<Color(int, int)>& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b(x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a.pixel(x, y)) +
               " vs " + std::to_string(b(x, y));
  return "";
}

// A picture with every 5-6-5 word's kind of colour: a gradient, noise and the extremes.
inline Bitmap testPicture(int width, int height, PixelFormat format) {
  Bitmap b(width, height, format);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const Color c = (x + y) % 5 == 0 ? (seed >> 8) & 0xFFFFFF : static_cast<Color>(x * 7 % 256) | ((y * 3 % 256) << 8) | (((x ^ y) & 0xFF) << 16);
      b.setPixel(x, y, y == 0 && x == 0 ? 0xFFFFFF : c);
    }
  return b;
}

// Runs body in a forked child whose address space may grow by only 64 MiB beyond what it uses
// at the start, and tells whether it returned true: a reader that allocates what a file merely
// claims fails there.
inline bool runWithLittleMemory(const std::function<bool()>& body) {
  return runInChild([&] {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64 << 20);
    const rlimit limit{room, room};
    return ::setrlimit(RLIMIT_AS, &limit) == 0 && body();
  });
}

}  // namespace quarvel::testing
