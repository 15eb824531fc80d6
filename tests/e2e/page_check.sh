#!/usr/bin/env bash
# Drives the real program in a private X server under a window manager (Openbox, which gives new
# windows the focus unless they ask not to have it): builds a page from a template with a script, a
# picture whose link is http:// and the near-token %Name%. The "Page Check" window must come up
# beside the "Source Code" window, which keeps the keyboard focus, and list three findings, naming
# the template and "Links of other images" (read through the clipboard, as a seller would copy
# them). Neither window may cover the main window's "Build Page" and "Exit", nor the findings the
# page. F12 in the "Source Code" window must then open the saved page, through the desktop's
# xdg-open, here a recording stand-in put first on PATH. Escape hides both windows, and the next
# "Build Page" shows them again.
# Usage: page_check.sh <path of the bidquill executable>
set -euo pipefail

program=${1:?usage: page_check.sh <path of the bidquill executable>}
for tool in Xvfb xdotool xclip openbox wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "page_check.sh: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$0")/x_session.sh"

# The page file is written beside the program, so the program runs from a folder of its own.
cp "$program" "$work/bidquill"
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"

printf '<script>alert(1)</script>\n<img src="%%picture%%">\n<p>%%Name%%</p>\n' >"$work/template.html"

start_x_server 1280x1024
# No desktop environment: the desktop services start xdg-open.
unset XDG_CURRENT_DESKTOP
start_window_manager

PATH="$work/bin:$PATH" "$work/bidquill" >"$work/program.log" 2>&1 &
app_pid=$!

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }

wait_until 20 has_window Bidquill || fail "the main window did not appear"
main=$(window_named Bidquill)
xdotool windowfocus --sync "$main"

# Controls on a page of the main window are clicked a few pixels inside their top left corner;
# the pages lie at 4, 28 in the window.
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.2
}
click_on_page() { click_at $((4 + $1 + 6)) $((28 + $2 + 6)); }

click_at 282 11      # page "Settings 2"
click_on_page 8 96   # the link to add
xdotool type --delay 15 "http://example.com/a.jpg"
click_on_page 312 96 # "Add"
click_on_page 16 264 # "Path to Template:"
xdotool type --delay 15 "$work/template.html"
click_at 129 348     # "Build Page"

wait_until 20 has_window "Source Code" || fail "the Source Code window did not appear"
wait_until 20 has_window "Page Check" || fail "the Page Check window did not appear"
source_window=$(window_named "Source Code")
check_window=$(window_named "Page Check")
wait_until 10 test -f "$work/lotvane.html" || fail "the page was not saved"

# The source window keeps the focus.
sleep 0.5
active=$(xdotool getactivewindow)
[ "$active" = "$source_window" ] ||
  fail "the active window is $active ($(xdotool getwindowname "$active" 2>/dev/null)), not the Source Code window"

# The list, copied as a seller copies it.
xdotool windowfocus --sync "$check_window"
xdotool key --clearmodifiers ctrl+a ctrl+c
sleep 0.3
listed=$(xclip -selection clipboard -o)
expected="1:1  error  <script> runs a script: marketplaces strip it or refuse the page  (template)
2:11  error  src loads an insecure http:// address: marketplaces refuse it, use https://  (Links of other images, 1st)
3:4  warning  %Name% is no token: did you mean %name%?  (template)"
[ "$listed" = "$expected" ] || fail "the Page Check window lists:
$listed
instead of:
$expected"

# F12 in the source window opens the saved page.
xdotool windowfocus --sync "$source_window"
xdotool key F12
wait_until 10 test -s "$work/opened" || fail "F12 opened nothing"
opened=$(cat "$work/opened")
[ "$opened" = "file://$work/lotvane.html" ] || fail "F12 opened \"$opened\""

# Where the windows came up: the screen has no room for the source window beside the main window
# whole, so it covers part of the main window, but neither it nor the findings cover the buttons.
read -r -a source_rect < <(frame_rect "$source_window")
read -r -a check_rect < <(frame_rect "$check_window")
read -r main_left main_top _ _ < <(frame_rect "$main")
read -r -a main_extents < <(xprop -id "$main" _NET_FRAME_EXTENTS | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ,)
# "Build Page" and "Exit" lie at 80..312, 336..360 in the main window's client area.
buttons=($((main_left + main_extents[0] + 80)) $((main_top + main_extents[2] + 336))
  $((main_left + main_extents[0] + 312)) $((main_top + main_extents[2] + 360)))
rects_meet "${source_rect[@]}" "${buttons[@]}" &&
  fail "the Source Code window (${source_rect[*]}) covers the main window's buttons (${buttons[*]})"
rects_meet "${check_rect[@]}" "${buttons[@]}" &&
  fail "the Page Check window (${check_rect[*]}) covers the main window's buttons (${buttons[*]})"
rects_meet "${check_rect[@]}" "${source_rect[@]}" &&
  fail "the Page Check window (${check_rect[*]}) covers the Source Code window (${source_rect[*]})"

# Escape in the source window hides it with its findings; "Build Page" shows them again.
xdotool windowfocus --sync "$source_window"
xdotool key Escape
wait_until 10 test -z "$(window_named "Source Code")" || fail "Escape left the Source Code window open"
wait_until 10 test -z "$(window_named "Page Check")" || fail "Escape left the Page Check window open"
xdotool windowfocus --sync "$main"
click_at 129 348 # "Build Page"
wait_until 20 has_window "Source Code" || fail "the second Build Page showed no Source Code window"
wait_until 20 has_window "Page Check" || fail "the second Build Page showed no Page Check window"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "page_check.sh: passed"
