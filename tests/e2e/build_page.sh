#!/usr/bin/env bash
# Drives the real program in a private X server: fills in a listing, builds a page once without a
# template ("Build Page" keeps its focus mark behind the "Error" box), once into an output file
# that cannot be created (the general error box; the program carries on) and once for real,
# compares the saved page byte for byte, then leaves with "Exit". Both message boxes must be
# centred on the screen, frame included.
# With --window-manager the same runs under Openbox, and also maximises the main window (the last
# build is made maximised, with the controls where they were), restores it, and asks for another
# size, which the window must refuse.
# Usage: build_page.sh <path of the bidquill executable> [--window-manager]
set -euo pipefail

program=${1:?usage: build_page.sh <path of the bidquill executable> [--window-manager]}
with_window_manager=false
[ "${2:-}" = "--window-manager" ] && with_window_manager=true
tools=(Xvfb xdotool xwininfo xprop import)
$with_window_manager && tools+=(openbox wmctrl)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "build_page.sh: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$0")/x_session.sh"

# The page file is written beside the program, so the program runs from a folder of its own.
cp "$program" "$work/bidquill"

start_x_server 1024x768
if $with_window_manager; then
  start_window_manager
fi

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

# A window's client area on the screen: left, top, width and height.
client_geometry() {
  xwininfo "$@" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                       /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
# The frame a window manager draws around a window: left, right, top and bottom (none without one).
frame_extents() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' || true)
  echo "${extents:-0, 0, 0, 0}" | tr -d ,
}
read -r _ _ screen_width screen_height < <(client_geometry -root)
# Whether the window, frame included, is centred on the screen to the pixel.
is_centred() {
  local x y w h left right top bottom
  read -r x y w h < <(client_geometry -id "$1")
  read -r left right top bottom < <(frame_extents "$1")
  local dx=$((2 * (x - left) + w + left + right - screen_width))
  local dy=$((2 * (y - top) + h + top + bottom - screen_height))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}
has_size() {
  local w h
  read -r _ _ w h < <(client_geometry -id "$1")
  [ "$w" -eq "$2" ] && [ "$h" -eq "$3" ]
}
is_larger_than() {
  local w h
  read -r _ _ w h < <(client_geometry -id "$1")
  [ "$w" -gt "$2" ] && [ "$h" -gt "$3" ]
}
# The colour of a pixel of the main window's client area as the screen shows it, as #RRGGBB.
pixel_at() {
  local x y
  read -r x y _ _ < <(client_geometry -id "$main")
  import -window root -crop "1x1+$((x + $1))+$((y + $2))" -depth 8 txt:- |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | tr a-f A-F
}

wait_until 20 has_windows '^Bidquill$' 1 || fail "the main window did not appear"
main=$(visible_windows '^Bidquill$' | head -n 1)
xdotool windowfocus --sync "$main"

# Positions in the main window. The pages lie at 4, 28 in the page control, which fills the top of
# the window; controls on a page are clicked a few pixels inside their top left corner.
click_at() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  sleep 0.2
}
click_on_page() { click_at $((4 + $1 + 6)) $((28 + $2 + 6)); }
bring_main_to_front() {
  xdotool windowraise "$main"
  xdotool windowfocus --sync "$main"
  sleep 0.2
}
type_text() { xdotool type --delay 15 "$1"; }
build_page_button=(80 336)
click_build_page() { click_at $((build_page_button[0] + 49)) $((build_page_button[1] + 12)); }

# Answers the message box with the given caption (the given number of windows bear it while it is
# open), after checking that it is centred on the screen frame and all, and running the further
# check given, if any, while it is in front.
answer_message_box() {
  local caption=$1 box
  wait_until 20 has_windows "^$caption\$" "$2" || fail "no \"$caption\" message box appeared"
  box=$(visible_windows "^$caption\$" | grep -vx "$main" | head -n 1)
  wait_until 10 is_centred "$box" ||
    fail "the \"$caption\" box is not centred: $(client_geometry -id "$box"), frame $(frame_extents "$box")"
  if [ -n "${3:-}" ]; then
    sleep 0.3 # room for the repaints that follow the box coming to the front
    "$3"
  fi
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_until 10 test "$(count_windows "^$caption\$")" -eq $(($2 - 1)) ||
    fail "the \"$caption\" message box did not close"
  has_ended && fail "the program ended after the \"$caption\" message box"
  return 0
}

click_on_page 88 24 # "Name of Item:"
type_text "Brass lamp"
click_on_page 88 56 # "Description:"
type_text "Line one"
xdotool key Return
type_text "Line two"
click_on_page 88 216 # "E-Mail Address:"
type_text "me@example.com"

# First build: no template yet. The button pressed is still the focused control of its window,
# so its dotted focus mark (a dot at 6, 6, face beside it) stays while the "Error" box is in front.
focus_mark_stays() {
  local dot beside
  dot=$(pixel_at $((build_page_button[0] + 6)) $((build_page_button[1] + 6)))
  beside=$(pixel_at $((build_page_button[0] + 7)) $((build_page_button[1] + 6)))
  [ "$dot" = "#000000" ] && [ "$beside" = "#A6CAF0" ] ||
    fail "no focus mark on \"Build Page\" behind the message box (dot $dot, beside it $beside)"
}
click_build_page
answer_message_box Error 1 focus_mark_stays

# Second build: the page file cannot be created because a folder has its name; the general
# error box says so.
click_at 282 11 # page "Settings 2"
click_on_page 16 264 # "Path to Template:"
type_text "$work/template.html"
mkdir "$work/lotvane.html"
click_build_page
answer_message_box Bidquill 2

# Third build: now the page is saved. The Source Code window, opened by the second build, may
# cover the main window: bring the main window to the front as the seller would. Under a window
# manager the window is maximised first; its controls keep their places.
rmdir "$work/lotvane.html"
bring_main_to_front
if $with_window_manager; then
  wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
  wait_until 10 is_larger_than "$main" 401 371 || fail "the main window was not maximised"
  bring_main_to_front
fi
click_build_page
wait_until 20 has_windows '^Source Code$' 1 || fail "the Source Code window did not appear"
page_is_saved() { [ -f "$work/lotvane.html" ] && [ "$(od -An -tx1 "$work/lotvane.html")" = "$expected" ]; }
if ! wait_until 20 page_is_saved; then
  echo "expected bytes:$expected" >&2
  [ -f "$work/lotvane.html" ] && echo "saved bytes:$(od -An -tx1 "$work/lotvane.html")" >&2
  fail "the saved page differs from the expected page"
fi

if $with_window_manager; then
  # Restored, the window has its own size again; any other size asked for is refused.
  wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
  wait_until 10 has_size "$main" 401 371 || fail "the restored main window is $(client_geometry -id "$main")"
  wmctrl -i -r "$main" -e 0,-1,-1,600,500
  sleep 1
  has_size "$main" 401 371 || fail "the main window took another size: $(client_geometry -id "$main")"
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
