#include "text/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace quorvane::text {
namespace {

// One converter per direction and thread, reset before each use: opening one costs more than a
// conversion of a short text.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as (iconv_t)-1, which only a cast can name.
  bool valid() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return handle_ != reinterpret_cast<iconv_t>(-1);
  }

  // Converts all of input; on a sequence that does not convert, calls onError(rest of the input,
  // replacement, skip), which gives the replacement and how many input bytes to skip, or fails the whole
  // conversion when it returns false.
  template <typename OnError>
  bool Convert(std::string_view input, std::string& output, OnError onError) {
    output.clear();
    if (!valid()) return false;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    // Straight into the output, which grows when the room runs out: a log line of hundreds of kilobytes
    // is converted once, not through a buffer four times its size.
    size_t written = 0;
    const auto room = [&output, &written](size_t atLeast) {
      if (output.size() - written < atLeast) output.resize(std::max(output.size() * 2, written + atLeast));
    };
    room(input.size() + input.size() / 2 + 16);
    for (;;) {
      char* out = output.data() + written;
      size_t outLeft = output.size() - written;
      const size_t rc = inLeft > 0 ? iconv(handle_, &in, &inLeft, &out, &outLeft)
                                   : iconv(handle_, nullptr, nullptr, &out, &outLeft);
      const bool flushed = inLeft == 0 && rc != static_cast<size_t>(-1);
      const int error = errno;
      written = static_cast<size_t>(out - output.data());
      if (flushed) break;
      if (rc != static_cast<size_t>(-1)) continue;
      if (error == E2BIG) {
        room(64);
        continue;
      }
      if (inLeft == 0) break;  // the final reset cannot fail otherwise
      std::string replacement;
      size_t skip = 0;
      if (!onError(std::string_view(in, inLeft), replacement, skip)) {
        output.clear();
        return false;
      }
      room(replacement.size());
      output.replace(written, replacement.size(), replacement);
      written += replacement.size();
      skip = std::min(skip, inLeft);
      in += skip;
      inLeft -= skip;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(written);
    return true;
  }

 private:
  iconv_t handle_;
};

Converter& Utf8ToGb18030() {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter;
}

Converter& Gb18030ToUtf8() {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter;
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

}  // namespace

Text Utf8ToGbk(std::string_view utf8) {
  Text gbk;
  if (utf8.empty()) return gbk;
  if (!Utf8ToGb18030().Convert(utf8, gbk, CodePrivateUse)) return {};
  const auto zero = gbk.find('\0');
  if (zero != Text::npos) gbk.resize(zero);
  return gbk;
}

Text Utf8ToGbkLenient(std::string_view utf8) {
  Text gbk;
  Utf8ToGb18030().Convert(utf8, gbk, [](std::string_view rest, std::string& replacement, size_t& skip) {
    if (!CodePrivateUse(rest, replacement, skip)) skip = 1;
    return true;
  });
  return gbk;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string utf8;
  Gb18030ToUtf8().Convert(gbk, utf8, [](std::string_view rest, std::string& replacement, size_t& skip) {
    if (!ReadPrivateUse(rest, replacement, skip)) {
      replacement = "\xEF\xBF\xBD";
      skip = 1;
    }
    return true;
  });
  return utf8;
}

Text JoinPath(std::string_view folder, std::string_view name) {
  Text path(folder);
  path += kPathSeparator;
  path += name;
  return path;
}

std::filesystem::path ToNativePath(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

Text FromNativePath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return Utf8ToGbkLenient(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace quorvane::text
