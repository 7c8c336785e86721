/*
 * Compares what compose_message builds with whole expected strings, the escaped form of an awkward
 * name being built alongside the name itself.
 */
#include "output.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "text.h"

namespace {

TEST(Message, IsComposedWholeHoweverManyPiecesItHas) {
  // A name of dozens of ill-formed bytes and controls makes hundreds of pieces, and a long
  // one more than a Text's first block.
  std::string name, shown;
  // Each round adds one ill-formed byte and one ESC, 200 bytes in the end, and to shown what Shown
  // should make of them.
  for (int i = 0; i < 100; ++i) {
    name += "\xff\x1b";
    shown += std::string(replacement_character) + "\\x1b";
  }
  const std::string long_name(2000, 'n');
  const struct {
    // Views, some into name and long_name, which must therefore outlive the table.
    std::vector<std::string_view> parts;
    std::string_view trailer;
    std::string written;
  } cases[] = {
      {{}, {}, "tabmix: \n"},
      {{"cannot write bw_", name, ": ", "Is a directory"},
       {},
       "tabmix: cannot write bw_" + shown + ": Is a directory\n"},
      {{"--foo", ": ", "unknown option"},
       "Try 'tabmix --help' for more information.\n",
       "tabmix: --foo: unknown option\nTry 'tabmix --help' for more information.\n"},
      {{"warning: bw_", long_name, name, " is not a valid C identifier"},
       {},
       "tabmix: warning: bw_" + long_name + shown + " is not a valid C identifier\n"},
  };
  for (const auto& c : cases) {
    Text message;
    // An initializer_list cannot be made from a vector, so each count of parts has its own call;
    // default reads four, and a row of another count needs a new case.
    switch (c.parts.size()) {
      case 0:
        compose_message(message, {}, c.trailer);
        break;
      case 3:
        compose_message(message, {c.parts[0], c.parts[1], c.parts[2]}, c.trailer);
        break;
      default:
        compose_message(message, {c.parts[0], c.parts[1], c.parts[2], c.parts[3]}, c.trailer);
        break;
    }
    EXPECT_FALSE(message.failed());
    EXPECT_EQ(message.view(), c.written);
  }
}

}  // namespace
