// Which subscribed mods are gone from the Workshop, which have a newer version there than the copy on disk,
// and which are no longer subscribed: found before Steam removes or replaces them.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// What Steam's appworkshop_255710.acf says of an item.
struct InstalledItem {
  long long timeUpdated = 0;        // the version on disk
  long long latestTimeUpdated = 0;  // the newest version Steam knew of, 0 when it did not say
};

// The items installed, by id, from the KeyValues text of an appworkshop_<app>.acf; nothing when the text
// does not read whole (cut short, damaged): part of the record would make every item after the cut look
// unsubscribed.
std::optional<std::map<std::string, InstalledItem>> ParseInstalledItems(std::string_view acf);

// Where Steam keeps that file for a Workshop content folder: two folders up, steamapps/workshop.
std::filesystem::path InstalledItemsFile(const text::Text& workshopFolder);

// 检查失效和更新: the .acf read (no network), every record whose id is a number asked about through the
// Web API; the log gives, per kind, the count and the row numbers of the mods no longer available (also
// marked invalid), updated on the Workshop since the copy on disk, and in the folder but not subscribed.
// The reported rows end selected, and nothing else.
void CheckRemovedAndUpdated(index::Workspace& workspace, const FetchOptions& options = {});

}  // namespace quorvane::workshop
