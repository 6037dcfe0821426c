#include "workshop/WebApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "text/Encoding.h"
#include "text/KeyValues.h"

namespace quorvane::workshop {
namespace {

using nlohmann::json;

// A text or a number of the answer as text (Steam writes ids as strings, sizes either way).
std::string TextOf(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

// A count of seconds, as a number or as text; 0 (unknown) for anything negative or past a signed 64-bit
// number.
long long NumberOf(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end()) return 0;
  if (it->is_number_unsigned()) {
    const auto value = it->get<unsigned long long>();
    return value <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? static_cast<long long>(value)
               : 0;
  }
  if (it->is_number_integer()) return std::max(0LL, it->get<long long>());
  if (it->is_string()) {
    const std::string digits = it->get<std::string>();
    if (digits.size() <= 18 && text::AllDigits(digits)) return std::stoll(digits);
  }
  return 0;
}

// A result code; kUnknownResult for anything that is not one.
long long ResultOf(const json& value) {
  if (value.is_number_unsigned()) {
    const auto code = value.get<unsigned long long>();
    return code <= 0xFFFF'FFFFull ? static_cast<long long>(code) : kUnknownResult;
  }
  if (value.is_number_integer()) return value.get<long long>() >= 0 ? value.get<long long>() : kUnknownResult;
  return kUnknownResult;
}

// The answer with what a JSON reader would refuse made readable: bytes that are not UTF-8 and escapes of
// half a UTF-16 pair become U+FFFD, so one odd title costs one character, not the hundred items of its
// answer.
std::string Readable(std::string_view body) {
  const std::string utf8 = text::ToValidUtf8(body);
  const auto unit = [&](size_t at) -> int {
    if (at + 6 > utf8.size() || utf8[at] != '\\' || utf8[at + 1] != 'u') return -1;
    int value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
      const char c = utf8[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  std::string readable;
  readable.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    if (utf8[at] != '\\') {
      readable += utf8[at++];
      continue;
    }
    const int first = unit(at);
    const bool high = first >= 0xD800 && first <= 0xDBFF;
    const int second = high ? unit(at + 6) : -1;
    if (high && second >= 0xDC00 && second <= 0xDFFF) {
      readable.append(utf8, at, 12);
      at += 12;
    } else if (first >= 0xD800 && first <= 0xDFFF) {
      readable += "\\ufffd";
      at += 6;
    } else {
      // Any other escape is two characters at least: the second is never read as an escape of its own.
      readable.append(utf8, at, std::min<size_t>(2, utf8.size() - at));
      at += 2;
    }
  }
  return readable;
}

}  // namespace

std::string DetailsAddress(std::string_view webApi) {
  std::string base(webApi);
  while (base.ends_with('/')) base.pop_back();
  return base + "/ISteamRemoteStorage/GetPublishedFileDetails/v1/";
}

std::string DetailsForm(const std::vector<text::Text>& ids) {
  std::string form = "itemcount=" + std::to_string(ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    form += "&publishedfileids%5B" + std::to_string(i) + "%5D=" + ids[i];
  return form;
}

bool IsItemId(std::string_view id) {
  // Written as Steam writes it: no leading zero, so that 0001 and 1 are never two ids of one item.
  if (id.size() > 20 || !text::AllDigits(id) || id.front() == '0') return false;
  // 20 digits fit only up to the largest unsigned 64-bit number.
  return id.size() < 20 || id <= "18446744073709551615";
}

std::optional<std::vector<ItemDetails>> ParseDetails(std::string_view body) {
  const std::string readable = Readable(body);
  const json answer = json::parse(readable.begin(), readable.end(), nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto response = answer.find("response");
  if (response == answer.end() || !response->is_object()) return std::nullopt;
  // A call that failed as a whole says so here, with no items or with none to trust.
  const auto called = response->find("result");
  if (called == response->end() || ResultOf(*called) != 1) return std::nullopt;
  std::vector<ItemDetails> items;
  const auto details = response->find("publishedfiledetails");
  if (details == response->end()) return items;
  if (!details->is_array()) return std::nullopt;
  for (const json& entry : *details) {
    if (!entry.is_object()) continue;
    ItemDetails item;
    item.id = TextOf(entry, "publishedfileid");
    const auto result = entry.find("result");
    if (item.id.empty() || result == entry.end() || !result->is_number()) continue;
    item.result = ResultOf(*result);
    item.creator = TextOf(entry, "creator");
    item.title = TextOf(entry, "title");
    item.description = TextOf(entry, "description");
    item.previewUrl = TextOf(entry, "preview_url");
    item.timeUpdated = NumberOf(entry, "time_updated");
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quorvane::workshop
