#!/bin/sh
# Runs a views test program in a private X server on the xcb platform. Without xvfb-run (outside CI)
# the run is skipped with a message (exit 77, which ctest counts as skipped).
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run is not installed (package xvfb); the offscreen run still ran" >&2
    exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
