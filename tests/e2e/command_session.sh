# Shared by the end-to-end scripts that run the program on the command line with no display at
# all; they source it after setting $program. It makes a work folder, $work, removed at exit, and
# offers:
#   fail MESSAGE...   ends the script with the message
#   run ARGUMENT...   runs the program in the work folder; its status, standard output and
#                     standard error go to $status, $work/out and $work/err
script_name=$(basename "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() {
  echo "$script_name: $*" >&2
  exit 1
}

run() {
  status=0
  (cd "$work" && "$program" "$@" >"$work/out" 2>"$work/err") || status=$?
}
