#include "FullDisk.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <mutex>

namespace quorvane::testing {
namespace {

std::atomic<bool> full{false};
sqlite3_vfs* real = nullptr;
sqlite3_vfs shim{};
// The real files' methods (one set for each kind of file: locked, read-only and immutable, ...), and each
// the same with writes that fail while the disk is full.
struct Methods {
  const sqlite3_io_methods* real = nullptr;
  sqlite3_io_methods failing{};
};
std::array<Methods, 8> kinds;

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (full) return SQLITE_FULL;
  for (const Methods& kind : kinds) {
    if (file->pMethods == &kind.failing) return kind.real->xWrite(file, data, amount, offset);
  }
  return SQLITE_IOERR_WRITE;
}

// The file is the real file system's own: only its methods are swapped for ones that can fail.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const int result = real->xOpen(real, name, file, flags, outFlags);
  if (result != SQLITE_OK || !file->pMethods) return result;
  for (Methods& kind : kinds) {
    if (!kind.real) {
      kind.real = file->pMethods;
      kind.failing = *kind.real;
      kind.failing.xWrite = &Write;
    }
    if (kind.real == file->pMethods) {
      file->pMethods = &kind.failing;
      break;
    }
  }
  return result;
}

}  // namespace

void FullDisk::Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.zName = "quorvane-full-disk";
    shim.pNext = nullptr;
    shim.xOpen = &Open;
    sqlite3_vfs_register(&shim, 1);
  });
  full = false;
}

void FullDisk::SetFull(bool value) {
  full = value;
}

}  // namespace quorvane::testing
