#!/usr/bin/env bash
# Pages of every paper through CUPS reach the printer as on the direct road. A private cupsd runs the
# backend for a queue made by the application's set-up helper; the application (zavren-orlix-simulated,
# offscreen, private HOME) prints a document of A4, Letter, Legal, A5, B5 and two landscape pages sent
# straight over the spool wire (the direct road), then the same document with lp: with no options each
# page the test printer decodes is byte for byte the direct road's; with -o media=A4 every page prints
# on A4, the A4 pages as on the direct road, the others shrunk to fit it when larger, all turned as on
# the direct road; with -o page-ranges only those pages print. A new queue's default paper is the
# system's paper size: a text file prints on it. Root only; exit 77 when it cannot run. Stops all it
# starts.
set -euo pipefail

name=cups_paper
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() {
  app_log_tail 30
  cupsd_log_tail 30
}

need_root "for a private cupsd"
need_build_and_source

for t in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lp /usr/bin/lpstat /usr/bin/lpoptions /usr/lib/cups/filter/texttopdf; do
  [ -x "$t" ] || skip "the print system is not installed ($t)"
done
for t in python3 ss; do command -v "$t" >/dev/null || skip "$t is not installed"; done

app=$build/App/zavren-orlix-simulated
backend=$build/Sources/zavrenorlix/zavrenorlix
helper=$build/App/Helpers/zavren-orlix-setup-helper
ppd=$source/packaging/ppd/Zavren_Orlix.ppd
pages=$source/Tests/System/lib/paper_pages.py
[ -x "$app" ] || skip "no simulated application at $app (built with the application and the tests)"
[ -x "$backend" ] || fail "no backend at $backend (build the target zavrenorlix)"
[ -x "$helper" ] || fail "no set-up helper at $helper (build the target zavren-orlix-setup-helper)"
[ -f "$ppd" ] || fail "no PPD at $ppd"
ss -Htln "sport = :58632" | grep -q . && skip "something already listens on the spool port 58632"

# ---- private scheduler, the queue as the application makes it, a private home ----------
app_pid=""
stop_test_processes() { [ -z "$app_pid" ] || kill_and_reap "$app_pid" KILL; }
make_private_dir /tmp/orlix-paper.XXXXXX ORLIX_KEEP_PAPER_DIR
cupsd_folders "$T"
cupsd_with_backend "$T" "$backend" "$ppd"
mkdir -p "$T/out" "$T/runs"
pick_port 30000 39999
cupsd_configure "$T" info "$T/lib" <<'CONF'
MaxJobs 0
CONF
start_cupsd "$T"
note "private cupsd $cupsd_pid on 127.0.0.1:$port"

make_queue() {  # the system's paper size, as /etc/papersize would hold it
  printf '# the system paper\n%s\n' "$1" > "$T/papersize"
  "$helper" --ppd "$T/Zavren_Orlix.ppd" --papersize "$T/papersize" add 1 "Zavren Orlix" >"$T/log/helper.out" 2>&1 ||
    fail "the set-up helper did not make the queue: $(cat "$T/log/helper.out")"
}
default_paper() { LC_ALL=C lpoptions -p Zavren_Orlix -l | sed -n 's/^PageSize.*\*\([A-Za-z0-9]*\).*/\1/p'; }

