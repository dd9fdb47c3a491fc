#!/usr/bin/env bash
# ./nrv bench idle [--seconds N]: the idle cost of a booted machine with the agent running, side
# by side in the same minutes with the Linux monitoring daemons a user would pick instead (smartd
# and collectd, minimal configuration). Prints, per process: resident, proportional and unique
# memory, threads, wake-ups per minute (context switches of all its threads), CPU per hour and
# system calls per second, CPU per wake-up (for the idle agent: the cost of one timer tick), and
# the agent's ratios to the peers and to what its timers and its tray thread need.
#
#   usage: tools/bench_idle.sh BUILD [--seconds N] [--settle S] [--display]
#   (N seconds of measurement, default 60, after S seconds of start-up, default 75: past the
#   agent's first timer tick a minute after it starts, which probes the hardware; --display also
#   runs `nrvmachine display`, the whole desktop and a rootless one, on an Xvfb of the bench's own
#   and measures them beside the others)
#
# The machine runs from copies of its programs, DLLs and the platform library that no other
# machine maps, so that its proportional memory is its own and not shared with the machines of
# tests or other benches running from the same build.
set -euo pipefail
build="$1"
shift
seconds=60
settle=75
display=0
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds)
            seconds="${2:-}"
            shift 2 || true
            ;;
        --settle)
            settle="${2:-}"
            shift 2 || true
            ;;
        --display)
            display=1
            shift
            ;;
        -h | --help)
            sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "bench idle: unknown option $1 (usage: ./nrv bench idle [--seconds N] [--settle S] [--display])" >&2
            exit 2
            ;;
    esac
done
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ && "$settle" =~ ^[0-9]+$ ]]; then
    echo "bench idle: --seconds takes a positive whole number, --settle a whole number" >&2
    exit 2
fi
nrvmachine="$build/bin/nrvmachine"
tools=("$nrvmachine" /usr/sbin/smartd /usr/sbin/collectd)
[ "$display" -eq 1 ] && tools+=(/usr/bin/Xvfb)
for tool in "${tools[@]}"; do
    [ -x "$tool" ] || {
        echo "bench idle: $tool is missing (run ./nrv deps and ./nrv build)" >&2
        exit 1
    }
done

# Wake-ups per minute the agent's timers need on a default machine: temperature every minute,
# drives every 120 minutes, monitors and CPUs every 30; and its tray thread's re-add of the icon
# every two seconds, which brings the icon back after a taskbar restart.
timer_limit=$(awk 'BEGIN { printf "%.3f", 1 + 1/120 + 1/30 + 1/30 }')
tray_readds=30
designed=$(awk -v t="$timer_limit" -v r="$tray_readds" 'BEGIN { printf "%.3f", t + r }')

work=$(mktemp -d "${TMPDIR:-/tmp}/nrv-bench-idle.XXXXXX")
export NRV_MACHINE="$work/machine"
pids=()
cleanup() {
    "$nrvmachine" shutdown >/dev/null 2>&1 || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The peers run as an ordinary user even when the bench runs as root, and only look at what such
# a user may see; they live in the work directory and end with the bench.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --)
    chmod 0777 "$work"
fi
mkdir -p "$work/smartd" "$work/collectd"
cat >"$work/smartd/smartd.conf" <<'CONF'
DEVICESCAN -a
CONF
cat >"$work/collectd/collectd.conf" <<CONF
Interval 60
BaseDir "$work/collectd"
PIDFile "$work/collectd/collectd.pid"
LoadPlugin cpu
LoadPlugin memory
LoadPlugin load
LoadPlugin csv
<Plugin csv>
  DataDir "$work/collectd/data"
</Plugin>
CONF
chmod -R a+rwX "$work/smartd" "$work/collectd"

# Private copies: the platform's libraries before the build's own (the programs' run path comes
# after LD_LIBRARY_PATH), and every installed file of the machine, which init hard-links to the
# payload.
mkdir -p "$work/lib"
cp "$build"/lib/libnrv*.so* "$work/lib/"
export LD_LIBRARY_PATH="$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
"$nrvmachine" init "$NRV_MACHINE" >/dev/null
find "$NRV_MACHINE/drive_c" -type f -links +1 | while read -r f; do
    cp -p "$f" "$f.private" && mv -f "$f.private" "$f"
done
"$nrvmachine" boot >/dev/null
"$nrvmachine" run NRVALERT.EXE /EXE >/dev/null 2>&1 &
pids+=($!)
"${as_user[@]}" /usr/sbin/smartd --no-fork --quit=never --interval=1800 \
    --configfile="$work/smartd/smartd.conf" --pidfile="$work/smartd/smartd.pid" \
    --savestates="$work/smartd/state." --attributelog="$work/smartd/attr." >/dev/null 2>&1 &
pids+=($!)
smartd=$!
"${as_user[@]}" /usr/sbin/collectd -f -C "$work/collectd/collectd.conf" >/dev/null 2>&1 &
pids+=($!)
collectd=$!

# The machine's processes: pid and image name, once the agent has its window.
machine_processes() {
    "$nrvmachine" ps | awk 'NR > 1 { n = split($NF, p, "\\"); print $1, p[n] }'
}
for _ in $(seq 100); do
    machine_processes | grep -q NRVALERT.EXE && break
    sleep 0.1
done
machine_processes | grep -q NRVALERT.EXE || {
    echo "bench idle: the agent did not start" >&2
    exit 1
}
# The display: an X server of the bench's own (-displayfd: its number once it accepts clients),
# and `nrvmachine display` on it, which says so once it shows the machine.
if [ "$display" -eq 1 ]; then
    exec {xfd}< <(exec /usr/bin/Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
    pids+=($!)
    read -r -t 20 number <&"$xfd" || {
        echo "bench idle: Xvfb did not start" >&2
        exit 1
    }
    display_pids=()
    for mode in "" --rootless; do
        exec {dfd}< <(DISPLAY=":$number" exec "$nrvmachine" display $mode 2>&1)
        display_pids+=($!)
        pids+=($!)
        read -r -t 20 shown <&"$dfd" && [[ "$shown" == "showing the machine"* ]] || {
            echo "bench idle: the display did not start: $shown" >&2
            exit 1
        }
    done
fi
sleep "$settle" # past start-up: the peers' first reads and the agent's first tick

declare -A names=()
order=()
while read -r pid image; do
    names[$pid]="$image"
    order+=("$pid")
done < <(machine_processes)
names[$smartd]="smartd"
names[$collectd]="collectd"
order+=("$smartd" "$collectd")
if [ "$display" -eq 1 ]; then
    names[${display_pids[0]}]="display"
    names[${display_pids[1]}]="display -r"
    order+=("${display_pids[@]}")
fi

# Context switches and nanoseconds on a CPU, summed over the process's threads.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'
}
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s + 0 }'
}

