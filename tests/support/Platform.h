// What the tests do differently on POSIX systems and on Windows: environment variables, symbolic links.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::testing {

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// Gives a variable a value and puts back what it was (or its absence) at the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

// A path written with '/' in the system's own separator, as the program writes the paths it shows.
std::string Native(std::string_view slashed);

// Whether a symbolic link can be made in the folder: always on Linux and macOS; on Windows only with the
// right to make them (developer mode or an administrator), and never under wine.
bool CanMakeLinks(const std::filesystem::path& folder);

// Makes a folder under a name that is no Unicode (bytes that are not UTF-8 on Linux and macOS, half a
// UTF-16 pair on Windows, which NTFS takes); false where the file system refuses it (wine keeps names in
// UTF-8).
bool MakeOddlyNamedFolder(const std::filesystem::path& folder);

}  // namespace quorvane::testing

// A test of names that are no Unicode is skipped, saying why, where the folder cannot be made.
#define QUORVANE_SKIP_WITHOUT_ODD_NAME(folder)            \
  if (!::quorvane::testing::MakeOddlyNamedFolder(folder)) \
  GTEST_SKIP() << "this file system takes no such name (wine keeps names in UTF-8)"

// A test about symbolic links is skipped, saying why, where none can be made.
#define QUORVANE_SKIP_WITHOUT_LINKS(folder)       \
  if (!::quorvane::testing::CanMakeLinks(folder)) \
  GTEST_SKIP() << "symbolic links cannot be made here (Windows without the right to, or wine)"
