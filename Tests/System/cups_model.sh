#!/usr/bin/env bash
# The model's printer set-up actions against a real cupsd: a private scheduler (own configuration,
# folders and port, loopback only) and the test program orlix-model-probe, which builds the model
# and runs its actions through this build's set-up helper. As root the helper runs without a prompt.
# Checks that install creates the queue, add makes a second one, rename changes its description (a
# hostile name stays text), remove deletes it, missingInSystem sees queues go, existing queues are
# adopted at start, lpadmin's refusal comes back as the failure text, and the helper refuses bad
# words (and a test option when raised by pkexec) with nothing reaching the scheduler. Root only;
# exit 77 when it cannot run.
set -euo pipefail

name=cups_model
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() { cupsd_log_tail 40; }

need_root "for a private cupsd"
need_build_and_source

for t in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat; do
  [ -x "$t" ] || skip "cups or cups-client is not installed"
done

probe=$build/Tests/App/Model/orlix-model-probe
helper=$build/App/Helpers/zavren-orlix-setup-helper
backend=$build/Sources/zavrenorlix/zavrenorlix
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
[ -x "$probe" ] || skip "no model probe at $probe (the application is not built, or build orlix-model-probe)"
[ -x "$backend" ] || fail "no backend at $backend (build the target zavrenorlix)"
[ -f "$ppd" ] || fail "no PPD at $ppd"
[ -x "$helper" ] || fail "no set-up helper at $helper (build the target zavren-orlix-setup-helper)"

# ---- private scheduler -------------------------------------------------------
make_private_dir /tmp/orlix-cups-model.XXXXXX ORLIX_KEEP_CUPS_DIR
cupsd_folders "$T"
# lpadmin accepts a device URI only when its scheme has a backend.
cupsd_with_backend "$T" "$backend" "$ppd"
mkdir -p "$T/app"
pick_port 30000 39999
cupsd_configure "$T" info "$T/lib" <<'CONF'
# printers.conf is written at once, so the test can read the error policy there.
DirtyCleanInterval 0
CONF
start_cupsd "$T"
note "private cupsd $cupsd_pid on 127.0.0.1:$port"

# ---- helpers -----------------------------------------------------------------
# The probe's folder keeps the model's book, settings and log between runs, as the application's would.
run_probe() {  # folder, commands...
  local folder=$1; shift
  "$probe" "$folder" "$T/Zavren_Orlix.ppd" "$@" 2>>"$T/log/probe_err"
}
expect_out() {  # what, output, expected line
  printf '%s\n' "$2" | grep -qxF -- "$3" || fail "$1: no line '$3' in: $2"
}
queues() { LC_ALL=C lpstat -e 2>/dev/null | sort | tr '\n' ' '; }
description() { LC_ALL=C lpstat -l -p "$1" | sed -n 's/^[[:space:]]*Description: //p'; }
has_queue() { LC_ALL=C lpstat -e 2>/dev/null | grep -qxF -- "$1"; }

A=$T/app/a
[ -z "$(queues)" ] || fail "the private cupsd has queues already: $(queues)"

# ---- install creates printer 1's queue -----------------------------------------------
out=$(run_probe "$A" missing install book missing) || fail "install did not end done: $out"
expect_out "install" "$out" "install: done"
expect_out "install book" "$out" "book: 1 [Zavren Orlix] []"
has_queue Zavren_Orlix || fail "install made no queue Zavren_Orlix: $(queues)"
[ "$(description Zavren_Orlix)" = "Zavren Orlix" ] || fail "printer 1's description: $(description Zavren_Orlix)"
LC_ALL=C lpstat -v Zavren_Orlix | grep -q "zavrenorlix:/1" || fail "printer 1's device URI: $(lpstat -v Zavren_Orlix)"
LC_ALL=C lpstat -p Zavren_Orlix | grep -q enabled || fail "printer 1's queue is not enabled"
LC_ALL=C lpstat -a Zavren_Orlix | grep -q accepting || fail "printer 1's queue does not accept jobs"
options=$(LC_ALL=C lpoptions -p Zavren_Orlix)
grep -A40 "<Printer Zavren_Orlix>" "$T/etc/printers.conf" | grep -q "^ErrorPolicy abort-job" ||
  fail "printer 1's queue does not abort a refused job"
printf '%s' "$options" | grep -q "printer-is-shared=false" || fail "printer 1's queue is shared: $options"
printf '%s' "$options" | grep -q "printer-location=USB" || fail "printer 1's location: $options"
expect_out "missing after install" "$out" "missing:"
note "install: ok"

# ---- add makes printer 2's queue ---------------------------------------------------
out=$(run_probe "$A" add SERIAL-TWO book) || fail "add did not end done: $out"
expect_out "add" "$out" "add SERIAL-TWO: done"
expect_out "add book" "$out" "book: 2 [Zavren Orlix (2)] [SERIAL-TWO]"
has_queue Zavren_Orlix_2 || fail "add made no queue Zavren_Orlix_2: $(queues)"
[ "$(description Zavren_Orlix_2)" = "Zavren Orlix (2)" ] || fail "printer 2's description: $(description Zavren_Orlix_2)"
LC_ALL=C lpstat -v Zavren_Orlix_2 | grep -q "zavrenorlix:/2" || fail "printer 2's device URI"
note "add: ok"

