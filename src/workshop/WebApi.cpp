#include "workshop/WebApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace quorvane::workshop {
namespace {

using nlohmann::json;

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

size_t FindFolded(std::string_view text, std::string_view what, size_t from) {
  for (size_t at = from; at + what.size() <= text.size(); ++at) {
    if (SameLetters(text.substr(at, what.size()), what)) return at;
  }
  return std::string_view::npos;
}

// A text or a number of the answer as text (Steam writes ids as strings, sizes either way).
std::string TextOf(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

long long NumberOf(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end()) return 0;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_string()) {
    const std::string digits = it->get<std::string>();
    if (!digits.empty() && digits.size() <= 18 && std::all_of(digits.begin(), digits.end(), ::isdigit))
      return std::stoll(digits);
  }
  return 0;
}

// The tags a reader never sees: dropped, their text kept.
constexpr std::string_view kDroppedTags[] = {
    "b",  "i",   "u",    "s",     "strike", "h1",   "h2",      "h3",    "h4",      "h5",
    "h6", "url", "list", "olist", "quote",  "code", "spoiler", "table", "noparse", "previewyoutube",
    "td", "th",  "tr",   "hr",    "*",      "img"};

bool IsKnownTag(std::string_view name) {
  return std::any_of(std::begin(kDroppedTags), std::end(kDroppedTags),
                     [&](std::string_view known) { return SameLetters(known, name); });
}

class BbCodeReader {
 public:
  explicit BbCodeReader(std::string_view in) : in_(in) {}

  std::string Read() {
    while (at_ < in_.size()) {
      const char c = in_[at_];
      if (c == '\r' || c == '\n') {
        if (c == '\r' && at_ + 1 < in_.size() && in_[at_ + 1] == '\n') ++at_;
        // A lone carriage return is no line break of any system the descriptions come from.
        if (c == '\n' || in_[at_] == '\n') out_ += "<br>";
        ++at_;
      } else if (c == '[' && Tag()) {
        continue;
      } else {
        out_ += c;
        ++at_;
      }
    }
    return std::move(out_);
  }

 private:
  bool AtLineStart() const { return out_.empty() || out_.ends_with("<br>"); }
  void NewLine() {
    if (!AtLineStart()) out_ += "<br>";
  }

  // A known tag at at_ is read and answered as a reader sees it; anything else in brackets is text.
  bool Tag() {
    const size_t close = in_.find(']', at_);
    if (close == std::string_view::npos || close - at_ > 256) return false;
    std::string_view inside = in_.substr(at_ + 1, close - at_ - 1);
    const bool closing = !inside.empty() && inside.front() == '/';
    if (closing) inside.remove_prefix(1);
    const std::string_view name = inside.substr(0, inside.find('='));
    if (!IsKnownTag(name)) return false;
    at_ = close + 1;
    if (closing) return true;
    if (SameLetters(name, "img")) {
      // A picture is dropped with its address.
      const size_t end = FindFolded(in_, "[/img]", at_);
      if (end != std::string_view::npos) at_ = end + 6;
    } else if (name == "*" || SameLetters(name, "tr") || SameLetters(name, "hr")) {
      NewLine();
    } else if ((SameLetters(name, "td") || SameLetters(name, "th")) && !AtLineStart() &&
               !out_.ends_with(' ')) {
      out_ += ' ';
    }
    return true;
  }

  std::string_view in_;
  size_t at_ = 0;
  std::string out_;
};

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
  if (id.empty() || id.size() > 20 ||
      !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (std::all_of(id.begin(), id.end(), [](char c) { return c == '0'; })) return false;
  // 20 digits fit only up to the largest unsigned 64-bit number.
  return id.size() < 20 || id <= "18446744073709551615";
}

std::optional<std::vector<ItemDetails>> ParseDetails(std::string_view body) {
  const json answer = json::parse(body.begin(), body.end(), nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return std::nullopt;
  const auto response = answer.find("response");
  if (response == answer.end() || !response->is_object()) return std::nullopt;
  std::vector<ItemDetails> items;
  const auto details = response->find("publishedfiledetails");
  if (details == response->end()) return items;
  if (!details->is_array()) return std::nullopt;
  for (const json& entry : *details) {
    if (!entry.is_object()) continue;
    ItemDetails item;
    item.id = TextOf(entry, "publishedfileid");
    const auto result = entry.find("result");
    if (item.id.empty() || result == entry.end() || !result->is_number_integer()) continue;
    item.result = result->get<int>();
    item.creator = TextOf(entry, "creator");
    item.title = TextOf(entry, "title");
    item.description = TextOf(entry, "description");
    item.previewUrl = TextOf(entry, "preview_url");
    item.timeUpdated = NumberOf(entry, "time_updated");
    items.push_back(std::move(item));
  }
  return items;
}

std::string BbCodeToText(std::string_view bbcode) {
  return BbCodeReader(bbcode).Read();
}

std::optional<std::string> ProfileName(std::string_view xml) {
  const size_t open = FindFolded(xml, "<steamID>", 0);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t start = open + 9;
  const size_t close = FindFolded(xml, "</steamID>", start);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view name = xml.substr(start, close - start);
  if (name.starts_with("<![CDATA[") && name.ends_with("]]>")) name = name.substr(9, name.size() - 12);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

}  // namespace quorvane::workshop
