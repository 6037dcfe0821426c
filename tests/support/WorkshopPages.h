// Workshop item pages in both layouts the program reads, the one page builder of the tests, the benchmarks
// and the demo. Written from what is known of each layout, not copied from real pages.
#pragma once

#include <string>
#include <vector>

namespace quorvane::testing {

inline void FillWithMarkup(std::string& page, std::size_t size, const std::string& lineEnd = "\n") {
  const std::string filler =
      "\t<div class=\"responsive_page_content\"><a href=\"https://example/x\">menu "
      "item</a><span>text</span></div>" +
      lineEnd;
  while (page.size() < size) page += filler;
}

// The older layout: the title line "<title>Steam Workshop :: NAME</title>", the preview link at the start of
// its line, the author block on one line ending in "</a></div>" and six blanks, and the description two
// lines below the detail box's marker.
struct OlderPage {
  std::string name;
  std::string author;  // empty: no author block (the item reads as invalid)
  std::string description;
  std::string previewAddress;
  // Bytes of a comment in the head, after the preview link.
  std::size_t padding = 0;
  // Markup in front of the head's lines until the page is about this long, so that every marker comes
  // near the end.
  std::size_t fillTo = 0;

  std::string Html() const {
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n";
    FillWithMarkup(page, fillTo);
    page += "<title>Steam Workshop :: " + name + "</title>\n";
    page += "<link rel=\"image_src\" href=\"" + previewAddress + "\"><!-- preview -->  \n";
    if (padding > 0) page += "<!-- " + std::string(padding, 'p') + " -->\n";
    page += "</head>\n<body>\n";
    if (!author.empty()) {
      page += "\t<div class=\"linkAuthor\"><a href=\"http://127.0.0.1/id/a/?appid=255710\">" + author +
              "</a></div>      \n";
    }
    page +=
        "<div class=\"detailBox altFooter\">\n<div "
        "class=\"workshopItemDescriptionTitle\">Description</div>\n";
    page += "<div class=\"workshopItemDescription\" id=\"highlightContent\">" + description + "</div>\n";
    return page + "</body>\n</html>\n";
  }
};

// Today's layout: the title in the head as "<prefix>::NAME", the preview link indented with an HTML-escaped
// query, the title div, the description block, and the "Created by" panel with one friend block per
// creator.
struct TodaysPage {
  std::string name;                            // as the page writes it, HTML-escaped
  std::vector<std::string> creators;           // the same; the publisher first
  std::string description;                     // the description's inner HTML
  std::string previewAddress;                  // the link's href as written (entities and all)
  std::string titlePrefix = "Steam Workshop";  // translated on pages in other languages
  std::string lineEnd = "\n";
  // Which creator owns the item: the page then names the owner's SteamID64 in its breadcrumb and its
  // comment thread's script, as today's pages do. -1: the page names no owner.
  int owner = -1;
  // Markup is added around the blocks, in front of and behind them, until the page is about this long.
  std::size_t fillTo = 0;

  // Creator i's account id, and its SteamID64.
  static unsigned long long AccountOf(std::size_t i) { return 1000 + i; }
  static std::string SteamId64Of(std::size_t i) {
    return std::to_string(76561197960265728ull + AccountOf(i));
  }

  std::string Html() const {
    const std::string& n = lineEnd;
    std::string page = "<!DOCTYPE html>" + n + "<html class=\" responsive\" lang=\"en\">" + n + "<head>" + n;
    page += "\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + n;
    page += "\t\t<title>" + titlePrefix + "::" + name + "</title>" + n;
    if (!previewAddress.empty()) page += "\t\t\t<link rel=\"image_src\" href=\"" + previewAddress + "\">" + n;
    page += "</head>" + n + "<body class=\"responsive_page\">" + n;
    if (owner >= 0) {
      page += "\t<div class=\"breadcrumbs\"><a href=\"https://steamcommunity.com/profiles/" +
              SteamId64Of(owner) + "/myworkshopfiles/?appid=255710\">Workshop</a></div>" + n;
    }
    const std::size_t half = fillTo > 0 ? fillTo / 2 : 0;
    FillWithMarkup(page, half, lineEnd);
    page += "\t\t\t<div class=\"workshopItemTitle\">" + name + "</div>" + n;
    page += "<div class=\"detailBox altFooter\">" + n;
    page += "\t\t<div class=\"workshopItemDescriptionTitle\">Description</div>" + n;
    page +=
        "\t\t<div class=\"workshopItemDescription\" id=\"highlightContent\">" + description + "</div>" + n;
    page += "</div>" + n;
    page += "<div class=\"creatorsBlock\">" + n;
    for (std::size_t i = 0; i < creators.size(); ++i) {
      page += "\t\t<div class=\"friendBlock persona offline\" data-miniprofile=\"" +
              std::to_string(AccountOf(i)) + "\" >" + n;
      page += "\t\t\t<a href=\"https://steamcommunity.com/id/creator" + std::to_string(i) +
              "\" class=\"friendBlockLinkOverlay\"></a>" + n;
      page += "\t\t\t<div class=\"friendBlockContent\">" + n;
      page += "\t\t\t\t" + creators[i] + "<br>" + n;
      page += "\t\t\t\t<span class=\"friendSmallText\">Offline</span>" + n;
      page += "\t\t\t</div>" + n + "\t\t</div>" + n;
    }
    page += "</div>" + n;
    if (owner >= 0)
      page += "<script>InitializeCommentThread( {\"owner\":\"" + SteamId64Of(owner) + "\"} );</script>" + n;
    FillWithMarkup(page, fillTo, lineEnd);
    return page + "</body>" + n + "</html>" + n;
  }
};

// What the Workshop answers, with status 200, for an item that is gone, hidden or never existed.
inline std::string SteamErrorPage() {
  return "<!DOCTYPE html>\n<html class=\" responsive\" lang=\"en\">\n<head>\n"
         "\t\t<title>Steam Community :: Error</title>\n</head>\n<body>\n"
         "\t<div id=\"message\">\n\t\t<h3>There was a problem accessing the item.  Please try again.</h3>\n"
         "\t</div>\n</body>\n</html>\n";
}

}  // namespace quorvane::testing
