// Test support on POSIX systems: scratch directories and child processes.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "error_text.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace fs = std::filesystem;

const int failed_run_status = 255;

namespace {

// Why a call failed, in the program's words.
std::string reason_of(int error) {
  char buffer[error_text_size];
  return std::string(error_text(error, buffer));
}

// The emulator's command line; empty unless the tests were cross-compiled with one.
const std::vector<std::string>& emulator() {
  static const std::vector<std::string> command{TABMIX_EMULATOR};
  return command;
}

// A library preloaded into the emulator would be loaded by the build machine's loader, which
// cannot load the target's; qemu sets it in the emulated program's environment instead.
void preload_into_emulated_program() {
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload == nullptr) return;
  const std::string setting = std::string("LD_PRELOAD=") + preload;
  if (setenv("QEMU_SET_ENV", setting.c_str(), 1) != 0 || unsetenv("LD_PRELOAD") != 0) _exit(126);
}

std::string default_parent() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

std::vector<std::string> target_command(const std::vector<std::string>& argv) {
  std::vector<std::string> command = emulator();
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

ScratchDir::ScratchDir() : ScratchDir(default_parent()) {}

ScratchDir::ScratchDir(const std::string& parent) {
  std::string pattern = parent + "/tabmix-test.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << reason_of(errno);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests may leave directories without write permission behind.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

Child start(const std::vector<std::string>& command, const ChildSetup& setup) {
  const std::vector<std::string> argv =
      !command.empty() && command[0] == TABMIX_BINARY ? target_command(command) : command;
  const bool emulated = !emulator().empty();
  Child child;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // Pipes rather than files, so that limits set on the child's files leave them alone.
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << reason_of(errno);
    return child;
  }
  child.pid = fork();
  if (child.pid < 0) ADD_FAILURE() << "fork: " << reason_of(errno);
  if (child.pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err_to = setup.merge_err ? out[1] : err[1];
    if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err_to, 2) < 0) _exit(126);
    if (setup.close_stdout) close(1);
    // Every signal at its default action and none blocked, whatever the test runner set.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!setup.dir.empty() && chdir(setup.dir.c_str()) != 0) _exit(126);
    if (setup.in_child) setup.in_child();
    if (emulated) preload_into_emulated_program();
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  child.out = out[0];
  child.err = err[0];
  return child;
}

Outcome finish(const Child& child) {
  Outcome outcome;
  pollfd fds[] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  std::string* texts[] = {&outcome.out, &outcome.err};
  for (int open_pipes = 2; open_pipes > 0 && poll(fds, 2, -1) > 0;) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (child.pid > 0 && waitpid(child.pid, &status, 0) == child.pid) {
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.status = 128 + WTERMSIG(status);
  }
  return outcome;
}

std::vector<std::string> unprivileged_tabmix(const ScratchDir& bin,
                                             const std::vector<std::string>& args,
                                             const std::vector<gid_t>& groups) {
  std::vector<std::string> argv{TABMIX_BINARY};
  if (geteuid() == 0) {
    // Permissions do not stop root: run as nobody, from a copy it can execute.
    fs::copy_file(TABMIX_BINARY, bin / "tabmix");
    if (chmod(bin.path().c_str(), 0755) != 0) ADD_FAILURE() << "chmod: " << reason_of(errno);
    argv = {"setpriv", "--reuid", "65534", "--regid", "65534"};
    std::string list;
    for (const gid_t group : groups) list += (list.empty() ? "" : ",") + std::to_string(group);
    if (list.empty()) {
      argv.push_back("--clear-groups");
    } else {
      argv.insert(argv.end(), {"--groups", list});
    }
    for (const std::string& arg : target_command({bin / "tabmix"})) argv.push_back(arg);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}
