// The compiled resources as the program meets them: the main dialog with its
// controls, the tray menu, the icons and the manifest.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/version.h"
#include "ui/traypicture.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct Control {
  int id;
  const char* cls;
  DWORD style;  // as created, WS_CHILD | WS_VISIBLE implied
  const char* text;
  int x, y, w, h;
};

constexpr DWORD kRo = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

const Control kControls[] = {
    {-1, "Button", BS_GROUPBOX, "风扇控制", 11, 9, 189, 98},
    {-1, "Static", kLabel, "风扇状态:", 26, 25, 34, 8},
    {IDC_FAN_STATE, "Edit", kRo, "", 69, 23, 121, 13},
    {-1, "Static", kLabel, "最高:", 25, 40, 36, 8},
    {IDC_MAX_TEMP, "Edit", kRo, "", 69, 39, 26, 13},
    {-1, "Static", kLabel, "模式:", 26, 58, 20, 8},
    {IDC_MODE_BIOS, "Button", kRadio, "BIOS (Thinkpad 控制器)", 55, 58, 121, 10},
    {IDC_MODE_SMART, "Button", kRadio, "智能控制 (风扇控制配置)  ", 55, 72, 116, 10},
    {IDC_MODE_MANUAL, "Button", kRadio, "手动", 55, 85, 45, 10},
    {IDC_MANUAL_LEVEL, "Edit", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, "", 106, 84, 25,
     14},
    {-1, "Static", kLabel, "(0-7)", 135, 87, 30, 8},
    {-1, "Static", kLabel, "风扇转速:", 107, 40, 38, 8},
    {IDC_FAN_SPEED, "Edit", kRo | ES_RIGHT, "", 147, 39, 43, 13},
    {-1, "Button", BS_GROUPBOX, "温度", 212, 9, 116, 98},
    {IDC_TEMPERATURES, "Edit",
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP, "", 227, 22, 91,
     78},
    {IDC_STATUS_GROUP, "Button", BS_GROUPBOX, "状态", 11, 115, 317, 52},
    {-1, "Static", kLabel, "状态: ", 21, 131, 25, 8},
    {IDC_STATUS, "Edit", kRo, "", 72, 129, 244, 13},
    {-1, "Static", kLabel, "最后的命令:", 22, 147, 44, 8},
    {IDC_LAST_COMMAND, "Edit", kRo, "", 72, 145, 244, 13},
    {IDC_LOG_GROUP, "Button", BS_GROUPBOX, "记录 (查看 quorvel.log)", 11, 175, 317, 114},
    {IDC_LOG, "Edit",
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL |
         WS_HSCROLL | WS_BORDER | WS_TABSTOP,
     "", 21, 193, 299, 88},
};

// The control's own bits of the template; the edit control moves WS_BORDER to
// a border it draws itself, so the border is checked apart.
DWORD TemplateStyle(HWND child) {
  DWORD s = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
  if (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) s |= WS_BORDER;
  return s;
}

class MainDialogTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                              PlainDialogProc, 0);
    ASSERT_NE(nullptr, dlg_);
  }
  void TearDown() override {
    if (dlg_) DestroyWindow(dlg_);
  }
  RECT Du(int x, int y, int w, int h) {
    RECT r = {x, y, x + w, y + h};
    EXPECT_TRUE(MapDialogRect(dlg_, &r));
    return r;
  }
  HWND dlg_ = nullptr;
};

