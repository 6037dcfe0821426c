#include "app/Settings.h"

#include <filesystem>
#include <optional>
#include <string>

#include "files/WholeFile.h"
#include "text/Encoding.h"
#include "text/KeyValues.h"

namespace quorvane::app {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Cuts the next line off the front of rest; an exhausted rest yields empty lines.
Text NextLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return Text(line);
}

// A pause of a whole number of milliseconds: from none to ten minutes.
std::optional<long long> IntervalMs(std::string_view value) {
  if (value.empty() || value.size() > 9 || !text::AllDigits(value)) return std::nullopt;
  const long long ms = std::stoll(std::string(value));
  return ms <= 600'000 ? std::optional<long long>(ms) : std::nullopt;
}

void ReadKeys(std::string_view rest, Settings& settings) {
  while (!rest.empty()) {
    const Text line = NextLine(rest);
    const size_t equals = line.find('=');
    if (equals == Text::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (text::SameAscii(key, "webapi")) {
      if (value.starts_with("http://") || value.starts_with("https://")) {
        settings.steam.webApi = std::string(value);
        while (settings.steam.webApi.ends_with('/')) settings.steam.webApi.pop_back();
      } else {
        settings.complaints.push_back(
            text::Gbk("\r\n\r\nCSLinfo.txt中webapi=的值不是http或https地址，已使用默认值") +
            std::string(index::kDefaultWebApi));
      }
    } else if (text::SameAscii(key, "interval_ms")) {
      if (const auto ms = IntervalMs(value)) {
        settings.steam.intervalMs = *ms;
      } else {
        settings.complaints.push_back(
            text::Gbk("\r\n\r\nCSLinfo.txt中interval_ms=的值不是0到600000之间的整数，已使用默认值") +
            text::Decimal(index::kDefaultIntervalMs));
      }
    }
  }
}

}  // namespace

Settings SettingsFromBytes(std::string_view bytes) {
  const bool utf8 = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
  if (utf8) bytes.remove_prefix(kUtf8Bom.size());
  // Neither byte occurs inside a GBK or UTF-8 character, so cutting the raw bytes is safe.
  bytes = bytes.substr(0, bytes.find_first_of(std::string_view("\0\x1A", 2)));

  Settings settings;
  settings.workshopFolder = NextLine(bytes);
  settings.pagePrefix = NextLine(bytes);
  ReadKeys(bytes, settings);
  if (utf8) {
    settings.workshopFolder = text::Utf8ToGbkLenient(settings.workshopFolder);
    settings.pagePrefix = text::Utf8ToGbkLenient(settings.pagePrefix);
  }
  return settings;
}

Settings ReadSettings(const Text& path) {
  // Only a regular file is read: a named pipe, a folder or a device reads as a file that cannot be opened.
  // A read error ends the text as the end of the file would.
  std::string bytes;
  files::ReadWholeFile(path, bytes);
  return SettingsFromBytes(bytes);
}

}  // namespace quorvane::app
