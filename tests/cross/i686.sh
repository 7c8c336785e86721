# Sourced by the scripts that run 32-bit x86 programs. An x86_64 kernel runs them only when
# it was built and booted with its 32-bit emulation, which many are not (containers and
# micro-VMs often lack it); elsewhere they run under qemu-i386, as
# cmake/toolchains/i686-linux-gnu.cmake decides for a build.
#
# i686_runner: tries once whether a static program of i686-linux-gnu-gcc runs here, and sets
# the array i686_runner to what runs a 32-bit x86 program: nothing where it runs, else
# qemu-i386, the program taking the build machine's 32-bit libraries either way. With TABMIX_FORCE_NO_NATIVE_I686 set and not
# empty, the program is taken as one that does not run. Says on standard error which, and
# fails, saying why, where no program can be built or qemu-i386 is needed and missing.
i686_runner() {
  local probe status=0
  probe=$(mktemp -d)
  printf 'int main(void) { return 0; }\n' >"$probe/probe.c"
  if ! i686-linux-gnu-gcc -static -o "$probe/probe" "$probe/probe.c"; then
    rm -rf "$probe"
    echo "i686_runner: i686-linux-gnu-gcc cannot build a static program" >&2
    return 1
  fi
  if [[ -n ${TABMIX_FORCE_NO_NATIVE_I686:-} ]]; then
    status="taken as failed, TABMIX_FORCE_NO_NATIVE_I686 being set"
  else
    "$probe/probe" 2>/dev/null || status="status $?"
  fi
  rm -rf "$probe"
  if [[ $status == 0 ]]; then
    i686_runner=()
    echo "i686_runner: 32-bit x86 programs run on this machine itself" >&2
    return 0
  fi
  i686_runner=(qemu-i386)
  echo "i686_runner: 32-bit x86 programs do not run on this machine ($status): they run" \
    "through ${i686_runner[*]}" >&2
  command -v qemu-i386 >/dev/null ||
    { echo "i686_runner: qemu-i386 is not installed (Debian package qemu-user)" >&2; return 1; }
}
