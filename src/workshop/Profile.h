// A Steam profile's XML (the profile's address with ?xml=1): the owner's display name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::workshop {

// The text of the first <steamID> element as XML defines it: every CDATA section taken as it is and joined
// with the text around it, entities decoded outside them, comments dropped. UTF-8. Nothing when there is no
// such element, it is not closed, holds other markup, or is empty.
std::optional<std::string> ProfileName(std::string_view xml);

}  // namespace quorvane::workshop
