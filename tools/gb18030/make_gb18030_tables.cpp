// Writes the GB18030 tables of the program's own converter (src/text/Gb18030Tables.inc) from glibc's
// converter, the one the program used before it had its own, and checks that the tables give back what glibc
// gives for every code point and every two- and four-byte code. Run on Linux when the mapping is to change:
//   make_gb18030_tables src/text/Gb18030Tables.inc
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Utf8(uint32_t c) {
  std::string o;
  if (c < 0x80) {
    o += static_cast<char>(c);
  } else if (c < 0x800) {
    o += static_cast<char>(0xC0 | (c >> 6));
    o += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    o += static_cast<char>(0xE0 | (c >> 12));
    o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    o += static_cast<char>(0xF0 | (c >> 18));
    o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (c & 0x3F));
  }
  return o;
}

// One whole conversion by glibc; nothing when it fails anywhere.
std::optional<std::string> Glibc(iconv_t cd, const std::string& input) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[32];
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char* at = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
  if (iconv(cd, nullptr, nullptr, &at, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out, at);
}

uint32_t CodePointOf(const std::string& u) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(u[i])); };
  if (u.size() == 1) return b(0);
  if (u.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (u.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

struct Run {
  uint32_t first;  // the code's index
  uint32_t count;
  uint32_t codePoint;
};

// Runs over which code index and code point both go up by one.
void AddTo(std::vector<Run>& runs, uint32_t index, uint32_t codePoint) {
  if (!runs.empty()) {
    Run& last = runs.back();
    if (last.first + last.count == index && last.codePoint + last.count == codePoint) {
      ++last.count;
      return;
    }
  }
  runs.push_back({index, 1, codePoint});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gb18030_tables <output .inc>\n");
    return 2;
  }
  iconv_t decode = iconv_open("UTF-8", "GB18030");
  iconv_t encode = iconv_open("GB18030", "UTF-8");
  if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_gb18030_tables: no GB18030 converter in this C library\n");
    return 1;
  }
  // Two-byte codes: lead 0x81..0xFE, trail 0x40..0xFE but 0x7F; index (lead - 0x81) * 191 + (trail - 0x40).
  std::vector<Run> two;
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
    for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const auto utf8 = Glibc(decode, std::string{static_cast<char>(lead), static_cast<char>(trail)});
      if (utf8) AddTo(two, (lead - 0x81) * 191 + (trail - 0x40), CodePointOf(*utf8));
    }
  }
  // Four-byte codes: 0x81..0xFE, 0x30..0x39, 0x81..0xFE, 0x30..0x39, numbered in that order.
  std::vector<Run> four;
  for (uint32_t b0 = 0x81; b0 <= 0xFE; ++b0) {
    for (uint32_t b1 = 0x30; b1 <= 0x39; ++b1) {
      for (uint32_t b2 = 0x81; b2 <= 0xFE; ++b2) {
        for (uint32_t b3 = 0x30; b3 <= 0x39; ++b3) {
          const std::string code{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                 static_cast<char>(b3)};
          const auto utf8 = Glibc(decode, code);
          if (utf8)
            AddTo(four, (((b0 - 0x81) * 10 + (b1 - 0x30)) * 126 + (b2 - 0x81)) * 10 + (b3 - 0x30),
                  CodePointOf(*utf8));
        }
      }
    }
  }
  // The encoder the program builds from these runs: a two-byte code where there is one, else the first
  // four-byte code. Code points glibc encodes otherwise are listed.
  std::map<uint32_t, std::string> fromRuns;
  for (const Run& run : four) {
    for (uint32_t i = 0; i < run.count; ++i) {
      const uint32_t n = run.first + i;
      if (fromRuns.count(run.codePoint + i)) continue;
      fromRuns[run.codePoint + i] =
          std::string{static_cast<char>(0x81 + n / 12600), static_cast<char>(0x30 + n / 1260 % 10),
                      static_cast<char>(0x81 + n / 10 % 126), static_cast<char>(0x30 + n % 10)};
    }
  }
  for (const Run& run : two) {
    for (uint32_t i = 0; i < run.count; ++i) {
      const uint32_t n = run.first + i;
      fromRuns[run.codePoint + i] =
          std::string{static_cast<char>(0x81 + n / 191), static_cast<char>(0x40 + n % 191)};
    }
  }
  int mismatches = 0;
  for (uint32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto glibc = Glibc(encode, Utf8(c));
    const auto it = fromRuns.find(c);
    const std::optional<std::string> ours = it == fromRuns.end() ? std::nullopt : std::optional(it->second);
    if (glibc != ours && ++mismatches <= 10) std::fprintf(stderr, "U+%04X encodes otherwise\n", c);
  }
  if (mismatches > 0) {
    std::fprintf(stderr, "make_gb18030_tables: %d code points encode otherwise; the tables need exceptions\n",
                 mismatches);
    return 1;
  }

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// The GB18030 mapping of the program's converter, made by tools/gb18030/make_gb18030_tables from "
         "glibc's\n"
         "// converter. Runs over which the code's index and the code point both go up by one: {first index, "
         "count,\n"
         "// first code point}. Do not edit; make it again.\n"
         "// Two-byte codes, index (lead - 0x81) * 191 + (trail - 0x40).\n"
         "inline constexpr CodeRun kTwoByteRuns[] = {\n";
  for (const Run& run : two)
    out << "    {" << run.first << ", " << run.count << ", " << run.codePoint << "},\n";
  out << "};\n// Four-byte codes, index ((b0 - 0x81) * 10 + (b1 - 0x30)) * 1260 + (b2 - 0x81) * 10 + (b3 - "
         "0x30).\n"
         "inline constexpr CodeRun kFourByteRuns[] = {\n";
  for (const Run& run : four)
    out << "    {" << run.first << ", " << run.count << ", " << run.codePoint << "},\n";
  out << "};\n";
  std::printf("make_gb18030_tables: %zu two-byte runs, %zu four-byte runs\n", two.size(), four.size());
  return out ? 0 : 1;
}
