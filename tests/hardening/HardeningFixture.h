// A program folder with a real index table and a Workshop folder of mods, with pages in the Workshop page
// layout the extraction reads, for the fault and hostile-input tests.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WorkshopPages.h"
#include "index/ModIndex.h"
#include "index/Workspace.h"
#include "text/Encoding.h"

namespace quorvane::hardening {

using index::ModIndex;
using testing::FakeModList;
using testing::FakeWindow;
using testing::TempDir;
using text::Gbk;
using text::Text;
using window::Control;

// A page as the Workshop serves it: title, preview link, author block and description block on the lines
// where the extraction looks for them. padding makes the page as long as real ones are.
inline std::string WorkshopPage(const std::string& name, const std::string& author,
                                const std::string& description, const std::string& previewBase,
                                size_t padding = 0) {
  return testing::OlderPage{name, author, description, previewBase, padding}.Html();
}

inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "ok" for a sound SQLite file, SQLite's findings otherwise.
inline std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      result += std::string(result.empty() ? "" : "\n") + (line ? line : "");
    }
    sqlite3_finalize(statement);
  }
  if (result.empty()) result = db ? sqlite3_errmsg(db) : "cannot open";
  sqlite3_close(db);
  return result;
}

using testing::AllFields;

// Sorted names of the entries in a folder.
inline std::vector<std::string> EntriesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The test world, with one record per id.
class HardeningTest : public ::testing::Test, protected testing::TestWorld {
 protected:
  std::filesystem::path TablePath() const { return program.path() / "CSLmod.edb"; }

  void AddMods(const std::vector<Text>& ids) {
    ModIndex writer;
    ASSERT_EQ(writer.Open(workspace.TablePath()), index::OpenResult::kOpened);
    for (const Text& id : ids) {
      const int serial = writer.RecordCount() + 1;
      ASSERT_TRUE(writer.AddRecord(serial, id));
      list.AddRow({std::to_string(serial), id, "", "", "", Gbk("假")});
      std::filesystem::create_directories(text::ToNativePath(text::JoinPath(workshop.text(), id)));
    }
  }

  Text Field(int r, int k) const {
    const auto records = AllFields(workspace.TablePath());
    return r >= 1 && r <= static_cast<int>(records.size()) ? records[r - 1][k - 1] : Text("<no record>");
  }
};

}  // namespace quorvane::hardening
