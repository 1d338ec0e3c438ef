#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build folder, passed by lintian
# without an error or a warning, installed with apt on this machine, every file checked with its owner and mode, the root-parts digest recomputed from the
# installed files, the root helpers and their polkit actions checked, the backend listed by a private
# cupsd, the application started offscreen and ended by SIGTERM, then the package removed and purged,
# leaving nothing behind.
#
# Root only; exit 77 when it cannot run. It installs a package on the machine, so a trap removes it
# again on every way out; it leaves alone a machine that already has the package installed.
set -euo pipefail

name=package
. "$(dirname "${BASH_SOURCE[0]}")/lib/cupsd.sh"
on_failure() { cupsd_log_tail 30; }

need_root "to install a package"
need_build_and_source
pkg=zavren-orlix

for tool in cpack apt-get dpkg dpkg-deb dpkg-parsechangelog sha256sum /usr/sbin/cupsd /usr/sbin/lpinfo /usr/sbin/lpadmin /usr/bin/lpstat; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || fail "no CPackConfig.cmake in $build (configure the build first)"
# One package test at a time on this machine (several build folders may run their system tests), and
# apt waits for a dpkg lock someone else holds instead of failing.
exec 9>/run/lock/zavren-orlix-package-test.lock
flock -w 900 9 || skip "another package test has held the machine for 15 minutes"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
case "$status" in
  ""|un*|"pn"*) ;;
  *) skip "$pkg is installed on this machine ($status); remove it (apt-get purge $pkg) to let this test install and remove its own build" ;;
esac

# ---- clean-up on every way out --------------------------------------------------------------------
installed=""
app_pid=""
stop_test_processes() { [ -z "$app_pid" ] || kill_and_reap "$app_pid" KILL; }
undo_test_changes() {
  if [ -n "$installed" ] && dpkg-query -W "$pkg" >/dev/null 2>&1; then
    echo "$name: removing $pkg after a failure"
    apt_get purge "$pkg" >/dev/null 2>&1 || dpkg --purge "$pkg" >/dev/null 2>&1
  fi
}
make_private_dir /tmp/orlix-package.XXXXXX
trap 'exit 130' INT TERM

# ---- the package ----------------------------------------------------------------------------------
mkdir -p "$T/out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$T/out" >"$T/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$T/cpack.log")"
debs=("$T"/out/${pkg}_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack did not make one $pkg package: $(ls "$T/out")"
deb=${debs[0]}
chmod 0644 "$deb"
note "built $(basename "$deb") ($(stat -c %s "$deb") B)"

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(dpkg-deb -f "$deb" Package)" = "$pkg" ] || fail "the package is not named $pkg"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package version is not the project's $version"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in cups cups-client cups-filters pkexec fonts-noto-core fonts-noto-ui-core fonts-noto-cjk libc6; do
  echo ", $depends," | grep -Eq ", $dep( \([^)]*\))?," || fail "Depends lacks $dep: $depends"
done

# What the package holds: these paths and modes, all root's, and nothing else.
app=/usr/bin/zavren-orlix
# The root helpers' places and the polkit actions' folder are build settings.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
helper=$(cache_value ORLIX_UPDATE_HELPER_PATH)
helper=${helper:-/usr/libexec/zavren-orlix/zavren-orlix-update-helper}
setup_helper=$(cache_value ORLIX_SETUP_HELPER_PATH)
setup_helper=${setup_helper:-/usr/libexec/zavren-orlix/zavren-orlix-setup-helper}
actions_dir=$(cache_value ORLIX_POLKIT_ACTIONS_DIR)
policy=${actions_dir:-/usr/share/polkit-1/actions}/org.zavren.orlix.policy
expected=(
  "755 /usr/lib/cups/backend/zavrenorlix"
  "644 /usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd"
  "644 /usr/lib/udev/rules.d/60-zavren-orlix.rules"
  "644 /usr/share/zavren-orlix/rootparts.sha256"
  "644 /usr/share/doc/zavren-orlix/copyright"
  "644 /usr/share/doc/zavren-orlix/changelog.gz"
  "644 /usr/share/man/man8/zavrenorlix.8.gz"
)
dpkg-deb -c "$deb" > "$T/contents.txt"
if grep -q " \./usr/bin/zavren-orlix$" "$T/contents.txt"; then
  with_app=yes
  expected+=(
    "755 $app"
    "644 /usr/share/applications/zavren-orlix.desktop"
    "755 $helper"
    "755 $setup_helper"
    "644 $policy"
    "644 /usr/share/man/man1/zavren-orlix.1.gz"
  )
else
  with_app=""
  [ -x "$build/App/zavren-orlix" ] && fail "the application is built but not in the package"
  note "the application is not built yet: the package holds the printer parts only"
fi
printf '%s\n' "${expected[@]}" | awk '{print $2}' | sort > "$T/expected-files.txt"
awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' "$T/contents.txt" | sort > "$T/package-files.txt"
diff -u "$T/expected-files.txt" "$T/package-files.txt" >"$T/files.diff" ||
  fail "the package holds other files than expected: $(cat "$T/files.diff")"
awk '{print $2}' "$T/contents.txt" | grep -qv '^root/root$' && fail "a package entry is not owned by root/root"
grep -Eiq 'Tests/|spool-test-listener|simulat|gtest|gmock' "$T/contents.txt" && fail "the package holds test code"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -E '^(pre|post)(inst|rm)$' | sort | tr '\n' ' ' |
  grep -qx 'postinst postrm ' || fail "the package's maintainer scripts are not exactly postinst and postrm"

# The changelog's newest entry is this version's, and Debian's own checker finds no error and no
# warning in the package (its informational notes are left to it).
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/$pkg/changelog.gz | gzip -dc > "$T/changelog" ||
  fail "the package's changelog cannot be read"
newest=$(dpkg-parsechangelog -l "$T/changelog" -S Version 2>"$T/changelog.err") ||
  fail "the package's changelog does not parse: $(cat "$T/changelog.err")"
[ "$newest" = "$version" ] || fail "the newest changelog entry is $newest, the package is $version"
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps installs it)"
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$T/lintian.log" 2>&1 ||
  fail "lintian finds faults in the package: $(grep -E '^[EW]: ' "$T/lintian.log" || cat "$T/lintian.log")"
