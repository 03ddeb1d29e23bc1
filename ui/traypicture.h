// The tray's pictures. The plain one is a shaded sphere carrying a white T,
// in the colour of the mode or level. The one with the temperature in it has
// digits of a small built-in pixel font on that colour, so that it reads on
// every shell, whatever fonts it has. Window-free: 32-bit pixels only, the
// icon is made from them where the tray lives (ui/trayicon.h).
#ifndef QUORVEL_UI_TRAYPICTURE_H
#define QUORVEL_UI_TRAYPICTURE_H

#include <stdint.h>

enum {
  TRAY_PICTURE_SIZE = 16,  // pixels per edge, as the notification area shows it
  TRAY_PICTURE_PIXELS = TRAY_PICTURE_SIZE * TRAY_PICTURE_SIZE,
};
constexpr uint32_t kTrayDigitInk = 0xFF000000u;  // opaque black: reads on every level's colour
constexpr uint32_t kTrayClear = 0;               // a fully transparent pixel

// The colour (0xRRGGBB) of a tray picture (IDI_TRAY_BIOS to IDI_TRAY_LEVEL3),
// the same as its plain picture's; -1 for any other number.
int32_t TrayPictureColour(int icon_number);

// Whether `temperature` is drawn at all: 1 to 999 ℃. Zero means no sensor
// gave a value (or no reading yet); the plain picture says that better than
// a "0" would.
int TrayTemperatureShown(int temperature);

// Draws the plain picture `icon_number` into `pixels`, rows from the top,
// each 0xAARRGGBB, straight alpha: clear around the sphere, its outline
// partly transparent; exactly res/icons/tray_*.ico. Returns 0, with `pixels` untouched, for no such picture.
int DrawPlainTrayPicture(int icon_number, uint32_t* pixels);

// Draws the picture `icon_number` with `temperature` in it into `pixels`,
// rows from the top, each 0xAARRGGBB: the whole square in the colour, its
// four corner pixels clear, the digits opaque black. Two digits are 6 x 10
// pixels each, three (100 and more) 3 x 10, so that "100" is never cut to
// "00". Returns 0, with `pixels` untouched, when there is nothing to draw
// (no such picture, or a temperature not shown).
int DrawTrayPicture(int icon_number, int temperature, uint32_t* pixels);

#endif
