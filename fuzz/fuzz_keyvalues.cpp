// Steam's KeyValues text over arbitrary bytes, and the two records read through it (a subscription record, a
// library list): never a crash, however deep the braces; a text read whole is read whole again after a line
// end is added; a record that does not read whole gives nothing.
#include <cstdlib>
#include <string>
#include <string_view>

#include "index/SteamLibraries.h"
#include "text/KeyValues.h"
#include "workshop/RemovedAndUpdated.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto whole = quorvane::text::KeyValues(text).ReadAll();
  const auto again = quorvane::text::KeyValues(text + "\n").ReadAll();
  if (whole.has_value() && !again.has_value()) std::abort();
  const auto installed = quorvane::workshop::ParseInstalledItems(text);
  if (installed.has_value() != whole.has_value()) std::abort();
  const auto libraries = quorvane::index::ParseLibraryFolders(text);
  if (!whole && !libraries.empty()) std::abort();
  for (const auto& library : libraries) {
    if (library.path.empty()) std::abort();
  }
  return 0;
}
