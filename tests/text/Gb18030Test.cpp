// The program's own GB18030 converter against the one it replaced, glibc's: every character, every two- and
// four-byte code, and random bytes of every kind give the same text, the same failures at the same places.
#ifdef QUORVANE_GLIBC_ICONV
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <random>
#include <string>

#include "text/Encoding.h"

namespace quorvane::text {
namespace {

std::string Utf8(uint32_t c) {
  std::string utf8;
  AppendUtf8(utf8, c);
  return utf8;
}

// glibc's converter driven as the program drove it: a failure at a place is answered by onError.
class Glibc {
 public:
  Glibc(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Glibc() { iconv_close(cd_); }
  Glibc(const Glibc&) = delete;
  Glibc& operator=(const Glibc&) = delete;

  template <typename OnError>
  bool Convert(std::string_view input, std::string& output, OnError onError) {
    output.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
      char buffer[256];
      char* out = buffer;
      size_t outLeft = sizeof buffer;
      const size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
      output.append(buffer, static_cast<size_t>(out - buffer));
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      std::string replacement;
      size_t skip = 0;
      if (!onError(std::string_view(in, inLeft), replacement, skip)) {
        output.clear();
        return false;
      }
      output += replacement;
      skip = std::min(std::max<size_t>(skip, 1), inLeft);
      in += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// The program's answers before it had its own converter. The 24 private-use characters glibc cannot code
// were coded by the program itself; they are pinned by their own test and taken from the converter here.
struct Reference {
  Glibc encode{"GB18030", "UTF-8"};
  Glibc decode{"UTF-8", "GB18030"};

  static bool PrivateUse(std::string_view rest, std::string& replacement, size_t& skip) {
    if (rest.size() < 3 || static_cast<unsigned char>(rest[0]) != 0xEE) return false;
    replacement = Utf8ToGbk(rest.substr(0, 3));
    skip = 3;
    return !replacement.empty() && replacement.size() != 3;
  }
  static bool ReadPrivateUse(std::string_view rest, std::string& replacement, size_t& skip) {
    if (rest.size() < 4) return false;
    replacement = GbkToUtf8(rest.substr(0, 4));
    skip = 4;
    return replacement.size() == 3 && static_cast<unsigned char>(replacement[0]) == 0xEE;
  }

  Text Strict(std::string_view utf8) {
    Text gbk;
    if (utf8.empty() || !encode.Convert(utf8, gbk, PrivateUse)) return {};
    return gbk.substr(0, gbk.find('\0'));
  }
  Text Lenient(std::string_view utf8) {
    Text gbk;
    encode.Convert(utf8, gbk, [](std::string_view rest, std::string& replacement, size_t& skip) {
      if (!PrivateUse(rest, replacement, skip)) {
        replacement.clear();
        skip = 1;
      }
      return true;
    });
    return gbk;
  }
  std::string Back(std::string_view gbk) {
    std::string utf8;
    decode.Convert(gbk, utf8, [](std::string_view rest, std::string& replacement, size_t& skip) {
      if (!ReadPrivateUse(rest, replacement, skip)) {
        replacement = "\xEF\xBF\xBD";
        skip = 1;
      }
      return true;
    });
    return utf8;
  }
};

TEST(Gb18030Test, EveryCharacterAndEveryCodeConvertsAsGlibcDid) {
  Reference glibc;
  int mismatches = 0;
  const auto expect = [&](const std::string& ours, const std::string& theirs, const std::string& what) {
    if (ours != theirs && ++mismatches <= 10) ADD_FAILURE() << what;
  };
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = Utf8(c);
    const Text gbk = Utf8ToGbk(utf8);
    expect(gbk, glibc.Strict(utf8), "U+" + std::to_string(c) + " to GB18030");
    expect(GbkToUtf8(gbk), glibc.Back(gbk), "U+" + std::to_string(c) + " back");
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      expect(GbkToUtf8(code), glibc.Back(code), "code " + std::to_string(lead) + " " + std::to_string(trail));
      if (trail < 0x30 || trail > 0x39) continue;
      for (int third = 0x81; third <= 0xFE; ++third) {
        for (int fourth = 0x30; fourth <= 0x39; ++fourth) {
          const std::string four = code + static_cast<char>(third) + static_cast<char>(fourth);
          expect(GbkToUtf8(four), glibc.Back(four), "four-byte code at lead " + std::to_string(lead));
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Broken and cut-off sequences of either encoding, from a fixed seed: the same text, the same failures.
TEST(Gb18030Test, BrokenTextConvertsAsGlibcDid) {
  Reference glibc;
  std::mt19937 random(20261213);
  // Bytes of every role in either encoding, so that near-valid sequences are common.
  const std::string alphabet = std::string(
      "\x00\x30\x39\x40\x41\x7E\x7F\x80\x81\x8F\x90\x9F\xA0\xA1\xBF\xC0\xC1"
      "\xC2\xDF\xE0\xE4\xED\xEE\xEF\xF0\xF4\xF5\xFE\xFF\xB8\xAD\x84\x31\x82",
      34);
  int mismatches = 0;
  for (int round = 0; round < 200'000; ++round) {
    std::string bytes(1 + random() % 10, '\0');
    for (char& b : bytes)
      b = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    const bool same = Utf8ToGbk(bytes) == glibc.Strict(bytes) &&
                      Utf8ToGbkLenient(bytes) == glibc.Lenient(bytes) &&
                      GbkToUtf8(bytes) == glibc.Back(bytes);
    if (!same && ++mismatches <= 10) {
      std::string hex;
      for (unsigned char b : bytes) hex += " " + std::to_string(b);
      ADD_FAILURE() << "bytes" << hex;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quorvane::text
#endif
