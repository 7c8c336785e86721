#include "bw_source.h"

#include <string>
#include <string_view>

#include "bw_level.h"
#include "gtest/gtest.h"
#include "test_util.h"
#include "text.h"

namespace {

std::string source(std::string_view name) {
  Text text;
  bw_format_source(text, name);
  EXPECT_FALSE(text.failed());
  return std::string(text.view());
}

TEST(FormatSource, WritesTheWholeArrayDefinition) {
  bw_derive_level(10);
  EXPECT_EQ(source("x"), expected("bw_x_10"));
}

TEST(FormatSource, PadsEveryEntryToFourLowerCaseDigits) {
  const u16 first[] = {0x0000, 0xffff, 0x00a1, 0x1000, 0x0abc, 0x0001};
  bw_derive_level(0);
  // Replaces six entries only: one full row of four and the start of the next.
  std::copy(std::begin(first), std::end(first), bw_new);
  const std::string text = source("t");
  EXPECT_NE(text.find("{\n\t0x0000, 0xffff, 0x00a1, 0x1000, \n\t0x0abc, 0x0001, "),
            std::string::npos)
      << text;
}

TEST(FormatSource, UsesTheNameVerbatim) {
  bw_derive_level(10);
  const std::string body = expected("bw_x_10").substr(sizeof "u16\tbw_x[84] = \n" - 1);
  for (const std::string& name :
       {std::string(), std::string("tab_1"), std::string("a-b/c d"), std::string(300, 'n')}) {
    const std::string text = source(name);
    std::string header = "u16\tbw_";
    header.append(name).append("[84] = \n");
    EXPECT_EQ(text, header + body) << name;
  }
}

TEST(SourceLevel, IsReadFromTheTableFileOfTheName) {
  const std::string table_7 = table_for(7, "x");
  const std::string head = "u16\tbw_x[84] = \n{";
  const struct {
    std::string text;
    bool found;
    std::int32_t level;
  } cases[] = {
      {table_7, true, 7},
      {table_for(-3, "x"), true, -3},
      {table_for(40000, "x"), true, 40000 - 65536},  // every 65536 levels the same table
      {table_7.substr(0, table_7.size() - 5), true, 7},
      {table_for(7, "y"), false, 0},
      {head, false, 0},
      {head + "\n\t0x12", false, 0},
      {head + "\n\t0xZZZZ, ", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t level = 0;
    EXPECT_EQ(bw_source_level("x", c.text, &level), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(level, c.level) << c.text;
    }
  }
}

TEST(IsIdentifier, AcceptsOnlyAsciiLettersDigitsAndUnderscores) {
  for (const char* name : {"", "x", "tab_1", "Z9", "_", "0123456789", "AZaz09_"})
    EXPECT_TRUE(bw_is_identifier(name)) << name;
  for (const char* name : {"a-b", "a b", "x.h", "d/x", "\xc3\xa9", "a$", "tab\n", "@", "`{"})
    EXPECT_FALSE(bw_is_identifier(name)) << name;
}

}  // namespace
