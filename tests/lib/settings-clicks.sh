# Stereo switched by real clicks, as a user switches it in a host: a click on
# the meter opens the settings window, one on its Stereo row (the fourth,
# rows 24 pixels apart) switches, a click on the meter closes the window
# again, out of the pictures.
# The sourcing script defines editor_geometry (prints the editor's area on
# the screen as WIDTHxHEIGHT+X+Y) and $work (a folder for pictures).

settings_origin() {
    xwininfo -root -tree 2>/dev/null | awk '/"Kelvo Settings": \(/ { split($NF, a, "+"); print a[2], a[3]; exit }'
}
settings_listed() { [ -n "$(settings_origin)" ]; }
settings_closed() { ! settings_listed; }
# The settings window's first frame is drawn (presses before it do nothing).
settings_drawn() {
    local x y mean
    read -r x y <<<"$(settings_origin)"
    [ -n "$x" ] && import -window root -crop "200x100+$x+$y" "$work/settings.png" 2>/dev/null || return 1
    mean=$(convert "$work/settings.png" -format '%[fx:mean]' info:)
    python3 -c "import sys; sys.exit(0 if $mean > 0.05 else 1)"
}
click_meter() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$(editor_geometry)"
    [ -n "$y" ] && xdotool mousemove $((x + 40)) $((y + h / 2)) sleep 0.2 click 1
}
click_stereo_row() {
    local x y
    read -r x y <<<"$(settings_origin)"
    [ -n "$x" ] && xdotool mousemove $((x + 100)) $((y + 24 * 3 + 12)) sleep 0.2 click 1
}
# On a loaded machine a click on the meter now and then opens no settings
# window (seen once in about twenty runs beside a parallel test suite, never
# on a quiet machine), and under AddressSanitizer, with the meter drawn by
# the CPU through the transition, the click that closes it was once handled
# only after 10 s: as a user would, the test clicks again after 10 s, and
# says so.
# click_meter_until condition what: clicks the meter until the condition
# holds, at most three times.
click_meter_until() {
    local attempt
    for attempt in 1 2 3; do
        click_meter || { echo "    no editor to click"; return 1; }
        if wait_for 100 "$1"; then
            [ "$attempt" = 1 ] || echo "    the settings window $2 at click $attempt on the meter"
            return 0
        fi
    done
    echo "    the settings window not $2 after three clicks on the meter"
    return 1
}
open_settings() { click_meter_until settings_listed opened; }
close_settings() { click_meter_until settings_closed closed; }
toggle_stereo() {
    open_settings || return 1
    wait_for 100 settings_drawn || { echo "    the settings window is not drawn"; return 1; }
    click_stereo_row && sleep 0.5 && close_settings
}
