// Replacing the table on Windows when the system refuses or fails: a move refused while
// another program holds the table, a file system that takes no delete-on-close mark, a file
// in the way at a temporary name, and what the run asks of the system for itself; and the
// pair of --c-source, replaced as one, under the same faults and while another run holds its
// directory's lock, or held it until it was killed. The faults come from tabmix_faults, tabmix
// with its system calls led through fakes (tests/windows/faults.cpp), which also answer as
// Windows does where wine does not.

#include <windows.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bw_c_source.h"
#include "bw_level.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

using Names = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

// Puts settings into this process's environment, which the processes it starts inherit,
// for as long as it lives.
class Environment {
 public:
  explicit Environment(Settings settings) : settings_(std::move(settings)) {
    for (const auto& [name, value] : settings_)
      EXPECT_NE(SetEnvironmentVariableA(name.c_str(), value.c_str()), 0) << name;
  }
  ~Environment() {
    for (const auto& setting : settings_)
      (void)SetEnvironmentVariableA(setting.first.c_str(), nullptr);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  Settings settings_;
};

// Starts tabmix_faults with args in dir, with settings in its environment and its report, if
// any, in the file report.
Child start_with_faults(const std::vector<std::string>& args, const std::string& dir,
                        Settings settings, const std::string& report) {
  write_file(report, "");
  settings.emplace_back("TABMIX_FAULT_REPORT", report);
  const Environment environment(std::move(settings));
  std::vector<std::string> argv = {TABMIX_FAULTS_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return start(argv, {dir});
}

// Runs tabmix_faults as start_with_faults starts it, to its end.
Outcome run_with_faults(const std::vector<std::string>& args, const std::string& dir,
                        Settings settings, const std::string& report) {
  return finish(start_with_faults(args, dir, std::move(settings), report));
}

// What follows "<call> " on each line of the report that is about call.
std::vector<std::string> reported(const std::string& report, const std::string& call) {
  std::vector<std::string> values;
  std::istringstream text(read_file(report));
  for (std::string line; std::getline(text, line);)
    if (line.compare(0, call.size() + 1, call + " ") == 0)
      values.push_back(line.substr(call.size() + 1));
  return values;
}

// Waits until the report holds the line, a minute at most, or the child has ended without
// it; tells whether it holds it.
bool wait_for_report(const std::string& report, const std::string& line, const Child& child) {
  for (int i = 0; i < 6000; ++i) {
    const bool ended = WaitForSingleObject(static_cast<HANDLE>(child.process), 0) != WAIT_TIMEOUT;
    std::istringstream text(read_file(report));
    for (std::string got; std::getline(text, got);)
      if (got == line) return true;
    if (ended) return false;
    Sleep(10);
  }
  return false;
}

// Checks that a run at level 10 with the name x wrote its table into dir or, given the
// reason, failed for it and left the old table there.
void expect_table(const Outcome& run, const ScratchDir& dir, const char* reason,
                  const std::string& old) {
  if (reason == nullptr) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
  } else {
    expect_write_failure(run, "x", reason);
    EXPECT_EQ(read_file(dir / "bw_x"), old);
  }
}

TEST(RefusedMove, IsRetriedForAboutASecondWhenTheTableIsHeld) {
  // Windows refuses to replace a file that another process holds open, with a sharing
  // violation or, often, access denied. Other errors count at once. The program's clock
  // counts only the time it sleeps, so that a busy machine makes no difference.
  const struct {
    const char* what;
    const char* faults;
    const char* reason;  // of the failure; nullptr for a run that writes the table
    int moves;           // calls of MoveFileExW; -1 for as many as about a second takes
  } cases[] = {
      // The delete mark lifted first: Windows moves no file that is marked to be deleted.
      {"no fault", "", nullptr, 1},
      {"access denied, three times", "MoveFileExW=5:3", nullptr, 4},
      {"a sharing violation, three times", "MoveFileExW=32:3", nullptr, 4},
      {"access denied, always", "MoveFileExW=5", "Permission denied", -1},
      {"a sharing violation, always", "MoveFileExW=32", "Permission denied", -1},
      {"a write-protected disk", "MoveFileExW=19", "Permission denied", 1},
      // The marked file would never move, or, on wine, go with its handle once moved.
      {"the delete mark not lifted", "SetFileInformationByHandle=87@2", "Invalid argument", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    const std::string old = table_for(3, "x");
    write_file(dir / "bw_x", old);
    const Outcome run = run_with_faults({"10", "x"}, dir.path(),
                                        {{"TABMIX_FAULTS", c.faults}, {"TABMIX_FAULT_CLOCK", "1"}},
                                        marks / "report");
    expect_table(run, dir, c.reason, old);
    EXPECT_EQ(dir.names(), Names{"bw_x"});

    const std::vector<std::string> moves = reported(marks / "report", "MoveFileExW");
    if (c.moves >= 0) {
      EXPECT_EQ(moves.size(), static_cast<std::size_t>(c.moves));
    } else {
      // From the first attempt to the last, on the program's clock.
      ASSERT_GE(moves.size(), 2U);
      const unsigned long long waited = std::stoull(moves.back()) - std::stoull(moves.front());
      EXPECT_GE(waited, 900U);
      EXPECT_LE(waited, 5000U);
    }
  }
}

TEST(RefusedMove, KeepsTheDeleteMarkWhileTheTableIsHeld) {
  // Lifted only for a move that can succeed: a run killed while it waits for the table to
  // be let go must leave no temporary file. The table is held by another process from
  // before the run to its end.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    ScratchDir dir;
    ScratchDir marks;
    const std::string old = table_for(3, "x");
    write_file(dir / "bw_x", old);
    Child holder;
    if (held) holder = hold_open(dir / "bw_x", marks);
    const Outcome run =
        run_with_faults({"10", "x"}, dir.path(), {{"TABMIX_FAULT_CLOCK", "1"}}, marks / "report");
    if (held) {
      write_file(marks / "release", "");
      EXPECT_EQ(finish(holder).status, 0);
    }
    expect_table(run, dir, held ? "Permission denied" : nullptr, old);
    EXPECT_EQ(dir.names(), Names{"bw_x"});
    // Marked when created; then lifted for the move, or marked again for the failure.
    EXPECT_EQ(reported(marks / "report", "SetFileInformationByHandle"),
              held ? (Names{"1", "1"}) : (Names{"1", "0"}));
  }
}

TEST(Replacement, AConsoleClosedDuringItEndsTheRunOnceTheTableIsInPlace) {
  // The event arrives while the temporary file waits to be moved. Ctrl-C and Ctrl-Break are
  // held back until the table is in place; for closing the console, logging off and
  // shutting down, which end the process when their handler returns, the handler waits for
  // that, longer than the move is kept waiting here.
  const struct {
    const char* what;
    const char* event;
  } cases[] = {
      {"Ctrl-C", "0"}, {"Ctrl-Break", "1"}, {"close", "2"}, {"logoff", "5"}, {"shutdown", "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    write_file(dir / "bw_x", "old");
    const Outcome run = run_with_faults({"10", "x"}, dir.path(), {{"TABMIX_FAULT_EVENT", c.event}},
                                        marks / "report");
    EXPECT_EQ(static_cast<DWORD>(run.status), static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << run.err;
    EXPECT_EQ(read_file(dir / "bw_x"), table_for(10, "x"));
    EXPECT_EQ(dir.names(), Names{"bw_x"});
  }
}

TEST(Replacement, LeavesNoTemporaryFileWhereTheDeleteMarkIsRefused) {
  // Without the mark, a run still writes the table, and a failed one removes its temporary
  // file by name.
  const struct {
    const char* faults;
    const char* written;  // the most a write of the table writes; nullptr for all
    const char* reason;   // of the failure; nullptr for a run that writes the table
  } cases[] = {
      {"", nullptr, nullptr},
      {"WriteFile=112", nullptr, "No space left on device"},
      // Short writes go on where they stopped; a write of nothing, without an error, ends.
      {"", "100", nullptr},
      {"", "0", "Input/output error"},
      {"MoveFileExW=19", nullptr, "Permission denied"},
      {"SetSecurityInfo=5", nullptr, "Permission denied"},
      // What FAT, exFAT and some shares answer: they keep no access control list.
      {"SetSecurityInfo=1", nullptr, nullptr},
      {"SetSecurityInfo=50", nullptr, nullptr},
  };
  for (const char* mark : {"", "SetFileInformationByHandle=50,"}) {
    for (const auto& c : cases) {
      const std::string faults = mark + std::string(c.faults);
      SCOPED_TRACE(faults + (c.written != nullptr ? std::string(", written ") + c.written : ""));
      ScratchDir dir;
      ScratchDir marks;
      write_file(dir / "bw_x", "old");
      Settings settings = {{"TABMIX_FAULTS", faults}};
      if (c.written != nullptr) settings.emplace_back("TABMIX_FAULT_WRITTEN", c.written);
      const Outcome run = run_with_faults({"10", "x"}, dir.path(), settings, marks / "report");
      expect_table(run, dir, c.reason, "old");
      EXPECT_EQ(dir.names(), Names{"bw_x"});
      // Given the old table's list, so that the faults of SetSecurityInfo apply.
      EXPECT_EQ(reported(marks / "report", "SetSecurityInfo").size(), 1U);
    }
  }
}

TEST(TemporaryName, AFileAlreadyThereIsNeverOpened) {
  // The run's process ID is 4242, so its temporary names are .tabmix.4242.<n>.
  const struct {
    int planted;         // files at the first temporary names
    const char* reason;  // of the failure; nullptr for a run that writes the table
  } cases[] = {{2, nullptr}, {100, "File exists"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planted);
    ScratchDir dir;
    ScratchDir marks;
    Names names = {"bw_x"};
    for (int n = 0; n < c.planted; ++n) {
      names.push_back(".tabmix.4242." + std::to_string(n));
      write_file(dir / names.back(), "planted");
    }
    std::sort(names.begin(), names.end());
    write_file(dir / "bw_x", "old");

    const Outcome run =
        run_with_faults({"10", "x"}, dir.path(), {{"TABMIX_FAULT_PID", "4242"}}, marks / "report");
    expect_table(run, dir, c.reason, "old");
    EXPECT_EQ(dir.names(), names);
    for (int n = 0; n < c.planted; ++n)
      EXPECT_EQ(read_file(dir / (".tabmix.4242." + std::to_string(n))), "planted") << n;
  }
}

TEST(Replacement, GivesTheNewTableTheInheritanceOfTheOldOnesList) {
  // A list protected from inheritance stays so, and one that inherits goes on inheriting.
  // Windows keeps that state with a file's list; wine does not, so the fakes say what the old
  // table's is and report what the new one is given. A new table keeps what it inherits.
  const struct {
    const char* what;
    bool old_table;
    bool is_protected;
    Names given;  // what of a list the new table is given, as SECURITY_INFORMATION flags
  } cases[] = {
      {"protected", true, true, {"80000004"}},
      {"inheriting", true, false, {"20000004"}},
      {"no old table", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    if (c.old_table) write_file(dir / "bw_x", "old");
    Settings settings;
    if (c.is_protected) settings.emplace_back("TABMIX_FAULT_PROTECTED", "1");

    const Outcome run = run_with_faults({"10", "x"}, dir.path(), settings, marks / "report");
    expect_table(run, dir, nullptr, "");
    EXPECT_EQ(reported(marks / "report", "SetSecurityInfo"), c.given);
  }
}

TEST(Process, ShowsNoDialogBoxForADriveError) {
  // Not inherited from here: this process has the system's default.
  (void)SetErrorMode(0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"10", "x"}}) {
    SCOPED_TRACE(args.size());
    ScratchDir dir;
    ScratchDir marks;
    EXPECT_EQ(run_with_faults(args, dir.path(), {}, marks / "report").status, 0);
    const std::vector<std::string> modes = reported(marks / "report", "error mode");
    ASSERT_EQ(modes.size(), 1U);
    const unsigned long mode = std::stoul(modes[0]);
    EXPECT_EQ(mode & SEM_FAILCRITICALERRORS, SEM_FAILCRITICALERRORS);
    EXPECT_EQ(mode & SEM_NOOPENFILEERRORBOX, SEM_NOOPENFILEERRORBOX);
  }
}

// The pair that --c-source writes for level and the name app: the header, then the
// definition.
Names pair_for(int level) {
  CSource source;
  source.name = "app";
  source.level = level;
  bw_derive_level(level);
  return Names{c_header_of(source), c_definition_of(source)};
}

// The pair in dir; a file that is missing reads as "missing".
Names pair_in(const ScratchDir& dir) {
  Names pair;
  for (const char* name : {"bw_app.h", "bw_app.c"}) {
    const bool there = GetFileAttributesA((dir / name).c_str()) != INVALID_FILE_ATTRIBUTES;
    pair.push_back(there ? read_file(dir / name) : "missing");
  }
  return pair;
}

void write_pair(const ScratchDir& dir, const Names& pair) {
  write_file(dir / "bw_app.h", pair[0]);
  write_file(dir / "bw_app.c", pair[1]);
}

const std::vector<std::string> pair_7 = {"-q", "--c-source", "7", "app"};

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

TEST(Pair, AMoveThatFailsAfterTheFirstPutsTheHeaderBack) {
  // The header is moved into place first, its old file kept under another name, a hard
  // link, until the definition follows. A write-protected disk (ERROR_WRITE_PROTECT, 19)
  // refuses a move at once; FAT makes no hard links (ERROR_INVALID_FUNCTION, 1).
  const struct {
    const char* what;
    bool old_header;
    const char* faults;
    const char* err;
    const char* header;  // "old", "new" or "missing" once the run has ended
  } cases[] = {
      {"put back", true, "MoveFileExW=19:1@2", "", "old"},
      {"removed, where there was none", false, "MoveFileExW=19:1@2", "", "missing"},
      {"putting back fails", true, "MoveFileExW=19:2@2",
       "tabmix: cannot put back the old bw_app.h: Permission denied\n", "new"},
      {"no hard link to keep it", true, "CreateHardLinkW=1,MoveFileExW=19:1@2",
       "tabmix: cannot put back the old bw_app.h: Operation not permitted\n", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    const Names old = pair_for(3);
    write_pair(dir, old);
    if (!c.old_header) {
      ASSERT_NE(DeleteFileA((dir / "bw_app.h").c_str()), 0);
    }
    const Outcome run =
        run_with_faults(pair_7, dir.path(), {{"TABMIX_FAULTS", c.faults}}, marks / "report");
    EXPECT_EQ(run.status, failed_run_status);
    EXPECT_EQ(run.err, std::string("tabmix: cannot write bw_app.c: Permission denied\n") + c.err);
    const std::string header = c.header;
    EXPECT_EQ(pair_in(dir), (Names{header == "old"   ? old[0]
                                   : header == "new" ? pair_for(7)[0]
                                                     : header,
                                   old[1]}));
    EXPECT_EQ(dir.names(),
              header == "missing" ? Names{"bw_app.c"} : (Names{"bw_app.c", "bw_app.h"}));
  }
}

TEST(Pair, ADefinitionHeldOpenIsWaitedForAndThenTheHeaderPutBack) {
  // Held for longer than the run waits (its clock counts only the time it sleeps), the
  // definition cannot be replaced: the header, already in place, goes back.
  ScratchDir dir;
  ScratchDir marks;
  const ReleaseAtEnd release(marks / "release");
  const Names old = pair_for(3);
  write_pair(dir, old);
  const Child holder = hold_open(dir / "bw_app.c", marks);
  const Outcome run =
      run_with_faults(pair_7, dir.path(), {{"TABMIX_FAULT_CLOCK", "1"}}, marks / "report");
  write_file(marks / "release", "");
  EXPECT_EQ(finish(holder).status, 0);
  EXPECT_EQ(run.status, failed_run_status);
  EXPECT_EQ(run.err, "tabmix: cannot write bw_app.c: Permission denied\n");
  EXPECT_EQ(pair_in(dir), old);
  EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  EXPECT_EQ(reported(marks / "report", "CreateHardLinkW").size(), 1U);
}

TEST(Pair, AConsoleEventBetweenTheMovesEndsTheRunOnceThePairIsInPlace) {
  // The event arrives as the header is about to be moved, with the definition complete
  // beside it (@1), or as the definition is, with the header in place (@2).
  for (const char* event : {"0@1", "0@2", "1@1", "1@2", "2@1", "2@2"}) {
    SCOPED_TRACE(event);
    ScratchDir dir;
    ScratchDir marks;
    write_pair(dir, pair_for(3));
    const Outcome run =
        run_with_faults(pair_7, dir.path(), {{"TABMIX_FAULT_EVENT", event}}, marks / "report");
    EXPECT_EQ(static_cast<DWORD>(run.status), static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << run.err;
    EXPECT_EQ(pair_in(dir), pair_for(7));
    EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  }
}

TEST(Pair, WaitsWhileAnotherRunHoldsTheDirectorysLock) {
  // A small program holds the lock, a named mutex, as a run writing the pair would. A run
  // that writes the pair, and one that checks it, wait for it before anything else, and go
  // on once it is let go; where the system gives no mutex, a run goes on without.
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* faults;
    bool waits;
  } cases[] = {
      {"writing", pair_7, "", true},
      {"checking", {"--check", "--c-source", "7", "app"}, "", true},
      {"no lock to be had", pair_7, "CreateMutexW=5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir marks;
    const ReleaseAtEnd release(marks / "release");
    write_pair(dir, pair_for(3));
    const Child holder =
        start({TABMIX_HOLD_LOCK, "bw_app.h", marks / "ready", marks / "release"}, {dir.path()});
    ASSERT_TRUE(wait_for_file(marks / "ready")) << "the lock is not held";
    write_file(marks / "report", "");
    Child tabmix;
    {
      const Environment environment(
          {{"TABMIX_FAULTS", c.faults}, {"TABMIX_FAULT_REPORT", marks / "report"}});
      std::vector<std::string> argv = {TABMIX_FAULTS_BINARY};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      tabmix = start(argv, {dir.path()});
    }
    Outcome run;
    if (c.waits) {
      // Asked for, the lock keeps the run from everything else.
      // Until the run asks for it, or has ended without.
      const auto process = static_cast<HANDLE>(tabmix.process);
      for (int i = 0; i < 6000 && reported(marks / "report", "CreateMutexW").empty() &&
                      WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
           ++i)
        Sleep(10);
      EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
      EXPECT_EQ(pair_in(dir), pair_for(3));
      write_file(marks / "release", "");
      run = finish(tabmix);
    } else {
      run = finish(tabmix);
      write_file(marks / "release", "");
    }
    EXPECT_EQ(finish(holder).status, 0);
    const bool check = c.args[0] == "--check";
    EXPECT_EQ(run.status, check ? 3 : 0) << run.err;
    EXPECT_EQ(pair_in(dir), pair_for(check ? 3 : 7));
    EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
  }
}

TEST(Pair, AnAbandonedLockIsHeldByTheRunThatTakesItAndWaitedForByTheNext) {
  // A run killed while it holds the directory's lock leaves its mutex abandoned: the system
  // gives it to the run that waits for it, which then holds the lock as any other, and the run
  // after waits in turn. Each of the first two keeps the lock until the release file exists
  // (TABMIX_FAULT_HOLD), the first until it is killed.
  ScratchDir dir;
  ScratchDir marks;
  const ReleaseAtEnd release(marks / "release");
  const Settings hold{{"TABMIX_FAULT_HOLD", marks / "release"}};
  write_pair(dir, pair_for(3));
  const Child killed = start_with_faults(pair_7, dir.path(), hold, marks / "killed");
  ASSERT_TRUE(wait_for_report(marks / "killed", "WaitForSingleObject 0", killed));
  const Child next =
      start_with_faults({"-q", "--c-source", "5", "app"}, dir.path(), hold, marks / "next");
  ASSERT_TRUE(wait_for_report(marks / "next", "WaitForSingleObject asked", next));
  ASSERT_NE(TerminateProcess(static_cast<HANDLE>(killed.process), 9), 0);
  EXPECT_EQ(finish(killed).status, 9);
  ASSERT_TRUE(wait_for_report(marks / "next", "WaitForSingleObject 128", next))  // abandoned
      << read_file(marks / "next");

  const Child after = start_with_faults(pair_7, dir.path(), {}, marks / "after");
  ASSERT_TRUE(wait_for_report(marks / "after", "WaitForSingleObject asked", after));
  // Still waiting while the run before holds the lock.
  EXPECT_EQ(reported(marks / "after", "WaitForSingleObject"), Names{"asked"});
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(after.process), 0), WAIT_TIMEOUT);
  EXPECT_EQ(pair_in(dir), pair_for(3));
  write_file(marks / "release", "");
  const Outcome ran_next = finish(next);
  EXPECT_EQ(ran_next.status, 0) << ran_next.err;
  const Outcome ran_after = finish(after);
  EXPECT_EQ(ran_after.status, 0) << ran_after.err;
  EXPECT_EQ(reported(marks / "after", "WaitForSingleObject"), (Names{"asked", "0"}));
  EXPECT_EQ(pair_in(dir), pair_for(7));
  EXPECT_EQ(dir.names(), (Names{"bw_app.c", "bw_app.h"}));
}

}  // namespace
