#include "sim/simchannel.h"

#include <stdio.h>
#include <string.h>

namespace {

bool LayoutMatches(const SimEcState& s) {
  return s.magic == SIM_MAGIC && s.version == SIM_VERSION && s.size == sizeof(SimEcState);
}

// Real time drives the model: every user of the channel brings the model up
// to the system's tick count, so time passes once however many processes look.
void SyncClock(SimEcState& s) {
  DWORD now = GetTickCount();
  if (s.host_tick_valid) SimAdvance(s, (uint32_t)(now - s.host_tick));
  s.host_tick = now;
  s.host_tick_valid = 1;
}

}  // namespace

int SimChannelOpen(SimChannel& c, const char* name, SimOpenMode mode, const SimEcState* fresh,
                   int* created) {
  if (created) *created = 0;
  char mutex_name[SIM_CHANNEL_SIZE + 16];
  int n = snprintf(mutex_name, sizeof mutex_name, "%s.lock", name);
  if (n < 0 || n >= (int)sizeof mutex_name) return 0;

  if (mode == SIM_OPEN_EXISTING) {
    c.mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!c.mapping) return 0;
  } else {
    c.mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(SimEcState), name);
    if (!c.mapping) return 0;
  }
  c.mutex = CreateMutexA(NULL, FALSE, mutex_name);
  c.state = (SimEcState*)MapViewOfFile(c.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SimEcState));
  if (!c.mutex || !c.state) {
    SimChannelClose(c);
    return 0;
  }
  DWORD w = WaitForSingleObject(c.mutex, INFINITE);
  if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
    SimChannelClose(c);
    return 0;
  }
  bool ok = true;
  // A new mapping is all zero; one with another layout belongs to another build.
  if (c.state->magic == 0 && fresh && mode == SIM_OPEN_OR_CREATE) {
    memcpy(c.state, fresh, sizeof(SimEcState));
    c.state->host_tick_valid = 0;
    if (created) *created = 1;
  } else if (!LayoutMatches(*c.state)) {
    ok = false;
  }
  ReleaseMutex(c.mutex);
  if (!ok) {
    SimChannelClose(c);
    return 0;
  }
  return 1;
}

void SimChannelClose(SimChannel& c) {
  if (c.state) UnmapViewOfFile(c.state);
  if (c.mapping) CloseHandle(c.mapping);
  if (c.mutex) CloseHandle(c.mutex);
  c.state = nullptr;
  c.mapping = NULL;
  c.mutex = NULL;
}

int SimChannelLock(SimChannel& c) {
  if (!c.state) return 0;
  // A holder that died mid-call leaves a state that is still whole: every
  // change is a few plain stores.
  DWORD w = WaitForSingleObject(c.mutex, INFINITE);
  if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) return 0;
  SyncClock(*c.state);
  return 1;
}

void SimChannelUnlock(SimChannel& c) { ReleaseMutex(c.mutex); }

void SimReadSettingsBeside(HMODULE module, char* text, size_t size) {
  text[0] = '\0';
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  char* slash = strrchr(path, '\\');
  if (!slash || (size_t)(slash - path) + sizeof "\\simec.ini" > sizeof path) return;
  memcpy(slash, "\\simec.ini", sizeof "\\simec.ini");
  FILE* f = fopen(path, "rb");
  if (!f) return;
  size_t got = fread(text, 1, size - 1, f);
  text[got] = '\0';
  fclose(f);
}
