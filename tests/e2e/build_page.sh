#!/usr/bin/env bash
# Drives the real program in a private X server: fills in a listing, builds a page once into an
# output file that cannot be created (the error is shown and the program carries on) and once for
# real, compares the saved page byte for byte, then leaves with "Exit".
# Usage: build_page.sh <path of the bidquill executable>
set -euo pipefail

program=${1:?usage: build_page.sh <path of the bidquill executable>}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "build_page.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "build_page.sh: $*" >&2
  if [ -s "$work/program.log" ]; then
    echo "--- program output ---" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}

# Runs the command until it succeeds or the given number of seconds has passed.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The page file is written beside the program, so the program runs from a folder of its own.
cp "$program" "$work/bidquill"

# Xvfb picks a free display number itself and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

printf '<h1>%%name%%</h1>\n<p>%%description%%</p>\n%%body%%\n<a href="mailto:%%email%%">%%email%%</a>\n' \
  >"$work/template.html"
expected=$(printf '<h1>Brass lamp</h1>\r\n<p>Line one\r\nLine two</p>\r\n<body bgcolor="" text="" link="">\r\n<a href="mailto:me@example.com">me@example.com</a>\r\n' | od -An -tx1)

"$work/bidquill" >"$work/program.log" 2>&1 &
app_pid=$!

# The program has ended once it is gone or a zombie waiting for this script to collect it.
has_ended() {
  local state
  state=$(ps -o stat= -p "$app_pid" 2>/dev/null || true)
  [ -z "$state" ] || [[ $state == Z* ]]
}
visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
count_windows() { visible_windows "$1" | grep -c . || true; }
has_windows() { [ "$(count_windows "$1")" -ge "$2" ]; }

wait_until 20 has_windows '^Bidquill$' 1 || fail "the main window did not appear"
main=$(visible_windows '^Bidquill$' | head -n 1)
xdotool windowfocus --sync "$main"

# Positions in the main window: the page tabs are 22 pixels high and the pages start below them.
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.2
}
bring_main_to_front() {
  xdotool windowraise "$main"
  xdotool windowfocus --sync "$main"
  sleep 0.2
}
type_text() { xdotool type --delay 15 "$1"; }

click_at 138 56 # "Name of Item:"
type_text "Brass lamp"
click_at 138 98 # "Description:"
type_text "Line one"
xdotool key Return
type_text "Line two"
click_at 138 248 # "E-Mail Address:"
type_text "me@example.com"
click_at 282 11 # page "Settings 2"
click_at 76 296 # "Path to Template:"
type_text "$work/template.html"

# First build: the page file cannot be created because a folder has its name.
mkdir "$work/lotvane.html"
click_at 129 348 # "Build Page"
wait_until 20 has_windows '^Bidquill$' 2 || fail "no error message box appeared"
box=$(visible_windows '^Bidquill$' | grep -vx "$main" | head -n 1)
xdotool windowfocus --sync "$box"
xdotool key Return
wait_until 10 test "$(count_windows '^Bidquill$')" -eq 1 || fail "the error message box did not close"
has_ended && fail "the program ended after the error"

# Second build: now the page is saved. The Source Code window, opened by the first build, may
# cover the main window: bring the main window to the front as the seller would.
rmdir "$work/lotvane.html"
bring_main_to_front
click_at 129 348 # "Build Page"
wait_until 20 has_windows '^Source Code$' 1 || fail "the Source Code window did not appear"
page_is_saved() { [ -f "$work/lotvane.html" ] && [ "$(od -An -tx1 "$work/lotvane.html")" = "$expected" ]; }
if ! wait_until 20 page_is_saved; then
  echo "expected bytes:$expected" >&2
  [ -f "$work/lotvane.html" ] && echo "saved bytes:$(od -An -tx1 "$work/lotvane.html")" >&2
  fail "the saved page differs from the expected page"
fi

# "Exit" ends the program although the Source Code window is still open.
bring_main_to_front
click_at 264 348 # "Exit"
wait_until 20 has_ended || fail "the program did not end after Exit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "build_page.sh: passed"
