// Whether a file is one of our index tables, whole and sound, found without changing it; and which file a
// path names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::index {

// Reads the file as immutable and answers whether it is our index table: our marks, the 14 fields,
// records numbered 1..n, its pages sound. On failure reason says what was wrong (GBK, for a message).
bool CheckIndexFile(const std::filesystem::path& native, std::string* reason);

// Comparable form of a path, so that "a/../t.edb" and "t.edb" are the same table.
std::filesystem::path Identity(const std::filesystem::path& path);

// Which file a path names, so that a table file replaced while open is told from the one that was opened.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOfFile(const std::filesystem::path& path);

// The write-ahead log SQLite keeps beside a table file.
std::filesystem::path LogPath(const std::filesystem::path& table);

}  // namespace quorvane::index
