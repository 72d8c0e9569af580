// The run-length code of hardware JAM files: the writer's exact bytes, what the reader accepts,
// and a randomized round trip against a plain transcription of the writer's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jam/rle.h"

namespace quarvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// "03 00 00 81" -> bytes.
Bytes hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
  return out;
}

Words repeated(std::size_t count, std::uint16_t w) { return Words(count, w); }

Words concat(std::initializer_list<Words> parts) {
  Words out;
  for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Decoded {
  Words words;
  rle::DecodeResult result;
  std::size_t bytesRead = 0;
};

Decoded decode(const Bytes& stream, std::size_t wanted) {
  Decoded d;
  d.words.assign(wanted, 0);
  rle::MemorySource src(stream);
  d.result = rle::decode(src, std::span<std::uint16_t>(d.words));
  rle::wordsToHostOrder(d.words);
  d.bytesRead = src.position();
  return d;
}

// The writer's rules written out plainly, one word at a time.
Bytes referenceEncode(const Words& w) {
  Bytes out;
  auto put = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const std::size_t count = w.size();
  std::size_t i = 0;
  while (i < count) {
    std::size_t r = 1;
    while (r < 127 && i + r < count && w[i + r] == w[i]) ++r;
    if (r >= 2) {
      out.push_back(static_cast<std::uint8_t>(r));
      put(w[i]);
      i += r;
      continue;
    }
    std::size_t m = 1;
    for (;;) {
      const std::size_t j = i + m;
      if (m == 127 || j == count || (j + 1 < count && w[j] == w[j + 1])) break;
      ++m;
    }
    out.push_back(static_cast<std::uint8_t>(0x80 + m));
    for (std::size_t k = i; k < i + m; ++k) put(w[k]);
    i += m;
  }
  return out;
}

// Checks what readers may rely on in a written stream; empty when all holds.
std::string invariantViolation(const Bytes& s, const Words& w) {
  std::size_t pos = 0, n = 0;
  const std::size_t count = w.size();
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8)); };
  while (pos < s.size()) {
    const std::uint8_t c = s[pos++];
    const std::string where = " at word " + std::to_string(n);
    if (c == 0x00 || c == 0x01 || c == 0x80) return "control byte " + std::to_string(c) + where;
    if (c > 0x80) {
      const std::size_t m = c - 0x80u;
      if (pos + 2 * m > s.size() || n + m > count) return "literal runs past the end" + where;
      for (std::size_t k = 0; k < m; ++k)
        if (word(pos + 2 * k) != w[n + k]) return "literal holds a wrong word" + where;
      for (std::size_t k = n; k + 1 < n + m; ++k)
        if (w[k] == w[k + 1]) return "literal holds an equal pair" + where;
      const std::size_t end = n + m;
      if (end < count && w[end - 1] == w[end]) return "literal's last word equals the next" + where;
      if (m < 127 && end < count && !(end + 1 < count && w[end] == w[end + 1]))
        return "literal ends early without a pair after it" + where;
      pos += 2 * m;
      n = end;
    } else {
      if (pos + 2 > s.size() || n + c > count) return "repeat runs past the end" + where;
      const std::uint16_t v = word(pos);
      for (std::size_t k = n; k < n + c; ++k)
        if (w[k] != v) return "repeat holds a wrong word" + where;
      if (c < 127 && n + c < count && w[n + c] == v) return "repeat run stops short" + where;
      pos += 2;
      n += c;
    }
  }
  return n == count ? "" : "stream gives " + std::to_string(n) + " words, not " + std::to_string(count);
}

