// A profile's XML over arbitrary bytes: never a crash, and a name found is never empty.
#include <cstdlib>
#include <string_view>

#include "workshop/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const auto name =
      quorvane::workshop::ProfileName(std::string_view(reinterpret_cast<const char*>(data), size));
  if (name && name->empty()) std::abort();
  return 0;
}
