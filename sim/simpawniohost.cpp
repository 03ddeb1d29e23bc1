#include "sim/simpawniohost.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "sim/simpawnio.h"

namespace {

const char kServiceKey[] = "System\\CurrentControlSet\\Services\\" SIM_PAWNIO_SERVICE;

int Say(char* why, size_t size, const char* what, DWORD error) {
  if (why && size) snprintf(why, size, "%s (error %lu)", what, error);
  return 0;
}

}  // namespace

int SimPawnIoStart(const char* sys_path, char* why, size_t why_size) {
  SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
  if (!manager) return Say(why, why_size, "no service manager", GetLastError());
  SC_HANDLE service = CreateServiceA(
      manager, SIM_PAWNIO_SERVICE, SIM_PAWNIO_SERVICE, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
      SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, sys_path, NULL, NULL, NULL, NULL, NULL);
  if (!service && GetLastError() == ERROR_SERVICE_EXISTS)
    service = OpenServiceA(manager, SIM_PAWNIO_SERVICE, SERVICE_ALL_ACCESS);
  if (!service) {
    DWORD error = GetLastError();
    CloseServiceHandle(manager);
    return Say(why, why_size, "cannot install the service", error);
  }
  int ok = StartServiceA(service, 0, NULL) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
  DWORD error = GetLastError();
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (!ok) return Say(why, why_size, "the driver did not start", error);
  return 1;
}

int SimPawnIoStop(unsigned ms) {
  SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
  if (!manager) return 0;
  SC_HANDLE service = OpenServiceA(manager, SIM_PAWNIO_SERVICE, SERVICE_ALL_ACCESS);
  int stopped = 0;
  if (service) {
    SERVICE_STATUS status;
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    DWORD start = GetTickCount();
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED &&
           GetTickCount() - start < ms)
      Sleep(10);
    stopped = status.dwCurrentState == SERVICE_STOPPED;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return stopped;
}

namespace {

int SetServiceValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                      NULL) != ERROR_SUCCESS)
    return 0;
  LONG r = RegSetValueExA(key, name, 0, type, (const BYTE*)data, size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

}  // namespace

int SimPawnIoUseChannel(const char* channel) {
  return SetServiceValue(SIM_PAWNIO_CHANNEL_VALUE, REG_SZ, channel, (DWORD)strlen(channel) + 1);
}

int SimPawnIoWriteModule(const char* path, int good) {
  char module[] = SIM_PAWNIO_MODULE;
  if (!good) module[0] ^= 0x20;  // one bit off, as a file that lost its signature
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD wrote = 0;
  BOOL ok = WriteFile(file, module, sizeof module - 1, &wrote, NULL);
  CloseHandle(file);
  return ok && wrote == sizeof module - 1;
}
