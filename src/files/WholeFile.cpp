#include "files/WholeFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <filesystem>
#include <fstream>

#include "text/Encoding.h"
#include "window/WorkTrace.h"

namespace quorvane::files {

bool WriteWholeFile(const text::Text& path, std::string_view bytes) {
  const std::filesystem::path target = text::ToNativePath(path);
  const std::filesystem::path temporary = TemporaryBeside(target);
  std::error_code error;
  {
    window::WorkSpan span("file write: open, write, close");
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  {
    window::WorkSpan span("rename");
    std::filesystem::rename(temporary, target, error);
  }
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  // NAME_MAX is 255 bytes on the file systems the game's folders live on.
  constexpr std::size_t kLongestName = 255;
  static unsigned long long made = 0;
  std::filesystem::path temporary = target;
  temporary += ".partial";
  if (temporary.filename().native().size() <= kLongestName) return temporary;
  return std::filesystem::path(target).replace_filename(".quorvane-" + std::to_string(++made) + ".part");
}

long long FileSize(const text::Text& path) {
  std::error_code error;
  const auto native = text::ToNativePath(path);
  if (!std::filesystem::exists(native, error)) return -1;
  const auto size = std::filesystem::file_size(native, error);
  // A folder standing where the file should be reads as present, never as empty.
  return error ? 0x7fffffff : static_cast<long long>(size);
}

bool ReadWholeFile(const std::filesystem::path& native, std::string& buffer, std::uintmax_t limit) {
  // Cleared only when nothing is read: clearing first would make every page zero the whole buffer again.
  const auto nothing = [&buffer] {
    buffer.clear();
    return false;
  };
  // Only a regular file is a page: a folder in its place reports a size it does not hold, and a pipe or
  // a device would never end.
#ifdef _WIN32
  std::error_code error;
  if (!std::filesystem::is_regular_file(native, error)) return nothing();
  const auto size = std::filesystem::file_size(native, error);
  if (error || size > limit) return nothing();
  std::ifstream in(native, std::ios::binary);
  if (!in) return nothing();
  // Resizing without clearing first spares zeroing a buffer that is reused page after page.
  buffer.resize(static_cast<size_t>(size));
  in.read(buffer.data(), static_cast<std::streamsize>(size));
  buffer.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
#else
  // One open and one status of what was opened: nothing can be swapped in between, and opening a pipe
  // without waiting for a writer returns at once.
  const int file = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return nothing();
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) > limit) {
    ::close(file);
    return nothing();
  }
  // Resizing without clearing first spares zeroing a buffer that is reused page after page.
  buffer.resize(static_cast<size_t>(status.st_size));
  size_t got = 0;
  bool failed = false;
  while (got < buffer.size()) {
    const ssize_t n = ::read(file, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(file);
  buffer.resize(got);
  return !failed;
#endif
}

bool ReadWholeFile(const text::Text& path, std::string& buffer) {
  return ReadWholeFile(text::ToNativePath(path), buffer);
}

}  // namespace quorvane::files
