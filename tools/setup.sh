#!/usr/bin/env bash
# Installs the Debian packages Kelvo needs. Idempotent; works as root or
# through sudo.
#
# Usage: tools/setup.sh [run|test]
#   run   building Kelvo (standalone, VST3, LV2) and running it on a desktop:
#         what tools/run.sh needs
#   test  all of that, plus what the tests, the benchmarks, the sanitizer and
#         fuzz builds, the plug-in hosts and the Debian package need, and the
#         de_DE.UTF-8 locale: what tools/test.sh needs (the default)
# The Windows cross build and its smoke test install their own packages
# (tools/windows/packages.sh).
set -euo pipefail

mode=${1:-test}

run_packages=(
    # build: compiler, CMake, Ninja, ccache (tools/build.sh uses it when present)
    cmake ninja-build g++ pkg-config ccache
    # JUCE 7.0.5 (its dependencies bring the X11, ALSA, freetype and GL dev
    # files) and the JACK dev files for JUCE_JACK=1
    juce-modules-source libjack-jackd2-dev
    # run time: the X libraries JUCE opens itself (dlopen) and an OpenGL
    # driver; a desktop already has them
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1 libgl1-mesa-dri
)

test_packages=(
    # CI works on a fresh clone
    git
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # GUI tests: virtual display, window manager, software OpenGL, screenshots
    # (the OpenGL driver is in the run set)
    xvfb xauth openbox x11-apps x11-utils xdotool wmctrl imagemagick
    # audio without a sound card
    jackd2 jack-tools sndfile-tools
    # art generators
    fonts-dejavu-core
    # real hosts: Ardour's headless session tool, jalv, LV2 tools
    ardour jalv lilv-utils lv2-dev sordi python3
    # Audacity (LV2 only in Debian's build); Qtractor, with the clipboard tool
    # its test reads the generic dialog's values with and the ALSA headers of
    # its sequencer stand-in
    audacity qtractor xclip libasound2-dev
    # the Debian package (cpack's dpkg-shlibdeps) and its desktop entry check
    dpkg-dev desktop-file-utils
    # sanitizer and fuzz builds
    clang libclang-rt-14-dev
    # a comma-decimal locale for the number-reading tests (generated below)
    locales
)

case "$mode" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup ($mode): all packages present"
else
    echo "setup ($mode): installing ${missing[*]}"
    apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
    # jackd2 asks whether to enable realtime scheduling; answer no without a prompt.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
    "${apt[@]}" update -q
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

[ "$mode" = test ] || exit 0

# The tests read and write numbers under a comma-decimal locale too.
test_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "setup: generating the locale $test_locale"
    "${sudo[@]}" sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$test_locale UTF-8" /etc/locale.gen || echo "$test_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
fi
