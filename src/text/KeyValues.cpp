/*
 * Out-of-line helpers used by the KeyValues reader: an ASCII key comparison that ignores letter
 * case, and a digits-only test.
 */
#include "text/KeyValues.h"

namespace quorvane::text {

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool AllDigits(std::string_view s) {
  // An empty string counts as no number.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace quorvane::text
