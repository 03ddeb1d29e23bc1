// A kernel driver that stands for PawnIO with the LpcACPIEC module under
// Wine: the device \Device\PawnIO (\\.\PawnIO from Win32), its three I/O
// controls with the real device's buffers and refusals, and behind the
// module's two functions the simulated EC in the control channel's shared
// block, the same block the simulated WinIo DLL serves.
//
// Wine's device host loads it (a service of type SERVICE_KERNEL_DRIVER).
// Each open handle is one executor: it loads a module once and then runs
// its functions, as the real driver keeps a module per handle.
// The DDK and the compiler's intrinsics both define these two.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ntddk.h>

#include "sim/simpawnio.h"
#include "sim/simprotocol.h"
#include "sim/simshared.h"

#undef KeQueryTickCount
extern "C" NTSYSAPI VOID NTAPI KeQueryTickCount(PLARGE_INTEGER count);
extern "C" NTSYSAPI NTSTATUS NTAPI ZwYieldExecution(VOID);

namespace {

// How the simulated EC's channel is opened from here: user programs make
// their names under their session's objects, or under the global ones.
const WCHAR* const kObjectFolders[] = {L"\\Sessions\\1\\BaseNamedObjects\\",
                                       L"\\BaseNamedObjects\\"};

enum {
  CHANNEL_CHARS = 80,
  PATH_CHARS = 160,
  SPIN_LOOKS = 1000,
  YIELDS = 20,
};

struct Executor {
  int loaded;
  HANDLE section;
  SimShared* shared;
};

UNICODE_STRING service_key;
WCHAR service_key_text[256];
PDEVICE_OBJECT device;
UNICODE_STRING dos_name;

void Copy(WCHAR* to, size_t size, const WCHAR* from, size_t chars) {
  size_t n = 0;
  while (n + 1 < size && n < chars && from[n]) {
    to[n] = from[n];
    n++;
  }
  to[n] = 0;
}

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}

// A value of the service's key, set for each test run: 1 when it is there,
// of `type`, and fits `size` bytes.
bool ServiceValue(const WCHAR* name, ULONG type, void* data, ULONG size) {
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &service_key, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE,
                             NULL, NULL);
  HANDLE key;
  if (!NT_SUCCESS(ZwOpenKey(&key, KEY_READ, &attributes))) return false;
  UNICODE_STRING value;
  RtlInitUnicodeString(&value, name);
  union {
    KEY_VALUE_PARTIAL_INFORMATION info;
    UCHAR bytes[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + CHANNEL_CHARS * sizeof(WCHAR)];
  } answer;
  ULONG got = 0;
  NTSTATUS status =
      ZwQueryValueKey(key, &value, KeyValuePartialInformation, &answer, sizeof answer, &got);
  ZwClose(key);
  if (!NT_SUCCESS(status) || answer.info.Type != type || answer.info.DataLength > size)
    return false;
  for (ULONG i = 0; i < answer.info.DataLength; i++) ((UCHAR*)data)[i] = answer.info.Data[i];
  return true;
}

bool ChannelName(WCHAR* name, size_t size) {
  WCHAR text[CHANNEL_CHARS];
  for (WCHAR& c : text) c = 0;
  if (!ServiceValue(L"" SIM_PAWNIO_CHANNEL_VALUE, REG_SZ, text, sizeof text - sizeof(WCHAR)))
    return false;
  Copy(name, size, text, CHANNEL_CHARS);
  return name[0] != 0;
}

bool LayoutMatches(const SimEcState& s) {
  return s.magic == SIM_MAGIC && s.version == SIM_VERSION && s.size == sizeof(SimEcState);
}

NTSTATUS MapChannel(Executor* e) {
  WCHAR channel[CHANNEL_CHARS];
  if (!ChannelName(channel, CHANNEL_CHARS)) return STATUS_DEVICE_NOT_READY;
  for (const WCHAR* folder : kObjectFolders) {
    WCHAR path[PATH_CHARS];
    Copy(path, PATH_CHARS, folder, PATH_CHARS);
    size_t used = Length(path);
    Copy(path + used, PATH_CHARS - used, channel, CHANNEL_CHARS);
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, path);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL,
                               NULL);
    HANDLE section;
    if (!NT_SUCCESS(ZwOpenSection(&section, SECTION_MAP_READ | SECTION_MAP_WRITE, &attributes)))
      continue;
    PVOID view = NULL;
    SIZE_T size = sizeof(SimShared);
    NTSTATUS status = ZwMapViewOfSection(section, NtCurrentProcess(), &view, 0, 0, NULL, &size,
                                         ViewUnmap, 0, PAGE_READWRITE);
    if (NT_SUCCESS(status) && LayoutMatches(((SimShared*)view)->state)) {
      e->section = section;
      e->shared = (SimShared*)view;
      return STATUS_SUCCESS;
    }
    if (NT_SUCCESS(status)) ZwUnmapViewOfSection(NtCurrentProcess(), view);
    ZwClose(section);
  }
  return STATUS_DEVICE_NOT_READY;
}