TEST_F(MainDialogTemplate, CaptionStyleFontAndSize) {
  char caption[128] = {};
  GetWindowTextA(dlg_, caption, sizeof caption);
  EXPECT_STREQ("Thinkpad T43 Quorvel", caption);

  DWORD style = static_cast<DWORD>(GetWindowLongA(dlg_, GWL_STYLE));
  EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(0u, style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VISIBLE | WS_CHILD));
  EXPECT_TRUE(GetWindowLongA(dlg_, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(nullptr, GetMenu(dlg_));
  EXPECT_EQ(nullptr, GetParent(dlg_));
  char cls[32] = {};
  GetClassNameA(dlg_, cls, sizeof cls);
  EXPECT_STREQ("#32770", cls);

  LOGFONTA lf = {};
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dlg_, WM_GETFONT, 0, 0));
  ASSERT_NE(nullptr, font);
  ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf));
  EXPECT_STREQ("MS Sans Serif", lf.lfFaceName);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), lf.lfHeight);
  ReleaseDC(nullptr, screen);

  RECT client, want = Du(0, 0, 340, 298);
  GetClientRect(dlg_, &client);
  EXPECT_EQ(want.right, client.right);
  EXPECT_EQ(want.bottom, client.bottom);
  // The template places the client area; the frame grows around it.
  RECT pos = Du(39, 71, 0, 0);
  POINT origin = {0, 0};
  ClientToScreen(dlg_, &origin);
  EXPECT_EQ(pos.left, origin.x);
  EXPECT_EQ(pos.top, origin.y);
}

TEST_F(MainDialogTemplate, ControlsInTemplateOrder) {
  HWND child = GetWindow(dlg_, GW_CHILD);
  for (const Control& c : kControls) {
    SCOPED_TRACE(testing::Message() << "control " << c.id << " at " << c.x << "," << c.y);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(c.id, static_cast<int>(static_cast<short>(GetDlgCtrlID(child))));
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    EXPECT_EQ(0, lstrcmpiA(c.cls, cls)) << cls;
    EXPECT_EQ(c.style | WS_CHILD | WS_VISIBLE, TemplateStyle(child))
        << std::hex << TemplateStyle(child);
    char text[64] = {};
    GetWindowTextA(child, text, sizeof text);
    EXPECT_STREQ(c.text, text);
    // Position and size convert separately, as the dialog manager does.
    RECT at = Du(c.x, c.y, 0, 0), size = Du(0, 0, c.w, c.h), got;
    GetWindowRect(child, &got);
    MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(at.left, got.left);
    EXPECT_EQ(at.top, got.top);
    EXPECT_EQ(size.right, got.right - got.left);
    EXPECT_EQ(size.bottom, got.bottom - got.top);
    child = GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(nullptr, child) << "more controls than the table";
}

TEST_F(MainDialogTemplate, ModeButtonsUncheckEachOther) {
  const int radios[] = {IDC_MODE_BIOS, IDC_MODE_SMART, IDC_MODE_MANUAL};
  for (int pick : radios) {
    SendDlgItemMessageA(dlg_, pick, BM_CLICK, 0, 0);
    for (int r : radios) {
      EXPECT_EQ(r == pick ? BST_CHECKED : BST_UNCHECKED, IsDlgButtonChecked(dlg_, r))
          << "clicked " << pick << ", button " << r;
    }
  }
}

TEST(TrayMenu, PlainListOfTheModesTheLevelsAndTheWindowItems) {
  struct Item {
    UINT id;
    UINT type;
    const char* text;
  };
  const Item items[] = {
      {IDM_MODE_BIOS, MFT_STRING, "BIOS 模式"},
      {IDM_MODE_SMART, MFT_STRING, "智能模式"},
      {IDM_MANUAL_LEVEL0, MFT_STRING, "手动 0 级"},
      {IDM_MANUAL_LEVEL0 + 1, MFT_STRING, "手动 1 级"},
      {IDM_MANUAL_LEVEL0 + 2, MFT_STRING, "手动 2 级"},
      {IDM_MANUAL_LEVEL0 + 3, MFT_STRING, "手动 3 级"},
      {IDM_MANUAL_LEVEL0 + 4, MFT_STRING, "手动 4 级"},
      {IDM_MANUAL_LEVEL0 + 5, MFT_STRING, "手动 5 级"},
      {IDM_MANUAL_LEVEL0 + 6, MFT_STRING, "手动 6 级"},
      {IDM_MANUAL_LEVEL7, MFT_STRING, "手动 7 级"},
      {0, MFT_SEPARATOR, ""},
      {IDM_AUTOSTART, MFT_STRING, "随 Windows 启动"},
      {0, MFT_SEPARATOR, ""},
      {IDM_SHOW_WINDOW, MFT_STRING, "显示窗口"},
      {IDM_EXIT, MFT_STRING, "结束程序"},
  };
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAY_MENU));
  ASSERT_NE(nullptr, menu);
  const int count = sizeof items / sizeof items[0];
  ASSERT_EQ(count, GetMenuItemCount(menu));
  for (int pos = 0; pos < count; ++pos) {
    SCOPED_TRACE(testing::Message() << "position " << pos);
    char text[64] = {};
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    mii.dwTypeData = text;
    mii.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(menu, pos, TRUE, &mii));
    EXPECT_EQ(items[pos].id, mii.wID);
    EXPECT_EQ(items[pos].type, mii.fType);
    if (items[pos].type != MFT_SEPARATOR) {
      EXPECT_EQ(0u, mii.fState) << "nothing checked or greyed";
    }
    EXPECT_EQ(nullptr, mii.hSubMenu);
    EXPECT_STREQ(items[pos].text, text);
  }
  DestroyMenu(menu);
}

