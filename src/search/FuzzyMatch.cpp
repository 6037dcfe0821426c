/*
 * Runs the prepared, case-folded pattern's search, which accepts only a match that begins at a
 * character start.
 */
#include "search/FuzzyMatch.h"

namespace quorvane::search {

bool FuzzyPattern::FoundIn(std::string_view cell) const {
  return !cell.empty() && pattern_.FindAtCharacterStart(cell) != std::string_view::npos;
}

bool FuzzyMatch(std::string_view cell, std::string_view t) {
  return FuzzyPattern(t).FoundIn(cell);
}

}  // namespace quorvane::search
