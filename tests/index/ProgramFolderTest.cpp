/*
 * Checks SettingsText and WriteNewFile together. The settings text holds the folder in GBK
 * followed by three fixed lines, each ending in CRLF. WriteNewFile refuses to replace an existing
 * file, to write over a folder, or to create missing parent folders.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform.h"
#include "TempDir.h"
#include "index/Workspace.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, HoldsTheFolderThePrefixAndTheKeysInGbkAndIsNeverWrittenOver) {
  testing::TempDir dir;
  const fs::path folder = fs::path(u8"/home/用户/Steam/steamapps/workshop/content/255710");
  const fs::path settings = dir.path() / "CSLinfo.txt";
  // The folder is given as UTF-8, but the expected first line is its GBK form, and every line ends
  // in \r\n.
  ASSERT_TRUE(WriteNewFile(settings, SettingsText(text::FromNativePath(folder))));
  EXPECT_EQ(dir.ReadFile("CSLinfo.txt"),
            "/home/\xD3\xC3\xBB\xA7/Steam/steamapps/workshop/content/255710\r\n"
            "https://steamcommunity.com/sharedfiles/filedetails/?id=\r\n"
            "webapi=https://api.steampowered.com\r\n"
            "interval_ms=2000\r\n");

  std::string error;
  // A second write to the same name must fail, fill in the error, and leave the first content in
  // place.
  EXPECT_FALSE(WriteNewFile(settings, "other", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.ReadFile("CSLinfo.txt").substr(0, 6), "/home/");
  dir.MakeDir("folder");
  EXPECT_FALSE(WriteNewFile(dir.path() / "folder", "x"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
  EXPECT_FALSE(WriteNewFile(dir.path() / "missing" / "CSLinfo.txt", "x"));
}

}  // namespace
}  // namespace quorvane::index