// Pixels of one icon image as straight BGRA, top row first.
struct Image {
  int size = 0;
  std::vector<RGBQUAD> px;
  const RGBQUAD& at(int x, int y) const { return px[y * size + x]; }
};

Image IconImage(HICON icon, int size) {
  Image img;
  if (!icon) return img;
  ICONINFO info = {};
  EXPECT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm = {};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm) && bm.bmWidth == size &&
      bm.bmHeight == size) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    img.px.resize(size * size);
    HDC dc = GetDC(nullptr);
    if (GetDIBits(dc, info.hbmColor, 0, size, img.px.data(), &bi, DIB_RGB_COLORS) == size)
      img.size = size;
    ReleaseDC(nullptr, dc);
  }
  EXPECT_EQ(size, img.size) << "colour image at " << size;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return img;
}

Image LoadIconPixels(int number, int size) {
  HICON icon = static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(number), IMAGE_ICON, size, size, 0));
  EXPECT_NE(nullptr, icon) << "icon " << number << " at " << size;
  return IconImage(icon, size);
}

// The tray pictures are drawn from the table in res/traysphere.h.
Image DrawnPicture(int number) {
  Image img;
  uint32_t pixels[TRAY_PICTURE_PIXELS];
  EXPECT_EQ(1, DrawPlainTrayPicture(number, pixels)) << "picture " << number;
  img.size = TRAY_PICTURE_SIZE;
  img.px.resize(TRAY_PICTURE_PIXELS);
  memcpy(img.px.data(), pixels, sizeof pixels);  // 0xAARRGGBB is RGBQUAD's order
  return img;
}

// The program draws exactly the pictures of the icon files beside the
// drawing tool, which are not resources.
TEST(Icons, TrayPicturesAreThoseOfTheIconFilesExactly) {
  const struct {
    int number;
    const char* file;
  } pictures[] = {{IDI_TRAY_BIOS, "tray_bios.ico"},
                  {IDI_TRAY_LEVEL0, "tray_level0.ico"},
                  {IDI_TRAY_LEVEL1, "tray_level1.ico"},
                  {IDI_TRAY_LEVEL2, "tray_level2.ico"},
                  {IDI_TRAY_LEVEL3, "tray_level3.ico"}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    std::string path = std::string(QUORVEL_SOURCE "/res/icons/") + p.file;
    HICON icon = static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, TRAY_PICTURE_SIZE,
                                               TRAY_PICTURE_SIZE, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, icon) << path;
    Image file = IconImage(icon, TRAY_PICTURE_SIZE);
    Image drawn = DrawnPicture(p.number);
    ASSERT_EQ(file.px.size(), drawn.px.size());
    for (size_t i = 0; i < file.px.size(); i++) {
      const RGBQUAD &a = file.px[i], &b = drawn.px[i];
      ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue &&
                  a.rgbReserved == b.rgbReserved)
          << "pixel " << i % TRAY_PICTURE_SIZE << "," << i / TRAY_PICTURE_SIZE;
    }
  }
}