void UnmapChannel(Executor* e) {
  if (e->shared) ZwUnmapViewOfSection(NtCurrentProcess(), e->shared);
  if (e->section) ZwClose(e->section);
  e->shared = NULL;
  e->section = NULL;
}

// The shared block's lock word, as the channel's users take it; a holder of
// ours never dies while holding it, and others' deaths are theirs to handle.
void TakeWord(SimShared& sh) {
  LONG me = (LONG)(ULONG_PTR)PsGetCurrentThreadId();
  for (unsigned round = 0;; round++) {
    if (sh.owner == 0 && InterlockedCompareExchange(&sh.owner, me, 0) == 0) return;
    if (round < SPIN_LOOKS) {
      YieldProcessor();
    } else if (round < SPIN_LOOKS + YIELDS) {
      ZwYieldExecution();
    } else {
      LARGE_INTEGER pause;
      pause.QuadPart = -10000;  // 1 ms
      KeDelayExecutionThread(KernelMode, FALSE, &pause);
    }
  }
}

void ReleaseWord(SimShared& sh) { InterlockedExchange(&sh.owner, 0); }

// The model's time follows the same tick count as every user's.
void SyncClock(SimEcState& s) {
  LARGE_INTEGER ticks;
  KeQueryTickCount(&ticks);
  ULONG now = (ULONG)(ticks.QuadPart * KeQueryTimeIncrement() / 10000);
  if (s.host_tick_valid) SimAdvance(s, now - s.host_tick);
  s.host_tick = now;
  s.host_tick_valid = 1;
}

// A module loaded counts as the EC's driver started, as with WinIo, and a
// handle closed as its stop. Every loaded handle counts: the device host may
// take a killed program's close after its guard has loaded its own module.
void MarkOpen(Executor* e, int open) {
  TakeWord(*e->shared);
  SimEcState& s = e->shared->state;
  if (open) {
    s.driver_open++;
    s.counters.init_calls++;
  } else {
    if (s.driver_open > 0) s.driver_open--;
    s.counters.shutdown_calls++;
  }
  ReleaseWord(*e->shared);
}

bool SameBytes(const void* a, const void* b, ULONG n) {
  const UCHAR* x = (const UCHAR*)a;
  const UCHAR* y = (const UCHAR*)b;
  for (ULONG i = 0; i < n; i++)
    if (x[i] != y[i]) return false;
  return true;
}

NTSTATUS LoadModule(Executor* e, const void* blob, ULONG size) {
  static const char kModule[] = SIM_PAWNIO_MODULE;
  if (size != sizeof kModule - 1 || !SameBytes(blob, kModule, size))
    return STATUS_INVALID_IMAGE_HASH;
  // One module per handle: the real device refuses a second load (its
  // status is STATUS_ALREADY_INITIALIZED, which these headers lack).
  if (e->loaded) return STATUS_INVALID_DEVICE_STATE;
  NTSTATUS status = MapChannel(e);
  if (!NT_SUCCESS(status)) return status;
  e->loaded = 1;
  MarkOpen(e, 1);
  return STATUS_SUCCESS;
}

// One port access of the module; a call that a fault of the simulated EC
// makes fail fails the control.
NTSTATUS PortAccess(Executor* e, bool write, ULONGLONG port, ULONGLONG value, UCHAR* read) {
  if (port != SIM_PORT_DATA && port != SIM_PORT_SC) return STATUS_ACCESS_DENIED;
  SimShared& sh = *e->shared;
  TakeWord(sh);
  SimEcState& s = sh.state;
  SyncClock(s);
  // Only a handle with its module loaded gets here: none calls a stopped driver.
  uint32_t ok = 0;
  if (write) {
    ok = SimPortSet(s, (uint16_t)port, (uint32_t)(value & 0xFF), 1);
  } else {
    uint32_t v = 0;
    ok = SimPortGet(s, (uint16_t)port, &v, 1);
    *read = (UCHAR)v;
  }
  ReleaseWord(sh);
  return (ok & 0xFF) ? STATUS_SUCCESS : STATUS_IO_DEVICE_ERROR;
}

