// Replacing the table, seen from outside: signals and failures that arrive while the new
// table is being put in place, names in the way, and what the new table keeps of the old one;
// and the pair of --c-source, replaced as one, under the same faults and with runs at once.
// Faults come from a shim preloaded into tabmix (tests/shim/faults.cpp).

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bw_c_source.h"
#include "bw_level.h"
#include "error_text.h"
#include "gtest/gtest.h"
#include "replace_file.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

struct stat status_of(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "cannot stat " << path;
  return st;
}

// The two ways a table is written: into an unnamed file where the system has them, and
// into a named temporary file where it has not, which the shim stands for by refusing
// unnamed files. The faults given to the shim are appended to the refusal.
const struct Way {
  const char* what;
  const char* refusal;
} ways[] = {{"unnamed file", ""}, {"named file", "tmpfile=95,"}};

// A statically linked tabmix loads no shim: the tests that need one say so and skip.
constexpr bool shim_loads = !TABMIX_BINARY_STATIC;
constexpr const char* no_shim = "tabmix is linked statically: no shim can be preloaded into it";

// A run in dir with the shim preloaded and set by shim (TABMIX_SHIM_FAIL is the way's
// refusal followed by fail), under a file size limit, without core files.
ChildSetup with_shim(const std::string& dir, const Way& way, const std::string& fail = {},
                     Environment shim = {}, rlim_t size_limit = RLIM_INFINITY) {
  shim.emplace_back("LD_PRELOAD", TABMIX_SHIM);
  shim.emplace_back("TABMIX_SHIM_FAIL", way.refusal + fail);
  ChildSetup setup{dir};
  setup.in_child = [shim, size_limit] {
    const rlimit no_core{0, 0};
    const rlimit size{size_limit, size_limit};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(126);
    for (const auto& [name, value] : shim)
      if (setenv(name.c_str(), value.c_str(), 1) != 0) _exit(126);
  };
  return setup;
}

TEST(Replacement, ASignalDuringItEndsTheRunAfterwardsWithOneWholeTable) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // Every signal whose default action ends a process, but SIGKILL and those that the
  // process's own faults raise; SIGPIPE and SIGXFSZ tabmix ignores.
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT,  SIGABRT,      SIGUSR1,   SIGUSR2,
                              SIGALRM, SIGTERM,   SIGXCPU,  SIGPROF,      SIGVTALRM, SIGIO,
                              SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGPIPE,   SIGXFSZ};
  // qemu keeps the last real-time signal of the program it runs for itself: an emulated
  // tabmix never receives it.
  if (target_command({}).empty()) signals.push_back(SIGRTMAX);
  const struct {
    const char* at;     // the call of the run that raises it
    rlim_t size_limit;  // below the table's size, the write fails and the old table stays
  } points[] = {{"write", RLIM_INFINITY}, {"renameat", RLIM_INFINITY}, {"write", 100}};
  for (const Way& way : ways) {
    for (const int signal : signals) {
      for (const auto& point : points) {
        const std::string what = std::string(way.what) + ", " + strsignal(signal) + " at " +
                                 point.at + (point.size_limit == 100 ? ", failing" : "");
        ScratchDir dir;
        const std::string old = table_for(3, "x");
        write_file(dir / "bw_x", old);
        const Outcome run = ::run({TABMIX_BINARY, "10", "x"},
                                  with_shim(dir.path(), way, "",
                                            {{"TABMIX_SHIM_AT", point.at},
                                             {"TABMIX_SHIM_SIGNAL", std::to_string(signal)}},
                                            point.size_limit));
        const bool ignored = signal == SIGPIPE || signal == SIGXFSZ;
        const bool written = point.size_limit == RLIM_INFINITY;
        EXPECT_EQ(run.status, ignored ? (written ? 0 : 255) : 128 + signal) << what << run.err;
        EXPECT_EQ(run.out, expected("trace_10")) << what;
        EXPECT_EQ(dir.names(), Names{"bw_x"}) << what;
        EXPECT_EQ(read_file(dir / "bw_x"), written ? table_for(10, "x") : old) << what;
      }
    }
  }
}

TEST(Replacement, KeepsTheSignalMaskItWasStartedWith) {
  // SIGTERM blocked and pending from the start stays so: the run ends normally.
  ScratchDir dir;
  ChildSetup setup{dir.path()};
  setup.in_child = [] {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &term, nullptr) != 0 || raise(SIGTERM) != 0) _exit(126);
  };
  const Outcome run = ::run({TABMIX_BINARY, "10", "x"}, setup);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected("trace_10"));
  EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
}