H=$T/home
mkdir -p "$H" "$T/xdg-run"
chmod 0700 "$H" "$T/xdg-run"
export HOME=$H XDG_RUNTIME_DIR=$T/xdg-run QT_QPA_PLATFORM=offscreen ORLIX_SIM_SERIAL=SIM0001 ORLIX_SIM_OUT=$T/out
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME ORLIX_SIM_FAULTS DISPLAY WAYLAND_DISPLAY
jobs="$H/.local/share/Zavren Orlix/jobs.jsonl"
applog() { cat "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null; }
wait_log() {  # extended regex, seconds
  for _ in $(seq $(($2 * 10))); do applog | grep -Eq "$1" && return 0; sleep 0.1; done
  fail "no log line matching '$1' within $2 s"
}
state_of() {  # job id: its last stored state
  python3 - "$jobs" "$1" <<'PY'
import json, sys
state = ""
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    try:
        o = json.loads(line)
    except ValueError:
        continue
    if o.get("id") == sys.argv[2]:
        state = o.get("state", "")
print(state)
PY
}
# Waits until the job has printed and moves the pages it printed into runs/NAME.
collect() {  # job id, run name
  for _ in $(seq 1200); do
    case "$(state_of "$1")" in
      printed) break ;;
      failed | canceled) fail "job $1 ($2) ended $(state_of "$1")" ;;
    esac
    sleep 0.1
  done
  [ "$(state_of "$1")" = printed ] || fail "job $1 ($2) did not print within 120 s"
  mkdir -p "$T/runs/$2"
  find "$T/out" -name 'page-*.pbm' -exec mv {} "$T/runs/$2/" \;
}
# The direct road: the document straight over the spool wire, as a program of this user would send it.
direct() {  # document, run name
  local id
  id=$(python3 - "$1" <<'PY'
import json, socket, sys
doc = open(sys.argv[1], "rb").read()
head = {"copies": 1, "job": "direct", "printer": 1, "size": len(doc), "title": "direct", "user": "root", "v": 1}
s = socket.create_connection(("127.0.0.1", 58632))
s.sendall(json.dumps(head, sort_keys=True, separators=(",", ":")).encode() + b"\n" + doc)
answer = s.makefile("rb").readline().decode()
if not answer.startswith("OK "):
    sys.exit("the application answered " + answer)
print(answer[3:].strip())
PY
) || fail "the direct road refused the document"
  collect "$id" "$2"
}
# The CUPS road: lp, then the application's job for that CUPS job.
cups() {  # run name, lp arguments...
  local run=$1 out number id=""
  shift
  out=$(lp -d Zavren_Orlix "$@") || fail "lp $* failed"
  number=$(echo "$out" | sed -n 's/^request id is [^ ]*-\([0-9]*\) .*/\1/p')
  for _ in $(seq 600); do
    id=$(applog | sed -n "s/^.* I job \([0-9a-f-]*\): from the CUPS printer Zavren Orlix (CUPS job $number, .*/\1/p")
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "CUPS job $number ($run) did not reach the application"
  collect "$id" "$run"
}

# ---- a new queue's default paper: the system's paper size -----------------------------
make_queue letter
[ "$(default_paper)" = Letter ] || fail "with the system paper letter the queue's default paper is '$(default_paper)'"

python3 "$pages" make-pdf "$T/mixed.pdf"
printf 'A text file has no paper of its own.\n' > "$T/note.txt"

"$app" --tray >>"$T/log/app_out" 2>&1 </dev/null &
app_pid=$!
wait_log 'printers: "Zavren Orlix" now prints to SIM0001' 20
note "queue made by the set-up helper, simulated printer bound"

cups text-letter "$T/note.txt"
python3 - "$T/runs/text-letter" <<'PY' || fail "the text file did not print on the queue's default paper"
import os, sys
(page,) = [os.path.join(sys.argv[1], f) for f in os.listdir(sys.argv[1])]
head = open(page, "rb").read(32).split()
assert (int(head[1]), int(head[2])) == (4736, 6362), f"the text page is {head[1]} x {head[2]}, not Letter's raster"
PY
make_queue a4
[ "$(default_paper)" = A4 ] || fail "with the system paper a4 the queue's default paper is '$(default_paper)'"
cups text-a4 "$T/note.txt"
head -c 32 "$T"/runs/text-a4/*.pbm | grep -q "4736 6776" || fail "the text file did not print on A4"
note "default paper: the system's (Letter, then A4); a text file prints on it"

# ---- every page at its own size and turn, as on the direct road -------------------------
direct "$T/mixed.pdf" direct
cups plain "$T/mixed.pdf"
python3 "$pages" same "$T/runs/direct" "$T/runs/plain" || fail "with no paper chosen the pages differ from the direct road"
note "no paper chosen: every page as on the direct road"

# ---- a paper chosen: every page on it, fitted when larger -------------------------------
cups a4 -o media=A4 "$T/mixed.pdf"
python3 "$pages" on-paper A4 "$T/runs/direct" "$T/runs/a4" || fail "with -o media=A4 the pages are not fitted to A4"
note "-o media=A4: every page on A4, fitted where larger, turned as on the direct road"

# ---- page ranges pick pages without changing them --------------------------------------
cups ranges -o page-ranges=2-3,5 "$T/mixed.pdf"
mapfile -t direct_pages < <(ls "$T/runs/direct"/*.pbm | sort)
mapfile -t range_pages < <(ls "$T/runs/ranges"/*.pbm | sort)
[ "${#range_pages[@]}" = 3 ] || fail "page-ranges=2-3,5 printed ${#range_pages[@]} pages"
n=0
for page in 2 3 5; do
  cmp -s "${direct_pages[$((page - 1))]}" "${range_pages[$n]}" || fail "page $page of page-ranges=2-3,5 differs from the direct road"
  n=$((n + 1))
done
note "-o page-ranges=2-3,5: pages 2, 3 and 5, as on the direct road"

note "all checks passed"