// The writer's exact output for word sequences that show each rule.
TEST(JamRleEncode, WritesTheDocumentedBytes) {
  const Words abab = [] {
    Words w;
    for (int i = 0; i < 300; ++i) w.push_back(i % 2 ? 0xBBBB : 0xAAAA);
    return w;
  }();
  Bytes ababBytes;  // literals of 127, 127 and 46 words
  for (std::size_t start = 0; start < abab.size(); start += 127) {
    const std::size_t m = std::min<std::size_t>(127, abab.size() - start);
    ababBytes.push_back(static_cast<std::uint8_t>(0x80 + m));
    for (std::size_t k = start; k < start + m; ++k) {
      const std::uint8_t b = k % 2 ? 0xBB : 0xAA;
      ababBytes.insert(ababBytes.end(), {b, b});
    }
  }
  ASSERT_EQ(ababBytes.size(), 3 + 2 * 300u);
  ASSERT_EQ(ababBytes[0], 0xFF);
  ASSERT_EQ(ababBytes[255], 0xFF);
  ASSERT_EQ(ababBytes[510], 0x80 + 46);

  const struct {
    const char* name;
    Words words;
    Bytes bytes;
  } cases[] = {
      {"empty", {}, {}},
      {"seven words", {0x0000, 0x0000, 0x0000, 0x1234, 0x5678, 0x5678, 0xABCD},
       hex("03 00 00 81 34 12 02 78 56 81 CD AB")},
      {"one word", {0x4321}, hex("81 21 43")},
      {"two equal at the end", {0x0005, 0x0005}, hex("02 05 00")},
      {"127 equal", repeated(127, 0x1111), hex("7F 11 11")},
      {"128 equal", repeated(128, 0x1111), hex("7F 11 11 81 11 11")},
      {"300 equal", repeated(300, 0x2222), hex("7F 22 22 7F 22 22 2E 22 22")},
      {"128 equal then others", concat({repeated(128, 0x1111), {0x0002, 0x0003}}),
       hex("7F 11 11 83 11 11 02 00 03 00")},
      {"last word after a repeat", {0x0007, 0x0007, 0x0009}, hex("02 07 00 81 09 00")},
      {"last word after a literal", {0x0007, 0x0009}, hex("82 07 00 09 00")},
      {"literal stops before a pair", {0x0001, 0x0002, 0x0003, 0x0003}, hex("82 01 00 02 00 02 03 00")},
      {"A B A B in literals of 127", abab, ababBytes},
      {"full word range", {0xFFFF, 0x0000, 0xFFFF, 0xFFFF}, hex("82 FF FF 00 00 02 FF FF")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rle::encode(c.words), c.bytes);
    const Decoded d = decode(c.bytes, c.words.size());
    EXPECT_EQ(d.words, c.words);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bytesRead, c.bytes.size());
  }
}

TEST(JamRleEncode, AppendsToExistingOutput) {
  Bytes out = {0x7F, 0x96};
  rle::encode(Words{0x0001, 0x0001}, out);
  EXPECT_EQ(out, hex("7F 96 02 01 00"));
}

// Runs the writer never makes: 0x00 (drops its word), 0x80 (128 repeats) and 0x01.
TEST(JamRleDecode, AcceptsEveryControlByte) {
  const Bytes stream = hex("00 11 22  80 34 12  01 00 00  82 01 00 02 00");
  const Words expected = concat({repeated(128, 0x1234), {0x0000, 0x0001, 0x0002}});
  const Decoded d = decode(stream, expected.size());
  EXPECT_EQ(d.words, expected);
  EXPECT_TRUE(d.result.complete);

  // Writing the same words again uses the writer's runs: other bytes, the same words.
  const Bytes again = rle::encode(expected);
  EXPECT_NE(again, stream);
  EXPECT_EQ(again, hex("7F 34 12 84 34 12 00 00 01 00 02 00"));
  EXPECT_EQ(decode(again, expected.size()).words, expected);
}

TEST(JamRleDecode, StopsAtTheFirstRunBoundaryAtOrBeyondTheWantedCount) {
  const struct {
    const char* name;
    Bytes stream;
    std::size_t wanted;
    Words words;
    std::size_t bytesRead;
  } cases[] = {
      // The surplus words of the last run are read and dropped; what follows is not read.
      {"literal reaches past the end", hex("85 01 00 02 00 03 00 04 00 05 00 EE EE"), 3, {1, 2, 3}, 11},
      {"repeat reaches past the end", hex("7F 09 00 EE"), 5, repeated(5, 9), 3},
      {"exact end leaves trailing bytes unread", hex("02 09 00 81 07 00 FF FF"), 3, {9, 9, 7}, 6},
      {"nothing wanted reads nothing", hex("02 09 00"), 0, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(c.stream, c.wanted);
    EXPECT_EQ(d.words, c.words);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.result.produced, c.wanted);
    EXPECT_EQ(d.bytesRead, c.bytesRead);
  }
}

