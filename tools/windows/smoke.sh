#!/usr/bin/env bash
# Smoke test of the Windows build (tools/windows/build.sh) under Wine, on a
# private Xvfb display with openbox as the window manager and a fresh private
# Wine prefix under /tmp:
#   - the processor keeps its settings in %APPDATA%\Kelvo\KelvoMeter.settings
#     (kelvo_settings_probe.exe, the real processor and platform layer);
#   - Kelvo.exe starts, shows its meter window, draws the meter face with
#     OpenGL 3.2, writes its window scale (UIScale) to KelvoMeter.settings, and
#     closes cleanly when the window is closed, leaving JUCE's own
#     Kelvo.settings beside ours.
#
#   bash tools/windows/smoke.sh
#
# Installs what it needs (Wine, Xvfb, openbox, ImageMagick, wmctrl; root or
# sudo). Screenshots are kept in build-windows/smoke/: meter-face.png (Wine's
# OpenGL window) and window.png (the whole screen).
set -u
cd "$(dirname "$0")/../.."
source_dir=$PWD
out=${KELVO_WINDOWS_BUILD_DIR:-$source_dir/build-windows}

if [ -z "${KELVO_SMOKE_DISPLAY:-}" ]; then
    source tools/windows/packages.sh
    kelvo_install_packages wine wine64 xvfb xauth openbox x11-utils imagemagick wmctrl xdotool || exit 1
    # A private display, whatever display the caller has.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env KELVO_SMOKE_DISPLAY=1 bash "$0" "$@"
fi

exe=$out/kelvo/Kelvo_artefacts/Release/Standalone/Kelvo.exe
probe=$out/kelvo/kelvo_settings_probe.exe
for f in "$exe" "$probe"; do
    [ -f "$f" ] || { echo "missing $f: run tools/windows/build.sh first"; exit 1; }
done

work=$(mktemp -d /tmp/kelvo-wine.XXXXXX)
shots=$out/smoke
mkdir -p "$shots"
export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Wine Mono / Gecko installer dialogs: nothing here uses .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="

wm_pid=""
app_pid=""
source "tests/lib/checks.sh"

cleanup() {
    stop_processes "$app_pid"
    wineserver -k 2>/dev/null
    stop_processes "$wm_pid"
    rm -rf "$work"
}
trap cleanup EXIT

openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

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
kelvo_window() { # prints the id of the top-level window titled "Kelvo"
    xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Kelvo\":" { print $1; exit }'
}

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
    xwininfo -root -tree 2>/dev/null | awk -v frame_at="$frame_at" '
        $2 == "(has" && $5 == "()" && split($6, size, /[x+]/) >= 2 \
            && size[1] + 0 >= 100 && size[2] + 0 >= 100 && $7 != frame_at {
            area = size[1] * size[2]
            if (area > best) { best = area; id = $1 }
        }
        END { if (id != "") print id }'
}

meter_face_drawn() {
    local gl=""
    for _ in $(seq 1 100); do
        gl=$(gl_window)
        [ -n "$gl" ] && break
        sleep 0.1
    done
    [ -n "$gl" ] || { echo "no OpenGL window found"; return 1; }
    sleep 2 # let the first frames settle
    import -window root "$shots/window.png" 2>/dev/null # the whole screen, for reference
    import -window "$gl" "$shots/meter-face.png" 2>/dev/null || return 1
    # The middle of the face (half its width, 45 % of its height from 15 %
    # down: the upper scale and the "VU"), averaged.
    local w h values
    w=$(identify -format %w "$shots/meter-face.png") h=$(identify -format %h "$shots/meter-face.png")
    values=$(convert "$shots/meter-face.png" -crop "$((w / 2))x$((h * 45 / 100))+$((w / 4))+$((h * 15 / 100))" +repage \
        -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b] %[fx:standard_deviation]' info:) || return 1
    echo "OpenGL window $gl (${w}x$h): middle of the face r g b spread = $values ($shots/meter-face.png)"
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
check "JUCE's standalone settings in %APPDATA%\\Kelvo\\Kelvo.settings" test -s "$theirs"

# The meter window stores its scale when it opens.
check "application writes UIScale to %APPDATA%\\Kelvo\\KelvoMeter.settings" grep -q '<VALUE name="UIScale"' "$ours"

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- application output"; cat "$work/kelvo.log"
    exit 1
fi
