// Paths as the file system takes them.
#include <gtest/gtest.h>

#include <string>

#include "text/Encoding.h"

namespace quorvane::text {
namespace {

#ifdef _WIN32
// A deep mod folder passes MAX_PATH: Windows then takes the full path only in its \\?\ form.
TEST(NativePathTest, AFullPathLongerThanWindowsTakesGetsItsLongForm) {
  const std::string folder = "C:\\Steam\\steamapps\\workshop\\content\\255710\\123\\";
  const std::string deep = folder + std::string(120, 'a') + "\\..\\" + std::string(130, 'b') + "/c.txt";
  EXPECT_EQ(ToNativePath(deep).native(),
            L"\\\\?\\" + ToNativePath(folder + std::string(130, 'b') + "\\c.txt").native());
  EXPECT_EQ(ToNativePath("\\\\server\\share\\" + std::string(260, 'd')).native(),
            L"\\\\?\\UNC\\server\\share\\" + std::wstring(260, L'd'));
  EXPECT_EQ(ToNativePath(folder + "c.txt").native(), ToNativePath(folder).native() + L"c.txt");
  EXPECT_EQ(ToNativePath(std::string(300, 'e')).native(), std::wstring(300, L'e'));  // relative: as it is
}

// NTFS takes names holding half a UTF-16 pair: such a half reads as U+FFFD, and nothing throws.
TEST(NativePathTest, HalfAUtf16PairReadsAsAReplacementCharacter) {
  EXPECT_EQ(NativeToUtf8(std::filesystem::path(std::wstring(L"bad") + wchar_t(0xD800))), "bad\xEF\xBF\xBD");
  EXPECT_EQ(NativeToUtf8(std::filesystem::path(std::wstring{wchar_t(0xDC00), L'x'})), "\xEF\xBF\xBDx");
  EXPECT_EQ(NativeToUtf8(std::filesystem::path(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)})),
            "\xF0\x9F\x98\x80");
  EXPECT_EQ(FromNativePath(std::filesystem::path(std::wstring(L"bad") + wchar_t(0xD800))).substr(0, 3),
            "bad");
}
#else
// Linux and macOS take paths of any length as they are.
TEST(NativePathTest, APathIsItsUtf8Bytes) {
  const std::string deep = "/steam/" + std::string(5000, 'a') + "/c.txt";
  EXPECT_EQ(ToNativePath(deep).native(), deep);
  EXPECT_EQ(NativeToUtf8(ToNativePath(Utf8ToGbk("/\xE5\x88\x9B\xE6\x84\x8F"))), "/\xE5\x88\x9B\xE6\x84\x8F");
}
#endif

}  // namespace
}  // namespace quorvane::text
