// --check's reading on POSIX systems: nothing but a regular file is opened, and the user's own
// files keep their access time.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A statically linked tabmix loads no shim.
constexpr bool shim_loads = !TABMIX_BINARY_STATIC;

// Whether the opens that the shim reported in report (tests/shim/faults.cpp), if any, are
// all of regular files and directories.
bool opens_only_files(const std::string& report) {
  if (!fs::exists(report)) return true;
  std::istringstream lines(read_file(report));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("regular ", 0) != 0 && line.rfind("directory ", 0) != 0) return false;
  return true;
}

TEST(Check, OpensNothingButARegularFile) {
  // Opened, a fifo waits for a writer, or hands over what a writer put in; a device may do
  // anything (a tape rewinds), and /dev/zero never ends. The shim (tests/shim/faults.cpp)
  // reports what the run opens.
  const struct {
    const char* what;
    const char* file;
    Names args;
  } cases[] = {
      {"fifo", "bw_x", {"--check", "5", "x"}},
      {"fifo with a writer", "bw_x", {"--check", "5", "x"}},
      {"/dev/zero", "bw_x", {"--check", "5", "x"}},
      {"directory", "bw_x", {"--check", "5", "x"}},
      {"fifo", "bw_app.c", {"--check", "--c-source", "7", "app"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.file);
    ScratchDir dir;
    const std::string what = c.what;
    const std::string file = dir / c.file;
    int writer = -1;
    if (what == "directory") {
      fs::create_directory(file);
    } else if (what == "/dev/zero") {
      fs::create_symlink("/dev/zero", file);
    } else {
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
      if (what == "fifo with a writer") {
        writer = open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, "data", 4), 4);
      }
    }
    ScratchDir marks;
    ChildSetup setup{dir.path()};
    if (shim_loads) {
      setup.in_child = [opens = marks / "opens"] {
        if (setenv("LD_PRELOAD", TABMIX_SHIM, 1) != 0 ||
            setenv("TABMIX_SHIM_OPENS", opens.c_str(), 1) != 0)
          _exit(126);
      };
    }
    std::vector<std::string> argv{TABMIX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Outcome run = ::run(argv, setup);
    if (shim_loads) {
      EXPECT_TRUE(opens_only_files(marks / "opens")) << read_file(marks / "opens");
    }
    EXPECT_EQ(run.status, failed_run_status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("tabmix: ") + c.file + " is not a regular file\n");
    if (writer >= 0) {
      char data[8] = {};
      EXPECT_EQ(read(writer, data, sizeof data), 4) << "what the writer put in was taken";
      close(writer);
    }
  }

  // What a symbolic link leads to is read.
  ScratchDir dir;
  write_file(dir / "table", table_for(5, "x"));
  fs::create_symlink("table", dir / "bw_x");
  EXPECT_EQ(run_tabmix({"--check", "5", "x"}, dir.path()).status, 0);
}

TEST(Check, OpensNothingButARegularFileWhateverTakesItsName) {
  if (!shim_loads) GTEST_SKIP() << "tabmix is linked statically: no shim can be preloaded into it";
  // Just before each of the first opens of a run, the shim renames a symbolic link to
  // /dev/null, or a device node of its own where the user may make one (root), onto the
  // file that is checked: what the run found there, or what it opens then, is never opened
  // for reading unless it is the regular file.
  const struct {
    Names args;
    const char* file;
  } cases[] = {
      {{"--check", "5", "x"}, "bw_x"},
      {{"--check", "--c-source", "7", "app"}, "bw_app.c"},
  };
  for (const auto& c : cases) {
    for (const bool node : {false, true}) {
      for (int open = 1; open <= 4; ++open) {
        SCOPED_TRACE(std::string(c.file) + " replaced by a " + (node ? "device node" : "link") +
                     " before open " + std::to_string(open));
        ScratchDir dir;
        ASSERT_EQ(run_tabmix({"-q", "5", "x"}, dir.path()).status, 0);
        ASSERT_EQ(run_tabmix({"-q", "--c-source", "7", "app"}, dir.path()).status, 0);
        if (!node) {
          fs::create_symlink("/dev/null", dir / "device");
        } else if (mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          break;  // no right to make a node: links only (1, 3 are /dev/null's numbers)
        }
        ScratchDir marks;
        ChildSetup setup{dir.path()};
        const std::string swap = dir / "device" + ":" + (dir / c.file) + "@" + std::to_string(open);
        setup.in_child = [opens = marks / "opens", swap] {
          if (setenv("LD_PRELOAD", TABMIX_SHIM, 1) != 0 ||
              setenv("TABMIX_SHIM_OPENS", opens.c_str(), 1) != 0 ||
              setenv("TABMIX_SHIM_SWAP", swap.c_str(), 1) != 0)
            _exit(126);
        };
        std::vector<std::string> argv{TABMIX_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Outcome run = ::run(argv, setup);
        EXPECT_TRUE(opens_only_files(marks / "opens")) << read_file(marks / "opens");
        // Replaced once it was opened, it was read and found current.
        if (run.status == 0) {
          EXPECT_TRUE(fs::exists(marks / "opens")) << "the shim reports no open";
        } else {
          EXPECT_EQ(run.status, failed_run_status);
          EXPECT_EQ(run.err, std::string("tabmix: ") + c.file + " is not a regular file\n");
        }
      }
    }
  }
}

// The access time of the file at path.
timespec access_time(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) ADD_FAILURE() << "cannot stat " << path;
  return st.st_atim;
}

bool operator==(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST(Check, LeavesTheAccessTimeOfTheUsersOwnFilesAlone) {
  // Accessed before it was modified, a file has its access time updated by the next read,
  // on file systems that keep access times at all (relatime, the default).
  constexpr std::time_t day = 86400;
  const timespec accessed{std::time(nullptr) - 2 * day, 0};
  const timespec times[] = {accessed, {std::time(nullptr) - day, 0}};
  const auto age = [&](const std::string& path) {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  {
    ScratchDir probe;
    write_file(probe / "file", "text");
    age(probe / "file");
    (void)read_file(probe / "file");
    if (access_time(probe / "file") == accessed)
      GTEST_SKIP() << "this file system keeps no access times of reads";
  }
  const struct {
    Names args;
    Names files;
  } cases[] = {
      {{"--check", "5", "x"}, {"bw_x"}},
      {{"--check", "--c-source", "7", "app"}, {"bw_app.c", "bw_app.h"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_EQ(run_tabmix({"-q", "5", "x"}, dir.path()).status, 0);
    ASSERT_EQ(run_tabmix({"-q", "--c-source", "7", "app"}, dir.path()).status, 0);
    for (const std::string& file : c.files) age(dir / file);
    EXPECT_EQ(run_tabmix(c.args, dir.path()).status, 0) << testing::PrintToString(c.args);
    for (const std::string& file : c.files)
      EXPECT_TRUE(access_time(dir / file) == accessed) << file;
  }
}

TEST(Check, ReadsAFileOfAnotherUserAsAnyReadWould) {
  // Linux refuses O_NOATIME for another user's file: it is opened without.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run tabmix as another user";
  ScratchDir bin;
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  write_file(dir / "bw_x", table_for(5, "x"));
  ASSERT_EQ(chmod((dir / "bw_x").c_str(), 0644), 0);
  const Outcome run = ::run(unprivileged_tabmix(bin, {"--check", "5", "x"}), {dir.path()});
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
