// Arbitrary bytes and over-long lines through the reader and the echo: every
// field must stay within its bounds. ASan sees a write past the exact-size
// heap Settings; a write past one field into the next, the second test.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settingsparser.h"

namespace {

// Besides every key of the table: keys in other letter cases, and comments.
const char* const kMore[] = {"LEVEL=", "ignoresensors=", "criticalhysteresis=", "#", ";", "/"};
const int kMoreCount = sizeof kMore / sizeof kMore[0];

const char* RandomKey(std::mt19937& random) {
  int i = random() % (SETTING_KEYS + kMoreCount);
  return i < SETTING_KEYS ? kSettingKeys[i].key : kMore[i - SETTING_KEYS];
}

std::string RandomFile(std::mt19937& random) {
  std::string file;
  int lines = random() % 80;
  bool many_steps = random() % 4 == 0;  // more "level=" lines than the table holds
  for (int i = 0; i < lines; ++i) {
    if (many_steps && random() % 4 != 0) {
      file += "level=";
    } else if (random() % 4 != 0) {
      file += RandomKey(random);
    }
    int length = random() % 8 == 0 ? random() % 3000 : random() % 40;
    int mode = random() % 3;
    for (int j = 0; j < length; ++j) {
      if (mode == 0) {
        file += static_cast<char>(random() % 256);  // any byte, NUL included
      } else if (mode == 1) {
        file += " -+0123456789x\t"[random() % 15];
      } else {
        file += "ABCDEFGHI,| \t\r"[random() % 15];
      }
    }
    file += random() % 5 == 0 ? "\r\n" : "\n";
  }
  return file;
}

void CheckEcho(void* count, const char* text) {
  ++*static_cast<int*>(count);
  ASSERT_LT(strlen(text), static_cast<size_t>(SETTINGS_LINE_SIZE));
}

TEST(SettingsFuzz, FieldsStayInBounds) {
  std::mt19937 random(20240517);
  for (int round = 0; round < 1500; ++round) {
    std::unique_ptr<Settings> settings(new Settings());
    SetDefaultSettings(*settings);
    std::unique_ptr<RefusedValues> refused(new RefusedValues());

    std::string content = RandomFile(random);
    FILE* file = tmpfile();
    ASSERT_NE(nullptr, file);
    fwrite(content.data(), 1, content.size(), file);
    rewind(file);
    EXPECT_EQ(1, ReadSettingsFile(*settings, file, NULL, refused.get()));
    fclose(file);

    const LevelStep* table = settings->level_table;
    int end = 0;
    while (end < LEVEL_TABLE_SIZE && table[end].temp != -1) ++end;
    ASSERT_LT(end, LEVEL_TABLE_SIZE) << "no end marker, round " << round;
    const char* ignore = settings->ignore_sensors;
    ASSERT_NE(nullptr, memchr(ignore, '\0', IGNORE_SENSORS_SIZE)) << round;
    EXPECT_EQ(nullptr, strpbrk(ignore, " \t\r\n")) << round;
    EXPECT_TRUE(settings->critical_temp >= 0 && settings->critical_temp <= 127)
        << settings->critical_temp << ", round " << round;
    EXPECT_TRUE(settings->critical_hysteresis >= 1 && settings->critical_hysteresis <= 60)
        << settings->critical_hysteresis << ", round " << round;
    for (int i = 0; i < SETTING_KEYS; ++i)
      ASSERT_NE(nullptr, memchr(refused->text[i], '\0', REFUSED_TEXT_SIZE)) << round;

    int echoed = 0;
    EchoSettings(*settings, refused.get(), CheckEcho, &echoed);
    EXPECT_GE(echoed, 6);
  }
}

// A random or over-long value of one key, many lines of it: no byte of
// Settings outside that key's own row may change (a write past one field
// into the next stays inside the struct, where ASan does not see it).
TEST(SettingsFuzz, AKeyWritesOnlyItsOwnField) {
  std::mt19937 random(20240611);
  for (const SettingKey& row : kSettingKeys) {
    SCOPED_TRACE(row.key);
    for (int round = 0; round < 200; ++round) {
      Settings before;
      unsigned char* bytes = reinterpret_cast<unsigned char*>(&before);
      for (size_t i = 0; i < sizeof before; ++i) bytes[i] = static_cast<unsigned char>(random());
      SetDefaultSettings(before);
      Settings after = before;
      SettingsReader reader(after);
      int lines = 1 + random() % 40;
      for (int i = 0; i < lines; ++i) {
        std::string line = row.key;
        // Short, long, or about the field's own size in bytes.
        int lengths[] = {static_cast<int>(random() % 40), static_cast<int>(random() % 1200),
                         static_cast<int>(row.size + random() % 5) - 2};
        int length = lengths[random() % 3];
        const char* const sets[] = {" -+0123456789\t", "ABC,| 7\t-99999999999", "A"};
        const char* chars = sets[random() % 3];
        size_t count = strlen(chars);
        for (int j = 0; j < length; ++j) line += chars[random() % count];
        line = line.substr(0, SETTINGS_LINE_SIZE - 2) + "\n";  // a piece as fgets gives it
        reader.ReadLine(line.c_str());
      }
      reader.Finish();
      const unsigned char* read = reinterpret_cast<const unsigned char*>(&after);
      for (size_t i = 0; i < sizeof after; ++i) {
        if (i >= row.offset && i < row.offset + row.size) continue;
        ASSERT_EQ(bytes[i], read[i]) << "byte " << i << " changed, round " << round;
      }
    }
  }
}

}  // namespace
