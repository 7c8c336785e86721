// Replacing the table, seen from outside: signals and failures that arrive while the new
// table is being put in place, names in the way, and what the new table keeps of the old one.
// Faults come from a shim preloaded into tabmix (tests/shim/faults.cpp).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
