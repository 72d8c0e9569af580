/*
 * Parses integers typed by the user. textToInteger skips leading blanks, then sends a text with a
 * hex prefix to its own digit loop and anything else to decimalToInteger. notAnIntegerMessage
 * builds the matching error text.
 */
#include "platform/integer_text.h"

namespace quarvel {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character, which ends the
// parse with nothing.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> textToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);

  std::size_t hexStart = 0;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
    hexStart = 1;
  else if (text.starts_with("0x") || text.starts_with("0X"))
    hexStart = 2;
  if (hexStart > 0) {
    if (text.size() == hexStart) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t k = hexStart; k < text.size(); ++k) {
      const int d = hexDigit(text[k]);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(d);
      // Checked after each digit, so a ninth significant digit fails at once and the 64-bit sum
      // cannot overflow: "$100000000" gives nothing.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // Eight hex digits cover the whole 32 bits: $FFFFFFFF is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  return decimalToInteger(text);
}

std::optional<std::int32_t> decimalToInteger(std::string_view text) {
  std::size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) k = 1;
  if (k == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    value = value * 10 + (text[k] - '0');
    // The cap is 2147483648, not 2147483647, so "-2147483648" gets through. The check after the
    // sign is applied then rejects "2147483648" without a minus.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string notAnIntegerMessage(std::string_view text) {
  // Appended, not "'" + string: GCC 12 warns falsely (-Wrestrict) on that form at -O3.
  std::string message = "'";
  message += text;
  message += "' is not a valid integer value";
  return message;
}

}  // namespace quarvel