TEST(JamRleDecode, KeepsWhatWasReadWhenTheStreamEndsEarly) {
  const struct {
    const char* name;
    Bytes stream;
    std::size_t produced;
    Words firstWords;
  } cases[] = {
      {"empty stream", {}, 0, {}},
      {"after a run", hex("03 05 00"), 3, {5, 5, 5}},
      {"inside a repeat's word", hex("02 05 00 04 05"), 2, {5, 5}},
      {"inside a literal, at a word boundary", hex("84 11 11 22 22"), 2, {0x1111, 0x2222}},
      {"inside a literal, within a word", hex("84 11 11 22 22 33"), 2, {0x1111, 0x2222}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t wanted = 10;
    const Decoded d = decode(c.stream, wanted);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.result.produced, c.produced);
    EXPECT_EQ(Words(d.words.begin(), d.words.begin() + static_cast<std::ptrdiff_t>(c.firstWords.size())),
              c.firstWords);
    // Words after the last whole one read stay zero (a half word read is not counted).
    for (std::size_t k = c.produced + 1; k < wanted; ++k) EXPECT_EQ(d.words[k], 0) << "word " << k;
  }
}

// Long streams go through the decoder's block-wise path, which writes ahead of the words it
// has produced; a stream that then ends must still leave zeros after the decoded part.
TEST(JamRleDecode, LeavesZerosAfterACutInALongStream) {
  Bytes zeroLengthRuns;  // each writes nothing, but is read
  for (int k = 0; k < 200; ++k) zeroLengthRuns.insert(zeroLengthRuns.end(), {0x00, 0x34, 0x12});
  const Decoded d = decode(zeroLengthRuns, 300);
  EXPECT_FALSE(d.result.complete);
  EXPECT_EQ(d.result.produced, 0u);
  EXPECT_EQ(d.words, Words(300, 0));

  Bytes longLiterals;  // literals of 127 words, then the file ends
  for (int k = 0; k < 4; ++k) {
    longLiterals.push_back(0xFF);
    for (int j = 0; j < 127; ++j) longLiterals.insert(longLiterals.end(), {0x11, 0x22});
  }
  const Decoded cut = decode(longLiterals, 1000);
  EXPECT_FALSE(cut.result.complete);
  EXPECT_EQ(cut.result.produced, 4 * 127u);
  EXPECT_EQ(Words(cut.words.begin(), cut.words.begin() + 4 * 127), Words(4 * 127, 0x2211));
  EXPECT_EQ(Words(cut.words.begin() + 4 * 127, cut.words.end()), Words(1000 - 4 * 127, 0));
}

