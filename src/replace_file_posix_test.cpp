// Replacing the table, seen from outside: signals that arrive while the new table is being
// put in place, and what the new table keeps of the old one.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "replace_file.h"
#include "test_util.h"

namespace {

using Names = std::vector<std::string>;

struct stat status_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) ADD_FAILURE() << "cannot stat " << path;
  return st;
}

TEST(Replacement, ASignalDuringItEndsTheRunAfterwardsWithOneWholeTable) {
  const struct {
    int signal;
    const char* at;     // the call of the run that raises it
    rlim_t size_limit;  // below the table's size, the write fails and the old table stays
    bool new_table;
  } cases[] = {
      {SIGINT, "write", RLIM_INFINITY, true},  {SIGINT, "renameat", RLIM_INFINITY, true},
      {SIGTERM, "write", RLIM_INFINITY, true}, {SIGTERM, "renameat", RLIM_INFINITY, true},
      {SIGHUP, "write", RLIM_INFINITY, true},  {SIGHUP, "renameat", RLIM_INFINITY, true},
      {SIGQUIT, "write", RLIM_INFINITY, true}, {SIGTERM, "write", 100, false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(strsignal(c.signal)) + " at " + c.at;
    ScratchDir dir;
    const std::string old = table_for(3, "x");
    write_file(dir / "bw_x", old);
    ChildSetup setup{dir.path()};
    setup.in_child = [&c] {
      const rlimit no_core{0, 0};
      const rlimit size{c.size_limit, c.size_limit};
      if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size) != 0 ||
          setenv("LD_PRELOAD", TABMIX_SHIM, 1) != 0 || setenv("TABMIX_SHIM_AT", c.at, 1) != 0 ||
          setenv("TABMIX_SHIM_SIGNAL", std::to_string(c.signal).c_str(), 1) != 0)
        _exit(126);
    };
    const Outcome run = ::run({TABMIX_BINARY, "10", "x"}, setup);
    EXPECT_EQ(run.status, 128 + c.signal) << what << "\n" << run.err;
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << what;
    EXPECT_EQ(read_file(dir / "bw_x"), c.new_table ? table_for(10, "x") : old) << what;
  }
}

TEST(Replacement, KeepsThePermissionsAndOwnerOfAnExistingTable) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    ScratchDir dir;
    write_file(dir / "bw_x", "old");
    ASSERT_EQ(chmod((dir / "bw_x").c_str(), mode), 0);
    // Root may give the new file the old one's owner; others keep their own.
    if (geteuid() == 0) {
      ASSERT_EQ(chown((dir / "bw_x").c_str(), 65534, 65534), 0);
    }
    const struct stat before = status_of(dir / "bw_x");

    ChildSetup setup{dir.path()};
    setup.in_child = [] { umask(022); };
    EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, setup).status, 0) << std::oct << mode;
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
    const struct stat after = status_of(dir / "bw_x");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
  }
}

TEST(Replacement, RefusesAnExistingTableTheUserMayNotWrite) {
  // A read-only table, in a directory where anyone may create and rename files.
  ScratchDir bin;
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  write_file(dir / "bw_x", "old");
  ASSERT_EQ(chmod((dir / "bw_x").c_str(), 0444), 0);

  const Outcome run = ::run(unprivileged_tabmix(bin, {"10", "x"}), {dir.path()});
  expect_write_failure(run, "x", "Permission denied");
  EXPECT_EQ(dir.names(), Names{"bw_x"});
  EXPECT_EQ(read_file(dir / "bw_x"), "old");

  // Root may write any file, so it replaces this one, which stays read-only.
  if (geteuid() == 0) {
    EXPECT_EQ(run_tabmix({"10", "x"}, dir.path()).status, 0);
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
    EXPECT_EQ(status_of(dir / "bw_x").st_mode & 07777, 0444U);
  }
}

}  // namespace
