// The hardware JAM document: texture count, canvas height, the table of 32-byte texture
// headers and the canvas picture. It is the only reader and writer of the file format.
//
// File layout (all values little-endian): magic 9999999 (4 bytes), texture count T (2 bytes,
// signed), canvas height H (2 bytes, signed), then a run-length stream (jam/rle.h) that
// decodes to T * 16 header words followed by H * 256 pixel words in 5-6-5.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace quarvel {

constexpr std::int32_t kJamMagic = 9999999;
constexpr int kCanvasWidth = 256;
constexpr int kRowBytes = 512;  // bytes of one canvas row in the file

// One texture header; the opaque bytes travel through unchanged.
struct THWJAM_HEADER {
  std::int32_t Offset = 0;  // byte offset of the top-left pixel: top * 512 + left * 2
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::array<std::uint8_t, 10> Reserved1{};  // bytes 8-17
  std::uint16_t TextureID = 0;
  std::uint16_t Flags = 0;
  std::array<std::uint8_t, 10> Reserved2{};  // bytes 22-31

  static constexpr std::size_t kSize = 32;
  static THWJAM_HEADER fromBytes(const std::uint8_t* bytes);
  void toBytes(std::uint8_t* bytes) const;

  // Position on the canvas; divisions truncate toward zero as everywhere in the editor.
  int left() const { return (Offset % kRowBytes) / 2; }
  int top() const { return Offset / kRowBytes; }
  // The one formula from a position to Offset, for every editor of headers: 32-bit arithmetic
  // that wraps, as the field does, so any left and top give an Offset.
  static std::int32_t offsetOf(std::int64_t left, std::int64_t top) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(top) * static_cast<std::uint32_t>(kRowBytes) +
                                     static_cast<std::uint32_t>(left) * 2u);
  }

  bool operator==(const THWJAM_HEADER&) const = default;
};

using THWJAM_HEADERS = std::vector<THWJAM_HEADER>;

// Where the document shows its error boxes: message boxes in the editor, stderr in the CLI.
class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void showError(const std::string& message) = 0;
};

// Faults the loader raises to its caller instead of showing them.
class JamLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The file ends inside the texture count or the canvas height.
class JamReadError : public JamLoadError {
 public:
  JamReadError() : JamLoadError("Read beyond end of file") {}
};
// Counts that cannot describe a document.
class JamRangeError : public JamLoadError {
 public:
  explicit JamRangeError(const std::string& message = "Range check error") : JamLoadError(message) {}
};

class THWJAM {
 public:
  // An empty document (counts -1, no canvas), to be filled by one LoadFromFile.
  explicit THWJAM(ErrorReporter& reporter);

  std::int16_t CanvasHeight = -1;
  std::int16_t TextureCount = -1;
  std::int32_t Magic = 0;
  THWJAM_HEADERS Headers;
  std::unique_ptr<Bitmap> Canvas;
  std::int32_t DataSize = -1;

  // True when the document is complete and usable (also after a truncated stream, which is
  // reported); false when the file is missing (silently) or unusable (reported; a folder, FIFO
  // or device as "Error: "P" is not a regular file."). Throws JamLoadError for the faults that
  // are raised. Never changes the file, and never waits on a FIFO.
  bool LoadFromFile(const std::string& fileName);

  // The same load from the bytes of a whole file held in memory.
  bool LoadFromBytes(std::span<const std::uint8_t> bytes);

  // Writes the document (writeFileAtomically); the old file is replaced only once the new one is
  // complete. A failure is reported and returns false, leaving any existing file as it was.
  bool SaveToFile(const std::string& fileName) const;

  // The whole file as SaveToFile writes it.
  std::vector<std::uint8_t> encodeFile() const;

 private:
  template <class Source>
  bool loadFrom(Source& src);

  ErrorReporter* reporter_;
};

// The first texture whose rectangle holds the canvas point (x, y), or -1 when none does. Both
// upper bounds count as inside (the column right of a texture and the row below it), as a click
// on the picture has always picked.
int textureAt(const THWJAM& jam, int x, int y);

}  // namespace quarvel
