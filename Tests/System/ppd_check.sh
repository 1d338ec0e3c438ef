#!/usr/bin/env bash
# The driver's PPD must pass CUPS's own conformance check, with every warning
# treated as a failure; skipped (77) where cupstestppd is not installed.
set -euo pipefail
source=${ORLIX_SOURCE_DIR:?ORLIX_SOURCE_DIR must name the source folder}
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
command -v cupstestppd >/dev/null || { echo "ppd_check: skipped: cupstestppd is not installed"; exit 77; }
cupstestppd -W all "$ppd" 2>&1 | grep -v -e '^ *PASS' -e 'DETAILED CONFORMANCE' || true
cupstestppd -W all -q "$ppd" || { echo "ppd_check: FAILED: $ppd does not pass cupstestppd" >&2; exit 1; }
grep -q '^\*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"$' "$ppd" ||
  { echo "ppd_check: FAILED: the PDF pass-through filter line is missing" >&2; exit 1; }
grep -q '^\*cupsManualCopies: False$' "$ppd" ||
  { echo "ppd_check: FAILED: CUPS would multiply copies itself" >&2; exit 1; }
echo "ppd_check: ok"
