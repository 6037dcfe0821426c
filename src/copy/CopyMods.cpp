#include "copy/CopyMods.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/Folders.h"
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
    // Steam removes the folders of items no longer subscribed: an empty copy would be no backup at all.
    if (files::StateOf(text::WithinPathLimit(workshop / modFolder)).kind != files::PathKind::kFolder) {
      failures_.Add(text::Gbk("MOD文件夹不存在，未复制：") + Shown(workshop / modFolder));
      return;
    }
    window_.SetVisible(Control::ProgressBox, true);
    // Breadth first: the mod folder, then every folder below it, each in the order the file system lists
    // it, as paths relative to the Workshop folder.
    std::vector<fs::path> folders{modFolder};
    for (size_t next = 0; next < folders.size(); ++next) {
      if (Stopped()) return;
      const fs::path relative = folders[next];
      progress_->Item(text::Gbk("正在创建文件夹：") + Shown(relative));
      const fs::path target = text::WithinPathLimit(destination_ / relative);
      // What a link at the destination names may be anything, the mod being copied included: nothing is
      // written there, nor below it.
      if (files::StateOf(target).link) {
        failures_.Add(text::Gbk("目标位置是链接，未写入：") + Shown(target));
        continue;
      }
      // Its files are still tried, and each that cannot land is named.
      if (!files::MakeFolder(target)) failures_.Add(text::Gbk("无法创建文件夹：") + Shown(target));
      const fs::path source = text::WithinPathLimit(workshop / relative);
      std::vector<files::FolderEntry> entries;
      if (!files::ListFolder(source, entries)) failures_.Add(text::Gbk("无法读取文件夹：") + Shown(source));
      for (const files::FolderEntry& entry : entries) {
        if (!entry.folder) continue;
        // A link below the mod folder may lead up the tree, or anywhere: not followed.
        if (entry.link) {
          failures_.Add(text::Gbk("文件夹是链接，未跟随复制：") + Shown(source / entry.name));
        } else {
          folders.push_back(relative / entry.name);
        }
      }
      CopyFiles(source, target, entries);
    }
  }

  void CopyFiles(const fs::path& sourceFolder, const fs::path& targetFolder,
                 const std::vector<files::FolderEntry>& entries) {
    for (const files::FolderEntry& entry : entries) {
      if (entry.folder) continue;
      if (Stopped()) return;
      progress_->Item(text::Gbk("正在复制文件：") + Shown(entry.name));
      const fs::path target = text::WithinPathLimit(targetFolder / entry.name);
      const files::PathState there = files::StateOf(target);
      if (there.link) {
        failures_.Add(text::Gbk("目标位置是链接，未写入：") + Shown(target));
      } else if (!CopyFile(text::WithinPathLimit(sourceFolder / entry.name), target, there)) {
        failures_.Add(text::Gbk("无法复制文件：") + Shown(target));
      }
    }
  }

  // Whole or not at all: the bytes go to a temporary name beside the target, which then replaces it, so a
  // failure or a stop never leaves a half-copied file. Only a file replaces a file, and a read-only file is
  // not replaced.
  static bool CopyFile(const fs::path& source, const fs::path& target, const files::PathState& there) {
    if (files::StateOf(source).kind != files::PathKind::kFile) return false;
    if (there.kind != files::PathKind::kNothing && (there.kind != files::PathKind::kFile || there.readOnly))
      return false;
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
