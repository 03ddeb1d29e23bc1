// The version resources of the two programs that ship, read back as the
// file's properties read them, against the one version in res/version.h and
// the copyright line of the licence.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "res/version.h"
#include "tests/support/scratch.h"

namespace {

std::string LicenceCopyright() {
  std::ifstream licence(QUORVEL_SOURCE "/LICENSE");
  std::string line;
  while (std::getline(licence, line))
    if (line.compare(0, 10, "Copyright ") == 0) return line;
  return "";
}

struct Program {
  const char* path;
  const char* file_name;
  const char* description;
};

const Program kPrograms[] = {
    {QUORVEL_EXE, "quorvel.exe", "Quorvel ThinkPad 风扇控制"},
    {LOGCHART_EXE, "logchart.exe", "Quorvel 日志图表与回放"},
};

TEST(VersionResource, BothProgramsCarryTheOneVersion) {
  // What the caption shows, " V0.18", is what the resource says.
  char dotted[32];
  snprintf(dotted, sizeof dotted, "%d.%d", QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR);
  ASSERT_EQ(std::string(" V") + dotted, QUORVEL_VERSION);
  const std::string copyright = LicenceCopyright();
  ASSERT_FALSE(copyright.empty());

  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.file_name);
    std::string path = WinePath(p.path);
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_NE(0u, size) << path << ": error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(sizeof *fixed, length);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    const DWORD ms = MAKELONG(QUORVEL_VERSION_MINOR, QUORVEL_VERSION_MAJOR);
    EXPECT_EQ(ms, fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(ms, fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
    EXPECT_EQ(0u, fixed->dwFileFlags);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(4u, length);
    EXPECT_EQ(0x0804, translation[0]);  // Simplified Chinese
    EXPECT_EQ(1200, translation[1]);    // UTF-16

    const struct {
      const char* name;
      std::string value;
    } strings[] = {
        {"FileVersion", std::string(dotted) + ".0.0"},
        {"ProductVersion", dotted},
        {"ProductName", "Quorvel"},
        {"FileDescription", p.description},
        {"OriginalFilename", p.file_name},
        {"InternalName", p.file_name},
        {"LegalCopyright", copyright},
        {"CompanyName", copyright.substr(copyright.find(" the ") + 1)},
    };
    for (const auto& s : strings) {
      char* value = nullptr;
      std::string query = std::string("\\StringFileInfo\\080404b0\\") + s.name;
      ASSERT_TRUE(
          VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
          << s.name;
      EXPECT_EQ(s.value, std::string(value)) << s.name;
    }
  }
}

}  // namespace
