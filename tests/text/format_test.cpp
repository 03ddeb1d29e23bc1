// The program's formatter against the C library's snprintf: every format
// text the program uses and the conversions around them, with edge values,
// cut at every buffer size.
#include "text/format.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Edge values, picked by index so that each slot of a row meets each value.
int I(int k) {
  static const int v[] = {INT_MIN, -1, 0, 7, 64, 255, INT_MAX, 100000, -2147483647};
  return v[k % 9];
}
unsigned U(int k) {
  static const unsigned v[] = {0u, 0x40u, 0x80u, 0xFFu, 0x1FFu, 65535u, UINT_MAX, 4304u, 7u};
  return v[k % 9];
}
long L(int k) {
  static const long v[] = {LONG_MIN, -5, 0, 32, LONG_MAX, 1000, -1, INT_MIN, 9};
  return v[k % 9];
}
unsigned long UL(int k) {
  static const unsigned long v[] = {0ul, 5ul, 0xC0000005ul, ULONG_MAX, 2ul, 1ul, 0x80ul, 31ul, 6ul};
  return v[k % 9];
}
// Widths and precisions as `*` takes them, negative ones too.
int W(int k) {
  static const int v[] = {0, 1, 5, 12, -4, 40, -1, 3, 2};
  return v[k % 9];
}
int P(int k) {
  static const int v[] = {0, 1, 3, 5, 100, -1, 2, 7, 4};
  return v[k % 9];
}
// Code page 936 texts: a double-byte character may be cut by a precision or
// by the buffer's end, as snprintf cuts it.
const char* S(int k) {
  static const std::string long_text(300, 'w');
  static const char* v[] = {"",         "a",         "风扇控制",
                            "过热保护", "x℃y",       long_text.c_str(),
                            "\xA1",     "WinIo.dll", "C:\\程序\\quorvel"};
  return v[k % 9];
}

// One format text with its arguments, formatted by ours and by snprintf.
struct Row {
  const char* format;
  int (*ours)(char*, size_t, int);
  int (*theirs)(char*, size_t, int);
};

#define ROW(format, ...)                                                                    \
  {                                                                                         \
    format, [](char* b, size_t n, int k) { return FormatText(b, n, format, __VA_ARGS__); }, \
        [](char* b, size_t n, int k) { return snprintf(b, n, format, __VA_ARGS__); }        \
  }

// Every size from 0 to past the whole text: the same return, the same bytes,
// and nothing written past the size. `ours` and `theirs` format into a
// buffer of the size given.
template <typename Ours, typename Theirs>
void ExpectSameAtEverySize(Ours ours, Theirs theirs) {
  const size_t whole = static_cast<size_t>(theirs(nullptr, 0));
  for (size_t size = 0; size <= whole + 2; ++size) {
    std::vector<char> a(size + 8, 'Z'), b(size + 8, 'Z');
    int n_ours = ours(size ? a.data() : nullptr, size);
    int n_theirs = theirs(size ? b.data() : nullptr, size);
    ASSERT_EQ(n_theirs, n_ours) << "size " << size;
    ASSERT_EQ(std::string(b.data(), b.size()), std::string(a.data(), a.size())) << "size " << size;
    ASSERT_EQ(std::string(8, 'Z'), std::string(a.data() + size, 8)) << "size " << size;
  }
}

void ExpectSameAtEverySize(const Row& row, int k) {
  ExpectSameAtEverySize([&](char* b, size_t n) { return row.ours(b, n, k); },
                        [&](char* b, size_t n) { return row.theirs(b, n, k); });
}

