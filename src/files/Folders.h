// Folders listed, looked at and made with the system's own calls: on Windows mingw's library does not take
// a path in its \\?\ long form everywhere, and cannot tell a junction from a folder.
#pragma once

#include <filesystem>
#include <vector>

namespace quorvane::files {

struct FolderEntry {
  std::filesystem::path name;
  bool folder = false;  // a folder, or a link or junction to one
  bool link = false;    // a symbolic link or, on Windows, any reparse point (a junction too)
};

// The entries of folder, "." and ".." left out, in the order the file system lists them. False when the
// folder cannot be read (entries then holds what was read).
bool ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

enum class PathKind { kNothing, kFile, kFolder, kOther };
struct PathState {
  PathKind kind = PathKind::kNothing;  // of what the path names, a link followed
  bool link = false;                   // the path itself is a link or junction
  bool readOnly = false;               // no one may write it (on Windows: the read-only attribute)
};
PathState StateOf(const std::filesystem::path& path);

// Makes one folder; true when a folder stands at path afterwards (made now or before).
bool MakeFolder(const std::filesystem::path& path);

}  // namespace quorvane::files
