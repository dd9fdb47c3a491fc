#!/usr/bin/env bash
# The demo: a fresh demo machine whose hardware walks through most alerts, the agent running on
# it, and what the other programs see as it happens: the broadcasts, the SNMP notices and the DMI
# events (and the event log), and the local alert windows (each one's picture and texts; then
# its OK button is clicked). At the end the agent is restarted, which reports the memory
# module exchanged and the cover removed while it ran; then the machine is shut down and the demo
# ends, saying how to go on with the machine it leaves.
#
# Every helper it starts (the followers, the agent) runs in a process group of its own, and the
# end (or Ctrl-C, at any moment) ends each group and shuts the machine down: nothing is left
# running.
#
# With --display (and $DISPLAY set) the machine is shown on the person's screen as it runs: each
# window of the machine a window of the screen (`nrvmachine display --rootless`), the tray icon in
# the screen's system tray, and each alert window stays open a few seconds before OK is clicked.
#
#   NRV_DEMO_MACHINE   where the machine is made (default: ./demo-machine)
#   NRV_DEMO_SCALE     machine seconds per real second (default 60)
#   NRV_DEMO_HOLD      with --display, real seconds each alert window stays open (default 4)
set -euo pipefail
build="$1"
shift
display=0
for arg in "$@"; do
    case "$arg" in
        --display) display=1 ;;
        *)
            echo "demo: unknown option $arg (usage: ./nrv demo [--display])" >&2
            exit 2
            ;;
    esac
done
if [ "$display" = 1 ] && [ -z "${DISPLAY:-}" ]; then
    echo "demo: --display shows the machine on your X screen, but DISPLAY is not set" >&2
    exit 2
fi
hold=0
[ "$display" = 1 ] && hold="${NRV_DEMO_HOLD:-4}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
machine="${NRV_DEMO_MACHINE:-$here/demo-machine}"
scale="${NRV_DEMO_SCALE:-60}"
nrvmachine="$build/bin/nrvmachine"
export NRV_MACHINE="$machine"

say() { printf '\n== %s\n' "$*"; }
# Real seconds for a span of machine seconds.
real() { awk -v s="$1" -v k="$scale" 'BEGIN { printf "%.2f", s / k }'; }

