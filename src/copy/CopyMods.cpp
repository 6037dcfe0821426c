#include "copy/CopyMods.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/WholeFile.h"
#include "index/Fields.h"
#include "text/Encoding.h"
#include "text/Text.h"
#include "window/Progress.h"

namespace quorvane::copy {
namespace {

namespace fs = std::filesystem;
using text::Text;
using window::Control;

constexpr int kSerialColumn = index::ColumnOf(index::kSerial);
constexpr int kItemIdColumn = index::ColumnOf(index::kItemId);
constexpr size_t kNamedFailures = 5;

class Failures {
 public:
  void Add(const Text& what) {
    if (named_.size() < kNamedFailures) named_.push_back(what);
    ++count_;
  }
  // Empty when nothing failed, so that a clean run logs only its fixed text.
  Text Report() const {
    if (count_ == 0) return {};
    Text report = text::Gbk("\r\n复制失败") + text::Decimal(count_) + text::Gbk("项：");
    for (const Text& what : named_) report += "\r\n" + what;
    if (count_ > static_cast<long long>(named_.size())) report += text::Gbk("\r\n……");
    return report;
  }

 private:
  long long count_ = 0;
  std::vector<Text> named_;
};

// An id names one folder directly below the Workshop folder; anything else would make the walk start
// elsewhere (an empty id would copy the whole Workshop folder).
bool IsFolderName(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find(text::kPathSeparator) == std::string_view::npos;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// Whether destination is folder or lies anywhere below it (links and letter case resolved by the file
// system, not by comparing texts).
bool IsSameOrInside(const fs::path& destination, const fs::path& folder) {
  std::error_code ec;
  fs::path at = fs::weakly_canonical(destination, ec);
  if (ec) at = destination;
  for (;;) {
    if (SameFolder(at, folder)) return true;
    if (!at.has_relative_path()) return false;
    at = at.parent_path();
  }
}

struct Mod {
  Text serial;
  Text id;
};

// Shown in progress lines and reports; the copy itself works on the native names, byte for byte.
Text Shown(const fs::path& path) {
  return text::FromNativePath(path);
}

// Read-only for everyone: the rename that puts a copy in place would replace it regardless, so it is
// checked first (on Windows the read-only attribute shows as no write permission).
bool IsReadOnly(const fs::file_status& status) {
  constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  return status.permissions() != fs::perms::unknown && (status.permissions() & kWrite) == fs::perms::none;
}

class CopyRun {
 public:
  CopyRun(window::Window& window, const Text& destination)
      : window_(window), destination_(text::ToNativePath(destination)) {}

  void CopyAll(const std::vector<Mod>& mods) {
    progress_.emplace(window_, static_cast<int>(mods.size()));
    for (const Mod& mod : mods) {
      if (Stopped()) break;
      CopyMod(mod);
      progress_->Done();
    }
    progress_->Finish(text::Gbk("复制完成"), text::Gbk("\r\n\r\n复制完成") + failures_.Report());
  }

 private:
  bool Stopped() const { return progress_->StopRequested(); }

  void CopyMod(const Mod& mod) {
    if (!IsFolderName(mod.id)) {
      failures_.Add(text::Gbk("编码无效，未复制：序号") + mod.serial);
      return;
    }
    const fs::path workshop = text::ToNativePath(window_.GetText(Control::WorkshopFolderBox));
    const fs::path modFolder = text::ToNativePath(mod.id);
    std::error_code ec;
    // Steam removes the folders of items no longer subscribed: an empty copy would be no backup at all.
    if (!fs::is_directory(text::WithinPathLimit(workshop / modFolder), ec)) {
      failures_.Add(text::Gbk("MOD文件夹不存在，未复制：") + Shown(workshop / modFolder));
      return;
    }
    const std::vector<fs::path> folders = FoldersBreadthFirst(workshop, modFolder);
    window_.SetVisible(Control::ProgressBox, true);
    std::set<fs::path> passedOver;
    for (const fs::path& relative : folders) {
      if (Stopped()) return;
      if (passedOver.contains(relative.parent_path())) {
        passedOver.insert(relative);
        continue;
      }
      progress_->Item(text::Gbk("正在创建文件夹：") + Shown(relative));
      const fs::path target = text::WithinPathLimit(destination_ / relative);
      // What a link at the destination names may be anything, the mod being copied included.
      if (files::IsLinkOrJunction(target)) {
        failures_.Add(text::Gbk("目标位置是链接，未写入：") + Shown(target));
        passedOver.insert(relative);
        continue;
      }
      MakeFolder(target);
      CopyFiles(text::WithinPathLimit(workshop / relative), target);
      if (Stopped()) return;
    }
  }

  // The mod folder first, then every folder below it, breadth first, each in the order the file system
  // lists it, as paths relative to the Workshop folder. A link or junction below the mod folder is not
  // followed (it may lead up the tree, or anywhere): it is reported and passed over.
  std::vector<fs::path> FoldersBreadthFirst(const fs::path& workshop, const fs::path& modFolder) {
    std::vector<fs::path> folders{modFolder};
    for (size_t next = 0; next < folders.size(); ++next) {
      const fs::path here = text::WithinPathLimit(workshop / folders[next]);
      std::error_code ec;
      fs::directory_iterator entries(here, ec);
      if (ec) {
        failures_.Add(text::Gbk("无法读取文件夹：") + Shown(here));
        continue;
      }
      for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        if (!entry.is_directory(entryError)) continue;
        if (files::IsLinkOrJunction(entry.path())) {
          failures_.Add(text::Gbk("文件夹是链接，未跟随复制：") + Shown(entry.path()));
          continue;
        }
        folders.push_back(folders[next] / entry.path().filename());
      }
    }
    return folders;
  }

  void MakeFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
    if (!fs::is_directory(path, ec)) failures_.Add(text::Gbk("无法创建文件夹：") + Shown(path));
  }

