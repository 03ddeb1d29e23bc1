// The binding to the port driver DLL: found beside the program by full path,
// four exports by name, results from their low byte, a gate after shutdown.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "ec/winio.h"

namespace {

std::string WinPath(const char* unix_path) {
  std::string p = std::string("Z:") + unix_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

struct Folder {
  char path[MAX_PATH];
  Folder() {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    snprintf(path, sizeof path, "%squorvel-winio-%lu-%lu", tmp, GetCurrentProcessId(),
             (unsigned long)GetTickCount() + counter++);
    CreateDirectoryA(path, NULL);
  }
  void Put(const char* unix_dll, const char* name) {
    std::string to = std::string(path) + "\\" + name;
    ASSERT_TRUE(CopyFileA(WinPath(unix_dll).c_str(), to.c_str(), FALSE)) << to;
  }
  ~Folder() {
    ShutdownWinIo();
    for (const char* n : {"WinIo.dll", "WinIo32.dll"}) {
      std::string f = std::string(path) + "\\" + n;
      DeleteFileA(f.c_str());
    }
    RemoveDirectoryA(path);
  }
  static inline int counter = 0;
};

TEST(WinIo, NoDllMeansNoDriver) {
  Folder f;
  EXPECT_EQ(0, InitializeWinIoFrom(f.path));
  uint32_t v = 0;
  EXPECT_EQ(0u, WinIoGetPortVal(0x66, &v, 1));
}

TEST(WinIo, MissingExportMeansNoDriver) {
  Folder f;
  f.Put(FAKE_WINIO_PARTIAL, "WinIo.dll");
  EXPECT_EQ(0, InitializeWinIoFrom(f.path));
}

TEST(WinIo, FallsBackToTheLaterDriverName) {
  Folder f;
  f.Put(FAKE_WINIO_PARTIAL, "WinIo.dll");
  f.Put(FAKE_WINIO_FULL, "WinIo32.dll");
  EXPECT_EQ(1, InitializeWinIoFrom(f.path));
}

TEST(WinIo, CallsReachTheDriverAndOnlyTheLowByteCounts) {
  Folder f;
  f.Put(FAKE_WINIO_FULL, "WinIo.dll");
  ASSERT_EQ(1, InitializeWinIoFrom(f.path));
  uint32_t v = 0;
  EXPECT_EQ(1u, WinIoGetPortVal(0x62, &v, 1) & 0xFF);
  EXPECT_EQ(0x63u, v);
  EXPECT_EQ(0u, WinIoGetPortVal(0x99, &v, 1) & 0xFF);
  EXPECT_EQ(1u, WinIoSetPortVal(0x66, 0x55, 1) & 0xFF);
  EXPECT_EQ(0u, WinIoSetPortVal(0x99, 0x55, 1) & 0xFF);
}

TEST(WinIo, NoCallReachesTheDriverAfterTheGateCloses) {
  Folder f;
  f.Put(FAKE_WINIO_FULL, "WinIo.dll");
  ASSERT_EQ(1, InitializeWinIoFrom(f.path));
  std::string dll = std::string(f.path) + "\\WinIo.dll";
  HMODULE m = GetModuleHandleA(dll.c_str());
  ASSERT_NE((HMODULE)NULL, m);
  auto fake_calls = (long(__stdcall*)())(void*)GetProcAddress(m, "FakeCalls");
  ASSERT_NE(nullptr, fake_calls);
  uint32_t v = 0;
  WinIoGetPortVal(0x66, &v, 1);
  long before = fake_calls();
  CloseWinIoGate();
  EXPECT_EQ(0u, WinIoGetPortVal(0x66, &v, 1));
  EXPECT_EQ(0u, WinIoSetPortVal(0x66, 0x55, 1));
  EXPECT_EQ(before, fake_calls());
  ShutdownWinIo();
  EXPECT_EQ(0u, WinIoGetPortVal(0x66, &v, 1));
}

TEST(WinIo, DriverThatFailsToStartMeansNoDriver) {
  Folder f;
  f.Put(FAKE_WINIO_FULL, "WinIo.dll");
  std::string dll = std::string(f.path) + "\\WinIo.dll";
  HMODULE m = LoadLibraryA(dll.c_str());
  ASSERT_NE((HMODULE)NULL, m);
  ((void(__stdcall*)())(void*)GetProcAddress(m, "FakeFailInit"))();
  EXPECT_EQ(0, InitializeWinIoFrom(f.path));
  uint32_t v = 0;
  EXPECT_EQ(0u, WinIoGetPortVal(0x66, &v, 1));
  FreeLibrary(m);
}

}  // namespace
