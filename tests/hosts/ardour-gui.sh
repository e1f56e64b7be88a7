#!/usr/bin/env bash
# Kelvo's editors in Ardour 7's real GUI, started as a user starts it, on a
# display of its own (Xvfb + openbox): a private HOME whose Ardour
# configuration picks the "None (Dummy)" backend with its "Sine Wave" device
# (a -18 dBFS-peak sine on every input) and discovers plug-ins on start, the
# bundles in ~/.vst3 and ~/.lv2, a session made by ardour7-new_empty_session.
# The script drives Ardour through a Lua callback hook installed in the
# configuration (tests/hosts/ardour-gui-hook.lua: requests through files),
# opens editors by double-clicking the processor entries in the Mixer window
# (xdotool), closes them as the window manager's close button does (wmctrl),
# and reads the editors from screenshots (tests/hosts/ardour-gui-pixels.py).
# Checks, each on its own line:
#  1. the VST3 and LV2 editors open; the meter face is drawn; with the sine
#     the needle stands still at the 0 VU mark (default Nominal -18);
#  2. Stereo switched from the host five times each way, for each format: the
#     window's size settles at 1010 x 321 / 505 x 321 and does not grow; where
#     the host keeps an LV2 window wide in mono, the meter is drawn at its own
#     size, centred, with the banner whole along the bottom; and twice each
#     way by real clicks on the settings window's Stereo row;
#  3. saved, quit, restarted: parameters and the editor's size come back;
#  4. two VST3 editors, one plug-in removed: the other keeps drawing (follows
#     the sine off and on, repaints after being covered);
#  5. four editors opened and closed (hidden): Ardour's CPU against never
#     opened editors, with a steady sine and with the needles moving.
# Usage: tests/hosts/ardour-gui.sh [artefacts folder]   (default build/Kelvo_artefacts/Release)
# KELVO_TEST_OUTPUT: where the screenshots are kept when a check fails.
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)

source "$here/../lib/checks.sh"
plugin_folders "$artefacts"
require_tools "ardour, xvfb, openbox, xdotool, wmctrl, x11-utils, x11-apps, imagemagick" \
    ardour ardour7-new_empty_session Xvfb openbox xdotool wmctrl xwininfo xlogo import convert compare python3 base64

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
ardour_pid=""
cover_pid=""
swing_pid=""
cleanup() {
    stop_processes "$swing_pid" "$cover_pid" "$ardour_pid" "$wm_pid" "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
shots="$work/shots"
mkdir -p "$shots"

# --- Private home: plug-ins, Ardour's configuration, the Lua hook ---------
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share"
config="$XDG_CONFIG_HOME/ardour7"
mailbox="$work/mailbox"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$config" "$mailbox"
cp -a "$vst3_folder/Kelvo.vst3" "$HOME/.vst3/"
cp -a "$lv2_folder/Kelvo.lv2" "$HOME/.lv2/"
touch "$config/.a7" # no first-run wizard
echo '<instant><no-memory-warning/></instant>' >"$config/instant.xml"
cat >"$config/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="discover-plugins-on-start" value="1"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Sine Wave" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="None"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
# A callback hook as Ardour saves one (ui_scripts): base64 of a Lua table with
# the hook's name, its script and its factory (here the factory's source). It
# listens to every signal (a string of ones is longer than Ardour's signal
# set) and acts on the 0.1 s timer only.
hook_body=$(sed "s|\[==\[MAILBOX\]==\]|[==[$mailbox]==]|" "$here/ardour-gui-hook.lua")
hook_state="s = {} s[\"n\"] = \"kelvo test mailbox\" s[\"s\"] = [==[ardour { [\"type\"] = \"EditorHook\", name = \"kelvo test mailbox\" }]==] s[\"f\"] = [===[$hook_body]===] s[\"a\"] = {}"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<UIScripts><ActionScript lua="Lua 5.3"></ActionScript><ActionHooks>'
    printf '<LuaCallback lua="Lua 5.3" id="4242" name="kelvo test mailbox" signals="%s">' "$(printf '1%.0s' $(seq 1 64))"
    printf '%s' "$hook_state" | base64 -w0
    echo '</LuaCallback></ActionHooks></UIScripts>'
} >"$config/ui_scripts"

ardour7-new_empty_session "$work/session" kelvo >"$work/new-session.log" 2>&1
check "ardour7-new_empty_session made the session" test -f "$work/session/kelvo.ardour"

# --- A display of its own --------------------------------------------------
# Wide and tall enough for Ardour's main window (1348 x 713 at the top left)
# and four editors parked below and beside it, none covering another.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 2200x1500x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 100 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for 100 wm_ready || echo "openbox does not manage the screen after 10 s; going on"

