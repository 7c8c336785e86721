# Helpers of the consumer tests, sourced by them. They write their logs into "$work".

fail() { echo "FAIL: $*" >&2; exit 1; }

# The apps run through "${runner[@]}" (a cross build's emulator, empty for none) and have
# the suffix $exe.
runner=()
exe=""

# expect <what> <app directory> <values of entries 0, 1 and 83 that each app prints>
expect() {
  local app got
  for app in plain readonly linked compiled; do
    got=$("${runner[@]}" "$2/$app$exe" | tr -d '\r')
    [[ $got == "$3" ]] || fail "$1: $app prints '$got', not '$3'"
  done
}

# package_dir <tabmix build directory> <prefix>: where installing that build into <prefix>
# puts its CMake package: under its CMAKE_INSTALL_LIBDIR, which is lib by default, and
# Debian's multiarch lib/x86_64-linux-gnu where the prefix /usr gave it that (find_package
# looks there only for a project that enables a language of that architecture, so the
# tests name the directory where their projects enable none, or another).
package_dir() {
  local libdir
  libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$1/CMakeCache.txt")
  [[ $libdir == /* ]] || libdir="$2/${libdir:-lib}"
  echo "$libdir/cmake/tabmix"
}

# no_work <what> <build directory> [cmake --build arguments...]
no_work() {
  local what=$1 log="$work/no-work.log"
  shift
  if [[ -f $1/Makefile ]]; then
    # Make has no dry run that CMake's recursive makefiles pass: build and see what it did.
    cmake --build "$@" >"$log" 2>&1
    if grep -qE 'Generating|Building|Linking' "$log"; then cat "$log"; fail "$what ran something"; fi
  else
    cmake --build "$@" -- -n -d explain >"$log" 2>&1
    grep -q 'no work to do' "$log" || { cat "$log"; fail "$what ran something"; }
  fi
}

# copy_sources <source directory> <directory>: copies the sources as they are into
# <directory>, from a checkout (uncommitted changes included) or from a release tarball
# alike: everything at the top of the sources but git's own directory and build directories.
copy_sources() {
  local entry
  mkdir -p "$2"
  for entry in "$1"/* "$1"/.[!.]*; do
    [[ -e $entry && ${entry##*/} != .git && ! -e $entry/CMakeCache.txt ]] || continue
    cp -R "$entry" "$2/"
  done
}

# working_tree_repository <source directory> <repository>: makes <repository> a git
# repository of the sources as copy_sources copies them, on a branch main.
working_tree_repository() {
  copy_sources "$1" "$2"
  git -C "$2" init -q -b main
  git -C "$2" add -A
  git -C "$2" -c user.name=test -c user.email=test@example.invalid \
    commit -q -m "the working tree"
}

# stand_in <file> <tabmix> [<level>] [<log>]: writes <file>, a program that runs <tabmix>
# with the arguments it is given, the last but one (the level) made <level> when given, and
# notes each run's arguments in <log> when given. It is replaced whole, as a new tabmix is.
stand_in() {
  local note=""
  [[ -z ${4:-} ]] || note="echo \"\$*\" >>\"$4\""
  cat >"$1.new" <<SCRIPT
#!/bin/sh
$note
n=0
for arg; do
  n=\$((n + 1))
  if [ -n "${3:-}" ] && [ \$n -eq \$((\$# - 1)) ]; then arg="${3:-}"; fi
  shift
  set -- "\$@" "\$arg"
done
exec "$2" "\$@"
SCRIPT
  chmod +x "$1.new"
  mv "$1.new" "$1"
}