# ---- rename changes the description, a hostile name stays text -------------------------
hostile="Bob's \"laser\" \$(touch $T/pwned) \`touch $T/pwned2\` \\ end"
out=$(run_probe "$A" rename 2 "$hostile" book) || fail "rename did not end done: $out"
expect_out "rename" "$out" "rename 2: done"
expect_out "rename book" "$out" "book: 2 [$hostile] [SERIAL-TWO]"
[ "$(description Zavren_Orlix_2)" = "$hostile" ] || fail "printer 2's description after rename: $(description Zavren_Orlix_2)"
[ ! -e "$T/pwned" ] && [ ! -e "$T/pwned2" ] || fail "a command in the display name ran"
has_queue Zavren_Orlix_2 || fail "rename lost the queue"
note "rename: ok"

# ---- adoption: a fresh book finds both queues with their descriptions ---------------------
out=$(run_probe "$T/app/fresh" start book) || fail "start failed: $out"
expect_out "adopt 1" "$out" "book: 1 [Zavren Orlix] []"
expect_out "adopt 2" "$out" "book: 2 [$hostile] []"
grep -hF "found in CUPS, added to this computer's printers" "$T/app/fresh/log/"*.log | grep -qF "(Zavren_Orlix_2)" ||
  fail "the adoption was not logged"
note "adoption: ok"

# ---- remove deletes printer 2's queue; missingInSystem sees queues go --------------------
out=$(run_probe "$A" missing remove 2 book missing) || fail "remove did not end done: $out"
expect_out "remove" "$out" "remove 2: done"
has_queue Zavren_Orlix_2 && fail "remove left the queue Zavren_Orlix_2: $(queues)"
printf '%s\n' "$out" | grep -q "^book: 2 " && fail "remove left printer 2 in the book: $out"
# Printer 1's queue vanishes behind the model's back; the remove above dropped the list, so it is seen.
lpadmin -x Zavren_Orlix
out=$(run_probe "$A" missing) || fail "missing failed: $out"
expect_out "missing after an outside delete" "$out" "missing: [Zavren Orlix]"
out=$(run_probe "$A" install missing removeall missing book) || fail "install or remove all did not end done: $out"
expect_out "repair" "$out" "install: done"
expect_out "remove all" "$out" "remove all: done"
expect_out "missing after remove all" "$out" "missing: [Zavren Orlix]"
expect_out "book after remove all" "$out" "book: 1 [Zavren Orlix] []"
[ -z "$(queues)" ] || fail "remove all left queues: $(queues)"
note "remove, remove all and missingInSystem: ok"

# ---- the last printer is only unbound; a refused script comes back as its text ------------
out=$(run_probe "$A" remove 1 book) || fail "removing the last printer did not end done: $out"
expect_out "remove last" "$out" "remove 1: done"
expect_out "remove last book" "$out" "book: 1 [Zavren Orlix] []"
set +e
out=$("$probe" "$A" "$T/no-such.ppd" install 2>>"$T/log/probe_err")
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "an install with a missing PPD ended $rc: $out"
printf '%s\n' "$out" | grep -q '^install: failed("lpadmin: ' || fail "the failure text is not lpadmin's: $out"
has_queue Zavren_Orlix && fail "a failed install made a queue"
grep -hF 'printers: install: failed("lpadmin: ' "$A/log/"*.log >/dev/null || fail "the failed install was not logged"
note "failures: ok"

# ---- the set-up helper on its own: bad words and a raised caller's test options change nothing ----
refused() {  # what, helper arguments...: the helper must end 2 and leave the scheduler's queues alone
  local what=$1 rc=0; shift
  "$@" >"$T/log/helper.out" 2>&1 || rc=$?
  [ "$rc" -eq 2 ] || fail "the set-up helper took $what ($rc): $(cat "$T/log/helper.out")"
  [ -z "$(queues)" ] || fail "the set-up helper changed the queues for $what: $(queues)"
}
refused "a name with a line break" "$helper" --ppd "$T/Zavren_Orlix.ppd" add 1 $'Zavren\nOrlix'
refused "printer 100" "$helper" --ppd "$T/Zavren_Orlix.ppd" add 100 "Zavren Orlix (100)"
refused "a bad word after a good one" "$helper" --ppd "$T/Zavren_Orlix.ppd" add 1 "Zavren Orlix" remove 1
refused "lpadmin's own options" "$helper" --ppd "$T/Zavren_Orlix.ppd" -p Zavren_Orlix -E
refused "another PPD through pkexec" env PKEXEC_UID=65534 "$helper" --ppd "$T/Zavren_Orlix.ppd" add 1 "Zavren Orlix"
"$helper" --ppd "$T/Zavren_Orlix.ppd" add 7 "Seven" rename 7 "Seven's" >"$T/log/helper.out" 2>&1 ||
  fail "the set-up helper did not add printer 7: $(cat "$T/log/helper.out")"
LC_ALL=C lpstat -v Zavren_Orlix_7 | grep -q "zavrenorlix:/7" || fail "printer 7's device URI: $(lpstat -v Zavren_Orlix_7)"
[ "$(description Zavren_Orlix_7)" = "Seven's" ] || fail "printer 7's description: $(description Zavren_Orlix_7)"
"$helper" delete 7 >"$T/log/helper.out" 2>&1 || fail "the set-up helper did not delete printer 7: $(cat "$T/log/helper.out")"
[ -z "$(queues)" ] || fail "delete left queues: $(queues)"
note "set-up helper: ok"

note "all checks passed"
