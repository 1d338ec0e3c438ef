#!/bin/sh
# Every CTest name says what it tests: no parameter printed into it (a dump of bytes that changes with
# every build), and no case of a parameterised suite known only by its number.
#   test-names.sh CTEST BUILD_DIR
set -eu
ctest=$1
build=$2
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "test-names: no tests listed in $build" >&2; exit 1; }
bad=$(printf '%s\n' "$names" | grep -E '[[:space:]#]|^[^/]+/[^/.]+\.[^/]+/[0-9]+$' || true)
if [ -n "$bad" ]; then
  echo "tests whose names do not say what they test (give their suite a name generator):"
  printf '%s\n' "$bad"
  exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) test names, each readable"