const Row kProgramFormats[] = {
    ROW("%s%squorvel.ini", S(k + 0), S(k + 1)),
    ROW("%s", S(k + 0)),
    ROW("%s   (%s)", S(k + 0), S(k + 1)),
    ROW("%s: 设置风扇控制到 0x%02x, ", S(k + 0), U(k + 1)),
    ROW("最高温度 %d℃ 达到临界温度 %d℃, 风扇设为 7 级", I(k + 0), I(k + 1)),
    ROW("  quorvel.ini 和 quorvel.log 在程序文件夹中: %s (工作文件夹中没有 quorvel.ini)", S(k + 0)),
    ROW("%s%s", S(k + 0), S(k + 1)),
    ROW("%d", I(k + 0)),
    ROW("警告: 最高温度 %d℃ 已达临界温度 %d℃ (被动模式, 风扇未改变)", I(k + 0), I(k + 1)),
    ROW("过热保护结束: 最高温度连续 %d 次低于 %d℃", I(k + 0), I(k + 1)),
    ROW("%d℃", I(k + 0)),
    ROW("0x%02x (", U(k + 0)),
    ROW("风扇级别 %u, 非 Bios)", U(k + 0)),
    ROW(" Fan %u (%s)", U(k + 0), S(k + 1)),
    ROW("%u RPM", U(k + 0)),
    ROW("%u ", U(k + 0)),
    ROW("%u℃", U(k + 0)),
    ROW("%s %s (0x%02x)\r\n", S(k + 0), S(k + 1), U(k + 2)),
    ROW("风扇: 0x%02x / 最高: %d℃ (%s)", U(k + 0), I(k + 1), S(k + 2)),
    ROW("Manual: %d 不是风扇级别 (0-7, 64), 未写入", I(k + 0)),
    ROW("会话即将结束 (%s%s%s)", S(k + 0), S(k + 1), S(k + 2)),
    ROW("唤醒后 EC 显示风扇控制 0x%02x", U(k + 0)),
    ROW("waitportstatus: tick port= %02x, status= %02x => data was %02x\n", U(k + 0), U(k + 1),
        U(k + 2)),
    ROW("waitportstatus: timeout waiting for port %02x to change to status %02x/%d", U(k + 0),
        U(k + 1), I(k + 2)),
    ROW("waitportstatus returns failed: ok= %d\n", I(k + 0)),
    ROW("writeport: port %02x, data %02x failed\n", U(k + 0), U(k + 1)),
    ROW("writeport port= %02x, data= %02x, done= %d\n", U(k + 0), U(k + 1), I(k + 2)),
    ROW("readport: port %02x failed\n", U(k + 0)),
    ROW("readport port= %02x, data= %02x, done= %d\n", U(k + 0), U(k + 1), I(k + 2)),
    ROW("readec: offset= %x, data= %02x, ok= %d\n", U(k + 0), U(k + 1), I(k + 2)),
    ROW("writeec: offset= %x, data= %02x, ok= %d\n", U(k + 0), U(k + 1), I(k + 2)),
    ROW("Warning: a program ended while holding %s; the EC's pending byte was drained", S(k + 0)),
    ROW("Warning: another program held %s for more than %d ms; the fan was written without waiting "
        "for it",
        S(k + 0), I(k + 1)),
    ROW("Warning: another program held %s for more than %d ms; no EC access until it lets go",
        S(k + 0), I(k + 1)),
    ROW("Warning: %s could neither be made nor opened (error %lu); EC access does not wait for "
        "other programs on it",
        S(k + 0), UL(k + 1)),
    ROW("%s\\%s", S(k + 0), S(k + 1)),
    ROW("无法加载 %s", S(k + 0)),
    ROW("%s 缺少导出函数 %s", S(k + 0), S(k + 1)),
    ROW("%s 的 InitializeWinIo 失败", S(k + 0)),
    ROW("Windows 错误 %lu", UL(k + 0)),
    ROW("Windows 错误 %lu: %.*s", UL(k + 0), P(k + 1), S(k + 2)),
    ROW("%s\r\n\r\n%s, %s%s%s", S(k + 0), S(k + 1), S(k + 2), S(k + 3), S(k + 4)),
    ROW("错误 %ld", L(k + 0)),
    ROW("无法写入日志文件 quorvel.log (%s): 记录只显示在窗口中, 直到能再写入", S(k + 0)),
    ROW("\\\\?\\%s%s%s", S(k + 0), S(k + 1), S(k + 2)),
    ROW("%s%s%s", S(k + 0), S(k + 1), S(k + 2)),
    ROW("%02u:%02u:%02u", U(k + 0), U(k + 1), U(k + 2)),
    ROW("%04u-%02u-%02u", U(k + 0), U(k + 1), U(k + 2)),
    ROW("  quorvel.ini 第 %d 行: 读取错误, 其余未使用", I(k + 0)),
    ROW("  quorvel.ini 第 %d 行: %s: %s", I(k + 0), S(k + 1), S(k + 2)),
    ROW("  quorvel.ini 另有 %d 行未使用", I(k + 0)),
    ROW("  %s", S(k + 0)),
    ROW("%*s", W(k + 0), S(k + 1)),
    ROW("%s%d℃ -> %s", S(k + 0), I(k + 1), S(k + 2)),
    ROW("%d℃ -> %s", I(k + 0), S(k + 1)),
    ROW("%s%d", S(k + 0), I(k + 1)),
    ROW("  %s%s 无效 (%d..%d), 用默认值 %d", S(k + 0), S(k + 1), I(k + 2), I(k + 3), I(k + 4)),
    ROW("异常 0x%08lx", UL(k + 0)),
    ROW("程序崩溃 (%s): 设置风扇控制到 0x80, 结果: %s", S(k + 0), S(k + 1)),
    ROW("无法启动守护进程 (错误 %lu): 照常调节风扇, 程序被终止时风扇不会交还", UL(k + 0)),
    ROW("守护进程已结束 (退出码 %lu)", UL(k + 0)),
    ROW("0x%02x", U(k + 0)),
    ROW("守护进程: 主程序在调节风扇时结束 (退出码 %lu), 设置风扇控制到 0x80, 结果: %s, "
        "风扇控制现为 %s",
        UL(k + 0), S(k + 1), S(k + 2)),
    ROW("\"%s\" %s %lu %lu", S(k + 0), S(k + 1), UL(k + 2), UL(k + 3)),
    ROW("%s\r\n", S(k + 0)),
    ROW("上次运行在调节风扇时意外结束 (最后记录于 %s), 风扇可能未交还 BIOS", S(k + 0)),
    ROW("Quorvel 未启动: 互斥体 %s 已被另一个程序 (或另一个用户会话中的 Quorvel 副本) 占用, 且没有 "
        "Quorvel 窗口应答; 风扇不受本程序控制",
        S(k + 0)),
};

