#!/usr/bin/env bash
# `bidquill build` end to end, with no display at all: one listing file to one page, a CSV table
# to a folder of pages with a failing row among them, the same listings as a JSON array, and
# Ctrl+C in the middle of a large batch.
# Usage: batch_build.sh <path of the bidquill executable>
set -euo pipefail

program=${1:?usage: batch_build.sh <path of the bidquill executable>}
source "$(dirname "$0")/command_session.sh"

expect_status() {
  [ "$status" -eq "$1" ] || fail "$2: status $status, not $1
$(cat "$work/out" "$work/err")"
}

# No temporary file of a save is left in a folder: every entry is a page.
expect_only_pages() {
  local stray
  stray=$(find "$1" -mindepth 1 ! -name '*.html' -print)
  [ -z "$stray" ] || fail "left in $1: $stray"
}

printf '<html><head><meta charset="utf-8"><title>%%name%%</title></head>\n%%body%%\n' >"$work/t.html"
printf '<h1>%%name%%</h1>%%image%%<p>%%description%%</p><img src="%%picture%%">' >>"$work/t.html"
printf '<img src="%%picture%%"><a href="%%auction%%">more</a>\n</body></html>\n' >>"$work/t.html"

# --- the command itself
run build --help
expect_status 0 "build --help"
grep -q -- "--name-column" "$work/out" || fail "build --help does not tell of --name-column"

run build --listings x.csv --out-dir pages --bogus
expect_status 2 "an unknown option"
grep -q "^bidquill: build: unknown option '--bogus'" "$work/err" || fail "unknown option: $(cat "$work/err")"
[ ! -e "$work/pages" ] || fail "an unknown option still made the output folder"

# --- one listing, one page
cat >"$work/lamp.json" <<'EOF'
{
  "Version": 1,
  "ItemName": "Brass lamp",
  "Description": "Green shade.\nWorks.",
  "PictureLinks": ["https://example.com/1.jpg", "https://example.com/2.jpg"],
  "AuctionsUrl": "https://example.com/me",
  "BgColorCode": "#ffffff", "TextColorCode": "#000000", "LinkColorCode": "#0000FF",
  "ShowImage": true, "ImageUrl": "https://example.com/main.jpg",
  "TemplatePath": "does not matter: --template wins"
}
EOF
run build --template t.html --listing lamp.json -o lamp.html
expect_status 0 "one clean listing"
[ ! -s "$work/out" ] || fail "a clean page printed $(cat "$work/out")"
grep -q '<h1>Brass lamp</h1><img border="0" src="https://example.com/main.jpg"><p>Green shade.' \
  "$work/lamp.html" || fail "the page of lamp.json: $(cat "$work/lamp.html")"
grep -q $'Green shade.\r\nWorks.' "$work/lamp.html" || fail "the description's line break is not CR LF"

# Statuses as --check gives them: a warning alone (an empty text colour) leaves 0, an error (a
# picture over http) gives 1; the page is written either way.
sed 's/"TextColorCode": "#000000"/"TextColorCode": ""/' "$work/lamp.json" >"$work/warned.json"
run build --template t.html --listing warned.json -o warned.html
expect_status 0 "a listing whose page has a warning only"
grep -q ': warning: ' "$work/out" || fail "the warning is not printed: $(cat "$work/out")"
sed 's|https://example.com/2.jpg|http://example.com/2.jpg|' "$work/lamp.json" >"$work/insecure.json"
run build --template t.html --listing insecure.json -o insecure.html
expect_status 1 "a listing whose page has an error"
grep -q ': error: ' "$work/out" || fail "the error is not printed: $(cat "$work/out")"
[ -s "$work/insecure.html" ] || fail "a page with an error finding was not written"

printf '{"Version": 1,\n "ItemName": "x",\n}' >"$work/broken.json"
run build --template t.html --listing broken.json -o broken.html
expect_status 2 "a damaged listing file"
[ "$(cat "$work/err")" = "bidquill: broken.json:3:1: expected a name in double quotes, found '}'" ] ||
  fail "a damaged listing file: $(cat "$work/err")"
[ ! -e "$work/broken.html" ] || fail "a damaged listing file still gave a page"

# --- a table of listings
# Row 1: quotes, a comma, line breaks in the description and the links, a name with a slash.
# Row 2: a name that is a Windows device name. Row 3: the same name as row 1 in other capitals.
# Row 4: a switch that is neither true nor false (no page). Row 5: a folder stands where its page
# goes (no page). Row 6: a page over the marketplace's size (an error finding, the page is built).
# Row 7: an insecure picture (an error finding). A blank line, then row 9 without a name.
big=$(head -c 510000 /dev/zero | tr '\0' 'x')
{
  printf 'SKU,ItemName,Description,PictureLinks,ShowImage,ImageUrl,AuctionsUrl,BgColorCode,TextColorCode,LinkColorCode,Notes\r\n'
  printf '"a/b","Lamp ""Art Deco"", brass","Line 1\r\nLine 2","https://example.com/1.jpg\r\nhttps://example.com/2.jpg",yes,https://example.com/m.jpg,https://example.com/me,#FFFFFF,#000000,#0000FF,n\r\n'
  printf 'CON,Clock,Oak,"https://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n'
  printf 'A/B,Vase,Blue,"https://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n'
  printf 'bad,Chair,Oak,,maybe,,,,,,\r\n'
  printf 'taken,Table,Oak,"https://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n'
  printf 'big,Big,%s,"https://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n' "$big"
  printf 'http,Old,Oak,"http://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n'
  printf ',,,,,,,,,,\r\n'
  printf ',Nameless,Oak,"https://example.com/1.jpg\nhttps://example.com/2.jpg",no,,https://example.com/me,#FFFFFF,#000000,#0000FF,\r\n'
} >"$work/items.csv"
mkdir -p "$work/pages/taken.html"
run build --template t.html --listings items.csv --out-dir pages --name-column SKU
expect_status 2 "a table with failing rows"
[ "$(ls "$work/pages" | tr '\n' ' ')" = "A_B-2.html CON_.html a_b.html big.html http.html row-9.html taken.html " ] ||
  fail "the pages of the table: $(ls "$work/pages")"
