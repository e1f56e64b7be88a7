#!/usr/bin/env bash
# Kelvo in a real DAW engine: Ardour 7's VST3 scanner reads the VST3 bundle,
# then a headless Ardour session (ardour7-lua, dummy backend playing a sine)
# runs the VST3 and the LV2 as track inserts, checks that the audio passes
# through unchanged, saves the session, reopens it and checks the plug-in's
# state came back. No display needed.
# Usage: tests/hosts/ardour.sh [artefacts folder, or /usr/lib for the installed package] [formats]
#   (default build/Kelvo_artefacts/Release; formats: "VST3 LV2", the default, or one of them)
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)

source "$here/../lib/checks.sh"
plugin_folders "$artefacts"
require_tools "ardour" ardour7-lua /usr/lib/ardour7/ardour-vst3-scanner python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tally() { # counts PASS/FAIL lines of a log and echoes them
    local log=$1
    cat "$log" | grep -E '^(PASS|FAIL|INFO): '
    passed=$((passed + $(grep -c '^PASS: ' "$log")))
    failed=$((failed + $(grep -c '^FAIL: ' "$log")))
}

# Ardour looks for VST3 bundles in ~/.vst3 and the system folders only, and
# lists a VST3 only after its scanner has indexed it: a private HOME holds both.
# An installed bundle (/usr/lib/vst3) is scanned and run where it is.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME/.vst3"
if [ "$vst3_folder" = /usr/lib/vst3 ]; then
    vst3_bundle="$vst3_folder/Kelvo.vst3"
else
    cp -a "$vst3_folder/Kelvo.vst3" "$HOME/.vst3/"
    vst3_bundle="$HOME/.vst3/Kelvo.vst3"
fi
export LV2_PATH="$lv2_folder"

LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -v -f "$vst3_bundle" >"$work/scan.log" 2>&1
scan_status=$?
check "ardour-vst3-scanner exits cleanly" test "$scan_status" -eq 0
check "VST3 factory is Brimwork's" grep -q "FactoryInfo: 'Brimwork'" "$work/scan.log"
check "VST3 audio class Kelvo found" grep -q "Found Plugin: Kelvo" "$work/scan.log"
# One stereo main bus each way (the processor's Input and Output buses).
check "VST3 has 2 inputs and 2 outputs" grep -q 'name="Kelvo" vendor="Brimwork" category="Fx|Analyzer".*n_inputs="2" n_outputs="2"' "$work/scan.log"

for format in ${2:-VST3 LV2}; do
    session="$work/session-$format"
    timeout 180 ardour7-lua "$here/ardour-session.lua" "$format" "$session" >"$work/$format.log" 2>&1
    status=$?
    tally "$work/$format.log"
    check "$format: ardour7-lua finished (status $status)" test "$status" -eq 0
    if [ "$format" = LV2 ]; then
        # The latest state Ardour holds was saved by the reopened instance:
        # slot 7 (line 6 of the state text) must still be the current one.
        latest=$(ls -d "$session"/plugins/*/state* 2>/dev/null | sort -V | tail -1)
        current=$(python3 "$here/jucestate.py" "$latest/state.ttl" 2>/dev/null | sed -n 6p)
        check "LV2: program 7 saved and restored through the session (read: ${current:-nothing})" test "$current" = 7
    fi
done

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    for log in "$work"/*.log; do echo "--- $log"; tail -40 "$log"; done
    exit 1
fi
