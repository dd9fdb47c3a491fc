#!/usr/bin/env bash
# ./nrv bench fleet [--count N]...: fleets of N machines (1, 10 and 100 unless --count says) on
# this host, watched as an administrator's managers would: one Prometheus scraping every web
# agent's /metrics each 5 s, two Alertmanagers clustered over loopback that every machine's SNMP
# agent pushes its alerts to, and one snmptrapd that receives every trap. Each machine's seeded
# hardware timeline flips its system temperature K times (critical, normal, ...); the bench
# waits until every machine has raised its flips or the storm's time is out, then prints per N:
# the fleet's boot time, alerts raised, traps received, alerts each Alertmanager received
# (firing and resolved) and the ones still active, what was lost, CPU per alert over every
# process of the fleet and its managers, proportional memory per machine, and the limits that
# come closest.
#
#   usage: tools/bench_fleet.sh BUILD [--count N]... [--flips K] [--time-scale S]
#   (K flips per machine, default 6, 90 machine seconds apart; machine time runs S times real
#   time, default 20, so a storm lasts about (180 + 90 K) / S real seconds)
set -euo pipefail
build="$1"
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
counts=()
flips=6
scale=20
while [ $# -gt 0 ]; do
    case "$1" in
        --count) counts+=("${2:?--count needs N}"); shift 2 ;;
        --flips) flips="${2:?--flips needs K}"; shift 2 ;;
        --time-scale) scale="${2:?--time-scale needs S}"; shift 2 ;;
        -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "bench fleet: unknown option $1 (usage: ./nrv bench fleet [--count N]... [--flips K] [--time-scale S])" >&2; exit 2 ;;
    esac
