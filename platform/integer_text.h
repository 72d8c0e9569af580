// Integers typed by the user, read as the editor's input fields and value prompts read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

// Leading blanks are skipped; then either an optional sign and decimal digits whose value fits a
// signed 32-bit integer, or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X" (up
// to 32 bits, read as a signed 32-bit value). Nothing may follow. Anything else, the empty text
// included, gives nothing.
std::optional<std::int32_t> textToInteger(std::string_view text);

// Only the decimal form: an optional sign and digits, nothing before or after.
std::optional<std::int32_t> decimalToInteger(std::string_view text);

// The message for a text that is not such an integer: '<text>' is not a valid integer value
std::string notAnIntegerMessage(std::string_view text);

}  // namespace quarvel