// Median colour of the sphere's body: fully opaque pixels, without the
// anti-aliased outline, the white letter and the gloss.
COLORREF BodyColour(const Image& img) {
  std::vector<int> ch[3];
  for (const RGBQUAD& p : img.px) {
    if (p.rgbReserved < 255 || std::min({p.rgbRed, p.rgbGreen, p.rgbBlue}) >= 0xE0) continue;
    ch[0].push_back(p.rgbRed);
    ch[1].push_back(p.rgbGreen);
    ch[2].push_back(p.rgbBlue);
  }
  if (ch[0].empty()) return CLR_INVALID;
  int m[3];
  for (int i = 0; i < 3; ++i) {
    std::nth_element(ch[i].begin(), ch[i].begin() + ch[i].size() / 2, ch[i].end());
    m[i] = ch[i][ch[i].size() / 2];
  }
  return RGB(m[0], m[1], m[2]);
}

int Distance(COLORREF a, COLORREF b) {
  int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b),
      db = GetBValue(a) - GetBValue(b);
  return static_cast<int>(dr * dr + dg * dg + db * db);
}

struct IconCase {
  int number;
  int size;
  COLORREF body;
  int across_min, across_max;  // opaque pixels on the middle row
};

const IconCase kIcons[] = {
    {IDI_APP, 16, RGB(0x6B, 0xBA, 0xD8), 14, 16},
    {IDI_APP, 32, RGB(0x6B, 0xBA, 0xD8), 28, 32},
    {IDI_APP, 48, RGB(0x6B, 0xBA, 0xD8), 42, 48},
    {IDI_TRAY_BIOS, 16, RGB(0xAE, 0xAE, 0xAE), 14, 14},
    {IDI_TRAY_LEVEL0, 16, RGB(0x42, 0xC1, 0xEF), 12, 12},
    {IDI_TRAY_LEVEL1, 16, RGB(0xF3, 0xE8, 0x34), 12, 12},
    {IDI_TRAY_LEVEL2, 16, RGB(0xF6, 0xA9, 0x34), 12, 12},
    {IDI_TRAY_LEVEL3, 16, RGB(0xF4, 0x4D, 0x37), 12, 12},
};

TEST(Icons, SphereWithLetterAlphaAndColour) {
  for (const IconCase& c : kIcons) {
    SCOPED_TRACE(testing::Message() << "icon " << c.number << " at " << c.size);
    Image img = c.number == IDI_APP ? LoadIconPixels(c.number, c.size) : DrawnPicture(c.number);
    if (img.size != c.size) continue;
    const int s = c.size, mid = s / 2;
    // Transparent corners, an opaque body, soft edges: a real alpha channel.
    EXPECT_EQ(0, img.at(0, 0).rgbReserved);
    EXPECT_EQ(0, img.at(s - 1, s - 1).rgbReserved);
    EXPECT_EQ(255, img.at(mid, mid).rgbReserved);
    EXPECT_TRUE(std::any_of(img.px.begin(), img.px.end(), [](const RGBQUAD& p) {
      return p.rgbReserved > 0 && p.rgbReserved < 255;
    }));
    int across = 0;
    for (int x = 0; x < s; ++x) across += img.at(x, mid).rgbReserved >= 128;
    EXPECT_GE(across, c.across_min);
    EXPECT_LE(across, c.across_max);
    // The stem of the white T runs through the middle.
    const RGBQUAD& centre = img.at(mid, mid);
    EXPECT_GE(std::min({centre.rgbRed, centre.rgbGreen, centre.rgbBlue}), 0xF0);
    COLORREF body = BodyColour(img);
    ASSERT_NE(CLR_INVALID, body);
    EXPECT_LT(Distance(body, c.body), 48 * 48) << std::hex << body;
    for (const IconCase& other : kIcons) {
      if (other.body != c.body) {
        EXPECT_LT(Distance(body, c.body), Distance(body, other.body))
            << "looks more like icon " << other.number;
      }
    }
  }
}

