#!/usr/bin/env bash
# The Debian package, made and tried for real on this machine:
#  1. cpack -G DEB in the build folder; the package's fields (name, version,
#     maintainer, dependencies computed by dpkg-shlibdeps) and its file list;
#     tools/install.sh's user install and uninstall in a scratch home;
#  2. installed with apt-get (root or sudo), only it: no other package may come
#     or go with it;
#  3. the installed files: the desktop entry (desktop-file-validate), the icon,
#     the command on PATH; the installed plug-ins' exports and maker metadata;
#     the LV2 found by its URI in the system folders (lv2ls, lv2info, its
#     description checked, run live by jalv), the VST3 run from /usr/lib/vst3
#     in Ardour's headless session tool;
#  4. removed and purged again: no file of it left, the plug-in folders as
#     they were.
# If a kelvo package or any of its files is already on the machine (the
# user's own copy), the test stops before installing and leaves it alone.
# Usage: tools/package-test.sh   (after tools/build.sh; build folder $KELVO_BUILD_DIR, default build/)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${KELVO_BUILD_DIR:-$root/build}" && pwd)
source "$root/tests/lib/checks.sh"
require_tools "cmake, dpkg-dev, desktop-file-utils, lilv-utils, imagemagick" \
    cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lv2ls lv2info identify

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
package=$(cache_value KELVO_PACKAGE_NAME)
version=$(cache_value CMAKE_PROJECT_VERSION)
address=$(cache_value KELVO_SUPPORT_ADDRESS)
app_id=$(cache_value KELVO_APP_ID)
executable=$(cache_value KELVO_EXECUTABLE)
icon_size=$(cache_value KELVO_ICON_SIZE)
uri=$(cache_value KELVO_LV2_URI)

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo -n); fi
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -q -y)

# Every file the package must hold, and nothing else.
expected_files="/usr/bin/$executable
/usr/lib/lv2/Kelvo.lv2/dsp.ttl
/usr/lib/lv2/Kelvo.lv2/libKelvo.so
/usr/lib/lv2/Kelvo.lv2/manifest.ttl
/usr/lib/lv2/Kelvo.lv2/ui.ttl
/usr/lib/vst3/Kelvo.vst3/Contents/x86_64-linux/Kelvo.so
/usr/share/applications/$app_id.desktop
/usr/share/icons/hicolor/${icon_size}x$icon_size/apps/$app_id.png"

installed_state() { dpkg-query -W -f='${Status}' "$package" 2>/dev/null; }
if [ -n "$(installed_state)" ] && [ "$(installed_state)" != "unknown ok not-installed" ]; then
    echo "package test skipped: the $package package is on this machine ($(installed_state)); it is left as it is"
    exit 0
fi
for file in $expected_files; do
    if [ -e "$file" ]; then
        echo "package test skipped: $file exists (an install of Kelvo not made by dpkg, e.g. tools/install.sh --system); it is left as it is"
        exit 0
    fi
