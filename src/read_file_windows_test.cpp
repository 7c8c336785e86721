// Reading a table on Windows while another program has it open, as --check does.

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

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

}  // namespace
