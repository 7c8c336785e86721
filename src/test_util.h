// Support for the tests: scratch directories, files, and running programs as processes.

#ifndef TABMIX_TEST_UTIL_H_
#define TABMIX_TEST_UTIL_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bw_c_source.h"

/// A new empty directory under $TMPDIR (or /tmp), removed with its contents on destruction.
class ScratchDir {
 public:
  ScratchDir();
  /// A new empty directory in parent.
  explicit ScratchDir(const std::string& parent);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  /// path() + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  /// The names in the directory, sorted.
  std::vector<std::string> names() const { return names_in(path_); }
  /// The names in the directory at path, sorted.
  static std::vector<std::string> names_in(const std::string& path);

 private:
  std::string path_;
};

/// The whole content of a file; fails the current test when it cannot be read.
std::string read_file(const std::string& path);
/// Writes content to path, replacing it.
void write_file(const std::string& path, const std::string& content);

/// How a finished process ended and what it printed.
struct Outcome {
  int status = -1;  ///< the exit status (on POSIX, 128 + the signal that ended it)
  std::string out;  ///< standard output
  std::string err;  ///< standard error
};

/// The status of a run that failed to write its table (-1) as the system reports it: its
/// low byte, 255, on POSIX; -1 itself on Windows.
extern const int failed_run_status;

// What a child process is and what may be done to it before it runs differ between systems.
#ifdef _WIN32
/// Settings of a child process.
struct ChildSetup {
  // Implicit, so that a directory alone can stand for a setup.
  ChildSetup(std::string working_dir = {}) : dir(std::move(working_dir)) {}
  std::string dir;            ///< working directory
  bool close_stdout = false;  ///< start with no standard output
};

/// A started process; finish() waits for it and closes the handles.
struct Child {
  void* process = nullptr;  ///< the process handle
  void* out = nullptr;      ///< read end of the child's standard output
  void* err = nullptr;      ///< read end of the child's standard error
};

/// Waits for path to exist, a minute at most; tells whether it does.
bool wait_for_file(const std::string& path);
/// Starts a process that holds path open, shared for reading only, as a compiler or an
/// editor may (Windows then refuses to replace it), and waits until it does; with writing,
/// it holds it open for reading and writing, shared for both. It lets go when the file
/// "release" appears in the directory marks, then ends with status 0; or it holds on until
/// it is ended.
Child hold_open(const std::string& path, const class ScratchDir& marks, bool writing = false);
#else
#include <sys/types.h>

/// Settings of a child process.
struct ChildSetup {
  // Implicit, so that a directory alone can stand for a setup.
  ChildSetup(std::string working_dir = {}) : dir(std::move(working_dir)) {}
  std::string dir;                 ///< working directory
  bool close_stdout = false;       ///< start with standard output closed
  bool merge_err = false;          ///< standard error into the stream of standard output
  std::function<void()> in_child;  ///< runs in the child just before exec
};

/// A started process; finish() waits for it.
struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;  ///< read ends of the child's standard output and error
};

/// The command line that runs tabmix with args as a user without privileges: as root, a copy
/// of the binary in bin run through setpriv as uid and gid 65534 with the supplementary
/// groups given, else the binary itself.
std::vector<std::string> unprivileged_tabmix(const class ScratchDir& bin,
                                             const std::vector<std::string>& args,
                                             const std::vector<gid_t>& groups = {});
/// The command line that runs argv, a program built for the target, on this machine: behind
/// the emulator of a cross build's tests (which also gets any LD_PRELOAD of the child, for
/// the emulated program), as it is otherwise.
std::vector<std::string> target_command(const std::vector<std::string>& argv);
#endif

/// Starts argv (argv[0] looked up in PATH when it has no directory) with standard input
/// empty. On POSIX systems, when argv[0] is the tabmix binary under test, it runs as
/// target_command() runs it.
Child start(const std::vector<std::string>& argv, const ChildSetup& setup);
/// Waits for the child and collects its outcome.
Outcome finish(const Child& child);
/// start() followed by finish().
Outcome run(const std::vector<std::string>& argv, const ChildSetup& setup);
/// Runs the tabmix binary under test with args in dir.
Outcome run_tabmix(const std::vector<std::string>& args, const std::string& dir);
/// The file tabmix writes for level and name, as the library formats it.
std::string table_for(int level, const std::string& name);
/// The header and the definition of the pair that --c-source writes for source, as the
/// library formats them for the table in bw_new.
std::string c_header_of(const CSource& source);
std::string c_definition_of(const CSource& source);
/// Checks that a run at level 10 with name failed to write its table for reason: status
/// failed_run_status, the whole trace printed, and the message (after the warning an invalid name
/// gets).
void expect_write_failure(const Outcome& run, const std::string& name, const char* reason);

/// The text of a checked-in expected file of the tests.
std::string expected(const std::string& name);

#endif  // TABMIX_TEST_UTIL_H_