declare -A sw0=() cpu0=()
for p in "${order[@]}"; do
    sw0[$p]=$(switches "$p")
    cpu0[$p]=$(cpu_ns "$p")
done
# System calls over the same window, counted in the kernel (perf does not stop the process).
perf_out="$work/perf.txt"
perf_ok=0
if command -v perf >/dev/null &&
    perf stat -x, -e raw_syscalls:sys_enter --per-thread -p "$(
        IFS=,
        echo "${order[*]}"
    )" -o "$perf_out" -- sleep "$seconds" 2>/dev/null; then
    perf_ok=1
else
    sleep "$seconds"
fi
declare -A sw1=() cpu1=() sys=()
for p in "${order[@]}"; do
    sw1[$p]=$(switches "$p")
    cpu1[$p]=$(cpu_ns "$p")
    sys[$p]="n/a"
done
if [ "$perf_ok" -eq 1 ]; then
    # --per-thread lines: "NAME-TID,COUNT,...": add each thread to its process.
    for p in "${order[@]}"; do
        total=0
        for t in /proc/"$p"/task/*; do
            tid=${t##*/}
            n=$(awk -F, -v tid="$tid" '{ k = $1; sub(/.*-/, "", k) } k == tid && $2 ~ /^[0-9]+$/ { s += $2 }
                END { print s + 0 }' "$perf_out")
            total=$((total + n))
        done
        sys[$p]=$(awk -v n="$total" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
    done
fi

mem() { # RSS, PSS and USS (its private pages) in kB
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 }
        END { print r + 0, p + 0, u + 0 }' /proc/"$1"/smaps_rollup
}
threads() { ls /proc/"$1"/task | wc -l; }

declare -A rss=() pss=() uss=() thr=() wake=() cpuh=() perwake=()
for p in "${order[@]}"; do
    read -r rss[$p] pss[$p] uss[$p] < <(mem "$p")
    thr[$p]=$(threads "$p")
    wake[$p]=$(awk -v a="${sw0[$p]}" -v b="${sw1[$p]}" -v s="$seconds" \
        'BEGIN { printf "%.1f", (b - a) * 60 / s }')
    cpuh[$p]=$(awk -v a="${cpu0[$p]}" -v b="${cpu1[$p]}" -v s="$seconds" \
        'BEGIN { printf "%.2f", (b - a) / 1e9 * 3600 / s }')
    perwake[$p]=$(awk -v a="${cpu0[$p]}" -v b="${cpu1[$p]}" -v x="${sw0[$p]}" -v y="${sw1[$p]}" \
        'BEGIN { if (y == x) print "-"; else printf "%.0f", (b - a) / 1e3 / (y - x) }')
done

printf '\nIdle for %s s after %s s of start-up, side by side (time scale 1, default machine)\n\n' \
    "$seconds" "$settle"
printf '%-14s %8s %8s %8s %7s %12s %12s %10s %12s\n' "process" "RSS kB" "PSS kB" "USS kB" \
    "threads" "wake-ups/min" "CPU s/hour" "syscalls/s" "us/wake-up"
for p in "${order[@]}"; do
    printf '%-14s %8s %8s %8s %7s %12s %12s %10s %12s\n' "${names[$p]}" "${rss[$p]}" \
        "${pss[$p]}" "${uss[$p]}" "${thr[$p]}" "${wake[$p]}" "${cpuh[$p]}" "${sys[$p]}" \
        "${perwake[$p]}"
done

agent=""
for p in "${order[@]}"; do [ "${names[$p]}" = NRVALERT.EXE ] && agent=$p; done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a") print "n/a";
    else if (b + 0 == 0) print (a + 0 == 0 ? "1.00x" : "inf"); else printf "%.2fx", a / b }'; }
printf '\nThe agent against the peers and what it is designed to wake for\n\n'
printf '%-14s %12s %12s %24s\n' "" "/ smartd" "/ collectd" "/ timers + tray re-adds"
for col in rss pss uss wake cpuh sys; do
    declare -n v=$col
    case $col in
        rss) label="RSS" ;; pss) label="PSS" ;; uss) label="USS" ;; wake) label="wake-ups" ;;
        cpuh) label="CPU" ;; sys) label="syscalls" ;;
    esac
    limit=""
    [ "$col" = wake ] &&
        limit="$(ratio "${v[$agent]}" "$designed") of $timer_limit + $tray_readds"
    printf '%-14s %12s %12s %24s\n' "$label" "$(ratio "${v[$agent]}" "${v[$smartd]}")" \
        "$(ratio "${v[$agent]}" "${v[$collectd]}")" "$limit"
    unset -n v
done
