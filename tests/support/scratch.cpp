#include "tests/support/scratch.h"

#include <windows.h>
#include <stdio.h>

ScratchDir::ScratchDir(const char* purpose, bool enter) {
  static int serial = 0;
  char base[MAX_PATH] = "";
  GetTempPathA(sizeof base, base);
  for (int i = 0; i < 1000 && path_.empty(); ++i) {
    char candidate[MAX_PATH];
    snprintf(candidate, sizeof candidate, "%squorvel-%s-%lu-%d", base, purpose,
             (unsigned long)GetCurrentProcessId(), serial++);
    if (CreateDirectoryA(candidate, NULL)) path_ = candidate;
  }
  if (!enter || path_.empty()) return;
  char previous[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof previous, previous);
  previous_ = previous;
  SetCurrentDirectoryA(path_.c_str());
}

ScratchDir::~ScratchDir() {
  // A folder that is the working directory can't be removed.
  if (!previous_.empty()) SetCurrentDirectoryA(previous_.c_str());
  if (!path_.empty()) RemoveTree(path_);
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileA(full.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

std::string ReadWholeFile(const std::string& name) {
  std::string content;
  FILE* file = fopen(name.c_str(), "rb");
  if (file == NULL) return content;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
  fclose(file);
  return content;
}

bool WriteWholeFile(const std::string& name, const std::string& text) {
  FILE* file = fopen(name.c_str(), "wb");
  if (file == NULL) return false;
  bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && ok;
}

std::string WinePath(const char* unix_path) {
  std::string p = std::string("Z:") + unix_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

bool MakeUnixSymlink(const char* target, const char* link) {
  typedef char*(__cdecl * UnixNameFn)(const WCHAR* dos);
  typedef WCHAR*(__cdecl * DosNameFn)(const char* unix_path);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  UnixNameFn unix_name = (UnixNameFn)(void*)GetProcAddress(kernel, "wine_get_unix_file_name");
  DosNameFn dos_name = (DosNameFn)(void*)GetProcAddress(kernel, "wine_get_dos_file_name");
  if (unix_name == NULL || dos_name == NULL) return false;
  char full[MAX_PATH];
  WCHAR wide[MAX_PATH];
  DWORD n = GetFullPathNameA(link, sizeof full, full, NULL);
  if (n == 0 || n >= sizeof full || !MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH))
    return false;
  char* link_path = unix_name(wide);
  WCHAR* ln = dos_name("/bin/ln");
  if (link_path == NULL || ln == NULL) return false;
  char program[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, ln, -1, program, sizeof program, NULL, NULL);
  // Wine splits the line into the Unix program's arguments by Windows rules.
  std::string line = std::string("ln -s \"") + target + "\" \"" + link_path + "\"";
  HeapFree(GetProcessHeap(), 0, link_path);
  HeapFree(GetProcessHeap(), 0, ln);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(program, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started))
    return false;
  // A Unix program's handle does not tell when it ends: the link does.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  for (int i = 0; i < 250; i++) {
    if (GetFileAttributesA(link) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(20);
  }
  return false;
}
