#include "text/Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace quorvane::text {
namespace {

// The GB18030 mapping, as runs over which a code's index and the code point both go up by one.
struct CodeRun {
  uint32_t first;
  uint32_t count;
  uint32_t codePoint;
};
#include "text/Gb18030Tables.inc"

// The run of runs (sorted by index) that holds index; the code point there, or 0 for none.
template <size_t N>
uint32_t Decoded(const CodeRun (&runs)[N], uint32_t index) {
  const auto after = std::upper_bound(std::begin(runs), std::end(runs), index,
                                      [](uint32_t i, const CodeRun& run) { return i < run.first; });
  if (after == std::begin(runs)) return 0;
  const CodeRun& run = *(after - 1);
  return index - run.first < run.count ? run.codePoint + (index - run.first) : 0;
}

// The encoder's tables, made once from the runs: for each BMP character its two-byte index + 1 or its
// four-byte index + 1 (0: none); characters outside the BMP are looked up in the runs themselves. A
// character with codes of both kinds takes its two-byte one, and of several four-byte ones the first.
struct EncodeTables {
  std::array<uint16_t, 0x10000> twoByte{};
  std::array<uint32_t, 0x10000> fourByte{};
  EncodeTables() {
    for (const CodeRun& run : kFourByteRuns) {
      for (uint32_t i = 0; i < run.count && run.codePoint + i < 0x10000; ++i) {
        if (fourByte[run.codePoint + i] == 0) fourByte[run.codePoint + i] = run.first + i + 1;
      }
    }
    for (const CodeRun& run : kTwoByteRuns) {
      for (uint32_t i = 0; i < run.count && run.codePoint + i < 0x10000; ++i)
        twoByte[run.codePoint + i] = static_cast<uint16_t>(run.first + i + 1);
    }
  }
};

const EncodeTables& Tables() {
  static const auto tables = std::make_unique<EncodeTables>();
  return *tables;
}

void AppendTwoByte(std::string& out, uint32_t index) {
  out += static_cast<char>(0x81 + index / 191);
  out += static_cast<char>(0x40 + index % 191);
}

void AppendFourByte(std::string& out, uint32_t index) {
  out += static_cast<char>(0x81 + index / 12600);
  out += static_cast<char>(0x30 + index / 1260 % 10);
  out += static_cast<char>(0x81 + index / 10 % 126);
  out += static_cast<char>(0x30 + index % 10);
}

// The GB18030 code of c; false for the few characters the mapping leaves without one.
bool AppendGb18030(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  const EncodeTables& tables = Tables();
  if (c < 0x10000) {
    if (tables.twoByte[c] != 0) {
      AppendTwoByte(out, tables.twoByte[c] - 1u);
      return true;
    }
    if (tables.fourByte[c] != 0) {
      AppendFourByte(out, tables.fourByte[c] - 1u);
      return true;
    }
    return false;
  }
  for (const CodeRun& run : kTwoByteRuns) {
    if (c >= run.codePoint && c - run.codePoint < run.count) {
      AppendTwoByte(out, run.first + (c - run.codePoint));
      return true;
    }
  }
  for (const CodeRun& run : kFourByteRuns) {
    if (c >= run.codePoint && c - run.codePoint < run.count) {
      AppendFourByte(out, run.first + (c - run.codePoint));
      return true;
    }
  }
  return false;
}

// The character at in[at] and its length in bytes: well-formed UTF-8 only (no overlong form, no surrogate,
// nothing past U+10FFFF); length 0 for anything else, a sequence cut short included.
std::pair<uint32_t, size_t> NextUtf8(std::string_view in, size_t at) {
  const auto byte = [&](size_t i) { return at + i < in.size() ? static_cast<uint8_t>(in[at + i]) : 0u; };
  const auto continuation = [&](size_t i, uint32_t low = 0x80, uint32_t high = 0xBF) {
    return at + i < in.size() && byte(i) >= low && byte(i) <= high;
  };
  const uint32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF && continuation(1)) return {((b0 & 0x1F) << 6) | (byte(1) & 0x3F), 2};
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const uint32_t low = b0 == 0xE0 ? 0xA0 : 0x80;
    const uint32_t high = b0 == 0xED ? 0x9F : 0xBF;
    if (continuation(1, low, high) && continuation(2))
      return {((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const uint32_t low = b0 == 0xF0 ? 0x90 : 0x80;
    const uint32_t high = b0 == 0xF4 ? 0x8F : 0xBF;
    if (continuation(1, low, high) && continuation(2) && continuation(3))
      return {((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F), 4};
  }
  return {0, 0};
}

// The character of the GB18030 code at in[at] and the code's length; length 0 where no character's code
// starts there (a code cut short included).
std::pair<uint32_t, size_t> NextGb18030(std::string_view in, size_t at) {
  const auto byte = [&](size_t i) { return at + i < in.size() ? static_cast<uint8_t>(in[at + i]) : 0u; };
  const uint32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 == 0x80 || b0 == 0xFF || at + 1 >= in.size()) return {0, 0};
  const uint32_t b1 = byte(1);
  if ((b1 >= 0x40 && b1 <= 0x7E) || (b1 >= 0x80 && b1 <= 0xFE)) {
    const uint32_t c = Decoded(kTwoByteRuns, (b0 - 0x81) * 191 + (b1 - 0x40));
    return c != 0 ? std::pair{c, size_t{2}} : std::pair{0u, size_t{0}};
  }
  if (b1 < 0x30 || b1 > 0x39 || at + 3 >= in.size()) return {0, 0};
  const uint32_t b2 = byte(2);
  const uint32_t b3 = byte(3);
  if (b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39) return {0, 0};
  const uint32_t c =
      Decoded(kFourByteRuns, (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 + (b3 - 0x30));
  return c != 0 ? std::pair{c, size_t{4}} : std::pair{0u, size_t{0}};
}

// Converts all of input one character at a time with step, which appends a character's new form and answers
// the input bytes it took, or 0 where none converts. There onError(rest of the input, replacement, skip)
// gives a replacement and how many bytes to skip, or fails the whole conversion by answering false.
template <typename Step, typename OnError>
bool Convert(std::string_view input, std::string& output, Step step, OnError onError) {
  output.clear();
  output.reserve(input.size() + input.size() / 2 + 16);
  size_t at = 0;
  while (at < input.size()) {
    const size_t took = step(input, at, output);
    if (took > 0) {
      at += took;
      continue;
    }
    std::string replacement;
    size_t skip = 0;
    if (!onError(input.substr(at), replacement, skip)) {
      output.clear();
      return false;
    }
    output += replacement;
    at += std::clamp<size_t>(skip, 1, input.size() - at);
  }
  return true;
}

size_t Utf8ToGb18030Step(std::string_view in, size_t at, std::string& out) {
  const auto [c, length] = NextUtf8(in, at);
  return length > 0 && AppendGb18030(out, c) ? length : 0;
}

size_t Gb18030ToUtf8Step(std::string_view in, size_t at, std::string& out) {
  const auto [c, length] = NextGb18030(in, at);
  if (length > 0) AppendUtf8(out, c);
  return length;
}

// The 24 private-use code points the system's converter leaves without a GB18030 code. GB18030-2005 gave
// them two-byte codes that the current standard, like the converter, gives to standard characters. Eighteen
// of them have four-byte codes of their own in the current standard, which the converter cannot read back
// either, so both directions are done here. The other six stood in for characters outside the BMP and have
// no code of their own any more: they take the code of the character they stood in for.
struct PrivateUseCode {
  char32_t codePoint;
  std::string_view gb18030;
};
constexpr PrivateUseCode kPrivateUseCodes[] = {
    {0xE78D, "\x84\x31\x82\x36"},
    {0xE78E, "\x84\x31\x82\x37"},
    {0xE78F, "\x84\x31\x82\x38"},
    {0xE790, "\x84\x31\x82\x39"},
    {0xE791, "\x84\x31\x83\x30"},
    {0xE792, "\x84\x31\x83\x31"},
    {0xE793, "\x84\x31\x83\x32"},
    {0xE794, "\x84\x31\x83\x33"},
    {0xE795, "\x84\x31\x83\x34"},
    {0xE796, "\x84\x31\x83\x35"},
    {0xE81E, "\x82\x35\x90\x37"},
    {0xE826, "\x82\x35\x90\x38"},
    {0xE82B, "\x82\x35\x90\x39"},
    {0xE82C, "\x82\x35\x91\x30"},
    {0xE832, "\x82\x35\x91\x31"},
    {0xE843, "\x82\x35\x91\x32"},
    {0xE854, "\x82\x35\x91\x33"},
    {0xE864, "\x82\x35\x91\x34"},
    // Read back as the characters they stood in for (U+20087, U+20089, U+200CC, U+215D7, U+2298F, U+241FE).
    {0xE816, "\xFE\x51"},
    {0xE817, "\xFE\x52"},
    {0xE818, "\xFE\x53"},
    {0xE831, "\xFE\x6C"},
    {0xE83B, "\xFE\x76"},
    {0xE855, "\xFE\x91"}};

// The code of a private-use character at the start of rest (UTF-8) that the converter cannot code.
bool CodePrivateUse(std::string_view rest, std::string& replacement, size_t& skip) {
  // Every one of them is a three-byte UTF-8 sequence starting with 0xEE.
  if (rest.size() < 3 || static_cast<unsigned char>(rest[0]) != 0xEE) return false;
  const char32_t c = (static_cast<char32_t>(rest[0] & 0x0F) << 12) |
                     (static_cast<char32_t>(rest[1] & 0x3F) << 6) | static_cast<char32_t>(rest[2] & 0x3F);
  for (const PrivateUseCode& code : kPrivateUseCodes) {
    if (code.codePoint == c && (rest[1] & 0xC0) == 0x80 && (rest[2] & 0xC0) == 0x80) {
      replacement = code.gb18030;
      skip = 3;
      return true;
    }
  }
  return false;
}

// The UTF-8 of a private-use character's four-byte code at the start of rest.
bool ReadPrivateUse(std::string_view rest, std::string& replacement, size_t& skip) {
  for (const PrivateUseCode& code : kPrivateUseCodes) {
    if (code.gb18030.size() == 4 && rest.substr(0, 4) == code.gb18030) {
      replacement = {static_cast<char>(0xE0 | (code.codePoint >> 12)),
                     static_cast<char>(0x80 | ((code.codePoint >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (code.codePoint & 0x3F))};
      skip = 4;
      return true;
    }
  }
  return false;
}

// UTF-16 or UTF-32 code units, each read by unit(i), as UTF-8: half a surrogate pair, or a unit past
// U+10FFFF, stands as U+FFFD.
template <typename UnitAt>
std::string CodeUnitsToUtf8(size_t units, UnitAt unit) {
  std::string utf8;
  utf8.reserve(units * 3);
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(utf8, c);
  }
  return utf8;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Text Utf8ToGbk(std::string_view utf8) {
  Text gbk;
  if (utf8.empty()) return gbk;
  if (!Convert(utf8, gbk, Utf8ToGb18030Step, CodePrivateUse)) return {};
  const auto zero = gbk.find('\0');
  if (zero != Text::npos) gbk.resize(zero);
  return gbk;
}

Text Utf8ToGbkLenient(std::string_view utf8) {
  Text gbk;
  Convert(utf8, gbk, Utf8ToGb18030Step, [](std::string_view rest, std::string& replacement, size_t& skip) {
    if (!CodePrivateUse(rest, replacement, skip)) skip = 1;
    return true;
  });
  return gbk;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string utf8;
  Convert(gbk, utf8, Gb18030ToUtf8Step, [](std::string_view rest, std::string& replacement, size_t& skip) {
    if (!ReadPrivateUse(rest, replacement, skip)) {
      replacement = "\xEF\xBF\xBD";
      skip = 1;
    }
    return true;
  });
  return utf8;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = NextUtf8(bytes, at).second;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string valid;
  valid.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = NextUtf8(bytes, at).second;
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      ++at;
    } else {
      valid.append(bytes.substr(at, length));
      at += length;
    }
  }
  return valid;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  return CodeUnitsToUtf8(bytes.size() / 2, [&](size_t i) -> uint32_t {
    const auto first = static_cast<uint8_t>(bytes[2 * i]);
    const auto second = static_cast<uint8_t>(bytes[2 * i + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  });
}

Text JoinPath(std::string_view folder, std::string_view name) {
  Text path(folder);
  path += kPathSeparator;
  path += name;
  return path;
}

std::filesystem::path ToNativePath(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  return WithinPathLimit(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())));
}

std::filesystem::path WithinPathLimit(const std::filesystem::path& path, [[maybe_unused]] size_t extra) {
#ifdef _WIN32
  // Past MAX_PATH (a deep mod folder), the Win32 file calls take a full path only in its \\?\ form, which
  // must be normal and hold backslashes alone. A folder takes 12 characters fewer than a file.
  constexpr size_t kLongestPlainPath = 247;
  const std::wstring& wide = path.native();
  if (wide.size() + extra <= kLongestPlainPath || wide.starts_with(L"\\\\?\\")) return path;
  const auto separator = [&](size_t i) { return wide[i] == L'\\' || wide[i] == L'/'; };
  // libstdc++ does not take \\server\share for a root, so both full forms are told apart here.
  if (wide.size() > 2 && separator(0) && separator(1)) {
    return std::filesystem::path(
        L"\\\\?\\UNC\\" + std::filesystem::path(wide.substr(2)).lexically_normal().make_preferred().native());
  }
  const wchar_t letter = static_cast<wchar_t>(wide[0] | 0x20);
  if (wide.size() > 2 && letter >= L'a' && letter <= L'z' && wide[1] == L':' && separator(2)) {
    return std::filesystem::path(L"\\\\?\\" + path.lexically_normal().make_preferred().native());
  }
#endif
  return path;
}

Text FromNativePath(const std::filesystem::path& path) {
#ifdef _WIN32
  // Shown as the user would write it: the long form is the program's business.
  const std::wstring& wide = path.native();
  if (wide.starts_with(L"\\\\?\\UNC\\")) return Utf8ToGbkLenient("\\\\" + NativeToUtf8(wide.substr(8)));
  if (wide.starts_with(L"\\\\?\\")) return Utf8ToGbkLenient(NativeToUtf8(wide.substr(4)));
#endif
  return Utf8ToGbkLenient(NativeToUtf8(path));
}

std::string WideToUtf8(std::wstring_view wide) {
  // A code unit as a number: 16 bits on Windows, 32 elsewhere.
  return CodeUnitsToUtf8(wide.size(), [&](size_t at) {
    return static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wide[at]));
  });
}

std::string NativeToUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
  return WideToUtf8(path.native());
#else
  return path.native();
#endif
}

}  // namespace quorvane::text
