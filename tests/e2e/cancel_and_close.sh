#!/usr/bin/env bash
# Drives the real program under Openbox with a template large enough that a build takes seconds:
# "Cancel" in the progress dialog stops the build at once (the program then uses no CPU, the
# previous page file stays and nothing is left beside it), "Build Page" right after builds the
# page in full, closing the main window with the window manager's close during a build ends the
# program with the page file as it was, and so does "Exit" during a build.
# Usage: cancel_and_close.sh <path of the bidquill executable>
# SECONDS_TO_END (default 3) is how long the program may take to end once asked; TEMPLATE_LINES
# (default 6000000, about 650 MiB) is the template's size in lines: a build of it must take well
# over the half second after which the progress dialog shows, on a fast machine too.
set -euo pipefail

program=${1:?usage: cancel_and_close.sh <path of the bidquill executable>}
for tool in Xvfb xdotool openbox wmctrl; do
  command -v "$tool" >/dev/null || { echo "cancel_and_close.sh: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$0")/x_session.sh"

# The page file is written beside the program, so the program runs from a folder of its own.
cp "$program" "$work/bidquill"
start_x_server 1024x768
start_window_manager

# LF lines with a token and a comment each; the page has CR LF breaks and an empty name (the name
# box is left empty).
line='<tr><td width="30%">%name%</td><td>Solid brass, green glass shade, rewired</td></tr><!-- kept for later -->'
lines=${TEMPLATE_LINES:-6000000}
repeat() { awk -v line="$1" -v count="$lines" 'BEGIN { for (i = 0; i < count; i++) print line }'; }
repeat "$line" >"$work/template.html"
repeat "${line//%name%/}"$'\r' >"$work/expected.html"
printf 'previous page' >"$work/lotvane.html"

has_ended() {
  local state
  state=$(ps -o stat= -p "$app_pid" 2>/dev/null || true)
  [ -z "$state" ] || [[ $state == Z* ]]
}
visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
has_window() { [ -n "$(visible_windows "$1")" ]; }
# The progress dialog bears the program's name, as the main window does.
progress_dialog() { visible_windows '^Bidquill$' | grep -vx "$main" | head -n 1; }
has_progress_dialog() { [ -n "$(progress_dialog)" ]; }
no_progress_dialog() { [ -z "$(progress_dialog)" ]; }
# The CPU time the program has used so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
page_is() { cmp -s "$work/lotvane.html" "$1"; }
no_stray_files() { [ "$(find "$work" -maxdepth 1 -name '.lotvane.html*' | wc -l)" -eq 0 ]; }

start_program() {
  "$work/bidquill" >>"$work/program.log" 2>&1 &
  app_pid=$!
  wait_until 20 has_window '^Bidquill$' || fail "the main window did not appear"
  main=$(visible_windows '^Bidquill$' | head -n 1)
  xdotool windowfocus --sync "$main"
  # "Path to Template:" on the page "Settings 2".
  click_at 282 11
  click_at $((4 + 16 + 6)) $((28 + 264 + 6))
  xdotool type --delay 5 "$work/template.html"
}
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.2
}
click_build_page() { click_at $((80 + 49)) $((336 + 12)); }
click_exit() { click_at $((216 + 48)) $((336 + 12)); }
bring_main_to_front() {
  xdotool windowraise "$main"
  xdotool windowfocus --sync "$main"
  sleep 0.2
}
start_build() {
  bring_main_to_front
  click_build_page
  wait_until 20 has_progress_dialog || fail "no progress dialog appeared for a long build"
}
# Waits for the program to end and says how long that took after `since` (in $EPOCHREALTIME).
ends_within() {
  local since=$1 limit=$2
  wait_until 20 has_ended || fail "the program did not end: $3"
  local took
  took=$(awk -v now="$EPOCHREALTIME" -v since="$since" 'BEGIN {printf "%.2f", now - since}')
  echo "cancel_and_close.sh: ended ${took} s after $3"
  awk -v took="$took" -v limit="$limit" 'BEGIN {exit !(took <= limit)}' ||
    fail "ending took ${took} s after $3"
  wait "$app_pid" || true
  app_pid=""
}

start_program

# Cancel: the dialog goes, the build's thread stops, nothing changes on disk.
start_build
dialog=$(progress_dialog)
xdotool windowfocus --sync "$dialog" key Escape
wait_until 10 no_progress_dialog || fail "the progress dialog stayed after Cancel"
sleep 0.5
before=$(cpu_ticks)
sleep 1
used=$(($(cpu_ticks) - before))
[ "$used" -le 10 ] || fail "the program used ${used} ticks of CPU in the second after Cancel"
page_is <(printf 'previous page') || fail "Cancel changed the page file"
no_stray_files || fail "Cancel left files beside the page: $(ls -a "$work")"
has_ended && fail "the program ended after Cancel"

# "Build Page" right after builds the whole page.
click_build_page
wait_until 120 page_is "$work/expected.html" || fail "the build after Cancel did not save the page"
wait_until 20 has_window '^Source Code$' || fail "no Source Code window"

# The window manager's close during a build ends the program; the page file stays as it was.
cp "$work/lotvane.html" "$work/saved.html"
start_build
closed=$EPOCHREALTIME
wmctrl -i -c "$main"
ends_within "$closed" "${SECONDS_TO_END:-3}" "the main window was closed during a build"
page_is "$work/saved.html" || fail "closing during a build changed the page file"
no_stray_files || fail "closing during a build left files beside the page: $(ls -a "$work")"

# "Exit" during a build does the same.
start_program
start_build
exited=$EPOCHREALTIME
click_exit
ends_within "$exited" "${SECONDS_TO_END:-3}" "Exit during a build"
page_is "$work/saved.html" || fail "Exit during a build changed the page file"
no_stray_files || fail "Exit during a build left files beside the page: $(ls -a "$work")"
echo "cancel_and_close.sh: passed"
