// --check's reading on Windows: a table that another program holds open, and a file whose
// name differs from the one given only in case, read all the same, as the writer replaces it,
// with the same warning.

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

using Names = std::vector<std::string>;

TEST(Check, ReadsATableThatAnotherProgramHoldsOpen) {
  // A compiler reading the table, or a program writing it that lets others read it: --check
  // reads it beside them, sharing what they may do to it, and tells a current table from a
  // stale one. Opened less willing to share, it would fail with a sharing violation.
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "held for writing" : "held for reading");
    ScratchDir dir;
    ScratchDir marks;
    write_file(dir / "bw_x", table_for(10, "x"));
    const Child holder = hold_open(dir / "bw_x", marks, writing);
    const Outcome current = run_tabmix({"--check", "10", "x"}, dir.path());
    const Outcome stale = run_tabmix({"--check", "5", "x"}, dir.path());
    write_file(marks / "release", "");
    EXPECT_EQ(finish(holder).status, 0);

    EXPECT_EQ(current.status, 0) << current.err;
    EXPECT_EQ(current.err, "");
    EXPECT_EQ(stale.status, 3) << stale.err;
    EXPECT_EQ(stale.err.rfind("tabmix: bw_x holds the level 10 table, not level 5", 0), 0U)
        << stale.err;
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
  }
}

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
