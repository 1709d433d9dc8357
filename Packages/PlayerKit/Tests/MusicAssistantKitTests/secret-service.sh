#!/usr/bin/env bash
# A private Secret Service for the keychain tests, started once per test run by CTest:
#   secret-service.sh start STATE   a private dbus-daemon (a minimal session configuration of its
#                                   own: no service folders, so nothing is activated) with
#                                   gnome-keyring-daemon's secrets component on it, unlocked with a
#                                   test password, and a second, bare bus with no Secret Service
#                                   (the error path). Writes into STATE: secrets-bus, bare-bus (the
#                                   addresses), pids (the three processes) and, when something is
#                                   missing or does not come up, unavailable (the reason).
#   secret-service.sh stop STATE    ends the processes listed in STATE/pids.
# It always exits 0, so the other tests still run; the tests read the reason and skip (or fail
# under CI=true). The daemons' output goes to files in STATE, so CTest never waits on their pipes.
set -uo pipefail

action=${1:-}
state=${2:-}
if [[ -z "$action" || -z "$state" ]]; then
  echo "usage: secret-service.sh start|stop STATE" >&2
  exit 0
fi

stop_all() {
  if [[ -f "$state/pids" ]]; then
    while read -r pid; do
      [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    done < "$state/pids"
  fi
  if [[ -f "$state/runtime-dir" ]]; then
    rm -rf "$(cat "$state/runtime-dir")"
  fi
}

unavailable() {
  echo "$1" > "$state/unavailable"
  echo "secret-service: $1"
  stop_all
  exit 0
}

if [[ "$action" == stop ]]; then
  stop_all
  exit 0
fi

stop_all
rm -rf "$state"
mkdir -p "$state/home" "$state/data" "$state/config" "$state/cache"

command -v dbus-daemon >/dev/null || unavailable "dbus-daemon not found (package dbus)"
command -v dbus-send >/dev/null || unavailable "dbus-send not found (package dbus)"
command -v gnome-keyring-daemon >/dev/null || unavailable "gnome-keyring-daemon not found (package gnome-keyring)"

# Sockets have a short path limit, so the runtime folder (the keyring's control socket) and the
# buses live under /tmp rather than in the build tree.
runtime=$(mktemp -d /tmp/tavlen-secrets.XXXXXX)
chmod 700 "$runtime"
echo "$runtime" > "$state/runtime-dir"
: > "$state/pids"

write_config() {
  cat > "$1" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
}

# Starts a bus on the configuration $1, its address into the file $2.
start_bus() {
  dbus-daemon --config-file="$1" --nofork --print-address=1 < /dev/null > "$2" 2> "$2.log" &
  echo $! >> "$state/pids"
  for _ in $(seq 1 50); do
    if [[ -s "$2" ]]; then return 0; fi
    sleep 0.1
  done
  return 1
}

write_config "$state/bus.conf"
start_bus "$state/bus.conf" "$state/secrets-bus" || unavailable "the private D-Bus daemon did not start (see $state/secrets-bus.log)"
secrets_bus=$(head -n 1 "$state/secrets-bus")
echo "$secrets_bus" > "$state/secrets-bus"

printf 'tavlen-test-password' | env HOME="$state/home" XDG_DATA_HOME="$state/data" \
  XDG_CONFIG_HOME="$state/config" XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$runtime" \
  DBUS_SESSION_BUS_ADDRESS="$secrets_bus" \
  gnome-keyring-daemon --foreground --unlock --components=secrets > "$state/keyring.log" 2>&1 &
echo $! >> "$state/pids"

owned=false
for _ in $(seq 1 50); do
  if dbus-send --bus="$secrets_bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    owned=true
    break
  fi
  sleep 0.1
done
$owned || unavailable "gnome-keyring-daemon did not take org.freedesktop.secrets within 5 s (see $state/keyring.log)"

start_bus "$state/bus.conf" "$state/bare-bus" || unavailable "the bare D-Bus daemon did not start (see $state/bare-bus.log)"
bare_bus=$(head -n 1 "$state/bare-bus")
echo "$bare_bus" > "$state/bare-bus"

echo "secret-service: keyring on $secrets_bus, bare bus on $bare_bus"
exit 0