TEST(Replacement, SigkillDuringTheWriteKeepsTheOldTableAndLeavesNoUnnamedFile) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // /dev/shm is a tmpfs, where there is one this user may write in (a build chroot may have
  // a bare directory there); the default directory is on the machine's own file system.
  ScratchDir disk;
  std::vector<std::string> parents = {disk.path()};
  if (fs::is_directory("/dev/shm") && access("/dev/shm", W_OK | X_OK) == 0)
    parents.push_back("/dev/shm");
  for (const std::string& parent : parents) {
    for (const Way& way : ways) {
      const std::string what = parent + ", " + way.what;
      ScratchDir dir(parent);
      const std::string old = table_for(3, "x");
      write_file(dir / "bw_x", old);
      const Outcome run = ::run({TABMIX_BINARY, "10", "x"},
                                with_shim(dir.path(), way, "",
                                          {{"TABMIX_SHIM_AT", "write"},
                                           {"TABMIX_SHIM_SIGNAL", std::to_string(SIGKILL)}}));
      EXPECT_EQ(run.status, 128 + SIGKILL) << what;
      EXPECT_EQ(run.out, expected("trace_10")) << what;
      EXPECT_EQ(read_file(dir / "bw_x"), old) << what;
      // Of a named temporary file, nothing can keep SIGKILL from leaving the name.
      const Names names = dir.names();
      if (way.refusal[0] == '\0') {
        EXPECT_EQ(names, Names{"bw_x"}) << what;
      } else {
        ASSERT_EQ(names.size(), 2U) << what;
        EXPECT_EQ(names[0].substr(0, 8), ".tabmix.") << what;
        EXPECT_EQ(names[1], "bw_x") << what;
      }
    }
  }
}

TEST(Replacement, WritesIntoAFileOnlyItsOwnerMayReadAndNamesItWhenComplete) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  const struct {
    bool old_table;
    const char* while_written;  // the mode in octal, under umask 022
    mode_t after;
  } cases[] = {{true, "600", 0640}, {false, "644", 0644}};
  for (const Way& way : ways) {
    for (const auto& c : cases) {
      const std::string what = std::string(way.what) + (c.old_table ? ", replacing" : ", new");
      ScratchDir report;
      ScratchDir dir;
      if (c.old_table) {
        write_file(dir / "bw_x", "old");
        ASSERT_EQ(chmod((dir / "bw_x").c_str(), 0640), 0);
      }
      ChildSetup setup = with_shim(dir.path(), way, "", {{"TABMIX_SHIM_REPORT", report / "r"}});
      setup.in_child = [umask_then = setup.in_child] {
        umask(022);
        umask_then();
      };
      EXPECT_EQ(run({TABMIX_BINARY, "10", "x"}, setup).status, 0) << what;
      // Each write reports the file's mode and link count: an unnamed file has no link.
      const std::string links = way.refusal[0] == '\0' ? " 0\n" : " 1\n";
      EXPECT_EQ(read_file(report / "r"), c.while_written + links) << what;
      EXPECT_EQ(status_of(dir / "bw_x").st_mode & 07777, c.after) << what;
      EXPECT_EQ(dir.names(), Names{"bw_x"}) << what;
    }
  }
}

// The shim's setting that limits each write to most bytes; none for "".
Environment writes_of_at_most(const char* most) {
  if (most[0] == '\0') return {};
  return {{"TABMIX_SHIM_WRITE_MAX", most}};
}

// A case of faults and short writes, as its failures name it.
std::string case_name(const Way& way, const char* fail, const char* most) {
  std::string name = std::string(way.what) + ", faults '" + fail + "'";
  if (most[0] != '\0') name += std::string(", writes of at most ") + most + " bytes";
  return name;
}

TEST(Replacement, ResumesWritesThatStopShortOrAreInterrupted) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  const struct {
    const char* fail;  // a write interrupted by a handled signal fails with EINTR (4)
    const char* most;  // bytes a write writes at most, or "" for all
  } cases[] = {{"", "1"}, {"", "100"}, {"", "734"}, {"write=4:1", ""}, {"write=4:3", "100"}};
  for (const Way& way : ways) {
    for (const auto& c : cases) {
      const std::string what = case_name(way, c.fail, c.most);
      ScratchDir dir;
      write_file(dir / "bw_x", "old");
      const Outcome run = ::run({TABMIX_BINARY, "10", "x"},
                                with_shim(dir.path(), way, c.fail, writes_of_at_most(c.most)));
      EXPECT_EQ(run.status, 0) << what;
      EXPECT_EQ(run.err, "") << what;
      EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10")) << what;
      EXPECT_EQ(dir.names(), Names{"bw_x"}) << what;
    }
  }
}

TEST(Replacement, AFailingStepKeepsTheOldTableAndLeavesNothingElse) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  const struct {
    const char* fail;
    int error;
    bool unnamed_only;      // a step of the unnamed file's way alone
    const char* most = "";  // bytes a write writes at most: 0, a write that makes no progress
  } cases[] = {
      {"write=28", ENOSPC, false},   {"close=5", EIO, false},     {"fchmod=1", EPERM, false},
      {"renameat=16", EBUSY, false}, {"linkat=31", EMLINK, true}, {"linkat=28", ENOSPC, true},
      {"", EIO, false, "0"},
  };
  for (const Way& way : ways) {
    for (const auto& c : cases) {
      if (c.unnamed_only && way.refusal[0] != '\0') continue;
      const std::string what = case_name(way, c.fail, c.most);
      ScratchDir dir;
      const std::string old = table_for(3, "x");
      write_file(dir / "bw_x", old);
      const Outcome run = ::run({TABMIX_BINARY, "10", "x"},
                                with_shim(dir.path(), way, c.fail, writes_of_at_most(c.most)));
      SCOPED_TRACE(what);
      char reason[error_text_size];
      expect_write_failure(run, "x", std::string(error_text(c.error, reason)).c_str());
      EXPECT_EQ(dir.names(), Names{"bw_x"});
      EXPECT_EQ(read_file(dir / "bw_x"), old);
    }
  }
}