done
[ ${#counts[@]} -gt 0 ] || counts=(1 10 100)
for n in "${counts[@]}" "$flips" "$scale"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "bench fleet: counts, flips and the time scale are positive whole numbers" >&2; exit 2; }
done
nrvmachine="$build/bin/nrvmachine"
for tool in "$nrvmachine" /usr/bin/prometheus /usr/bin/prometheus-alertmanager /usr/sbin/snmptrapd /usr/bin/curl; do
    [ -x "$tool" ] || { echo "bench fleet: $tool is missing (run ./nrv deps and ./nrv build)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nrv-bench-fleet.XXXXXX")
managers=()
fleet=""
cleanup() {
    [ -n "$fleet" ] && "$nrvmachine" fleet shutdown "$fleet" >/dev/null 2>&1 || true
    for pid in "${managers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${managers[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A free TCP (or UDP, with -u) port of loopback.
free_port() {
    python3 - "$@" <<'PY'
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM if "-u" in sys.argv else socket.SOCK_STREAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

# Waits up to $2 seconds for `$1` (a command) to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# CPU seconds (user + system) of the processes whose pids are given.
cpu_of() {
    local ticks=0 hz
    hz=$(getconf CLK_TCK)
    for pid in "$@"; do
        [ -r "/proc/$pid/stat" ] || continue
        ticks=$((ticks + $(awk '{sub(/.*\) /, ""); print $12 + $13}' "/proc/$pid/stat")))
    done
    echo "scale=3; $ticks / $hz" | bc
}

# Proportional memory (each shared page divided among the processes that map it), in kB.
pss_kb_of() {
    local kb=0
    for pid in "$@"; do
        [ -r "/proc/$pid/smaps_rollup" ] &&
            kb=$((kb + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")))
    done
    echo "$kb"
}

fds_of() {
    local most=0 n
    for pid in "$@"; do
        n=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
        [ "$n" -gt "$most" ] && most=$n
    done
    echo "$most"
}

machine_pids() {
    "$nrvmachine" fleet run "$fleet" ps | awk '$2 ~ /^[0-9]+$/ {print $2}'
}

received() {  # AM web port, status: alertmanager_alerts_received_total summed
    curl -s "http://127.0.0.1:$1/metrics" |
        awk -v s="$2" '$1 ~ "^alertmanager_alerts_received_total\\{.*status=\"" s "\"" {t += $2} END {print t + 0}'
}

active() {  # AM web port: active alerts of the storm's type
    curl -s "http://127.0.0.1:$1/api/v2/alerts?active=true&silenced=true&inhibited=true" |
        python3 -c 'import json,sys; print(sum(1 for a in json.load(sys.stdin) if a["labels"].get("alertname") == "SystemTemperatureCritical"))'
}

rows=()
cpu_per_alert=()
for n in "${counts[@]}"; do
    echo "bench fleet: N = $n ..." >&2
    run="$work/n$n"
    mkdir -p "$run"
    am1=$(free_port); am1c=$(free_port); am2=$(free_port); am2c=$(free_port)
    prom=$(free_port); trapport=$(free_port -u)
    printf 'route:\n  receiver: none\n  group_by: [alertname, machine]\nreceivers:\n  - name: none\n' >"$run/am.yml"
    managers=()
    /usr/bin/prometheus-alertmanager --config.file="$run/am.yml" --storage.path="$run/am1" \
        --web.listen-address="127.0.0.1:$am1" --cluster.listen-address="127.0.0.1:$am1c" \
        --cluster.peer="127.0.0.1:$am2c" >"$run/am1.log" 2>&1 &
    managers+=($!)
    /usr/bin/prometheus-alertmanager --config.file="$run/am.yml" --storage.path="$run/am2" \
        --web.listen-address="127.0.0.1:$am2" --cluster.listen-address="127.0.0.1:$am2c" \
        --cluster.peer="127.0.0.1:$am1c" >"$run/am2.log" 2>&1 &
    managers+=($!)
    printf 'disableAuthorization yes\n' >"$run/snmptrapd.conf"
    /usr/sbin/snmptrapd -f -Lf "$run/snmptrapd.log" -n -C -c "$run/snmptrapd.conf" -m NORVEL-ALERT-MIB \
        -M "$here/peers/snmp" -F 'TRAP %v\n' "udp:127.0.0.1:$trapport" &
    managers+=($!)
    wait_for "curl -sf http://127.0.0.1:$am1/-/ready && curl -sf http://127.0.0.1:$am2/-/ready" 60

    fleet="$run/fleet"
    "$nrvmachine" fleet init "$fleet" --count "$n" --base-port 0 --seed 42 --flips "$flips" \
        --snmp-extension --trap-port "$trapport" --time-scale "$scale" \
        --alertmanager "http://127.0.0.1:$am1,http://127.0.0.1:$am2" >/dev/null
    "$nrvmachine" fleet run "$fleet" reg add \
        'HKLM\System\CurrentControlSet\Services\SNMP\Parameters\TrapConfiguration\public' \
        /v 1 /t REG_SZ /d 127.0.0.1 >/dev/null
    "$nrvmachine" fleet boot "$fleet" >"$run/boot.out" 2>"$run/boot.err" || true
    boot=$(sed -n 's/.* in \([0-9.]*\) s$/\1/p' "$run/boot.out")
    booted=$(sed -n 's/^\([0-9]*\) of .*/\1/p' "$run/boot.out")
    [ -s "$run/boot.err" ] && { echo "bench fleet: at N = $n some machines did not boot:" >&2; head -20 "$run/boot.err" >&2; }
    "$nrvmachine" fleet targets "$fleet" "$run/nrv-targets.json" >/dev/null
    cp "$here/peers/fleet/nrv-alerts.rules.yml" "$run/"
    cat >"$run/prometheus.yml" <<YML
global: {scrape_interval: 5s, evaluation_interval: 5s}
rule_files: [nrv-alerts.rules.yml]
alerting:
  alertmanagers: [{static_configs: [{targets: ["127.0.0.1:$am1", "127.0.0.1:$am2"]}]}]
scrape_configs:
  - job_name: nrvalert
    file_sd_configs: [{files: [nrv-targets.json]}]
YML
    /usr/bin/prometheus --config.file="$run/prometheus.yml" --storage.tsdb.path="$run/tsdb" \
        --web.listen-address="127.0.0.1:$prom" >"$run/prometheus.log" 2>&1 &
    managers+=($!)
    wait_for "curl -sf http://127.0.0.1:$prom/-/ready" 60

    mapfile -t pids < <(machine_pids)
    all=("${pids[@]}" "${managers[@]}")
    cpu_before=$(cpu_of "${all[@]}")
    # The storm: every machine raises its flips (types 3 and 2), within its time and a margin.
    storm=$(( (180 + 90 * flips) / scale + 30 ))
    expected=$((n * flips))
    raised_now() {
        "$nrvmachine" fleet run "$fleet" notices --json | grep -c '"channel":"snmp","type":[23],' || true
    }
    start=$SECONDS
    until [ "$(raised_now)" -ge "$expected" ] || [ $((SECONDS - start)) -gt "$storm" ]; do sleep 2; done
    # The last pushes and traps settle, and Prometheus scrapes once more.
    sleep 6
    cpu_after=$(cpu_of "${all[@]}")
    raised=$(raised_now)
    traps=$(grep -c '^TRAP' "$run/snmptrapd.log" || true)
    f1=$(received "$am1" firing); r1=$(received "$am1" resolved)
    f2=$(received "$am2" firing); r2=$(received "$am2" resolved)
    left1=$(active "$am1"); left2=$(active "$am2")
    targets_up=$(curl -s "http://127.0.0.1:$prom/api/v1/query?query=sum(up%7Bjob%3D%22nrvalert%22%7D)" |
        python3 -c 'import json,sys; r=json.load(sys.stdin)["data"]["result"]; print(int(float(r[0]["value"][1])) if r else 0)')
    pss=$(pss_kb_of "${pids[@]}")
    mostfds=$(fds_of "${all[@]}")
    promfds=$(fds_of "${managers[3]}")
    lost=$((raised - traps))
    [ "$lost" -lt 0 ] && lost=0
    cpu=$(echo "scale=3; $cpu_after - $cpu_before" | bc)
    per=$(echo "scale=2; 1000 * $cpu / ($raised + ($raised == 0))" | bc)
    cpu_per_alert+=("$per")
    down=$("$nrvmachine" fleet shutdown "$fleet" 2>&1 | sed -n 's/.* in \([0-9.]*\) s$/\1/p')
    left=$(machine_pids | wc -l)
    fleet=""
    rows+=("$(printf '%5s %7s %7s %7s %6s %6s %11s %11s %6s %7s %9s %9s %7s %6s %5s %8s' "$n" "$boot" "$booted" \
        "$expected" "$raised" "$traps" "$f1/$r1" "$f2/$r2" "$left1/$left2" "$lost" "$targets_up/$n" \
        "$per" "$(echo "scale=1; $pss / $n / 1024" | bc)" "$mostfds" "$down" "$left")")
    for pid in "${managers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${managers[@]}"; do wait "$pid" 2>/dev/null || true; done
    managers=()
done

echo
echo "fleet bench: $flips temperature flips per machine, machine time x$scale, Prometheus scraping each 5 s,"
echo "two clustered Alertmanagers, one snmptrapd (firing/resolved: alerts each Alertmanager received)"
printf '%5s %7s %7s %7s %6s %6s %11s %11s %6s %7s %9s %9s %7s %6s %5s %8s\n' N "boot s" booted flips raised traps \
    "AM1 f/r" "AM2 f/r" active "lost" "scraped" "CPU ms/al" "MB/mach" "fds" "down" "left"
for r in "${rows[@]}"; do echo "$r"; done
if [ ${#counts[@]} -gt 1 ]; then
    echo "CPU per alert at N=${counts[-1]} vs N=${counts[0]}: $(echo "scale=2; ${cpu_per_alert[-1]} / (${cpu_per_alert[0]} + (${cpu_per_alert[0]} == 0))" | bc)x"
fi
echo "descriptors: soft limit $(ulimit -n) per process; the most any one process held is the fds column"
echo "(Prometheus holds one connection per web agent); ports: one loopback port per web agent"
echo "of $(awk '{print $2 - $1 + 1}' /proc/sys/net/ipv4/ip_local_port_range) ephemeral ones."
