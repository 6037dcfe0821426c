// A disk that can fill up under SQLite: while Full() is set, every write SQLite makes to a file (the table,
// its write-ahead log) fails as on a full disk. Installed as SQLite's default file system for the whole
// test program; it passes everything through while not full.
#pragma once

namespace quorvane::testing {

class FullDisk {
 public:
  // Installs the file system once; later calls do nothing. Leaves the disk not full.
  static void Install();
  static void SetFull(bool full);
};

}  // namespace quorvane::testing