// The program file carries the frames XP's shell asks for, 32-bit each, and
// no larger one.
TEST(Icons, ApplicationIconHoldsTheShellsThreeSizes) {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC res = FindResourceA(self, MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
  ASSERT_NE(nullptr, res);
  const BYTE* group = static_cast<const BYTE*>(LockResource(LoadResource(self, res)));
  ASSERT_NE(nullptr, group);
  // The group's header is 6 bytes, then one 14-byte entry per frame: width,
  // height, colours, reserved, planes, bits per pixel, size, id.
  const int count = group[4] | group[5] << 8;
  ASSERT_EQ(static_cast<DWORD>(6 + 14 * count), SizeofResource(self, res));
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    EXPECT_EQ(entry[0], entry[1]) << "frame " << i << " is square";
    EXPECT_EQ(32, entry[6] | entry[7] << 8) << "frame " << i;
    sizes.push_back(entry[0]);
  }
  EXPECT_EQ((std::vector<int>{16, 32, 48}), sizes);
}

std::string ManifestText() {
  HMODULE self = GetModuleHandleA(nullptr);
  HRSRC res = FindResourceA(self, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (res == nullptr) return "";
  const char* data = static_cast<const char*>(LockResource(LoadResource(self, res)));
  return data ? std::string(data, SizeofResource(self, res)) : "";
}

TEST(Manifest, AsksForCommonControls6) {
  std::string xml = ManifestText();
  ASSERT_FALSE(xml.empty());
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "processorArchitecture=\"X86\"", "publicKeyToken=\"6595b64144ccf1df\"",
                           "language=\"*\"", "type=\"win32\""}) {
    EXPECT_NE(std::string::npos, xml.find(part)) << part;
  }
  // The process was started with it: the common controls come from the
  // side-by-side store, not from the system folder.
  InitCommonControls();
  char path[MAX_PATH] = {};
  ASSERT_TRUE(GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), path, sizeof path));
  CharLowerA(path);
  EXPECT_NE(nullptr, strstr(path, "microsoft.windows.common-controls_6595b64144ccf1df_6.")) << path;
}

// Vista and later start the program elevated; XP ignores the request. This
// test runs with the same manifest, so Wine starting it shows the request
// does not keep a program from starting there.
TEST(Manifest, AsksForAdministratorRightsInTrustInfo) {
  std::string xml = ManifestText();
  size_t open = xml.find("<trustInfo");
  size_t close = xml.find("</trustInfo>");
  ASSERT_NE(std::string::npos, open);
  ASSERT_NE(std::string::npos, close);
  std::string trust = xml.substr(open, close - open);
  // One namespace declaration, no prefixed twin: old XP loaders fail on two.
  EXPECT_EQ(0u, trust.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">")) << trust;
  EXPECT_EQ(std::string::npos, trust.find("xmlns:"));
  size_t at = 0;
  for (const char* part :
       {"<security>", "<requestedPrivileges>",
        "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>",
        "</requestedPrivileges>", "</security>"}) {
    size_t found = trust.find(part, at);
    EXPECT_NE(std::string::npos, found) << part << " in order in " << trust;
    if (found != std::string::npos) at = found;
  }
  // Asked once: a second request elsewhere would leave the level unclear.
  EXPECT_EQ(xml.find("<requestedExecutionLevel"), xml.rfind("<requestedExecutionLevel"));
  // trustInfo is a child of the assembly, after its identity.
  EXPECT_LT(xml.find("<assemblyIdentity"), open);
  EXPECT_LT(close, xml.find("</assembly>"));
}

// The manifest names the version the caption shows: " V0.18" is 0.18.0.0.
TEST(Manifest, AssemblyVersionIsTheProgramsVersion) {
  std::string xml = ManifestText();
  int major = -1, minor = -1;
  ASSERT_EQ(2, sscanf(QUORVEL_VERSION, " V%d.%d", &major, &minor)) << QUORVEL_VERSION;
  char identity[128];
  snprintf(identity, sizeof identity, "name=\"Quorvel\" version=\"%d.%d.0.0\"", major, minor);
  EXPECT_NE(std::string::npos, xml.find(identity)) << identity;
}

}  // namespace
