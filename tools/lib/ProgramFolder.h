// Laying out the folder the program runs from: the empty index table and a first settings file, made by
// the build's tools. Whatever is already at either path is left alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quorvane::index {

// The settings file's bytes: the Workshop folder on line 1, the page prefix on line 2, both GBK.
text::Text SettingsText(const text::Text& workshopFolder);

// Writes bytes to a new file at path; refuses (false, with a reason) when anything is already there.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace quorvane::index
