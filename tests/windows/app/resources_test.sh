#!/usr/bin/env bash
# resources_test.sh <Quillmoor.exe>
# The application's file icon (six uncompressed 32-bit images of 16, 24, 32, 48, 64 and 256
# pixels, ids 1 to 6, in that order), its language-neutral version resource, no manifest, and the
# GUI subsystem.
set -euo pipefail
exe=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
list=$(wrestool -l "$exe")
echo "$list"
for id in 1 2 3 4 5 6; do
  grep -q -- "--type=3 --name=$id " <<<"$list" || fail "icon image $id missing"
done
[ "$(grep -c -- '--type=3 ' <<<"$list")" = 6 ] || fail "not exactly six icon images"
grep -q -- '--type=14 --name=1 ' <<<"$list" || fail "icon group 1 missing"
[ "$(grep -c -- '--type=14 ' <<<"$list")" = 1 ] || fail "more than one icon group"
grep -q -- '--type=16 --name=1 --language=0 ' <<<"$list" || fail "language-neutral version resource missing"
! grep -q -- '--type=24 ' <<<"$list" || fail "the application carries a manifest"

# The group: a 6-byte header, then 14 bytes an image: width, height, colours, reserved,
# planes (2), bit count (2), size (4), id (2). Width 0 stands for 256.
group=$(wrestool -x --raw -t 14 -n 1 "$exe" | od -An -v -tu1 | tr -s ' \n' ' ')
read -r -a bytes <<<"$group"
[ "${bytes[4]}" = 6 ] || fail "the group holds ${bytes[4]} images"
widths=(16 24 32 48 64 0)
for i in 0 1 2 3 4 5; do
  base=$((6 + 14 * i))
  [ "${bytes[$base]}" = "${widths[$i]}" ] || fail "image $((i + 1)) is ${bytes[$base]} wide"
  [ "${bytes[$((base + 1))]}" = "${widths[$i]}" ] || fail "image $((i + 1)) is not square"
  [ "${bytes[$((base + 6))]}" = 32 ] || fail "image $((i + 1)) is not 32-bit"
  [ "${bytes[$((base + 12))]}" = $((i + 1)) ] || fail "image $((i + 1)) has id ${bytes[$((base + 12))]}"
done
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for id in 1 2 3 4 5 6; do
  wrestool -x --raw -t 3 -n "$id" "$exe" >"$tmp/icon"
  first=$(od -An -tu1 -N4 "$tmp/icon" | tr -d ' ')
  [ "$first" = 40000 ] || fail "icon image $id is not an uncompressed bitmap ($first)"
done

version=$(wrestool -x --raw -t 16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n')
for pair in "FileDescription:Quillmoor - copy, manage and boot your disks" \
            "InternalName:Quillmoor" "OriginalFilename:Quillmoor.exe" "ProductName:Quillmoor" \
            "FileVersion:1.01" "ProductVersion:1.01"; do
  name=${pair%%:*}; value=${pair#*:}
  grep -A3 -- "${name}$" <<<"$version" | grep -qx -- "$value" || fail "$name is not $value"
done
# VS_FIXEDFILEINFO: signature, structure version, then 1.0.1.0 as file and product version.
hex=$(wrestool -x --raw -t 16 "$exe" | od -An -v -tx1 | tr -d ' \n')
grep -q "bd04effe0000010000000100000001000000010000000100" <<<"$hex" || fail "numeric versions are not 1.0.1.0"
grep -q "0000b004" <<<"$hex" || fail "translation 0000 04B0 missing"

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q "Subsystem.*(Windows GUI)" <<<"$headers" || fail "not a GUI-subsystem program"
echo "resources: passed"
