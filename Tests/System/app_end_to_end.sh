#!/usr/bin/env bash
# The whole road through the real application: a private cupsd runs the backend for a queue made with
# the application's lpadmin line; the application (zavren-orlix-simulated, offscreen, private HOME)
# adopts the queue, binds the simulated printer and prints a real multi-page PDF sent with lp. Checks
# the job record, one PBM per page with the paper's size and ink where the PDF has content (against
# pdftoppm), the document in the done folder and the CUPS job completed; then another local user's
# connection (a user made for the test) closed unanswered, the single-instance rule, a clean quit on
# SIGTERM within 5 s during a long job and its continuation, an interrupted job after a crash and its
# continuation, and the screenshot mode. Root only; exit 77 when it cannot run.
# Stops all it starts and removes the user.
set -euo pipefail

name=app_end_to_end
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() {
  if [ -n "${H:-}" ]; then
    echo "---- last lines of the application log ----"
    tail -n 40 "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null || true
    echo "---- application output ----"
    tail -n 20 "$T/log/app_out" 2>/dev/null || true
  fi
  if [ -n "${T:-}" ] && [ -f "$T/log/error_log" ]; then
    echo "---- last lines of the private cupsd error_log ----"
    grep -v ' \[CGI\]\| D \[' "$T/log/error_log" | tail -n 30
  fi
}

need_root "for a private cupsd"
need_build_and_source

tools=(/usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lp /usr/bin/lpstat /usr/lib/cups/filter/pdftopdf)
for t in "${tools[@]}"; do [ -x "$t" ] || skip "the print system is not installed ($t)"; done
for t in pdftoppm pdfinfo python3 ss; do command -v "$t" >/dev/null || skip "$t is not installed"; done

app=$build/App/zavren-orlix-simulated
backend=$build/Sources/zavrenorlix/zavrenorlix
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
[ -x "$app" ] || skip "no simulated application at $app (built with the application and the tests)"
[ -x "$backend" ] || fail "no backend at $backend (build the target zavrenorlix)"
[ -f "$ppd" ] || fail "no PPD at $ppd"

# A real document from a Debian package's documentation, with enough pages for a long job.
doc=""
for candidate in /usr/share/doc/ghostscript/GS9_Color_Management.pdf /usr/share/doc/libtasn1-doc/libtasn1.pdf; do
  [ -f "$candidate" ] && [ "$(pdfinfo "$candidate" 2>/dev/null | sed -n 's/^Pages: *//p')" -ge 12 ] && { doc=$candidate; break; }
done
[ -n "$doc" ] || skip "no multi-page PDF documentation installed (ghostscript-doc or libtasn1-doc)"
ss -Htln "sport = :58632" | grep -q . && skip "something already listens on the spool port 58632"

# ---- private scheduler and a private home ------------------------------------
app_pid=""
stop_test_processes() { [ -z "$app_pid" ] || kill_and_reap "$app_pid" KILL; }
make_private_dir /tmp/orlix-e2e.XXXXXX ORLIX_KEEP_E2E_DIR
cupsd_folders "$T"
cupsd_with_backend "$T" "$backend" "$ppd"
mkdir -p "$T/pages" "$T/ref" "$T/shots"
pick_port 30000 39999
cupsd_configure "$T" info "$T/lib" <<'CONF'
MaxJobs 0
PreserveJobHistory Yes
CONF
start_cupsd "$T"
note "private cupsd $cupsd_pid on 127.0.0.1:$port"

# The queue exactly as the application's install action writes it.
sh -c "$(app_queue_command 1 Zavren_Orlix "Zavren Orlix" "$T/Zavren_Orlix.ppd")" || fail "lpadmin failed"

