#!/usr/bin/env bash
# The page built from examples/listing.html, as a browser shows it: built with a listing filled in
# in full (a background colour picked, an image to show and three pictures, all served as data:
# addresses, so that nothing comes from the network), checked (nothing may be found, neither with
# the origins of the build nor by `bidquill --check`), then rendered by headless Chromium. Its
# screenshot must show the background colour and the image.
# Usage: browser_page.sh <bidquill> <example_page> <template>
set -euo pipefail

program=${1:?usage: browser_page.sh <bidquill> <example_page> <template>}
builder=${2:?usage: browser_page.sh <bidquill> <example_page> <template>}
template=${3:?usage: browser_page.sh <bidquill> <example_page> <template>}
for tool in chromium convert base64; do
  command -v "$tool" >/dev/null || { echo "browser_page.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "browser_page.sh: $*" >&2
  exit 1
}

# The image to show: 60 x 60 pure red; the pictures: small green squares.
convert -size 60x60 xc:'#FF0000' "$work/image.png"
convert -size 20x20 xc:'#00FF00' "$work/picture.png"
image="data:image/png;base64,$(base64 -w0 "$work/image.png")"
picture="data:image/png;base64,$(base64 -w0 "$work/picture.png")"

status=0
"$builder" "$template" "$work" "$image" "$picture" >"$work/findings" || status=$?
[ "$status" -eq 0 ] || fail "the check of the built page found (status $status):
$(cat "$work/findings")"
[ -f "$work/lotvane.html" ] || fail "the page was not saved"
status=0
(unset DISPLAY; "$program" --check "$work/lotvane.html" >"$work/check" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "bidquill --check found (status $status):
$(cat "$work/check")"

# A fresh profile, no network services, no first-run dialogs.
chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" \
  --hide-scrollbars --window-size=800,600 --screenshot="$work/shot.png" \
  "file://$work/lotvane.html" >"$work/chromium.log" 2>&1 ||
  fail "Chromium failed: $(tail -n 5 "$work/chromium.log")"
[ -s "$work/shot.png" ] || fail "Chromium made no screenshot: $(tail -n 5 "$work/chromium.log")"

# The background: the top left corner, and most of the page, in the colour picked.
pixel() {
  convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c 1-6
}
[ "$(pixel 2 2)" = "3366CC" ] || fail "the background is #$(pixel 2 2), not #3366CC"
# Pixels of exactly one colour in the screenshot.
count_of() {
  convert "$work/shot.png" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
background=$(count_of '#3366CC')
[ "$background" -gt $((800 * 600 / 2)) ] || fail "only $background pixels show the background colour"
# The image to show, whole.
red=$(count_of '#FF0000')
[ "$red" -eq $((60 * 60)) ] || fail "the image shows $red red pixels, not $((60 * 60))"

echo "browser_page.sh: passed"