# --- Ardour ----------------------------------------------------------------
start_ardour() {
    rm -f "$mailbox/ready"
    (cd "$work" && exec nice -n 5 ardour "$work/session/kelvo.ardour") >>"$work/ardour.log" 2>&1 &
    ardour_pid=$!
    # Plug-in discovery, the engine and the session: up to two minutes on a
    # loaded machine. The hook announces itself on its first timer tick.
    wait_for 1200 test -e "$mailbox/ready"
}
ardour_exited() { ! running "$ardour_pid"; }

# ardour_lua CODE: runs Lua in Ardour's GUI; prints what it passed to out();
# fails on a Lua error or when no reply comes within 30 s.
request=0
ardour_lua() {
    request=$((request + 1))
    rm -f "$mailbox/reply.txt"
    printf -- '-- request %d\n%s\n' "$request" "$1" >"$mailbox/request.tmp"
    mv "$mailbox/request.tmp" "$mailbox/request.lua"
    if ! wait_for 300 test -e "$mailbox/reply.txt"; then
        echo "    no reply from Ardour to request $request" >&2
        return 1
    fi
    local status
    status=$(head -1 "$mailbox/reply.txt")
    tail -n +2 "$mailbox/reply.txt"
    rm -f "$mailbox/reply.txt"
    [ "$status" = ok ] || { echo "    Lua request $request: $status" >&2; return 1; }
}

# ardour_lua_nowait CODE: hands Ardour a request without waiting for the reply
# (for a request after which Ardour goes away).
ardour_lua_nowait() {
    request=$((request + 1))
    printf -- '-- request %d\n%s\n' "$request" "$1" >"$mailbox/request.tmp"
    mv "$mailbox/request.tmp" "$mailbox/request.lua"
}