// Whether this system links an unnamed file by its descriptor for this process.
bool links_descriptors() {
  ScratchDir dir;
  const int fd = open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool linked = linkat(fd, "", AT_FDCWD, (dir / "probe").c_str(), AT_EMPTY_PATH) == 0;
  close(fd);
  return linked;
}

TEST(Replacement, TakesAnotherWayWhereTheSystemRefusesOne) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // How the unnamed file got its name: the quicker way, by its descriptor, wherever the
  // system allows it, else through /proc; or not at all, when the named file stood in.
  enum Link { quicker, proc, none };
  const struct {
    const char* fail;
    const char* writes;  // mode and link count at each write
    Link link;
  } cases[] = {
      {"", "600 0\n", quicker},
      // Without the privilege or the kernel to link a descriptor, the link goes through /proc.
      {"flink=2", "600 0\n", proc},
      // A temporary name taken between looking for a free one and linking it: the next one.
      {"flink=17:1", "600 0\n", quicker},
      {"flink=2,linkat=17:1", "600 0\n", proc},
      // Kernels and file systems without unnamed files refuse them in one of three ways;
      // without /proc an unnamed file cannot be named. The named file then stands in.
      {"tmpfile=95", "600 1\n", none},
      {"tmpfile=21", "600 1\n", none},
      {"tmpfile=22", "600 1\n", none},
      {"linkat=2", "600 0\n600 1\n", none},
  };
  const Link quicker_link = links_descriptors() ? quicker : proc;
  // Where /proc is not mounted (a build chroot may lack it), its way is closed too: the
  // unnamed file written, the named file stands in and is written again.
  const bool proc_mounted = fs::exists("/proc/self/fd");
  for (const auto& c : cases) {
    ScratchDir report;
    ScratchDir dir;
    write_file(dir / "bw_x", "old");
    const Outcome run = ::run(
        {TABMIX_BINARY, "10", "x"},
        with_shim(dir.path(), ways[0], c.fail,
                  {{"TABMIX_SHIM_REPORT", report / "r"}, {"TABMIX_SHIM_LINKS", report / "links"}}));
    EXPECT_EQ(run.status, 0) << c.fail << run.err;
    EXPECT_EQ(read_file(dir / "bw_x"), expected("bw_x_10")) << c.fail;
    EXPECT_EQ(dir.names(), Names{"bw_x"}) << c.fail;
    Link link = c.link == quicker ? quicker_link : c.link;
    std::string writes = c.writes;
    if (link == proc && !proc_mounted) {
      link = none;
      writes += "600 1\n";
    }
    EXPECT_EQ(read_file(report / "r"), writes) << c.fail;
    // The descriptor's number in /proc is whatever the process had free.
    std::string links = fs::exists(report / "links") ? read_file(report / "links") : "";
    links.erase(
        std::remove_if(links.begin(), links.end(), [](char d) { return d >= '0' && d <= '9'; }),
        links.end());
    EXPECT_EQ(links, link == quicker ? "descriptor\n"
                     : link == proc  ? "path /proc/self/fd/\n"
                                     : "")
        << c.fail;
  }
}

// The command line of a shell that runs script, then becomes tabmix (as the tests run it)
// with the arguments 10 x, keeping its process id.
std::vector<std::string> shell_then_tabmix(const std::string& script) {
  std::vector<std::string> argv{"sh", "-c", script + " && exec \"$@\" 10 x", "sh"};
  for (const std::string& arg : target_command({TABMIX_BINARY})) argv.push_back(arg);
  return argv;
}

TEST(Replacement, PassesOverTemporaryNamesThatAreTaken) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // The shell puts a file or a link at tabmix's first temporary name, then becomes tabmix.
  const struct {
    const char* what;
    const char* plant;
    bool link;
  } plants[] = {
      {"file", "printf planted >.tabmix.$$.0", false},
      {"symbolic link", "ln -s ../victim .tabmix.$$.0", true},
  };
  for (const Way& way : ways) {
    for (const auto& plant : plants) {
      const std::string what = std::string(way.what) + ", " + plant.what;
      ScratchDir top;
      write_file(top / "victim", "value");
      fs::create_directory(top / "dir");
      write_file(top / "dir/bw_x", "old");
      const Outcome run = ::run(shell_then_tabmix(plant.plant), with_shim(top / "dir", way));
      EXPECT_EQ(run.status, 0) << what << run.err;
      EXPECT_EQ(read_file(top / "victim"), "value") << what;
      EXPECT_EQ(read_file(top / "dir/bw_x"), expected("bw_x_10")) << what;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(top / "dir/bw_x"))) << what;
      Names names;
      for (const auto& entry : fs::directory_iterator(top / "dir"))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      ASSERT_EQ(names.size(), 2U) << what;
      EXPECT_EQ(names[1], "bw_x") << what;
      const std::string planted = top / ("dir/" + names[0]);
      EXPECT_EQ(names[0].substr(0, 8), ".tabmix.") << what;
      EXPECT_EQ(names[0].substr(names[0].size() - 2), ".0") << what;
      if (plant.link) {
        EXPECT_EQ(fs::read_symlink(planted), "../victim") << what;
      } else {
        EXPECT_EQ(read_file(planted), "planted") << what;
      }
    }
  }
}

