#!/usr/bin/env bash
# The backend under a real cupsd: a private scheduler (own configuration,
# folders and port, loopback only) runs our backend for two queues made with
# the application's lpadmin line, and a test listener on the spool port plays
# the application. Checks discovery, PDF and text jobs, the printer number,
# copies, a refusal that leaves the queue running, a job that waits for
# the listener, and a listener of a second local user (made for the test) that
# is never given the document. Root only; exit 77 when it cannot run. Stops all
# it starts, removes the user, and leaves the machine's own CUPS configuration
# alone.
set -euo pipefail

name=cups_backend
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() { cupsd_log_tail 60; }

need_root "for a private cupsd"
need_build_and_source

tools=(/usr/sbin/cupsd /usr/sbin/lpadmin /usr/sbin/lpinfo /usr/bin/lp /usr/bin/lpstat /usr/bin/cancel
       /usr/lib/cups/filter/pdftopdf /usr/lib/cups/filter/texttopdf)
missing() { for t in "${tools[@]}"; do [ -x "$t" ] || return 0; done; return 1; }
if missing; then
  note "installing the print system through the project's install script"
  bash "$source/scripts/install-deps" || true
fi
missing && skip "cups, cups-client or cups-filters is not installed"
command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null || skip "poppler-utils is not installed"

backend=$build/Sources/zavrenorlix/zavrenorlix
listener=$build/Tests/zavrenorlix/spool-test-listener
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
[ -x "$backend" ] || fail "no backend at $backend (build the target zavrenorlix)"
[ -x "$listener" ] || fail "no test listener at $listener (build the target spool-test-listener)"
[ -f "$ppd" ] || fail "no PPD at $ppd"

# ---- private scheduler -------------------------------------------------------
listener_pid=""
foreign_pid=""
stop_test_processes() {
  [ -z "$listener_pid" ] || kill_and_reap "$listener_pid"
  [ -z "$foreign_pid" ] || kill_and_reap "$foreign_pid"
}
make_private_dir /tmp/orlix-cups.XXXXXX ORLIX_KEEP_CUPS_DIR
cupsd_folders "$T"
cupsd_with_backend "$T" "$backend" "$ppd"
mkdir -p "$T/received" "$T/docs"
pick_port 20000 29999
cupsd_configure "$T" debug "$T/lib" <<'CONF'
MaxJobs 0
PreserveJobHistory Yes
JobRetryInterval 1
CONF
start_cupsd "$T"
note "private cupsd $cupsd_pid on 127.0.0.1:$port"

