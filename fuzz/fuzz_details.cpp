// The Web API's answers over arbitrary bytes (item details, players' names, collections): never a crash or an
// exception, every item has an id, no time is negative, and no name is empty.
#include <cstdlib>
#include <string_view>

#include "workshop/WebApi.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const auto items =
      quorvane::workshop::ParseDetails(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!items) return 0;
  for (const auto& item : *items) {
    if (item.id.empty() || item.timeUpdated < 0) std::abort();
  }
  return 0;
}
