#include "app/Settings.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "files/WholeFile.h"
#include "text/Encoding.h"
#include "text/KeyValues.h"
#include "workshop/WebApi.h"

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

// Editors leave blanks at a line's end unseen.
std::string_view TrimmedAtEnd(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

// An http or https address with a host and nothing blank or unprintable in it.
bool IsWebApiAddress(std::string_view value) {
  size_t hostStart = 0;
  if (value.size() >= 7 && text::SameAscii(value.substr(0, 7), "http://")) hostStart = 7;
  if (value.size() >= 8 && text::SameAscii(value.substr(0, 8), "https://")) hostStart = 8;
  if (hostStart == 0) return false;
  for (const char c : value) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  }
  const size_t hostEnd = value.find_first_of("/?#", hostStart);
  const std::string_view host = value.substr(hostStart, hostEnd - hostStart);
  return !host.empty() && host.front() != ':';
}

// What the log says of a value that could not be used: the value in force instead, named as the default
// where it is one.
Text InForce(const Text& value, std::string_view byDefault) {
  return value == byDefault ? text::Gbk("已使用默认值") + value : text::Gbk("已使用") + value;
}

void ReadKeys(std::string_view rest, Settings& settings) {
  bool badWebApi = false;
  bool badInterval = false;
  bool badKey = false;
  while (!rest.empty()) {
    const Text line = NextLine(rest);
    const size_t equals = line.find('=');
    if (equals == Text::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view value = TrimmedAtEnd(std::string_view(line).substr(equals + 1));
    if (text::SameAscii(key, "webapi")) {
      if (IsWebApiAddress(value)) {
        settings.steam.webApi = std::string(value);
        while (settings.steam.webApi.ends_with('/')) settings.steam.webApi.pop_back();
      } else {
        badWebApi = true;
      }
    } else if (text::SameAscii(key, "webapi_key")) {
      // A secret: kept only when it is one, and never repeated in a complaint.
      badKey = !workshop::IsWebApiKey(value);
      settings.steam.webApiKey = badKey ? std::string() : std::string(value);
    } else if (text::SameAscii(key, "interval_ms")) {
      if (const auto ms = IntervalMs(value)) {
        settings.steam.intervalMs = *ms;
      } else {
        badInterval = true;
      }
    }
  }
  // Said once the whole file is read, so that the line names what is used, whatever came before or after.
  if (badWebApi) {
    settings.complaints.push_back(text::Gbk("\r\n\r\nCSLinfo.txt中webapi=的值不是有效的http或https地址，") +
                                  InForce(settings.steam.webApi, index::kDefaultWebApi));
  }
  if (badKey) {
    settings.complaints.push_back(text::Gbk(
        "\r\n\r\nCSLinfo.txt中webapi_key=的值不是Steam Web API密钥（32位十六进制字符），没有使用密钥。"));
  }
  if (!settings.steam.webApiKey.empty() && !workshop::MaySendKeyTo(settings.steam.webApi)) {
    settings.steam.webApiKey.clear();
    settings.complaints.push_back(
        text::Gbk("\r\n\r\nwebapi=的地址") + settings.steam.webApi +
        text::Gbk("不是https地址：为保护Web API密钥，不会把它发往这个地址，没有使用密钥。"));
  }
  if (badInterval) {
    settings.complaints.push_back(
        text::Gbk("\r\n\r\nCSLinfo.txt中interval_ms=的值不是0到600000之间的整数，") +
        InForce(text::Decimal(settings.steam.intervalMs), text::Decimal(index::kDefaultIntervalMs)));
  }
}

// The settings as GBK: a UTF-16 file (by its mark) and UTF-8 (by its mark, or valid UTF-8 holding bytes
// above 0x7F, as Notepad and Linux editors save it) are converted; anything else is GBK already. A NUL or
// 0x1A byte ends the readable text.
Text ReadableText(std::string_view bytes) {
  constexpr std::string_view kUtf16Little = "\xFF\xFE";
  constexpr std::string_view kUtf16Big = "\xFE\xFF";
  std::string utf8;
  bool isUtf8 = false;
  if (bytes.starts_with(kUtf16Little) || bytes.starts_with(kUtf16Big)) {
    utf8 = text::Utf16ToUtf8(bytes.substr(2), bytes.starts_with(kUtf16Big));
    bytes = utf8;
    isUtf8 = true;
  } else if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    isUtf8 = true;
  }
  // Neither byte occurs inside a GBK or UTF-8 character, so cutting the raw bytes is safe.
  bytes = bytes.substr(0, bytes.find_first_of(std::string_view("\0\x1A", 2)));
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (!isUtf8 && !ascii) isUtf8 = text::IsUtf8(bytes);
  return isUtf8 && !ascii ? text::Utf8ToGbkLenient(bytes) : Text(bytes);
}

}  // namespace

Settings SettingsFromBytes(std::string_view bytes) {
  const Text readable = ReadableText(bytes);
  std::string_view rest = readable;
  Settings settings;
  settings.workshopFolder = NextLine(rest);
  settings.pagePrefix = NextLine(rest);
  ReadKeys(rest, settings);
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
