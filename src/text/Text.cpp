/*
 * Byte-level helpers for the program's GBK text: a case-folded marker search, substrings, integer
 * reading, splitting on <br> and joining. FoldedPattern folds a marker's ASCII letters once,
 * builds a Horspool shift table and picks two rare anchor places by how common their bytes are.
 * FindIn first tests 32 or 16 starts at once on those anchors where the processor allows, then
 * hands the starts that remain to the Horspool loop; every candidate is confirmed byte by byte.
 * FindAtCharacterStart rejects a match that begins on a second byte, and Find, FindBytes and Mid
 * count positions from 1.
 */
#include "text/Text.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only the AVX2 scan carries its target attribute, and it is chosen only after the run-time check,
// so the rest of the build needs no AVX2 flag.
#define QUORVANE_AVX2_AT_RUN_TIME 1
#endif

#include "text/Encoding.h"

namespace quorvane::text {
namespace {

// Only A to Z change, each to lowercase. A second byte of a two-byte character that falls in A to
// Z folds as well.
unsigned char FoldAsciiUpper(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? byte + 0x20 : byte;
}

// How common a byte is in a Workshop page (markup and English text), higher for more common; bytes not
// listed are rarer than all of these. Letters count in both cases.
int Commonness(unsigned char byte) {
  // Built on the first call. Unlisted bytes keep rank 0, so they count as rarest.
  static const std::array<unsigned char, 256> ranks = [] {
    constexpr std::string_view kMostCommonFirst =
        " etaoinsrlhdc<>\"=/pumfgbwy.v-k:;,_0123456789#&!?'()[]{}xjqz";
    std::array<unsigned char, 256> r{};
    for (size_t i = 0; i < kMostCommonFirst.size(); ++i) {
      const auto b = static_cast<unsigned char>(kMostCommonFirst[i]);
      // Earlier in the string means higher: the blank gets the full length, and the last letter
      // listed gets 1. Uppercase letters share the rank of their lowercase form.
      const auto rank = static_cast<unsigned char>(kMostCommonFirst.size() - i);
      r[b] = rank;
      if (b >= 'a' && b <= 'z') r[b - 0x20] = rank;
    }
    r['\n'] = r['\t'] = r[' '];
    return r;
  }();
  return ranks[byte];
}

// Four-byte GB18030 codes are walked as two pairs, since both their first and third bytes are 0x81
// or higher.
size_t CharacterWidth(unsigned char lead) {
  return lead >= 0x80 ? 2 : 1;
}

// Full-width forms in GBK: digits A3B0..A3B9, plus A3AB, minus A3AD, blank A1A1.
bool IsFullWidth(std::string_view t, size_t i, unsigned char second) {
  return i + 1 < t.size() && static_cast<unsigned char>(t[i]) == 0xA3 &&
         static_cast<unsigned char>(t[i + 1]) == second;
}

}  // namespace

int Length(std::string_view text) {
  return static_cast<int>(text.size());
}

int Find(std::string_view text, std::string_view marker) {
  // Result is 1-based, or -1. For example, Find("xAb", "ab") gives 2.
  const size_t at = FoldedPattern(marker).FindAtCharacterStart(text);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

int FindBytes(std::string_view text, std::string_view marker) {
  // Unlike Find, a match may begin on the second byte of a two-byte character.
  const size_t at = FoldedPattern(marker).FindIn(text);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

FoldedPattern::FoldedPattern(std::string_view marker) {
  folded_.reserve(marker.size());
  for (char byte : marker)
    folded_.push_back(static_cast<char>(FoldAsciiUpper(static_cast<unsigned char>(byte))));
  // Every byte absent from the marker's first m-1 places shifts by the full length.
  const auto m = static_cast<uint32_t>(std::min<size_t>(folded_.size(), UINT32_MAX));
  shift_.fill(m);
  // A later place overwrites an earlier one, so the smallest distance to the last place stands.
  // For "abca": a gets 3, b gets 2, c gets 1, and every other byte gets 4.
  for (size_t j = 0; j + 1 < folded_.size(); ++j) {
    const auto byte = static_cast<unsigned char>(folded_[j]);
    const auto shift = static_cast<uint32_t>(folded_.size() - 1 - j);
    shift_[byte] = shift;
    // Text bytes index the table unfolded, so uppercase needs the same entry.
    if (byte >= 'a' && byte <= 'z') shift_[byte - 0x20] = shift;
  }
  // The rarest place first, then the rarest other place holding another byte where there is one.
  const size_t length = folded_.size();
  auto rarity = [this](size_t j) { return Commonness(static_cast<unsigned char>(folded_[j])); };
  for (size_t j = 1; j < length; ++j) {
    if (rarity(j) < rarity(anchor1_)) anchor1_ = j;
  }
  anchor2_ = anchor1_ == 0 && length > 1 ? 1 : 0;
  for (size_t j = 0; j < length; ++j) {
    if (j == anchor1_) continue;
    const bool sameByte = folded_[j] == folded_[anchor1_];
    const bool currentSame = folded_[anchor2_] == folded_[anchor1_];
    // A place holding a different byte from anchor1_ beats one holding the same byte; between
    // places of the same kind, the rarer wins. For "aab", anchor1_ is 2 ('b') and anchor2_ is 0.
    // For "aa" they are 0 and 1.
    if ((currentSame && !sameByte) || (sameByte == currentSame && rarity(j) < rarity(anchor2_))) anchor2_ = j;
  }
}

namespace {

// The starts from `from` on whose anchor bytes, with bit 0x20 set, equal the marker's: the bit folds A to Z,
// and the few other bytes it makes look alike are ruled out by the full comparison. Answers the first start
// that matches in full; otherwise npos, with `from` left where the vector steps ended.
template <typename Matches>
size_t ScanSse2(const unsigned char* bytes, size_t size, size_t m, size_t a1, size_t a2, unsigned char b1,
                unsigned char b2, size_t& from, const Matches& matchesAt) {
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i first = _mm_set1_epi8(static_cast<char>(b1 | 0x20));
  const __m128i second = _mm_set1_epi8(static_cast<char>(b2 | 0x20));
  // The last of the 16 starts, from+15, ends at from+15+m-1, so both anchor loads and every full
  // comparison stay inside the text.
  for (; from + m - 1 + 16 <= size; from += 16) {
    const __m128i at1 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + a1)), caseBit);
    const __m128i at2 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + a2)), caseBit);
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(at1, first), _mm_cmpeq_epi8(at2, second))));
    // Bits are taken lowest first, so the leftmost matching start is answered.
    for (; candidates != 0; candidates &= candidates - 1) {
      const size_t at = from + static_cast<size_t>(std::countr_zero(candidates));
      if (matchesAt(at)) return at;
    }
  }
  return std::string_view::npos;
}

