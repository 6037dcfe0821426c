// Steam's keyless Web API for Workshop items: the details of up to a hundred items in one request, instead
// of one page request each to the Workshop's rate-limited host. Pure functions of the bytes: the form sent
// and the answer read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quorvane::workshop {

// The most ids one request asks about.
inline constexpr size_t kIdsPerRequest = 100;

// The address of the item-details call under the Web API's base address.
std::string DetailsAddress(std::string_view webApi);

// The POST form asking about ids: itemcount=N&publishedfileids[0]=...; each id must be an item id.
std::string DetailsForm(const std::vector<text::Text>& ids);

// A positive decimal number of at most 20 digits: the only ids Steam takes (one other id in a request makes
// Steam refuse the whole request).
bool IsItemId(std::string_view id);

struct ItemDetails {
  std::string id;
  // 1: available; anything else: removed, private, friends-only or banned.
  int result = 0;
  std::string creator;      // the owner's SteamID64
  std::string title;        // UTF-8
  std::string description;  // BBCode, UTF-8
  std::string previewUrl;
  long long timeUpdated = 0;
};

// The items of an answer, or nothing for a body that is not the answer the call gives.
std::optional<std::vector<ItemDetails>> ParseDetails(std::string_view json);

// BBCode as the details pane shows a description: line breaks as "<br>", markup dropped, a link's text kept,
// list items and table rows on lines of their own, pictures dropped. UTF-8 in and out.
std::string BbCodeToText(std::string_view bbcode);

// The display name in a profile's XML (<steamID><![CDATA[NAME]]></steamID>), UTF-8; nothing when absent.
std::optional<std::string> ProfileName(std::string_view xml);

// The SteamID64 of account 0: a profile's SteamID64 is this plus the account id a page's data-miniprofile
// carries.
inline constexpr unsigned long long kSteamId64Base = 76561197960265728ull;

}  // namespace quorvane::workshop
