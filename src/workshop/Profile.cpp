/*
 * Pulls the owner's display name out of a profile's XML by walking the first steamID element from
 * its opening tag to its closing one.
 */
#include "workshop/Profile.h"

#include "workshop/TodaysLayout.h"

namespace quorvane::workshop {

std::optional<std::string> ProfileName(std::string_view xml) {
  constexpr std::string_view kOpen = "<steamID>";
  constexpr std::string_view kClose = "</steamID>";
  constexpr std::string_view kCdataOpen = "<![CDATA[";
  constexpr std::string_view kCdataClose = "]]>";
  constexpr std::string_view kCommentOpen = "<!--";
  constexpr std::string_view kCommentClose = "-->";
  const size_t open = xml.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  std::string name;
  size_t at = open + kOpen.size();
  // Each pass takes the plain text up to the next '<' with entities decoded, then either stops at
  // the closing tag or steps over one CDATA section or comment. Any other tag, or a section that
  // is never closed, gives nothing.
  for (;;) {
    const size_t markup = xml.find('<', at);
    if (markup == std::string_view::npos) return std::nullopt;
    name += DecodeHtmlEntities(xml.substr(at, markup - at));
    const std::string_view rest = xml.substr(markup);
    if (rest.starts_with(kClose)) break;
    std::string_view sectionEnd;
    if (rest.starts_with(kCdataOpen)) {
      sectionEnd = kCdataClose;
      at = markup + kCdataOpen.size();
    } else if (rest.starts_with(kCommentOpen)) {
      sectionEnd = kCommentClose;
      at = markup + kCommentOpen.size();
    } else {
      return std::nullopt;
    }
    const size_t end = xml.find(sectionEnd, at);
    if (end == std::string_view::npos) return std::nullopt;
    // CDATA text is appended raw and a comment's text is dropped, so
    // "<steamID>a&amp;<![CDATA[&x]]></steamID>" gives "a&&x".
    if (sectionEnd == kCdataClose) name.append(xml.substr(at, end - at));
    at = end + sectionEnd.size();
  }
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace quorvane::workshop