H=$T/home
mkdir -p "$H" "$T/xdg-run"
chmod 0700 "$H" "$T/xdg-run"
export HOME=$H XDG_RUNTIME_DIR=$T/xdg-run QT_QPA_PLATFORM=offscreen ORLIX_SIM_SERIAL=SIM0001
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME ORLIX_SIM_FAULTS ORLIX_SIM_OUT DISPLAY WAYLAND_DISPLAY
data="$H/.local/share/Zavren Orlix"
jobs="$data/jobs.jsonl"
socket="$T/xdg-run/zavren-orlix-$(id -u).sock"

# ---- helpers -------------------------------------------------------------------
applog() { cat "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null; }
wait_log() {  # extended regex, seconds
  for _ in $(seq $(($2 * 10))); do applog | grep -Eq "$1" && return 0; sleep 0.1; done
  fail "no log line matching '$1' within $2 s"
}
runs=0
start_app() {  # arguments...; each run's printer numbers its pages from 1, so each gets its own folder
  runs=$((runs + 1))
  mkdir -p "$T/pages/$runs"
  ORLIX_SIM_OUT=$T/pages/$runs "$app" "$@" >>"$T/log/app_out" 2>&1 </dev/null &
  app_pid=$!
  local before=$(applog | grep -c ' I spool: listening ' || true)
  for _ in $(seq 200); do
    [ "$(applog | grep -c ' I spool: listening ' || true)" -gt "$before" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended at start"
    sleep 0.1
  done
  fail "the application did not start"
}
stop_app() {  # signal -> prints the seconds it took to end
  local start=$(date +%s.%N)
  kill -"$1" "$app_pid"
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && fail "the application did not end within 7.5 s of SIG$1"
  { wait "$app_pid"; } 2>/dev/null || true
  app_pid=""
  python3 -c "import sys,time; print('%.2f' % (time.time() - float(sys.argv[1])))" "$start"
}
control() {  # a line for the application's test control
  python3 - "$socket" "$1" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.sendall(sys.argv[2].encode() + b"\n")
s.close()
PY
}
field() {  # job id, field: the job's last stored record
  python3 - "$jobs" "$1" "$2" <<'PY'
import json, sys
last = None
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    try:
        o = json.loads(line)
    except ValueError:
        continue
    if o.get("id") == sys.argv[2]:
        last = o
print("" if last is None else last.get(sys.argv[3], ""))
PY
}
wait_field() {  # job id, field, value, seconds
  for _ in $(seq $(($4 * 5))); do [ "$(field "$1" "$2")" = "$3" ] && return 0; sleep 0.2; done
  fail "job $1: $2 is '$(field "$1" "$2")', not '$3', after $4 s"
}
submit() {  # lp arguments...; prints the application's job id
  local out cups
  out=$(lp "$@") || fail "lp $* failed"
  cups=$(echo "$out" | sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p')
  for _ in $(seq 600); do
    local id=$(applog | sed -n "s/^.* I job \([0-9a-f-]*\): from the CUPS printer Zavren Orlix (CUPS job $cups, [0-9]* B)$/\1/p")
    [ -n "$id" ] && { echo "$cups $id"; return 0; }
    sleep 0.1
  done
  fail "CUPS job $cups did not reach the application"
}
pages_out() { find "$T/pages" -name 'page-*.pbm' | wc -l; }

# ---- start: adoption, binding, one job end to end ----------------------------
start_app --tray
wait_log 'printers: "Zavren Orlix" \(Zavren_Orlix\) found in CUPS' 10
wait_log 'usb: printer SIM0001 plugged in' 10
wait_log 'printers: "Zavren Orlix" now prints to SIM0001' 10
# The spool server listens only once the model has started the service (adoption comes first there).
line_of() { applog | grep -n -m1 -E "$1" | cut -d: -f1; }
[ "$(line_of ' I start ')" -lt "$(line_of 'found in CUPS')" ] && [ "$(line_of 'found in CUPS')" -lt "$(line_of ' I spool: listening ')" ] ||
  fail "start-up order: $(applog | grep -E ' I (start |spool: listening|printers: )')"
note "queue adopted, simulated printer bound"

read -r cups id < <(submit -d Zavren_Orlix -o page-ranges=1-3 -t "Colour guide" "$doc")
wait_field "$id" state printed 120
[ "$(field "$id" pages)" = 3 ] || fail "job $id has $(field "$id" pages) pages, not 3"
[ "$(field "$id" pagesPrinted)" = 3 ] || fail "job $id printed $(field "$id" pagesPrinted) pages"
[ "$(field "$id" name)" = "Colour guide" ] || fail "job $id is named '$(field "$id" name)'"
file=$(field "$id" file)
case "$file" in "$data/spool/done/"*) ;; *) fail "the document is at '$file', not in the done folder" ;; esac
[ -f "$file" ] || fail "the done document $file is missing"
[ -z "$(ls "$data/spool/incoming")" ] || fail "the incoming folder still holds $(ls "$data/spool/incoming")"
for _ in $(seq 100); do lpstat -W completed -o Zavren_Orlix | grep -q "Zavren_Orlix-$cups " && break; sleep 0.1; done
lpstat -W completed -o Zavren_Orlix | grep -q "Zavren_Orlix-$cups " || fail "CUPS does not list job $cups as completed"
grep -q "\[Job $cups\] Job completed" "$T/log/error_log" || fail "CUPS did not complete job $cups"
[ "$(pages_out)" = 3 ] || fail "the printer wrote $(pages_out) pages, not 3"

# Each page: the paper's raster size, and ink where the PDF has content. The reference is the document
# as CUPS handed it over (the queue passes a PDF on unchanged, so it is the document printed), drawn by pdftoppm.
for p in 1 2 3; do
  pdftoppm -r 12 -gray -f "$p" -l "$p" -singlefile "$file" "$T/ref/page-$p" || fail "pdftoppm failed on page $p"
done
python3 - "$T/pages/1" "$T/ref" "$(pdfinfo -f 1 -l 1 "$file" | sed -n 's/^Page *1 size: *\([0-9.]*\) x \([0-9.]*\).*/\1 \2/p')" <<'PY' || fail "the printed pages do not match the PDF"
import sys, os
pages, ref, size = sys.argv[1], sys.argv[2], sys.argv[3].split()
w_pt, h_pt = float(size[0]), float(size[1])
# The paper the page matches: raster width x lines and the sheet at 600 dpi (portrait).
papers = {"Letter": (612, 792, 4736, 6362, 5100, 6600), "A4": (595.28, 841.89, 4736, 6776, 4960, 7014)}
paper = min(papers.items(), key=lambda kv: abs(kv[1][0] - w_pt) + abs(kv[1][1] - h_pt))
_, _, rw, rl, sw, sl = paper[1]
CELL = 50  # 600 dpi pixels per cell of the 12 dpi reference

def read_pbm(path):
    data = open(path, "rb").read()
    parts, pos = [], 0
    while len(parts) < 3:
        while data[pos:pos+1].isspace(): pos += 1
        if data[pos:pos+1] == b"#":
            pos = data.index(b"\n", pos) + 1; continue
        end = pos
        while not data[end:end+1].isspace(): end += 1
        parts.append(data[pos:end]); pos = end
    pos += 1
    assert parts[0] == b"P4", "not a P4 bitmap"
    return int(parts[1]), int(parts[2]), data[pos:]

def read_pgm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos+1].isspace(): pos += 1
        end = pos
        while not data[end:end+1].isspace(): end += 1
        fields.append(data[pos:end]); pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos:pos + w * h]

