#!/usr/bin/env bash
# The LV2 in Audacity 3.2.4 (Debian's build: LV2 only), started as a user
# starts it, on a private HOME and a JACK server with the dummy backend,
# driven through Audacity's own scripting pipe (mod-script-pipe) and, for the
# menu, through the keyboard:
#  - Audacity's plug-in scan registers Kelvo as a valid, enabled, realtime
#    capable effect, and shows no "Incompatible plugin(s) found" window (what
#    it did while the LV2 rejected Audacity's 8-byte atom:Int block lengths);
#  - Effect > Kelvo applied to a sine: Audacity instantiates and runs the
#    plug-in, and the exported audio is the sine unchanged;
#  - Effect > Kelvo... opens the effect window with the meter face (light face,
#    dark banner strip).
# Debian's Audacity points SUIL_MODULE_DIR at an empty folder name as it
# starts, so no LV2 plug-in window of its own can be embedded there (all of
# them show Audacity's plain controls; Kelvo's: Latency, Free Wheeling,
# Enabled). The test keeps Debian's suil modules in effect with a preloaded
# library (audacity-suil-dir.c), so the editor is embedded as in a working
# build of Audacity.
# Usage: tests/hosts/audacity.sh [artefacts folder, or /usr/lib for the installed package]   (needs a display with a window manager)
set -u
here=$(cd "$(dirname "$0")" && pwd)
artefacts=$(cd "${1:-$here/../../build/Kelvo_artefacts/Release}" && pwd)
uri="https://www.brimwork.com/plugins/kelvo"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run with a window manager"
    exit 77
fi
source "$here/../lib/checks.sh"
own_jack_files "$0" "$@"
plugin_folders "$artefacts"
require_tools "audacity, jackd2, imagemagick, x11-utils, xdotool, wmctrl, gcc" \
    audacity jackd jack_wait import convert xwininfo xdotool wmctrl cc python3
suil_modules=/usr/lib/x86_64-linux-gnu/suil-0
[ -e "$suil_modules/libsuil_x11_in_gtk3.so" ] || { echo "missing $suil_modules/libsuil_x11_in_gtk3.so (Debian package libsuil-0-0)"; exit 77; }

# The scripting pipes have fixed names per user; another Audacity of this
# user would answer on them.
pipe_to=/tmp/audacity_script_pipe.to.$(id -u)
pipe_from=/tmp/audacity_script_pipe.from.$(id -u)
if pgrep -u "$(id -u)" -x audacity >/dev/null; then
    echo "another Audacity of this user is running: its scripting pipe has the same names"
    exit 77
fi

work=$(mktemp -d)
server="kelvo-audacity"
jack_pid=""
app_pid=""
cleanup() {
    exec 4>&- 5<&-
    stop_processes "$app_pid" "$jack_pid"
    rm -f "$pipe_to" "$pipe_from"
    rm -rf "$work"
}
trap cleanup EXIT

cc -shared -fPIC -O2 -o "$work/suil-dir.so" "$here/audacity-suil-dir.c" -ldl || exit 1

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
export LV2_PATH="$lv2_folder"
config="$XDG_CONFIG_HOME/audacity"
mkdir -p "$config" "$work/projects"
# Audacity 3.2 keeps its settings, plug-in registry and plug-in settings in
# ~/.config/audacity. A module is loaded only when its entry is enabled (1)
# and its file's time matches the recorded one (else it counts as new and is
# left off). The temporary folder (projects being edited) would otherwise be
# /var/tmp/audacity-$USER.
cat >"$config/audacity.cfg" <<EOF
PrefsVersion=1.1.1r1
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Directories]
TempDir=$work/projects
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=/usr/lib/audacity/modules/mod-script-pipe.so
[ModuleDateTime]
mod-script-pipe=$(date -r /usr/lib/audacity/modules/mod-script-pipe.so +%Y-%m-%dT%H:%M:%S)
[AudioIO]
Host=JACK Audio Connection Kit
PlaybackDevice=system
RecordingDevice=system
EOF

start_jack_server "$server" "$work/jackd.log" || exit 1
rm -f "$pipe_to" "$pipe_from"
SUIL_MODULE_DIR="$suil_modules" LD_PRELOAD="$work/suil-dir.so" nice -n 5 audacity >"$work/audacity.log" 2>&1 &
app_pid=$!

