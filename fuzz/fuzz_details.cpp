// The Web API's item-details answer over arbitrary bytes: never a crash or an exception, every item has an
// id, and no time is negative.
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
