#include "files/WholeFile.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>

#include "text/Encoding.h"
#include "window/WorkTrace.h"

namespace quorvane::files {
namespace fs = std::filesystem;

namespace {

// What a temporary name adds to its target's: "." + eight characters + ".partial".
constexpr size_t kTemporarySuffixLength = 17;

// How many taken names a write passes over before it gives up: only a folder filled on purpose has that many.
constexpr int kNameAttempts = 64;

// A file created new for writing, closed when it goes.
class NewFile {
 public:
  enum class Outcome { kCreated, kTaken, kFailed };

  NewFile() = default;
  ~NewFile() { Close(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Never opens what is already there, a link included.
  Outcome Create(const fs::path& path) {
#ifdef _WIN32
    handle_ =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) return Outcome::kCreated;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Outcome::kTaken : Outcome::kFailed;
#else
    file_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file_ >= 0) return Outcome::kCreated;
    return errno == EEXIST || errno == ELOOP ? Outcome::kTaken : Outcome::kFailed;
#endif
  }

  bool Write(const char* data, size_t size) {
    while (size > 0) {
#ifdef _WIN32
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
      DWORD wrote = 0;
      if (!::WriteFile(handle_, data, chunk, &wrote, nullptr) || wrote == 0) return false;
#else
      const ssize_t wrote = ::write(file_, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
#endif
      data += wrote;
      size -= static_cast<size_t>(wrote);
    }
    return true;
  }

  // The owner may always write the file, whatever else perms allows.
  void SetPermissions(fs::perms perms) {
#ifdef _WIN32
    (void)perms;  // a new file carries no read-only attribute
#else
    ::fchmod(file_, static_cast<mode_t>(perms | fs::perms::owner_write) & 07777);
#endif
  }

  // On Windows the bytes reach the disk before the file takes the target's place, as a rename on Linux's
  // journalled file systems orders them.
  bool Close() {
    bool closed = true;
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) {
      closed = ::FlushFileBuffers(handle_) != 0;
      closed = ::CloseHandle(handle_) != 0 && closed;
    }
    handle_ = INVALID_HANDLE_VALUE;
#else
    if (file_ >= 0) closed = ::close(file_) == 0;
    file_ = -1;
#endif
    return closed;
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int file_ = -1;
#endif
};

bool Replace(const fs::path& from, const fs::path& to) {
  window::WorkSpan span("rename");
#ifdef _WIN32
  // Written through, and it replaces a target another program has open for reading, where a plain rename
  // would fail.
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
#endif
}

// A different start for each program run, so that two instances writing beside the same target do not
// walk the same names.
unsigned long long NameSeed() {
  static const unsigned long long seed = [] {
    std::random_device device;
    return (static_cast<unsigned long long>(device()) << 32) ^ device();
  }();
  static unsigned long long made = 0;
  return seed + (made++ * kNameAttempts);
}

// Fills a new temporary file beside target and puts it in target's place; nothing is left behind when any
// step fails.
bool ReplaceWhole(const fs::path& wanted, const std::function<bool(NewFile&)>& fill) {
  // The temporary name is the longest path used: it decides whether the long form is needed.
  const fs::path target = text::WithinPathLimit(wanted, kTemporarySuffixLength);
  const unsigned long long seed = NameSeed();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path temporary = TemporaryName(target, seed + static_cast<unsigned long long>(attempt));
    NewFile file;
    bool written = false;
    {
      window::WorkSpan span("file write: open, write, close");
      const NewFile::Outcome outcome = file.Create(temporary);
      if (outcome == NewFile::Outcome::kTaken) continue;
      if (outcome == NewFile::Outcome::kFailed) return false;
      written = fill(file);
      written = file.Close() && written;
    }
    if (written && Replace(temporary, target)) return true;
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return false;
}

}  // namespace

fs::path TemporaryName(const fs::path& target, unsigned long long attempt) {
  // NAME_MAX is 255 bytes on the file systems the game's folders live on.
  constexpr std::size_t kLongestName = 255;
  // A mixed counter: names that differ in every digit, so that one taken name says nothing of the next.
  unsigned long long mixed = (attempt + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
  mixed ^= mixed >> 31;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string part;
  for (int i = 0; i < 8; ++i, mixed >>= 5) part += kDigits[mixed & 31];
  fs::path temporary = target;
  temporary += "." + part + ".partial";
  if (temporary.filename().native().size() <= kLongestName) return temporary;
  return fs::path(target).replace_filename(".quorvane-" + part + ".part");
}

bool WriteWholeFile(const text::Text& path, std::string_view bytes) {
  return ReplaceWhole(text::ToNativePath(path),
                      [bytes](NewFile& file) { return file.Write(bytes.data(), bytes.size()); });
}

bool UnwrittenFiles::Write(const text::Text& path, std::string_view bytes) {
  if (WriteWholeFile(path, bytes)) return true;
  if (count_++ == 0) first_ = path;
  return false;
}

text::Text UnwrittenFiles::Note() const {
  if (count_ == 0) return {};
  return text::Gbk("\r\n无法写入文件") + text::Decimal(count_) +
         text::Gbk("个（磁盘已满，或文件被其他程序占用），第一个：") + first_;
}

bool CopyWholeFile(const fs::path& source, const fs::path& target) {
  std::error_code error;
  const fs::perms perms = fs::status(source, error).permissions();
  if (error) return false;
  return ReplaceWhole(target, [&](NewFile& file) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::array<char, 1 << 16> chunk{};
    while (in) {
      in.read(chunk.data(), chunk.size());
      if (in.gcount() > 0 && !file.Write(chunk.data(), static_cast<size_t>(in.gcount()))) return false;
    }
    if (in.bad()) return false;
    file.SetPermissions(perms);
    return true;
  });
}

long long FileSize(const text::Text& path) {
  std::error_code error;
  const auto native = text::ToNativePath(path);
  if (!fs::exists(native, error)) return -1;
  const auto size = fs::file_size(native, error);
  // A folder standing where the file should be reads as present, never as empty.
  return error ? 0x7fffffff : static_cast<long long>(size);
}

ReadOutcome ReadFile(const fs::path& native, std::string& buffer, std::uintmax_t limit) {
  // Cleared only when nothing is read: clearing first would make every page zero the whole buffer again.
  const auto nothing = [&buffer](ReadOutcome outcome = ReadOutcome::kNoFile) {
    buffer.clear();
    return outcome;
  };
  // Only a regular file is a page: a folder in its place reports a size it does not hold, and a pipe or
  // a device would never end. One open, and the type and size asked of what was opened: nothing can be
  // swapped in between.
#ifdef _WIN32
  const HANDLE file =
      ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nothing();
  LARGE_INTEGER size{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    ::CloseHandle(file);
    return nothing();
  }
  if (static_cast<std::uintmax_t>(size.QuadPart) > limit) {
    ::CloseHandle(file);
    return nothing(ReadOutcome::kTooLarge);
  }
  const std::uintmax_t expected = static_cast<std::uintmax_t>(size.QuadPart);
#else
  // Opening a pipe without waiting for a writer returns at once.
  const int file = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return nothing();
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    return nothing();
  }
  if (static_cast<std::uintmax_t>(status.st_size) > limit) {
    ::close(file);
    return nothing(ReadOutcome::kTooLarge);
  }
  const std::uintmax_t expected = static_cast<std::uintmax_t>(status.st_size);
#endif
  // Resizing without clearing first spares zeroing a buffer that is reused page after page. A size the
  // memory cannot hold is a file that cannot be read, not the end of the program.
  try {
    if (expected > buffer.max_size()) throw std::bad_alloc();
    buffer.resize(static_cast<size_t>(expected));
  } catch (const std::bad_alloc&) {
#ifdef _WIN32
    ::CloseHandle(file);
#else
    ::close(file);
#endif
    return nothing(ReadOutcome::kTooLarge);
  }
  size_t got = 0;
  bool failed = false;
  while (got < buffer.size()) {
#ifdef _WIN32
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer.size() - got, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(file, buffer.data() + got, chunk, &n, nullptr)) failed = true;
    if (failed || n == 0) break;
#else
    const ssize_t n = ::read(file, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
#endif
    got += static_cast<size_t>(n);
  }
#ifdef _WIN32
  ::CloseHandle(file);
#else
  ::close(file);
#endif
  buffer.resize(got);
  return failed ? ReadOutcome::kFailed : ReadOutcome::kRead;
}

bool ReadWholeFile(const fs::path& native, std::string& buffer, std::uintmax_t limit) {
  return ReadFile(native, buffer, limit) == ReadOutcome::kRead;
}

bool ReadWholeFile(const text::Text& path, std::string& buffer, std::uintmax_t limit) {
  return ReadWholeFile(text::ToNativePath(path), buffer, limit);
}

}  // namespace quorvane::files
