#!/usr/bin/env bash
# What the plug-in binaries show a host beyond their entry points, and what
# they say about their maker:
#  - the dynamic symbols each binary defines are exactly its format's entry
#    points (two JUCE plug-ins exporting the same internal names, such as the
#    embedded pictures' BinaryData::*, can bind to each other's in one host);
#  - the VST3 factory (read by a minimal host, kelvo_vst3_factory_info) and
#    the LV2 description (read by lilv's lv2info) give the support address.
# Usage: exports.sh folder support-address factory-info-program
#   folder: a build's artefacts folder, or /usr/lib for the installed package
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/checks.sh"
plugin_folders "$(cd "$1" && pwd)" # lilv needs an absolute LV2_PATH
address=$2
factory_info=$3
require_tools "binutils, lilv-utils" nm lv2info

vst3="$vst3_folder/Kelvo.vst3/Contents/x86_64-linux/Kelvo.so"
lv2="$lv2_folder/Kelvo.lv2/libKelvo.so"
uri="https://www.brimwork.com/plugins/kelvo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exported() { # the defined dynamic symbols, one a line, sorted
    nm -D --defined-only "$1" | awk '{ print $NF }' | sort
}
exports_exactly() { # binary symbol...
    exported "$1" >"$work/exported.txt"
    printf '%s\n' "${@:2}" | sort >"$work/expected.txt"
    diff "$work/expected.txt" "$work/exported.txt" >"$work/diff.txt" && return 0
    echo "    exported beyond (>) or missing from (<) the entry points, first lines:"
    head -20 "$work/diff.txt" | sed 's/^/    /'
    return 1
}
# The VST3 module entry points on Linux (JUCE's VST3 wrapper, the SDK's ABI).
check "VST3 exports only GetPluginFactory, ModuleEntry, ModuleExit" exports_exactly "$vst3" GetPluginFactory ModuleEntry ModuleExit
# The LV2 wrapper's only exports: the plug-in's and the UI's descriptors
# (JUCE's juce_lv2_helper reads the description through lv2_descriptor too).
check "LV2 exports only lv2_descriptor, lv2ui_descriptor" exports_exactly "$lv2" lv2_descriptor lv2ui_descriptor

"$factory_info" "$vst3" >"$work/factory.txt" 2>&1
check "the VST3 factory loads in a host ($(tr '\n' ' ' <"$work/factory.txt"))" grep -qx "class: Kelvo (Audio Module Class)" "$work/factory.txt"
check "VST3 factory vendor Brimwork" grep -qx "vendor: Brimwork" "$work/factory.txt"
check "VST3 factory e-mail $address" grep -qx "email: $address" "$work/factory.txt"

LV2_PATH="$lv2_folder" lv2info "$uri" >"$work/info.txt" 2>&1
check "LV2 author e-mail mailto:$address" grep -qE "^\s+Author Email:\s+mailto:$address\$" "$work/info.txt"
check "LV2 author Brimwork" grep -qE '^\s+Author:\s+Brimwork$' "$work/info.txt"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || { grep -i author "$work/info.txt"; exit 1; }
