#!/usr/bin/env bash
# Sanitizer and fuzz runs (clang):
#   asan  build-asan: product, tests and fuzz targets with AddressSanitizer,
#         UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation;
#         runs the whole test suite (ctest, on a virtual display)
#   tsan  build-tsan: product and tests with ThreadSanitizer; runs the suite
#   fuzz  runs each fuzz target from build-asan for a fixed number of runs
#         from a fixed seed (about a minute each), at most $KELVO_FUZZ_SECONDS (180)
#         from the seed corpus, after replaying tests/regressions/<target>/
# Usage: tools/sanitize.sh [asan|tsan|fuzz|all]...   (default: all)
# Builds run under nice with at most two jobs. Crashes found by a fuzz target
# land in build-asan/fuzz-artifacts/; copy them to tests/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(all)
wants() { for s in "${stages[@]}"; do [ "$s" = "$1" ] || [ "$s" = all ] && return 0; done; return 1; }

export CC="$root/tools/sanitize/clang" CXX="$root/tools/sanitize/clang++"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=${KELVO_JOBS:-2}
fuzz_seconds=${KELVO_FUZZ_SECONDS:-180}
status=0

build() { # folder, cmake arguments...
    local folder=$1
    shift
    nice -n 10 cmake "$@" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_BENCHMARKS=OFF >/dev/null
}

on_display() { # command...: on a virtual display with a window manager
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/tests/lib/with-window-manager.sh" "$@"
}

# Sanitizer settings shared by every run: stop at the first report, with stacks.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tools/sanitize/ubsan.supp"
# alloc_dealloc_mismatch=0: Mesa's llvmpipe JIT (libLLVM) frees with free()
# what it allocated with operator new, outside our code, in every GL test.
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitize/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/sanitize/tsan.supp"

if wants asan || wants fuzz; then
    echo "== build-asan: ASan + UBSan + fuzz targets"
    start=$SECONDS
    build build-asan -S tests/fuzz -DKELVO_SANITIZE_FLAGS="-fsanitize=address,undefined"
    nice -n 10 cmake --build build-asan -j "$jobs" --target kelvo_tests Kelvo_Standalone \
        kelvo_fuzz_state kelvo_fuzz_parameter_text kelvo_fuzz_settings
    echo "build-asan: $((SECONDS - start)) s"
fi

if wants asan; then
    echo "== test suite under ASan + UBSan"
    start=$SECONDS
    # Mesa's software driver, loaded for the whole run: unloaded at exit, its
    # allocations would show as leaks from an unknown module.
    LD_PRELOAD=$(ls /usr/lib/*/dri/swrast_dri.so | head -1) \
        on_display ctest --test-dir build-asan/kelvo -E '^Host_' --output-on-failure --timeout 600 || status=1
    echo "ASan + UBSan suite: $((SECONDS - start)) s"
fi

if wants tsan; then
    echo "== build-tsan: ThreadSanitizer"
    start=$SECONDS
    # Its own small project (tools/sanitize/tsan): the suite without the one
    # test that takes pthread_mutex_lock and operator new away from TSan.
    build build-tsan -S tools/sanitize/tsan
    nice -n 10 cmake --build build-tsan -j "$jobs" --target kelvo_tests Kelvo_Standalone
    echo "build-tsan: $((SECONDS - start)) s"
    echo "== test suite under TSan"
    start=$SECONDS
    on_display ctest --test-dir build-tsan --output-on-failure --timeout 600 || status=1
    echo "TSan suite: $((SECONDS - start)) s"
fi

if wants fuzz; then
    mkdir -p build-asan/fuzz-artifacts
    # A fixed seed and a fixed number of runs (about a minute each at the
    # speeds measured here: state ~1100, parameter text ~21000, settings ~450
    # inputs a second) keep every run's amount of work the same (the inputs
    # tried still differ between builds and checkout folders);
    # KELVO_FUZZ_SECONDS caps the time on a slow machine. KELVO_FUZZ_SEED=0
    # asks libFuzzer for a new seed (for exploring by hand).
    declare -A fuzz_runs=([state]=60000 [parameter_text]=1000000 [settings]=27000)
    for target in state parameter_text settings; do
        echo "== fuzz $target: ${fuzz_runs[$target]} runs, at most ${fuzz_seconds} s"
        fuzzer=build-asan/kelvo_fuzz_$target
        regressions=tests/regressions/$target
        if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
            "$fuzzer" -runs=0 "$regressions"/* || { echo "regression input of $target fails"; status=1; }
        fi
        # A scratch corpus grows during the run; the committed seeds stay as they are.
        corpus=build-asan/fuzz-corpus/$target
        rm -rf "$corpus"
        mkdir -p "$corpus"
        "$fuzzer" -seed="${KELVO_FUZZ_SEED:-1}" -runs="${fuzz_runs[$target]}" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="build-asan/fuzz-artifacts/$target-" "$corpus" "tests/fuzz/corpus/$target" \
            >"build-asan/fuzz-$target.log" 2>&1 || { status=1; echo "fuzz $target found a crash:"; }
        grep -E '^(#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|==[0-9]+==ERROR|.*check failed)' \
            "build-asan/fuzz-$target.log" | tail -6
    done
    ls build-asan/fuzz-artifacts
fi

[ "$status" -eq 0 ] && echo "sanitize: all passed" || echo "sanitize: FAILED"
exit "$status"