# The scripting pipes appear once Audacity has loaded its modules, well
# before it carries out commands: a command sent too early is answered with
# nothing, and Audacity later makes the pipes anew. So the script connects,
# asks for a marked message, and connects again to new pipes until the marked
# answer comes back. Both ends are opened read-write, which never blocks on
# Linux; Audacity answers each command with lines ending in "BatchCommand
# finished: OK" and an empty line.
pipes_made() { [ -p "$pipe_to" ] && [ -p "$pipe_from" ]; }
held() { stat -L -c %i "/proc/$$/fd/4" 2>/dev/null; } # the pipe the script holds open
attempt=0
answers() {
    pipes_made || return 1
    # An inode held open is not given to a new file: a different number is
    # a new pipe.
    if [ "$(stat -c %i "$pipe_to")" != "$(held)" ]; then
        exec 4>&- 5<&-
        exec 4<>"$pipe_to" 5<>"$pipe_from"
    fi
    attempt=$((attempt + 1))
    printf 'Message: Text=kelvo-ready-%s\n' "$attempt" >&4
    local line
    while IFS= read -r -t 5 line <&5; do
        [ "$line" = "kelvo-ready-$attempt" ] || continue
        while IFS= read -r -t 5 line <&5 && [ -n "$line" ]; do :; done # to the empty line that ends it
        return 0
    done
    return 1
}
ready() { # answers within two minutes of the start (an attempt waits up to 5 s)
    local deadline=$((SECONDS + 120))
    until answers; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
check "Audacity starts and carries out scripting commands" ready
running "$app_pid" && [ -n "$(held)" ] || { tail -20 "$work/audacity.log"; exit 1; }
reply=""
command() { # "Command: Key=Value ...": sends it, sets reply, succeeds on OK
    local line last=""
    reply=""
    printf '%s\n' "$1" >&4
    while IFS= read -r -t 120 line <&5; do
        [ -z "$line" ] && [ "${last#BatchCommand finished:}" != "$last" ] && break
        reply+="$line"$'\n'
        last=$line
    done
    [ "$last" = "BatchCommand finished: OK" ] || { echo "    $1 -> ${reply:-no answer}"; return 1; }
}

# 1. The plug-in scan, which runs before the scripting pipe opens. An
#    incompatible plug-in is written as a Stub with Valid=0 instead.
registered() { # key: the value of key in Kelvo's Effect entry of pluginregistry.cfg
    awk -v uri="$uri" -v key="$2" '
        /^\[/ { effect = ($0 ~ /^\[pluginregistry\/Effect\//); path = "" }
        effect && $0 == "Path=" uri { path = uri }
        effect && path != "" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}
registry="$config/pluginregistry.cfg"
check "Kelvo is registered as a valid effect (Valid=$(registered "$registry" Valid))" test "$(registered "$registry" Valid)" = 1
check "Kelvo is enabled (Enabled=$(registered "$registry" Enabled))" test "$(registered "$registry" Enabled)" = 1
check "Kelvo is offered as a realtime effect (EffectRealtime=$(registered "$registry" EffectRealtime))" test "$(registered "$registry" EffectRealtime)" = 1

# 2. Kelvo applied to a sine of peak 0.5: Audacity instantiates the plug-in
#    with its block-length options and runs it over the selection.
python3 "$here/wavtool.py" sine "$work/kelvo-tone.wav" 10 0.5
expected_rms=$(python3 -c "import math; print(0.5 / math.sqrt(2))")
check "the sine is imported" command "Import2: Filename=$work/kelvo-tone.wav"
check "no \"Incompatible plugin(s) found\" window (\"New Plugins\")" window_gone '"New Plugins"'
command "Select: Start=0 End=10 Track=0 TrackCount=1 Mode=Set"
check "Effect > Kelvo applied to the selection" command "Kelvo:"
passes_through() {
    command "Export2: Filename=$work/applied.wav NumChannels=2" || return 1
    read -r left right < <(python3 "$here/wavtool.py" rms "$work/applied.wav")
    echo "    output RMS $left $right, input RMS $expected_rms"
    python3 -c "import sys; sys.exit(0 if all(abs(v / $expected_rms - 1) < 0.01 for v in ($left, $right)) else 1)"
}
check "the audio comes out of Kelvo unchanged" passes_through

# 3. Effect > Kelvo... from the keyboard: Alt+C opens the Effect menu, Up
#    goes round to its last entry, Kelvo (the menu lists plug-ins by maker
#    after Audacity's own groups; on this machine nothing comes after
#    Brimwork).
main_window=""
main_window_shown() { main_window=$(xdotool search --name '^kelvo-tone$' 2>/dev/null | head -1); [ -n "$main_window" ]; }
wait_for 100 main_window_shown
visible_windows() { xdotool search --onlyvisible --class audacity 2>/dev/null | wc -l; }
more_visible_windows() { [ "$(visible_windows)" -gt "$1" ]; }
dialog_open() { xwininfo -root -tree 2>/dev/null | grep -q '"Kelvo": ("audacity"'; }
open_dialog() {
    xdotool windowactivate --sync "$main_window" 2>/dev/null || wmctrl -i -a "$main_window"
    local before
    before=$(visible_windows)
    xdotool key --clearmodifiers alt+c
    # The menu is a window of its own: keys sent before it is shown go to the
    # main window.
    wait_for 100 more_visible_windows "$before" || return 1
    xdotool key Up Return
    wait_for 200 dialog_open
}
check "Effect > Kelvo... opens the effect window" open_dialog
geometry="" # of the effect window: WIDTHxHEIGHT+X+Y
cream=0
dark=0
face_drawn() {
    geometry=$(xwininfo -root -tree 2>/dev/null | awk '/"Kelvo": \("audacity"/ { print $(NF-1) "+" substr($NF, 2); exit }' | sed -E 's/\+[-0-9]+\+[-0-9]+\+/+/')
    [ -n "$geometry" ] || return 1
    import -window root "$work/screen.png" && convert "$work/screen.png" -crop "$geometry" +repage "$work/dialog.png" || return 1
    # The face is cream (red above blue); the banner strip and the editor's
    # surround are near black. Audacity's own controls are grey on light grey.
    cream=$(convert "$work/dialog.png" -fx '(r-b>0.08 && r>0.7)?1:0' -format '%[fx:mean]' info:)
    dark=$(convert "$work/dialog.png" -colorspace Gray -fx 'u<0.2?1:0' -format '%[fx:mean]' info:)
    python3 -c "import sys; sys.exit(0 if $cream > 0.2 and $dark > 0.1 else 1)"
}
wait_for 100 face_drawn
check "the effect window shows the meter face ($geometry: cream $cream, dark $dark of the window)" face_drawn

check "Audacity still running" running "$app_pid"
echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
    echo "--- audacity"; tail -30 "$work/audacity.log"
    mkdir -p "${KELVO_TEST_OUTPUT:-/tmp}/audacity" && cp "$work"/*.png "${KELVO_TEST_OUTPUT:-/tmp}/audacity/" 2>/dev/null
    echo "screenshots kept in ${KELVO_TEST_OUTPUT:-/tmp}/audacity"
    exit 1
fi
