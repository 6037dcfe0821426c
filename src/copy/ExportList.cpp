/*
 * Writes the list as a CSV file. ListAsCsv builds UTF-8 text: a byte-order mark, a header row,
 * then one CRLF-ended line per given row, with each GBK cell converted and quoted only when
 * needed. ExportCheckedList takes the checked rows, or all rows when none is checked, asks where
 * to save, writes the file and logs the outcome.
 */
#include "copy/ExportList.h"

#include "files/WholeFile.h"
#include "index/Fields.h"
#include "text/Encoding.h"
#include "window/Progress.h"

namespace quorvane::copy {
namespace {

using text::Decimal;
using text::Gbk;
using text::Text;

void AppendField(std::string& csv, const std::string& utf8) {
  // Only fields holding a comma, quote, CR or LF are quoted; inside, each quote is doubled, so
  // a"b,c becomes "a""b,c".
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    csv += utf8;
    return;
  }
  csv += '"';
  for (const char c : utf8) {
    if (c == '"') csv += '"';
    csv += c;
  }
  csv += '"';
}

}  // namespace

std::string ListAsCsv(const window::ModList& list, const std::vector<int>& rows, const Text& pagePrefix) {
  // The leading bytes are the UTF-8 byte-order mark, marking the file as UTF-8.
  std::string csv = "\xEF\xBB\xBF" + text::GbkToUtf8(Gbk("序号,编码,名称,作者,失效,地址")) + "\r\n";
  const std::string yes = text::GbkToUtf8(Gbk("真"));
  const std::string no = text::GbkToUtf8(Gbk("假"));
  for (const int row : rows) {
    const Text id = list.CellText(row, index::ColumnOf(index::kItemId));
    AppendField(csv, text::GbkToUtf8(list.CellText(row, index::ColumnOf(index::kSerial))));
    csv += ',';
    AppendField(csv, text::GbkToUtf8(id));
    csv += ',';
    AppendField(csv, text::GbkToUtf8(list.CellText(row, index::ColumnOf(index::kName))));
    csv += ',';
    AppendField(csv, text::GbkToUtf8(list.CellText(row, index::ColumnOf(index::kAuthor))));
    csv += ',';
    // Only a cell equal to the GBK true word exports as true; any other text, empty included,
    // exports as false. Both words are fixed, so they are never quoted.
    csv += list.CellText(row, index::ColumnOf(index::kInvalid)) == Gbk("真") ? yes : no;
    csv += ',';
    // The address column is the page prefix followed by the id.
    AppendField(csv, text::GbkToUtf8(pagePrefix + id));
    csv += "\r\n";
  }
  return csv;
}

void ExportCheckedList(index::Workspace& workspace) {
  window::LongOperation guard(workspace.feedback);
  if (!guard) return;
  const Text path = workspace.dialogs.PickSaveFile(Gbk("导出选中的MOD列表"), Gbk("MOD列表.csv"));
  // An empty path is a cancelled dialog: nothing is written or logged.
  if (path.empty()) return;
  const window::ModList& list = workspace.list;
  std::vector<int> rows;
  for (int row = 0; row < list.RowCount(); ++row) {
    if (list.Check(row) == 1) rows.push_back(row);
  }
  // The check-marked rows, or every row where none is.
  if (rows.empty()) {
    for (int row = 0; row < list.RowCount(); ++row) rows.push_back(row);
  }
  // The outcome is only logged, with the row count and path on success.
  if (files::WriteWholeFile(path, ListAsCsv(list, rows, workspace.PagePrefix()))) {
    workspace.feedback.AppendLog(Gbk("\r\n\r\n已导出MOD列表：") +
                                 Decimal(static_cast<long long>(rows.size())) + Gbk("个，文件：") + path);
  } else {
    workspace.feedback.AppendLog(
        Gbk("\r\n\r\n导出MOD列表失败：无法写入") + path +
        Gbk("（文件夹不存在或不可写、磁盘已满，或文件被其他程序占用），原有文件没有改动。"));
  }
}

}  // namespace quorvane::copy
