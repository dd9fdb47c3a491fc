#!/bin/sh
# journal_namespace.sh NRVMACHINE MACHINE OUT: runs the agent of MACHINE beside a journal of its
# own, then writes the journal's records of the machine to OUT as JSON lines. Meant to run in a
# private mount namespace (unshare -m), where a fresh /run takes the journal's sockets, so the
# host's own journal and logs are never touched.
set -eu
mount -t tmpfs tmpfs /run
mkdir -p /run/systemd/journal /run/log/journal
/lib/systemd/systemd-journald >/dev/null 2>&1 &
journald=$!
trap 'kill "$journald"' EXIT
tries=0
while [ ! -S /run/systemd/journal/socket ]; do
  tries=$((tries + 1))
  [ "$tries" -le 400 ] || { echo "journald did not start" >&2; exit 3; }
  sleep 0.05
done
"$1" --machine "$2" run NRVALERT.EXE /EXE || true
# Datagrams the agent sent may still wait in the socket: the journal takes them all first.
journalctl --sync
journalctl -D /run/log/journal --output=json --no-pager "NRV_MACHINE=$2" >"$3"