TEST(Replacement, TellsWhatHappenedToTheFileOnlyAfterTheWholeTrace) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // Standard output and standard error as one stream, as a terminal shows them.
  const struct {
    const char* name;
    const char* fail;
    const char* messages;
  } cases[] = {
      {"a-b", "", "tabmix: warning: bw_a-b is not a valid C identifier\n"},
      {"missing/x", "",
       "tabmix: warning: bw_missing/x is not a valid C identifier\n"
       "tabmix: cannot write bw_missing/x: No such file or directory\n"},
      {"x", "write=28", "tabmix: cannot write bw_x: No space left on device\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ChildSetup setup = with_shim(dir.path(), ways[0], c.fail);
    setup.merge_err = true;
    const Outcome run = ::run({TABMIX_BINARY, "10", c.name}, setup);
    EXPECT_EQ(run.out, expected("trace_10") + c.messages) << c.name;
  }
}

TEST(Replacement, GivesTheNewTableTheOwnerAndModeOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the old files to other users";
  constexpr uid_t nobody = 65534;
  constexpr gid_t group = 4242;  // a supplementary group of the user without privileges
  const struct {
    const char* what;
    bool unprivileged;  // run as nobody, in the supplementary group
    const char* entry;  // bw_x: a "file", a "hard link" to one, a "symlink" to one, a "fifo"
    uid_t uid;          // of the file, or for a link of the file it points to
    gid_t gid;
    mode_t mode;
    uid_t new_uid;
    gid_t new_gid;
    mode_t new_mode;  // under umask 022
  } cases[] = {
      {"root, private", false, "file", nobody, nobody, 0600, nobody, nobody, 0600},
      {"root, group-readable", false, "file", nobody, group, 0640, nobody, group, 0640},
      {"root, shared", false, "file", nobody, group, 0664, nobody, group, 0664},
      {"root, set-ID", false, "file", nobody, group, 06755, nobody, group, 06755},
      {"root, hard link", false, "hard link", nobody, nobody, 0640, nobody, nobody, 0640},
      {"root, symlink", false, "symlink", nobody, nobody, 0640, 0, 0, 0644},
      {"root, fifo", false, "fifo", nobody, nobody, 0600, 0, 0, 0644},
      {"owner, set-group-ID", true, "file", nobody, group, 02775, nobody, group, 02775},
      {"owner, set-user-ID", true, "file", nobody, nobody, 04755, nobody, nobody, 04755},
      {"group member", true, "file", 0, group, 0664, nobody, group, 0664},
      {"group member, set-group-ID", true, "file", 0, group, 02775, nobody, group, 02775},
      {"other", true, "file", 0, 0, 0666, nobody, nobody, 0666},
      // The bit stays, for the group the new file has, the user's own.
      {"other, set-group-ID", true, "file", 0, 0, 02777, nobody, nobody, 02777},
      {"other, symlink", true, "symlink", 0, 0, 0666, nobody, nobody, 0644},
  };
  for (const auto& c : cases) {
    ScratchDir bin;
    ScratchDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string entry = dir / "bw_x";
    const bool link =
        std::strcmp(c.entry, "hard link") == 0 || std::strcmp(c.entry, "symlink") == 0;
    const std::string file = link ? dir / "other" : entry;
    if (std::strcmp(c.entry, "fifo") == 0) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      write_file(file, "old");
    }
    ASSERT_EQ(chown(file.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (std::strcmp(c.entry, "hard link") == 0) fs::create_hard_link(file, entry);
    if (std::strcmp(c.entry, "symlink") == 0) fs::create_symlink("other", entry);
    const struct stat before = status_of(entry);
    const struct stat other_before = status_of(file);

    ChildSetup setup{dir.path()};
    setup.in_child = [] { umask(022); };
    const auto argv = c.unprivileged ? unprivileged_tabmix(bin, {"10", "x"}, {group})
                                     : std::vector<std::string>{TABMIX_BINARY, "10", "x"};
    const Outcome run = ::run(argv, setup);
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    EXPECT_EQ(read_file(entry), expected("bw_x_10")) << c.what;
    const struct stat after = status_of(entry);
    EXPECT_TRUE(S_ISREG(after.st_mode)) << c.what;
    EXPECT_NE(after.st_ino, before.st_ino) << c.what << ": replaced, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, c.new_mode) << c.what << std::oct << " " << after.st_mode;
    EXPECT_EQ(after.st_uid, c.new_uid) << c.what;
    EXPECT_EQ(after.st_gid, c.new_gid) << c.what;
    if (file != entry) {
      // What a link led to is left as it was.
      const struct stat other = status_of(file);
      EXPECT_EQ(other.st_ino, other_before.st_ino) << c.what;
      EXPECT_EQ(other.st_mode, other_before.st_mode) << c.what;
      EXPECT_EQ(read_file(file), "old") << c.what;
    }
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

// The pair that --c-source writes for level and the name app.
struct Pair {
  std::string header, definition;
  bool operator==(const Pair& other) const {
    return header == other.header && definition == other.definition;
  }
  bool operator!=(const Pair& other) const { return !(*this == other); }
};

Pair pair_for(int level) {
  CSource source;
  source.name = "app";
  source.level = level;
  bw_derive_level(level);
  return Pair{c_header_of(source), c_definition_of(source)};
}

// The pair in dir; a file that is missing reads as "missing".
Pair pair_in(const ScratchDir& dir) {
  const auto text = [&](const char* name) {
    return fs::exists(dir / name) ? read_file(dir / name) : std::string("missing");
  };
  return {text("bw_app.h"), text("bw_app.c")};
}

void write_pair(const ScratchDir& dir, const Pair& pair) {
  write_file(dir / "bw_app.h", pair.header);
  write_file(dir / "bw_app.c", pair.definition);
}

// The level of the pair, as a test's failure shows it.
std::string level_of(const Pair& pair) {
  for (const int level : {3, 5, 7})
    if (pair == pair_for(level)) return "the level " + std::to_string(level) + " pair";
  return "a mixed or broken pair:\n" + pair.header + pair.definition;
}

const std::vector<std::string> write_pair_7 = {TABMIX_BINARY, "-q", "--c-source", "7", "app"};

// Tells whether the entry at path is the same, unchanged: its inode, and the time of its
// last change of status, which a link or a rename would move.
bool unchanged(const std::string& path, const struct stat& before) {
  const struct stat now = status_of(path);
  return now.st_ino == before.st_ino && now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
         now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

// Whether an unnamed file gets its name here, by its descriptor or through /proc. Where it
// does not, the named file stands in once the unnamed one is written, and each file takes
// two writes and two closes: faults at a call by its number then meet another file.
bool unnamed_files_are_named() { return links_descriptors() || fs::is_directory("/proc/self/fd"); }

TEST(Pair, AFailureBeforeEitherRenameLeavesTheOldPairAndNothingElse) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // The header (469 bytes) is written before the definition (843 bytes), each in one write;
  // a directory in the way of either is found before anything is renamed. An unnamed file
  // is closed as it is named, just before its rename: the header's first.
  const struct {
    const char* fail;
    rlim_t size_limit;
    const char* file;  // that the run fails for
    int error;
    bool directory = false;  // the file is a directory
  } cases[] = {
      {"write=28", RLIM_INFINITY, "bw_app.h", ENOSPC},
      {"write=28@2", RLIM_INFINITY, "bw_app.c", ENOSPC},
      {"", 600, "bw_app.c", EFBIG},
      {"close=5", RLIM_INFINITY, "bw_app.h", EIO},
      {"fchmod=1@2", RLIM_INFINITY, "bw_app.c", EPERM},
      {"", RLIM_INFINITY, "bw_app.c", EISDIR, true},
      {"", RLIM_INFINITY, "bw_app.h", EISDIR, true},
  };
  for (const Way& way : ways) {
    if (way.refusal[0] == '\0' && !unnamed_files_are_named()) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(case_name(way, c.fail, "") + ", size limit " + std::to_string(c.size_limit) +
                   (c.directory ? std::string(", ") + c.file + " a directory" : ""));
      ScratchDir dir;
      const Pair old = pair_for(3);
      write_pair(dir, old);
      if (c.directory) {
        fs::remove(dir / c.file);
        fs::create_directory(dir / c.file);
      }
      const struct stat before[] = {status_of(dir / "bw_app.h"), status_of(dir / "bw_app.c")};
      const Outcome run = ::run(write_pair_7, with_shim(dir.path(), way, c.fail, {}, c.size_limit));
      char reason[error_text_size];
      EXPECT_EQ(run.status, failed_run_status);
      EXPECT_EQ(run.err, std::string("tabmix: cannot write ") + c.file + ": " +
                             std::string(error_text(c.error, reason)) + "\n");
      EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
      EXPECT_TRUE(unchanged(dir / "bw_app.h", before[0]));
      EXPECT_TRUE(unchanged(dir / "bw_app.c", before[1]));
      if (!c.directory) {
        EXPECT_EQ(pair_in(dir), old) << level_of(pair_in(dir));
      }
    }
  }
}

TEST(Pair, ADefinitionTheUserMayNotWriteLeavesTheOldHeader) {
  ScratchDir bin;
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const Pair old = pair_for(3);
  write_pair(dir, old);
  ASSERT_EQ(chmod((dir / "bw_app.h").c_str(), 0666), 0);
  ASSERT_EQ(chmod((dir / "bw_app.c").c_str(), 0444), 0);
  const Outcome run =
      ::run(unprivileged_tabmix(bin, {"-q", "--c-source", "7", "app"}), {dir.path()});
  EXPECT_EQ(run.status, failed_run_status);
  EXPECT_EQ(run.err, "tabmix: cannot write bw_app.c: Permission denied\n");
  EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  EXPECT_EQ(pair_in(dir), old) << level_of(pair_in(dir));
}

TEST(Pair, ARenameThatFailsAfterTheFirstPutsTheFirstFileBack) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // The header is renamed into place first, its old file kept under another name until the
  // definition follows: the two names swapped in one step, or, where the file system cannot
  // (exchange fails with EINVAL, 22), the old file hard-linked first; renameat fails with
  // EBUSY (16).
  const struct {
    const char* what;
    bool old_header;
    const char* fail;
    int status;
    const char* more_err;    // after the message of the failure
    const char* header;      // "old", "new" or "missing" once the run has ended
    const char* definition;  // "old" or "new"
  } cases[] = {
      {"put back", true, "renameat=16:1@2", 255, "", "old", "old"},
      {"removed, where there was none", false, "renameat=16:1@2", 255, "", "missing", "old"},
      {"putting back fails", true, "renameat=16:2@2", 255,
       "tabmix: cannot put back the old bw_app.h: Device or resource busy\n", "new", "old"},
      {"no hard link to keep it", true, "exchange=22,hardlink=1,renameat=16:1@2", 255,
       "tabmix: cannot put back the old bw_app.h: Operation not permitted\n", "new", "old"},
      {"no hard link needed", true, "exchange=22,hardlink=1", 0, "", "new", "new"},
      {"no swap of names: a hard link", true, "exchange=22,renameat=16:1@2", 255, "", "old", "old"},
  };
  for (const Way& way : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.what);
      ScratchDir dir;
      const Pair old = pair_for(3);
      const Pair wanted = pair_for(7);
      write_pair(dir, old);
      if (!c.old_header) fs::remove(dir / "bw_app.h");
      const ino_t old_header = c.old_header ? status_of(dir / "bw_app.h").st_ino : 0;
      const Outcome run = ::run(write_pair_7, with_shim(dir.path(), way, c.fail));
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.err,
                std::string(c.status == 0 ? ""
                                          : "tabmix: cannot write bw_app.c: Device or resource "
                                            "busy\n") +
                    c.more_err);
      const std::string header = c.header;
      const Pair after = pair_in(dir);
      EXPECT_EQ(after.header, header == "old"   ? old.header
                              : header == "new" ? wanted.header
                                                : header);
      EXPECT_EQ(after.definition,
                std::string(c.definition) == "old" ? old.definition : wanted.definition);
      EXPECT_EQ(dir.names(),
                header == "missing" ? Names{"bw_app.c"} : (Names{"bw_app.c", "bw_app.h"}));
      // The very file that was there, not a copy.
      if (header == "old") {
        EXPECT_EQ(status_of(dir / "bw_app.h").st_ino, old_header);
      }
    }
  }
}

