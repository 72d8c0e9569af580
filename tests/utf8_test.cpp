// Showing outside text: names in other encodings read sensibly, and nothing printed to a
// terminal can drive it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8.h"

namespace quarvel {
namespace {

// From the cases: readableText keeps valid UTF-8, controls included, and writes each byte of a
// broken or forbidden sequence as a backslash, x and two hex digits. terminalText also escapes C0
// controls, DEL and two-byte C1 controls, using \n, \r and \t for those three. Backslashes and
// quotes pass unchanged in both.
TEST(Utf8, OutsideTextIsShownReadablyAndNeverReachesATerminalAsControls) {
  struct Case {
    std::string text, readable, terminal;
  };
  const std::vector<Case> cases = {
      {"/data/Cars.jam", "/data/Cars.jam", "/data/Cars.jam"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81",
       "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81"},
      {"caf\xE9.jam", "caf\\xE9.jam", "caf\\xE9.jam"},                        // Latin-1
      {"\xC3", "\\xC3", "\\xC3"},                                              // cut sequence
      {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                                // overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},                  // surrogate
      {"a\x1B[31mred\x1B[0m", "a\x1B[31mred\x1B[0m", "a\\x1B[31mred\\x1B[0m"},  // colour codes
      {"line\nbreak\r\ttab", "line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
      {"bell\x07" "del\x7F", "bell\x07" "del\x7F", "bell\\x07del\\x7F"},
      {"csi\xC2\x9B" "2J", "csi\xC2\x9B" "2J", "csi\\xC2\\x9B2J"},                 // C1 control
      {"back\\slash \"quoted\"", "back\\slash \"quoted\"", "back\\slash \"quoted\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readableText(c.text), c.readable);
    EXPECT_EQ(terminalText(c.text), c.terminal);
    // isUtf8 must be true exactly when readableText changed nothing.
    EXPECT_EQ(isUtf8(c.text), c.readable == c.text);
  }
}

// decodeUtf8 maps each byte that is not part of a valid sequence to 0xDC00 plus the byte, per the
// expectation; valid sequences decode as usual, and valid is cleared.
TEST(Utf8, EveryByteStringHasAFaithfulDecoding) {
  const std::string bytes = "a\xE9\xC3\xBC\xFF";
  bool valid = true;
  const std::vector<char32_t> decoded = decodeUtf8(bytes, valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(decoded, (std::vector<char32_t>{U'a', 0xDCE9, 0xFC, 0xDCFF}));
  std::string back;
  for (char32_t cp : decoded) {
    // Values in this range come only from stray bytes, so subtracting 0xDC00 gives each byte back;
    // everything else is encoded again.
    if (cp >= 0xDC80 && cp <= 0xDCFF)
      back += static_cast<char>(cp - 0xDC00);
    else
      appendUtf8(back, cp);
  }
  EXPECT_EQ(back, bytes);
}

}  // namespace
}  // namespace quarvel