note "changelog and lintian: ok"

# ---- installing ------------------------------------------------------------------------------------
installed=yes
apt_get install --no-install-recommends "$deb" >"$T/apt-install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -n 20 "$T/apt-install.log")"
[ "$(dpkg-query -W -f '${db:Status-Abbrev}' "$pkg")" = "ii " ] || fail "$pkg is not installed after apt-get install"
note "installed with apt-get"

for entry in "${expected[@]}"; do
  mode=${entry%% *}
  path=${entry#* }
  [ -f "$path" ] || fail "$path is not installed"
  got=$(stat -c '%a %U %G' "$path")
  [ "$got" = "$mode root root" ] || fail "$path is '$got', expected '$mode root root'"
done
dpkg -L "$pkg" | while read -r path; do [ -f "$path" ] && echo "$path"; done | sort > "$T/installed-files.txt"
diff -u "$T/expected-files.txt" "$T/installed-files.txt" >"$T/installed.diff" ||
  fail "dpkg lists other files than expected: $(cat "$T/installed.diff")"
cmp -s /usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd "$source/packaging/ppd/Zavren_Orlix.ppd" || fail "the installed PPD differs"
cmp -s /usr/lib/udev/rules.d/60-zavren-orlix.rules "$source/packaging/udev/60-zavren-orlix.rules" ||
  fail "the installed udev rule differs"
for script in postinst postrm; do
  cmp -s "/var/lib/dpkg/info/$pkg.$script" "$source/packaging/deb/$script" || fail "the installed $script differs"
done
# postinst applies the rule to a printer already plugged in: it must name the rule's ids.
vendor=$(sed -n 's/.*ATTR{idVendor}=="\([0-9a-f]*\)".*/\1/p' /usr/lib/udev/rules.d/60-zavren-orlix.rules)
product=$(sed -n 's/.*ATTR{idProduct}=="\([0-9a-f]*\)".*/\1/p' /usr/lib/udev/rules.d/60-zavren-orlix.rules)
[ -n "$vendor" ] && [ -n "$product" ] || fail "the udev rule names no vendor and product id"
grep -q "idVendor=$vendor" "/var/lib/dpkg/info/$pkg.postinst" && grep -q "idProduct=$product" "/var/lib/dpkg/info/$pkg.postinst" ||
  fail "postinst does not trigger the ids of the udev rule ($vendor:$product)"

# The backend runs from its installed place with the libraries the package depends on.
discovery=$(/usr/lib/cups/backend/zavrenorlix 2>"$T/backend.err") || fail "the installed backend failed: $(cat "$T/backend.err")"
[ "$discovery" = 'direct zavrenorlix:/1 "Zavren Orlix" "Zavren Orlix"' ] || fail "backend discovery line: $discovery"

# rootparts.sha256 recomputed from the installed system: every installed file but the program, the
# digest itself and the documentation, and the maintainer scripts, one sha256sum line each, sorted by
# path.
digest=$(tr -d ' \n\t' < /usr/share/zavren-orlix/rootparts.sha256)
echo "$digest" | grep -Eqx '[0-9a-f]{64}' || fail "rootparts.sha256 does not hold 64 hexadecimal digits: $digest"
{
  grep -vx -e "$app" -e /usr/share/zavren-orlix/rootparts.sha256 "$T/installed-files.txt" |
    grep -v -e "^/usr/share/doc/$pkg/" -e '^/usr/share/man/' |
    while read -r path; do printf '%s\t%s\n' "$path" "$(sha256sum "$path" | cut -c1-64)"; done
  for script in postinst postrm; do
    printf 'DEBIAN/%s\t%s\n' "$script" "$(sha256sum "/var/lib/dpkg/info/$pkg.$script" | cut -c1-64)"
  done
} | LC_ALL=C sort | awk -F'\t' '{print $2 "  " $1}' > "$T/rootparts.txt"
recomputed=$(sha256sum < "$T/rootparts.txt" | cut -c1-64)
[ "$recomputed" = "$digest" ] || fail "rootparts.sha256 is $digest; the installed root-owned parts give $recomputed:
$(cat "$T/rootparts.txt")"
note "files, modes and the root-parts digest: ok"

if [ -n "$with_app" ]; then
  # The polkit actions: valid against polkit's own DTD when it is installed, one action per helper,
  # naming exactly the installed helper and saying what is asked, and never granted without a password.
  command -v xmllint >/dev/null || fail "xmllint is missing (scripts/install-deps installs libxml2-utils)"
  if [ -f /usr/share/polkit-1/policyconfig-1.dtd ]; then
    xmllint --noout --dtdvalid /usr/share/polkit-1/policyconfig-1.dtd "$policy" >"$T/policy.log" 2>&1 ||
      fail "the polkit policy is not valid: $(cat "$T/policy.log")"
  else
    xmllint --noout "$policy" >"$T/policy.log" 2>&1 || fail "the polkit policy is not well-formed: $(cat "$T/policy.log")"
  fi
  xpath() { xmllint --xpath "$1" "$policy" 2>/dev/null; }
  [ "$(xpath 'count(/policyconfig/action)')" = 2 ] || fail "the polkit policy does not hold exactly two actions"
  check_action() {  # action id, helper path, message
    local a="/policyconfig/action[@id='$1']"
    [ "$(xpath "string($a/annotate[@key='org.freedesktop.policykit.exec.path'])")" = "$2" ] ||
      fail "the polkit action $1 does not run $2"
    [ "$(xpath "string($a/message)")" = "$3" ] || fail "the polkit action $1 does not say \"$3\""
    [ "$(xpath "string($a/description)")" = "$3" ] || fail "the polkit action $1 is not described as \"$3\""
    for kind in allow_any allow_inactive allow_active; do
      [ "$(xpath "string($a/defaults/$kind)")" = auth_admin ] || fail "the polkit action $1 gives $kind without a password"
    done
  }
  check_action org.zavren.orlix.setup-printers "$setup_helper" "Set up Zavren Orlix printers"
  check_action org.zavren.orlix.install-update "$helper" "Install the Zavren Orlix update"
  # The installed helpers are the programs (not scripts) and refuse what they must, running nothing.
  for h in "$helper" "$setup_helper"; do
    head -c 4 "$h" | grep -q 'ELF' || fail "$h is not a program"
  done
  set +e
  "$setup_helper" delete 100 >"$T/setup-helper.out" 2>&1; rc=$?
  set -e
  [ "$rc" -eq 2 ] && grep -q "is not 1 to 99" "$T/setup-helper.out" ||
    fail "the installed set-up helper took printer 100 ($rc): $(cat "$T/setup-helper.out")"
  set +e
  PKEXEC_UID=65534 "$setup_helper" --lpadmin /bin/true delete 1 >"$T/setup-helper.out" 2>&1; rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "the installed set-up helper took another lpadmin through pkexec ($rc): $(cat "$T/setup-helper.out")"
  sha=$(sha256sum "$deb" | cut -c1-64)
  printf '{"product":"ORLIX-LINUX","version":"99.0.0","file":"%s","sha256":"%s","size":%s}' \
    "$(basename "$deb")" "$sha" "$(stat -c %s "$deb")" > "$T/manifest.json"
  head -c 64 /dev/urandom > "$T/manifest.json.sig"
  set +e
  "$helper" --check-only "$deb" "$T/manifest.json" "$T/manifest.json.sig" >"$T/update-helper.out" 2>&1; rc=$?
  set -e
  [ "$rc" -eq 3 ] || fail "the installed update helper took a manifest nobody signed ($rc): $(cat "$T/update-helper.out")"
  note "the root helpers and their polkit actions: ok"

  desktop=/usr/share/applications/zavren-orlix.desktop
  grep -qx "Exec=$app" "$desktop" || fail "the menu entry does not start $app"
  command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps installs it)"
  desktop-file-validate "$desktop" >"$T/desktop.log" 2>&1 || fail "the menu entry is not valid: $(cat "$T/desktop.log")"
