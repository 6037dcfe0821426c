/*
 * Sets and removes environment variables, using _putenv_s on Windows and setenv or unsetenv
 * elsewhere. ScopedEnvironment saves a variable's value, or its absence, before setting it, and
 * its destructor puts that back.
 */
#include "Environment.h"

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
  // A null getenv result leaves before_ empty, which the destructor reads as a variable to remove.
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

}  // namespace quorvane::testing
