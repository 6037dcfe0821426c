// The empty index table the build lays out beside the program; the program itself never makes one.
#pragma once

#include <string>

namespace quorvane::index {

// Writes an empty index file with the 14 fields at path; refuses (false) when anything exists there.
bool CreateEmptyIndexFile(const std::string& nativePath, std::string* error = nullptr);

}  // namespace quorvane::index