  void CopyFiles(const fs::path& sourceFolder, const fs::path& targetFolder) {
    std::error_code ec;
    fs::directory_iterator entries(sourceFolder, ec);
    if (ec) return;  // reported by the walk
    for (const fs::directory_entry& entry : entries) {
      std::error_code statusError;
      if (entry.is_directory(statusError)) continue;
      if (Stopped()) return;
      progress_->Item(text::Gbk("正在复制文件：") + Shown(entry.path().filename()));
      const fs::path target = text::WithinPathLimit(targetFolder / entry.path().filename());
      if (files::IsLinkOrJunction(target)) {
        failures_.Add(text::Gbk("目标位置是链接，未写入：") + Shown(target));
      } else if (!CopyFile(text::WithinPathLimit(entry.path()), target)) {
        failures_.Add(text::Gbk("无法复制文件：") + Shown(target));
      }
    }
  }

  // Whole or not at all: the bytes go to a temporary name beside the target, which then replaces it, so a
  // failure or a stop never leaves a half-copied file. A file is never copied onto itself, and a read-only
  // file is not replaced.
  static bool CopyFile(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status)) {
      if (fs::equivalent(source, target, ec) || ec) return false;
      if (!fs::is_regular_file(status) || IsReadOnly(status)) return false;
    }
    return files::CopyWholeFile(source, target);
  }

  window::Window& window_;
  const fs::path destination_;
  std::optional<window::Progress> progress_;
  Failures failures_;
};

// A destination that is the Workshop folder or lies inside it (a link resolved) would write into the mods
// themselves, or copy files onto themselves.
bool CopiesIntoTheWorkshop(const window::Controls& window, const Text& destination) {
  return IsSameOrInside(text::ToNativePath(destination),
                        text::ToNativePath(window.GetText(Control::WorkshopFolderBox)));
}

}  // namespace

void CopyCheckedMods(window::ModList& list, window::Window& window) {
  window::LongOperation guard(window);
  if (!guard) return;

  const Text destination = window.PickFolder(text::Gbk("选择要复制到的文件夹"));
  if (destination.empty()) {
    window.ShowMessage(text::Gbk("未选择要复制到的文件夹，按确定键返回。"));
    return;
  }

  std::vector<Text> serials;
  for (int row = 0; row < list.RowCount(); ++row) {
    if (list.Check(row) == 1) serials.push_back(list.CellText(row, kSerialColumn));
  }
  const Text count = text::Decimal(static_cast<long long>(serials.size()));
  window.AppendLog(text::Gbk("\r\n\r\n当前共选择MOD个数：") + count);
  window.AppendLog(text::Gbk("\r\n序号分别是：") + text::JoinWithComma(serials));

  // The list holds the records in index order: the row of serial s is row s - 1.
  std::vector<Mod> mods;
  for (const Text& serial : serials) {
    const long long row = text::IntegerValue(serial) - 1;
    const bool inList = row >= 0 && row < list.RowCount();
    mods.push_back({serial, inList ? list.CellText(static_cast<int>(row), kItemIdColumn) : Text()});
  }
  if (CopiesIntoTheWorkshop(window, destination)) {
    window.ShowMessage(text::Gbk("不能复制到创意工坊文件夹或其中的MOD文件夹之中，请另选一个文件夹。"));
    return;
  }

  if (!window.Confirm(text::Gbk("已选择") + count + text::Gbk("个MOD，复制到") + destination +
                      text::Gbk("下，将覆盖原有文件，是否继续？"))) {
    return;
  }

  if (mods.empty()) {
    // Nothing to copy: the box stays hidden, the run still ends as every copy does.
    window::Progress(window, 0, false).Finish(text::Gbk("复制完成"), text::Gbk("\r\n\r\n复制完成"));
    return;
  }
  CopyRun(window, destination).CopyAll(mods);
}

}  // namespace quorvane::copy
