#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#  1. the test suite (unit, GL and window tests, the standalone application
#     with and without audio, the plug-ins in real hosts) on a virtual display
#     with a window manager;
#  2. the Debian package made, installed, its plug-ins run from the system
#     folders, and removed again (tools/package-test.sh);
#  3. the artwork regenerated and compared with the committed pictures;
#  4. the test suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
#     once more under ThreadSanitizer, and the fuzz targets
#     (tools/sanitize.sh asan tsan fuzz);
#  5. the Windows cross build (standalone, VST3, installer) and its smoke test
#     under Wine (tools/windows/build.sh, tools/windows/smoke.sh).
# Prints each stage's result and time, and all of them at the end.
# Usage: tools/test.sh [--quick]   (--quick: stages 1 to 3 only; the
# sanitizer, fuzz and Windows stages are most of a first run's time)
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

# Each stage's time and result, printed as it ends and again in a summary at
# the end. A stage that fails does not stop the stages after it (but for the
# set-up and the build, which they all need); the command fails at the end.
summary=()
failed=0
stage() { # name command...
    local name=$1 start=$SECONDS result=passed
    shift
    "$@" || result=FAILED
    local took=$((SECONDS - start))
    summary+=("$(printf '%-34s %-6s %3d min %02d s' "$name" "$result" $((took / 60)) $((took % 60)))")
    echo "test.sh: $name $result after $((took / 60)) min $((took % 60)) s"
    [ "$result" = passed ] || failed=1
}
trap 'printf "test.sh: stages\n"; printf "  %s\n" "${summary[@]}"' EXIT

stage "set-up (tools/setup.sh test)" bash tools/setup.sh test
# Tests and benchmarks on explicitly: the folder may have been configured
# without them (tools/run.sh with KELVO_BUILD_DIR pointing here).
[ "$failed" -eq 0 ] && stage "build" bash tools/build.sh -DKELVO_BUILD_TESTS=ON -DKELVO_BUILD_BENCHMARKS=ON
[ "$failed" -eq 0 ] || exit 1

build_dir=${KELVO_BUILD_DIR:-build}
export KELVO_BUILD_DIR="$build_dir"

stage "test suite" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash tests/lib/with-window-manager.sh ctest --test-dir "$build_dir" --output-on-failure

stage "Debian package" bash tools/package-test.sh
stage "artwork check" bash tools/make-artwork.sh --check
[ "$quick" -eq 1 ] && exit "$failed"

stage "AddressSanitizer + UBSan" bash tools/sanitize.sh asan
stage "ThreadSanitizer" bash tools/sanitize.sh tsan
stage "fuzz runs" bash tools/sanitize.sh fuzz

stage "Windows cross build" bash tools/windows/build.sh
stage "Windows smoke test (Wine)" bash tools/windows/smoke.sh

exit "$failed"
