/*
 * Tests how Steam library folders are found. ParseLibraryFolders reads libraryfolders.vdf text
 * into libraries, each with its listed apps and a mounted flag. WindowsSteamPlaces turns registry
 * values and the Program Files folder into candidate Steam folders. FindWorkshopFolder walks such
 * places, reads each one's library file, picks one library's 255710 Workshop folder and names the
 * other usable ones. FakeRegistry stands in for the registry, and FindWorkshopFolderTest builds
 * Steam trees in a temporary folder. On POSIX the home-folder places are checked; on Windows the
 * real registry is written under a test key and read back.
 */
#include "index/SteamLibraries.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform.h"
#include "TempDir.h"
#include "text/Encoding.h"

namespace quorvane::index {
namespace {

namespace fs = std::filesystem;
using text::Gbk;

// The current layout has numbered blocks, each holding a path and an apps block keyed by app id.
// The empty label and the values after each id play no part in the expected result.
constexpr const char* kCurrentLayout = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/ann/.local/share/Steam"
		"label"		""
		"apps"
		{
			"228980"		"123"
		}
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
		"apps"
		{
			"255710"		"4567"
			"440"		"1"
		}
	}
}
)";

// A file that does not read whole gives nothing: what was read before a fault is any part of it.
TEST(ParseLibraryFolders, ReadsBothLayoutsAndNothingOfADamagedFile) {
  // Each SteamLibrary is given as path and app ids, with the mounted flag left at its default,
  // which the next test shows is what a library without a mounted key gets.
  const struct {
    const char* name;
    std::string vdf;
    std::vector<SteamLibrary> libraries;
  } cases[] = {
      {"current layout",
       kCurrentLayout,
       {{"/home/ann/.local/share/Steam", {"228980"}}, {"/mnt/games/SteamLibrary", {"255710", "440"}}}},
      {"older layout: bare paths among other settings",
       "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1690000000\"\n\t\"ContentStatsID\"\t\t\"-1\"\n"
       "\t\"1\"\t\t\"D:\\\\SteamLibrary\"\n}\n",
       {{"D:\\SteamLibrary", {}}}},
      {"escapes, comments, conditions and unquoted tokens",
       "// written by Steam\nlibraryfolders { \"0\" { path \"C:\\\\Program Files (x86)\\\\Steam\" [$WIN32]\n"
       "\"apps\" { \"255710\" \"1\" } } }",
       {{"C:\\Program Files (x86)\\Steam", {"255710"}}}},
      {"cut off inside the second library",
       "\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"path\" \"/b\" \"apps\" { \"255710\"",
       {}},
      {"a stray closing brace",
       "\"libraryfolders\" { \"0\" { \"path\" \"/a\" } } } \"libraryfolders\" { \"0\" { \"path\" \"/b\" } }",
       {}},
      {"a UTF-8 mark before the first key",
       "\xEF\xBB\xBF\"libraryfolders\" { \"0\" { \"path\" \"/a\" } }",
       {{"/a", {}}}},
      {"nested far too deep", std::string(100000, '{'), {}},
      {"another file", "\"AppState\" { \"appid\" \"255710\" }", {}},
      {"empty", "", {}},
  };
  // The older layout takes numbered keys with bare string values as paths and ignores other keys.
  // Unquoted tokens, // comments and [$WIN32] conditions are accepted, and doubled backslashes
  // come back single. A file that is cut off, has an extra closing brace, has another root key, or
  // nests 100000 braces deep gives an empty list, even where libraries before the fault were read
  // whole.
  for (const auto& c : cases) EXPECT_EQ(ParseLibraryFolders(c.vdf), c.libraries) << c.name;
}

TEST(ParseLibraryFolders, AnUnmountedLibrarySaysSo) {
  // A mounted value of 0 keeps the library in the list with false. A missing value and a value of
  // 1 both give true.
  EXPECT_EQ(ParseLibraryFolders("\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"path\" \"/b\" "
                                "\"mounted\" \"0\" } \"2\" { \"path\" \"/c\" \"mounted\" \"1\" } }"),
            (std::vector<SteamLibrary>{{"/a", {}, true}, {"/b", {}, false}, {"/c", {}, true}}));
}

