/*
 * Puts the platform calls behind Platform.h: each function picks the Windows or POSIX call when
 * compiled, and ScopedEnvironment uses SetEnvironment and UnsetEnvironment to put a variable back
 * at scope end.
 */
#include "Platform.h"

#include <algorithm>
#include <cstdlib>

namespace quorvane::testing {

void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
  // An empty value removes the variable on Windows.
  _putenv_s(name.c_str(), "");
#else
  unsetenv(name.c_str());
#endif
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
  // The old value is copied before SetEnvironment runs, since getenv's pointer need not stay valid
  // once the environment changes.
  if (const char* before = std::getenv(name_.c_str())) before_ = before;
  SetEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (before_) {
    SetEnvironment(name_, *before_);
  } else {
    UnsetEnvironment(name_);
  }
}

std::string Native(std::string_view slashed) {
  std::string path(slashed);
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '/', '\\');
#endif
  return path;
}

bool MakeOddlyNamedFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error;
}

bool CanMakeLinks(const std::filesystem::path& folder) {
#ifdef _WIN32
  const std::filesystem::path probe = folder / "quorvane-link-probe";
  std::error_code error;
  // The probe links to the folder itself; only whether it can be made matters, so it is removed
  // again and a failed removal is ignored.
  std::filesystem::create_symlink(folder, probe, error);
  if (error) return false;
  std::filesystem::remove(probe, error);
  return true;
#else
  (void)folder;
  return true;
#endif
}

}  // namespace quorvane::testing
