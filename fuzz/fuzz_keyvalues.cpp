// Steam's KeyValues text over arbitrary bytes: never a crash, however deep the braces; a text read whole is
// read whole again after a blank line is added at its end.
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/KeyValues.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto whole = quorvane::text::KeyValues(text).ReadAll();
  const auto again = quorvane::text::KeyValues(text + "\n").ReadAll();
  if (whole.has_value() && !again.has_value()) std::abort();
  return 0;
}
