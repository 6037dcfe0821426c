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
    const std::vector<fs::path> folders = FoldersBreadthFirst(workshop, text::ToNativePath(mod.id));
    window_.SetVisible(Control::ProgressBox, true);
    for (const fs::path& relative : folders) {
      if (Stopped()) return;
      progress_->Item(text::Gbk("正在创建文件夹：") + Shown(relative));
      // The folder is named as the destination, a separator and the relative path, so a destination that
      // ends in a separator gives a doubled one, which file systems accept.
      MakeFolder(fs::path(destination_.native() + fs::path::preferred_separator + relative.native()));
      CopyFiles(workshop / relative, destination_ / relative);
      if (Stopped()) return;
    }
  }

  // The mod folder first, then every folder below it, breadth first, each in the order the file system
  // lists it, as paths relative to the Workshop folder. A folder reached through a link is walked like any
  // other, even one that is also reached another way: nothing listed is left out. Only a link back to a
  // folder it lies in is passed over, and reported, since walking it would never end.
  std::vector<fs::path> FoldersBreadthFirst(const fs::path& workshop, const fs::path& modFolder) {
    struct Folder {
      fs::path relative;
      std::vector<fs::path> within;  // the real folders from the mod folder down to this one
    };
    std::error_code ec;
    std::vector<Folder> folders{{modFolder, {fs::weakly_canonical(workshop / modFolder, ec)}}};
    for (size_t next = 0; next < folders.size(); ++next) {
      const fs::path here = workshop / folders[next].relative;
      fs::directory_iterator entries(here, ec);
      if (ec) {
        // A mod folder that is gone is created empty and reported by nothing; an unreadable one loses files.
        if (ec != std::errc::no_such_file_or_directory)
          failures_.Add(text::Gbk("无法读取文件夹：") + Shown(here));
        continue;
      }
      for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        if (!entry.is_directory(entryError)) continue;
        const fs::path real = fs::weakly_canonical(entry.path(), entryError);
        const auto& within = folders[next].within;
        if (std::find(within.begin(), within.end(), real) != within.end()) {
          failures_.Add(text::Gbk("链接指回它所在的文件夹，未复制：") + Shown(entry.path()));
          continue;
        }
        Folder below{folders[next].relative / entry.path().filename(), within};
        below.within.push_back(real);
        folders.push_back(std::move(below));
      }
    }
    std::vector<fs::path> relatives;
    relatives.reserve(folders.size());
    for (Folder& folder : folders) relatives.push_back(std::move(folder.relative));
    return relatives;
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
      const fs::path target = targetFolder / entry.path().filename();
      if (!CopyFile(entry.path(), target)) failures_.Add(text::Gbk("无法复制文件：") + Shown(target));
    }
  }

  // Whole or not at all: the bytes go to a temporary name beside the target, which then replaces it, so a
  // failure or a stop never leaves a half-copied file. A file is never copied onto itself, a read-only file
  // is not replaced, and a link at the target keeps pointing where it did: the copy replaces what it names.
  bool CopyFile(const fs::path& source, fs::path target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    const fs::file_status link = fs::symlink_status(target, ec);
    if (fs::is_symlink(link)) {
      target = fs::canonical(target, ec);
      if (ec) return false;  // a link to nothing: where the copy should go is unknown
    }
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

// A destination that is the Workshop folder, or inside a mod folder that is copied, would copy files onto
// themselves or into the tree being walked.
bool CopiesOntoItself(const window::Controls& window, const Text& destination, const std::vector<Mod>& mods) {
  const fs::path target = text::ToNativePath(destination);
  const Text workshopFolder = window.GetText(Control::WorkshopFolderBox);
  if (SameFolder(target, text::ToNativePath(workshopFolder))) return true;
  for (const Mod& mod : mods) {
    if (IsFolderName(mod.id) &&
        IsSameOrInside(target, text::ToNativePath(text::JoinPath(workshopFolder, mod.id)))) {
      return true;
    }
  }
  return false;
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
  if (CopiesOntoItself(window, destination, mods)) {
    window.ShowMessage(text::Gbk("不能复制到创意工坊文件夹或要复制的MOD文件夹之中，请另选一个文件夹。"));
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
