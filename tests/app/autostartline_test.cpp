// The command line of `quorvel.exe /autostart on|off`, word by word.
#include <gtest/gtest.h>

#include "app/autostartline.h"

namespace {

TEST(AutostartLine, TakesOnAndOffAndRefusesAnyOtherWord) {
  struct {
    const char* arguments;
    int want;
  } const cases[] = {
      {"/autostart on", AUTOSTART_LINE_ON},   {"  /AUTOSTART   ON  ", AUTOSTART_LINE_ON},
      {"-autostart off", AUTOSTART_LINE_OFF}, {"/Autostart\tOff", AUTOSTART_LINE_OFF},
      {"/autostart", AUTOSTART_LINE_BAD},     {"/autostart maybe", AUTOSTART_LINE_BAD},
      {"/autostart onx", AUTOSTART_LINE_BAD}, {"/autostart on off", AUTOSTART_LINE_BAD},
      {"/autostart=on", AUTOSTART_LINE_NONE}, {"/autostarting on", AUTOSTART_LINE_NONE},
      {"autostart on", AUTOSTART_LINE_NONE},  {"", AUTOSTART_LINE_NONE},
      {"/guard 1 2", AUTOSTART_LINE_NONE},    {NULL, AUTOSTART_LINE_NONE},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.arguments ? k.arguments : "(none)");
    EXPECT_EQ(k.want, ParseAutostartLine(k.arguments));
  }
}

TEST(CommandTail, SkipsTheProgramsNameQuotedOrNotAndTheBlanksAfterIt) {
  struct {
    const char* line;
    const char* want;
  } const cases[] = {
      {"quorvel.exe /autostart on", "/autostart on"},
      {"\"C:\\Program Files\\q.exe\"  /guard 1 2", "/guard 1 2"},
      {"\"C:\\a b\"c.exe\t x \"y\"", "x \"y\""},
      {"\"unclosed name x", ""},
      {"quorvel.exe", ""},
      {"quorvel.exe   ", ""},
      {"", ""},
      {"  leading", "leading"},
      // Unquoted, a byte from 0x80 ends the name and is skipped as a blank.
      {"C:\\\xb7\xe7\\q.exe on", "\\q.exe on"},
      {"\"C:\\\xb7\xe7\\q.exe\" on", "on"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_STREQ(k.want, CommandTail(k.line));
  }
}

}  // namespace