files = sorted(f for f in os.listdir(pages) if f.endswith(".pbm"))
for n, name in enumerate(files, 1):
    w, h, bits = read_pbm(os.path.join(pages, name))
    if (w, h) != (rw, rl):
        sys.exit(f"{name}: {w} x {h}, expected the {paper[0]} raster {rw} x {rl}")
    # Ink per cell of the sheet, the raster centred on it.
    ox, oy = (sw - rw) // 2, (sl - rl) // 2
    cols, rows = sw // CELL + 1, sl // CELL + 1
    ink = [[0] * cols for _ in range(rows)]
    rb = w // 8
    for y in range(h):
        row = bits[y * rb:(y + 1) * rb]
        if not any(row): continue
        cy = (y + oy) // CELL
        for bx in range(0, rb, 2):
            chunk = row[bx:bx + 2]
            if chunk == b"\0\0" or chunk == b"\0": continue
            c = int.from_bytes(chunk, "big").bit_count()
            ink[cy][(bx * 8 + ox) // CELL] += c
    gw, gh, gray = read_pgm(os.path.join(ref, f"page-{n}.pgm"))
    content = {(y, x) for y in range(gh) for x in range(gw) if gray[y * gw + x] < 245}
    inked = {(y, x) for y in range(rows) for x in range(cols) if ink[y][x] > 25}
    near = lambda s, c: any((c[0] + dy, c[1] + dx) in s for dy in (-1, 0, 1) for dx in (-1, 0, 1))
    # Content inside the printable area must show ink nearby; ink must lie near content.
    inside = {c for c in content if ox + CELL <= c[1] * CELL <= ox + rw - 2 * CELL and oy + CELL <= c[0] * CELL <= oy + rl - 2 * CELL}
    missed = [c for c in inside if not near(inked, c)]
    stray = [c for c in inked if not near(content, c)]
    print(f"{name}: {len(inside)} content cells, {len(inked)} inked cells, {len(missed)} missed, {len(stray)} stray")
    if not inside:
        sys.exit(f"page {n} of the PDF shows no content to compare")
    if len(missed) > 0.05 * len(inside) or len(stray) > 0.05 * max(len(inked), 1):
        sys.exit(f"{name} does not match page {n} of the PDF")
PY
note "one job end to end: printed, 3 pages of the right size with the PDF's ink, done folder, CUPS completed"

# ---- another local user's connection to the application is closed unanswered --------------------
make_test_user
foreign_doc='%PDF-1.4 not for this application'
foreign_head='{"copies":1,"job":"666","printer":1,"size":'${#foreign_doc}',"title":"foreign","user":"'$test_user'","v":1}'
set +e
# The application may close the connection before the header is written: the write then fails
# (ignored, as the pipe signal is), which is the closing this checks, not a failure to connect.
answer=$("${as_test_user[@]}" bash -c 'trap "" PIPE
exec 3<>/dev/tcp/127.0.0.1/58632 || exit 3
printf "%s\n%s" "$1" "$2" >&3 2>/dev/null
timeout 20 cat <&3 2>/dev/null
exit 0' _ "$foreign_head" "$foreign_doc")
rc=$?
set -e
[ "$rc" = 0 ] || fail "the test user $test_user could not connect to the application (status $rc)"
[ -z "$answer" ] || fail "another user's connection was answered: $answer"
wait_log "W spool: closed a connection from another user \(uid $test_uid\)" 10
applog | grep -q 'CUPS job 666' && fail "another user's job reached the application"
[ -z "$(ls "$data/spool/incoming")" ] || fail "another user's document was stored: $(ls "$data/spool/incoming")"
read -r cups id < <(submit -d Zavren_Orlix -o page-ranges=1 -t "After a stranger" "$doc")
wait_field "$id" state printed 120
note "another user's connection: closed unanswered and logged; the next job printed"

# ---- a second copy leaves at once and the first shows its window ---------------
control hide
wait_log 'test control: hidden, window visible=false' 5
start=$(date +%s%N)
"$app" >>"$T/log/app_out" 2>&1 </dev/null || fail "the second copy ended with status $?"
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$took" -lt 3000 ] || fail "the second copy took $took ms to leave"
wait_log 'test control: a second copy asked for the window, window visible=true' 5
[ "$(applog | grep -c ' I start ')" = 1 ] || fail "the second copy started a model of its own"
kill -0 "$app_pid" || fail "the first copy ended"
note "second copy: left after $took ms, the first copy shows its window"

# ---- SIGTERM during a long job: a clean quit within 5 s, then the rest -----------
before=$(pages_out)
read -r cups id < <(submit -d Zavren_Orlix -o page-ranges=1-12 -t "Long guide" "$doc")
for _ in $(seq 300); do [ "$(pages_out)" -ge $((before + 2)) ] && break; sleep 0.1; done
[ "$(pages_out)" -ge $((before + 2)) ] || fail "the long job does not print"
took=$(stop_app TERM)
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= 5.5 else 1)" "$took" || fail "SIGTERM took $took s"
applog | tail -n 30 | grep -q ' I exit$' || fail "no exit line after SIGTERM"
state=$(field "$id" state)
printed=$(field "$id" pagesPrinted)
[ "$state" = canceled ] || [ "$state" = printing ] || fail "after SIGTERM job $id is $state"
# The record counts a page once the printer reports it out, which may trail the page file.
[ "$printed" -lt 12 ] || fail "after SIGTERM job $id shows $printed pages printed"
note "SIGTERM: ended in $took s; the long job stopped $state after $printed pages"

start_app --tray
if [ "$state" = printing ]; then
  wait_field "$id" messageKey job.interrupted 10
fi
wait_log 'usb: printer SIM0001 plugged in' 10
before=$(pages_out)
control "continue $id"
wait_field "$id" state printed 120
[ "$(field "$id" pagesPrinted)" = 12 ] || fail "the continued job shows $(field "$id" pagesPrinted) of 12 pages"
[ $(( $(pages_out) - before )) -ge $((12 - printed)) ] || fail "the continuation printed $(( $(pages_out) - before )) pages"
note "continued: the rest of the long job printed"

# ---- a crash during a long job: the next start fails it as interrupted ---------
before=$(pages_out)
read -r cups id < <(submit -d Zavren_Orlix -o page-ranges=1-12 -t "Crashed guide" "$doc")
for _ in $(seq 300); do [ "$(pages_out)" -ge $((before + 2)) ] && break; sleep 0.1; done
stop_app KILL >/dev/null
printed=$(field "$id" pagesPrinted)
start_app --tray
wait_field "$id" state failed 10
[ "$(field "$id" messageKey)" = job.interrupted ] || fail "the crashed job ended with '$(field "$id" messageKey)'"
wait_log 'usb: printer SIM0001 plugged in' 10
before=$(pages_out)
control "continue $id"
wait_field "$id" state printed 120
[ $(( $(pages_out) - before )) -ge $((12 - printed)) ] || fail "the continuation printed $(( $(pages_out) - before )) pages"
note "crash: the next start failed the job with job.interrupted; continuing printed the rest"
stop_app TERM >/dev/null

# ---- the screenshot mode writes four PNGs and quits ----------------------------
"$app" -snapshot "$T/shots" >>"$T/log/app_out" 2>&1 </dev/null &
app_pid=$!
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the screenshot mode did not end within 30 s"
wait "$app_pid" || fail "the screenshot mode ended with status $?"
app_pid=""
[ "$(ls "$T/shots")" = "$(printf 'tab0.png\ntab1.png\ntab2.png\ntab3.png')" ] || fail "the screenshots are: $(ls "$T/shots")"
python3 - "$T/shots" <<'PY' || fail "a screenshot is not a 760 x 620 PNG"
import struct, sys, os
for n in range(4):
    data = open(os.path.join(sys.argv[1], f"tab{n}.png"), "rb").read(32)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"tab{n}.png is not a PNG"
    w, h = struct.unpack(">II", data[16:24])
    assert (w, h) == (760, 620), f"tab{n}.png is {w} x {h}"
PY
note "screenshot mode: four PNGs"
note "all checks passed"
