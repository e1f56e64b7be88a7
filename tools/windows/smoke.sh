#!/usr/bin/env bash
# Smoke test of the Windows build (tools/windows/build.sh) under Wine, on a
# private Xvfb display with openbox as the window manager and a fresh private
# Wine prefix under /tmp:
#   - the processor keeps its settings in %APPDATA%\Kelvo\KelvoMeter.settings
#     (kelvo_settings_probe.exe, the real processor and platform layer);
#   - Kelvo.exe starts, shows its meter window, draws the meter face with
#     OpenGL 3.2, writes its window scale (UIScale) to KelvoMeter.settings, and
#     closes cleanly when the window is closed, leaving JUCE's own
#     Kelvo.settings beside ours;
#   - the .exe and the VST3 DLL import only DLLs that Windows has, and carry
#     the icon and the version resource (Brimwork, Kelvo, the version);
#   - the installer, run silently (/S), puts the application, the VST3 bundle,
#     the start-menu entry and the Add/Remove Programs entry where Windows and
#     the hosts look;
#   - our VST3 host (kelvo_vst3_host.exe, JUCE's VST3 hosting) finds the
#     installed plug-in in the standard VST3 folders and checks it as a host
#     sees it: buses, parameters, pass-through audio, saved state, the editor
#     (its face grabbed here), and unloading;
#   - with OpenGL capped at 3.1, the application and the plug-in in our VST3
#     host stay alive and draw the meter without OpenGL;
#   - the installed application starts from its start-menu entry and draws
#     the face;
#   - the uninstaller, run silently, removes all of it.
#
#   bash tools/windows/smoke.sh
#
# Installs what it needs (Wine, Xvfb, openbox, ImageMagick, wmctrl, icoutils;
# root or sudo). Screenshots are kept in build-windows/smoke/: meter-face.png
# (Wine's OpenGL window), window.png (the whole screen), vst3-editor.png and
# installed-meter-face.png.
set -u
cd "$(dirname "$0")/../.."
source_dir=$PWD
out=${KELVO_WINDOWS_BUILD_DIR:-$source_dir/build-windows}

if [ -z "${KELVO_SMOKE_DISPLAY:-}" ]; then
    source tools/windows/packages.sh
    kelvo_install_packages wine wine64 xvfb xauth openbox x11-utils imagemagick wmctrl xdotool icoutils binutils-mingw-w64-x86-64 || exit 1
    # A private display, whatever display the caller has; wide enough that the
    # stereo window (1018 wide with its frame) fits wherever the mono one
    # opened (on a 1280-wide screen it was cut at the right edge: 940 to 1012).
    exec xvfb-run -a -s "-screen 0 2560x1440x24" env KELVO_SMOKE_DISPLAY=1 bash "$0" "$@"
fi

exe=$out/kelvo/Kelvo_artefacts/Release/Standalone/Kelvo.exe
vst3_dll=$out/kelvo/Kelvo_artefacts/Release/VST3/Kelvo.vst3/Contents/x86_64-win/Kelvo.vst3
probe=$out/kelvo/kelvo_settings_probe.exe
host=$out/kelvo/kelvo_vst3_host_artefacts/Release/kelvo_vst3_host.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/kelvo/CMakeCache.txt")
installer=$out/release/Kelvo-$version-Setup.exe
for f in "$exe" "$vst3_dll" "$probe" "$host" "$installer"; do
    [ -f "$f" ] || { echo "missing $f: run tools/windows/build.sh first"; exit 1; }
done

work=$(mktemp -d /tmp/kelvo-wine.XXXXXX)
shots=$out/smoke
mkdir -p "$shots"
export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Wine Mono / Gecko installer dialogs: nothing here uses .NET or HTML. No
# winemenubuilder: it would copy the installer's start-menu entry into the
# Linux desktop's menus, outside the private prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

wm_pid=""
app_pid=""
host_pid=""
gl_size="" # when set (WxH): the OpenGL window must be of that size
source "tests/lib/checks.sh"

