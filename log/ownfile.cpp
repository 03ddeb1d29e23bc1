#include "log/ownfile.h"
#include "text/format.h"

#include <stdio.h>
#include <string.h>

namespace {

typedef DWORD(WINAPI* FinalPathFn)(HANDLE file, LPSTR path, DWORD size, DWORD flags);
typedef LONG(WINAPI* SetInformationFileFn)(HANDLE file, void* io_status, void* info, ULONG size,
                                           int info_class);

const int kFileDispositionInformation = 13;  // FILE_INFORMATION_CLASS
const DWORD kPathSize = 1024;

// Looked up, not imported: Windows XP lacks the one, and the other is the
// native call under DeleteFile that Windows never exported from kernel32.
// Both lookups are of loaded modules: no loader lock, safe on a crash.
void* Lookup(const char* module, const char* name) {
  HMODULE loaded = GetModuleHandleA(module);
  return loaded ? (void*)GetProcAddress(loaded, name) : NULL;
}

// Paths compare without case; a double-byte character of code page 936 is
// compared whole, as its trail byte may fall among the ASCII letters.
bool SamePath(const char* a, const char* b) {
  for (;;) {
    unsigned char x = (unsigned char)*a++, y = (unsigned char)*b++;
    if (x != y && !(x < 0x80 && y < 0x80 && (x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' &&
                    (x | 0x20) <= 'z'))
      return false;
    if (x == 0) return true;
    if (IsDBCSLeadByteEx(CP_ACP, x)) {
      if (*a != *b) return false;
      if (*a == 0) return true;
      a++;
      b++;
    }
  }
}

bool FinalPath(FinalPathFn final_path, HANDLE handle, char* path, DWORD size) {
  DWORD n = final_path(handle, path, size, 0);  // normalized, with the drive letter
  return n > 0 && n < size;
}

// Where the opened file really lies, against where its name says. Under
// Wine a Unix symbolic link to a file shows as a plain file in every
// attribute (its target's, its link count too); only its final path names
// the target. Vista and later; Windows XP has no symbolic links to files.
bool LiesWhereNamed(HANDLE file, const char* name) {
  FinalPathFn final_path = (FinalPathFn)Lookup("kernel32.dll", "GetFinalPathNameByHandleA");
  if (final_path == NULL) return true;
  char got[kPathSize], folder[kPathSize], expected[kPathSize];
  if (!FinalPath(final_path, file, got, sizeof got)) return false;
  // First as the working folder is named, which needs no further open.
  DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
  if (n > 0 && n < sizeof folder) {
    const char* slash = folder[n - 1] == '\\' ? "" : "\\";
    int length = FormatText(expected, sizeof expected, "\\\\?\\%s%s%s", folder, slash, name);
    if (length > 0 && length < (int)sizeof expected && SamePath(got, expected)) return true;
  }
  // The folder's own final path settles it: short names, a drive that is
  // itself a link or a share name the working folder in another form.
  HANDLE here =
      CreateFileA(".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (here == INVALID_HANDLE_VALUE) return false;
  bool named = FinalPath(final_path, here, folder, sizeof folder);
  CloseHandle(here);
  if (!named) return false;
  n = (DWORD)strlen(folder);
  const char* slash = n > 0 && folder[n - 1] == '\\' ? "" : "\\";
  int length = FormatText(expected, sizeof expected, "%s%s%s", folder, slash, name);
  return length > 0 && length < (int)sizeof expected && SamePath(got, expected);
}

bool IsPlainFile(HANDLE file, const char* name) {
  BY_HANDLE_FILE_INFORMATION info;
  memset(&info, 0, sizeof info);
  if (!GetFileInformationByHandle(file, &info)) return false;
  // Writing one name of a file with two writes the other: a hard link
  // made by the user to a file only administrators may change.
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return info.nNumberOfLinks == 1 && LiesWhereNamed(file, name);
}

OwnFile Result(HANDLE handle, OwnFileHow how, DWORD error) {
  OwnFile result = {handle, how, error};
  return result;
}

// The name is taken as it stands: a reparse point is opened itself, never
// the file it points to.
OwnFile OpenExisting(const char* name, DWORD access, DWORD share) {
  HANDLE file = CreateFileA(name, access, share, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A folder or a junction does not open as a file.
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      return Result(INVALID_HANDLE_VALUE, OWN_FILE_REFUSED, 0);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return Result(INVALID_HANDLE_VALUE, OWN_FILE_MISSING, error);
    return Result(INVALID_HANDLE_VALUE, OWN_FILE_FAILED, error);
  }
  if (!IsPlainFile(file, name)) {
    CloseHandle(file);
    return Result(INVALID_HANDLE_VALUE, OWN_FILE_REFUSED, 0);
  }
  return Result(file, OWN_FILE_OPENED, 0);
}

}  // namespace

OwnFile OpenOwnFile(const char* name, DWORD access, DWORD share, int create) {
  access |= FILE_READ_ATTRIBUTES;  // for the checks
  OwnFile found = OpenExisting(name, access, share);
  if (found.how != OWN_FILE_MISSING || !create) return found;
  // Only a name that nothing holds is made: CREATE_NEW fails on a link
  // too, a dangling one included, where another way would make its target.
  HANDLE file = CreateFileA(name, access, share, NULL, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (file != INVALID_HANDLE_VALUE) return Result(file, OWN_FILE_CREATED, 0);
  DWORD error = GetLastError();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
    return Result(INVALID_HANDLE_VALUE, OWN_FILE_FAILED, error);
  // Made meanwhile by someone else, or a name that exists but does not
  // open: a link to nothing.
  found = OpenExisting(name, access, share);
  if (found.how == OWN_FILE_MISSING) found.how = OWN_FILE_REFUSED;
  return found;
}

int DeleteOnClose(HANDLE file) {
  SetInformationFileFn set_information =
      (SetInformationFileFn)Lookup("ntdll.dll", "NtSetInformationFile");
  if (set_information == NULL) return 0;
  struct {
    LONG_PTR status;
    ULONG_PTR information;
  } io_status = {0, 0};
  BOOLEAN delete_file = TRUE;  // FILE_DISPOSITION_INFORMATION
  return set_information(file, &io_status, &delete_file, sizeof delete_file,
                         kFileDispositionInformation) >= 0;
}
