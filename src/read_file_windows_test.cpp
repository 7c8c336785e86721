// --check's reading on Windows: a file whose name differs from the one given only in case is
// read all the same, as the writer replaces it, with the same warning.

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

using Names = std::vector<std::string>;

TEST(Check, WarnsOfAFileNamedInAnotherCaseAsTheWriterDoes) {
  const struct {
    const char* existing;  // holding the table for x
    const char* name;
    const char* err;
  } cases[] = {
      {"bw_X", "x", "tabmix: warning: checking bw_X, named bw_x\n"},
      {"bw_x", "X", "tabmix: warning: checking bw_x, named bw_X\n"},
      {"bw_x", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir / c.existing, table_for(5, c.name));
    const Outcome run = run_tabmix({"--check", "5", c.name}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.names(), Names{c.existing});
  }
}

}  // namespace
