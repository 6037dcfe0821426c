/*
 * Lists a folder, reports what a path names, and makes a folder. On Windows it uses Win32 calls
 * and elsewhere std::filesystem, and each failure comes back as a return value rather than an
 * exception. On Windows, StateOf reads the path's own attributes and then opens the path to learn
 * whether a link leads anywhere. MakeFolder relies on StateOf to accept a folder that already
 * stood there.
 */
#include "files/Folders.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <system_error>

namespace quorvane::files {
namespace fs = std::filesystem;

#ifdef _WIN32

bool ListFolder(const fs::path& folder, std::vector<FolderEntry>& entries) {
  std::wstring pattern = folder.native();
  // A separator is added only when one is missing, so "C:\mods" and "C:\mods\" both become
  // "C:\mods\*".
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  // A search that matched nothing counts as a whole, empty listing. Any other failure to start
  // returns false with nothing added.
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({fs::path(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (::FindNextFileW(search, &found));
  // This is read before FindClose, which may set its own error. Only running out of names means
  // every entry was read.
  const bool whole = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  return whole;
}

PathState StateOf(const fs::path& path) {
  PathState state;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return state;
  state.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  state.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  state.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder
               : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? PathKind::kOther
                                                            : PathKind::kFile;
  if (state.link) {
    // What the link names, if anything: opened through it.
    const HANDLE target =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
      // A link whose target cannot be opened reads as nothing there, while link stays true.
      state.kind = PathKind::kNothing;
    } else {
      ::CloseHandle(target);
    }
  }
  return state;
}

bool MakeFolder(const fs::path& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
  const PathState state = StateOf(path);
  // Creation fails when something already stands at the path. A folder, or a link to one, still
  // counts as success.
  return state.kind == PathKind::kFolder;
}

#else

bool ListFolder(const fs::path& folder, std::vector<FolderEntry>& entries) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    std::error_code entryError;
    // Each entry's own error is ignored. An entry whose type cannot be read is listed as neither
    // folder nor link, rather than ending the listing.
    entries.push_back({it->path().filename(), it->is_directory(entryError), it->is_symlink(entryError)});
  }
  return !error;
}

PathState StateOf(const fs::path& path) {
  PathState state;
  std::error_code error;
  state.link = fs::is_symlink(fs::symlink_status(path, error));
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return state;
  state.kind = fs::is_regular_file(status) ? PathKind::kFile
               : fs::is_directory(status)  ? PathKind::kFolder
                                           : PathKind::kOther;
  constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Read-only means no write bit for owner, group or others: mode 0444 is read-only, while 0644 is
  // not.
  state.readOnly = (status.permissions() & kWrite) == fs::perms::none;
  return state;
}

bool MakeFolder(const fs::path& path) {
  std::error_code error;
  fs::create_directory(path, error);
  // The creation error is ignored and the directory test alone decides, following a link as
  // StateOf does.
  return fs::is_directory(path, error);
}

#endif

}  // namespace quorvane::files