TEST(Pair, ASignalWhileItIsWrittenEndsTheRunOnceTheWholePairIsInPlace) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // While the definition is written, the header's temporary file exists; after the first
  // rename, the header is in place and the definition is not.
  for (const char* at : {"write@2", "renameat@2"}) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
      for (const Way& way : ways) {
        if (way.refusal[0] == '\0' && !unnamed_files_are_named()) continue;
        SCOPED_TRACE(std::string(way.what) + ", " + strsignal(signal) + " at " + at);
        ScratchDir dir;
        write_pair(dir, pair_for(3));
        const Outcome run = ::run(
            write_pair_7,
            with_shim(dir.path(), way, "",
                      {{"TABMIX_SHIM_AT", at}, {"TABMIX_SHIM_SIGNAL", std::to_string(signal)}}));
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(pair_in(dir), pair_for(7)) << level_of(pair_in(dir));
        EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
      }
    }
  }
}

TEST(Pair, SigkillBetweenTheRenamesLeavesWhatCheckFinds) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // Nothing holds SIGKILL back: the new header stands beside the old definition, with the
  // old header and the new definition under temporary names.
  ScratchDir dir;
  const Pair old = pair_for(3);
  write_pair(dir, old);
  const Outcome run =
      ::run(write_pair_7, with_shim(dir.path(), ways[0], "",
                                    {{"TABMIX_SHIM_AT", "renameat@2"},
                                     {"TABMIX_SHIM_SIGNAL", std::to_string(SIGKILL)}}));
  EXPECT_EQ(run.status, 128 + SIGKILL);
  const Names names = dir.names();
  ASSERT_EQ(names.size(), 4U);
  std::vector<std::string> left = {read_file(dir / names[0]), read_file(dir / names[1])};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{pair_for(7).definition, old.header}));  // sorted
  EXPECT_EQ(names[0].substr(0, 8) + names[1].substr(0, 8), ".tabmix..tabmix.");
  EXPECT_EQ(pair_in(dir), (Pair{pair_for(7).header, old.definition}));

  const Outcome check = run_tabmix({"--check", "--c-source", "7", "app"}, dir.path());
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.err,
            "tabmix: bw_app.c holds the level 3 table, not level 7; to update, run: tabmix "
            "--c-source 7 app\n");
}