// The writer compares words eight at a time: runs and literals that end at every place in a
// block, at the 127-word limit and at every distance from the end of the data come out as the
// plain rules write them.
TEST(JamRleEncode, MatchesThePlainRulesAtEveryBlockPosition) {
  const std::size_t lengths[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  15,  16,  17,  23,  24,  25,
                                 31, 32, 33, 63, 64, 65, 119, 120, 121, 126, 127, 128, 129, 135, 136, 254, 255, 256};
  // Words with no equal neighbours, none equal to the run's 0x0007.
  auto distinct = [](std::size_t n, std::uint16_t from) {
    Words w;
    for (std::size_t k = 0; k < n; ++k) w.push_back(static_cast<std::uint16_t>(from + k));
    return w;
  };
  const struct {
    const char* name;
    Words words;
  } tails[] = {
      {"nothing", {}},
      {"one other word", {0x0009}},
      {"the same word once more after another", {0x0009, 0x0007}},
      {"a pair", {0x0009, 0x0009}},
      {"a short literal", distinct(3, 0x0100)},
      {"a literal then a pair", concat({distinct(5, 0x0200), {0x0009, 0x0009}})},
  };
  for (std::size_t lead = 0; lead <= 9; ++lead) {
    for (const std::size_t length : lengths) {
      for (const auto& tail : tails) {
        for (const bool run : {true, false}) {
          // A literal in front shifts the body against the blocks; the body is a run of
          // equal words or a literal of distinct ones.
          const Words words =
              concat({distinct(lead, 0x1000), run ? repeated(length, 0x0007) : distinct(length, 0x2000), tail.words});
          SCOPED_TRACE(std::string(run ? "run" : "literal") + " of " + std::to_string(length) + " after " +
                       std::to_string(lead) + " words, then " + tail.name);
          ASSERT_EQ(rle::encode(words), referenceEncode(words));
        }
      }
    }
  }

  // A literal of distinct words broken by its first pair at each place up to past the limit.
  for (std::size_t at = 1; at <= 140; ++at) {
    Words words = distinct(160, 0x3000);
    words[at] = words[at - 1];
    SCOPED_TRACE("pair at word " + std::to_string(at - 1));
    ASSERT_EQ(rle::encode(words), referenceEncode(words));
  }
}

// Word sequences of runs, noise and alternating patterns: the writer matches its rules word
// for word, keeps its promises to readers, and the reader gives back exactly the words.
TEST(JamRleRoundTrip, RandomSequencesMatchTheRulesAndComeBackUnchanged) {
  std::mt19937 rng(20260);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 600; ++round) {
    Words w;
    const std::uint32_t alphabet = round % 3 == 0 ? 3 : (round % 3 == 1 ? 17 : 65536);
    const std::size_t target = below(4) == 0 ? below(8) : below(3000);
    while (w.size() < target) {
      const auto value = static_cast<std::uint16_t>(below(alphabet));
      switch (below(4)) {
        case 0:  // a run, sometimes just over a multiple of 127
          w.insert(w.end(), below(3) == 0 ? 127 * (1 + below(2)) + below(3) : 1 + below(300), value);
          break;
        case 1:  // noise
          for (std::uint32_t k = below(400); k > 0; --k) w.push_back(static_cast<std::uint16_t>(below(alphabet)));
          break;
        case 2: {  // A B A B ...
          const auto other = static_cast<std::uint16_t>(value + 1);
          for (std::uint32_t k = below(300); k > 0; --k) w.push_back(k % 2 ? value : other);
          break;
        }
        default:  // pairs and single words mixed
          for (std::uint32_t k = below(50); k > 0; --k) w.insert(w.end(), 1 + below(2), static_cast<std::uint16_t>(below(alphabet)));
      }
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(w.size()) + " words");

    const Bytes stream = rle::encode(w);
    ASSERT_EQ(stream, referenceEncode(w));
    ASSERT_EQ(invariantViolation(stream, w), "");
    const Decoded d = decode(stream, w.size());
    ASSERT_EQ(d.words, w);
    ASSERT_TRUE(d.result.complete);
    ASSERT_EQ(d.bytesRead, stream.size());

    // The same stream cut anywhere: the words before the cut, zeros after it (the word at
    // the cut may hold the one byte of it that was read).
    if (stream.empty()) continue;
    const std::size_t cutAt = below(static_cast<std::uint32_t>(stream.size()));
    const Decoded part = decode(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cutAt)), w.size());
    ASSERT_FALSE(part.result.complete);
    const std::size_t p = part.result.produced;
    ASSERT_LT(p, w.size());
    ASSERT_TRUE(std::equal(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(p), part.words.begin()));
    ASSERT_TRUE(part.words[p] == 0 || part.words[p] == (w[p] & 0xFF)) << "cut at byte " << cutAt;
    ASSERT_TRUE(std::all_of(part.words.begin() + static_cast<std::ptrdiff_t>(p) + 1, part.words.end(),
                            [](std::uint16_t x) { return x == 0; }))
        << "cut at byte " << cutAt;
  }
}

}  // namespace
}  // namespace quarvel