#ifdef QUORVANE_AVX2_AT_RUN_TIME
// The same, 32 starts at a time, for processors that have AVX2 (asked once, at run time).
template <typename Matches>
__attribute__((target("avx2"))) size_t ScanAvx2(const unsigned char* bytes, size_t size, size_t m, size_t a1,
                                                size_t a2, unsigned char b1, unsigned char b2, size_t& from,
                                                const Matches& matchesAt) {
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i first = _mm256_set1_epi8(static_cast<char>(b1 | 0x20));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(b2 | 0x20));
  for (; from + m - 1 + 32 <= size; from += 32) {
    const __m256i at1 =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from + a1)), caseBit);
    const __m256i at2 =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from + a2)), caseBit);
    auto candidates = static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(at1, first), _mm256_cmpeq_epi8(at2, second))));
    for (; candidates != 0; candidates &= candidates - 1) {
      const size_t at = from + static_cast<size_t>(std::countr_zero(candidates));
      if (matchesAt(at)) return at;
    }
  }
  return std::string_view::npos;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

// Many starts at a time where the processor allows, then Horspool's search: the byte under the marker's
// last place decides how far the marker moves. Pages are scanned for markers many times over, so this is
// what extraction spends most of its time on.
size_t FoldedPattern::FindIn(std::string_view text, size_t from) const {
  const size_t m = folded_.size();
  // The size test comes before text.size() - m so that the subtraction cannot wrap. An empty
  // marker is never found.
  if (m == 0 || text.size() < m || from > text.size() - m) return std::string_view::npos;
  const auto last = static_cast<unsigned char>(folded_[m - 1]);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const auto* marker = reinterpret_cast<const unsigned char*>(folded_.data());
  const auto matchesAt = [bytes, marker, m](size_t at) {
    for (size_t j = 0; j < m; ++j) {
      if (FoldAsciiUpper(bytes[at + j]) != marker[j]) return false;
    }
    return true;
  };
#if defined(__SSE2__) || defined(_M_X64)
  // A one-byte marker goes to the Horspool loop alone.
  if (m >= 2) {
    const unsigned char b1 = marker[anchor1_];
    const unsigned char b2 = marker[anchor2_];
    size_t found = std::string_view::npos;
#ifdef QUORVANE_AVX2_AT_RUN_TIME
    // Each scan leaves from where its wide steps stopped, so the next one carries on from there.
    // For a text of 100 bytes and m = 5, AVX2 covers starts 0 to 95 and stops at 96, SSE2 takes no
    // step, and the Horspool loop tests start 96, the last one.
    if (HasAvx2()) found = ScanAvx2(bytes, text.size(), m, anchor1_, anchor2_, b1, b2, from, matchesAt);
    if (found != std::string_view::npos) return found;
#endif
    found = ScanSse2(bytes, text.size(), m, anchor1_, anchor2_, b1, b2, from, matchesAt);
    if (found != std::string_view::npos) return found;
  }
#endif
  for (size_t at = from; at + m <= text.size();) {
    const unsigned char end = bytes[at + m - 1];
    if (FoldAsciiUpper(end) == last && matchesAt(at)) return at;
    at += shift_[end];
  }
  return std::string_view::npos;
}

