#include "text/Text.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "text/Encoding.h"

namespace quorvane::text {
namespace {

unsigned char FoldAsciiUpper(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? byte + 0x20 : byte;
}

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
  const size_t at = FoldedPattern(marker).FindAtCharacterStart(text);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

int FindBytes(std::string_view text, std::string_view marker) {
  const size_t at = FoldedPattern(marker).FindIn(text);
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

FoldedPattern::FoldedPattern(std::string_view marker) {
  folded_.reserve(marker.size());
  for (char byte : marker)
    folded_.push_back(static_cast<char>(FoldAsciiUpper(static_cast<unsigned char>(byte))));
  const auto m = static_cast<uint32_t>(std::min<size_t>(folded_.size(), UINT32_MAX));
  shift_.fill(m);
  for (size_t j = 0; j + 1 < folded_.size(); ++j) {
    const auto byte = static_cast<unsigned char>(folded_[j]);
    const auto shift = static_cast<uint32_t>(folded_.size() - 1 - j);
    shift_[byte] = shift;
    if (byte >= 'a' && byte <= 'z') shift_[byte - 0x20] = shift;
  }
}

// Sixteen starts at a time where the processor has SSE2, then Horspool's search: the byte under the
// marker's last place decides how far the marker moves. Pages are scanned for markers many times over, so
// this is what extraction spends most of its time on.
size_t FoldedPattern::FindIn(std::string_view text, size_t from) const {
  const size_t m = folded_.size();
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
  if (m >= 2) {
    // A start is a candidate when its first and last bytes, with bit 0x20 set, equal the marker's: the bit
    // folds A to Z, and the few other bytes it makes look alike are ruled out by the full comparison.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(marker[0] | 0x20));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(last | 0x20));
    for (; from + m - 1 + 16 <= text.size(); from += 16) {
      const __m128i starts =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from)), caseBit);
      const __m128i ends =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + m - 1)), caseBit);
      auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(starts, firstByte), _mm_cmpeq_epi8(ends, lastByte))));
      for (; candidates != 0; candidates &= candidates - 1) {
        const size_t at = from + static_cast<size_t>(std::countr_zero(candidates));
        if (matchesAt(at)) return at;
      }
    }
  }
#endif
  for (size_t at = from; at + m <= text.size();) {
    const unsigned char end = bytes[at + m - 1];
    if (FoldAsciiUpper(end) == last && matchesAt(at)) return at;
    at += shift_[end];
  }
  return std::string_view::npos;
}

// An occurrence that begins inside a two-byte character is passed over; character starts are counted
// forward from the text's start only when an occurrence needs it.
size_t FoldedPattern::FindAtCharacterStart(std::string_view text) const {
  size_t characterStart = 0;
  for (size_t at = FindIn(text); at != std::string_view::npos; at = FindIn(text, at + 1)) {
    while (characterStart < at)
      characterStart += CharacterWidth(static_cast<unsigned char>(text[characterStart]));
    if (characterStart == at) return at;
  }
  return std::string_view::npos;
}

Text Mid(std::string_view text, long long start, long long count) {
  const auto length = static_cast<long long>(text.size());
  if (start < 1 || start > length || count <= 0) return {};
  return Text(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, length))));
}

long long IntegerValue(std::string_view t) {
  size_t i = 0;
  for (;;) {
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
    if (text.compare(i, kBr.size(), kBr) == 0) {
      pieces.emplace_back(text.substr(start, i - start));
      i += kBr.size();
      start = i;
    } else {
      i += CharacterWidth(static_cast<unsigned char>(text[i]));
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

Text LinesFromBr(std::string_view text) {
  Text lines;
  for (const Text& piece : SplitOnBr(text)) {
    lines += piece;
    lines += "\r\n";
  }
  return lines;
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

Text Gbk(std::string_view utf8) {
  return Utf8ToGbk(utf8);
}

}  // namespace quorvane::text
