#!/usr/bin/env bash
# A computer shared with another local user (one made for the test), through the real application
# (zavren-orlix-simulated, offscreen, running as root with a private HOME) and a private cupsd:
#   1. the other user sends junk under the application's user name (`lp -U root -o raw`): CUPS, as
#      Debian sets it up, takes that name, the job reaches the application, fails "not a PDF document"
#      and leaves nothing in the spool;
#   2. a flood of the other user's connections to the spool port adds one log line, not one each;
#   3. the other user's program holds the spool port when the application starts: the application
#      waits for the port, and once it is free a job sent meanwhile prints;
#   4. with the README's cupsd.conf lines (read from the README itself) CUPS authenticates local
#      submitters: `lp -U root` from the other user is refused, a plain `lp` of theirs is their own job,
#      which the application of root is never given; root's own job still prints.
# Root only; exit 77 when it cannot run. Stops all it starts and removes the user.
set -euo pipefail

name=shared_computer
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() {
  app_log_tail 30
  cupsd_log_tail 20
}

need_root "for a private cupsd and a second user"
need_build_and_source
for t in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lp /usr/bin/lpstat /usr/lib/cups/filter/pdftopdf; do
  [ -x "$t" ] || skip "the print system is not installed ($t)"
done
for t in python3 ss head; do command -v "$t" >/dev/null || skip "$t is not installed"; done
# The other user runs the system's Python (a Python of root's own may lie where they cannot reach it).
[ -x /usr/bin/python3 ] || skip "/usr/bin/python3 is not installed"
app=$build/App/zavren-orlix-simulated
backend=$build/Sources/zavrenorlix/zavrenorlix
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
[ -x "$app" ] || skip "no simulated application at $app"
[ -x "$backend" ] || fail "no backend at $backend (build the target zavrenorlix)"
ss -Htln "sport = :58632" | grep -q . && skip "something already listens on the spool port 58632"

# The README's lines for cupsd.conf: the block that the README's code fence holds.
readme_policy=$(sed -n '/^ *```cupsd.conf$/,/^ *```$/p' "$source/README.md" | sed '1d;$d')
[ -n "$readme_policy" ] || fail "the README shows no cupsd.conf lines (a code fence marked cupsd.conf)"

app_pid=""
holder_pid=""
stop_test_processes() {
  [ -z "$app_pid" ] || kill_and_reap "$app_pid" KILL
  [ -z "$holder_pid" ] || kill_and_reap "$holder_pid" KILL
}
make_private_dir /tmp/orlix-shared.XXXXXX ORLIX_KEEP_SHARED_DIR
make_test_user
cupsd_folders "$T"
cupsd_with_backend "$T" "$backend" "$ppd"
pick_port 30000 39999
cupsd_configure "$T" info "$T/lib" <<'CONF'
MaxJobs 0
PreserveJobHistory Yes
CONF
# The backend waits 3 s for the application instead of 90 s.
printf 'SetEnv ORLIX_TEST_CONNECT_WAIT_MS 3000\nSetEnv ORLIX_TEST_CONNECT_RETRY_MS 200\n' >>"$T/etc/cups-files.conf"
start_cupsd "$T"
sh -c "$(app_queue_command 1 Zavren_Orlix "Zavren Orlix" "$T/Zavren_Orlix.ppd")" || fail "lpadmin failed"
# The other user reaches the scheduler through its socket, as programs on this computer do.
as_peer=("${as_test_user[@]}" env CUPS_SERVER="$T/run/cups.sock")

