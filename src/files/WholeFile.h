// Files read whole, and written whole or not at all: the one place the program does either.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quorvane::files {

// Writes bytes to a new temporary file beside path, then renames it over path: a crash or a full disk
// leaves either the old file or the new one, never a truncated one. False (and nothing left behind) on
// failure.
bool WriteWholeFile(const text::Text& path, std::string_view bytes);

// The files a step could not write whole (a full disk, a missing folder, or on Windows a file another
// program holds open): counted, and the first named in the step's log, so that the user can free it.
class UnwrittenFiles {
 public:
  // WriteWholeFile, remembering a failure.
  bool Write(const text::Text& path, std::string_view bytes);
  long long Count() const { return count_; }
  // "" when every write landed; else a line for the step's log.
  text::Text Note() const;

 private:
  long long count_ = 0;
  text::Text first_;
};

// Copies source's bytes to target the same way. The copy keeps source's permissions, except that its owner
// may always write it: a later copy of the same file must be able to replace it.
bool CopyWholeFile(const std::filesystem::path& source, const std::filesystem::path& target);

// Temporary names beside target: target's name, a part that changes with attempt, and ".partial"; where
// that would pass 255 bytes, ".quorvane-<part>.part". A file of that name is created new, never through a
// link: a name that is taken is passed over for the next attempt's.
std::filesystem::path TemporaryName(const std::filesystem::path& target, unsigned long long attempt);

// -1 when nothing is there.
long long FileSize(const text::Text& path);

// What a read of a whole file found: the file read; no regular file there (nothing, a folder, a pipe, a
// device); a file larger than the limit or than the memory can hold; a read that failed part-way (buffer
// then holds what was read).
enum class ReadOutcome { kRead, kNoFile, kTooLarge, kFailed };
ReadOutcome ReadFile(const std::filesystem::path& native, std::string& buffer,
                     std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());

// The whole content of a regular file into buffer (reused to spare allocations). False when it is not a
// regular file, is larger than limit, cannot be opened, or a read fails (buffer then holds what was read).
// A pipe or a device is never opened for reading, so nothing here can wait for a writer.
bool ReadWholeFile(const std::filesystem::path& native, std::string& buffer,
                   std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());
bool ReadWholeFile(const text::Text& path, std::string& buffer,
                   std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());

}  // namespace quorvane::files
