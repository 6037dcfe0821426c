// The item folders under the Workshop folder: one sub-folder per subscribed item, named after its id.
#pragma once

#include <functional>
#include <vector>

#include "text/Text.h"

namespace quorvane::index {

using text::Text;

// Calls visit with the name (GBK, without the folder path) of every sub-folder of folder, in the order the
// file system lists them, never sorted: the serial numbers follow that order. Hidden folders and links to
// folders count; plain files, "." and ".." do not. A folder that is missing or cannot be read gives no
// name; an entry that cannot be read ends the listing there. visit answers false to stop early.
// A name that no text leads back to (on Linux, bytes that are not UTF-8) would reach neither its folder
// nor its files, and two of them could read alike: it goes to passOver instead, as well as it can be shown.
void ForEachItemFolder(const Text& folder, const std::function<bool(const Text& name)>& visit,
                       const std::function<void(const Text& shown)>& passOver = {});

// Every name ForEachItemFolder gives, in its order; the names passed over go to passedOver when given.
std::vector<Text> ItemFolderNames(const Text& folder, std::vector<Text>* passedOver = nullptr);

}  // namespace quorvane::index