fi

# ---- a private cupsd finds the installed backend and PPD --------------------------------------------
C=$T/cups
cupsd_folders "$C"
pick_port 20000 29999
cupsd_configure "$C" debug </dev/null
start_cupsd "$C"

lpinfo --timeout 10 -v > "$T/lpinfo-v.txt" 2>&1 || fail "lpinfo -v failed: $(cat "$T/lpinfo-v.txt")"
grep -qx "direct zavrenorlix:/1" "$T/lpinfo-v.txt" || fail "lpinfo -v does not list the backend: $(cat "$T/lpinfo-v.txt")"
lpinfo -m > "$T/lpinfo-m.txt" 2>&1 || fail "lpinfo -m failed: $(cat "$T/lpinfo-m.txt")"
grep -q "zavren-orlix/Zavren_Orlix.ppd Zavren Orlix" "$T/lpinfo-m.txt" ||
  fail "lpinfo -m does not list the installed PPD: $(grep -i zavren "$T/lpinfo-m.txt")"
# A queue as the application makes it, from the installed PPD path.
sh -c "$(app_queue_command 1 Zavren_Orlix "Zavren Orlix" /usr/share/ppd/zavren-orlix/Zavren_Orlix.ppd)" ||
  fail "lpadmin cannot make a queue from the installed PPD"
