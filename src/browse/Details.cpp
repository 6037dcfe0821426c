#include "browse/Details.h"

#include <filesystem>
#include <system_error>

#include "files/WholeFile.h"

namespace quorvane::browse {
namespace {

using window::Control;

// Larger than any preview the download keeps (its body cap): such a file is not a picture of ours, and
// reading it whole would only stall the window.
constexpr std::uintmax_t kPreviewReadLimit = 64ull * 1024 * 1024;

// The file's bytes, or none for anything but a readable regular file of a sane size (a FIFO would block).
std::string ReadPreview(const std::filesystem::path& path) {
  std::string bytes;
  files::ReadWholeFile(path, bytes, kPreviewReadLimit);
  return bytes;
}

void ShowPreview(index::Workspace& workspace, const Text& id) {
  const auto path = text::ToNativePath(index::PreviewFile(workspace.WorkshopFolder(), id));
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  workspace.controls.SetVisible(Control::NoPreviewLabel, !exists);
  workspace.controls.SetPicture(exists ? ReadPreview(path) : std::string());
}

Text Description(index::ModIndex& table) {
  Text joined;
  for (int k = index::kFirstDescription; k < index::kFirstDescription + index::kDescriptionPieces; ++k) {
    joined += table.ReadText(k);
  }
  return joined;
}

}  // namespace

void ShowModDetails(index::Workspace& workspace, const Text& rowText, const Text& id) {
  window::Controls& window = workspace.controls;
  workspace.dialogs.SetClipboard(id);
  window.SetText(Control::PreviewGroup, text::Gbk("预览图:") + rowText + "/" + id);
  ShowPreview(workspace, id);

  // The table stays open for the next details call; a table that cannot be opened reads as empty fields,
  // which clears the description.
  workspace.OpenTable();
  workspace.table.GoTo(text::IntegerValue(rowText));
  window.SetText(Control::DescriptionBox, text::LinesFromBr(Description(workspace.table)));
}

void ShowCurrentRowDetails(index::Workspace& workspace) {
  const int row = workspace.list.CurrentRow();
  ShowModDetails(workspace, workspace.list.CellText(row, 0), workspace.list.CellText(row, 1));
}

}  // namespace quorvane::browse
