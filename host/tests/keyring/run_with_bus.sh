#!/bin/sh
# Runs a test program on a private D-Bus session with an isolated HOME, so it never touches
# the user's keyring: "available" starts an unlocked gnome-keyring, "absent" uses a bus that
# has no secret service (no service files at all).
#   run_with_bus.sh available|absent <program> [args...]
set -eu
mode="$1"
shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/services"
cat >"$scratch/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$scratch</listen>
  <servicedir>$scratch/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache" \
    XDG_RUNTIME_DIR="$scratch" DRIFTLANTERN_TEST_KEYRING="$mode"
unset DISPLAY WAYLAND_DISPLAY
status=0
if [ "$mode" = available ]; then
    dbus-run-session --config-file="$scratch/session.conf" -- sh -c '
        echo -n test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec "$@"' sh "$@" || status=$?
else
    dbus-run-session --config-file="$scratch/session.conf" -- "$@" || status=$?
fi
exit "$status"