lpstat -v Zavren_Orlix | grep -q "zavrenorlix:/1" || fail "the queue does not carry the backend's device URI"
note "lpinfo lists the backend and the PPD; a queue takes the installed PPD: ok"

# ---- the application, offscreen, ended by SIGTERM ------------------------------------------------------
if [ -n "$with_app" ]; then
  H=$T/home
  mkdir -p "$H" "$T/xdg-runtime"
  chmod 0700 "$H" "$T/xdg-runtime"
  env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$H" XDG_RUNTIME_DIR="$T/xdg-runtime" QT_QPA_PLATFORM=offscreen \
    "$app" >"$T/app.out" 2>&1 </dev/null 9>&- &
  app_pid=$!
  log_dir="$H/.local/state/Zavren Orlix"
  started=""
  for _ in $(seq 300); do
    if grep -qs "start $version " "$log_dir"/orlix-*.log; then started=yes; break; fi
    kill -0 "$app_pid" 2>/dev/null || fail "the application ended at start: $(tail -n 20 "$T/app.out")"
    sleep 0.1
  done
  [ -n "$started" ] || fail "the application logged no start line within 30 s: $(tail -n 20 "$T/app.out")"
  sleep 1  # let start-up finish (tray, timers, updater) before the signal
  kill -0 "$app_pid" 2>/dev/null || fail "the application ended on its own: $(tail -n 20 "$T/app.out")"
  kill -TERM "$app_pid"
  ended=""
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  [ -n "$ended" ] || fail "the application did not quit within 10 s of SIGTERM"
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=""
  [ "$app_status" -eq 0 ] || fail "the application ended with status $app_status on SIGTERM: $(tail -n 20 "$T/app.out")"
  grep -qs "exit" "$log_dir"/orlix-*.log || fail "the application did not log its exit"
  note "the application started offscreen and quit on SIGTERM: ok"
else
  note "skipping the application check: /usr/bin/zavren-orlix is not in the package yet"
fi

stop_private_cupsd

# ---- removing, then purging -----------------------------------------------------------------------------
gone() {  # what: every packaged file and folder of ours and dpkg's records are gone
  local path
  while read -r path; do [ ! -e "$path" ] || fail "$path is left after $1"; done < "$T/expected-files.txt"
  for path in /usr/share/zavren-orlix "$(dirname "$helper")" /usr/share/ppd/zavren-orlix /usr/share/doc/zavren-orlix; do
    [ ! -e "$path" ] || fail "$path is left after $1"
  done
}
apt_get remove "$pkg" >"$T/apt-remove.log" 2>&1 ||
  fail "apt-get remove failed: $(tail -n 20 "$T/apt-remove.log")"
gone "apt-get remove"
apt_get purge "$pkg" >"$T/apt-purge.log" 2>&1 ||
  fail "apt-get purge failed: $(tail -n 20 "$T/apt-purge.log")"
gone "apt-get purge"
status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
case "$status" in ""|un*|pn*) ;; *) fail "$pkg is still known to dpkg after purge ($status)" ;; esac
ls /var/lib/dpkg/info/$pkg.* >/dev/null 2>&1 && fail "dpkg keeps files of $pkg after purge: $(ls /var/lib/dpkg/info/$pkg.*)"
installed=""
note "removed and purged; nothing left: ok"
note "all checks passed"
