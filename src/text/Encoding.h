// Conversions at the edges of the text model.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace quorvane::text {

// Strict: empty input or any invalid UTF-8 gives the empty text. A character outside GBK takes its
// GB18030 code (GB18030 equals GBK on every GBK character), so nothing is lost. The result ends at its
// first zero byte.
Text Utf8ToGbk(std::string_view utf8);

// Lenient, for display: a byte sequence that does not decode becomes U+FFFD, one per byte.
std::string GbkToUtf8(std::string_view gbk);

// For what the user types: lenient the other way (a character that cannot be coded is dropped; none is
// in practice, since GB18030 codes all of Unicode).
Text Utf8ToGbkLenient(std::string_view utf8);

// Whether bytes are well-formed UTF-8 throughout (no overlong form, no surrogate, nothing past U+10FFFF).
bool IsUtf8(std::string_view bytes);
// Well-formed UTF-8 kept as it is; each byte that starts no well-formed character becomes U+FFFD.
std::string ToValidUtf8(std::string_view bytes);
// UTF-16 bytes, little- or big-endian, as UTF-8: half a pair stands as U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Appends the UTF-8 form of code point c (up to U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t c);

// The native separator, joined wherever a path is built ("\" on Windows, "/" elsewhere).
#ifdef _WIN32
inline constexpr std::string_view kPathSeparator = "\\";
#else
inline constexpr std::string_view kPathSeparator = "/";
#endif

// folder + separator + name, exactly (a folder that already ends in a separator gives a doubled one,
// which file systems accept).
Text JoinPath(std::string_view folder, std::string_view name);

// GBK text <-> native path (UTF-8 bytes on Linux and macOS, UTF-16 on Windows; there a full path longer than
// MAX_PATH allows is given in its \\?\ form).
// FromNativePath shows a path in the form the user writes it, without the \\?\ of the long form.
std::filesystem::path ToNativePath(std::string_view gbk);
Text FromNativePath(const std::filesystem::path& path);

// The form of a native path that the file calls take once extra characters are added to it (a temporary
// name): on Windows its \\?\ form where the longest path used would pass MAX_PATH; elsewhere the path.
std::filesystem::path WithinPathLimit(const std::filesystem::path& path, size_t extra = 0);

// The path in UTF-8, never throwing (path::u8string() throws on Windows for a name holding an unpaired
// surrogate, which NTFS allows): such a half stands as U+FFFD, so the name no longer round-trips. On Linux
// and macOS the path's own bytes.
std::string NativeToUtf8(const std::filesystem::path& path);

// Wide text (UTF-16 on Windows, UTF-32 elsewhere) as UTF-8, never throwing: half a pair stands as U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace quorvane::text
