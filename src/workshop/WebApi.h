// Steam's keyless Web API for Workshop items: the details of up to a hundred items in one request, instead
// of one page request each to the Workshop's rate-limited host. Pure functions of the bytes: the form sent
// and the answer read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quorvane::workshop {

// Whether a secret may be sent to the address: over https, or to this machine (127.0.0.0/8, ::1,
// localhost), where nothing crosses a network.
bool MaySendKeyTo(std::string_view address);

// A Web API key as Steam gives them: 32 hexadecimal characters.
bool IsWebApiKey(std::string_view key);

// text with every occurrence of the secret shown as "***": what a log, a progress line or an error text
// may say of an address that carries it.
std::string Hidden(std::string_view text, std::string_view secret);

// A JSON answer with what a JSON reader would refuse made readable: bytes that are not UTF-8 and escapes
// of half a UTF-16 pair become U+FFFD, so one odd name costs one character, not its whole answer.
std::string ReadableJson(std::string_view body);

// The most ids one request asks about.
inline constexpr size_t kIdsPerRequest = 100;

// The address of the item-details call under the Web API's base address.
std::string DetailsAddress(std::string_view webApi);

// The POST form asking about ids: itemcount=N&publishedfileids[0]=...; each id must be an item id.
std::string DetailsForm(const std::vector<text::Text>& ids);

// A positive decimal number of at most 20 digits without a leading zero: the only ids Steam takes (one other
// id in a request makes Steam refuse the whole request).
bool IsItemId(std::string_view id);

// What Steam says of one item: 1 available; 9 not found, 15 access denied (hidden), 17 banned. Any other
// code (2 fail, 16 timeout, 20 service unavailable, ...) says nothing of the item: it is asked again.
inline constexpr long long kUnknownResult = -1;
inline bool SaysAvailable(long long result) {
  return result == 1;
}
inline bool SaysGone(long long result) {
  return result == 9 || result == 15 || result == 17;
}

struct ItemDetails {
  std::string id;
  long long result = kUnknownResult;
  std::string creator;      // the owner's SteamID64
  std::string title;        // UTF-8
  std::string description;  // BBCode, UTF-8
  std::string previewUrl;
  long long timeUpdated = 0;  // 0: unknown
};

// The items of an answer, or nothing for a body that is not the answer of a call that succeeded (its
// response.result is 1). Bytes that are not UTF-8 and escapes of half a UTF-16 pair read as U+FFFD.
std::optional<std::vector<ItemDetails>> ParseDetails(std::string_view json);

// GetPlayerSummaries for up to kIdsPerRequest SteamID64s, with the player's key (a secret: the address must
// go only to webApi, and be shown only through Hidden).
std::string SummariesAddress(std::string_view webApi, std::string_view key,
                             const std::vector<std::string>& ids);

// The display names of an answer of GetPlayerSummaries by SteamID64, UTF-8; nothing for a body that is not
// that answer. Bytes that are not UTF-8 cost one character.
std::optional<std::map<std::string, std::string>> ParseSummaries(std::string_view json);

// GetCollectionDetails (keyless, POST): the form asking about up to kIdsPerRequest collections, and its
// address under the Web API's base address.
std::string CollectionsAddress(std::string_view webApi);
std::string CollectionsForm(const std::vector<std::string>& ids);

struct CollectionChild {
  std::string id;
  bool collection = false;  // filetype 2: a collection of its own
};
struct CollectionDetails {
  std::string id;
  long long result = kUnknownResult;
  std::vector<CollectionChild> children;  // in the answer's order; ids that are no item id are left out
};
// The collections of an answer, or nothing for a body that is not the answer of a call that succeeded.
std::optional<std::vector<CollectionDetails>> ParseCollections(std::string_view json);

// The SteamID64 of account 0: a profile's SteamID64 is this plus the account id a page's data-miniprofile
// carries.
inline constexpr unsigned long long kSteamId64Base = 76561197960265728ull;

}  // namespace quorvane::workshop
