#include "workshop/BbCode.h"

#include <algorithm>
#include <iterator>

#include "text/Text.h"

namespace quorvane::workshop {
namespace {

using text::SameAscii;

// The longest tag read as one: anything longer in brackets is text.
constexpr size_t kLongestTag = 256;

// The tags a reader never sees: dropped, their text kept.
constexpr std::string_view kDroppedTags[] = {
    "b",  "i",   "u",    "s",     "strike", "h1",   "h2",      "h3",    "h4",      "h5",
    "h6", "url", "list", "olist", "quote",  "code", "spoiler", "table", "noparse", "previewyoutube",
    "td", "th",  "tr",   "hr",    "*",      "img"};

bool IsKnownTag(std::string_view name) {
  return std::any_of(std::begin(kDroppedTags), std::end(kDroppedTags),
                     [&](std::string_view known) { return SameAscii(known, name); });
}

class BbCodeReader {
 public:
  BbCodeReader(std::string_view in, size_t enough) : in_(in), enough_(enough) {}

  std::string Read() {
    while (at_ < in_.size()) {
      const char c = in_[at_];
      // Only between characters: a cut inside one would make the whole text unreadable as UTF-8 (a run of
      // bytes that is no character is cut all the same).
      const bool insideCharacter = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
      if (out_.size() >= enough_ && (!insideCharacter || out_.size() >= enough_ + 3)) break;
      if (c == '\r' || c == '\n') {
        if (c == '\r' && at_ + 1 < in_.size() && in_[at_ + 1] == '\n') ++at_;
        // A lone carriage return is no line break of any system the descriptions come from.
        if (c == '\n' || in_[at_] == '\n') out_ += "<br>";
        ++at_;
      } else if (c == '[' && Tag()) {
        continue;
      } else {
        out_ += c;
        ++at_;
      }
    }
    return std::move(out_);
  }

 private:
  bool AtLineStart() const { return out_.empty() || out_.ends_with("<br>"); }
  void NewLine() {
    if (!AtLineStart()) out_ += "<br>";
  }

  // The next "[/img]" from at_, letter case ignored. Once one is missing, every later search would miss it
  // too: that is remembered, so a description full of unclosed pictures is read once, not once a picture.
  size_t PictureEnd() {
    if (at_ < noPictureEndFrom_) {
      const size_t end = FindFolded("[/img]");
      if (end != std::string_view::npos) return end;
      noPictureEndFrom_ = at_;
    }
    return std::string_view::npos;
  }

  size_t FindFolded(std::string_view what) const {
    for (size_t at = in_.find('[', at_); at != std::string_view::npos; at = in_.find('[', at + 1)) {
      if (SameAscii(in_.substr(at, what.size()), what)) return at;
    }
    return std::string_view::npos;
  }

  // A known tag at at_ is read and answered as a reader sees it; anything else in brackets is text. The
  // closing bracket is looked for within a tag's reach only.
  bool Tag() {
    const size_t close = in_.substr(at_, kLongestTag + 1).find(']');
    if (close == std::string_view::npos) return false;
    std::string_view inside = in_.substr(at_ + 1, close - 1);
    const bool closing = !inside.empty() && inside.front() == '/';
    if (closing) inside.remove_prefix(1);
    const std::string_view name = inside.substr(0, inside.find('='));
    if (!IsKnownTag(name)) return false;
    at_ += close + 1;
    if (closing) return true;
    if (SameAscii(name, "img")) {
      // A picture is dropped with its address.
      const size_t end = PictureEnd();
      if (end != std::string_view::npos) at_ = end + 6;
    } else if (name == "*" || SameAscii(name, "tr") || SameAscii(name, "hr")) {
      NewLine();
    } else if ((SameAscii(name, "td") || SameAscii(name, "th")) && !AtLineStart() && !out_.ends_with(' ')) {
      out_ += ' ';
    }
    return true;
  }

  std::string_view in_;
  size_t enough_;
  size_t at_ = 0;
  size_t noPictureEndFrom_ = std::string_view::npos;
  std::string out_;
};

}  // namespace

std::string BbCodeToText(std::string_view bbcode, size_t enough) {
  return BbCodeReader(bbcode, enough).Read();
}

}  // namespace quorvane::workshop
