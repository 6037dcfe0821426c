// The settings reader over arbitrary bytes: plain text reads as its plain lines, and the values in force are
// always usable ones.
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Settings.h"

namespace {

// Line n (from 1) of the readable text: up to a line feed, one carriage return before it dropped; the
// readable text ends at the first byte 0 or 26.
std::string Line(std::string_view text, int n) {
  std::string line;
  int number = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\x1a') break;
    if (c == '\n') {
      if (number == n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      ++number;
      line.clear();
      continue;
    }
    line += c;
  }
  return number == n ? line : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const quorvane::app::Settings settings = quorvane::app::SettingsFromBytes(bytes);
  // Text of plain ASCII reads as its plain lines; whatever the bytes, what is in force is usable.
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && (c & 0x80) == 0;
  if (ascii && (settings.workshopFolder != Line(bytes, 1) || settings.pagePrefix != Line(bytes, 2)))
    std::abort();
  const std::string& webApi = settings.steam.webApi;
  std::string scheme = webApi.substr(0, 8);
  for (char& c : scheme) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (!scheme.starts_with("http://") && scheme != "https://") std::abort();
  if (webApi.find(' ') != std::string::npos) std::abort();
  if (settings.steam.intervalMs < 0 || settings.steam.intervalMs > 600'000) std::abort();
  return 0;
}
