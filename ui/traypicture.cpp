#include "ui/traypicture.h"

#include "res/resource.h"
#include "res/traysphere.h"

namespace {

// The digits 0 to 9, 3 x 5 pixels, a row in the low three bits of each
// number, its leftmost pixel in bit 2.
const uint8_t kGlyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
const int kGlyphWidth = 3, kGlyphHeight = 5;
const int kTop = 3;  // (16 - 10) / 2: the digits sit in the middle
const int kGap = 2;  // pixels between two digits
const int kScaleY = 2;

void DrawDigit(uint32_t* pixels, int digit, int left, int scale_x) {
  for (int row = 0; row < kGlyphHeight * kScaleY; row++) {
    uint8_t bits = kGlyphs[digit][row / kScaleY];
    for (int column = 0; column < kGlyphWidth * scale_x; column++) {
      if (bits & (4 >> (column / scale_x)))
        pixels[(kTop + row) * TRAY_PICTURE_SIZE + left + column] = kTrayDigitInk;
    }
  }
}

}  // namespace

int32_t TrayPictureColour(int icon_number) {
  // The spheres' colours of the plain pictures (res/draw_icons.py).
  switch (icon_number) {
    case IDI_TRAY_BIOS:
      return 0xAEAEAE;
    case IDI_TRAY_LEVEL0:
      return 0x42C1EF;
    case IDI_TRAY_LEVEL1:
      return 0xF3E834;
    case IDI_TRAY_LEVEL2:
      return 0xF6A934;
    case IDI_TRAY_LEVEL3:
      return 0xF44D37;
  }
  return -1;
}

int DrawPlainTrayPicture(int icon_number, uint32_t* pixels) {
  struct Sphere {
    int left, box;
    const uint8_t* alpha;
    const uint32_t* shade;
  };
  static_assert(sizeof kTraySphereBiosAlpha == kTraySphereBiosBox * kTraySphereBiosBox &&
                    sizeof kTraySphereLevelAlpha == kTraySphereLevelBox * kTraySphereLevelBox,
                "a table entry per pixel of the box");
  static_assert(kTraySphereBiosLeft + kTraySphereBiosBox <= TRAY_PICTURE_SIZE &&
                    kTraySphereLevelLeft + kTraySphereLevelBox <= TRAY_PICTURE_SIZE,
                "the box inside the picture");
  const Sphere bios = {kTraySphereBiosLeft, kTraySphereBiosBox, kTraySphereBiosAlpha,
                       kTraySphereBiosShade};
  const Sphere level = {kTraySphereLevelLeft, kTraySphereLevelBox, kTraySphereLevelAlpha,
                        kTraySphereLevelShade};
  int32_t colour = TrayPictureColour(icon_number);
  if (colour < 0) return 0;
  const Sphere& sphere = icon_number == IDI_TRAY_BIOS ? bios : level;
  for (int i = 0; i < TRAY_PICTURE_PIXELS; i++) pixels[i] = kTrayClear;
  for (int i = 0; i < sphere.box * sphere.box; i++) {
    uint32_t alpha = sphere.alpha[i];
    if (!alpha) continue;
    uint32_t a = sphere.shade[i] >> 18, b = sphere.shade[i] & 0x3FFFF, pixel = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t v = (a * (((uint32_t)colour >> shift) & 255) + b) >> 10;
      pixel |= (v > 255 ? 255 : v) << shift;
    }
    pixels[(sphere.left + i / sphere.box) * TRAY_PICTURE_SIZE + sphere.left + i % sphere.box] =
        pixel;
  }
  return 1;
}

int TrayTemperatureShown(int temperature) { return temperature >= 1 && temperature <= 999; }

int DrawTrayPicture(int icon_number, int temperature, uint32_t* pixels) {
  int32_t colour = TrayPictureColour(icon_number);
  if (colour < 0 || !TrayTemperatureShown(temperature)) return 0;
  for (int i = 0; i < TRAY_PICTURE_PIXELS; i++) pixels[i] = 0xFF000000u | (uint32_t)colour;
  const int last = TRAY_PICTURE_SIZE - 1;
  pixels[0] = pixels[last] = pixels[last * TRAY_PICTURE_SIZE] =
      pixels[last * TRAY_PICTURE_SIZE + last] = kTrayClear;

  int digits[3], count = 0;
  for (int rest = temperature; rest > 0; rest /= 10) digits[count++] = rest % 10;
  // Centred, a single digit too.
  int scale_x = count == 3 ? 1 : 2;
  int width = count * kGlyphWidth * scale_x + (count - 1) * kGap;
  int left = (TRAY_PICTURE_SIZE - width) / 2;
  for (int i = count - 1; i >= 0; i--) {
    DrawDigit(pixels, digits[i], left, scale_x);
    left += kGlyphWidth * scale_x + kGap;
  }
  return 1;
}
