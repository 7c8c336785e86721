// Runs `tabmix 10 x` over and over in a directory holding an old bw_x, sends each run SIGKILL
// at a random moment of its first microseconds, and counts the runs that left a file beside
// bw_x or a bw_x that is neither the old table nor the new one. Built and run by bench/kill.
//
//   kill <tabmix> <directory> <runs> <window in microseconds> <seed>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "kill: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) fail("cannot write " + path);
}

// Starts tabmix with level in dir, its output discarded.
pid_t start(const char* tabmix, const std::string& dir, const char* level) {
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    execl(tabmix, tabmix, level, "x", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) fail("waitpid");
  return status;
}

// Removes every entry of dir but bw_x and returns how many there were.
int remove_others(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) fail("cannot open " + dir);
  int others = 0;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "bw_x") continue;
    ++others;
    if (unlink((dir + "/" + name).c_str()) != 0) fail("cannot remove " + name);
  }
  closedir(d);
  return others;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: kill tabmix directory runs window-us seed\n");
    return 2;
  }
  const char* tabmix = argv[1];
  const std::string dir = argv[2];
  const long runs = std::atol(argv[3]);
  const long window_us = std::atol(argv[4]);
  std::mt19937 random(static_cast<unsigned>(std::atol(argv[5])));
  std::uniform_int_distribution<long> delay_ns(0, window_us * 1000);

  // The two tables a run may leave.
  if (wait_for(start(tabmix, dir, "10")) != 0) fail("tabmix 10 x failed");
  const std::string fresh = read_file(dir + "/bw_x");
  if (wait_for(start(tabmix, dir, "3")) != 0) fail("tabmix 3 x failed");
  const std::string old = read_file(dir + "/bw_x");

  long killed = 0, left_file = 0, broken = 0;
  for (long run = 0; run < runs; ++run) {
    const long ns = delay_ns(random);
    const pid_t pid = start(tabmix, dir, "10");
    const timespec pause{ns / 1000000000, ns % 1000000000};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    const int status = wait_for(pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
    if (remove_others(dir) > 0) ++left_file;
    const std::string table = read_file(dir + "/bw_x");
    if (table != old && table != fresh) ++broken;
    write_file(dir + "/bw_x", old);
  }
  std::printf("%ld runs, %ld ended by SIGKILL: %ld left a file, %ld left a broken table\n", runs,
              killed, left_file, broken);
  return 0;
}