[ -d "$work/pages/taken.html" ] || fail "the folder in row 5's place was replaced"
expect_only_pages "$work/pages"
grep -q '<h1>Lamp "Art Deco", brass</h1>' "$work/pages/a_b.html" || fail "row 1: $(cat "$work/pages/a_b.html")"
grep -q $'<p>Line 1\r\nLine 2</p><img src="https://example.com/1.jpg"><img src="https://example.com/2.jpg">' \
  "$work/pages/a_b.html" || fail "row 1's description or links: $(cat "$work/pages/a_b.html")"
grep -q '<h1>Vase</h1>' "$work/pages/A_B-2.html" || fail "row 3 went elsewhere"
grep -q "^bidquill: items.csv: the column \"Notes\" is no field of a listing and is not used$" \
  "$work/err" || fail "the unused column is not told: $(cat "$work/err")"
grep -q '^bidquill: row 4, ShowImage: "maybe" is neither true nor false' "$work/err" ||
  fail "row 4 is not told: $(cat "$work/err")"
grep -q "^bidquill: row 5: Cannot create file \".*/pages/taken.html\"\\. .* The page pages/taken.html was not built\\.$" \
  "$work/err" || fail "row 5 is not told: $(cat "$work/err")"
grep -q '^pages/big.html:[0-9]*:[0-9]*: error: The page has 510,[0-9]* characters: .* \[too-long\] (row 6, Description)$' "$work/out" ||
  fail "row 6's size is not found: $(cat "$work/out")"
grep -q '^pages/http.html:3:[0-9]*: error: src loads an insecure http:// address: .* \[insecure-resource\] (row 7, PictureLinks 1)$' \
  "$work/out" || fail "row 7's picture is not found: $(cat "$work/out")"
[ "$(grep -c . "$work/out")" -eq 2 ] || fail "findings of clean pages: $(cat "$work/out")"

# The same table saved by a spreadsheet in Windows-1252, without the failing rows: all clean.
printf 'ItemName,Description,PictureLinks,AuctionsUrl,BgColorCode,TextColorCode,LinkColorCode\r\n' >"$work/cp1252.csv"
printf 'Caf\xe9 au lait \x80 5,Cr\xe8me,"https://example.com/1.jpg\nhttps://example.com/2.jpg",https://example.com/me,#FFFFFF,#000000,#0000FF\r\n' >>"$work/cp1252.csv"
run build --template t.html --listings cp1252.csv --out-dir cp1252
expect_status 0 "a Windows-1252 table"
grep -q '<h1>Café au lait € 5</h1>' "$work/cp1252/row-1.html" || fail "Windows-1252: $(cat "$work/cp1252/row-1.html")"

# --- a listing file with several listings gives the pages one listing at a time gives
sed 's/Brass lamp/Second lamp/' "$work/lamp.json" >"$work/second.json"
{ printf '['; cat "$work/lamp.json"; printf ','; cat "$work/second.json"; printf ']'; } >"$work/lamps.json"
run build --template t.html --listings lamps.json --out-dir lamps
expect_status 0 "a JSON array of listings"
cmp -s "$work/lamps/row-1.html" "$work/lamp.html" || fail "the first listing of the array differs from lamp.json's page"
grep -q '<h1>Second lamp</h1>' "$work/lamps/row-2.html" || fail "the second listing of the array"
run build --template t.html --listing lamps.json -o x.html
expect_status 2 "--listing with several listings"
grep -q "a list of 2 listings" "$work/err" || fail "--listing with several listings: $(cat "$work/err")"

# --- Ctrl+C in the middle of a large batch: it stops soon, with every page whole
{
  printf 'ItemName,PictureLinks,AuctionsUrl,BgColorCode,TextColorCode,LinkColorCode\n'
  for i in $(seq 1 20000); do
    printf 'Lamp %d,"https://example.com/1.jpg\nhttps://example.com/2.jpg",https://example.com/me,#FFFFFF,#000000,#0000FF\n' "$i"
  done
} >"$work/many.csv"
mkdir "$work/many"
# Big enough that the batch takes a while.
head -c 200000 /dev/zero | tr '\0' ' ' >>"$work/t.html"
printf 'end</body></html>\n' >>"$work/t.html"
(cd "$work" && exec "$program" build --template t.html --listings many.csv --out-dir many \
  >"$work/out" 2>"$work/err") &
pid=$!
for _ in $(seq 1 300); do
  [ "$(ls "$work/many" | head -20 | wc -l)" -lt 20 ] || break
  sleep 0.05
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
expect_status 130 "Ctrl+C"
grep -q "^bidquill: stopped: [0-9]* of 20000 pages were built; no page was left half written$" \
  "$work/err" || fail "Ctrl+C: $(cat "$work/err")"
count=$(ls "$work/many" | wc -l)
[ "$count" -gt 0 ] && [ "$count" -lt 20000 ] || fail "Ctrl+C left $count pages"
expect_only_pages "$work/many"
# Each page ends as the template does.
whole=$(find "$work/many" -name '*.html' -exec tail -q -c 19 {} + | grep -c $'^end</body></html>\r$' || true)
[ "$whole" -eq "$count" ] || fail "only $whole of the $count pages are whole"

echo "batch_build.sh: all passed"
