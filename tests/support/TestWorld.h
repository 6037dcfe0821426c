// The world most tests start from: a program folder with an empty index table, a Workshop folder named in
// the window's box, the window and list doubles, and the workspace over them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmptyIndexFile.h"
#include "FakeModList.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "index/ModIndex.h"
#include "index/Workspace.h"
#include "text/Encoding.h"

namespace quorvane::testing {

// Every field of every record, as text, read through a table of its own (so, as it landed in the file).
inline std::vector<std::vector<text::Text>> AllFields(const text::Text& tablePath) {
  index::ModIndex reader;
  std::vector<std::vector<text::Text>> records;
  if (reader.Open(tablePath) != index::OpenResult::kOpened) return records;
  for (int r = 1; r <= reader.RecordCount(); ++r) {
    const auto fields = reader.ReadRecord(r);
    std::vector<text::Text> texts;
    for (int k = 1; k <= index::kFieldCount; ++k) texts.push_back(fields ? index::TextOf(*fields, k) : "");
    records.push_back(texts);
  }
  return records;
}

struct TestWorld {
  TestWorld() {
    EXPECT_TRUE(index::CreateEmptyIndexFile(text::ToNativePath(workspace.TablePath()).string()));
    window.SetText(window::Control::WorkshopFolderBox, workshop.text());
  }

  TempDir program;
  TempDir workshop;
  index::ModIndex table;
  FakeModList list;
  FakeWindow window;
  index::Workspace workspace{table, list, window, program.text()};
};

}  // namespace quorvane::testing
