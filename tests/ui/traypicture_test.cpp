// The temperature drawn into the tray picture, pixel by pixel: the digits of
// the built-in font on the level's colour, and what is not drawn at all.
#include "ui/traypicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"

namespace {

// '#' ink, '.' the colour, ' ' clear; rows from the top.
std::vector<std::string> Mask(const uint32_t* pixels, uint32_t colour) {
  std::vector<std::string> rows;
  for (int y = 0; y < TRAY_PICTURE_SIZE; y++) {
    std::string row;
    for (int x = 0; x < TRAY_PICTURE_SIZE; x++) {
      uint32_t p = pixels[y * TRAY_PICTURE_SIZE + x];
      row += p == kTrayDigitInk            ? '#'
             : p == kTrayClear             ? ' '
             : p == (0xFF000000u | colour) ? '.'
                                           : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> k42 = {
    " .............. ", "................", "................", ".##..##..######.",
    ".##..##..######.", ".##..##......##.", ".##..##......##.", ".######..######.",
    ".######..######.", ".....##..##.....", ".....##..##.....", ".....##..######.",
    ".....##..######.", "................", "................", " .............. ",
};
// Three digits at half the width, so that 100 and more keep all of them.
const std::vector<std::string> k107 = {
    " .............. ", "................", "................", "..#...###..###..",
    "..#...###..###..", ".##...#.#....#..", ".##...#.#....#..", "..#...#.#....#..",
    "..#...#.#....#..", "..#...#.#....#..", "..#...#.#....#..", ".###..###....#..",
    ".###..###....#..", "................", "................", " .............. ",
};
const std::vector<std::string> k9 = {
    " .............. ", "................", "................", ".....######.....",
    ".....######.....", ".....##..##.....", ".....##..##.....", ".....######.....",
    ".....######.....", ".........##.....", ".........##.....", ".....######.....",
    ".....######.....", "................", "................", " .............. ",
};

TEST(TrayPicture, DigitsOnTheColourOfTheLevel) {
  struct {
    int icon, temperature;
    uint32_t colour;
    const std::vector<std::string>* mask;
  } cases[] = {
      {IDI_TRAY_LEVEL0, 42, 0x42C1EF, &k42}, {IDI_TRAY_LEVEL3, 107, 0xF44D37, &k107},
      {IDI_TRAY_BIOS, 9, 0xAEAEAE, &k9},     {IDI_TRAY_LEVEL1, 42, 0xF3E834, &k42},
      {IDI_TRAY_LEVEL2, 42, 0xF6A934, &k42},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << k.icon << " at " << k.temperature);
    EXPECT_EQ((int32_t)k.colour, TrayPictureColour(k.icon));
    uint32_t pixels[TRAY_PICTURE_PIXELS];
    ASSERT_EQ(1, DrawTrayPicture(k.icon, k.temperature, pixels));
    EXPECT_EQ(*k.mask, Mask(pixels, k.colour));
  }
}

TEST(TrayPicture, EveryValueFrom1To999FitsWithAllItsDigits) {
  // Ink columns per digit count: a digit of two is 6 wide, of three 3 wide.
  for (int t = 1; t <= 999; t++) {
    uint32_t pixels[TRAY_PICTURE_PIXELS];
    ASSERT_EQ(1, DrawTrayPicture(IDI_TRAY_LEVEL0, t, pixels)) << t;
    int inked_columns = 0;
    for (int x = 0; x < TRAY_PICTURE_SIZE; x++) {
      bool any = false;
      for (int y = 0; y < TRAY_PICTURE_SIZE; y++)
        any = any || pixels[y * TRAY_PICTURE_SIZE + x] == kTrayDigitInk;
      inked_columns += any;
    }
    // Every glyph's narrowest ("1") still inks 2 of its 3 columns.
    int digits = t >= 100 ? 3 : t >= 10 ? 2 : 1;
    int scale = digits == 3 ? 1 : 2;
    EXPECT_GE(inked_columns, digits * 2 * scale) << t;
    EXPECT_LE(inked_columns, digits * 3 * scale) << t;
    // Nothing touches the rim, so the digits never merge with a neighbour's.
    for (int i = 0; i < TRAY_PICTURE_SIZE; i++) {
      EXPECT_NE(kTrayDigitInk, pixels[i]) << t;
      EXPECT_NE(kTrayDigitInk, pixels[i * TRAY_PICTURE_SIZE]) << t;
      EXPECT_NE(kTrayDigitInk, pixels[(TRAY_PICTURE_SIZE - 1) * TRAY_PICTURE_SIZE + i]) << t;
    }
  }
}

TEST(TrayPicture, NothingDrawnWithoutATemperatureOrAPicture) {
  struct {
    int icon, temperature;
  } cases[] = {{IDI_TRAY_LEVEL0, 0}, {IDI_TRAY_LEVEL0, -3},     {IDI_TRAY_BIOS, 1000},
               {IDI_APP, 50},        {IDI_TRAY_LEVEL3 + 1, 50}, {0, 50}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << k.icon << " at " << k.temperature);
    uint32_t pixels[TRAY_PICTURE_PIXELS];
    for (uint32_t& p : pixels) p = 0x12345678u;
    EXPECT_EQ(0, DrawTrayPicture(k.icon, k.temperature, pixels));
    if (TrayPictureColour(k.icon) < 0) {
      EXPECT_EQ(0, DrawPlainTrayPicture(k.icon, pixels));
    }
    for (uint32_t p : pixels) ASSERT_EQ(0x12345678u, p) << "touched";
  }
  EXPECT_EQ(0, TrayTemperatureShown(0));
  EXPECT_EQ(1, TrayTemperatureShown(1));
  EXPECT_EQ(1, TrayTemperatureShown(999));
  EXPECT_EQ(0, TrayTemperatureShown(1000));
}

}  // namespace
