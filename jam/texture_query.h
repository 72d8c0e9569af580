// Finding textures by what the user types into the find bar: texture IDs, ranges of IDs and
// flag bits. Numbers are read as the tree's value prompts read them (decimal, or hexadecimal
// after "$", "x" or "0x").
//
//   42          the texture ID 42
//   100-200     IDs 100 to 200, both included
//   flag 0x8    textures with flag bit 0x8 set (all bits of the value, "flags" also works)
//   0x1000      a single number above the highest texture ID can name no texture, so it is
//               read as flag bits
//   5, 7-9      any of several, separated by commas
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "jam/hwjam.h"

namespace quarvel {

struct TextureQuery {
  struct Term {
    enum class Kind { Ids, Flags } kind = Kind::Ids;
    std::uint32_t low = 0;   // Ids: the range; Flags: the bits in low
    std::uint32_t high = 0;
    bool operator==(const Term&) const = default;
  };
  std::vector<Term> terms;

  bool matches(const THWJAM_HEADER& header) const;
  bool operator==(const TextureQuery&) const = default;
};

// The query the text means, or nothing when it is not one (empty, a word, a negative number, a
// range whose end lies below its start, flags of 0 or above 16 bits).
std::optional<TextureQuery> parseTextureQuery(std::string_view text);

// The next texture after `from` (or before it, backwards) that matches, going round the end of
// the table; `from` -1 starts at the first (or the last). -1 when none matches.
int nextMatch(const THWJAM& jam, const TextureQuery& query, int from, bool backwards = false);

}  // namespace quarvel
