/*
 * Finds markers in a page held as one view and turns a position into a line's bounds. begin is
 * where the line starts, end excludes the line feed and any carriage return before it, and next is
 * where the following line starts.
 */
#include "workshop/PageText.h"

#include "text/Text.h"

namespace quorvane::workshop {
std::size_t PageLines::Find(std::string_view marker, std::size_t from) const {
  return text::FoldedPattern(marker).FindIn(page_, from);
}

PageLine PageLines::LineAround(std::size_t at) const {
  PageLine line;
  // For "ab\r\ncd", at 1 gives begin 0, end 2 and next 4; at 4 gives begin 4 and end = next = 6.
  const std::size_t feedBefore = at == 0 ? std::string_view::npos : page_.rfind('\n', at - 1);
  line.begin = feedBefore == std::string_view::npos ? 0 : feedBefore + 1;
  const std::size_t feed = page_.find('\n', at);
  if (feed == std::string_view::npos) {
    line.end = line.next = page_.size();
  } else {
    line.end = (feed > line.begin && page_[feed - 1] == '\r') ? feed - 1 : feed;
    line.next = feed + 1;
  }
  return line;
}

std::optional<PageLine> PageLines::FirstLineHolding(std::string_view marker, std::size_t from) const {
  // A marker holds no line feed, so its first occurrence lies in the first line that holds it.
  const std::size_t at = Find(marker, from);
  if (at == std::string_view::npos) return std::nullopt;
  return LineAround(at);
}

std::optional<std::size_t> PageLines::FirstPosition(std::string_view marker, std::size_t from) const {
  const std::size_t at = Find(marker, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<PageLine> PageLines::FirstLineStartingAfterBlanksWith(std::string_view marker) const {
  for (std::size_t at = Find(marker, 0); at != std::string_view::npos; at = Find(marker, at + 1)) {
    std::size_t lineStart = at;
    while (lineStart > 0 && (page_[lineStart - 1] == ' ' || page_[lineStart - 1] == '\t')) --lineStart;
    if (lineStart == 0 || page_[lineStart - 1] == '\n') return LineAround(at);
  }
  return std::nullopt;
}

std::optional<PageLine> PageLines::FirstLineStartingWith(std::string_view marker) const {
  for (std::size_t at = Find(marker, 0); at != std::string_view::npos; at = Find(marker, at + 1)) {
    if (at == 0 || page_[at - 1] == '\n') return LineAround(at);
  }
  return std::nullopt;
}

std::optional<PageLine> PageLines::LineAfter(const PageLine& line) const {
  // A line that ends in the page's last feed has no line after it, so "a\n" gives none.
  if (line.next >= page_.size()) return std::nullopt;
  return LineAround(line.next);
}

}  // namespace quorvane::workshop
