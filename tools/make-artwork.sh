#!/usr/bin/env bash
# Builds the artwork generators (tools/artwork) and regenerates every picture in
# resources/ and the byte-array sources framework/brimwork_{caption,font}_data.*.
#
#   tools/make-artwork.sh          regenerate in place
#   tools/make-artwork.sh --check  regenerate into a scratch folder and fail if
#                                  anything differs from the committed files
#
# The build folder is $KELVO_ARTWORK_BUILD, by default build-artwork/ in the checkout.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVO_ARTWORK_BUILD:-$root/build-artwork}
outputs=(
    resources/map.png resources/tile.png resources/credits.png resources/icon.png
    resources/caption.png resources/font.png
    framework/brimwork_caption_data.h framework/brimwork_caption_data.cpp
    framework/brimwork_font_data.h framework/brimwork_font_data.cpp
)

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

launcher=()
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 # the same cache hits from any checkout
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root/tools/artwork" -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
nice -n 10 cmake --build "$build" --target kelvo_artwork -j 1
generator=$(find "$build" -type f -name kelvo_artwork -perm -u+x | head -n 1)

if ! $check; then
    "$generator" "$root/tools/artwork" "$root"
    echo "artwork regenerated in $root"
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$generator" "$root/tools/artwork" "$scratch"
status=0
for f in "${outputs[@]}"; do
    if ! cmp -s "$scratch/$f" "$root/$f"; then
        echo "differs from a fresh generation: $f" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "artwork matches its generators"
exit $status