size_t FoldedPattern::FindAtCharacterStart(std::string_view text) const {
  size_t characterStart = 0;
  // characterStart only moves forward across matches, so the walk over characters is linear. If it
  // passes at, the match began on a second byte and the search resumes at at + 1. For "\xB0\x41"
  // and "a", the match at 1 is rejected and npos results.
  for (size_t at = FindIn(text); at != std::string_view::npos; at = FindIn(text, at + 1)) {
    while (characterStart < at)
      characterStart += CharacterWidth(static_cast<unsigned char>(text[characterStart]));
    if (characterStart == at) return at;
  }
  return std::string_view::npos;
}

Text Mid(std::string_view text, long long start, long long count) {
  const auto length = static_cast<long long>(text.size());
  // start is 1-based. A start past the end, or a count of zero or less, gives empty. Mid("abcdef",
  // 5, 10) gives "ef".
  if (start < 1 || start > length || count <= 0) return {};
  return Text(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, length))));
}

long long IntegerValue(std::string_view t) {
  size_t i = 0;
  for (;;) {
    // ASCII white space and the full-width blank A1A1 are both skipped.
    if (i < t.size() &&
        (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n' || t[i] == '\v' || t[i] == '\f')) {
      ++i;
    } else if (i + 1 < t.size() && static_cast<unsigned char>(t[i]) == 0xA1 &&
               static_cast<unsigned char>(t[i + 1]) == 0xA1) {
      i += 2;
    } else {
      break;
    }
  }
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  } else if (IsFullWidth(t, i, 0xAB) || IsFullWidth(t, i, 0xAD)) {
    negative = static_cast<unsigned char>(t[i + 1]) == 0xAD;
    i += 2;
  }
  long long value = 0;
  for (;;) {
    int digit;
    if (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      digit = t[i] - '0';
      ++i;
    } else if (i + 1 < t.size() && static_cast<unsigned char>(t[i]) == 0xA3 &&
               static_cast<unsigned char>(t[i + 1]) >= 0xB0 && static_cast<unsigned char>(t[i + 1]) <= 0xB9) {
      digit = static_cast<unsigned char>(t[i + 1]) - 0xB0;
      i += 2;
    } else {
      break;
    }
    // Saturates at kIntegerLimit rather than overflowing. ASCII and full-width digits may be
    // mixed, so "－１2" reads as -12. Text with no digits gives 0.
    value = value > (kIntegerLimit - digit) / 10 ? kIntegerLimit : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::vector<Text> SplitOnBr(std::string_view text) {
  static constexpr std::string_view kBr = "<br>";
  std::vector<Text> pieces;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Exact bytes: "<BR>" does not split.
    if (text.compare(i, kBr.size(), kBr) == 0) {
      pieces.emplace_back(text.substr(start, i - start));
      i += kBr.size();
      start = i;
    } else {
      i += CharacterWidth(static_cast<unsigned char>(text[i]));
    }
  }
  // A trailing <br> adds no empty last piece, while consecutive ones keep the empty piece between
  // them. "a<br><br>b" gives "a", "", "b", and empty text gives no pieces.
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

Text LinesFromBr(std::string_view text) {
  Text lines;
  for (const Text& piece : SplitOnBr(text)) {
    lines += piece;
    // CRLF follows every piece, the last included: "a<br>b" gives "a\r\nb\r\n".
    lines += "\r\n";
  }
  return lines;
}

bool SameAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAsciiUpper(static_cast<unsigned char>(x)) ==
                  FoldAsciiUpper(static_cast<unsigned char>(y));
         });
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Text JoinWithComma(const std::vector<Text>& entries) {
  static const Text kComma = "\xA3\xAC";  // "，"
  Text joined;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) joined += kComma;
    joined += entries[i];
  }
  return joined;
}

Text Decimal(long long n) {
  return std::to_string(n);
}

// Strict: invalid UTF-8 gives empty text.
Text Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8);
}

}  // namespace quorvane::text
