// UTF-8 as our strings carry it, and making outside text safe to show. File names are the
// system's bytes and need not be UTF-8; what is shown of them must still be readable, and what
// goes to a terminal must never drive it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The code points of text. A byte that does not start a valid UTF-8 sequence becomes the lone
// surrogate U+DC80..U+DCFF (0xDC00 + the byte), so every byte string has a faithful decoding;
// valid is cleared when that happened.
std::vector<char32_t> decodeUtf8(std::string_view text, bool& valid);

bool isUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (a lone surrogate is written as its three bytes).
void appendUtf8(std::string& out, char32_t codePoint);

// The text with every byte that is not valid UTF-8 written as "\xHH", so a file name in another
// encoding shows readably instead of as replacement characters.
std::string readableText(std::string_view text);

// readableText, and every control character (C0, DEL and C1) written as an escape as well:
// "\n", "\r", "\t", else "\xHH" per byte. Everything printed to a terminal goes through this.
std::string terminalText(std::string_view text);

}  // namespace quarvel
