// BBCode over arbitrary bytes: never a crash, UTF-8 stays UTF-8 (only ASCII markup is dropped or added), and
// a reading limited to enough bytes stops within one step past it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/Encoding.h"
#include "workshop/BbCode.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = quorvane::workshop::BbCodeToText(bytes);
  if (quorvane::text::IsUtf8(bytes) && !quorvane::text::IsUtf8(text)) std::abort();
  const size_t enough = size == 0 ? 0 : static_cast<unsigned char>(bytes[0]) * 4;
  const std::string kept = quorvane::workshop::BbCodeToText(bytes, enough);
  if (kept.size() > enough + 6 || text.compare(0, kept.size(), kept) != 0) std::abort();
  if (quorvane::text::IsUtf8(bytes) && !quorvane::text::IsUtf8(kept)) std::abort();
  return 0;
}
