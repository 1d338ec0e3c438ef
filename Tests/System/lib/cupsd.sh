# Sourced by the system tests that need a CUPS scheduler: a private cupsd with its own configuration,
# folders and port, listening on the loopback and a socket of its own only, so the machine's own CUPS
# and its configuration are left alone. Stopped on exit by common.sh's clean-up.
#
# Order of use: cupsd_folders DIR; [cupsd_with_backend DIR BACKEND PPD]; pick_port LOW HIGH;
# cupsd_configure DIR LOGLEVEL [SERVERBIN] < extra cupsd.conf lines; start_cupsd DIR.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cupsd_pid=""
cupsd_dir=""

cupsd_folders() {  # folder: the scheduler's configuration, spool, cache, state and logs below it
  cupsd_dir=$1
  mkdir -p "$1/etc/ppd" "$1/spool/tmp" "$1/cache" "$1/run" "$1/log"
}

# The scheduler's own program folder, holding our backend beside the machine's filters and helpers,
# and the driver's PPD at DIR/Zavren_Orlix.ppd. Both root's: cupsd runs no backend that others may change.
cupsd_with_backend() {  # folder, backend program, PPD
  local part
  mkdir -p "$1/lib/backend"
  for part in filter daemon cgi-bin notifier monitor driver; do
    [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$1/lib/$part"
  done
  install -o root -g root -m 0755 "$2" "$1/lib/backend/zavrenorlix"
  install -o root -g root -m 0644 "$3" "$1/Zavren_Orlix.ppd"
}

pick_port() {  # lowest, highest: sets `port` to a free TCP port between them
  local candidate
  port=""
  for candidate in $(shuf -i "$1-$2" -n 40); do
    if ! ss -Htln "sport = :$candidate" | grep -q .; then port=$candidate; break; fi
  done
  [ -n "$port" ] || fail "no free port for the private cupsd"
}

# cups-files.conf and cupsd.conf for the folder, with a policy open to the test; its own cupsd.conf lines (job limits)
# come on standard input. Without SERVERBIN the machine's backends and filters are used.
cupsd_configure() {  # folder, log level, [program folder]
  local dir=$1
  {
    printf 'User lp\nGroup lp\nSystemGroup root\n'
    printf 'ServerRoot %s/etc\nRequestRoot %s/spool\nTempDir %s/spool/tmp\n' "$dir" "$dir" "$dir"
    printf 'CacheDir %s/cache\nStateDir %s/run\n' "$dir" "$dir"
    [ -z "${3:-}" ] || printf 'ServerBin %s\n' "$3"
    printf 'AccessLog %s/log/access_log\nErrorLog %s/log/error_log\n' "$dir" "$dir"
    printf 'PageLog %s/log/page_log\nPrintcap %s/etc/printcap\n' "$dir" "$dir"
  } > "$dir/etc/cups-files.conf"
  {
    cat <<CONF
LogLevel $2
Listen 127.0.0.1:$port
Listen $dir/run/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
  Allow @LOCAL
</Location>
# The scheduler serves this test alone: every job, value and subscription is open to it.
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat
  } > "$dir/etc/cupsd.conf"
}

# Starts cupsd in the foreground of a child, points the CUPS tools at it (and at nothing the caller's
# environment names) and waits until it answers. The scheduler keeps no descriptor 9: a test holds its
# machine-wide lock there, and the lock must end with the test.
start_cupsd() {  # folder
  /usr/sbin/cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf" >"$1/log/cupsd_out" 2>&1 </dev/null 9>&- &
  cupsd_pid=$!
  export CUPS_SERVER=127.0.0.1:$port CUPS_STATEDIR=$1/run
  unset CUPS_USER PRINTER LPDEST
  for _ in $(seq 100); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    kill -0 "$cupsd_pid" 2>/dev/null || fail "the private cupsd did not start"
    sleep 0.1
  done
  lpstat -r | grep -q "is running" || fail "the private cupsd does not answer"
}

stop_private_cupsd() {
  if [ -n "$cupsd_pid" ]; then kill_and_reap "$cupsd_pid"; cupsd_pid=""; fi
}

cupsd_log_tail() {  # lines: the end of the scheduler's error log, when there is one
  if [ -n "$cupsd_dir" ] && [ -f "$cupsd_dir/log/error_log" ]; then
    echo "---- last lines of the private cupsd error_log ----"
    tail -n "$1" "$cupsd_dir/log/error_log"
  fi
}

app_log_tail() {  # lines: the end of the application's log in the test's home $H, when it has one
  if [ -n "${H:-}" ]; then
    echo "---- last lines of the application log ----"
    tail -n "$1" "$H"/.local/state/Zavren\ Orlix/orlix-*.log 2>/dev/null || true
  fi
}

quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# The lpadmin line exactly as the application's install action writes it, for `sh -c`.
app_queue_command() {  # printer number, queue name, display name, PPD
  printf '%s' "/usr/sbin/lpadmin -p $2 -E -v zavrenorlix:/$1 -P $(quote "$4") -D $(quote "$3")"
  printf '%s' " -L USB -o printer-is-shared=false -o printer-error-policy=abort-job"
}
