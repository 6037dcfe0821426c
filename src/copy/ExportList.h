// 导出选中的MOD列表...: the check-marked mods (every row where none is) as a CSV file that Excel and Notepad
// read, to share or keep a list of exactly the mods a copy would take.
#pragma once

#include <string>

#include "index/Workspace.h"

namespace quorvane::copy {

// The file's bytes: UTF-8 with a byte-order mark, every line ending in CRLF, the header
// 序号,编码,名称,作者,失效,地址, then one line per row in list order: serial, id, name and author as the list
// shows them, 真 or 假, and the Workshop address (pagePrefix + id). A field holding a comma, a quote, CR or
// LF is quoted, its quotes doubled.
std::string ListAsCsv(const window::ModList& list, const std::vector<int>& rows,
                      const text::Text& pagePrefix);

// Asks for a file name (a save dialog, a .csv proposed) and writes the list there whole or not at all; the
// log says where and how many, or why nothing was written.
void ExportCheckedList(index::Workspace& workspace);

}  // namespace quorvane::copy
