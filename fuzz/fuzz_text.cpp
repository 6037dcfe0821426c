// The text primitives and conversions on arbitrary bytes: no crash, and the properties callers rely on.
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "text/Encoding.h"
#include "text/Text.h"

using namespace quorvane::text;

namespace {

// Six private-use characters stood in for characters outside the BMP and read back as those.
std::string WithStandInsReplaced(std::string_view utf8) {
  static const std::pair<std::string_view, std::string_view> kStandIns[] = {
      {"\xEE\xA0\x96", "\xF0\xA0\x82\x87"}, {"\xEE\xA0\x97", "\xF0\xA0\x82\x89"},
      {"\xEE\xA0\x98", "\xF0\xA0\x83\x8C"}, {"\xEE\xA0\xB1", "\xF0\xA1\x97\x97"},
      {"\xEE\xA0\xBB", "\xF0\xA2\xA6\x8F"}, {"\xEE\xA1\x95", "\xF0\xA4\x87\xBE"}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool replaced = false;
    for (const auto& [standIn, standard] : kStandIns) {
      if (utf8.substr(i, standIn.size()) == standIn) {
        out += standard;
        i += standIn.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += utf8[i++];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = size ? data[0] % (size + 1) : 0;
  const std::string_view text = input.substr(0, cut);
  const std::string_view marker = input.substr(cut);

  const int found = Find(text, marker);
  if (found != -1 && (found < 1 || static_cast<size_t>(found) + marker.size() - 1 > text.size()))
    std::abort();
  const int foundBytes = FindBytes(text, marker);
  if (found != -1 && (foundBytes == -1 || foundBytes > found)) std::abort();
  if (Mid(text, size, static_cast<long long>(size) - 3).size() > text.size()) std::abort();
  const long long value = IntegerValue(input);
  if (value > kIntegerLimit || value < -kIntegerLimit) std::abort();

  // Pieces and separators give back the text, less a trailing empty piece.
  Text joined;
  for (const Text& piece : SplitOnBr(input)) joined += piece + "<br>";
  if (joined.size() < input.size() || joined.size() > input.size() + 4) std::abort();

  // A valid UTF-8 text survives the trip through GBK/GB18030 and back, up to its first zero byte.
  const Text gbk = Utf8ToGbk(input);
  if (!gbk.empty()) {
    const std::string back = GbkToUtf8(gbk);
    if (back != WithStandInsReplaced(input.substr(0, input.find('\0')))) std::abort();
  }
  (void)GbkToUtf8(input);
  (void)Utf8ToGbkLenient(input);
  return 0;
}
