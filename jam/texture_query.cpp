/*
 * Turns find-bar text into a list of terms and steps through the texture table to the next header
 * that any term matches. parseTextureQuery cuts the text at commas and hands each piece to
 * parseTerm, which trims it, takes off a flag word and then picks a flag term, an ID range or a
 * single ID. One piece that does not parse rejects the whole text. matches tries the terms in
 * order, and nextMatch calls it while walking round the table.
 */
#include "jam/texture_query.h"

#include <cctype>
#include <string>

#include "jam/document_edits.h"
#include "platform/integer_text.h"

namespace quarvel {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<std::uint32_t> number(std::string_view s) {
  const auto value = textToInteger(trimmed(s));
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// "flag" or "flags" (any case) followed by a blank, taken off the front of s.
bool takeFlagWord(std::string_view& s) {
  // "flags" is tried before "flag": otherwise "flags 8" would lose only "flag" and leave "s 8",
  // which is no number.
  for (std::string_view word : {"flags", "flag"}) {
    // At least one character must follow the word, because the blank after it is read at
    // s[word.size()].
    if (s.size() <= word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(s[i])) == word[i];
    if (same && std::isspace(static_cast<unsigned char>(s[word.size()]))) {
      s.remove_prefix(word.size());
      return true;
    }
  }
  return false;
}

std::optional<TextureQuery::Term> parseTerm(std::string_view s) {
  using Term = TextureQuery::Term;
  s = trimmed(s);
  if (takeFlagWord(s)) {
    const auto bits = number(s);
    // A flag term keeps its bits in both low and high; matches reads only low.
    if (!bits || *bits == 0 || *bits > 0xFFFF) return std::nullopt;
    return Term{Term::Kind::Flags, *bits, *bits};
  }
  // A range's dash comes after its first number (a leading one would be a sign).
  if (const auto dash = s.find('-', 1); dash != std::string_view::npos) {
    const auto low = number(s.substr(0, dash)), high = number(s.substr(dash + 1));
    // "5-3" is refused and "7-7" names the single ID 7.
    if (!low || !high || *high < *low) return std::nullopt;
    return Term{Term::Kind::Ids, *low, *high};
  }
  const auto value = number(s);
  if (!value) return std::nullopt;
  // A single number above the highest texture ID cannot name a texture: flag bits.
  if (*value > static_cast<std::uint32_t>(kHighestTextureID)) {
    if (*value > 0xFFFF) return std::nullopt;
    return Term{Term::Kind::Flags, *value, *value};
  }
  return Term{Term::Kind::Ids, *value, *value};
}

}  // namespace

bool TextureQuery::matches(const THWJAM_HEADER& header) const {
  for (const Term& t : terms) {
    // ID ranges include both ends. A flag term needs every one of its bits set, so flag 0x9
    // matches Flags 0xB but not Flags 0x8.
    if (t.kind == Term::Kind::Ids ? header.TextureID >= t.low && header.TextureID <= t.high
                                  : (header.Flags & t.low) == t.low)
      return true;
  }
  return false;
}

std::optional<TextureQuery> parseTextureQuery(std::string_view text) {
  TextureQuery query;
  while (true) {
    const auto comma = text.find(',');
    const auto term = parseTerm(text.substr(0, comma));
    if (!term) return std::nullopt;
    query.terms.push_back(*term);
    // With no comma left, substr(0, npos) above has taken the rest of the text as the last term.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return query;
}

int nextMatch(const THWJAM& jam, const TextureQuery& query, int from, bool backwards) {
  const int n = static_cast<int>(jam.Headers.size());
  if (n == 0) return -1;
  if (from < 0 || from >= n) from = backwards ? 0 : n - 1;  // the first step lands on the end
  for (int step = 1; step <= n; ++step) {
    // The outer "+ n) % n" is needed because % keeps the sign of a negative left side. Forward
    // with n = 5 and from = -1: from becomes 4, so i runs 0, 1, 2, 3, 4. The last step comes back
    // to from itself, so the starting texture is found only when no other texture matches.
    const int i = ((backwards ? from - step : from + step) % n + n) % n;
    if (query.matches(jam.Headers[i])) return i;
  }
  return -1;
}

}  // namespace quarvel