TEST(Pair, RunsAtOnceEndWithOneRunsPairAndChecksNeverSeeAMixedOne) {
  // Two runs at once, of levels 5 and 7, over and over, with two checks of level 5 beside
  // them: each run ends with status 0 and one run's whole pair, and each check compares the
  // definition and the header of one pair, never the header of a run that renamed both
  // files while the check was between them. Without the lock, about one round in fifteen
  // ends with a mixed pair; a check sees one far more rarely, which the test of a held lock
  // shows for certain.
  constexpr int rounds = 300;
  int mixed = 0;
  for (int round = 0; round < rounds && mixed < 3; ++round) {
    ScratchDir dir;
    write_pair(dir, pair_for(3));
    const Child runs[] = {
        start({TABMIX_BINARY, "-q", "--c-source", "5", "app"}, {dir.path()}),
        start({TABMIX_BINARY, "--check", "--c-source", "5", "app"}, {dir.path()}),
        start({TABMIX_BINARY, "-q", "--c-source", "7", "app"}, {dir.path()}),
        start({TABMIX_BINARY, "--check", "--c-source", "5", "app"}, {dir.path()}),
    };
    std::vector<Outcome> outcomes;
    for (const Child& child : runs) outcomes.push_back(finish(child));
    for (const int writer : {0, 2}) EXPECT_EQ(outcomes[writer].status, 0) << outcomes[writer].err;
    const Pair after = pair_in(dir);
    const bool whole = after == pair_for(5) || after == pair_for(7);
    EXPECT_TRUE(whole) << level_of(after);
    mixed += whole ? 0 : 1;
    for (const int check : {1, 3}) {
      const std::string& err = outcomes[check].err;
      const std::string update = ", not level 5; to update, run: tabmix --c-source 5 app\n";
      const bool seen_whole = err == "" ||
                              err == "tabmix: bw_app.c holds the level 3 table" + update ||
                              err == "tabmix: bw_app.c holds the level 7 table" + update;
      EXPECT_TRUE(seen_whole) << err;
      mixed += seen_whole ? 0 : 1;
    }
  }
}