# Helpers kept in the hook's Lua globals.
LUA_HELPERS='
function kelvo(route) return Session:route_by_name(route):nth_plugin(0) end
-- A Kelvo parameter by name: the VST3 parameters by their names, the LV2
-- ones as Ardour shows the plug-in properties ("property-URI:stereo").
function kelvo_control(route, name)
  local a = kelvo(route):to_automatable()
  for param in a:all_automatable_params():iter() do
    local c = a:automation_control(param, false)
    if not c:isnil() and (c:name() == name or c:name():sub(-#name - 1) == ":" .. name:lower()) then return c end
  end
  error("no control " .. name .. " on " .. route)
end
function set_control(route, name, value) kelvo_control(route, name):set_value(value, PBD.GroupControlDisposition.NoGroup) end
function monitor(route, input)
  Session:route_by_name(route):monitoring_control():set_value(input and ARDOUR.MonitorChoice.MonitorInput or ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
end
function insert_kelvo(route, format)
  local p = format == "LV2" and ARDOUR.LuaAPI.new_plugin(Session, "https://www.brimwork.com/plugins/kelvo", ARDOUR.PluginType.LV2, "")
    or ARDOUR.LuaAPI.new_plugin(Session, "Kelvo", ARDOUR.PluginType.VST3, "")
  assert(not p:isnil(), "Kelvo " .. format .. " not found")
  assert(Session:route_by_name(route):add_processor_by_index(p, 0, nil, true) == 0, "not inserted")
end
'

# wait_seconds seconds command...: runs the command every 0.1 s until it
# succeeds, for at most that long (for checks with a time limit of their own).
wait_seconds() {
    local end=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# --- Windows and screenshots ---------------------------------------------
# Ardour titles a plug-in window "TRACK: Kelvo (by Brimwork) [FORMAT]"; the
# editor's area is the window's child below Ardour's tool bar.
toplevel_of() {
    xwininfo -root -tree 2>/dev/null | awk -v title="\"$1: Kelvo (by Brimwork)" 'index($0, title) { print $1; exit }'
}
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
geometry="" # WIDTHxHEIGHT+X+Y of the editor's area on the screen
read_geometry() { # track
    local top child
    top=$(toplevel_of "$1")
    geometry=""
    viewable "$top" || return 1
    child=$(xwininfo -children -id "$top" 2>/dev/null | awk '/^ +0x/ && $0 ~ /\+0\+[1-9][0-9]* / { print $1; exit }')
    [ -n "$child" ] || return 1
    geometry=$(xwininfo -id "$child" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ +Width/ { w = $NF } /^ +Height/ { h = $NF } END { print w "x" h "+" x "+" y }')
    [ -n "$geometry" ]
}
size_of() { echo "${geometry%%+*}"; }
shot() { # name: the editor's area now
    [ -n "$geometry" ] || return 1
    import -window root "$work/screen.png" && convert "$work/screen.png" -crop "$geometry" +repage "$shots/$1.png"
}
# geometry_settles track: the same geometry read twice, 0.5 s apart (the
# stereo transition animates the width over about a second).
settled_previous=""
same_geometry_twice() {
    read_geometry "$1" || return 1
    [ "$geometry" = "$settled_previous" ] && return 0
    settled_previous=$geometry
    sleep 0.4
    return 1
}
geometry_settles() { settled_previous=""; wait_for 60 same_geometry_twice "$1"; }

# Processor entries in the Mixer window: Ardour draws a pre-fader plug-in's
# entry in one flat colour (#663030 in its default theme). One entry per strip,
# strips left to right in track order; the centre of each is remembered.
find_entries() {
    import -window root "$work/mixer.png"
    convert "$work/mixer.png" -crop 1400x760+0+0 +repage -fill black +opaque "#663030" -fill white -opaque "#663030" \
        -depth 8 gray:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
w = 1400
cols = {}
for i, v in enumerate(data):
    if v:
        x, y = i % w, i // w
        cols.setdefault(x, []).append(y)
xs = sorted(cols)
groups, cur = [], []
for x in xs:
    if cur and x - cur[-1] > 3:
        groups.append(cur); cur = []
    cur.append(x)
if cur: groups.append(cur)
for g in groups:
    if len(g) < 40: continue
    ys = sorted(y for x in g for y in cols[x])
    print("%d %d" % ((g[0] + g[-1]) // 2, ys[len(ys) // 2]))
' >"$work/entries.txt"
    [ "$(wc -l <"$work/entries.txt")" -ge "${1:-1}" ]
}
entry_of() { sed -n "${1}p" "$work/entries.txt"; } # strip number (1 = first track)

window_at() { # window x y: its top-left corner is there
    [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | awk -v x="$2" -v y="$3" '/Absolute upper-left X/ { ax = $NF } /Absolute upper-left Y/ { ay = $NF }
        END { exit !(ax == x && ay == y) }'
}
# open_editor track strip x y: double-clicks the track's processor entry and
# parks the window at x,y, out of the Mixer's way.
open_editor() {
    local top
    read -r ex ey <<<"$(entry_of "$2")"
    xdotool mousemove "$ex" "$ey" click --repeat 2 --delay 120 1
    wait_for 150 read_geometry "$1" || return 1
    top=$(toplevel_of "$1")
    [ -n "$top" ] || return 1
    xdotool windowmove "$top" "$3" "$4"
    wait_for 50 window_at "$top" "$3" "$4"
    geometry_settles "$1"
}
# close_editor track: what the close button does (WM_DELETE_WINDOW through the
# window manager); Ardour hides the window.
close_editor() {
    local top
    top=$(toplevel_of "$1")
    [ -n "$top" ] || return 1
    wmctrl -i -c "$top"
    wait_for 100 eval '! viewable "$top"'
}

layout_of() { python3 "$here/ardour-gui-pixels.py" layout "$1"; }
measure_layout() { # shot name: sets faces, face_w, face_h, ratio, centre_offset, surround_*, banner, banner_text
    faces=0 face_w=0 face_h=0 ratio=0 centre_offset=99 surround_left=1 surround_right=1 banner=1 banner_text=0
    eval "$(layout_of "$shots/$1.png")"
}
gt() { python3 -c "import sys; sys.exit(0 if float('$1') > float('$2') else 1)"; }
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) <= float('$3') else 1)"; }

# One face drawn: a light face, dark banner strip at the bottom.
face_drawn() { # shot name
    shot "$1" || return 1
    measure_layout "$1"
    [ "$faces" -ge 1 ] && gt 0.35 "$banner" && gt "$banner_text" 50
}

# The needle with the sine against the same editor with no signal.
needle_measure() { # sine-shot silence-shot
    needle_pixels=0 needle_from_mark=999 needle_x_at_mark=0
    eval "$(python3 "$here/ardour-gui-pixels.py" needle "$shots/$1.png" "$shots/$2.png")"
}
# Two shots 0.5 s apart put the needle at the same place (within 1.5 px); the
# second is kept as NAME.
needle_steady_shot() { # name silence-shot
    local first
    shot "$1-a" || return 1
    needle_measure "$1-a" "$2"
    first=$needle_x_at_mark
    sleep 0.5
    shot "$1" || return 1
    needle_measure "$1" "$2"
    [ "$needle_pixels" -ge 20 ] && near "$first" "$needle_x_at_mark" 1.5
}
# A still picture: two shots 0.5 s apart with no change but the scrolling
# banner (fewer than 30 pixels differ above it); the second is kept as NAME.
steady_shot() { # name
    local before
    shot "$1-a" || return 1
    sleep 0.5
    shot "$1" || return 1
    local w=${geometry%%x*} h=${geometry#*x}
    h=${h%%+*}
    before=$(compare -metric AE -fuzz 8% "$shots/$1-a.png[${w}x$((h - 21))+0+0]" "$shots/$1.png[${w}x$((h - 21))+0+0]" null: 2>&1)
    [ "${before%% *}" -lt 30 ]
}

# Ardour's CPU time (user + system, in clock ticks) from /proc.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$ardour_pid/stat"; }
# The same of Ardour's threads that draw Kelvo's editors: JUCE's shared render
# thread of each plug-in binary ("OpenGL Renderer") and Mesa's llvmpipe
# threads. (A thread's name may hold a space: its fields are counted after
# the name's closing parenthesis.)
drawing_ticks() {
    local total=0 task ticks
    for task in /proc/"$ardour_pid"/task/*; do
        case "$(cat "$task/comm" 2>/dev/null)" in
            "OpenGL Renderer" | llvmpipe-*)
                ticks=$(sed 's/^.*) //' "$task/stat" 2>/dev/null | awk '{ print $12 + $13 }')
                total=$((total + ${ticks:-0}))
                ;;
        esac
    done
    echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)
cpu_share() { # seconds [ticks function]: CPU of Ardour (or of those threads) over that long, in % of one core
    local t0 t1 s0 s1 ticks=${2:-cpu_ticks}
    t0=$($ticks); s0=$(date +%s.%N)
    sleep "$1" # a measurement window, not a wait for a condition
    t1=$($ticks); s1=$(date +%s.%N)
    python3 -c "print('%.1f' % (100.0 * ($t1 - $t0) / $ticks_per_second / ($s1 - $s0)))"
}
# The needles in motion: the sine off and on every 0.5 s on the four tracks
# while Ardour's CPU is measured (the pauses pace the signal; nothing waits
# on them).
swing() { # seconds
    local end=$(($(date +%s) + $1)) on=false
    while [ "$(date +%s)" -lt "$end" ]; do
        ardour_lua "for _, t in ipairs({ 'A-vst3', 'B-lv2', 'C-vst3', 'D-vst3' }) do monitor(t, $on) end" >/dev/null
        if [ "$on" = false ]; then on=true; else on=false; fi
        sleep 0.5
    done
}
cpu_while_swinging() { # seconds [ticks function]
    swing $(($1 + 1)) &
    swing_pid=$!
    cpu_share "$1" "${2:-cpu_ticks}"
    wait "$swing_pid"
    swing_pid=""
    ardour_lua "for _, t in ipairs({ 'A-vst3', 'B-lv2', 'C-vst3', 'D-vst3' }) do monitor(t, true) end" >/dev/null
}
# ---------------------------------------------------------------------------

check "Ardour starts with the session and the test hook answers" start_ardour
if ! ardour_lua "$LUA_HELPERS" >/dev/null; then
    echo "the hook in Ardour does not answer; the end of Ardour's log:"
    tail -30 "$work/ardour.log"
    exit 1
fi

# Four stereo tracks hearing the sine (inputs auto-connected to the dummy's
# capture ports, monitoring the input), Kelvo first on each. The plug-ins list
# must show both formats: plug-in discovery ran on start.
found=$(ardour_lua '
for t in ARDOUR.LuaAPI.list_plugins():iter() do if t.name == "Kelvo" then out(t.type == ARDOUR.PluginType.VST3 and "VST3" or t.type == ARDOUR.PluginType.LV2 and "LV2" or t.type) end end')
check "Ardour discovered Kelvo's VST3 and LV2 on start (found: $(echo $found))" eval '[[ " $(echo $found) " == *" VST3 "* && " $(echo $found) " == *" LV2 "* ]]'
ardour_lua '
for _, t in ipairs({ { "A-vst3", "VST3" }, { "B-lv2", "LV2" }, { "C-vst3", "VST3" }, { "D-vst3", "VST3" } }) do
  local track = Session:new_audio_track(2, 2, nil, 1, t[1], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  monitor(t[1], true)
  insert_kelvo(t[1], t[2])
end
Editor:access_action("Common", "show-mixer")'
levels=$(ardour_lua 'local m = Session:route_by_name("A-vst3"):peak_meter() out(string.format("%.2f %.2f", m:meter_level(0, ARDOUR.MeterType.MeterPeak), m:meter_level(1, ARDOUR.MeterType.MeterPeak)))')
check "the tracks hear the dummy backend's sine (A-vst3 peak dBFS: $levels)" eval 'near "${levels%% *}" -18 0.5'
check "the Mixer window shows the four Kelvo entries" wait_for 100 find_entries 4
echo "    entries at: $(tr '\n' ';' <"$work/entries.txt")"

# --- 5a. Ardour's CPU with the plug-ins' editors never opened --------------
cpu_never=$(cpu_share 10)
cpu_never_moving=$(cpu_while_swinging 10)
echo "INFO: Ardour's CPU, four Kelvo plug-ins, editors never opened: $cpu_never % of a core over 10 s with the steady sine, $cpu_never_moving % with the sine switched off and on every 0.5 s"

# --- 1. The editors open; face drawn; needle steady at 0 VU ----------------
check_editor_open() { # track strip x y format
    local track=$1 format=$5
    if ! open_editor "$track" "$2" "$3" "$4"; then
        check "$format: editor opens on a double-click in the Mixer" false
        return 1
    fi
    check "$format: editor opens at 505 x 321 (got $(size_of))" test "$(size_of)" = 505x321
    wait_for 50 face_drawn "$format-face" || true
    check "$format: meter face drawn (faces $faces, face ${face_w}x$face_h, banner $banner, caption pixels $banner_text)" \
        eval '[ "$faces" = 1 ] && gt 0.35 "$banner" && gt "$banner_text" 50'
    ardour_lua "monitor('$track', false)" >/dev/null
    wait_for 20 steady_shot "$format-silence" || true
    ardour_lua "monitor('$track', true)" >/dev/null
    wait_for 20 needle_steady_shot "$format-sine" "$format-silence" || true
    check "$format: with the -18 dBFS sine the needle stands still at the 0 VU mark ($needle_pixels needle pixels, $needle_from_mark px from the mark)" \
        eval '[ "$needle_pixels" -ge 20 ] && near "$needle_from_mark" 0 8'
}
check_editor_open A-vst3 1 0 760 VST3
vst3_face_w=$face_w vst3_face_h=$face_h
check_editor_open B-lv2 2 1100 760 LV2

# --- 2. Stereo from the host, five times each way --------------------------
# After a toggle the window animates to its new size: wait (10 s at most)
# for the size that state asks for, then for the geometry to stand still.
# An LV2 window the host keeps wide in mono counts once the picture shows one
# face.
one_face_in() { shot "$1" && measure_layout "$1" && [ "$faces" = 1 ]; }
reached() { # track format state
    read_geometry "$1" || return 1
    if [ "$3" = 1 ]; then
        [ "$(size_of)" = 1010x321 ]
    else
        [ "$(size_of)" = 505x321 ] || { [ "$2" = LV2 ] && [ "$(size_of)" != 505x321 ] && one_face_in "$2-mono-now"; }
    fi
}
# The last picture measured: one face at the VST3 editor's size, dark beside
# it, the banner whole.
measured_mono_whole() {
    [ "$faces" = 1 ] && near "$face_w" "$vst3_face_w" 2 && near "$face_h" "$vst3_face_h" 2 &&
        gt 0.3 "$surround_left" && gt 0.35 "$banner" && gt "$banner_text" 50
}
mono_centred() { # shot name: a still picture of it, centred in the host's width
    steady_shot "$1" || return 1
    measure_layout "$1"
    measured_mono_whole && near "$centre_offset" 0 3 && gt 0.3 "$surround_right"
}
# Or the meter at its own size in the left 505 pixels of the host's width,
# the banner under it: a window that kept its mono size while Ardour kept
# its own width and resized the plug-in's native window (the meter whole,
# the host's background beside it). Of the last picture measured.
measured_mono_at_left() {
    measured_mono_whole && near "$centre_offset" "-$(((${geometry%%x*} - 505) / 2))" 3
}
toggle_cycles() { # track format
    local track=$1 format=$2 cycle state sizes="" ok_sizes=1 ok_lv2=1 grew=0 last_mono="" lv2_note="" w at_left=0
    for cycle in 1 2 3 4 5; do
        for state in 1 0; do
            ardour_lua "set_control('$track', 'Stereo', $state)" >/dev/null || ok_sizes=0
            wait_for 100 reached "$track" "$format" "$state" || ok_sizes=0
            geometry_settles "$track" || ok_sizes=0
            sizes="$sizes $(size_of)"
            if [ "$state" = 1 ]; then
                [ "$(size_of)" = 1010x321 ] || ok_sizes=0
                continue
            fi
            w=${geometry%%x*}
            [ -n "$last_mono" ] && [ "$w" -gt "$last_mono" ] && grew=1
            last_mono=$w
            [ "$(size_of)" = 505x321 ] && continue
            if [ "$format" != LV2 ] || [ "$(size_of)" != 1010x321 ]; then
                ok_sizes=0
                continue
            fi
            # The host kept the window wide: once the window has settled (it
            # takes the host's size 1.5 s after its last step, if the host did
            # not give it), the meter must be drawn at its own size, centred,
            # dark either side, with the banner along the bottom.
            if ! wait_for 50 mono_centred "$format-mono-$cycle"; then
                if measured_mono_at_left; then
                    at_left=$((at_left + 1))
                else
                    ok_lv2=0
                fi
                xwininfo -root -tree >"$shots/$format-mono-$cycle-windows.txt" 2>&1
                xwininfo -root -tree | grep -o '^ *0x[0-9a-f]*' | while read -r id; do
                    echo "$id: $(xprop -id "$id" WM_NORMAL_HINTS 2>/dev/null | tr '\n' ' ')"
                done >"$shots/$format-mono-$cycle-hints.txt" 2>&1
            fi
            lv2_note="$lv2_note
      cycle $cycle: faces $faces, face ${face_w}x$face_h at y ${face_y:-?} (VST3 mono ${vst3_face_w}x$vst3_face_h), ratio $ratio, centre offset $centre_offset px, surround $surround_left / $surround_right, banner $banner, caption pixels $banner_text"
        done
    done
    echo "    $format sizes after each toggle (on, off, ...):$sizes"
    if [ "$format" = LV2 ]; then
        check "$format: Stereo from the host: 1010 x 321 on; off 505 x 321, or the host's wider window" test "$ok_sizes" = 1
        [ -n "$lv2_note" ] && echo "    $format mono in the wide window:$lv2_note"
        check "$format: in mono the meter is drawn at its own size and proportions, banner whole (centred, or at the left in $at_left of 5 cycles)" test "$ok_lv2" = 1
    else
        check "$format: Stereo from the host: 1010 x 321 on, 505 x 321 off, five times each way" test "$ok_sizes" = 1
    fi
    check "$format: the window does not grow from cycle to cycle" test "$grew" = 0
}
toggle_cycles A-vst3 VST3
toggle_cycles B-lv2 LV2

# --- 2b. Stereo by real clicks on the settings window ---------------------
# The switch as a user makes it (tests/lib/settings-clicks.sh), twice each
# way in each format: the window takes the sizes and pictures of the
# host-side cycles, and the VST3's control in Ardour follows the click.
click_track=""
editor_geometry() { read_geometry "$click_track" && echo "$geometry"; }
source "$here/../lib/settings-clicks.sh"
two_faces_in() { shot "$1" && measure_layout "$1" && [ "$faces" = 2 ]; }
click_cycles() { # track format
    local track=$1 format=$2 cycle state sizes="" ok=1 value
    click_track=$track
    for cycle in 1 2; do
        for state in 1 0; do
            toggle_stereo || ok=0
            wait_for 100 reached "$track" "$format" "$state" || ok=0
            geometry_settles "$track" || ok=0
            value=$(ardour_lua "out(string.format('%.0f', kelvo_control('$track', 'Stereo'):get_value()))")
            sizes="$sizes $(size_of) (host: ${value:-?})"
            [ "$format" = VST3 ] && [ "$value" != "$state" ] && ok=0
            if [ "$state" = 1 ]; then
                # The LV2 window may already be this wide: the picture tells.
                [ "$(size_of)" = 1010x321 ] && wait_for 50 two_faces_in "$format-click-stereo-$cycle" || ok=0
            elif [ "$(size_of)" != 505x321 ]; then
                [ "$format" = LV2 ] && [ "$(size_of)" = 1010x321 ] &&
                    { wait_for 50 mono_centred "$format-click-mono-$cycle" || measured_mono_at_left; } || ok=0
            fi
        done
    done
    echo "    $format sizes after each click (on, off, ...; Stereo as Ardour reads it):$sizes"
    check "$format: Stereo by real clicks on the settings window, twice each way: the sizes and pictures of the host's cycles" test "$ok" = 1
}
click_cycles A-vst3 VST3
click_cycles B-lv2 LV2

# --- 4. Two editors, one destroyed: the other keeps drawing ----------------
open_editor C-vst3 3 0 1130 || check "second VST3 editor opens" false
open_editor D-vst3 4 1100 1130 || check "third VST3 editor opens" false
# C-vst3's needle with the sine and at rest, while both editors live: the
# references the needle is found against afterwards.
read_geometry C-vst3
ardour_lua "monitor('C-vst3', false)" >/dev/null
wait_for 20 steady_shot C-silence-ref || true
ardour_lua "monitor('C-vst3', true)" >/dev/null
wait_for 20 needle_steady_shot C-sine-ref C-silence-ref || true
needle_measure C-silence-ref C-sine-ref
rest_x=$needle_x_at_mark
ardour_lua 'local r = Session:route_by_name("D-vst3") r:remove_processor(r:nth_plugin(0), nil, true)' >/dev/null
check "D-vst3's plug-in removed: its editor window is gone" wait_for 100 eval '! viewable "$(toplevel_of D-vst3)"'
# The remaining editor must follow the signal for the next seconds: the sine
# off, its needle comes to rest; on again, it stands at 0 VU; three times (20 s
# or more in all). 10 s allowed each way: a reading (screenshot and needle fit)
# takes about a second on a loaded machine.
read_geometry C-vst3
needle_at_rest() { shot C-now && needle_measure C-now C-sine-ref && [ "$needle_pixels" -ge 20 ] && near "$needle_x_at_mark" "$rest_x" 8; }
needle_at_zero() { shot C-now && needle_measure C-now C-silence-ref && [ "$needle_pixels" -ge 20 ] && near "$needle_from_mark" 0 8; }
follows=0
timings=""
for round in 1 2 3; do
    ardour_lua "monitor('C-vst3', false)" >/dev/null
    t0=$(date +%s.%N)
    wait_seconds 10 needle_at_rest && follows=$((follows + 1))
    t1=$(date +%s.%N)
    ardour_lua "monitor('C-vst3', true)" >/dev/null
    wait_seconds 10 needle_at_zero && follows=$((follows + 1))
    t2=$(date +%s.%N)
    timings="$timings $(python3 -c "print('%.1f/%.1f s' % ($t1 - $t0, $t2 - $t1))")"
done
check "after the other editor's destruction, C-vst3's needle follows the sine off and on, 3 times ($follows of 6 moves seen; fall/rise:$timings)" test "$follows" = 6
# Covered by another window and uncovered: the editor's picture comes back
# (the needle at 0 VU again, nothing of the other window left).
covered_now() { # the meter area differs from the reference by far more than a needle's jitter
    shot C-now || return 1
    local w=${geometry%%x*} h=${geometry#*x} changed
    h=${h%%+*}
    changed=$(compare -metric AE -fuzz 10% "$shots/C-sine-ref.png[${w}x$((h - 21))+0+0]" "$shots/C-now.png[${w}x$((h - 21))+0+0]" null: 2>&1)
    [ "${changed%% *}" -gt 5000 ]
}
picture_back() { ! covered_now && needle_at_zero; }
read -r cx cy <<<"$(echo "$geometry" | awk -F'[x+]' '{ print $3 - 20, $4 - 20 }')"
xlogo -geometry "600x400+$cx+$cy" >/dev/null 2>&1 &
cover_pid=$!
wait_seconds 5 covered_now
covered=$?
stop_processes "$cover_pid"
cover_pid=""
wait_seconds 10 picture_back
repainted=$?
check "C-vst3 covered by another window (seen: $([ $covered = 0 ] && echo yes || echo no)) and uncovered: its picture comes back within 10 s" \
    test "$covered$repainted" = 00

# --- 5b. Four editors opened, then closed (hidden) -------------------------
ardour_lua "insert_kelvo('D-vst3', 'VST3')" >/dev/null
open_editor D-vst3 4 1100 1130 || check "D-vst3's new editor opens" false
# The measure below sees editors draw: the four shown, their needles moving.
drawing_shown=$(cpu_while_swinging 5 drawing_ticks)
check "four editors shown, needles moving: the drawing threads at $drawing_shown % of a core" \
    python3 -c "import sys; sys.exit(0 if $drawing_shown > 2.0 else 1)"
for track in A-vst3 B-lv2 C-vst3 D-vst3; do
    close_editor "$track" || echo "    $track: editor still shown after close"
done
hidden=0
for track in A-vst3 B-lv2 C-vst3 D-vst3; do
    top=$(toplevel_of "$track")
    [ -n "$top" ] && ! viewable "$top" && hidden=$((hidden + 1))
done
check "four editors closed: Ardour hides their windows ($hidden of 4 hidden, not destroyed)" test "$hidden" = 4
cpu_hidden=$(cpu_share 10)
cpu_hidden_moving=$(cpu_while_swinging 10)
echo "INFO: Ardour's CPU, four Kelvo editors opened then hidden: $cpu_hidden % of a core with the steady sine, $cpu_hidden_moving % with the sine switched off and on (never opened: $cpu_never %, $cpu_never_moving %)"
# Hidden editors draw nothing: the threads that draw them stand idle, whatever
# else the machine is doing (Ardour's own CPU moves by several % of a core
# from one measurement to the next on a shared machine). One editor drawing
# at 30 frames per second keeps them at several % of a core.
drawing_hidden=$(cpu_share 10 drawing_ticks)
drawing_hidden_moving=$(cpu_while_swinging 10 drawing_ticks)
check "hidden editors draw nothing, steady sine: the drawing threads at $drawing_hidden % of a core" \
    python3 -c "import sys; sys.exit(0 if $drawing_hidden <= 1.0 else 1)"
check "hidden editors draw nothing, needles moving: the drawing threads at $drawing_hidden_moving % of a core" \
    python3 -c "import sys; sys.exit(0 if $drawing_hidden_moving <= 1.0 else 1)"

# --- 3. Saved, quit, restarted ---------------------------------------------
# Something to carry back: VST3 Nominal -12 dB (normalised (-12 - -24) / 18),
# Stereo on for both formats; both editors shown.
cp "$work/entries.txt" "$work/entries-first.txt"
ardour_lua "set_control('A-vst3', 'Nominal', $(python3 -c 'print(12/18)')) set_control('A-vst3', 'Stereo', 1) set_control('B-lv2', 'Stereo', 1)" >/dev/null
declare -A saved_size
for editor in "A-vst3 1 0 760 VST3" "B-lv2 2 1100 760 LV2"; do
    read -r track strip x y format <<<"$editor"
    open_editor "$track" "$strip" "$x" "$y" || true
    wait_for 100 eval 'read_geometry "$track" && [ "${geometry%%x*}" -ge 1010 ]' || true
    geometry_settles "$track"
    saved_size[$format]=$(size_of)
done
echo "    editors before saving: VST3 ${saved_size[VST3]}, LV2 ${saved_size[LV2]}"
ardour_lua 'Session:save_state("", false, false, false, false, false)' >/dev/null
check "session saved" test -f "$work/session/kelvo.ardour"
ardour_lua_nowait 'Editor:access_action("Common", "Quit")'
check "Ardour quits (Session > Quit)" wait_for 600 ardour_exited
wait "$ardour_pid" 2>/dev/null
quit_status=$?
[ "$quit_status" -ne 0 ] && echo "INFO: Ardour's exit status after Quit: $quit_status"
stop_processes "$ardour_pid"
check "Ardour restarts with the saved session" start_ardour
ardour_lua "$LUA_HELPERS" >/dev/null
restored=$(ardour_lua 'out(string.format("%.4f %.0f %.0f", kelvo_control("A-vst3", "Nominal"):get_value(), kelvo_control("A-vst3", "Stereo"):get_value(), kelvo_control("B-lv2", "Stereo"):get_value()))')
read -r nominal_restored stereo_restored lv2_property <<<"${restored:-x x x}"
check "VST3 Nominal restored to -12 dB (normalised: $nominal_restored)" near "$nominal_restored" 0.6667 0.001
check "VST3 Stereo restored (read: $stereo_restored)" test "$stereo_restored" = 1
echo "INFO: LV2 Stereo as Ardour's property control reads it after the restart: $lv2_property"
# Ardour reopens some plug-in windows that were shown when the session was
# saved; the others are opened as before, at the entries found before (the
# Mixer's layout comes back with the session).
ardour_lua 'Editor:access_action("Common", "show-mixer")' >/dev/null
cp "$work/entries-first.txt" "$work/entries.txt"
for editor in "A-vst3 1 0 760 VST3" "B-lv2 2 1100 760 LV2"; do
    read -r track strip x y format <<<"$editor"
    if wait_for 50 read_geometry "$track"; then
        echo "    Ardour reopened the $format editor by itself"
    elif ! open_editor "$track" "$strip" "$x" "$y"; then
        echo "    the $format entry was not where it was before the restart: looking for it again"
        wait_for 100 find_entries 4 && open_editor "$track" "$strip" "$x" "$y"
    fi
    # A stereo window opens a pixel wider (1011) than the transition leaves it
    # (1010): the opening size is rounded from the faces' exact ratio, the
    # transition's last step from just short of it. One pixel either way;
    # the height exactly (a restored size must not grow the meters).
    same_size() {
        local got=$(size_of) want=${saved_size[$format]}
        [ "${got#*x}" = "${want#*x}" ] && [ $((${got%%x*} - ${want%%x*})) -le 1 ] && [ $((${want%%x*} - ${got%%x*})) -le 1 ]
    }
    wait_for 100 eval 'read_geometry "$track" && same_size' || true
    geometry_settles "$track"
    check "$format editor after the restart: ${saved_size[$format]} as before, to a pixel (got $(size_of))" same_size
    wait_for 50 eval 'face_drawn "$format-restored" && [ "$faces" = 2 ]' || true
    check "$format editor after the restart: two faces drawn (faces: $faces)" test "$faces" = 2
done

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    out="${KELVO_TEST_OUTPUT:-/tmp}/ardour-gui"
    mkdir -p "$out" && cp "$shots"/*.png "$out/" 2>/dev/null
    cp "$shots"/*.txt "$out/" 2>/dev/null
    cp "$work/ardour.log" "$out/"
    cp "$work/screen.png" "$out/last-screen.png" 2>/dev/null
    echo "screenshots and Ardour's log kept in $out"
    exit 1
fi
