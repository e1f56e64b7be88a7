#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Kelvo need.
# Idempotent; works as root or through sudo.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache git
    juce-modules-source libjack-jackd2-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # GUI tests: virtual display, window manager, software OpenGL, screenshots
    xvfb xauth openbox libgl1-mesa-dri x11-apps x11-utils xdotool wmctrl imagemagick
    # audio without a sound card
    jackd2 jack-tools sndfile-tools
    # art generators
    fonts-dejavu-core
    # real hosts: Ardour's headless session tool, jalv, LV2 tools
    ardour jalv lilv-utils lv2-dev sordi python3
    # the Debian package (cpack's dpkg-shlibdeps) and its desktop entry check
    dpkg-dev desktop-file-utils
    # sanitizer and fuzz builds
    clang libclang-rt-14-dev
    # a comma-decimal locale for the number-reading tests (generated below)
    locales
)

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
    echo "setup: all packages present"
else
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # jackd2 asks whether to enable realtime scheduling; answer no without a prompt.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests read and write numbers under a comma-decimal locale too.
test_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "setup: generating the locale $test_locale"
    "${sudo[@]}" sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$test_locale UTF-8" /etc/locale.gen || echo "$test_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
fi