// Waits, a minute at most, until condition holds; tells whether it does.
bool wait_until(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Tells whether the child has ended, as the end of its standard output shows, without
// taking what it printed.
bool has_ended(const Child& child) {
  pollfd out{child.out, 0, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & POLLHUP) != 0;
}

// Writes the release file of a holder when a case ends, however it ends, so that a case
// that fails first leaves no holder waiting for ever.
class ReleaseAtEnd {
 public:
  explicit ReleaseAtEnd(std::string release) : release_(std::move(release)) {}
  ~ReleaseAtEnd() { write_file(release_, ""); }
  ReleaseAtEnd(const ReleaseAtEnd&) = delete;
  ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

 private:
  std::string release_;
};

TEST(Pair, WaitsWhileAnotherRunHoldsTheDirectorysLock) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // A small program holds the lock as a run writing the pair would. A run that writes the
  // pair, and one that checks it, wait for it before anything else, and go on once it is let
  // go; where the system gives no lock (flock fails with ENOLCK, 37), a run goes on without.
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* fail;
    bool waits;
    const char* lock;  // flock's operation: LOCK_SH 1, LOCK_EX 2, with LOCK_NB 4
  } cases[] = {
      {"writing", {"-q", "--c-source", "7", "app"}, "", true, "6"},
      {"checking", {"--check", "--c-source", "7", "app"}, "", true, "5"},
      {"no lock to be had", {"-q", "--c-source", "7", "app"}, "flock=37", false, "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    const ReleaseAtEnd release(marks / "release");
    write_pair(dir, pair_for(3));
    const Child holder =
        start(target_command({TABMIX_HOLD_LOCK, "bw_app.h", marks / "ready", marks / "release"}),
              {dir.path()});
    ASSERT_TRUE(wait_until([&] { return fs::exists(marks / "ready"); })) << "the lock is not held";

    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Child tabmix = start(
        argv, with_shim(dir.path(), ways[0], c.fail, {{"TABMIX_SHIM_LOCKS", marks / "locks"}}));
    // Until the run asks for the lock, or has ended without.
    ASSERT_TRUE(wait_until([&] { return fs::exists(marks / "locks") || has_ended(tabmix); }));
    Outcome run;
    if (c.waits) {
      // Asked for, the lock keeps the run from everything else.
      EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
      EXPECT_EQ(pair_in(dir), pair_for(3)) << level_of(pair_in(dir));
      write_file(marks / "release", "");
      run = finish(tabmix);
    } else {
      run = finish(tabmix);
      write_file(marks / "release", "");
    }
    EXPECT_EQ(finish(holder).status, 0);
    // Asked for without waiting in the call, again and again while it is held.
    const std::string locks = read_file(marks / "locks");
    const std::string ask = std::string("flock ") + c.lock + "\n";
    EXPECT_FALSE(locks.empty());
    for (std::size_t at = 0; at < locks.size(); at += ask.size())
      EXPECT_EQ(locks.substr(at, ask.size()), ask) << locks;
    const bool check = c.args[0] == "--check";
    EXPECT_EQ(run.status, check ? 3 : 0) << run.err;
    EXPECT_EQ(pair_in(dir), pair_for(check ? 3 : 7)) << level_of(pair_in(dir));
    EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  }
}

// A sanitizer's allocator is the program's own, which no shim comes before.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool shim_allocates = false;
#elif defined(__has_feature)
constexpr bool shim_allocates = !__has_feature(address_sanitizer);
#else
constexpr bool shim_allocates = true;
#endif

