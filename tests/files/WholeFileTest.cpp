#include "files/WholeFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <share.h>
#endif

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "Platform.h"
#include "TempDir.h"
#include "text/Encoding.h"

namespace quorvane::files {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Files named like a temporary file, and a link at such a name, belong to someone else: a write beside them
// leaves them as they were and never writes through the link.
TEST(WholeFileTest, AWriteLeavesFilesAndLinksNamedLikeTemporaryOnesAlone) {
  TempDir folder;
  QUORVANE_SKIP_WITHOUT_LINKS(folder.path());
  folder.WriteFile("elsewhere.txt", "not to be overwritten");
  folder.WriteFile("page.info.txt.partial", "a user's file");
  fs::create_symlink(folder.path() / "elsewhere.txt", folder.path() / "other.info.txt.partial");

  ASSERT_TRUE(WriteWholeFile(text::FromNativePath(folder.path() / "page.info.txt"), "page"));
  ASSERT_TRUE(WriteWholeFile(text::FromNativePath(folder.path() / "other.info.txt"), "other"));

  EXPECT_EQ(folder.ReadFile("page.info.txt"), "page");
  EXPECT_EQ(folder.ReadFile("other.info.txt"), "other");
  EXPECT_EQ(folder.ReadFile("page.info.txt.partial"), "a user's file");
  EXPECT_EQ(folder.ReadFile("elsewhere.txt"), "not to be overwritten");
  EXPECT_EQ(Entries(folder.path()),
            (std::set<std::string>{"elsewhere.txt", "page.info.txt", "page.info.txt.partial",
                                   "other.info.txt", "other.info.txt.partial"}));
}

// Names of the longest length the file system takes still get a temporary name that fits beside them, and
// each attempt gets a name of its own.
TEST(WholeFileTest, TemporaryNamesFitBesideTheLongestNamesAndDifferByAttempt) {
  TempDir folder;
  const fs::path longest = folder.path() / std::string(255, 'n');
  ASSERT_TRUE(WriteWholeFile(text::FromNativePath(longest), "bytes"));
  EXPECT_EQ(folder.ReadFile(std::string(255, 'n')), "bytes");
  EXPECT_EQ(Entries(folder.path()).size(), 1u);

  std::set<std::string> names;
  for (unsigned long long attempt = 0; attempt < 1000; ++attempt) {
    for (const fs::path& target : {folder.path() / "a.jpg", longest}) {
      const fs::path temporary = TemporaryName(target, attempt);
      EXPECT_EQ(temporary.parent_path(), folder.path());
      EXPECT_LE(temporary.filename().native().size(), 255u);
      names.insert(temporary.filename().string());
    }
  }
  EXPECT_EQ(names.size(), 2000u);
}

// The copy of a read-only file can be replaced by the next copy; its other permissions are kept.
TEST(WholeFileTest, ACopyKeepsThePermissionsButTheOwnersRightToWrite) {
  TempDir folder;
  folder.WriteFile("source", "bytes");
  fs::permissions(folder.path() / "source", fs::perms::owner_read | fs::perms::others_read);
  ASSERT_TRUE(CopyWholeFile(folder.path() / "source", folder.path() / "copy"));
  ASSERT_TRUE(CopyWholeFile(folder.path() / "source", folder.path() / "copy"));
  EXPECT_EQ(folder.ReadFile("copy"), "bytes");
#ifdef _WIN32
  // Windows keeps one read-only flag for everyone: the copy is writable.
  EXPECT_EQ(fs::status(folder.path() / "copy").permissions(), fs::perms(0666));
#else
  EXPECT_EQ(fs::status(folder.path() / "copy").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
#endif
  EXPECT_FALSE(CopyWholeFile(folder.path() / "missing", folder.path() / "copy2"));
  EXPECT_EQ(Entries(folder.path()), (std::set<std::string>{"source", "copy"}));
}

// A file that cannot be written whole is counted and the first one named; nothing is left beside it. On
// Windows, a file another program holds open without sharing it is one of them.
TEST(WholeFileTest, FilesThatCannotBeWrittenAreCountedAndTheFirstNamed) {
  TempDir folder;
  UnwrittenFiles unwritten;
  EXPECT_EQ(unwritten.Note(), "");
  const text::Text missing = text::FromNativePath(folder.path() / "gone" / "1.info.txt");
  EXPECT_FALSE(unwritten.Write(missing, "a"));
  EXPECT_TRUE(unwritten.Write(text::FromNativePath(folder.path() / "2.info.txt"), "b"));
  long long expected = 1;
#ifdef _WIN32
  folder.WriteFile("3.info.txt", "held");
  FILE* held = _wfsopen((folder.path() / "3.info.txt").c_str(), L"rb", _SH_DENYRW);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(unwritten.Write(text::FromNativePath(folder.path() / "3.info.txt"), "new"));
  std::fclose(held);
  EXPECT_EQ(folder.ReadFile("3.info.txt"), "held");
  ++expected;
#endif
  EXPECT_EQ(unwritten.Count(), expected);
  EXPECT_EQ(unwritten.Note(), text::Gbk("\r\n无法写入文件") + std::to_string(expected) +
                                  text::Gbk("个（磁盘已满，或文件被其他程序占用），第一个：") + missing);
  EXPECT_EQ(folder.ReadFile("2.info.txt"), "b");
  for (const std::string& name : Entries(folder.path()))
    EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr("part")));
}

// A read is refused past its limit, and a folder or a missing file is no file.
TEST(WholeFileTest, AReadIsRefusedPastItsLimitAndForWhatIsNoFile) {
  TempDir folder;
  folder.WriteFile("ten", "0123456789");
  std::string bytes = "stale";
  EXPECT_TRUE(ReadWholeFile(folder.path() / "ten", bytes, 10));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_FALSE(ReadWholeFile(folder.path() / "ten", bytes, 9));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(ReadWholeFile(folder.path(), bytes));
  EXPECT_FALSE(ReadWholeFile(folder.path() / "missing", bytes));
}

}  // namespace
}  // namespace quorvane::files
