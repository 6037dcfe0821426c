// The Workshop's item page as Steam serves it today (the layout of the 2020s): the author in the "Created by"
// panel, the title in its own div, the preview link indented and pointing at an image service with a query.
// These readers are asked only where the older layout's marker is absent from a page, so an older page
// always reads exactly as before. They answer UTF-8 with the page's HTML entities decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workshop/PageText.h"

namespace quorvane::workshop {

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&nbsp;" and numeric references ("&#39;", "&#x1F600;") decoded
// to UTF-8; a reference that names no character becomes U+FFFD, an unknown name stays as it is.
std::string DecodeHtmlEntities(std::string_view html);

struct TodaysCreator {
  std::string name;
  // The owner's SteamID64, when the page says who owns the item and that creator was found; empty otherwise.
  std::string ownerSteamId;
};

// The item's owner among the creators: the page names its owner's SteamID64 (the comment thread's
// "owner":"<id>", or the breadcrumb's /profiles/<id>/myworkshopfiles), and the owner's friend block carries
// data-miniprofile="<id - 76561197960265728>". A page that names no owner, or whose owner has no block,
// gives its first creator. The name is the line after the block's friendBlockContent line (inside the
// creators' panel when the page has one), blanks trimmed and everything from "<br>" on dropped. Nothing
// when no such line exists.
std::optional<TodaysCreator> TodaysAuthor(const PageLines& lines);

// The text of the first workshopItemTitle div, blanks trimmed. Nothing when the page has no such div.
std::optional<std::string> TodaysName(const PageLines& lines);

// The address of the first preview link line that opens with the marker after blanks or tabs, up to its
// closing quote. Nothing when no such line exists.
std::optional<std::string> TodaysPreviewAddress(const PageLines& lines, std::string_view previewMarker);

}  // namespace quorvane::workshop
