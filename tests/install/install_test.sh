#!/usr/bin/env bash
# Installs the program into a temporary prefix as `make install` does, checks every file and the
# validators' verdicts, starts the installed program from its link, then uninstalls and checks
# that nothing installed is left.
# Usage: install_test.sh <build folder> <source folder>
set -euo pipefail
build=${1:?usage: install_test.sh <build folder> <source folder>}
source=${2:?usage: install_test.sh <build folder> <source folder>}
id=org.bidquill.Bidquill

prefix=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() {
  echo "install_test.sh: $*" >&2
  exit 1
}

# Its own component manifest, so that the build's install_manifest.txt of a real `make install`
# is left as it was.
cmake --install "$build" --prefix "$prefix" --component bidquill >/dev/null
manifest=$build/install_manifest_bidquill.txt

expected=(
  "$prefix/lib/bidquill/bidquill"
  "$prefix/bin/bidquill"
  "$prefix/share/applications/$id.desktop"
  "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
  "$prefix/share/metainfo/$id.metainfo.xml"
)
[ "$(sort "$manifest")" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
  fail "installed files differ: $(cat "$manifest")"
[ -x "$prefix/lib/bidquill/bidquill" ] || fail "the program is not executable"
[ "$(readlink "$prefix/bin/bidquill")" = ../lib/bidquill/bidquill ] ||
  fail "bin/bidquill is not a relative link to the program"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "invalid desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "invalid AppStream metadata"
grep -qx "Exec=bidquill" "$prefix/share/applications/$id.desktop" || fail "Exec is not bidquill"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon is not $id"

# The program starts from the link, found on PATH as the desktop entry finds it, and keeps running.
PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen bidquill >"$prefix/program.log" 2>&1 &
app_pid=$!
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the installed program did not start: $(cat "$prefix/program.log")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
rm -f "$prefix/program.log"

# A page the program saved beside itself is the user's and stays; everything installed goes.
touch "$prefix/lib/bidquill/lotvane.html"
"$source/scripts/uninstall" "$manifest" >/dev/null
left=$(cd "$prefix" && find . -type f -o -type l)
[ "$left" = "./lib/bidquill/lotvane.html" ] || fail "uninstall left or removed the wrong files: $left"
rm "$prefix/lib/bidquill/lotvane.html"
"$source/scripts/uninstall" "$manifest" >/dev/null
echo "install_test.sh: passed"
