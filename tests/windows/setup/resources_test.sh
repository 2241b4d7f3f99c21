#!/usr/bin/env bash
# resources_test.sh <setup.exe>
# The file icon's four images (16, 32, 48 and 256 pixels, uncompressed 32-bit bitmaps, ids 1 to
# 4) and the version strings, as icoutils' wrestool reads them.
set -euo pipefail
exe=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
list=$(wrestool -l "$exe")
echo "$list"
for id in 1 2 3 4; do
  grep -q -- "--type=3 --name=$id " <<<"$list" || fail "icon image $id missing"
done
[ "$(grep -c -- '--type=3 ' <<<"$list")" = 4 ] || fail "not exactly four icon images"
grep -q -- '--type=14 --name=1 ' <<<"$list" || fail "icon group 1 missing"
grep -q -- '--type=16 --name=1 --language=0 ' <<<"$list" || fail "language-neutral version resource missing"

# The group lists the images in order; width 0 stands for 256. Each entry is 14 bytes after a
# 6-byte header: width, height, colours, reserved, planes (2), bit count (2), size (4), id (2).
group=$(wrestool -x --raw -t 14 -n 1 "$exe" | od -An -v -tu1 | tr -s ' \n' ' ')
read -r -a bytes <<<"$group"
[ "${bytes[4]}" = 4 ] || fail "the group holds ${bytes[4]} images"
expected_widths=(16 32 48 0)
for i in 0 1 2 3; do
  base=$((6 + 14 * i))
  [ "${bytes[$base]}" = "${expected_widths[$i]}" ] || fail "image $((i + 1)) is ${bytes[$base]} wide"
  [ "${bytes[$((base + 6))]}" = 32 ] || fail "image $((i + 1)) is not 32-bit"
  [ "${bytes[$((base + 12))]}" = $((i + 1)) ] || fail "image $((i + 1)) has id ${bytes[$((base + 12))]}"
done
# Bitmap entries start with a 40-byte BITMAPINFOHEADER, not with a PNG signature.
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for id in 1 2 3 4; do
  wrestool -x --raw -t 3 -n "$id" "$exe" >"$tmp/icon"
  first=$(od -An -tu1 -N4 "$tmp/icon" | tr -d ' ')
  [ "$first" = 40000 ] || fail "icon image $id is not an uncompressed bitmap ($first)"
done

version=$(wrestool -x --raw -t 16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n')
for pair in "FileDescription:Quillmoor Setup" "ProductName:Quillmoor" "FileVersion:1.01" \
            "ProductVersion:1.01" "OriginalFilename:Quillmoor-Setup-1.01.exe"; do
  name=${pair%%:*}; value=${pair#*:}
  grep -A3 -- "${name}$" <<<"$version" | grep -qx -- "$value" || fail "$name is not $value"
done
# Numeric versions 1.0.1.0 (dwFileVersionMS 0x00010000, LS 0x00010000) and translation 0000 04B0.
hex=$(wrestool -x --raw -t 16 "$exe" | od -An -v -tx1 | tr -d ' \n')
grep -q "bd04effe0000010000000100000001000000010000000100" <<<"$hex" || fail "numeric versions are not 1.0.1.0"
grep -q "0000b004" <<<"$hex" || fail "translation 0000 04B0 missing"
echo "resources: passed"
