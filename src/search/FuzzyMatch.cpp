#include "search/FuzzyMatch.h"

namespace quorvane::search {

// A match found at a position that is not the start of a character is passed over; character starts are
// counted forward from the cell's start only when a match needs it.
bool FuzzyPattern::FoundIn(std::string_view cell) const {
  if (cell.empty()) return false;
  size_t characterStart = 0;
  for (size_t at = pattern_.FindIn(cell); at != std::string_view::npos; at = pattern_.FindIn(cell, at + 1)) {
    while (characterStart < at)
      characterStart += static_cast<unsigned char>(cell[characterStart]) >= 0x80 ? 2 : 1;
    if (characterStart == at) return true;
  }
  return false;
}

bool FuzzyMatch(std::string_view cell, std::string_view t) {
  return FuzzyPattern(t).FoundIn(cell);
}

}  // namespace quorvane::search
