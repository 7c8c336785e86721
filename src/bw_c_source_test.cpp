/*
 * Checks the text generated for the C pair, and the reading of a level back out of such text. The
 * formatting tests fill a CSource and search or compare the resulting strings, while the last test
 * passes handwritten first lines to bw_c_source_level. The array entries come from the shared
 * bw_new, not from the CSource, so a test that looks at entries calls bw_derive_level before
 * formatting.
 */
#include "bw_c_source.h"

#include <string>
#include <vector>

#include "bw_level.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

std::string header(const CSource& source) { return c_header_of(source); }

std::string definition(const CSource& source) { return c_definition_of(source); }

TEST(FormatCSource, WritesTheHeaderAndTheDefinitionWhole) {
  CSource source;
  source.name = "app";
  source.level = 7;
  // source.level only supplies the level named in the text; this call supplies the entries, so
  // both must say 7.
  bw_derive_level(7);
  EXPECT_EQ(header(source), expected("bw_app_7.h"));
  EXPECT_EQ(definition(source), expected("bw_app_7.c"));
}

// The parentheses keep a minus sign bound to its number inside a larger expression. The lowest
// level is a subtraction because 2147483648 alone does not fit a 32-bit int. No table is derived,
// as the header shows no entries.
TEST(FormatCSource, SpellsTheMacrosInUpperCaseAndTheLevelAsAnExpression) {
  const struct {
    const char* name;
    std::int32_t level;
    const char* macros;   // the guard, the constants
    const char* comment;  // the header's first line
  } cases[] = {
      {"Tab_9z", 0,
       "#ifndef BW_TAB_9Z_H\n#define BW_TAB_9Z_H\n\n#define BW_TAB_9Z_LENGTH 84\n"
       "#define BW_TAB_9Z_LEVEL 0\n",
       "/* bw_Tab_9z.h: the level 0 table"},
      {"x", -5, "#define BW_X_LEVEL (-5)\n", "/* bw_x.h: the level -5 table"},
      {"x", 2147483647, "#define BW_X_LEVEL 2147483647\n", "/* bw_x.h: the level 2147483647 "},
      {"x", -2147483647 - 1, "#define BW_X_LEVEL (-2147483647 - 1)\n",
       "/* bw_x.h: the level -2147483648 "},
  };
  for (const auto& c : cases) {
    CSource source;
    source.name = c.name;
    source.level = c.level;
    const std::string text = header(source);
    EXPECT_NE(text.find(c.macros), std::string::npos) << c.name << c.level << "\n" << text;
    // Searching backward from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(c.comment, 0), 0U) << c.name << c.level << "\n" << text;
  }
}

TEST(FormatCSource, GivesTheElementTypeToBothAndTheIncludesToTheHeaderInTheirOrder) {
  std::vector<std::string> headers{"avr/pgmspace.h", "b.h"};
  // These pointers lead into the strings of headers, which must stay alive and unchanged until the
  // last formatting call.
  std::vector<char*> includes{headers[0].data(), headers[1].data()};
  CSource source;
  source.name = "app";
  source.element_type = "const uint16_t PROGMEM";
  source.includes = includes.data();
  source.include_count = 2;
  bw_derive_level(7);
  const std::string h = header(source);
  EXPECT_NE(h.find("#ifndef __ASSEMBLER__\n#include <stdint.h>\n#include <avr/pgmspace.h>\n"
                   "#include <b.h>\n\n#ifdef __cplusplus\n"),
            std::string::npos)
      << h;
  EXPECT_NE(h.find("\nextern const uint16_t PROGMEM bw_app[BW_APP_LENGTH];\n"), std::string::npos)
      << h;
  const std::string c = definition(source);
  // The first pair is 256 and its reciprocal, 262144 / 256 = 1024, or 0x0400.
  EXPECT_NE(c.find("\n\nconst uint16_t PROGMEM bw_app[BW_APP_LENGTH] = {\n\t0x0100, 0x0400,"),
            std::string::npos)
      << c;
}

TEST(CSourceLevel, IsReadFromTheFirstCommentAlone) {
  // Of a file that --check finds: any first line, damaged ones too, with a level word of any
  // length (the word is read into a buffer of 12 characters).
  const std::string tail = " table of tabmix, 42 pairs of a value and its reciprocal. */\n";
  // The longest level in range, -2147483648, has 11 characters, so the two words of 12 fall just
  // past it.
  const struct {
    std::string text;
    bool found;
    std::int32_t level;
  } cases[] = {
      {"/* bw_app.c: the level 7" + tail, true, 7},
      {"/* bw_app.h: the level -2147483648" + tail, true, -2147483647 - 1},
      {"/* bw_app.c: the level 2147483648" + tail, false, 0},
      {"/* bw_app.c: the level 123456789012" + tail, false, 0},
      {"/* bw_app.c: the level -12345678901" + tail, false, 0},
      {"/* bw_app.c: the level " + std::string(200, '9') + tail, false, 0},
      {"/* bw_app.c: the level 7x" + tail, false, 0},
      {"/* bw_app.c: the level " + tail, false, 0},
      {"/* bw_app.c: the level 7", false, 0},
      {"/* bw_app.c */\n/* bw_app.c: the level 7" + tail, false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t level = 0;
    EXPECT_EQ(bw_c_source_level(c.text, &level), c.found) << c.text;
    // A rejected text has no level to compare; the 0 in its row is filler.
    if (c.found) {
      EXPECT_EQ(level, c.level) << c.text;
    }
  }
}

}  // namespace
