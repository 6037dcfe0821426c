// The Web API's answers over arbitrary bytes (item details, players' names, collections): never a crash or an
// exception, every item and collection has an id, no time is negative, no name is empty, and every child of a
// collection is an item id.
#include <cstdlib>
#include <string_view>

#include "workshop/WebApi.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  namespace workshop = quorvane::workshop;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto names = workshop::ParseSummaries(bytes)) {
    for (const auto& [id, name] : *names) {
      if (id.empty() || name.empty()) std::abort();
    }
  }
  if (const auto collections = workshop::ParseCollections(bytes)) {
    for (const auto& collection : *collections) {
      if (collection.id.empty()) std::abort();
      for (const auto& child : collection.children) {
        if (!workshop::IsItemId(child.id)) std::abort();
      }
    }
  }
  if (const auto items = workshop::ParseDetails(bytes)) {
    for (const auto& item : *items) {
      if (item.id.empty() || item.timeUpdated < 0) std::abort();
    }
  }
  return 0;
}
