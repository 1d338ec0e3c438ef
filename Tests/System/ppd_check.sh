#!/usr/bin/env bash
# The driver's PPD must pass CUPS's own conformance check, with every warning
# treated as a failure; skipped (77) where cupstestppd is not installed.
set -euo pipefail
name=ppd_check
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source=${ORLIX_SOURCE_DIR:?ORLIX_SOURCE_DIR must name the source folder}
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
command -v cupstestppd >/dev/null || skip "cupstestppd is not installed"
cupstestppd -W all "$ppd" 2>&1 | grep -v -e '^ *PASS' -e 'DETAILED CONFORMANCE' || true
cupstestppd -W all -q "$ppd" || fail "$ppd does not pass cupstestppd"
grep -q '^\*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"$' "$ppd" ||
  fail "the PDF pass-through filter line is missing"
# A PDF goes to the backend as it was printed: CUPS's PDF filter would put every page on one paper.
grep -q '^\*cupsFilter2: "application/pdf application/pdf 0 -"$' "$ppd" ||
  fail "a PDF would go through CUPS's PDF filter"
grep -q '^\*LandscapeOrientation: Minus90$' "$ppd" || fail "landscape pages would not turn clockwise as the application turns them"
grep -q '^\*cupsManualCopies: False$' "$ppd" || fail "CUPS would multiply copies itself"
note "ok"
