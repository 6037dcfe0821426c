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

}  // namespace

std::string ReadableJson(std::string_view body) {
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

namespace {

// The list named list of the answer of a call that succeeded (its response.result is 1): empty where the
// answer holds none; nothing for a body that is not such an answer.
std::optional<json> SucceededList(std::string_view body, const char* list) {
  const std::string readable = ReadableJson(body);
  json answer = json::parse(readable.begin(), readable.end(), nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto response = answer.find("response");
  if (response == answer.end() || !response->is_object()) return std::nullopt;
  // A call that failed as a whole says so here, with no entries or with none to trust.
  const auto called = response->find("result");
  if (called == response->end() || ResultOf(*called) != 1) return std::nullopt;
  const auto entries = response->find(list);
  if (entries == response->end()) return json::array();
  if (!entries->is_array()) return std::nullopt;
  return std::move(*entries);
}

// The id and result code every entry of a published-file list carries; false for an entry without them,
// which answers for no id.
bool ReadIdAndResult(const json& entry, std::string& id, long long& result) {
  if (!entry.is_object()) return false;
  id = TextOf(entry, "publishedfileid");
  const auto code = entry.find("result");
  if (id.empty() || code == entry.end() || !code->is_number()) return false;
  result = ResultOf(*code);
  return true;
}

// webApi + path, whatever slashes webApi ends with.
std::string CallAddress(std::string_view webApi, std::string_view path) {
  std::string base(webApi);
  while (base.ends_with('/')) base.pop_back();
  return base + std::string(path);
}

// countName=N&publishedfileids[0]=...: the form both POST calls take.
template <typename Id>
std::string IdsForm(std::string_view countName, const std::vector<Id>& ids) {
  std::string form = std::string(countName) + "=" + std::to_string(ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    form += "&publishedfileids%5B" + std::to_string(i) + "%5D=" + ids[i];
  return form;
}

}  // namespace

bool MaySendKeyTo(std::string_view address) {
  const auto lower = [](std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return folded;
  };
  const std::string url = lower(address);
  if (url.starts_with("https://")) return true;
  if (!url.starts_with("http://")) return false;
  const std::string_view rest = std::string_view(url).substr(7);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  if (authority.starts_with("[::1]")) return authority.size() == 5 || authority[5] == ':';
  const std::string_view host = authority.substr(0, authority.find(':'));
  if (host == "localhost") return true;
  // 127.a.b.c, each part a decimal number up to 255.
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  for (size_t at = 0; at <= host.size();) {
    const size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 || !text::AllDigits(part) || std::stoi(std::string(part)) > 255)
      return false;
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

bool IsWebApiKey(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string Hidden(std::string_view text, std::string_view secret) {
  if (secret.empty()) return std::string(text);
  std::string shown;
  size_t at = 0;
  for (size_t found = text.find(secret); found != std::string_view::npos; found = text.find(secret, at)) {
    shown.append(text.substr(at, found - at));
    shown += "***";
    at = found + secret.size();
  }
  shown.append(text.substr(at));
  return shown;
}

std::string SummariesAddress(std::string_view webApi, std::string_view key,
                             const std::vector<std::string>& ids) {
  std::string address =
      CallAddress(webApi, "/ISteamUser/GetPlayerSummaries/v2/?key=") + std::string(key) + "&steamids=";
  for (size_t i = 0; i < ids.size(); ++i) address += (i == 0 ? "" : "%2C") + ids[i];
  return address;
}

std::optional<std::map<std::string, std::string>> ParseSummaries(std::string_view body) {
  const std::string readable = ReadableJson(body);
  const json answer = json::parse(readable.begin(), readable.end(), nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto response = answer.find("response");
  if (response == answer.end() || !response->is_object()) return std::nullopt;
  const auto players = response->find("players");
  if (players == response->end() || !players->is_array()) return std::nullopt;
  std::map<std::string, std::string> names;
  for (const json& player : *players) {
    if (!player.is_object()) continue;
    const std::string id = TextOf(player, "steamid");
    const std::string name = TextOf(player, "personaname");
    if (!id.empty() && !name.empty()) names.emplace(id, name);
  }
  return names;
}

std::string CollectionsAddress(std::string_view webApi) {
  return CallAddress(webApi, "/ISteamRemoteStorage/GetCollectionDetails/v1/");
}

std::string CollectionsForm(const std::vector<std::string>& ids) {
  return IdsForm("collectioncount", ids);
}

std::optional<std::vector<CollectionDetails>> ParseCollections(std::string_view body) {
  const std::optional<json> details = SucceededList(body, "collectiondetails");
  if (!details) return std::nullopt;
  std::vector<CollectionDetails> collections;
  for (const json& entry : *details) {
    CollectionDetails collection;
    if (!ReadIdAndResult(entry, collection.id, collection.result)) continue;
    const auto children = entry.find("children");
    if (children != entry.end() && children->is_array()) {
      for (const json& child : *children) {
        if (!child.is_object()) continue;
        CollectionChild read{TextOf(child, "publishedfileid"), NumberOf(child, "filetype") == 2};
        if (IsItemId(read.id)) collection.children.push_back(std::move(read));
      }
    }
    collections.push_back(std::move(collection));
  }
  return collections;
}

std::string DetailsAddress(std::string_view webApi) {
  return CallAddress(webApi, "/ISteamRemoteStorage/GetPublishedFileDetails/v1/");
}

std::string DetailsForm(const std::vector<text::Text>& ids) {
  return IdsForm("itemcount", ids);
}

bool IsItemId(std::string_view id) {
  // Written as Steam writes it: no leading zero, so that 0001 and 1 are never two ids of one item.
  if (id.size() > 20 || !text::AllDigits(id) || id.front() == '0') return false;
  // 20 digits fit only up to the largest unsigned 64-bit number.
  return id.size() < 20 || id <= "18446744073709551615";
}

std::optional<std::vector<ItemDetails>> ParseDetails(std::string_view body) {
  const std::optional<json> details = SucceededList(body, "publishedfiledetails");
  if (!details) return std::nullopt;
  std::vector<ItemDetails> items;
  for (const json& entry : *details) {
    ItemDetails item;
    if (!ReadIdAndResult(entry, item.id, item.result)) continue;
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
