// Files read whole, and written whole or not at all: the one place the program does either.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quorvane::files {

// Writes bytes to a temporary file beside path, then renames it over path: a crash or a full disk leaves
// either the old file or the new one, never a truncated one. False (and nothing left behind) on failure.
bool WriteWholeFile(const text::Text& path, std::string_view bytes);

// The temporary name a whole-or-nothing write uses beside target: target + ".partial", or, where that
// name would be too long for the file system, a short name of its own (".quorvane-<n>.part").
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// -1 when nothing is there.
long long FileSize(const text::Text& path);

// The whole content of a regular file into buffer (reused to spare allocations). False when it is not a
// regular file, is larger than limit, cannot be opened, or a read fails (buffer then holds what was read).
// A pipe or a device is never opened for reading, so nothing here can wait for a writer.
bool ReadWholeFile(const std::filesystem::path& native, std::string& buffer,
                   std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());
bool ReadWholeFile(const text::Text& path, std::string& buffer);

}  // namespace quorvane::files
