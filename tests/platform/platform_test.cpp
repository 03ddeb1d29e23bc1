// The test platform itself: the texts of the program only make sense where
// the ANSI code page is 936 and the literals were compiled to it.
#include <windows.h>

#include <gtest/gtest.h>

TEST(Platform, AnsiCodePageIs936) { EXPECT_EQ(936u, GetACP()); }

TEST(Platform, LiteralsAreCodePage936) {
  const char degree[] = "58℃";
  ASSERT_EQ(5u, sizeof degree);
  EXPECT_EQ('\xA1', degree[2]);
  EXPECT_EQ('\xE6', degree[3]);
}