TEST(FormatText, EveryFormatOfTheProgramAsSnprintfAtEverySize) {
  for (const Row& row : kProgramFormats) {
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(testing::Message() << row.format << " with values " << k);
      ExpectSameAtEverySize(row, k);
    }
  }
}

// The conversions around those the program uses: flags, widths, precisions
// and their combinations.
const Row kConversions[] = {
    ROW("%5d|%-5d|%05d|%-12d", I(k), I(k + 1), I(k + 2), I(k + 3)),
    ROW("%.3d|%8.3d|%-8.3d|%.0d|%.d", I(k), I(k + 1), I(k + 2), I(k + 3), I(k + 4)),
    ROW("%i|%3i|%-12i", I(k), I(k + 1), I(k + 2)),
    ROW("%x|%X|%08X|%-6x|%.4x|%.0x", U(k), U(k + 1), U(k + 2), U(k + 3), U(k + 4), U(k + 5)),
    ROW("%u|%10u|%010u|%.0u", U(k), U(k + 1), U(k + 2), U(k + 3)),
    ROW("%ld|%-22ld|%022ld|%.3ld", L(k), L(k + 1), L(k + 2), L(k + 3)),
    ROW("%lu|%lx|%lX|%012lx|%.0lu", UL(k), UL(k + 1), UL(k + 2), UL(k + 3), UL(k + 4)),
    ROW("%*d|%-*d|%0*x", W(k), I(k + 1), W(k + 2), I(k + 3), W(k + 4), U(k + 5)),
    ROW("%.*d|%*.*u", P(k), I(k + 1), W(k + 2), P(k + 3), U(k + 4)),
    ROW("%s|%10s|%-10s|%.2s|%5.1s", S(k), S(k + 1), S(k + 2), S(k + 3), S(k + 4)),
    ROW("%*s|%-*s|%.*s|%*.*s", W(k), S(k + 1), W(k + 2), S(k + 3), P(k + 4), S(k + 5), W(k + 6),
        P(k + 7), S(k + 8)),
    ROW("%c|%3c|%-3c|%%|100%%", 'a' + k, 0xA1 + k, '0' + k),
};

TEST(FormatText, ConversionsAsSnprintfAtEverySize) {
  for (const Row& row : kConversions) {
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(testing::Message() << row.format << " with values " << k);
      ExpectSameAtEverySize(row, k);
    }
  }
}

