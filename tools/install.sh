#!/usr/bin/env bash
# Installs the built Kelvo (tools/build.sh) where hosts and the desktop look, or
# removes exactly what an earlier run installed.
#
#   tools/install.sh [--user]      ~/.vst3/Kelvo.vst3, ~/.lv2/Kelvo.lv2, ~/.local/bin/kelvo,
#                                  ~/.local/share/applications, ~/.local/share/icons (the default)
#   tools/install.sh --system      /usr/lib/vst3, /usr/lib/lv2, /usr/bin, /usr/share (root or sudo)
#   tools/install.sh [--user|--system] --uninstall
#
# What was installed is recorded in the build folder (CMake's install
# manifests, joined into installed-user.txt / installed-system.txt); the
# uninstall removes those files and the bundle folders they leave empty, nothing
# else. The build folder is $KELVO_BUILD_DIR, by default build/;
# $KELVO_INSTALL_RECORD names another record file.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=user
uninstall=false
for argument in "$@"; do
    case "$argument" in
        --user) mode=user ;;
        --system) mode=system ;;
        --uninstall) uninstall=true ;;
        *) echo "usage: $0 [--user|--system] [--uninstall]" >&2; exit 2 ;;
    esac
done

build=$(cd "${KELVO_BUILD_DIR:-build}" && pwd)
record=${KELVO_INSTALL_RECORD:-$build/installed-$mode.txt} # another file for tests
bundles='/Kelvo\.(vst3|lv2)(/|$)' # the only folders an uninstall may remove

as_owner=()
if [ "$mode" = system ] && [ "$(id -u)" -ne 0 ]; then
    as_owner=(sudo)
fi

if $uninstall; then
    [ -f "$record" ] || { echo "nothing to uninstall: no $record"; exit 0; }
    folders=()
    while IFS= read -r file; do
        [ -n "$file" ] || continue
        if [ -e "$file" ] || [ -L "$file" ]; then
            "${as_owner[@]}" rm -f -- "$file"
            echo "removed $file"
        fi
        folders+=("$(dirname "$file")")
    done <"$record"
    # Bundle folders left empty, deepest first; never a folder outside a bundle.
    while IFS= read -r folder; do
        while [[ "$folder" =~ $bundles ]] && [ -d "$folder" ] && [ -z "$(ls -A "$folder")" ]; do
            "${as_owner[@]}" rmdir -- "$folder"
            echo "removed $folder/"
            folder=$(dirname "$folder")
        done
    done < <(printf '%s\n' "${folders[@]}" | sort -ru)
    rm -f "$record"
    exit 0
fi

config=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
for artefact in Standalone/Kelvo VST3/Kelvo.vst3 LV2/Kelvo.lv2/manifest.ttl; do
    [ -e "$build/Kelvo_artefacts/${config:-Release}/$artefact" ] || { echo "not built: $artefact (run tools/build.sh first)" >&2; exit 1; }
done

if [ "$mode" = system ] && dpkg-query -W -f='${Status}' kelvo 2>/dev/null | grep -q "install ok installed"; then
    echo "the kelvo package is installed: its files are dpkg's; remove it first (apt-get remove kelvo)" >&2
    exit 1
fi

if [ "$mode" = user ]; then
    installs=("$HOME/.local application" "$HOME vst3-user" "$HOME lv2-user")
else
    installs=("/usr application" "/usr vst3" "/usr lv2")
fi

: >"$record.new"
for install in "${installs[@]}"; do
    read -r prefix component <<<"$install"
    "${as_owner[@]}" cmake --install "$build" --prefix "$prefix" --component "$component"
    cat "$build/install_manifest_$component.txt" >>"$record.new"
    echo >>"$record.new"
    "${as_owner[@]}" rm -f "$build/install_manifest_$component.txt"
done
sort -u "$record.new" | grep -v '^$' >"$record"
rm -f "$record.new"

if [ "$mode" = user ] && [[ ":$PATH:" != *":$HOME/.local/bin:"* ]]; then
    echo "note: ~/.local/bin is not on PATH yet (Debian's ~/.profile adds it at the next login)"
fi
echo "installed $(wc -l <"$record") files, listed in $record"
