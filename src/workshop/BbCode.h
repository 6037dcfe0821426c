// Steam's BBCode, as the details pane shows a description.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::workshop {

// Line breaks as "<br>", markup dropped, a link's text kept, list items and table rows on lines of their own,
// pictures dropped. UTF-8 in and out. Reading stops, at the end of a character, once at least enough bytes
// are written: a description is kept only so far. Time linear in what is read.
std::string BbCodeToText(std::string_view bbcode, size_t enough = std::string_view::npos);

}  // namespace quorvane::workshop
