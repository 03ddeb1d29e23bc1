// A fresh temporary folder as the working directory for one test, so the
// test's quorvel.log and quorvel.ini are its own.
#ifndef QUORVEL_TESTS_LOG_SCRATCH_DIR_H
#define QUORVEL_TESTS_LOG_SCRATCH_DIR_H

#include <windows.h>
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

class ScratchDir {
 public:
  ScratchDir() {
    char base[MAX_PATH] = "";
    GetTempPathA(sizeof base, base);
    GetCurrentDirectoryA(sizeof previous_, previous_);
    for (int i = 0; i < 1000 && path_.empty(); ++i) {
      char candidate[MAX_PATH];
      snprintf(candidate, sizeof candidate, "%squorvel-test-%lu-%d", base, GetCurrentProcessId(),
               i);
      if (CreateDirectoryA(candidate, NULL)) path_ = candidate;
    }
    EXPECT_FALSE(path_.empty());
    EXPECT_TRUE(SetCurrentDirectoryA(path_.c_str()));
  }
  ~ScratchDir() {
    SetCurrentDirectoryA(previous_);
    Remove(path_);
  }
  const std::string& path() const { return path_; }

 private:
  static void Remove(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string full = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(full);
        } else {
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }
  char previous_[MAX_PATH] = "";
  std::string path_;
};

// The whole content of a file; empty when it can't be read.
inline std::string ReadWholeFile(const char* name) {
  std::string content;
  FILE* file = fopen(name, "rb");
  if (file == NULL) return content;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
  fclose(file);
  return content;
}

#endif
