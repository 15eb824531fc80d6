#!/usr/bin/env bash
# The program on the command line, on a machine with no display at all: --help, --version, and
# --check on a clean page (status 0, nothing printed), on a faulty one (status 1, one line per
# finding as a compiler writes them, naming the file as it was given) and on a file that cannot
# be read (status 2 and the reason on standard error); every file named, standard input, the
# worst status, warnings, --quiet, JSON and SARIF, unknown options and a full standard output.
# Usage: command_line.sh <path of the bidquill executable>
set -euo pipefail

program=${1:?usage: command_line.sh <path of the bidquill executable>}
source "$(dirname "$0")/command_session.sh"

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
grep -q "tab counts as one" "$work/out" || fail "--help does not tell how columns count: $(cat "$work/out")"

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
expect "a missing page" 2 "" "bidquill: missing.html: cannot read the file: No such file or directory"

faulty_errors="faulty.html:1:4: error: The event attribute onclick runs a script: marketplaces strip it [active-content]
faulty.html:2:11: error: src loads an insecure http:// address: marketplaces refuse it, use https:// [insecure-resource]"
printf '<p>%%Name%%</p>\n' >"$work/warning.html"
warning_line="warning.html:1:4: warning: %Name% is no token: did you mean %name%? [near-token]"

# Every file named, in order, and the worst status; repeated --check adds files.
run --check clean.html warning.html --check faulty.html
[ "$status" -eq 1 ] || fail "three files: status $status, not 1"
[ "$(head -n 1 "$work/out")" = "$warning_line" ] || fail "three files: the warning does not come first"
grep -c '^faulty.html:' "$work/out" | grep -qx 4 || fail "three files: faulty.html not checked whole"
run --check missing.html faulty.html
[ "$status" -eq 2 ] || fail "an unreadable file and a faulty one: status $status, not 2"
grep -c '^faulty.html:' "$work/out" | grep -qx 4 || fail "the file after an unreadable one was not checked"

# Warnings alone give 0, unless they count as errors; --quiet prints errors only.
run --check warning.html
expect "warnings only" 0 "$warning_line" ""
run --check warning.html --warnings-as-errors
expect "warnings as errors" 1 "$warning_line" ""
run --quiet --check faulty.html warning.html
expect "--quiet" 1 "$faulty_errors" ""

# Standard input, named "-".
status=0
(cd "$work" && "$program" --check - <faulty.html >"$work/out" 2>"$work/err") || status=$?
[ "$status" -eq 1 ] || fail "standard input: status $status"
grep -q '^-:1:4: error: The event attribute onclick' "$work/out" || fail "standard input: $(cat "$work/out")"

# JSON and SARIF, read back by a JSON reader when there is one.
run --check --format=json faulty.html
[ "$status" -eq 1 ] || fail "JSON: status $status"
grep -q '"file": "faulty.html", "line": 2, "column": 11, "severity": "error", "rule": "insecure-resource"' \
  "$work/out" || fail "JSON: $(cat "$work/out")"
run --check --format sarif faulty.html
[ "$status" -eq 1 ] || fail "SARIF: status $status"
grep -q '"version": "2.1.0"' "$work/out" || fail "SARIF: no version"
grep -q '"ruleId": "active-content", "level": "error"' "$work/out" || fail "SARIF: $(cat "$work/out")"
if command -v python3 >/dev/null; then
  for format in json sarif; do
    run --check --format=$format faulty.html clean.html
    python3 -m json.tool "$work/out" >/dev/null || fail "--format=$format is not JSON"
  done
fi

# Unknown options are a usage error, without a window and without the toolkit.
for option in --bogus -c --check=x --format=xml; do
  run $option clean.html
  [ "$status" -eq 2 ] || fail "$option: status $status, not 2"
  grep -q '^bidquill: ' "$work/err" || fail "$option: the error does not start with bidquill: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$option: printed $(cat "$work/out")"
done
run --quiet
[ "$status" -eq 2 ] || fail "--quiet without --check: status $status"

# A standard output that cannot be written.
if [ -w /dev/full ]; then
  status=0
  (cd "$work" && "$program" --check faulty.html >/dev/full 2>"$work/err") || status=$?
  [ "$status" -eq 2 ] || fail "a full standard output: status $status, not 2"
  grep -q '^bidquill: cannot write' "$work/err" || fail "a full standard output: $(cat "$work/err")"
fi

echo "command_line.sh: passed"
