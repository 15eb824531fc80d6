# Shared by the end-to-end scripts that drive the real program in a private X server; they source
# it. It makes a work folder, $work, which is removed at exit, when the processes whose ids are in
# $app_pid, $wm_pid and $xvfb_pid are ended too, and offers:
#   fail MESSAGE...              ends the script, showing what the program, Openbox and Xvfb
#                                printed (to $work/program.log, openbox.log and xvfb.log)
#   wait_until SECONDS COMMAND   runs the command until it succeeds or the time has passed
#   start_x_server SIZE          a private Xvfb of that size (1024x768); sets DISPLAY
#   start_window_manager         Openbox with its default settings
#   frame_rect WINDOW            the window on the screen, frame included: left top right bottom
#                                (needs xwininfo and xprop)
#   rects_meet L T R B L T R B   whether two such rectangles overlap
script_name=$(basename "$0")
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$script_name: $*" >&2
  for log in program openbox xvfb; do
    if [ -s "$work/$log.log" ]; then
      echo "--- $log output ---" >&2
      cat "$work/$log.log" >&2
    fi
  done
  exit 1
}

wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# How long the X server and the window manager may take to start: on a machine busy with other
# work they have taken more than ten seconds.
start_timeout=30

# Whether the Xvfb just started answers a client on $1, or has ended.
xvfb_settled() { xdpyinfo -display "$1" >/dev/null 2>&1 || ! kill -0 "$xvfb_pid" 2>/dev/null; }

start_x_server() {
  # A display number drawn from far above the ones that servers searching from 0 for a free
  # number try (`Xvfb -displayfd`, `xvfb-run -a`): such a search makes and removes the socket file
  # of each number it tries, which can take a running server's socket away. A number in use, or
  # taken by another server at the same moment (which then ends), is drawn again.
  local display=""
  for _ in $(seq 20); do
    local number=$((1000 + RANDOM % 30000))
    [ -e "/tmp/.X$number-lock" ] && continue
    # -noreset: the server would otherwise reset itself when its last client leaves (the check
    # below is the first), and refuse a client that comes during the reset.
    Xvfb ":$number" -screen 0 "$1x24" -nolisten tcp -noreset 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_until "$start_timeout" xvfb_settled ":$number" || break
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      display=":$number"
      break
    fi
    wait "$xvfb_pid" 2>/dev/null || true
  done
  [ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=$display
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

start_window_manager() {
  # Whatever Openbox keeps goes into the work folder.
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable \
    >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until "$start_timeout" wmctrl -m || fail "Openbox did not start"
}

frame_rect() {
  local x y w h extents left right top bottom
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4}
    /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' || true)
  read -r left right top bottom < <(echo "${extents:-0, 0, 0, 0}" | tr -d ,)
  echo $((x - left)) $((y - top)) $((x + w - 1 + right)) $((y + h - 1 + bottom))
}

rects_meet() {
  [ "$1" -le "$7" ] && [ "$5" -le "$3" ] && [ "$2" -le "$8" ] && [ "$6" -le "$4" ]
}
