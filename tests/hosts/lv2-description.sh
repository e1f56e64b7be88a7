#!/usr/bin/env bash
# The LV2 bundle's description as hosts read it: lv2info (lilv) must list the
# plug-in with its URI, ports, UI and program presets; the parameters must
# carry their ranges; lv2_validate (sord_validate against the LV2 vocabularies)
# must report nothing beyond the baseline of what JUCE's wrapper writes
# (lv2-validate-baseline.txt, one normalised finding per line).
# Usage: tests/hosts/lv2-description.sh [artefacts folder, or /usr/lib for the installed package] [--update-baseline]
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)
baseline="$here/lv2-validate-baseline.txt"
uri="https://www.brimwork.com/plugins/kelvo"

source "$here/../lib/checks.sh"
plugin_folders "$artefacts"
bundle="$lv2_folder/Kelvo.lv2"
require_tools "lilv-utils, lv2-dev, sordi" lv2info lv2_validate sord_validate sordi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
has() { grep -qE -- "$1" "$2"; }

export LV2_PATH="$lv2_folder"
lv2info "$uri" >"$work/info.txt" 2>&1
check "lv2info finds $uri" has "^$uri\$" "$work/info.txt"
check "name Kelvo" has '^\s+Name:\s+Kelvo$' "$work/info.txt"
check "binary inside the bundle" has "Binary:\s+file://$bundle/libKelvo.so" "$work/info.txt"
check "X11 UI" has 'Class:\s+http://lv2plug.in/ns/extensions/ui#X11UI' "$work/info.txt"
# The plug-in's class, as hosts file it: with LV2's own vocabulary loaded,
# which says what an analyser is.
LV2_PATH="$lv2_folder:/usr/lib/lv2" lv2info "$uri" >"$work/info-with-core.txt" 2>&1
check "class Analyser Plugin" has '^\s+Class:\s+Analyser Plugin$' "$work/info-with-core.txt"
check "state interface" has 'Extension Data:\s+http://lv2plug.in/ns/ext/state#interface' "$work/info.txt"
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    check "audio port $port" has "Symbol:\s+$port\$" "$work/info.txt"
done
check "exactly four audio ports" test "$(grep -c 'lv2core#AudioPort' "$work/info.txt")" -eq 4
# Twenty program slots become twenty presets: Default and Program 1 .. 19.
presets=$(sed -n '/Presets:/,/^$/p' "$work/info.txt" | sed 's/^\s*\(Presets:\)\?\s*//' | grep -v '^$' | sort -V | tr '\n' ',')
expected="Default,$(for i in $(seq 1 19); do printf 'Program %d,' "$i"; done)"
check "presets Default and Program 1 to 19" test "$(echo "$presets" | tr ',' '\n' | sort | tr '\n' ',')" = "$(echo "$expected" | tr ',' '\n' | sort | tr '\n' ',')"

# Parameters: id, label, minimum, maximum, default as the description gives them.
sordi -i turtle -o ntriples "$bundle/dsp.ttl" "file://$bundle/" >"$work/dsp.nt" 2>/dev/null
param() { # id property value
    grep -qF "<$uri:$1> <$2> $3 ." "$work/dsp.nt"
}
lv2=http://lv2plug.in/ns/lv2core
int=http://www.w3.org/2001/XMLSchema#integer
while read -r id label minimum maximum default; do
    label=${label//_/ }
    check "parameter $id: label, range $minimum..$maximum, default $default" \
        eval "param $id http://www.w3.org/2000/01/rdf-schema#label '\"$label\"' &&
              param $id $lv2#minimum '\"$minimum\"^^<$int>' &&
              param $id $lv2#maximum '\"$maximum\"^^<$int>' &&
              param $id $lv2#default '\"$default\"^^<$int>' &&
              grep -qF '<$uri> <http://lv2plug.in/ns/ext/patch#writable> <$uri:$id> .' '$work/dsp.nt'"
done <<'TABLE'
nominal Nominal -24 -6 -18
damping Rise_speed 1 10 3
decay Decay_speed 1 10 5
stereo Stereo 0 1 0
TABLE

# lv2_validate: findings as "message | subject | predicate | object" with blank
# node names and the bundle's location taken out, so runs compare.
lv2_validate "$bundle"/*.ttl >"$work/validate.txt" 2>&1
awk -v bundle="file://$bundle/" '
    /^error: |^warning: / { if (msg != "") print msg; msg = $0; next }
    /^$/ { next }
    /^       / { sub(/^ +/, ""); if (msg != "") msg = msg " | " $0; next }
    { if (msg != "") print msg; msg = "" }
    END { if (msg != "") print msg }
' "$work/validate.txt" | sed -E "s#file://$bundle/?#BUNDLE/#g; s/\bb[0-9]+\b/_:blank/g" | sort -u >"$work/findings.txt"

if [ "${2:-}" = --update-baseline ]; then
    cp "$work/findings.txt" "$baseline"
    echo "baseline written: $(wc -l <"$baseline") findings"
fi
check "lv2_validate ran against the installed vocabularies" has '^Found [0-9]+ errors among' "$work/validate.txt"
new=$(comm -13 "$baseline" "$work/findings.txt")
gone=$(comm -23 "$baseline" "$work/findings.txt")
[ -n "$new" ] && printf 'new finding: %s\n' "$new"
[ -n "$gone" ] && printf 'no longer reported (update the baseline): %s\n' "$gone"
check "lv2_validate reports nothing beyond the baseline" test -z "$new"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || { cat "$work/info.txt"; exit 1; }
