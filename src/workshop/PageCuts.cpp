/*
 * Cuts the author, name, description and preview address out of a page's lines. Each cut first
 * tries the older layout's fixed markers and falls back to today's layout readers. The older cuts
 * take fixed byte offsets around each marker, using 1-based Mid and FindBytes positions, then
 * decode HTML entities and convert UTF-8 to GBK.
 */
#include "workshop/PageCuts.h"

#include <string>

#include "text/Encoding.h"
#include "workshop/PageText.h"
#include "workshop/TodaysLayout.h"

namespace quorvane::workshop {
namespace {

using text::Mid;
using text::Text;
using text::Utf8ToGbk;

constexpr std::string_view kAuthorMarker = "<div class=\"linkAuthor\">";
constexpr std::string_view kAppIdMarker = "appid=255710\">";
constexpr std::string_view kTitleMarker = "<title>Steam Workshop :: ";
constexpr std::string_view kDescriptionMarker = "<div class=\"detailBox altFooter\">";
constexpr std::string_view kLinkEndMarker = "\">";
constexpr std::string_view kPreviewMarker = "<link rel=\"image_src\" href=\"";

long long Len(std::string_view line) {
  return static_cast<long long>(line.size());
}

// Without markup: what a reader of the line sees.
std::string WithoutTags(std::string_view line) {
  std::string kept;
  bool inTag = false;
  for (char c : line) {
    if (c == '<')
      inTag = true;
    else if (c == '>')
      inTag = false;
    else if (!inTag)
      kept += c;
  }
  // Spaces and tabs at both ends are trimmed: "  <b>Bob</b> " becomes "Bob", and a line of only
  // tags and blanks gives "".
  const auto first = kept.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return kept.substr(first, kept.find_last_not_of(" \t") - first + 1);
}

Text AuthorOf(std::string_view line) {
  const int p = text::FindBytes(line, kAppIdMarker);
  // The name starts right after the 14-byte marker found at 1-based p and stops 16 bytes short of
  // the line's end.
  if (p > 0) return Utf8ToGbk(DecodeHtmlEntities(Mid(line, p + 14, Len(line) - p - 29)));
  // No link to the author's works: the visible text after the author marker is the best guess at the name.
  const int marker = text::FindBytes(line, kAuthorMarker);
  return Utf8ToGbk(
      DecodeHtmlEntities(WithoutTags(line.substr(static_cast<size_t>(marker - 1 + Len(kAuthorMarker))))));
}

Text NameOf(std::string_view line) {
  // Cut where the title line's fixed places say, then read as a reader sees it.
  return Utf8ToGbk(DecodeHtmlEntities(Mid(line, 26, Len(line) - 33)));
}

Text DescriptionOf(std::string_view line) {
  const int q = text::FindBytes(line, kLinkEndMarker);
  // Starts after the 2-byte link end at q and drops the last 6 bytes, the length of "</div>".
  if (q > 0) return Utf8ToGbk(Mid(line, q + 2, Len(line) - q - 7));
  // No opening tag to cut after: the line is taken whole, less a closing "</div>".
  constexpr std::string_view kClose = "</div>";
  if (line.size() >= kClose.size() &&
      text::FindBytes(line.substr(line.size() - kClose.size()), kClose) == 1) {
    line.remove_suffix(kClose.size());
  }
  return Utf8ToGbk(line);
}

}  // namespace

std::array<Text, index::kDescriptionPieces> DescriptionPieces(const Text& description) {
  std::array<Text, index::kDescriptionPieces> pieces;
  for (int i = 0; i < index::kDescriptionPieces; ++i) {
    // With 256-byte pieces, piece 0 covers bytes 1–256 and piece 1 starts at byte 257.
    pieces[i] = Mid(description, static_cast<long long>(i) * index::kDescriptionPieceBytes + 1,
                    index::kDescriptionPieceBytes);
  }
  return pieces;
}

ModInfoCuts CutModInfo(std::string_view page, bool wantName, bool wantDescription) {
  const PageLines lines(page);
  ModInfoCuts cuts;
  // Today's layout is read only where the older one's marker is absent.
  if (auto authorLine = lines.FirstLineHolding(kAuthorMarker)) {
    cuts.hasAuthorBlock = true;
    cuts.author = AuthorOf(lines.Text(*authorLine));
  } else if (auto author = TodaysAuthor(lines)) {
    cuts.hasAuthorBlock = true;
    cuts.author = Utf8ToGbk(author->name);
    // An owner is kept only when the name is not empty, so an empty author is never remembered for
    // a SteamID.
    if (!cuts.author.empty()) cuts.ownerSteamId = std::move(author->ownerSteamId);
  }
  if (wantName) {
    if (auto titleLine = lines.FirstLineHolding(kTitleMarker)) {
      cuts.name = NameOf(lines.Text(*titleLine));
    } else if (auto name = TodaysName(lines)) {
      cuts.name = Utf8ToGbk(*name);
    }
  }
  if (wantDescription) {
    if (auto markerLine = lines.FirstLineHolding(kDescriptionMarker)) {
      std::optional<PageLine> descriptionLine;
      // The description sits two lines below the marker. When either line is missing, the eight
      // pieces are cut from an empty text, so the stored description is emptied.
      if (auto skipped = lines.LineAfter(*markerLine)) descriptionLine = lines.LineAfter(*skipped);
      cuts.description =
          DescriptionPieces(descriptionLine ? DescriptionOf(lines.Text(*descriptionLine)) : Text());
    }
  }
  return cuts;
}

std::optional<Text> CutPreviewAddress(std::string_view page) {
  const PageLines lines(page);
  const auto previewLine = lines.FirstLineStartingWith(kPreviewMarker);
  if (!previewLine) return TodaysPreviewAddress(lines, kPreviewMarker);
  const std::string_view line = lines.Text(*previewLine);
  // The marker opens this line, so byte 29 follows its 28 bytes; the last 20 bytes are left off.
  return Mid(line, 29, Len(line) - 48);
}

}  // namespace quorvane::workshop
