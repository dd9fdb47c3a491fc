#!/usr/bin/env bash
# The demo: a fresh demo machine, booted, and what is on it.
set -euo pipefail
build="$1"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
machine="${NRV_DEMO_MACHINE:-$here/demo-machine}"
nrvmachine="$build/bin/nrvmachine"
rm -rf "$machine"
"$nrvmachine" init "$machine" --time-scale 60 --hardware "$here/peers/hwsim/examples/demo.json"
export NRV_MACHINE="$machine"
"$nrvmachine" boot
"$nrvmachine" info