class FakeRegistry : public Registry {
 public:
  std::optional<std::wstring> ReadString(Hive hive, const std::wstring& key,
                                         const std::wstring& name) const override {
    // Values are keyed by hive prefix, key and value name joined by a bar, for example
    // HKCU\Software\...\Steam|SteamPath. A key not in the map gives nullopt, as an absent registry
    // value would.
    const auto it = values.find((hive == Hive::kCurrentUser ? L"HKCU\\" : L"HKLM\\") + key + L"|" + name);
    return it == values.end() ? std::nullopt : std::optional<std::wstring>(it->second);
  }
  std::map<std::wstring, std::wstring> values;
};

TEST(WindowsSteamPlaces, TheUsersValueThenTheMachinesThenProgramFiles) {
  const std::wstring user = L"HKCU\\Software\\Valve\\Steam|SteamPath";
  const std::wstring wow = L"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam|InstallPath";
  const std::wstring machine = L"HKLM\\SOFTWARE\\Valve\\Steam|InstallPath";
  const struct {
    const char* what;
    std::map<std::wstring, std::wstring> values;
    std::optional<fs::path> programFiles;
    // folders hold the expected places in UTF-8, and from holds the description of where each came
    // from; from is checked only when a case gives it.
    std::vector<std::string> folders;  // UTF-8
    std::vector<text::Text> from;
  } cases[] = {
      {"nothing in the registry",
       {},
       fs::path("P:\\x86"),
       {"P:\\x86/Steam"},
       {Gbk("%ProgramFiles(x86)%\\Steam")}},
      {"Steam's own spelling normalised",
       {{user, L"c:/program files (x86)/steam/"}},
       std::nullopt,
       {"C:\\program files (x86)\\steam"},
       {Gbk("注册表HKEY_CURRENT_USER\\Software\\Valve\\Steam的SteamPath")}},
      {"every value, in order",
       {{user, L"d:/steam"}, {wow, L"E:\\Steam"}, {machine, L"F:\\Steam"}},
       fs::path("G:\\Programs"),
       {"D:\\steam", "E:\\Steam", "F:\\Steam", "G:\\Programs/Steam"},
       {Gbk("注册表HKEY_CURRENT_USER\\Software\\Valve\\Steam的SteamPath"),
        Gbk("注册表HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Valve\\Steam的InstallPath"),
        Gbk("注册表HKEY_LOCAL_MACHINE\\SOFTWARE\\Valve\\Steam的InstallPath"),
        Gbk("%ProgramFiles(x86)%\\Steam")}},
      {"a Chinese folder",
       {{user, L"d:/\u6e38\u620f/steam"}},
       std::nullopt,
       {"D:\\\xE6\xB8\xB8\xE6\x88\x8F\\steam"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistry registry;
    registry.values = c.values;
    // Places come in this order: the user's SteamPath, the WOW6432Node InstallPath, the plain
    // InstallPath, then programFiles joined with Steam. With nullopt no Program Files place is
    // added. A value such as c:/program files (x86)/steam/ comes back with an upper-case drive,
    // backslashes and no trailing slash.
    const std::vector<SteamPlace> places = WindowsSteamPlaces(registry, c.programFiles);
    std::vector<std::string> folders;
    std::vector<text::Text> from;
    for (const SteamPlace& place : places) {
      std::string folder = text::NativeToUtf8(place.folder);
#ifdef _WIN32
      // fs::path's / joins with the native separator, so on Windows both sides turn '/' into '\\'
      // and the comparison no longer depends on which separator the join used.
      for (char& ch : folder) ch = ch == '/' ? '\\' : ch;
#endif
      folders.push_back(folder);
      from.push_back(place.from);
    }
#ifdef _WIN32
    // The expected strings are written with the POSIX join's '/', so on Windows they get the same
    // conversion.
    std::vector<std::string> expected = c.folders;
    for (std::string& folder : expected)
      for (char& ch : folder) ch = ch == '/' ? '\\' : ch;
    EXPECT_EQ(folders, expected);
#else
    EXPECT_EQ(folders, c.folders);
#endif
    // The Chinese-folder case gives no from, so only its folder is checked.
    if (!c.from.empty()) {
      EXPECT_EQ(from, c.from);
    }
  }
}

// Steam trees in a temporary folder: which library's Workshop folder is found, and which others are named.
class FindWorkshopFolderTest : public ::testing::Test {
 protected:
  fs::path At(const std::string& relative) const { return dir.path() / relative; }
  // This is the Workshop folder that found->folder and found->others are compared against.
  fs::path WorkshopOf(const std::string& library) const {
    return At(library) / "steamapps" / "workshop" / "content" / "255710";
  }
  // A library's Workshop folder holding items item folders.
  void MakeWorkshop(const std::string& library, int items) const {
    dir.MakeDir(library + "/steamapps/workshop/content/255710");
    // Items are numbered from 1, so a count of 0 makes only the empty Workshop folder. The count
    // decides between libraries that all list 255710, or that none list.
    for (int i = 1; i <= items; ++i)
      dir.MakeDir(library + "/steamapps/workshop/content/255710/" + std::to_string(i));
  }
  // Builds one numbered library block. Backslashes in the path are doubled because the reader
  // undoes escapes, so a Windows path survives parsing unchanged. more is spliced in before the
  // closing brace, for an apps block or a mounted value.
  std::string Entry(int n, const std::string& library, const std::string& more) const {
    std::string path = text::NativeToUtf8(At(library));
    std::string escaped;
    for (const char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "\"" + std::to_string(n) + "\" { \"path\" \"" + escaped + "\" " + more + " }";
  }
  std::string Vdf(const std::vector<std::string>& entries) const {
    std::string vdf = "\"libraryfolders\" {";
    for (const std::string& entry : entries) vdf += " " + entry;
    return vdf + " }";
  }
  std::vector<SteamPlace> Places(const std::vector<std::string>& names) const {
    std::vector<SteamPlace> places;
    // Each place's from is its own subfolder name, which tests read back through found->from.
    for (const std::string& name : names) places.push_back({At(name), name});
    return places;
  }

  testing::TempDir dir;
};

TEST_F(FindWorkshopFolderTest, AStaleFirstPlaceIsPassedOverAndConfigComesFirst) {
  dir.MakeDir("stale/steamapps");  // a registry value left by an uninstalled Steam
  MakeWorkshop("a", 1);
  MakeWorkshop("b", 1);
  dir.WriteFile("steam/config/libraryfolders.vdf", Vdf({Entry(1, "a", "")}));
  dir.WriteFile("steam/steamapps/libraryfolders.vdf", Vdf({Entry(1, "b", "")}));

  // missing does not exist, and stale has steamapps but no library file, so both are passed over.
  // In steam the config copy of libraryfolders.vdf is used instead of the steamapps copy, so a is
  // found and b is never named.
  const auto found = FindWorkshopFolder(Places({"missing", "stale", "steam"}));

  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, WorkshopOf("a"));
  EXPECT_EQ(found->from, "steam");
  EXPECT_TRUE(found->others.empty());
}

TEST_F(FindWorkshopFolderTest, ALibraryListingTheGameComesFirstThenTheMostItems) {
  // In the fourth case, big is passed over for being unmounted even though it has the most items.
  // gone is passed over because it is never created, and nogame because it has no Workshop folder.
  // That leaves lists, with no others.
  const struct {
    const char* what;
    std::vector<std::string> entries;
    const char* found;
    std::vector<const char*> others;
  } cases[] = {
      {"the listing wins over more items",
       {Entry(1, "big", ""), Entry(2, "lists", "\"apps\" { \"255710\" \"1\" }")},
       "lists",
       {"big"}},
      {"of two listing it, the one with more items",
       {Entry(1, "lists", "\"apps\" { \"255710\" \"1\" }"),
        Entry(2, "lists2", "\"apps\" { \"255710\" \"1\" }")},
       "lists2",
       {"lists"}},
      {"none lists it: the most items", {Entry(1, "lists", ""), Entry(2, "big", "")}, "big", {"lists"}},
      {"unmounted, missing and game-less libraries are passed over",
       {Entry(1, "big", "\"mounted\" \"0\""), Entry(2, "gone", "\"apps\" { \"255710\" \"1\" }"),
        Entry(3, "nogame", ""), Entry(4, "lists", "")},
       "lists",
       {}},
      {"the older layout's bare paths", {"\"1\" \"" + text::NativeToUtf8(At("big")) + "\""}, "big", {}},
  };
  // These trees are shared by every case: big holds 5 items, lists 2 and lists2 3, and nogame has
  // steamapps without a Workshop folder.
  MakeWorkshop("big", 5);
  MakeWorkshop("lists", 2);
  MakeWorkshop("lists2", 3);
  dir.MakeDir("nogame/steamapps");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same library file, so only the listing changes between cases.
    dir.WriteFile("steam/steamapps/libraryfolders.vdf", Vdf(c.entries));
    const auto found = FindWorkshopFolder(Places({"steam"}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, WorkshopOf(c.found));
    std::vector<fs::path> others;
    for (const char* other : c.others) others.push_back(WorkshopOf(other));
    EXPECT_EQ(found->others, others);
  }
}

// Steam's own folder is a library even where its file does not list it (the older layout never does).
TEST_F(FindWorkshopFolderTest, SteamsOwnFolderIsALibraryAndADamagedFileLeavesOnlyIt) {
  MakeWorkshop("steam", 1);
  MakeWorkshop("lib", 1);
  // The cut-off file parses to no libraries, so Steam's own folder, which has a Workshop folder,
  // is the only candidate.
  dir.WriteFile("steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"1\" { \"path\" ");
  auto found = FindWorkshopFolder(Places({"steam"}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, WorkshopOf("steam"));

  // Once lib lists 255710 it wins over Steam's own folder, which lists nothing, and that folder is
  // named among the others.
  dir.WriteFile("steam/steamapps/libraryfolders.vdf",
                Vdf({Entry(1, "lib", "\"apps\" { \"255710\" \"1\" }")}));
  found = FindWorkshopFolder(Places({"steam"}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, WorkshopOf("lib"));
  EXPECT_EQ(found->others, std::vector<fs::path>{WorkshopOf("steam")});
}

TEST_F(FindWorkshopFolderTest, NothingWithoutSteamOrTheGame) {
  // An empty place list, a place that does not exist, and a library that lists only 440 and has no
  // Workshop folder all give nothing.
  EXPECT_FALSE(FindWorkshopFolder({}));
  EXPECT_FALSE(FindWorkshopFolder(Places({"nowhere"})));
  dir.WriteFile("steam/steamapps/libraryfolders.vdf", Vdf({Entry(1, "lib", "\"apps\" { \"440\" \"1\" }")}));
  dir.MakeDir("lib/steamapps");
  EXPECT_FALSE(FindWorkshopFolder(Places({"steam"})));
}

#ifndef _WIN32
TEST(ThisSystemsSteamPlaces, AreUnderTheHomeFolder) {
  testing::TempDir home;
  // HOME points at an empty temporary folder, so all three places are built from it.
  // UsualWorkshopFolder is the second place's Workshop folder.
  const testing::ScopedEnvironment homeVariable("HOME", home.path().string());
  const std::vector<SteamPlace> places = ThisSystemsSteamPlaces();
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].folder, home.path() / ".steam/steam");
  EXPECT_EQ(places[1].folder, home.path() / ".local/share/Steam");
  EXPECT_EQ(places[2].folder, home.path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam");
  EXPECT_EQ(UsualWorkshopFolder(), home.path() / ".local/share/Steam/steamapps/workshop/content/255710");

  // Only the third place gets a Workshop folder. Its empty library list still leaves Steam's own
  // folder as a library, so that folder is found.
  home.MakeDir(".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/workshop/content/255710/1");
  home.WriteFile(".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/libraryfolders.vdf",
                 "\"libraryfolders\" { }");
  const auto found = FindWorkshopFolder(ThisSystemsSteamPlaces());
  ASSERT_TRUE(found);
  EXPECT_EQ(
      found->folder,
      home.path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/workshop/content/255710");
}
#else
// The real registry (wine's, or Windows') under a key of the test's own, read as Steam's would be.
TEST(SystemRegistry, ReadsWhatSteamWrites) {
  // A root key owned by the test is passed as WindowsSteamPlaces' third argument in place of the
  // usual one, so the real Steam values are not read.
  const std::wstring valve = L"Software\\QuorvaneTest\\Valve";
  const std::wstring value = L"c:/games/\u6e38\u620f/steam";
  // The byte size includes the terminating null character, as REG_SZ data expects.
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (valve + L"\\Steam").c_str(), L"SteamPath", REG_SZ,
                              value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  const std::vector<SteamPlace> places = WindowsSteamPlaces(*SystemRegistry(), std::nullopt, valve);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuorvaneTest");
  ASSERT_EQ(places.size(), 1u);
  // The stored lower-case drive and forward slashes come back as C: and backslashes, with the
  // non-ASCII folder name intact.
  EXPECT_EQ(places[0].folder.native(), L"C:\\games\\\u6e38\u620f\\steam");
}
#endif

}  // namespace
}  // namespace quorvane::index