# ---- helpers -----------------------------------------------------------------
start_listener() {  # [--refuse]
  rm -f "$T/received/ready"
  "$listener" "$T/received" "$@" >>"$T/log/listener_log" 2>&1 </dev/null &
  listener_pid=$!
  for _ in $(seq 300); do
    [ -f "$T/received/ready" ] && return 0
    kill -0 "$listener_pid" 2>/dev/null || fail "the test listener did not start (see $T/log/listener_log)"
    sleep 0.1
  done
  fail "the test listener is not listening"
}
stop_listener() {
  kill "$listener_pid" 2>/dev/null || true
  wait "$listener_pid" 2>/dev/null || true
  listener_pid=""
}
submit() {  # lp arguments...; prints the CUPS job id
  local out
  out=$(lp "$@") || fail "lp $* failed"
  echo "$out" | sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p'
}
job_state() {  # job id -> completed | aborted | canceled | ended | active
  # lpstat shows whether a job has ended; the scheduler log says how it ended.
  if lpstat -W completed -o 2>/dev/null | awk '{print $1}' | grep -qx ".*-$1"; then
    if grep -q "\[Job $1\] Job completed" "$T/log/error_log"; then echo completed; return; fi
    if grep -q "\[Job $1\] Job aborted" "$T/log/error_log"; then echo aborted; return; fi
    if grep -q "\[Job $1\] Job canceled" "$T/log/error_log"; then echo canceled; return; fi
    echo ended
  else
    echo active
  fi
}
wait_job_end() {  # job id [seconds] -> final state
  local id=$1 limit=${2:-60} state
  for _ in $(seq $((limit * 5))); do
    state=$(job_state "$id")
    [ "$state" != active ] && { echo "$state"; return 0; }
    sleep 0.2
  done
  echo timeout
}
field() {  # job id, key
  sed -n "s/^$2=//p" "$T/received/job-$1.fields"
}
expect_eq() {  # what, got, expected
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# ---- queues, as the application makes them -----------------------------------
add_queue() {  # number, queue name, display name
  local cmd
  cmd=$(app_queue_command "$1" "$2" "$3" "$T/Zavren_Orlix.ppd")
  sh -c "$cmd" || fail "lpadmin for $2 failed: $cmd"
}
add_queue 1 Zavren_Orlix "Zavren Orlix"
add_queue 3 Zavren_Orlix_3 "Zavren Orlix (3)"
lpstat -p Zavren_Orlix | grep -q "enabled" || fail "queue Zavren_Orlix is not enabled"

# ---- discovery -----------------------------------------------------------------
lpinfo -l -v > "$T/lpinfo.txt" 2>&1 || fail "lpinfo failed: $(cat "$T/lpinfo.txt")"
grep -q "uri = zavrenorlix:/1" "$T/lpinfo.txt" || fail "lpinfo -v does not list zavrenorlix:/1: $(cat "$T/lpinfo.txt")"
grep -q "class = direct" "$T/lpinfo.txt" || fail "the device is not of class direct"
grep -q "make-and-model = Zavren Orlix" "$T/lpinfo.txt" || fail "lpinfo shows no make and model"
note "discovery: ok"

# ---- documents -------------------------------------------------------------------
make_pdf() {  # path, marker text: a one-page A4 PDF with a correct cross-reference table
  local path=$1 text=$2 o1 o2 o3 o4 o5 xref stream
  stream="BT /F1 24 Tf 72 720 Td ($text) Tj ET"
  : > "$path"
  printf '%%PDF-1.4\n' >> "$path"
  o1=$(stat -c %s "$path"); printf '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' >> "$path"
  o2=$(stat -c %s "$path"); printf '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n' >> "$path"
  o3=$(stat -c %s "$path"); printf '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>\nendobj\n' >> "$path"
  o4=$(stat -c %s "$path"); printf '4 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "${#stream}" "$stream" >> "$path"
  o5=$(stat -c %s "$path"); printf '5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n' >> "$path"
  xref=$(stat -c %s "$path")
  {
    printf 'xref\n0 6\n0000000000 65535 f \n'
    for o in "$o1" "$o2" "$o3" "$o4" "$o5"; do printf '%010d 00000 n \n' "$o"; done
    printf 'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$xref"
  } >> "$path"
}
make_pdf "$T/docs/marker.pdf" "OrlixMarkerPdf"
pdftotext "$T/docs/marker.pdf" - | grep -q OrlixMarkerPdf || fail "the test PDF is not readable"
printf 'OrlixMarkerText line one\nline two\n' > "$T/docs/marker.txt"

start_listener

# ---- a raw PDF arrives byte for byte (document as a file argument) --------------
id=$(submit -d Zavren_Orlix -o raw -t "Raw/Job" "$T/docs/marker.pdf")
expect_eq "raw PDF job state" "$(wait_job_end "$id")" completed
cmp -s "$T/docs/marker.pdf" "$T/received/job-$id.doc" || fail "the raw PDF did not arrive byte for byte"
expect_eq "raw PDF size" "$(field "$id" size)" "$(stat -c %s "$T/docs/marker.pdf")"
expect_eq "raw PDF title" "$(field "$id" title)" "Raw/Job"
grep -q '"title":"Raw\\/Job"' "$T/received/job-$id.header" || fail "the solidus is not escaped on the wire"
note "raw PDF: ok"

# ---- a PDF through the filters -------------------------------------------------------
id=$(submit -d Zavren_Orlix -t "Quarterly report" "$T/docs/marker.pdf")
expect_eq "PDF job state" "$(wait_job_end "$id")" completed
doc=$T/received/job-$id.doc
expect_eq "PDF printer" "$(field "$id" printer)" 1
expect_eq "PDF CUPS job id" "$(field "$id" job)" "$id"
expect_eq "PDF user" "$(field "$id" user)" "root"
expect_eq "PDF title" "$(field "$id" title)" "Quarterly report"
expect_eq "PDF copies" "$(field "$id" copies)" 1
expect_eq "PDF size" "$(field "$id" size)" "$(stat -c %s "$doc")"
head -c 5 "$doc" | grep -q '%PDF-' || fail "the PDF job did not arrive as PDF"
pdftotext "$doc" - | grep -q OrlixMarkerPdf || fail "the PDF job lost its text"
lpstat -W completed -o Zavren_Orlix | grep -q "Zavren_Orlix-$id " || fail "CUPS does not list job $id as completed"
note "PDF: ok"

# ---- a text file arrives as PDF ---------------------------------------------------------
id=$(submit -d Zavren_Orlix "$T/docs/marker.txt")
expect_eq "text job state" "$(wait_job_end "$id")" completed
doc=$T/received/job-$id.doc
head -c 5 "$doc" | grep -q '%PDF-' || fail "the text job did not arrive as PDF"
# texttopdf embeds a subset font without a text map, so the page count and
# the producer prove the conversion rather than extracted text.
pdfinfo "$doc" > "$T/text-info.txt" 2>&1 || fail "the text job is not a readable PDF"
grep -q "^Creator: *texttopdf" "$T/text-info.txt" || fail "the text job was not converted by texttopdf"
grep -q "^Pages: *1$" "$T/text-info.txt" || fail "the text job does not have its one page"
expect_eq "text title" "$(field "$id" title)" "marker.txt"
note "text as PDF: ok"

# ---- the second queue carries printer 3 -----------------------------------------------
id=$(submit -d Zavren_Orlix_3 "$T/docs/marker.pdf")
expect_eq "printer 3 job state" "$(wait_job_end "$id")" completed
expect_eq "second queue printer" "$(field "$id" printer)" 3
note "printer 3: ok"

# ---- copies travel as a number, once ---------------------------------------------------
before=$(ls "$T/received" | grep -c '\.fields$')
id=$(submit -d Zavren_Orlix -n 3 "$T/docs/marker.pdf")
expect_eq "copies job state" "$(wait_job_end "$id")" completed
expect_eq "copies" "$(field "$id" copies)" 3
grep -q '"copies":3,' "$T/received/job-$id.header" || fail "the header does not carry copies 3"
expect_eq "connections for one job with 3 copies" "$(ls "$T/received" | grep -c '\.fields$')" "$((before + 1))"
expect_eq "pages of a 3-copy job" "$(pdfinfo "$T/received/job-$id.doc" | sed -n 's/^Pages: *//p')" 1
note "copies: ok"

# ---- a refusal ends the job and leaves the queue running ----------------------------------
stop_listener
start_listener --refuse
id=$(submit -d Zavren_Orlix "$T/docs/marker.pdf")
state=$(wait_job_end "$id")
[ "$state" = aborted ] || [ "$state" = ended ] || fail "refused job state: $state"
grep -q "The Zavren Orlix app refused the job: ERR refused" "$T/log/error_log" ||
  fail "the refusal line did not reach CUPS"
lpstat -p Zavren_Orlix | grep -q "enabled" || fail "a refused job stopped the queue"
lpstat -a Zavren_Orlix | grep -q "accepting" || fail "a refused job made the queue reject jobs"
stop_listener
start_listener
id=$(submit -d Zavren_Orlix "$T/docs/marker.pdf")
expect_eq "job after a refusal" "$(wait_job_end "$id")" completed
note "refusal: ok"

# ---- with no listener the job waits, then goes through --------------------------------------
stop_listener
id=$(submit -d Zavren_Orlix -t "Waiting job" "$T/docs/marker.pdf")
waited=""
for _ in $(seq 150); do
  if lpstat -l -p Zavren_Orlix | grep -q "connecting-to-device"; then waited=yes; break; fi
  sleep 0.2
done
[ -n "$waited" ] || fail "the waiting job does not show connecting-to-device"
expect_eq "waiting job state while waiting" "$(job_state "$id")" active
start_listener
expect_eq "waiting job state" "$(wait_job_end "$id" 60)" completed
expect_eq "waiting job title" "$(field "$id" title)" "Waiting job"
lpstat -l -p Zavren_Orlix | grep -q "connecting-to-device" && fail "connecting-to-device was not cleared"
note "waiting for the listener: ok"

# ---- a listener of another local user is never given the document ----------------------------
stop_listener
make_test_user
install -d -o "$test_user" -m 0700 "$T/foreign"
install -m 0755 "$listener" "$T/foreign-listener"
"${as_test_user[@]}" "$T/foreign-listener" "$T/foreign" >>"$T/log/foreign_log" 2>&1 </dev/null &
foreign_pid=$!
for _ in $(seq 300); do [ -f "$T/foreign/ready" ] && break; sleep 0.1; done
[ -f "$T/foreign/ready" ] || fail "the listener of $test_user did not start (see $T/log/foreign_log)"
id=$(submit -d Zavren_Orlix -t "salary letter" "$T/docs/marker.pdf")
# The backend connects, sees whose listener answered, closes and tries again, while the job waits.
for _ in $(seq 300); do
  [ "$(grep -c 'a connection without a header' "$T/log/foreign_log")" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c 'a connection without a header' "$T/log/foreign_log")" -ge 2 ] ||
  fail "the backend did not come back to the listener of $test_user: $(cat "$T/log/foreign_log")"
grep -q "not the Zavren Orlix app of root - it is not given the job" "$T/log/error_log" ||
  fail "the backend did not say why it waits"
expect_eq "job state while another user listens" "$(job_state "$id")" active
[ -z "$(ls "$T/foreign" | grep -v '^ready$')" ] || fail "the listener of $test_user received $(ls "$T/foreign")"
kill_and_reap "$foreign_pid"
foreign_pid=""
start_listener
expect_eq "job after the other user's listener went" "$(wait_job_end "$id" 60)" completed
expect_eq "that job's user" "$(field "$id" user)" root
[ -z "$(ls "$T/foreign" | grep -v '^ready$')" ] || fail "the listener of $test_user received $(ls "$T/foreign")"
note "another user's listener: given nothing; the job waited and then went to root's listener"

stop_listener
note "all checks passed"