TEST(OutOfMemory, EachAllocationThatFailsEndsTheRunWithOneMessageAndReplacesNothing) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  if (!shim_allocates) GTEST_SKIP() << "the sanitizer's allocator takes no fault from the shim";
  // Every realloc of a run fails in turn, until a run has none left to fail: each run that
  // ran out ends in one of the ways listed, and each way is seen.
  const std::string command_line = "tabmix: cannot read the command line: Cannot allocate memory\n";
  const std::string out_of_memory = "tabmix: out of memory\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool pair;  // the directory holds the level 3 pair, else bw_x of level 3
    std::string out;
    std::vector<std::pair<int, std::string>> endings;  // status, standard error
  } cases[] = {
      {"the table",
       {"10", "x"},
       false,
       expected("trace_10"),
       {{failed_run_status, "tabmix: cannot write bw_x: Cannot allocate memory\n"}}},
      {"the pair",
       {"-q", "--c-source", "-C", ".", "--include", "a.h", "7", "app"},
       true,
       "",
       {{1, command_line},
        {failed_run_status, "tabmix: cannot write bw_app.h: Cannot allocate memory\n"}}},
      {"a check",
       {"--check", "5", "x"},
       false,
       "",
       {{1, command_line},
        {failed_run_status, "tabmix: cannot read bw_x: Cannot allocate memory\n"},
        {3, out_of_memory}}},
      {"a usage error", {"--c", "5", "x"}, false, "", {{1, command_line}, {2, out_of_memory}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Names files = c.pair ? Names{"bw_app.c", "bw_app.h"} : Names{"bw_x"};
    const auto prepare = [&](const ScratchDir& dir) {
      if (c.pair) {
        write_pair(dir, pair_for(3));
      } else {
        write_file(dir / "bw_x", table_for(3, "x"));
      }
    };
    std::vector<bool> seen(c.endings.size());
    unsigned call = 1;
    for (;; ++call) {
      SCOPED_TRACE(std::string(c.what) + ", realloc " + std::to_string(call) + " failing");
      ASSERT_LT(call, 100U) << "a run that never ends without running out";
      ScratchDir dir, report;
      prepare(dir);
      std::vector<struct stat> before;
      for (const std::string& name : files) before.push_back(status_of(dir / name));
      const Outcome run =
          ::run(argv, with_shim(dir.path(), ways[0], "realloc=12:1@" + std::to_string(call),
                                {{"TABMIX_SHIM_FAILED", report / "failed"}}));
      if (!fs::exists(report / "failed")) break;  // the run made fewer calls
      EXPECT_EQ(run.out, c.out);
      bool listed = false;
      for (std::size_t i = 0; i < c.endings.size(); ++i) {
        if (run.status != c.endings[i].first || run.err != c.endings[i].second) continue;
        listed = true;
        seen[i] = true;
      }
      EXPECT_TRUE(listed) << "status " << run.status << ", " << run.err;
      EXPECT_EQ(dir.names(), files);
      for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(unchanged(dir / files[i], before[i])) << files[i];
    }
    EXPECT_GT(call, 1U) << c.what << ": no realloc to fail";
    for (std::size_t i = 0; i < c.endings.size(); ++i)
      EXPECT_TRUE(seen[i]) << c.what << " never ended with " << c.endings[i].second;
  }
}

TEST(Pair, ARunStoppedWhileItHoldsTheLockStopsOnlyOnceItHasLetGo) {
  if (!shim_loads) GTEST_SKIP() << no_shim;
  // SIGTSTP arrives while a run holds the lock: at the writer's first rename, or once the
  // checker has read the definition. Held back, it stops the run after the lock is let go
  // of, so that a run of the other kind goes on while this one is stopped.
  const struct {
    const char* what;
    std::vector<std::string> stopped, other;
    const char* at;
    int stopped_status, other_status;
  } cases[] = {
      {"writer",
       {"-q", "--c-source", "7", "app"},
       {"--check", "--c-source", "7", "app"},
       "renameat@1",
       0,
       0},
      {"checker",
       {"--check", "--c-source", "7", "app"},
       {"-q", "--c-source", "7", "app"},
       "close@1",
       3,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_pair(dir, pair_for(3));
    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.stopped.begin(), c.stopped.end());
    ChildSetup setup =
        with_shim(dir.path(), ways[0], "",
                  {{"TABMIX_SHIM_AT", c.at}, {"TABMIX_SHIM_SIGNAL", std::to_string(SIGTSTP)}});
    // In a process group of its own, whose parent, this test, is in another of the same
    // session: a group that is not orphaned, so that the system does not discard its stop
    // signals, however the test itself was started (by a CI without job control, say).
    setup.in_child = [shim = setup.in_child] {
      (void)setpgid(0, 0);
      (void)std::signal(SIGTSTP, SIG_DFL);
      shim();
    };
    const Child stopped = start(argv, setup);
    int status = 0;
    ASSERT_EQ(waitpid(stopped.pid, &status, WUNTRACED), stopped.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended with status " << status;
    argv = {TABMIX_BINARY};
    argv.insert(argv.end(), c.other.begin(), c.other.end());
    const Child other = start(argv, {dir.path()});
    EXPECT_TRUE(wait_until([&] { return has_ended(other); })) << "the stopped run holds the lock";
    ASSERT_EQ(kill(stopped.pid, SIGCONT), 0);
    const Outcome run = finish(stopped);
    EXPECT_EQ(run.status, c.stopped_status) << run.err;
    const Outcome after = finish(other);
    EXPECT_EQ(after.status, c.other_status) << after.err;
    EXPECT_EQ(pair_in(dir), pair_for(7)) << level_of(pair_in(dir));
    EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  }
}

}  // namespace
