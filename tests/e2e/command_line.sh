#!/usr/bin/env bash
# The program on the command line, on a machine with no display at all: --help, --version, and
# --check on a clean page (status 0, nothing printed), on a faulty one (status 1, one line per
# finding as a compiler writes them, naming the file as it was given) and on a file that cannot
# be read (status 2 and the reason on standard error).
# Usage: command_line.sh <path of the bidquill executable>
set -euo pipefail

program=${1:?usage: command_line.sh <path of the bidquill executable>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() {
  echo "command_line.sh: $*" >&2
  exit 1
}

# Runs the program in the work folder; its status, standard output and standard error go to
# $status, $work/out and $work/err.
run() {
  status=0
  (cd "$work" && "$program" "$@" >"$work/out" 2>"$work/err") || status=$?
}

expect() {
  local what=$1 want_status=$2 want_out=$3 want_err=$4
  [ "$status" -eq "$want_status" ] || fail "$what: status $status, not $want_status ($(cat "$work/err"))"
  [ "$(cat "$work/out")" = "$want_out" ] || fail "$what: printed
$(cat "$work/out")
instead of
$want_out"
  [ "$(cat "$work/err")" = "$want_err" ] || fail "$what: said on standard error
$(cat "$work/err")
instead of
$want_err"
}

run --version
expect "--version" 0 "Bidquill $(sed -n 's/^project(Bidquill VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "$0")/../../CMakeLists.txt")" ""

run --help
[ "$status" -eq 0 ] || fail "--help: status $status"
grep -q -- "--check <PAGE.html>" "$work/out" || fail "--help does not tell of --check: $(cat "$work/out")"

printf '<!DOCTYPE html>\r\n<meta charset="utf-8">\r\n<p>Gr\xc3\xb6\xc3\x9fe 12</p>\r\n' >"$work/clean.html"
run --check clean.html
expect "a clean page" 0 "" ""

printf '<p onclick="go()">%%Name%%</p>\r\n<img src="http://example.com/a.jpg">\r\n%%email%%\n' \
  >"$work/faulty.html"
run --check faulty.html
expect "a faulty page" 1 \
  "faulty.html:1:4: error: The event attribute onclick runs a script: marketplaces strip it [active-content]
faulty.html:1:19: warning: %Name% is no token: did you mean %name%? [near-token]
faulty.html:2:11: error: src loads an insecure http:// address: marketplaces refuse it, use https:// [insecure-resource]
faulty.html:3:1: warning: %email% is still in the page: nothing filled it in [unfilled-token]" ""

run --check missing.html
expect "a missing page" 2 "" "Cannot open file \"$work/missing.html\". No such file or directory."

echo "command_line.sh: passed"
