// The Workshop folder found at start-up when the settings name none that exists: what a new player sees in
// the folder box at first start, with a line in the log saying where it came from.
#pragma once

#include <functional>
#include <vector>

#include "index/SteamLibraries.h"
#include "index/Workspace.h"

namespace quorvane::app {

using SteamPlaces = std::function<std::vector<index::SteamPlace>()>;

// When the folder box names no existing folder, asks places for where Steam may be and puts the game's
// Workshop folder found there in the box, saying so in the log (CSLinfo.txt is left as it is); where none
// is found, the box keeps what it had and the log says how to set it. A folder that exists is kept, always.
void FindWorkshopFolderWhenMissing(index::Workspace& workspace, const SteamPlaces& places);

}  // namespace quorvane::app
