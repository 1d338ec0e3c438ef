# Sourced by the system tests (never run on its own; CTest only runs Tests/System/*.sh): the messages,
# preconditions and private folder every one of them needs, so that each script holds only its checks.
# The script sets `name` before sourcing this file; the messages carry it.
#
# A script may define these functions, which are called when present:
#   on_failure            after the FAILED line (its output goes to stderr), to show what explains it
#   stop_test_processes   on exit, first: whatever the test itself started
#   undo_test_changes     on exit, after the private scheduler has stopped: changes to the machine
# A local user made with make_test_user is removed on exit after all of these.

skip() { echo "$name: skipped: $*"; exit 77; }
note() { echo "$name: $*"; }
fail() {
  echo "$name: FAILED: $*" >&2
  if declare -F on_failure >/dev/null; then on_failure >&2; fi
  exit 1
}

need_root() {  # why root is needed
  [ "$(id -u)" -eq 0 ] || skip "needs root $1"
}

# CTest hands every system test the build and source folders; sets `build` and `source`.
need_build_and_source() {
  build=${ORLIX_BUILD_DIR:?ORLIX_BUILD_DIR must name the build folder}
  source=${ORLIX_SOURCE_DIR:?ORLIX_SOURCE_DIR must name the source folder}
}

kill_and_reap() {  # pid [signal]; quiet, and never a failure: the process may have ended already
  kill -"${2:-TERM}" "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# A private folder T under /tmp, removed on every way out (kept when the named environment variable is
# set, to look into after a failure). Readable by all: the scheduler's children and apt run as their
# own users and must reach the files in it.
make_private_dir() {  # mktemp template, [variable that keeps the folder]
  T=$(mktemp -d "$1")
  chmod 0755 "$T"
  keep_private_dir_var=${2:-}
  trap on_exit_cleanup EXIT
}
on_exit_cleanup() {
  local rc=$?
  set +e
  if declare -F stop_test_processes >/dev/null; then stop_test_processes; fi
  if declare -F stop_private_cupsd >/dev/null; then stop_private_cupsd; fi
  if declare -F undo_test_changes >/dev/null; then undo_test_changes; fi
  remove_test_user
  if [ -n "$keep_private_dir_var" ] && [ -n "${!keep_private_dir_var:-}" ]; then
    echo "$name: kept $T"
  else
    rm -rf "$T"
  fi
  exit "$rc"
}

# A second local user made for the test (no home, no login), removed on every way out once the
# test's processes have stopped. Sets `test_user` and `test_uid`.
test_user=""
as_test_user=()
make_test_user() {
  command -v useradd >/dev/null && command -v userdel >/dev/null && command -v setpriv >/dev/null ||
    skip "useradd, userdel or setpriv is not installed"
  trap on_exit_cleanup EXIT
  test_user=orlixpeer$$
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$test_user" ||
    { test_user=""; fail "useradd failed"; }
  test_uid=$(id -u "$test_user")
  # The command prefix that runs a program as the test user in place (no process in between, so
  # `$!` of a backgrounded "${as_test_user[@]}" prog & is the program itself).
  as_test_user=(setpriv --reuid="$test_uid" --regid="$(id -g "$test_user")" --clear-groups --)
}
remove_test_user() {
  [ -n "$test_user" ] || return 0
  userdel "$test_user" 2>/dev/null || echo "$name: could not remove the test user $test_user" >&2
  test_user=""
}
