#include "workshop/TodaysLayout.h"

#include <cstdint>

#include "text/Encoding.h"
#include "text/Text.h"
#include "workshop/WebApi.h"

namespace quorvane::workshop {
namespace {

constexpr std::string_view kCreatorsMarker = "<div class=\"creatorsBlock\">";
constexpr std::string_view kCreatorMarker = "<div class=\"friendBlockContent\">";
constexpr std::string_view kTitleDivMarker = "<div class=\"workshopItemTitle\">";
constexpr std::string_view kDivEnd = "</div>";
constexpr std::string_view kBr = "<br>";

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// text up to the first occurrence of end (letter case ignored), all of it when there is none.
std::string_view UpTo(std::string_view text, std::string_view end) {
  const int at = text::FindBytes(text, end);
  return at > 0 ? text.substr(0, static_cast<size_t>(at - 1)) : text;
}

// What follows the first occurrence of marker in line (which holds it).
std::string_view After(std::string_view line, std::string_view marker) {
  return line.substr(static_cast<size_t>(text::FindBytes(line, marker) - 1) + marker.size());
}

// The character of a numeric reference's digits ("39", "x27"); nothing when they are not digits at all.
std::optional<uint32_t> NumericReference(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char d : digits) {
    int v = -1;
    if (d >= '0' && d <= '9') v = d - '0';
    if (base == 16 && d >= 'a' && d <= 'f') v = d - 'a' + 10;
    if (base == 16 && d >= 'A' && d <= 'F') v = d - 'A' + 10;
    if (v < 0) return std::nullopt;
    value = value > 0x10FFFF ? value : value * base + static_cast<uint32_t>(v);
  }
  // No character: zero, a surrogate half, or past Unicode's end.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0xFFFD;
  return value;
}

}  // namespace

std::string DecodeHtmlEntities(std::string_view html) {
  struct Named {
    std::string_view name;
    uint32_t character;
  };
  static constexpr Named kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                     {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  // Longer than any reference this decodes: "#x10FFFF" and a few leading zeros.
  constexpr size_t kLongestReference = 12;
  std::string out;
  out.reserve(html.size());
  size_t i = 0;
  while (i < html.size()) {
    const size_t amp = html.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(html.substr(i, amp - i));
    i = amp + 1;
    const size_t semicolon = html.substr(i, kLongestReference + 1).find(';');
    if (semicolon == std::string_view::npos) {
      out += '&';
      continue;
    }
    const std::string_view reference = html.substr(i, semicolon);
    std::optional<uint32_t> character;
    if (!reference.empty() && reference[0] == '#') {
      character = NumericReference(reference.substr(1));
    } else {
      for (const Named& named : kNamed) {
        if (reference == named.name) character = named.character;
      }
    }
    if (!character) {
      out += '&';
      continue;
    }
    text::AppendUtf8(out, *character);
    i += semicolon + 1;
  }
  out.append(html.substr(std::min(i, html.size())));
  return out;
}

namespace {

// The owner's SteamID64 as the page writes it, empty when it names none.
std::string OwnerSteamId(const PageLines& lines) {
  for (std::string_view marker : {std::string_view("\"owner\":\""), std::string_view("/profiles/")}) {
    std::size_t from = 0;
    while (const auto at = lines.FirstPosition(marker, from)) {
      from = *at + marker.size();
      const std::string_view digits = lines.DigitsAt(from);
      // Of the profile links, only the breadcrumb's leads on to the owner's Workshop files.
      const bool breadcrumb =
          marker != "/profiles/" || lines.FirstPosition("/myworkshopfiles", from) == from + digits.size();
      if (digits.size() == 17 && breadcrumb) return std::string(digits);
    }
  }
  return {};
}

}  // namespace

std::optional<TodaysCreator> TodaysAuthor(const PageLines& lines) {
  std::optional<PageLine> creatorLine;
  std::string owner = OwnerSteamId(lines);
  if (!owner.empty() && owner >= std::to_string(kSteamId64Base)) {
    const std::string account = std::to_string(std::stoull(owner) - kSteamId64Base);
    if (const auto block = lines.FirstPosition("data-miniprofile=\"" + account + "\""))
      creatorLine = lines.FirstLineHolding(kCreatorMarker, *block);
  }
  if (!creatorLine) owner.clear();
  // The first creator inside the "Created by" panel; the first friend block anywhere, when the page has no
  // such panel or none after it.
  if (!creatorLine)
    creatorLine = lines.FirstLineHolding(kCreatorMarker, lines.FirstPosition(kCreatorsMarker).value_or(0));
  if (!creatorLine) creatorLine = lines.FirstLineHolding(kCreatorMarker);
  if (!creatorLine) return std::nullopt;
  std::string_view name;
  // The name stands on the line after the div; on the div's own line when the page is written compactly.
  const std::string_view rest = After(lines.Text(*creatorLine), kCreatorMarker);
  if (!TrimBlanks(UpTo(rest, kBr)).empty()) {
    name = rest;
  } else if (const auto next = lines.LineAfter(*creatorLine)) {
    name = lines.Text(*next);
  }
  return TodaysCreator{DecodeHtmlEntities(TrimBlanks(UpTo(name, kBr))), owner};
}

std::optional<std::string> TodaysName(const PageLines& lines) {
  const auto line = lines.FirstLineHolding(kTitleDivMarker);
  if (!line) return std::nullopt;
  return DecodeHtmlEntities(TrimBlanks(UpTo(After(lines.Text(*line), kTitleDivMarker), kDivEnd)));
}

std::optional<std::string> TodaysPreviewAddress(const PageLines& lines, std::string_view previewMarker) {
  const auto line = lines.FirstLineStartingAfterBlanksWith(previewMarker);
  if (!line) return std::nullopt;
  const std::string_view text = lines.Text(*line);
  const size_t start = text.find_first_not_of(" \t") + previewMarker.size();
  const size_t quote = text.find('"', start);
  if (quote == std::string_view::npos) return std::nullopt;
  return DecodeHtmlEntities(text.substr(start, quote - start));
}

}  // namespace quorvane::workshop
