#include "tests/support/gdicount.h"

#include <string.h>

long GdiCount::bitmaps_made, GdiCount::bitmaps_freed;
long GdiCount::icons_made, GdiCount::icons_freed;
long GdiCount::failed_frees;

namespace {

typedef HBITMAP(WINAPI* CreateBitmapFn)(int, int, UINT, UINT, const void*);
typedef HBITMAP(WINAPI* CreateDibSectionFn)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
typedef BOOL(WINAPI* DeleteObjectFn)(HGDIOBJ);
typedef HICON(WINAPI* CreateIconIndirectFn)(PICONINFO);
typedef BOOL(WINAPI* DestroyIconFn)(HICON);

CreateBitmapFn real_create_bitmap;
CreateDibSectionFn real_create_dib_section;
DeleteObjectFn real_delete_object;
CreateIconIndirectFn real_create_icon_indirect;
DestroyIconFn real_destroy_icon;

HBITMAP WINAPI CountCreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
  HBITMAP b = real_create_bitmap(w, h, planes, bits, data);
  if (b) GdiCount::bitmaps_made++;
  return b;
}

HBITMAP WINAPI CountCreateDibSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                     HANDLE section, DWORD offset) {
  HBITMAP b = real_create_dib_section(dc, info, usage, bits, section, offset);
  if (b) GdiCount::bitmaps_made++;
  return b;
}

BOOL WINAPI CountDeleteObject(HGDIOBJ object) {
  bool bitmap = GetObjectType(object) == OBJ_BITMAP;
  BOOL ok = real_delete_object(object);
  if (ok && bitmap) GdiCount::bitmaps_freed++;
  if (!ok) GdiCount::failed_frees++;
  return ok;
}

HICON WINAPI CountCreateIconIndirect(PICONINFO info) {
  HICON icon = real_create_icon_indirect(info);
  if (icon) GdiCount::icons_made++;
  return icon;
}

BOOL WINAPI CountDestroyIcon(HICON icon) {
  BOOL ok = real_destroy_icon(icon);
  if (ok) GdiCount::icons_freed++;
  if (!ok) GdiCount::failed_frees++;
  return ok;
}

// The import slot of `dll`!`function` in this program, or NULL.
void** ImportSlot(const char* dll, const char* function) {
  BYTE* base = (BYTE*)GetModuleHandleA(NULL);
  IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
  IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name;
       d++) {
    if (lstrcmpiA((const char*)(base + d->Name), dll) != 0) continue;
    IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
    for (; names->u1.AddressOfData; names++, slots++) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      IMAGE_IMPORT_BY_NAME* n = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
      if (strcmp((const char*)n->Name, function) == 0) return (void**)&slots->u1.Function;
    }
  }
  return NULL;
}

// Puts `replacement` into the slot; the function that was there, or NULL.
void* Swap(const char* dll, const char* function, void* replacement) {
  void** slot = ImportSlot(dll, function);
  if (!slot) return NULL;
  DWORD old;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  void* was = *slot;
  *slot = replacement;
  VirtualProtect(slot, sizeof *slot, old, &old);
  return was;
}

}  // namespace

GdiCount::GdiCount() {
  bitmaps_made = bitmaps_freed = icons_made = icons_freed = failed_frees = 0;
  real_create_bitmap = (CreateBitmapFn)Swap("gdi32.dll", "CreateBitmap", (void*)CountCreateBitmap);
  real_create_dib_section =
      (CreateDibSectionFn)Swap("gdi32.dll", "CreateDIBSection", (void*)CountCreateDibSection);
  real_delete_object = (DeleteObjectFn)Swap("gdi32.dll", "DeleteObject", (void*)CountDeleteObject);
  real_create_icon_indirect = (CreateIconIndirectFn)Swap("user32.dll", "CreateIconIndirect",
                                                         (void*)CountCreateIconIndirect);
  real_destroy_icon = (DestroyIconFn)Swap("user32.dll", "DestroyIcon", (void*)CountDestroyIcon);
  hooked = real_create_bitmap && real_create_dib_section && real_delete_object &&
           real_create_icon_indirect && real_destroy_icon;
}

GdiCount::~GdiCount() {
  if (real_create_bitmap) Swap("gdi32.dll", "CreateBitmap", (void*)real_create_bitmap);
  if (real_create_dib_section)
    Swap("gdi32.dll", "CreateDIBSection", (void*)real_create_dib_section);
  if (real_delete_object) Swap("gdi32.dll", "DeleteObject", (void*)real_delete_object);
  if (real_create_icon_indirect)
    Swap("user32.dll", "CreateIconIndirect", (void*)real_create_icon_indirect);
  if (real_destroy_icon) Swap("user32.dll", "DestroyIcon", (void*)real_destroy_icon);
}
