// The settings file CSLinfo.txt: line 1 the Workshop folder, line 2 the page prefix, and after them lines of
// key=value: webapi= the Web API's base address, interval_ms= the pause between two requests to the
// Workshop's host, webapi_key= the player's own Web API key (a secret: never in a complaint). Qt-free, so
// that the reader can be fed arbitrary bytes.
#pragma once

#include <string_view>
#include <vector>

#include "index/Workspace.h"
#include "text/Text.h"

namespace quorvane::app {

using text::Text;

struct Settings {
  Text workshopFolder;  // line 1
  Text pagePrefix;      // line 2
  index::SteamAccess steam;
  // One log line for each key whose value could not be used (it keeps its default).
  std::vector<Text> complaints;
};

// A line ends at LF; a CR right before the LF is not part of it. A NUL or 0x1A byte ends the readable
// text. Missing lines read empty. Text with a UTF-8 or UTF-16 byte-order mark, or valid UTF-8 holding bytes
// above 0x7F, is converted to GBK; anything else is GBK already. Lines after the second that are not a
// known key=value are ignored; a known key whose value (blanks at its end trimmed) cannot be used keeps
// the value in force, and complaints says which.
Settings SettingsFromBytes(std::string_view bytes);

// The settings in the file at path (GBK); a file that cannot be read gives empty lines.
Settings ReadSettings(const Text& path);

}  // namespace quorvane::app