# Starts a helper in the background in a process group of its own (its pid), which the end
# ends; the terminal's Ctrl-C does not reach it, only this script and what runs in its
# foreground. Job control is on only while the helper starts, so the script's own commands stay
# in its group.
# The helpers and the script share the terminal: what they print goes out a line per write
# (sed -u, grep --line-buffered), so no line lands inside another's.
groups=()
helper() {
    set -m
    "$@" &
    groups+=($!)
    set +m
}
finished=0
cleanup() {
    trap - EXIT INT TERM
    # The helpers first, so that none starts a program any more; then the machine, which ends
    # every program they started (an agent outlives the `run` that waited for it).
    for group in "${groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
    wait 2>/dev/null || true
    "$nrvmachine" shutdown >/dev/null 2>&1 || true
    if [ "$finished" = 1 ]; then
        cat <<NEXT

== done; the machine stays in $machine, shut down. To go on with it:
   export NRV_MACHINE=$machine
   $nrvmachine boot                        # the hardware's timeline starts again
   $nrvmachine run NRVALERT.EXE /EXE &     # the agent, polling every machine minute
   $nrvmachine status                      # booted, what runs, what is not normal, last alerts
   $nrvmachine notices --follow            # the alerts as the timeline plays (Ctrl-C ends it)
   $nrvmachine events                      # the System event log
   $nrvmachine run NRVALERT.EXE /C         # closes the agent
   $nrvmachine shutdown
NEXT
    else
        printf '\n== demo stopped; the machine stays in %s, shut down\n' "$machine"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say "making the demo machine in $machine (time scale $scale)"
rm -rf "$machine"
"$nrvmachine" init "$machine" --time-scale "$scale" --hardware "$here/peers/hwsim/examples/demo.json"
# Poll every minute, so that each step of the hardware's timeline is seen.
key='HKLM\System\CurrentControlSet\Services\NRVALERT'
for value in CPUThermalPollFreq DrivePollFreq MonitorPollFreq CPUCRCPollFreq BatteryPollFreq PCCardPollFreq; do
    "$nrvmachine" reg add "$key" /v "$value" /t REG_DWORD /d 1 /f >/dev/null
done
# Every alert type opens its local alert window (by default the PC Card ones and the battery
# degradation do not).
"$nrvmachine" reg add "$key" /v EnableLocalAlertMsgFlag /t REG_DWORD /d 0xFFFF /f >/dev/null
if [ "$display" = 1 ]; then
    "$nrvmachine" boot --display --rootless
else
    "$nrvmachine" boot
fi
"$nrvmachine" info | sed -n '1,8p'

say "watching: broadcasts (listen), SNMP and DMI (notices), the event log (events), alert windows"
# What each alert type means, for the broadcasts (the notices and the event log say it themselves).
meanings=("drive failure prediction back to normal" "drive failure predicted"
    "system temperature back to normal" "system temperature critical" "not used" "cover removed"
    "SCSI drive status changed" "ECC memory back to normal" "excessive correctable ECC errors"
    "monitor condition back to normal" "monitor thermal fault" "monitor hardware failure"
    "memory configuration changed" "not used" "CPU back to normal"
    "CPU correctable errors (failure predicted)" "Ultra ATA CRC errors" "battery back to normal"
    "battery capacity degraded" "battery charge failure" "battery failed"
    "PC Card temperature safe" "PC Card temperature warning" "PC Card temperature critical")
broadcasts() {
    "$nrvmachine" listen --name "HARDWARE ALERT" --json |
        while IFS= read -r line; do
            type=$(sed -n 's/.*"wParam":\([0-9]*\).*/\1/p' <<<"$line")
            item=$(sed -n 's/.*"lParam":\([0-9]*\).*/\1/p' <<<"$line")
            printf '[broadcast] HARDWARE ALERT  type %s (%s)  lParam 0x%08X\n' \
                "$type" "${meanings[$type]:-unknown}" "$item"
        done
}
notices() { "$nrvmachine" notices --follow | sed -u 's/^/[notice]    /'; }
events() { "$nrvmachine" events --follow | sed -u 's/^/[event log] /'; }
# The local alert windows as they open: each one's picture and texts, then OK is clicked, as
# the person at the machine would.
alert_windows() {
    local seen=" " count=0 window hwnd title picture
    while :; do
        while IFS= read -r window; do
            hwnd=$(jq -r .hwnd <<<"$window")
            [[ "$seen" == *" $hwnd "* ]] && continue
            seen+="$hwnd "
            count=$((count + 1))
            title=$(jq -r .text <<<"$window")
            picture="$machine/alert-$count.png"
            "$nrvmachine" screenshot "$hwnd" "$picture" >/dev/null 2>&1 || picture="(gone)"
            printf '[alert]     window "%s" opened; its picture: %s\n' "$title" "$picture"
            for control in 1100:header 1101:actions 1102:asset; do
                jq -r --argjson id "${control%%:*}" '.children[] | select(.id == $id) | .text' \
                    <<<"$window" | tr -d '\r' | sed -u "s/^/[alert]       ${control#*:}: /"
            done
            [ "$hold" = 0 ] || sleep "$hold" # on the person's screen for a while
            "$nrvmachine" click "$hwnd" 1 >/dev/null 2>&1 && echo '[alert]     OK clicked'
        done < <("$nrvmachine" windows --tree --json 2>/dev/null | jq -c 'select(.window.class ==
            "#32770" and .window.visible and any(.window.children[]?; .id == 1102)) | .window')
        sleep 0.2
    done
}
helper broadcasts
helper notices
helper events
sleep 1

say "starting the agent: NRVALERT.EXE /EXE"
helper "$nrvmachine" run NRVALERT.EXE /EXE
agent=${groups[-1]}

# Waits (at most 5 real seconds) until a top-level window with this title is on the desktop.
wait_window() {
    for _ in $(seq 1 50); do
        "$nrvmachine" windows | grep -q "title \"$1\"" && return 0
        sleep 0.1
    done
    return 1
}
wait_window NRVAlert
helper alert_windows
say "the about box: the framework's about command (WM_COMMAND 57664) posted to the agent's window"
"$nrvmachine" post 0x0111 57664 0 >/dev/null
if wait_window Propriedades; then
    "$nrvmachine" windows --tree | sed -n '/"#32770"/,/"NrvFrameWnd"/p' | grep --line-buffered -v NrvFrameWnd
    "$nrvmachine" screenshot Propriedades "$machine/about.png"
    "$nrvmachine" screenshot "$machine/desktop.png"
    echo "the about box as a person sees it: $machine/about.png (the desktop: $machine/desktop.png)"
    "$nrvmachine" click Propriedades 1
fi

# The ECC items are polled only when another program asks: ask after the ECC step of the
# timeline (30 machine minutes).
sleep "$(real 1860)"
say "asking the agent for the ECC items (NRVHCI:  Device info requested, 5)"
"$nrvmachine" post "NRVHCI:  Device info requested" 5 0
sleep "$(real 480)"

say "closing the agent (NRVALERT.EXE /C) and starting it again"
"$nrvmachine" run NRVALERT.EXE /C
# At most 10 seconds: an agent that does not close is ended with the machine at the end.
for _ in $(seq 100); do kill -0 "$agent" 2>/dev/null || break; sleep 0.1; done
helper "$nrvmachine" run NRVALERT.EXE /EXE
sleep "$(real 240)"

# An alert window that has just opened is read and closed before the machine goes (at most 5
# real seconds).
for _ in $(seq 50); do
    "$nrvmachine" windows --tree --json 2>/dev/null | jq -e 'select(.window.class == "#32770" and
        .window.visible and any(.window.children[]?; .id == 1102))' >/dev/null || break
    sleep 0.1
done
say "shutting the machine down"
finished=1
