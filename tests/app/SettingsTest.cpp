/*
 * Checks how SettingsFromBytes turns the bytes of CSLinfo.txt into Settings. The first two lines
 * give the workshop folder and the page prefix. Later key=value lines give the Web API address,
 * the Web API key and the interval, and a value that cannot be used leaves a complaint line for
 * the log. Files saved as GBK, as UTF-8 with or without a mark, or as UTF-16 in either byte order
 * must all read the same. ReadSettings is checked on a real file, a folder, a missing name and a
 * named pipe; the last three give empty lines.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TempDir.h"
#include "app/Settings.h"
#include "text/Encoding.h"
#include "text/Text.h"

namespace quorvane::app {
namespace {

using text::Gbk;

// The name becomes the suffix of the test's name, so each one is unique and made only of letters.
struct SettingsCase {
  const char* name;
  std::string bytes;
  Text folder;
  Text prefix;
};

class SettingsFromBytesTest : public ::testing::TestWithParam<SettingsCase> {};

// Only the two leading lines are compared here; the key lines after them are covered by
// SettingsKeysTest.
TEST_P(SettingsFromBytesTest, ReadsTheFirstTwoLines) {
  const Settings settings = SettingsFromBytes(GetParam().bytes);
  EXPECT_EQ(settings.workshopFolder, GetParam().folder);
  EXPECT_EQ(settings.pagePrefix, GetParam().prefix);
}

// Only CRLF or LF ends a line, so "a\rb\r\nc\r" gives "a\rb" and "c\r". The NUL case builds its
// string with an explicit length of 11 so the embedded NUL is kept, and the text stops at it,
// leaving "ab" and no second line. The literals after "\x1A" and after the mark are split so that
// the escape does not swallow the next hex-looking characters. With a UTF-8 mark, the folder is
// expected as GBK bytes. The last argument names each instance from its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFromBytesTest,
    ::testing::Values(SettingsCase{"CrLfThenNoFinalLineEnd", "D:\\mods\r\nhttp://x/?id=", "D:\\mods",
                                   "http://x/?id="},
                      SettingsCase{"LfOnlyAndFurtherLinesIgnored", "a\nb\nc\n", "a", "b"},
                      SettingsCase{"LoneCrStaysInTheLine", "a\rb\r\nc\r", "a\rb", "c\r"},
                      SettingsCase{"EmptyFirstLine", "\r\nprefix\r\n", "", "prefix"},
                      SettingsCase{"OneLine", "only\r\n", "only", ""}, SettingsCase{"EmptyFile", "", "", ""},
                      SettingsCase{"NulEndsTheText", std::string("ab\0cd\r\nnext", 11), "ab", ""},
                      SettingsCase{"CtrlZEndsTheText",
                                   "folder\r\npre\x1A"
                                   "fix\r\n",
                                   "folder", "pre"},
                      SettingsCase{"GbkBytesKept", Gbk("创意工坊\r\n前缀"), Gbk("创意工坊"), Gbk("前缀")},
                      SettingsCase{"Utf8ByteOrderMarkConverted",
                                   "\xEF\xBB\xBF"
                                   "\xE5\x88\x9B\xE6\x84\x8F\r\nhttp://p/",
                                   Gbk("创意"), "http://p/"},
                      SettingsCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines after the second: the Web API's address and the pacing; unknown keys are ignored, and a value that
// cannot be used keeps its default with one line for the log.
TEST(SettingsKeysTest, WebApiAndIntervalAfterTheSecondLine) {
  // The folder line is always "f", and complaints counts the lines left for the log.
  struct Case {
    const char* what;
    std::string bytes;
    std::string webApi;
    long long intervalMs;
    size_t complaints;
  };
  const std::vector<Case> cases = {
      {"none: the defaults", "f\r\np\r\n", "https://api.steampowered.com", 2000, 0},
      {"both", "f\r\np\r\nwebapi=http://127.0.0.1:9/\r\ninterval_ms=20\r\n", "http://127.0.0.1:9", 20, 0},
      {"unknown keys and plain lines ignored", "f\np\ncolour=blue\nhello\nINTERVAL_MS=5\n",
       "https://api.steampowered.com", 5, 0},
      {"not a number", "f\np\ninterval_ms=soon\n", "https://api.steampowered.com", 2000, 1},
      {"too long a pause", "f\np\ninterval_ms=600001\n", "https://api.steampowered.com", 2000, 1},
      {"negative", "f\np\ninterval_ms=-1\n", "https://api.steampowered.com", 2000, 1},
      {"not a web address", "f\np\nwebapi=file:///etc/passwd\n", "https://api.steampowered.com", 2000, 1},
      {"no host", "f\np\nwebapi=https://\n", "https://api.steampowered.com", 2000, 1},
      {"a port but no host", "f\np\nwebapi=https://:443/\n", "https://api.steampowered.com", 2000, 1},
      {"a blank inside", "f\np\nwebapi=http://a b/\n", "https://api.steampowered.com", 2000, 1},
      {"blanks at the end trimmed", "f\np\nwebapi=http://127.0.0.1:9/ \t\ninterval_ms=30 \n",
       "http://127.0.0.1:9", 30, 0},
      {"a bad value after a good one keeps the good one", "f\np\ninterval_ms=500\ninterval_ms=soon\n",
       "https://api.steampowered.com", 500, 1},
      {"the second line is never a key", "f\ninterval_ms=7\n", "https://api.steampowered.com", 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Settings settings = SettingsFromBytes(c.bytes);
    EXPECT_EQ(settings.workshopFolder, "f");
    EXPECT_EQ(settings.steam.webApi, c.webApi);
    EXPECT_EQ(settings.steam.intervalMs, c.intervalMs);
    EXPECT_EQ(settings.complaints.size(), c.complaints);
  }
  // Each complaint begins with two CRLFs so that it stands apart in the log. With no good earlier
  // value, it names the default 2000.
  EXPECT_EQ(SettingsFromBytes("f\np\ninterval_ms=x\n").complaints.front(),
            Gbk("\r\n\r\nCSLinfo.txt中interval_ms=的值不是0到600000之间的整数，已使用默认值2000"));
  // The line names the value in force, whichever line gave it.
  EXPECT_EQ(
      SettingsFromBytes("f\np\ninterval_ms=500\ninterval_ms=soon\n").complaints,
      std::vector<Text>{Gbk("\r\n\r\nCSLinfo.txt中interval_ms=的值不是0到600000之间的整数，已使用500")});
  // The rejected first line still yields the complaint, but the complaint names the address set by
  // the later good line. So the text is built from the value in force once all lines are read.
  EXPECT_EQ(SettingsFromBytes("f\np\nwebapi=http://a b/\nwebapi=http://127.0.0.1:9\n").complaints,
            std::vector<Text>{Gbk("\r\n\r\nCSLinfo.txt中webapi=的值不是有效的http或https地址，已使用") +
                              "http://127.0.0.1:9"});
  // With no good webapi line at all, the complaint names the default address.
  EXPECT_EQ(SettingsFromBytes("f\np\nwebapi=https://\n").complaints,
            std::vector<Text>{Gbk("\r\n\r\nCSLinfo.txt中webapi=的值不是有效的http或https地址，已使用默认值") +
                              "https://api.steampowered.com"});
}

// The player's Web API key is a secret: kept only when it is one, sent only over https or to this machine,
// and never repeated in the log.
TEST(SettingsKeysTest, AWebApiKeyIsKeptOnlyWhereItIsSafe) {
  // 32 hexadecimal characters in mixed case, so both cases must be accepted.
  const std::string key = "0123456789ABCDEF0123456789abcdef";
  const Text malformed =
      Gbk("\r\n\r\nCSLinfo.txt中webapi_key=的值不是Steam Web API密钥（32位十六进制字符），没有使用密钥。");
  // kept is the expected key, and an empty value means the key was dropped. The key is sent over
  // http only to a loopback host, and 127.0.0.1.example.com must be refused even though it begins
  // like loopback. The "http elsewhere" case puts the key line before the address, so the line
  // order does not matter.
  const struct {
    const char* what;
    std::string lines;
    std::string kept;
    std::vector<Text> complaints;
  } cases[] = {
      {"none", "", "", {}},
      {"https, the default", "webapi_key=" + key + " \n", key, {}},
      {"loopback over http", "webapi=http://127.0.0.1:8080/\nwebapi_key=" + key + "\n", key, {}},
      {"localhost", "webapi=http://localhost:9\nwebapi_key=" + key + "\n", key, {}},
      {"IPv6 loopback", "webapi=http://[::1]:9\nwebapi_key=" + key + "\n", key, {}},
      {"http elsewhere",
       "webapi_key=" + key + "\nwebapi=http://api.example.com\n",
       "",
       {Gbk("\r\n\r\nwebapi=的地址http://api.example.com不是https地址：为保护Web "
            "API密钥，不会把它发往这个地址，没有使用密钥。")}},
      {"a host that only starts like loopback",
       "webapi=http://127.0.0.1.example.com\nwebapi_key=" + key + "\n",
       "",
       {Gbk("\r\n\r\nwebapi=的地址http://127.0.0.1.example.com不是https地址：为保护Web "
            "API密钥，不会把它发往这个地址，没有使用密钥。")}},
      {"too short", "webapi_key=" + key.substr(1) + "\n", "", {malformed}},
      {"not hexadecimal", "webapi_key=" + key.substr(1) + "g\n", "", {malformed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Settings settings = SettingsFromBytes("f\np\n" + c.lines);
    EXPECT_EQ(settings.steam.webApiKey, c.kept);
    EXPECT_EQ(settings.complaints, c.complaints);
    // The 20-character slice starts at index 1, so it appears in every key the cases use,
    // including the shortened ones. No complaint may quote even part of the key.
    for (const Text& complaint : settings.complaints)
      EXPECT_EQ(complaint.find(key.substr(1, 20)), Text::npos);
  }
}

// The same folder, saved as each editor may save it, names the same folder.
TEST(SettingsEncodingTest, TheSameFolderReadsTheSameWhateverTheEncoding) {
  // The UTF-16 cases encode this string; utf8 holds the same path as UTF-8 bytes.
  const std::u16string folder = u"D:\\游戏\\Steam\\steamapps\\workshop\\content\\255710";
  const std::string utf8 = "D:\\\xE6\xB8\xB8\xE6\x88\x8F\\Steam\\steamapps\\workshop\\content\\255710";
  // Starts with FE FF for big-endian or FF FE for little-endian, then splits each code unit into
  // its high and low byte in that order. For example, 'D' (0x0044) becomes 00 44 big-endian and 44
  // 00 little-endian.
  const auto utf16 = [&](bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : folder + u"\r\nhttp://p/\r\ninterval_ms=5\r\n") {
      const char high = static_cast<char>(c >> 8);
      const char low = static_cast<char>(c & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const struct {
    const char* how;
    std::string bytes;
  } cases[] = {
      {"GBK",
       Gbk("D:\\游戏\\Steam\\steamapps\\workshop\\content\\255710") + "\r\nhttp://p/\r\ninterval_ms=5\r\n"},
      {"UTF-8 without a mark (Notepad)", utf8 + "\r\nhttp://p/\r\ninterval_ms=5\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8 + "\r\nhttp://p/\r\ninterval_ms=5\r\n"},
      {"UTF-16, little-endian", utf16(false)},
      {"UTF-16, big-endian", utf16(true)},
  };
  // Every encoding must give the same GBK folder and prefix and an interval of 5, so the key lines
  // are also read after decoding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const Settings settings = SettingsFromBytes(c.bytes);
    EXPECT_EQ(settings.workshopFolder, Gbk("D:\\游戏\\Steam\\steamapps\\workshop\\content\\255710"));
    EXPECT_EQ(settings.pagePrefix, "http://p/");
    EXPECT_EQ(settings.steam.intervalMs, 5);
  }
}

TEST(ReadSettingsTest, ReadsAFileAndGivesEmptyLinesForAFolderOrNothing) {
  testing::TempDir dir;
  dir.WriteFile("CSLinfo.txt", "folder\r\nprefix");
  const Settings read = ReadSettings(text::JoinPath(dir.text(), "CSLinfo.txt"));
  EXPECT_EQ(read.workshopFolder, "folder");
  EXPECT_EQ(read.pagePrefix, "prefix");

  // A folder bearing the file's name reads as two empty lines instead of failing.
  dir.MakeDir("folder.txt");
  const Settings folder = ReadSettings(text::JoinPath(dir.text(), "folder.txt"));
  EXPECT_EQ(folder.workshopFolder, "");
  EXPECT_EQ(folder.pagePrefix, "");

  const Settings missing = ReadSettings(text::JoinPath(dir.text(), "none.txt"));
  EXPECT_EQ(missing.workshopFolder, "");
#ifndef _WIN32
  // A named pipe that nothing writes to: opening it for reading would wait for ever.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.txt").c_str(), 0600), 0);
  // Empty lines are expected here too: the reader must give up on the pipe instead of waiting on
  // it.
  const Settings pipe = ReadSettings(text::JoinPath(dir.text(), "pipe.txt"));
  EXPECT_EQ(pipe.workshopFolder, "");
  EXPECT_EQ(pipe.pagePrefix, "");
#endif
}

}  // namespace
}  // namespace quorvane::app