H=$T/home
mkdir -p "$H" "$T/xdg-run"
chmod 0700 "$H" "$T/xdg-run"
export HOME=$H XDG_RUNTIME_DIR=$T/xdg-run QT_QPA_PLATFORM=offscreen ORLIX_SIM_SERIAL=SIM0001 ORLIX_SIM_OUT=$T/pages
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME ORLIX_SIM_FAULTS DISPLAY WAYLAND_DISPLAY
mkdir -p "$T/pages"
data="$H/.local/share/Zavren Orlix"
applog() { cat "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null; }
logbytes() { cat "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null | wc -c; }
wait_log() {  # extended regex, seconds
  for _ in $(seq $(($2 * 10))); do applog | grep -Eq "$1" && return 0; sleep 0.1; done
  fail "no log line matching '$1' within $2 s"
}
start_app() {  # the log line that says it is up
  "$app" --tray >>"$T/log/app_out" 2>&1 </dev/null &
  app_pid=$!
  wait_log "$1" 20
}
stop_app() {
  kill -TERM "$app_pid"
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill_and_reap "$app_pid" KILL
  app_pid=""
}
job_of() {  # CUPS job number -> the application's job id, once the job reached it
  for _ in $(seq 300); do
    local id=$(applog | sed -n "s/^.* I job \([0-9a-f-]*\): from the CUPS printer Zavren Orlix (CUPS job $1, [0-9]* B)$/\1/p")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "CUPS job $1 did not reach the application"
}
cups_job() { sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p'; }
spool_bytes() { find "$data/spool" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

start_app ' I spool: listening on 127\.0\.0\.1:58632$'
wait_log 'printers: "Zavren Orlix" now prints to SIM0001' 10
pdf=$T/page.pdf
python3 - "$pdf" <<'PY'
import sys
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>"]
stream = b"0 g 100 600 300 100 re f"
objs.append(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets: out += b"%010d 00000 n \n" % off
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
chmod 0644 "$pdf"

# ---- 1. junk under the application's user name: failed at once, nothing kept ----------------------
head -c $((50 << 20)) /dev/urandom >"$T/junk.bin"
chmod 0644 "$T/junk.bin"
ids=()
for n in 1 2; do
  cups=$("${as_peer[@]}" lp -U root -d Zavren_Orlix -o raw "$T/junk.bin" </dev/null | cups_job)
  [ -n "$cups" ] || fail "CUPS took no job from the other user under root's name"
  [ "$(lpstat -W all -o Zavren_Orlix | awk -v j="Zavren_Orlix-$cups" '$1 == j { print $2 }')" = root ] ||
    fail "CUPS did not file job $cups under root (the open policy should take the name as given)"
  ids+=("$(job_of "$cups")")
done
for id in "${ids[@]}"; do
  wait_log "I job $id: the document \(52428800 B\) is removed: it cannot be printed" 60
done
[ "$(spool_bytes)" = 0 ] || fail "the spool still holds $(spool_bytes) B after two junk jobs: $(find "$data/spool" -type f)"
grep -q '"message":"not a PDF document"' "$data/jobs.jsonl" || fail "the junk jobs did not fail as not a PDF"
note "two 50 MB junk jobs sent under root's name by $test_user: failed, spool holds $(spool_bytes) B"

# ---- 2. a flood of the other user's connections: one log line -------------------------------------
before=$(logbytes)
"${as_test_user[@]}" /usr/bin/python3 - <<'PY'
import socket
for _ in range(3000):
    s = socket.socket()
    s.connect(("127.0.0.1", 58632))
    s.close()
PY
sleep 1
after=$(logbytes)
lines=$(applog | grep -c "closed a connection from another user (uid $test_uid)" || true)
[ "$lines" = 1 ] || fail "$lines lines about the other user's 3000 connections, not 1"
[ $((after - before)) -lt 1000 ] || fail "3000 refused connections grew the log by $((after - before)) B"
note "3000 connections of $test_user: the log grew by $((after - before)) B ($lines line)"

# ---- 3. the other user's program holds the port at the start: the application waits, then prints --
stop_app
mkdir -p "$T/peer"
chown "$test_user" "$T/peer"
"${as_test_user[@]}" /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 58632))
s.listen(8)
open(sys.argv[1], "w").close()
time.sleep(600)' "$T/peer/held" &
holder_pid=$!
for _ in $(seq 100); do [ -e "$T/peer/held" ] && break; sleep 0.1; done
[ -e "$T/peer/held" ] || fail "the other user's program could not take the port"
start_app 'E spool: cannot listen on 127\.0\.0\.1:58632 \(errno 98\) - is another copy of the app running\? Trying again until it is free'
wait_log 'W spool: printing from other apps will not reach this copy until it can listen' 5
wait_log 'usb: printer SIM0001 plugged in' 10
kill_and_reap "$holder_pid" KILL
holder_pid=""
wait_log ' I spool: listening on 127\.0\.0\.1:58632 after waiting [0-9.]+ s for the port' 20
cups=$(lp -d Zavren_Orlix -t "after the wait" "$pdf" </dev/null | cups_job)
id=$(job_of "$cups")
for _ in $(seq 600); do grep -q "\"id\":\"$id\".*\"state\":\"printed\"" "$data/jobs.jsonl" && break; sleep 0.1; done
grep -q "\"id\":\"$id\".*\"state\":\"printed\"" "$data/jobs.jsonl" || fail "the job after the wait did not print"
note "port held at the start: the application waited for it, then printed CUPS job $cups"

# ---- 4. the README's cupsd.conf lines: CUPS authenticates local submitters ------------------------
stop_private_cupsd
python3 - "$T/etc/cupsd.conf" "$readme_policy" <<'PY'
import re, sys
path, block = sys.argv[1], sys.argv[2]
text = open(path).read()
# The README's block for the job-creating operations, in the test's otherwise open default policy.
text = text.replace("<Policy default>\n", "<Policy default>\n" + block + "\n", 1)
# The backend's INFO lines reach the scheduler's log at the debug level.
text = text.replace("LogLevel info\n", "LogLevel debug\n", 1)
open(path, "w").write(text)
PY
start_cupsd "$T"
# The CUPS library takes the network port when the socket is not there (yet), and there only a
# password would do.
for _ in $(seq 100); do "${as_peer[@]}" test -S "$T/run/cups.sock" && break; sleep 0.1; done
"${as_peer[@]}" test -S "$T/run/cups.sock" || fail "the scheduler's socket is not there for $test_user"
jobs_before=$(lpstat -W all -o Zavren_Orlix | wc -l)
set +e
refused=$("${as_peer[@]}" lp -U root -d Zavren_Orlix "$pdf" </dev/null 2>&1)
rc=$?
set -e
if [ "$rc" = 0 ]; then
  cups=$(echo "$refused" | cups_job)
  owner=$(lpstat -W all -o Zavren_Orlix | awk -v j="Zavren_Orlix-$cups" '$1 == j { print $2 }')
  [ "$owner" = "$test_user" ] || fail "with the README's lines, lp -U root of $test_user made job $cups of '$owner'"
else
  echo "$refused" | grep -q 'Unauthorized\|Forbidden' || fail "lp -U root of $test_user failed otherwise: $refused"
  [ "$(lpstat -W all -o Zavren_Orlix | wc -l)" = "$jobs_before" ] || fail "the refused lp left a job in CUPS"
fi
cups=$("${as_peer[@]}" lp -d Zavren_Orlix -t "the other user's own" "$pdf" </dev/null | cups_job)
[ -n "$cups" ] || fail "$test_user could not print under their own name"
owner=$(lpstat -W all -o Zavren_Orlix | awk -v j="Zavren_Orlix-$cups" '$1 == j { print $2 }')
[ "$owner" = "$test_user" ] || fail "$test_user's plain lp made job $cups of '$owner'"
for _ in $(seq 150); do grep -q "\[Job $cups\] .*not the Zavren Orlix app of $test_user" "$T/log/error_log" && break; sleep 0.1; done
grep -q "\[Job $cups\] .*not the Zavren Orlix app of $test_user" "$T/log/error_log" ||
  fail "the backend of $test_user's job did not find root's application foreign"
applog | grep -q "(CUPS job $cups," && fail "root's application was given $test_user's job"
cups=$(CUPS_SERVER="$T/run/cups.sock" lp -d Zavren_Orlix -t "root's own" "$pdf" </dev/null | cups_job)
id=$(job_of "$cups")
for _ in $(seq 600); do grep -q "\"id\":\"$id\".*\"state\":\"printed\"" "$data/jobs.jsonl" && break; sleep 0.1; done
grep -q "\"id\":\"$id\".*\"state\":\"printed\"" "$data/jobs.jsonl" || fail "root's own job did not print"
note "README's cupsd.conf lines: lp -U root of $test_user $([ "$rc" = 0 ] && echo "became their own job" || echo "was refused"); their own job went to no application but theirs; root's printed"
stop_app
note "all checks passed"
