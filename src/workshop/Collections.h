// 选择合集中的MOD: the mods of a Steam collection (and of the collections it holds) selected in the list, and
// the ones the index does not hold named, so that the player can subscribe to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "index/Workspace.h"
#include "workshop/FetchPool.h"

namespace quorvane::workshop {

// Collections are walked this many levels deep, the typed one being level 1.
inline constexpr int kDeepestCollectionLevel = 5;

// The collection's id in what the player typed: the digits after "id=" (a Workshop address), or the whole
// text when it is a number; nothing otherwise.
std::optional<std::string> CollectionIdOf(std::string_view typed);

// Asks for a collection's id or address, walks it breadth first through the Web API (each collection asked
// once, down to kDeepestCollectionLevel), replaces the selection with the rows of its mods that the index
// holds, and logs how many it lists, which rows were selected and which ids the index does not hold.
void SelectCollectionMods(index::Workspace& workspace, const FetchOptions& options = {});

}  // namespace quorvane::workshop
