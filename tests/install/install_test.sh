#!/usr/bin/env bash
# Installs the build as `make install` does into two prefixes: one that does not exist yet and
# whose name holds a space, and one that exists and already holds files of its own (installed
# into twice). Checks each prefix's record of what it got, the PATH note, the desktop entry and
# AppStream metadata (validators and contents), the manual page (`man -l`) and the bash and zsh
# completion; starts the installed program through its menu entry with a template, as a file
# manager's "Open With" does, and builds a page from it. Then uninstalls each prefix with
# `make uninstall` from a fresh clone that has never been built, and checks that each prefix is
# left exactly as it was before, apart from the page the program saved.
# Usage: install_test.sh <build folder> <source folder>
set -euo pipefail
build=$(realpath "${1:?usage: install_test.sh <build folder> <source folder>}")
source_dir=$(realpath "${2:?usage: install_test.sh <build folder> <source folder>}")
id=org.bidquill.Bidquill
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "install_test.sh: bash-completion is not installed" >&2; exit 1; }

source "$source_dir/tests/e2e/x_session.sh"
unset DISPLAY WAYLAND_DISPLAY

# What every installation puts in place, relative to its prefix; the record comes on top.
installed=(
  lib/bidquill/bidquill
  bin/bidquill
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/metainfo/$id.metainfo.xml
  share/man/man1/bidquill.1
  share/bash-completion/completions/bidquill
  share/zsh/site-functions/_bidquill
)
record=lib/bidquill/installed-files

# Every file, link and folder under a prefix, one per line, sorted.
contents() { (cd "$1" && find . -mindepth 1 | sort); }
cmake=$(command -v cmake)
install_into() { "$cmake" --install "$build" --prefix "$1" 2>&1; }

new_prefix="$work/new prefix"
old_prefix=$work/old
mkdir -p "$old_prefix/bin" "$old_prefix/share/applications" "$old_prefix/share/man"
echo "[Desktop Entry]" >"$old_prefix/share/applications/other.desktop"
old_before=$(contents "$old_prefix")

# The first prefix's bin folder is not on PATH: the install says so, with the line to add.
output=$(PATH=/usr/bin:/bin install_into "$new_prefix")
grep -qF "export PATH=\"$new_prefix/bin:\$PATH\"" <<<"$output" ||
  fail "no note that $new_prefix/bin is not on PATH: $output"
# The second one's is, and it is installed into twice.
install_into "$old_prefix" >/dev/null
output=$(PATH="$old_prefix/bin/:$PATH" install_into "$old_prefix")
! grep -q "not on PATH" <<<"$output" || fail "a note about PATH although $old_prefix/bin is on it"

for prefix in "$new_prefix" "$old_prefix"; do
  [ "$(grep -v '^#' "$prefix/$record" | grep -v '/$' | sort)" = "$(printf '%s\n' "${installed[@]}" | sort)" ] ||
    fail "the record of $prefix lists other files: $(cat "$prefix/$record")"
  for file in "${installed[@]}"; do
    [ -e "$prefix/$file" ] || fail "$prefix/$file is missing"
  done
  [ -x "$prefix/lib/bidquill/bidquill" ] || fail "the program is not executable"
  [ "$(readlink "$prefix/bin/bidquill")" = ../lib/bidquill/bidquill ] ||
    fail "bin/bidquill is not a relative link to the program"
done
# The folders each installation made, and only those.
[ "$(grep '/$' "$new_prefix/$record" | sort)" = "$(printf '%s\n' ./ bin/ lib/ lib/bidquill/ share/ \
  share/applications/ share/bash-completion/ share/bash-completion/completions/ share/icons/ \
  share/icons/hicolor/ share/icons/hicolor/scalable/ share/icons/hicolor/scalable/apps/ \
  share/man/ share/man/man1/ share/metainfo/ share/zsh/ share/zsh/site-functions/ | sort)" ] ||
  fail "the record of $new_prefix lists other folders: $(grep '/$' "$new_prefix/$record")"

# The menu entry: valid, and naming the program by its installed path, quoted for the space.
entry=$new_prefix/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "invalid desktop entry"
grep -qxF "Exec=\"$new_prefix/bin/bidquill\" %f" "$entry" || fail "wrong Exec line: $(grep ^Exec "$entry")"
grep -qx "MimeType=text/html;" "$entry" || fail "the entry does not open HTML files"
grep -qx "Categories=Office;Publishing;" "$entry" || fail "wrong categories: $(grep ^Categories "$entry")"
grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"

# AppStream: valid, MIT, the release of this version, and screenshots that are in the sources.
metainfo=$new_prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" ||
  fail "invalid AppStream metadata: $(cat "$work/appstream.log")"
grep -qF "<project_license>MIT</project_license>" "$metainfo" || fail "the licence is not MIT"
version=$("$new_prefix/bin/bidquill" --version | sed -n 's/^Bidquill //p')
[ -n "$version" ] || fail "bidquill --version printed no version"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
  fail "no release $version in the AppStream metadata"