done
if [ ${#as_root[@]} -gt 0 ] && ! sudo -n true 2>/dev/null; then
    echo "package test skipped: installing a package needs root or password-less sudo"
    exit 0
fi

work=$(mktemp -d)
installed_by_us=false
cleanup() {
    if $installed_by_us; then
        "${as_root[@]}" "${apt[@]}" purge "$package" >>"$work/apt.log" 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# 1. The package.
rm -rf "$build/package"
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1
deb=$(ls "$build/package/${package}_${version}_"*.deb 2>/dev/null | head -n 1)
check "cpack made ${package}_${version}_<arch>.deb" test -f "$deb"
if [ ! -f "$deb" ]; then
    tail -30 "$work/cpack.log"
    exit 1
fi
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "    Depends: $depends"
check "package $package, version $version" test "$(field Package) $(field Version)" = "$package $version"
check "maintainer Brimwork <$address>" test "$(field Maintainer)" = "Brimwork <$address>"
# dpkg-shlibdeps adds the libraries the binaries link (versioned); the X11
# libraries JUCE opens itself are listed by hand.
check "dependencies from dpkg-shlibdeps (libc6, libstdc++6, libasound2, libgl1) and libx11-6" \
    eval '[[ "$depends" == *"libc6 (>="* && "$depends" == *"libstdc++6 (>="* && "$depends" == *libasound2* && "$depends" == *libgl1* && "$depends" == *libx11-6* ]]'
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files.txt"
check "the package holds exactly the expected files" diff <(echo "$expected_files" | sort) "$work/files.txt"

# The install script's user install, into a scratch home that already holds
# another plug-in and a command: the uninstall must take away exactly what the
# install added (files and emptied bundle folders; the folders it made outside
# the bundles stay).
listing() { (cd "$1" && find . | sort); }
scratch_home="$work/home"
mkdir -p "$scratch_home/.lv2/Other.lv2" "$scratch_home/.local/bin"
touch "$scratch_home/.lv2/Other.lv2/manifest.ttl" "$scratch_home/.local/bin/other"
listing "$scratch_home" >"$work/home-before.txt"
user_install() { HOME="$scratch_home" KELVO_INSTALL_RECORD="$work/installed-user.txt" bash "$root/tools/install.sh" --user "$@" >>"$work/install.log" 2>&1; }
check "tools/install.sh --user" user_install
user_files="$scratch_home/.local/bin/$executable
$scratch_home/.local/share/applications/$app_id.desktop
$scratch_home/.local/share/icons/hicolor/${icon_size}x$icon_size/apps/$app_id.png
$scratch_home/.lv2/Kelvo.lv2/dsp.ttl
$scratch_home/.lv2/Kelvo.lv2/libKelvo.so
$scratch_home/.lv2/Kelvo.lv2/manifest.ttl
$scratch_home/.lv2/Kelvo.lv2/ui.ttl
$scratch_home/.vst3/Kelvo.vst3/Contents/x86_64-linux/Kelvo.so"
check "user install: the files in ~/.local, ~/.lv2, ~/.vst3, recorded" diff <(echo "$user_files" | sort) "$work/installed-user.txt"
check "user install: every recorded file is there" eval 'for f in $(cat "$work/installed-user.txt"); do [ -f "$f" ] || exit 1; done'
check "tools/install.sh --user --uninstall" user_install --uninstall
made_folders=$(comm -13 "$work/home-before.txt" <(listing "$scratch_home") | tr '\n' ' ')
check "uninstall left the home as before but the install's folders outside the bundles" \
    test "$made_folders" = "./.local/share ./.local/share/applications ./.local/share/icons ./.local/share/icons/hicolor ./.local/share/icons/hicolor/${icon_size}x$icon_size ./.local/share/icons/hicolor/${icon_size}x$icon_size/apps ./.vst3 "
check "uninstall removed nothing else" test -z "$(comm -23 "$work/home-before.txt" <(listing "$scratch_home"))"

# 2. Installed, and nothing else with it (apt would pull in missing dependencies:
#    the build machine has them all, and a test must not add packages).
"${as_root[@]}" "${apt[@]}" install --no-install-recommends --simulate "$deb" >"$work/simulate.log" 2>&1
changes=$(grep -E '^(Inst|Remv|Purg) ' "$work/simulate.log" | awk '{ print $1, $2 }' | tr '\n' ' ')
check "apt installs the package alone (apt: ${changes:-nothing})" test "$changes" = "Inst $package "
if [ "$changes" != "Inst $package " ]; then
    echo "$package not installed: apt would change other packages"
    exit 1
fi
plugin_dirs_before=$(ls -d /usr/lib/vst3 /usr/lib/lv2 2>/dev/null; ls -A /usr/lib/vst3 /usr/lib/lv2 2>/dev/null)
installed_by_us=true
"${as_root[@]}" "${apt[@]}" install --no-install-recommends "$deb" >"$work/apt.log" 2>&1
check "apt-get installed $package" test "$(installed_state)" = "install ok installed"
check "dpkg lists exactly the expected files" diff <(echo "$expected_files" | sort) \
    <(dpkg -L "$package" | while read -r f; do [ -d "$f" ] || echo "$f"; done | sort)

check "tools/install.sh --system refuses to overwrite the package's files" \
    eval '! bash "$root/tools/install.sh" --system >"$work/refused.log" 2>&1 && grep -q "package is installed" "$work/refused.log"'

# 3. The installed files, as the desktop and hosts find them.
desktop="/usr/share/applications/$app_id.desktop"
check "desktop entry valid (desktop-file-validate)" desktop-file-validate "$desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "desktop entry: Name Kelvo, Exec $executable, Icon $app_id, Categories AudioVideo;Audio;" \
    test "$(entry Name)|$(entry Exec)|$(entry Icon)|$(entry Categories)" = "Kelvo|$executable|$app_id|AudioVideo;Audio;"
check "the desktop entry's command is /usr/bin/$executable on PATH" test "$(command -v "$(entry Exec)")" = "/usr/bin/$executable"
icon="/usr/share/icons/hicolor/${icon_size}x$icon_size/apps/$app_id.png"
check "icon ${icon_size}x$icon_size RGBA" test "$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)" = "${icon_size}x$icon_size srgba"

# Each host run has a deadline far beyond its own time (seconds), so that a
# hang fails this stage with the run's log instead of stalling the whole run.
host_run() { timeout -k 10 300 bash "$@"; }
host_run "$root/tests/hosts/exports.sh" /usr/lib "$address" "$build/tests/kelvo_vst3_factory_info" >"$work/exports.log" 2>&1
check "installed plug-ins: exports and maker metadata (tests/hosts/exports.sh)" test $? -eq 0
# lilv's default search path (~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2), no LV2_PATH.
lv2_home=$(mktemp -d -p "$work")
check "lv2ls lists $uri from the system folders" eval 'env -u LV2_PATH HOME="$lv2_home" lv2ls | grep -qx "$uri"'
check "lv2info reads it from /usr/lib/lv2" eval 'env -u LV2_PATH HOME="$lv2_home" lv2info "$uri" | grep -qE "Binary:\s+file:///usr/lib/lv2/Kelvo.lv2/libKelvo.so$"'
for host in lv2-description jalv; do
    host_run "$root/tests/hosts/$host.sh" /usr/lib >"$work/$host.log" 2>&1
    check "installed LV2: tests/hosts/$host.sh" test $? -eq 0
done
host_run "$root/tests/hosts/ardour.sh" /usr/lib VST3 >"$work/ardour.log" 2>&1
check "installed VST3 from /usr/lib/vst3 in ardour7-lua: tests/hosts/ardour.sh" test $? -eq 0

# 4. Removed: nothing of it left, the plug-in folders as before.
"${as_root[@]}" "${apt[@]}" purge "$package" >>"$work/apt.log" 2>&1
installed_by_us=false
check "apt-get purged $package" eval '[ -z "$(installed_state)" ] || [ "$(installed_state)" = "unknown ok not-installed" ]'
left=$(for f in $expected_files; do [ -e "$f" ] && echo "$f"; done)
check "no file of the package left${left:+ (left: $left)}" test -z "$left"
check "/usr/lib/vst3 and /usr/lib/lv2 as before" \
    test "$(ls -d /usr/lib/vst3 /usr/lib/lv2 2>/dev/null; ls -A /usr/lib/vst3 /usr/lib/lv2 2>/dev/null)" = "$plugin_dirs_before"

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    # The hosts' logs first (a hung JACK run's stacks among them), apt's
    # (long, and seldom the cause) last.
    for log in $(ls "$work"/*.log | grep -v '/apt\.log$'); do echo "--- $log"; tail -200 "$log"; done
    echo "--- $work/apt.log"; tail -40 "$work/apt.log"
    exit 1
fi