cleanup() {
    stop_processes "$app_pid" "$host_pid"
    wineserver -k 2>/dev/null
    stop_processes "$wm_pid"
    rm -rf "$work"
}
trap cleanup EXIT

openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 50 wm_ready || echo "openbox does not manage the screen after 5 s; going on"

# A fresh prefix takes 15 to 60 s to set up (measured 18 s on an idle 2-core
# machine); wineserver -w returns once every setup process has finished.
# One more try after killing a hung first attempt.
prefix_ready() {
    local attempt
    for attempt in 1 2; do
        timeout 300 wineboot --init >"$work/wineboot.log" 2>&1 && timeout 300 wineserver -w
        [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/users" ] && return 0
        echo "wineboot attempt $attempt failed:"; cat "$work/wineboot.log"
        wineserver -k 2>/dev/null
        sleep 2
    done
    return 1
}
check "Wine prefix initialised" prefix_ready

# %APPDATA% as Wine's own shell reports it, and where that is on this side.
appdata_win=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(readlink -f "$(winepath -u "$appdata_win" 2>/dev/null)")
ours=$appdata/Kelvo/KelvoMeter.settings
theirs=$appdata/Kelvo/Kelvo.settings
echo "roaming application data: $appdata_win -> $appdata"

has_scale() { # file value
    grep -q "<VALUE name=\"UIScale\" val=\"$2\"/>" "$1" 2>/dev/null
}

# 1. The processor's settings file, written through the platform layer's
#    Windows branch (SHGetSpecialFolderPathW, CSIDL_APPDATA).
probe_scale=1.25 # any scale inside the kept range 0.5 .. 4
probe_writes_settings() {
    wine "$probe" "$probe_scale" >"$work/probe.log" 2>&1 || { cat "$work/probe.log"; return 1; }
    tr -d '\r' <"$work/probe.log" >"$work/probe.txt"
    grep -qxF "appdata=$appdata_win" "$work/probe.txt" \
        && grep -qxF "settings=$appdata_win\\Kelvo\\KelvoMeter.settings" "$work/probe.txt" \
        && has_scale "$ours" "$probe_scale" \
        || { cat "$work/probe.txt"; return 1; }
}
check "processor writes UIScale to %APPDATA%\\Kelvo\\KelvoMeter.settings" probe_writes_settings
rm -f "$ours" # from here on the file is the application's own doing

# 2. The application.
top_window() { # title: prints the id of the top-level window with that title
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '
        { line = $0; sub(/^[[:space:]]*0x[0-9a-f]+ /, "", line) }
        substr(line, 1, length(title)) == title { print $1; exit }'
}
kelvo_window() { top_window Kelvo; } # the application's meter window

window_shown() {
    # The first start in a fresh prefix takes a few seconds more.
    for _ in $(seq 1 600); do
        window=$(kelvo_window)
        [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' && return 0
        kill -0 "$app_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

alive_for() {
    sleep "$1"
    kill -0 "$app_pid" 2>/dev/null
}

# The meter face, as drawn by OpenGL. Debian's Wine renders a child window's
# OpenGL into an X window of its own that stays outside the top-level window
# (under a hidden 1x1 parent, or another of the application's hidden
# windows), so a whole-screen shot shows that area black; the face is grabbed
# from Wine's OpenGL X window itself: an unnamed window without WM_CLASS, at
# least 100x100 (the face's smallest scale is half of 800x475), that is not
# one of the window manager's frame windows around the "Kelvo" window (those
# share its on-screen position).
gl_window() {
    local frame_at
    frame_at=$(timeout 5 xwininfo -id "$window" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        END { printf "+%d+%d", x, y }')
    xwininfo -root -tree 2>/dev/null | awk -v frame_at="$frame_at" -v want="$gl_size" '
        $2 == "(has" && $5 == "()" && split($6, size, /[x+]/) >= 2 \
            && size[1] + 0 >= 100 && size[2] + 0 >= 100 && $7 != frame_at \
            && (want == "" || size[1] "x" size[2] == want) {
            area = size[1] * size[2]
            if (area > best) { best = area; id = $1 }
        }
        END { if (id != "") print id }'
}

meter_face_drawn() { # [picture]: where to keep the grab (meter-face.png)
    local picture=$shots/${1:-meter-face.png} gl=""
    for _ in $(seq 1 100); do
        gl=$(gl_window)
        [ -n "$gl" ] && break
        sleep 0.1
    done
    [ -n "$gl" ] || { echo "no OpenGL window found"; return 1; }
    sleep 2 # let the first frames settle
    [ -z "${1:-}" ] && import -window root "$shots/window.png" 2>/dev/null # the whole screen, for reference
    import -window "$gl" "$picture" 2>/dev/null || return 1
    # The middle of the face (half its width, 45 % of its height from 15 %
    # down: the upper scale and the "VU"), averaged.
    local w h values
    w=$(identify -format %w "$picture") h=$(identify -format %h "$picture")
    values=$(convert "$picture" -crop "$((w / 2))x$((h * 45 / 100))+$((w / 4))+$((h * 15 / 100))" +repage \
        -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b] %[fx:standard_deviation]' info:) || return 1
    echo "OpenGL window $gl (${w}x$h): middle of the face r g b spread = $values ($picture)"
    # The face's paper is a light cream (measured 0.91 0.86 0.74 under Wine and
    # Mesa): light and warm (red well above blue), with the scale's dark
    # markings on it (spread). Black, JUCE's dark grey or a flat fill fail.
    awk -v v="$values" 'BEGIN { split(v, c, " "); exit !(c[1] > 0.6 && c[1] > c[3] + 0.05 && c[4] > 0.05) }'
}

closes_cleanly() {
    wmctrl -i -c "$window" || return 1
    for _ in $(seq 1 200); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            wait "$app_pid"
            local status=$?
            app_pid=""
            echo "exit status $status"
            [ "$status" -eq 0 ]
            return
        fi
        sleep 0.1
    done
    return 1
}

# Stereo toggled ten times by real clicks on the settings window's Stereo row,
# with a watchdog: the OpenGL window must go on drawing (its banner strip
# scrolls every frame) and the meter window must reach each size in time.
window_width() { [ -n "$window" ] && timeout 5 xwininfo -id "$window" 2>/dev/null | awk '/^  Width:/ { print $2 }'; }
settings_window() { xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Kelvo" && $3 == "Settings\":" { print $1; exit }'; }
settings_open() { [ -n "$(settings_window)" ]; }
width_near() { # expected: the meter window's width, within a pixel
    local w
    w=$(window_width)
    [ -n "$w" ] && [ $((w - $1)) -le 1 ] && [ $(($1 - w)) -le 1 ]
}
frames_go_on() { # the OpenGL window's picture changes within 2 s
    local gl
    gl=$(gl_window)
    [ -n "$gl" ] || return 1
    import -window "$gl" "$work/frame-a.png" 2>/dev/null || return 1
    for _ in $(seq 1 20); do
        sleep 0.1
        import -window "$gl" "$work/frame-b.png" 2>/dev/null || return 1
        [ "$(compare -metric AE "$work/frame-a.png" "$work/frame-b.png" null: 2>&1)" != 0 ] && return 0
    done
    return 1
}
toggles_without_a_hang() {
    local mono settings i expected
    mono=$(window_width)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # A click on a window Wine has not activated yet may only activate it:
    # one more click then, before the settings window counts as missing.
    xdotool mousemove $((X + 40)) $((Y + HEIGHT / 2)) click 1
    wait_for 30 settings_open || xdotool click 1
    wait_for 100 settings_open || { echo "  the settings window did not open"; return 1; }
    settings=$(settings_window)
    sleep 1 # placed on its second tick
    for i in $(seq 1 10); do
        local origin
        origin=$(timeout 5 xwininfo -id "$settings" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
        [ -n "$origin" ] || { echo "  toggle $i: the settings window is gone"; return 1; }
        read -r sx sy <<<"$origin"
        xdotool mousemove $((sx + 100)) $((sy + 24 * 3 + 12)) sleep 0.2 click 1
        expected=$mono
        [ $((i % 2)) -eq 1 ] && expected=$((mono + 505))
        local start=$SECONDS
        wait_for 150 width_near "$expected" || { echo "  toggle $i: width $(window_width), not $expected"; return 1; }
        echo "    toggle $i: $expected wide within $((SECONDS - start + 1)) s"
        frames_go_on || { echo "  toggle $i: frames stopped (OpenGL window $(gl_window), meter window $(window_width) wide)"; return 1; }
        kill -0 "$app_pid" 2>/dev/null || { echo "  toggle $i: the application ended"; return 1; }
    done
}

wine "$exe" >"$work/kelvo.log" 2>&1 &
app_pid=$!
window=""
check "window shown" window_shown
check "still running after 3 s" alive_for 3
check "meter face drawn by OpenGL" meter_face_drawn
check "ten Stereo toggles by real clicks, each at its size, frames going on" toggles_without_a_hang
check "closes cleanly when its window is closed" closes_cleanly
stop_processes "$app_pid" # still there only when it did not close
app_pid=""
check "JUCE's standalone settings in %APPDATA%\\Kelvo\\Kelvo.settings" test -s "$theirs"

# The meter window stores its scale when it opens.
check "application writes UIScale to %APPDATA%\\Kelvo\\KelvoMeter.settings" grep -q '<VALUE name="UIScale"' "$ours"

# 3. What the binaries carry. Every DLL they import must be one that Windows
#    itself has: Wine's prefix holds a file for each DLL of its system32.
system32=$WINEPREFIX/drive_c/windows/system32
imports_only_windows_dlls() { # binary
    local dll missing=()
    while read -r dll; do
        [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] || missing+=("$dll")
    done < <(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ ${#missing[@]} -eq 0 ] || { echo "  not Windows' own: ${missing[*]}"; return 1; }
}
# The icon (a group icon whose largest picture is 256 x 256) and the version
# resource's strings (UTF-16 in the file).
has_icon() { # binary
    wrestool -x -t 14 "$1" >"$work/icon.ico" 2>/dev/null && [ -s "$work/icon.ico" ] || { echo "  no icon"; return 1; }
    local sizes
    sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
    echo "  icon sizes: $sizes"
    [[ " $sizes" == *" 256x256 "* ]]
}
has_version_resource() { # binary
    wrestool -x -R -t 16 "$1" >"$work/version.res" 2>/dev/null && [ -s "$work/version.res" ] || { echo "  no version resource"; return 1; }
    strings -el "$work/version.res" | paste -sd ' ' >"$work/version.txt"
    echo "  $(cat "$work/version.txt")"
    grep -q "CompanyName Brimwork" "$work/version.txt" && grep -q "ProductName Kelvo" "$work/version.txt" \
        && grep -q "FileVersion $version" "$work/version.txt" && grep -q "ProductVersion $version" "$work/version.txt"
}
for binary in "$exe" "$vst3_dll"; do
    name=${binary#"$out/kelvo/Kelvo_artefacts/Release/"}
    check "$name imports only Windows' own DLLs" imports_only_windows_dlls "$binary"
    check "$name has the icon" has_icon "$binary"
    check "$name has the version resource (Brimwork, Kelvo, $version)" has_version_resource "$binary"
done
check "installer has the version resource (Brimwork, Kelvo, $version)" has_version_resource "$installer"

# 4. The installer, silently, as an administrator would run it.
unix_path() { readlink -m "$(winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null)"; }
program_files=$(unix_path "%ProgramFiles%")
common_files=$(unix_path "%CommonProgramFiles%")
start_menu=$(unix_path "%ProgramData%")/Microsoft/Windows/Start\ Menu/Programs
installed_dir=$program_files/Brimwork/Kelvo
installed_vst3=$common_files/VST3/Kelvo.vst3
shortcut=$start_menu/Brimwork/Kelvo.lnk
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvo'
echo "Program Files: $program_files; Common Files: $common_files; start menu: $start_menu"

shortcut_target() { # the installed Kelvo.exe's Windows path, as the start-menu entry holds it
    strings -a "$shortcut" 2>/dev/null | grep -ix '[a-z]:\\.*\\Brimwork\\Kelvo\\Kelvo\.exe' | head -n 1 | grep .
}
registry_value() { # name: the value of the uninstall entry, as reg.exe shows it
    wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
installs_silently() {
    timeout 300 wine "$installer" /S >"$work/install.log" 2>&1 || { echo "  exit status $?"; cat "$work/install.log"; return 1; }
}
files_where_hosts_look() {
    local f ok=0
    for f in "$installed_dir/Kelvo.exe" "$installed_dir/Uninstall.exe" \
        "$installed_vst3/Contents/x86_64-win/Kelvo.vst3" "$installed_vst3/desktop.ini" "$installed_vst3/Plugin.ico" "$shortcut"; do
        [ -s "$f" ] || { echo "  missing: $f"; ok=1; }
    done
    cmp -s "$installed_dir/Kelvo.exe" "$exe" || { echo "  Kelvo.exe differs from the build's"; ok=1; }
    cmp -s "$installed_vst3/Contents/x86_64-win/Kelvo.vst3" "$vst3_dll" || { echo "  the VST3 DLL differs from the build's"; ok=1; }
    # The shortcut points at the installed application.
    shortcut_target >/dev/null || { echo "  the shortcut does not point at Kelvo.exe"; ok=1; }
    return $ok
}
listed_in_add_remove_programs() {
    local name publisher shown uninstall
    name=$(registry_value DisplayName) publisher=$(registry_value Publisher)
    shown=$(registry_value DisplayVersion) uninstall=$(registry_value QuietUninstallString)
    echo "  DisplayName=$name Publisher=$publisher DisplayVersion=$shown QuietUninstallString=$uninstall"
    [ "$name" = Kelvo ] && [ "$publisher" = Brimwork ] && [ "$shown" = "$version" ] \
        && [[ "$uninstall" == *'Brimwork\Kelvo\Uninstall.exe" /S' ]]
}
check "installer runs silently (/S)" installs_silently
check "installed: application, VST3 bundle and start-menu entry in place" files_where_hosts_look
check "installed: listed in Add/Remove Programs" listed_in_add_remove_programs

# 5. The installed plug-in in our VST3 host, found in the standard folders.
editor_flag=$work/editor-grabbed
editor_shown() { # our VST3 host says so, and its window is listed
    tr -d '\r' <"$work/host.out" | grep -q '^editor shown' && window=$(top_window "Kelvo VST3 editor") && [ -n "$window" ]
}
editor_face_drawn() {
    window=""
    for _ in $(seq 1 1200); do
        editor_shown && break
        running "$host_pid" || { echo "  the host ended"; return 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "  no editor window"; return 1; }
    # The editor fills the window's client area, and so does its OpenGL
    # window (the frame's own parts can be as large).
    gl_size=$(timeout 5 xwininfo -id "$window" | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h }')
    meter_face_drawn vst3-editor.png
    local status=$?
    gl_size=""
    return $status
}
host_passes() {
    local status
    wait_for 600 none_running "$host_pid" || { echo "  the host did not end within 60 s"; return 1; }
    wait "$host_pid"
    status=$?
    host_pid=""
    tr -d '\r' <"$work/host.out" >"$work/host.txt"
    sed 's/^/  /' "$work/host.txt"
    echo "  exit status $status"
    [ "$status" -eq 0 ] && grep -q ', 0 failed$' "$work/host.txt" || return 1
    # Nothing on stderr: no crash report, assertion or leak report from the
    # plug-in or the host (Wine's own messages are off: WINEDEBUG=-all).
    [ ! -s "$work/host.err" ] || { echo "  stderr:"; sed 's/^/  /' "$work/host.err"; return 1; }
}
: >"$work/host.out"
wine "$host" --editor-flag "$(winepath -w "$editor_flag")" >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
check "VST3 host: the installed plug-in's editor draws the face" editor_face_drawn
touch "$editor_flag"
check "VST3 host: scan, buses, parameters, audio, state, editor and unloading all pass" host_passes

# 5b. OpenGL capped at 3.1 (Mesa told so; as old drivers, basic adapters and
#     Windows' own OpenGL 1.1 without a vendor driver, which offer no 3.2 core
#     context): the application and the installed plug-in in our VST3 host
#     stay alive, their windows draw the meter without OpenGL instead of
#     staying black, and they end cleanly.
shows_meter() { # picture name: the window's middle (its title and notice bars left out)
    import -window "$window" "$shots/$1" 2>/dev/null || return 1
    local w h
    w=$(identify -format %w "$shots/$1") h=$(identify -format %h "$shots/$1")
    convert "$shots/$1" -crop "${w}x$((h * 60 / 100))+0+$((h * 30 / 100))" +repage "$work/middle.png" || return 1
    shows_meter_face "$work/middle.png"
}
gl31=(env MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140)
"${gl31[@]}" wine "$exe" >"$work/gl31.log" 2>&1 &
app_pid=$!
window=""
check "OpenGL 3.1: window shown" window_shown
check "OpenGL 3.1: still running after 3 s" alive_for 3
check "OpenGL 3.1: the window shows its meter" wait_for 100 shows_meter gl31-window.png
echo "    light share of the window's middle: $light ($shots/gl31-window.png)"
check "OpenGL 3.1: closes cleanly when its window is closed" closes_cleanly
stop_processes "$app_pid"
app_pid=""
rm -f "$editor_flag"
: >"$work/host.out"
"${gl31[@]}" wine "$host" --editor-flag "$(winepath -w "$editor_flag")" >"$work/host.out" 2>"$work/host.err" &
host_pid=$!
check "OpenGL 3.1: VST3 host shows the installed plug-in's editor" wait_for 1200 editor_shown
check "OpenGL 3.1: the editor shows its meter" wait_for 100 shows_meter gl31-vst3-editor.png
echo "    light share of the editor's middle: $light ($shots/gl31-vst3-editor.png)"
touch "$editor_flag"
check "OpenGL 3.1: VST3 host: scan, buses, parameters, audio, state, editor and unloading all pass" host_passes

# 6. The installed application, started as its start-menu entry says.
target=$(shortcut_target)
echo "start-menu entry: $target"
wine "$target" >"$work/installed.log" 2>&1 &
app_pid=$!
window=""
check "installed application starts and shows its window" window_shown
check "installed application draws the meter face" meter_face_drawn installed-meter-face.png
check "installed application closes cleanly" closes_cleanly

# 7. The uninstaller, silently. It copies itself to a temporary folder and
#    runs from there, so its first process returns at once: wait for the
#    files to go, then for every process of the prefix to end.
nothing_left() {
    [ ! -e "$installed_dir" ] && [ ! -e "$program_files/Brimwork" ] && [ ! -e "$installed_vst3" ] \
        && [ ! -e "$start_menu/Brimwork" ] && [ -z "$(registry_value DisplayName)" ]
}
uninstalls_silently() {
    wine "$installed_dir/Uninstall.exe" /S >"$work/uninstall.log" 2>&1 || { echo "  exit status $?"; return 1; }
    wait_for 1200 nothing_left || {
        ls -R "$installed_dir" "$installed_vst3" "$start_menu/Brimwork" 2>&1 | sed 's/^/  /'
        echo "  DisplayName in the registry: $(registry_value DisplayName)"
        return 1
    }
    timeout 120 wineserver -w
}
check "uninstaller removes the application, the VST3 bundle, the start-menu entry and the registry entry" uninstalls_silently

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- application output"; cat "$work/kelvo.log"
    echo "--- installed application output"; cat "$work/installed.log" 2>/dev/null
    exit 1
fi
