#!/usr/bin/env bash
# The new-version check seen from outside on an Xvfb server of its own: with VersionCheckHost
# set to a loopback server that answers "license=2.0.3", one start sends exactly one POST with
# the 84-byte form body and the status line shows the notice; a start with no host set sends
# nothing, even though the check would be due. Screenshots land in the work folder.
# Usage: scripts/check-version-check.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-version-check
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 10
xvfb_rebuild
xvfb_start

"$python" scripts/version-check-server.py "$work/port" "$work/requests.log" "license=2.0.3" \
    >"$work/server.log" 2>&1 &
extra_pids=$!
expect "the loopback server did not start" test -s "$work/port"
port=$(cat "$work/port")
touch "$work/requests.log"
printf '"VersionCheckHost"="127.0.0.1:%s"\n' "$port" >>"$JUKOVANT_CONFIG_DIR/registry"
requests() { grep -c . "$work/requests.log" || true; }

start_app out
# The reply's version read, then what it posts to the window handled.
wait_log "pVer:" || fail "no reply was read"
shot notice
[[ $(requests) -eq 1 ]] || fail "$(requests) requests arrived: $(cat "$work/requests.log")"
read -r method path length _ <"$work/requests.log"
[[ "$method" == POST ]] || fail "the request was a $method"
[[ "$length" -eq 84 ]] || fail "the body is $length bytes: $(cat "$work/requests.log")"
# The status line is not logged: the notice is seen in notice.png; the log shows the comparison
# that posts it.
grep -aq "tVer:5002" "$log" && grep -aq "pVer:5003" "$log" ||
    fail "the reply's version was not read: $(grep -a 'Ver:' "$log")"
exit_app

# No host, and no record of a last attempt: nothing leaves.
sed -i '/"VersionCheckHost"=/d; /"DbRev"=/d' "$JUKOVANT_CONFIG_DIR/registry"
start_app out2
# Without a host the versions are compared at once: nothing was asked, the published one is 0.
expect "the start without a host logged no versions" answered "pVer:0"
shot no-host
exit_app
[[ $(requests) -eq 1 ]] || fail "a start without a host sent: $(tail -n +2 "$work/requests.log")"
echo "$name: one POST of 84 bytes, the notice, and nothing without a host checked" \
    "(screenshots in $work)"