NTSTATUS Execute(Executor* e, const UCHAR* in, ULONG in_size, ULONGLONG* out, ULONG out_size,
                 ULONG_PTR* written) {
  if (!e->loaded) return STATUS_INVALID_PARAMETER;
  if (in_size < SIM_PAWNIO_FN_NAME || (in_size - SIM_PAWNIO_FN_NAME) % 8 != 0)
    return STATUS_INVALID_PARAMETER;
  const ULONGLONG* cells = (const ULONGLONG*)(in + SIM_PAWNIO_FN_NAME);
  ULONG count = (in_size - SIM_PAWNIO_FN_NAME) / 8;
  char name[SIM_PAWNIO_FN_NAME + 1];
  for (int i = 0; i < SIM_PAWNIO_FN_NAME; i++) name[i] = (char)in[i];
  name[SIM_PAWNIO_FN_NAME] = 0;
  static const char kRead[] = "ioctl_pio_read";
  static const char kWrite[] = "ioctl_pio_write";
  if (SameBytes(name, kRead, sizeof kRead)) {
    if (count < 1 || out_size < 8) return STATUS_INVALID_PARAMETER;
    UCHAR v = 0;
    NTSTATUS status = PortAccess(e, false, cells[0], 0, &v);
    if (!NT_SUCCESS(status)) return status;
    out[0] = v;
    *written = out_size;  // the whole output buffer, as the real device says
    return STATUS_SUCCESS;
  }
  if (SameBytes(name, kWrite, sizeof kWrite)) {
    if (count < 2) return STATUS_INVALID_PARAMETER;
    return PortAccess(e, true, cells[0], cells[1], NULL);
  }
  return STATUS_NOT_FOUND;
}

NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = NT_SUCCESS(status) ? information : 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

NTSTATUS NTAPI OnCreate(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  Executor* e = (Executor*)ExAllocatePool(NonPagedPool, sizeof(Executor));
  if (!e) return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
  e->loaded = 0;
  e->section = NULL;
  e->shared = NULL;
  stack->FileObject->FsContext = e;
  return Complete(irp, STATUS_SUCCESS, 0);
}

NTSTATUS NTAPI OnClose(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  Executor* e = (Executor*)stack->FileObject->FsContext;
  if (e) {
    if (e->loaded) MarkOpen(e, 0);
    UnmapChannel(e);
    ExFreePool(e);
    stack->FileObject->FsContext = NULL;
  }
  return Complete(irp, STATUS_SUCCESS, 0);
}

NTSTATUS NTAPI OnControl(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  Executor* e = (Executor*)stack->FileObject->FsContext;
  ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
  ULONG in_size = stack->Parameters.DeviceIoControl.InputBufferLength;
  ULONG out_size = stack->Parameters.DeviceIoControl.OutputBufferLength;
  void* buffer = irp->AssociatedIrp.SystemBuffer;
  if (!e) return Complete(irp, STATUS_INVALID_HANDLE, 0);
  switch (code) {
    case SIM_PAWNIO_IOCTL_LOAD:
      return Complete(irp, LoadModule(e, buffer, in_size), 0);
    case SIM_PAWNIO_IOCTL_EXECUTE: {
      // In and out share the one system buffer: the input is read first.
      UCHAR in[SIM_PAWNIO_FN_NAME + 8 * 4];
      if (in_size > sizeof in) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
      for (ULONG i = 0; i < in_size; i++) in[i] = ((const UCHAR*)buffer)[i];
      ULONG_PTR written = 0;
      NTSTATUS status = Execute(e, in, in_size, (ULONGLONG*)buffer, out_size, &written);
      return Complete(irp, status, written);
    }
    case SIM_PAWNIO_IOCTL_REFCOUNT:
      if (out_size < 8) return Complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
      *(ULONGLONG*)buffer = 1;
      return Complete(irp, STATUS_SUCCESS, 8);
  }
  return Complete(irp, STATUS_NOT_IMPLEMENTED, 0);
}

VOID NTAPI OnUnload(PDRIVER_OBJECT) {
  IoDeleteSymbolicLink(&dos_name);
  if (device) IoDeleteDevice(device);
  device = NULL;
}

}  // namespace

extern "C" NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry) {
  Copy(service_key_text, sizeof service_key_text / sizeof(WCHAR), registry->Buffer,
       registry->Length / sizeof(WCHAR));
  RtlInitUnicodeString(&service_key, service_key_text);
  UNICODE_STRING device_name;
  RtlInitUnicodeString(&device_name, L"\\Device\\PawnIO");
  RtlInitUnicodeString(&dos_name, L"\\DosDevices\\PawnIO");
  NTSTATUS status =
      IoCreateDevice(driver, 0, &device_name, SIM_PAWNIO_DEVICE_TYPE, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  status = IoCreateSymbolicLink(&dos_name, &device_name);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);
    device = NULL;
    return status;
  }
  driver->MajorFunction[IRP_MJ_CREATE] = OnCreate;
  driver->MajorFunction[IRP_MJ_CLOSE] = OnClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = OnControl;
  driver->DriverUnload = OnUnload;
  return STATUS_SUCCESS;
}