// A text longer than any buffer of the program is counted whole.
TEST(FormatText, CountsTheWholeTextPastTheBuffer) {
  char small[4];
  std::string big(5000, 'q');
  EXPECT_EQ(5000 + 3, FormatText(small, sizeof small, "%s%d", big.c_str(), -12));
  EXPECT_STREQ("qqq", small);
  EXPECT_EQ(3, FormatText(nullptr, 0, "%03d", 5));
}

#ifdef QUORVEL_SOURCE
// The string literals of a source, comments and character literals skipped.
std::vector<std::string> Literals(const std::string& src) {
  std::vector<std::string> found;
  for (size_t i = 0; i < src.size(); ++i) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i != std::string::npos) ++i;
    } else if (src[i] == '\'' || src[i] == '"') {
      const char quote = src[i];
      std::string text;
      for (++i; i < src.size() && src[i] != quote; ++i) {
        if (src[i] == '\\') text += src[i++];
        text += src[i];
      }
      if (quote == '"') found.push_back(text);
    }
    if (i == std::string::npos) break;
  }
  return found;
}

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// One conversion as it stands in the program, with edge values of the type
// it reads (and of its widths and precisions from the arguments).
void ExpectConversionAsSnprintf(const std::string& piece) {
  const char* f = piece.c_str();
  const char letter = piece.back();
  const bool is_long = piece[piece.size() - 2] == 'l';
  const size_t dot = piece.find('.');
  const bool star_width = piece.find('*') < dot, star_precision = piece.find(".*") != piece.npos;
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(testing::Message() << piece << " with values " << k);
    auto same = [&](auto... args) {
      ExpectSameAtEverySize([&](char* b, size_t n) { return FormatText(b, n, f, args...); },
                            [&](char* b, size_t n) { return snprintf(b, n, f, args...); });
    };
    auto with_value = [&](auto... counts) {
      if (letter == 'd' || letter == 'i')
        is_long ? same(counts..., L(k)) : same(counts..., I(k));
      else if (letter == 'u' || letter == 'x' || letter == 'X')
        is_long ? same(counts..., UL(k)) : same(counts..., U(k));
      else if (letter == 'c')
        same(counts..., 'a' + k);
      else
        same(counts..., S(k));
    };
    if (star_width && star_precision)
      with_value(W(k + 1), P(k + 2));
    else if (star_width)
      with_value(W(k + 1));
    else if (star_precision)
      with_value(P(k + 2));
    else
      with_value();
  }
}

// Every conversion in a literal of the program's sources is one the formatter
// knows and formats as snprintf does: a new text with another conversion
// fails here rather than showing its format in the window or the log.
TEST(FormatText, EveryConversionInTheProgramsSourcesIsKnown) {
  const std::regex known("%[-0]*([0-9]+|\\*)?(\\.([0-9]+|\\*)?)?l?[diuxXcs%]");
  const std::regex conversion("%[-+#0]*[0-9*]*(\\.[0-9*]*)?[hlLqjzt]*[a-zA-Z]");
  std::set<std::string> found;
  int files = 0;
  for (const char* folder :
       {"app", "core", "ec", "log", "settings", "ui", "res", "safetynet", "machine", "text"}) {
    std::filesystem::path dir = std::filesystem::path(QUORVEL_SOURCE) / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& literal : Literals(src)) {
        for (size_t at = literal.find('%'); at != std::string::npos;
             at = literal.find('%', at + 1)) {
          std::smatch m;
          std::string rest = literal.substr(at);
          if (!std::regex_search(rest, m, known, std::regex_constants::match_continuous)) {
            // "100% of" is no conversion but "%5.1f" and "%+d" are.
            if (std::regex_search(rest, conversion, std::regex_constants::match_continuous))
              ADD_FAILURE() << entry.path() << ": a conversion the formatter does not know in \""
                            << literal << "\"";
            continue;
          }
          if (m.str() != "%%") found.insert(m.str());
          at += m.length() - 1;
        }
      }
    }
  }
  EXPECT_GT(files, 50);
  // What the program uses today, at least: a scan that finds less is broken.
  for (const char* piece : {"%d", "%s", "%02x", "%lu", "%04u", "%*s", "%.*s", "%08lx"})
    EXPECT_EQ(1u, found.count(piece)) << piece;
  for (const std::string& piece : found) ExpectConversionAsSnprintf(piece);
}
#endif

}  // namespace
