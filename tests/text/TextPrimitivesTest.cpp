/*
 * Tests the text primitives the program builds on, where text is held as GB18030 bytes: searching
 * that respects two-byte characters, one-based substrings, reading a leading integer with
 * full-width digits, splitting on "<br>", joining with a full-width comma, a search pattern with
 * letters folded, and conversion between UTF-8 and GB18030 both ways. Most tests walk a table of
 * cases and name the failing input in each message. Two compare against a plain reference on
 * random inputs from a fixed seed, so any failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <map>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "text/Encoding.h"
#include "text/Text.h"

namespace quorvane::text {
namespace {

// Full-width digits as two-byte codes, used by the IntegerValue cases to show that such digits
// count as digits.
const Text kFullWidthOne = "\xA3\xB1";  // "１"
const Text kFullWidthTwo = "\xA3\xB2";  // "２"

// Find matches only at character starts, FindBytes at any byte; both fold A to Z, count from 1 and
// answer -1 when nothing is found or the marker is empty.
TEST(Find, CountsBytesFromOneAndNeverStartsInsideACharacter) {
  const struct {
    std::string text;
    std::string marker;
    int find;
    int findBytes;
  } cases[] = {
      {"abc", "a", 1, 1},
      {"abc", "C", 3, 3},
      {"ABC", "bc", 2, 2},
      {"\xD6\xD0\xCE\xC4x", "x", 5, 5},         // positions count bytes, not characters
      {"\xD6\xD0\xCE\xC4", "\xCE\xC4", 3, 3},   // a two-byte marker
      {"\xD6\xD0\xCE\xC4", "\xD0\xCE", -1, 2},  // spans two characters: only a byte search sees it
      {"\xC1\x61", "\xE1\x61", -1, -1},         // only A to Z fold, never the bytes of a character
      {"\xB0"
       "ab",
       "ab", -1, 2},  // "a" is the second byte of a character
      {"xab", "ab", 2, 2},
      {"abab", "ab", 1, 1},
      {"ab", "abc", -1, -1},
      {"", "a", -1, -1},
      {"abc", "", -1, -1},
      {"a\xB0", "\xB0", 2, 2},  // a lead byte that ends the text is a character of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.text, c.marker), c.find) << "Find in \"" << c.text << "\" of \"" << c.marker << "\"";
    EXPECT_EQ(FindBytes(c.text, c.marker), c.findBytes)
        << "FindBytes in \"" << c.text << "\" of \"" << c.marker << "\"";
  }
}

// Mid takes a one-based start and a count: a start below 1 or past the end, or a count of zero or
// less, gives empty text, and a count past the end stops at the end; the LLONG_MAX cases check
// that starts and counts at the top of the range still give these answers.
TEST(Mid, GivesNothingOutsideTheText) {
  const struct {
    long long start;
    long long count;
    std::string mid;
  } cases[] = {
      {1, 3, "abc"}, {2, 1, "b"}, {3, 5, "c"}, {1, LLONG_MAX, "abc"}, {4, 1, ""},
      {0, 2, ""},    {-1, 5, ""}, {2, 0, ""},  {2, -1, ""},           {LLONG_MAX, 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Mid("abc", c.start, c.count), c.mid) << c.start << ", " << c.count;
  EXPECT_EQ(Mid("", 1, 1), "");
  // Length counts bytes, so a two-byte character and "a" give 3.
  EXPECT_EQ(Length("\xD6\xD0"
                   "a"),
            3);
}

// IntegerValue skips blanks (CR and LF among them, and the full-width blank), takes one sign only
// when a digit follows at once, then reads ASCII and full-width digits alike up to the first other
// byte; no digits gives 0. Fifteen nines already read as kIntegerLimit while fourteen read as
// themselves, and longer runs are held at plus or minus kIntegerLimit.
TEST(IntegerValue, ReadsTheLeadingNumber) {
  const struct {
    std::string text;
    long long value;
  } cases[] = {
      {"12", 12},
      {"  \t12", 12},
      {"\r\n7", 7},
      {"-7", -7},
      {"+5", 5},
      {"12abc", 12},
      {"1 2", 1},
      {"007", 7},
      {kFullWidthOne + kFullWidthTwo, 12},
      {"1" + kFullWidthTwo + "3", 123},
      {"\xA1\xA1" + kFullWidthOne, 1},   // full-width blank
      {"\xA3\xAD" + kFullWidthTwo, -2},  // full-width minus
      {"\xA3\xAB"
       "4",
       4},  // full-width plus
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"- 5", 0},
      {"--5", 0},
      {"\xA3\xC1"
       "5",
       0},  // a full-width letter is no digit
      {"99999999999999999999", kIntegerLimit},
      {"-99999999999999999999", -kIntegerLimit},
      {"999999999999999", kIntegerLimit},
      {"99999999999999", 99999999999999},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerValue(c.text), c.value) << "\"" << c.text << "\"";
}

// LinesFromBr writes each piece of SplitOnBr followed by CRLF, so an empty text gives no lines and
// "<br>" alone gives one empty line.
TEST(SplitOnBr, KeepsEmptyPiecesExceptAfterTheLastMarker) {
  const struct {
    std::string text;
    std::vector<Text> pieces;
    std::string lines;
  } cases[] = {
      {"a<br><br>b", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"a<br>", {"a"}, "a\r\n"},
      {"<br>", {""}, "\r\n"},
      {"<BR>", {"<BR>"}, "<BR>\r\n"},  // the marker is exact bytes
      {"", {}, ""},
      {"a", {"a"}, "a\r\n"},
      {"\xD6\xD0<br>\xCE\xC4", {"\xD6\xD0", "\xCE\xC4"}, "\xD6\xD0\r\n\xCE\xC4\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitOnBr(c.text), c.pieces) << "\"" << c.text << "\"";
    EXPECT_EQ(LinesFromBr(c.text), c.lines) << "\"" << c.text << "\"";
  }
}

// A trailing empty entry still gets a comma in front of it, so "a", "b", "" ends in a comma.
TEST(JoinWithComma, PutsTheFullWidthCommaBetweenEntriesOnly) {
  const Text comma = "\xA3\xAC";
  EXPECT_EQ(JoinWithComma({}), "");
  EXPECT_EQ(JoinWithComma({"a"}), "a");
  EXPECT_EQ(JoinWithComma({"a", "b", ""}), "a" + comma + "b" + comma);
  EXPECT_EQ(JoinWithComma({Gbk("作者")}), Gbk("作者"));
}

// Unlike Find, FindIn answers a zero-based byte offset, or npos; searching begins at from, and a
// start past the end or an empty marker gives npos.
TEST(FoldedPattern, FindsTheFirstOccurrenceFromAPlaceWithLettersFoldedOnBothSides) {
  constexpr size_t kNone = std::string_view::npos;
  const struct {
    std::string marker;
    std::string text;
    size_t from;
    size_t at;
  } cases[] = {
      {"<div class=\"x\">", "<div><DIV CLASS=\"X\">", 0, 5},
      {"abc", "abc", 0, 0},
      {"abc", "xxABC", 0, 2},
      {"abc", "abcabc", 1, 3},
      {"abc", "abcabc", 4, kNone},
      {"aab", "aaab", 0, 1},  // a partial match just before the real one
      {"ab", "a", 0, kNone},
      {"ab", "ab", 3, kNone},
      {"", "abc", 0, kNone},
      {"\xE1", "\xC1\xE1", 0, 1},  // only A to Z fold
      {"[z]", "[Z][z]", 0, 0},
      {"Z", "az@Z", 2, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldedPattern(c.marker).FindIn(c.text, c.from), c.at) << c.marker << " in " << c.text;
  }
}

TEST(FoldedPattern, AgreesWithAPlainReadingOnLongTexts) {
  // Few distinct bytes, among them pairs that differ only in bit 0x20 without being letters, so that
  // near misses and occurrences at every offset from a block of sixteen come up often.
  const std::string alphabet = "aAbB<\x1C@`z[{";
  std::mt19937 random(11);
  const auto draw = [&](size_t length) {
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    return bytes;
  };
  // The reference fold: only A to Z gain 0x20, so "@" and "`" stay apart.
  const auto fold = [](std::string bytes) {
    for (char& byte : bytes) byte = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 0x20) : byte;
    return bytes;
  };
  // from goes up to one past the text's size, so a start at the end and a start beyond it are both
  // tried.
  for (int trial = 0; trial < 3000; ++trial) {
    const std::string marker = draw(1 + random() % 5);
    const std::string text = draw(random() % 120);
    const size_t from = random() % (text.size() + 2);
    const std::string foldedText = fold(text);
    const size_t expected = from > text.size() ? std::string::npos : foldedText.find(fold(marker), from);
    // ASSERT stops at the first disagreement, so one bad case does not print thousands of
    // failures.
    ASSERT_EQ(FoldedPattern(marker).FindIn(text, from), expected)
        << marker << " in " << text << " from " << from;
  }
}

// One invalid sequence anywhere, be it a stray continuation byte, an overlong form, a cut-off
// character, a surrogate or a five-byte form, empties the whole result even after valid text; the
// lenient form drops the bad byte instead.
TEST(Utf8ToGbk, RefusesAnyInvalidUtf8AsAWhole) {
  for (const std::string bad : {"ok\xFF", "\x80", "\xC0\xAF", "\xE4\xB8", "\xED\xA0\x80",
                                "\xF8\x88\x80\x80\x80", "\xE4\xB8\xAD\xE6"}) {
    EXPECT_EQ(Utf8ToGbk(bad), "") << "invalid UTF-8 was converted";
  }
  EXPECT_EQ(Utf8ToGbk("a\xE2\x82\xAC"), "a\xA2\xE3");  // the euro sign has a GBK code
  EXPECT_EQ(Utf8ToGbkLenient("a\xFF"
                             "b"),
            "ab");
}

TEST(GbkToUtf8, LongTextsComeOutWholeHoweverMuchTheyGrow) {
  // Outputs of one and a half, two and three times their input's size, and a few bytes of each kind.
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    std::string gbkPiece;
    std::string utf8Piece;
  } cases[] = {
      {"\xD6\xD0", "中"},
      {"\x81\x30\x81\x30", "\xC2\x80"},  // a four-byte GB18030 code
      {"\xFF", replacement},
      {"a\xFF\xD6\xD0", "a" + replacement + "中"},
  };
  for (const auto& c : cases) {
    for (int count : {1, 3, 100000}) {
      std::string gbk, utf8;
      for (int i = 0; i < count; ++i) {
        gbk += c.gbkPiece;
        utf8 += c.utf8Piece;
      }
      ASSERT_EQ(GbkToUtf8(gbk), utf8) << c.utf8Piece << " times " << count;
      // Pieces holding \xFF are not converted back: their replacement character would be coded as
      // other bytes than \xFF.
      if (c.gbkPiece.find('\xFF') == std::string::npos) {
        EXPECT_EQ(Utf8ToGbk(utf8), gbk);
      }
    }
  }
}

// A lead byte whose next byte cannot follow it costs only the lead, so in "\xB0\x20" the space
// survives.
TEST(GbkToUtf8, ShowsEachUndecodableByteAsAReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"ab\xB0", "ab" + replacement},  // a character cut off at the end
      {"\x80", replacement},
      {"\xB0\x20", replacement + " "},
      {"\xD6\xD0\xCE\xC4", "中文"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

// The two Chinese characters after "Cities " take two bytes each at offsets 7 to 10; the
// characters beyond GBK still read back byte for byte.
TEST(Encoding, RoundTripsEveryCharacterIncludingThoseOutsideGbk) {
  const std::string utf8 = "Cities 城市 \xF0\x9F\x9A\x97 \xE2\x82\xAC \xC3\xA9";
  const Text gbk = Utf8ToGbk(utf8);
  ASSERT_FALSE(gbk.empty());
  EXPECT_EQ(gbk.substr(0, 7), "Cities ");
  EXPECT_EQ(gbk.substr(7, 4), "\xB3\xC7\xCA\xD0");
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

// Encodes c as UTF-8 by its bit layout, one to four bytes chosen by range; the caller skips
// surrogates.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// Each character goes behind an "x", so a result shorter than two bytes means the character gave
// no bytes, and the size reported is the character's own; the loop gives up after ten failures.
TEST(Encoding, EveryCodePointHasACodeAndReadsBack) {
  // Six private-use characters stood in for characters outside the BMP; they read back as those.
  const std::map<char32_t, char32_t> standIns = {{0xE816, 0x20087}, {0xE817, 0x20089}, {0xE818, 0x200CC},
                                                 {0xE831, 0x215D7}, {0xE83B, 0x2298F}, {0xE855, 0x241FE}};
  int failures = 0;
  for (char32_t c = 1; c <= 0x10FFFF && failures < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(c);
    const Text gbk = Utf8ToGbk("x" + utf8);
    const auto standIn = standIns.find(c);
    const std::string back = "x" + (standIn == standIns.end() ? utf8 : Utf8Of(standIn->second));
    if (gbk.size() < 2 || GbkToUtf8(gbk) != back || Utf8ToGbkLenient("x" + utf8) != gbk) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " gives " << gbk.size() - 1
                    << " bytes";
      ++failures;
    }
  }
  // Within a text, beside other characters, the private-use codes keep their neighbours.
  const std::string text =
      "a\xEE\x9E\x8D\xE4\xB8\xAD\xEE\xA0\x96"
      "b";  // a U+E78D 中 U+E816 b
  // U+E78D takes four bytes and U+E816 two, and "a", 中 and "b" keep their own codes between them.
  EXPECT_EQ(Utf8ToGbk(text),
            "a\x84\x31\x82\x36\xD6\xD0\xFE\x51"
            "b");
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk(text)), "a\xEE\x9E\x8D\xE4\xB8\xAD" + Utf8Of(0x20087) + "b");
}

// JoinPath always puts kPathSeparator between the parts, even after an empty left part; a GBK
// folder name becomes the same native path as its UTF-8 spelling and comes back as the same GBK
// bytes.
TEST(Paths, JoinWithTheNativeSeparatorAndConvertAtTheEdge) {
  EXPECT_EQ(JoinPath("a", "b"), "a" + std::string(kPathSeparator) + "b");
  EXPECT_EQ(JoinPath("", "b"), std::string(kPathSeparator) + "b");
  const Text folder = Gbk("用户");
  EXPECT_EQ(ToNativePath(folder), std::filesystem::path(u8"用户"));
  EXPECT_EQ(FromNativePath(ToNativePath(folder)), folder);
}

}  // namespace
}  // namespace quorvane::text
