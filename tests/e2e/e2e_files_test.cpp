// The elevated program's own files in a folder its user may write: a link
// put in the marker's place, looking like a marker a killed run left, is
// neither read, written nor deleted, said once, and the program regulates.
#include "res/resource.h"
#include "tests/e2e/program_run.h"
#include "tests/support/scratch.h"

namespace {

const char kRefused[] =
    "运行标记 quorvel.run 是链接或文件夹, 不是本程序的文件: 不读取, 不写入, 不删除\r\n";
const char kStaleLine[] = "上次运行在调节风扇时意外结束";
// A time, as a killed run's marker holds one.
const char kOther[] = "2026/12/21 05:37:04\r\n";

struct Link {
  const char* name;
  bool symbolic;  // else a hard link
};

const Link kLinks[] = {{"HardLink", false}, {"Symlink", true}};

class FilesTest : public ProgramRun, public testing::WithParamInterface<Link> {};

std::string LinkName(const testing::TestParamInfo<Link>& info) { return info.param.name; }

TEST_P(FilesTest, ALinkInTheMarkersPlaceIsRefusedOnceAndTheProgramRegulates) {
  Prepare("active=1\ncycle=1\nfanbeep=0 0\n", "fan = 0x03\nload = 10\n");
  const std::string other = dir_ + "\\other.txt", marker = dir_ + "\\quorvel.run";
  WriteText(other, kOther);
  if (GetParam().symbolic) {
    ASSERT_TRUE(MakeUnixSymlink("other.txt", marker.c_str()));
  } else {
    ASSERT_TRUE(CreateHardLinkA(marker.c_str(), other.c_str(), NULL));
  }
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(WaitWindow(15000));
  ASSERT_TRUE(WaitFor([&] { return Text(IDC_MANUAL_LEVEL) == "3"; }, 5000));
  ASSERT_TRUE(SetText(IDC_MANUAL_LEVEL, "0"));
  ASSERT_TRUE(WaitFor([&] { return Fan() == 0x00; }, 10000)) << Fan();
  Sleep(2500);  // two more cycles, each refreshing the marker
  ASSERT_TRUE(SetText(IDC_MANUAL_LEVEL, "2"));
  EXPECT_TRUE(WaitFor([&] { return Fan() == 0x02; }, 10000)) << "regulates: " << Fan();
  EXPECT_TRUE(Running());
  EXPECT_EQ(1u, Children(process_.dwProcessId).size()) << "the guard";

  EXPECT_EQ(kOther, ReadWholeFile(other));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(marker.c_str())) << "deleted";
  std::string log = Log();
  EXPECT_EQ(1, Count(log, kRefused)) << log;
  EXPECT_EQ(0, Count(log, kStaleLine)) << log;
  EXPECT_EQ(0, Count(log, "05:37:04")) << "the other file read as a time";
}

INSTANTIATE_TEST_SUITE_P(Links, FilesTest, testing::ValuesIn(kLinks), LinkName);

}  // namespace
