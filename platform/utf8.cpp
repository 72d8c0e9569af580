/*
 * Decodes and checks UTF-8 one sequence at a time through sequenceAt, and encodes code points
 * back. decodeUtf8, isUtf8 and escaped all walk the text with sequenceAt, and a byte it rejects is
 * taken alone, so each walk always moves on and picks up again at the next byte. readableText and
 * terminalText both go through escaped and differ only in whether control characters are escaped
 * too, with hex digits in upper case.
 */
#include "platform/utf8.h"

#include <cstddef>

namespace quarvel {

namespace {

// The length of the valid UTF-8 sequence at text[i] and its code point in cp; 0 when the byte
// there does not start one (overlong forms and surrogates are not valid).
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    length = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; its lead byte is then taken alone, and
  // so are the continuation bytes after it.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Indexed by length, this is the smallest code point each length may encode: C0 80 decodes to 0,
  // which is below 0x80, so this overlong form is rejected.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void appendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

std::string escaped(std::string_view text, bool controls) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = sequenceAt(text, i, cp);
    if (length == 0) {
      appendHexByte(out, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    // C1 controls are tested on the code point, so U+0085 (bytes C2 85) comes out as "\xC2\x85"
    // under terminalText and unchanged under readableText.
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (controls && control) {
      if (cp == '\n')
        out += "\\n";
      else if (cp == '\r')
        out += "\\r";
      else if (cp == '\t')
        out += "\\t";
      else
        for (std::size_t k = 0; k < length; ++k) appendHexByte(out, static_cast<unsigned char>(text[i + k]));
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view text, bool& valid) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  valid = true;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = sequenceAt(text, i, cp);
    if (length == 0) {
      valid = false;
      // Byte 0xFF becomes U+DCFF; since sequenceAt never accepts an encoded surrogate, a code
      // point in U+DC80..U+DCFF here always stands for such a byte.
      out.push_back(0xDC00 + static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.push_back(cp);
      i += length;
    }
  }
  return out;
}

bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t length = sequenceAt(text, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string readableText(std::string_view text) { return escaped(text, false); }

std::string terminalText(std::string_view text) { return escaped(text, true); }

}  // namespace quarvel