screenshots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|')
[ "$(grep -c . <<<"$screenshots")" -eq 2 ] || fail "not two screenshots: $screenshots"
for screenshot in $screenshots; do
  [ "$(head -c 8 "$source_dir/data/screenshots/$screenshot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "data/screenshots/$screenshot is not a PNG file"
done

# The manual page: man shows it without a formatting warning, with every option --help names.
man_page=$new_prefix/share/man/man1/bidquill.1
MANWIDTH=80 man --warnings -l "$man_page" >"$work/man.txt" 2>"$work/man.log" ||
  fail "man -l failed: $(cat "$work/man.log")"
[ ! -s "$work/man.log" ] || fail "man -l warned: $(cat "$work/man.log")"
grep -q "^NAME" "$work/man.txt" && grep -q "bidquill - build the HTML description page" "$work/man.txt" ||
  fail "the manual page has no proper NAME: $(head -n 5 "$work/man.txt")"
for option in $("$new_prefix/bin/bidquill" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$option" "$work/man.txt" || fail "the manual page does not name $option"
done

# bash: the completion bash-completion loads from the prefix offers --check.
offered=$(PATH="$new_prefix/bin:$PATH" XDG_DATA_DIRS="$new_prefix/share" \
  BASH_COMPLETION_USER_DIR="$work/none" bash -c '
  source "$1"
  __load_completion bidquill || exit 1
  COMP_WORDS=(bidquill --ch) COMP_CWORD=1 COMP_LINE="bidquill --ch" COMP_POINT=13
  $(complete -p bidquill | sed "s/.*-F \([^ ]*\) .*/\1/") bidquill --ch bidquill
  printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_completion")
[ "$offered" = --check ] || fail "bash completion of --ch offers \"$offered\", not --check"

# zsh: typing "bidquill --ch" and Tab in an interactive zsh completes to --check.
cat >"$work/complete.zsh" <<'EOF'
zmodload zsh/zpty
zpty shell 'zsh -f -i'
zpty -w shell "PROMPT='> '; fpath=(${(q)1}/share/zsh/site-functions \$fpath); path=(${(q)1}/bin \$path); autoload -Uz compinit; compinit -u -D"
zpty -w -n shell $'bidquill --ch\t'
zpty -r shell output '*--check*'
EOF
timeout 30 zsh -f "$work/complete.zsh" "$new_prefix" >/dev/null ||
  fail "zsh completion did not complete bidquill --ch to --check"

# The menu entry as a desktop starts it: with a template to open, and a PATH without the program.
start_x_server 1024x768
mkdir -m 0700 "$work/runtime"
mkdir "$work/my templates"
printf '<p>%%name%% from the command line</p>\n' >"$work/my templates/listing.html"
XDG_RUNTIME_DIR=$work/runtime PATH=/usr/bin:/bin gio launch "$entry" "$work/my templates/listing.html" \
  >"$work/program.log" 2>&1 || fail "gio could not launch the menu entry"
main_window() { xdotool search --onlyvisible --name '^Bidquill$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
wait_until 20 has_main_window || fail "the menu entry did not start the program"
main=$(main_window)
app_pid=$(xdotool getwindowpid "$main")
# "Build Page" builds the template named on the command line, beside the installed program.
xdotool mousemove --window "$main" $((80 + 49)) $((336 + 12)) click 1
page=$new_prefix/lib/bidquill/lotvane.html
wait_until 20 test -s "$page" || fail "Build Page saved no page"
[ "$(tr -d '\r' <"$page")" = "<p> from the command line</p>" ] || fail "the page is not built from the template: $(cat "$page")"
kill "$app_pid"
app_pid=""

# Uninstalling needs only the prefix: from a clone that has never been built. It gets the
# Makefile and scripts of the sources as they are, so that changes not yet committed are tested.
git clone -q "$source_dir" "$work/clone"
cp "$source_dir/Makefile" "$work/clone/"
cp -R "$source_dir/scripts/." "$work/clone/scripts/"
for prefix in "$new_prefix" "$old_prefix"; do
  make -C "$work/clone" uninstall PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "make uninstall failed for $prefix: $(cat "$work/uninstall.log")"
  ! make -C "$work/clone" uninstall PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    fail "a second make uninstall for $prefix did not fail"
  grep -q "not installed under" "$work/uninstall.log" ||
    fail "a second make uninstall does not say why it fails: $(cat "$work/uninstall.log")"
done
[ ! -e "$work/clone/build" ] || fail "make uninstall built something"
# The page is the user's, and with it the program's folder; nothing else of the installation.
[ "$(contents "$new_prefix")" = "$(printf '%s\n' ./lib ./lib/bidquill ./lib/bidquill/lotvane.html)" ] ||
  fail "uninstall left or removed the wrong things in $new_prefix: $(contents "$new_prefix")"
rm "$page"
[ "$(contents "$old_prefix")" = "$old_before" ] ||
  fail "$old_prefix is not as it was before the installation: $(contents "$old_prefix")"
echo "install_test.sh: passed"
