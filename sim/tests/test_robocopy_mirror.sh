#!/usr/bin/env bash
# robocopy's mirror mode (/MIR = /E plus /PURGE): which files it copies, skips and removes, what it
# leaves alone because it is excluded, its log lines and its exit code bits.
source "$(dirname "$0")/lib.sh"
m=$(new_machine default)
# Both folders on D:, named as Windows names them; $src and $dst are where their files are.
d=$(voldir "$m" 1 2); src="$d/mirror-src"; dst="$d/mirror-dst"; log="$WORK/mirror.log"
S='D:\mirror-src'; T='D:\mirror-dst\'

mkdir -p "$src/sub" "$src/keep" "$src/same-dir"
printf 'aaaa' >"$src/a.txt"; printf 'bbbb' >"$src/b.txt"; printf 'cc' >"$src/sub/c.txt"
printf 'same' >"$src/same-dir/s.txt"; printf 'k' >"$src/keep/k.txt"; printf 'pf' >"$src/pagefile.sys"; printf 'm' >"$src/m"
touch -d '2026-01-01 10:00:00' "$src"/*.txt "$src/sub/c.txt" "$src/same-dir/s.txt" "$src/keep/k.txt"
skip=(/XF pagefile.sys /XD "System Volume Information")
on "$m" robocopy.exe "$S" "$T" /E "${skip[@]}" /NJH /NJS >/dev/null
expect_eq "first copy: files copied (1)" 1 "$?"
expect_true "an excluded file does not travel" test ! -e "$dst/pagefile.sys"

# Changes on both sides since the copy.
printf 'AAAAAA' >"$src/a.txt"; touch -d '2026-01-01 10:00:00' "$src/a.txt"   # size differs
touch -d '2026-01-02 10:00:00' "$src/b.txt"           # newer, same size
touch -d '2025-12-01 10:00:00' "$src/same-dir/s.txt"  # older, same size
rm -r "$src/sub"; mkdir -p "$src/new"; printf 'dd' >"$src/new/d.txt"
rm "$dst/m"; mkdir -p "$dst/m"; printf 'x' >"$dst/m/inside.txt"   # a folder where the source has a file
printf 'e' >"$dst/extra.txt"; mkdir -p "$dst/olddir/deeper"; printf 'o' >"$dst/olddir/deeper/o.txt"
mkdir -p "$dst/System Volume Information"; printf 't' >"$dst/System Volume Information/tracking.log"
printf 'target paging' >"$dst/pagefile.sys"

# A list-only pass: says the same as the real one will, changes nothing.
snapshot=$(cd "$dst" && find . -printf '%p %s %T@\n' | sort)
on "$m" robocopy.exe "$S" "$T" /MIR /L "${skip[@]}" /FP /BYTES /NDL /NJH >"$WORK/list.txt"
list_code=$?
expect_eq "/L changes nothing on the destination" "$snapshot" "$(cd "$dst" && find . -printf '%p %s %T@\n' | sort)"

on "$m" robocopy.exe "$S" "$T" /MIR "${skip[@]}" /FP /BYTES /NDL /NJH /R:0 /W:0 "/UNILOG:$log" >/dev/null
code=$?
expect_eq "exit code: copied 1 + extras 2 + mismatched 4" 7 "$code"
expect_eq "the list-only pass reported the same code" 7 "$list_code"
text=$(iconv -f UTF-16 -t UTF-8 "$log" | tr -d '\r')
expect_eq "destination equals the source, exclusions aside" "" \
  "$(diff -r -x pagefile.sys -x 'System Volume Information' "$src" "$dst")"
expect_eq "an excluded file on the destination is not purged" "target paging" "$(cat "$dst/pagefile.sys")"
expect_true "an excluded folder on the destination is not purged" test -f "$dst/System Volume Information/tracking.log"
expect_true "the extra folder went as a whole" test ! -e "$dst/olddir"
expect_true "a folder the source no longer has is gone" test ! -e "$dst/sub"
# Each copied file once, under its class, with its full path (/FP) and size in bytes.
copied_lines=$(grep -E '^\s+(New File|Newer|Older|Changed)\s' <<<"$text" | sed -E 's/^\s+//; s/\s+\t/\t/g' | sort)
expect_eq "per-file lines of what was copied" "$(printf '%s\n' \
  "Changed	6	$S\\a.txt" "New File	1	$S\\m" "New File	2	$S\\new\\d.txt" \
  "Newer	4	$S\\b.txt" "Older	4	$S\\same-dir\\s.txt" | sort)" "$copied_lines"
expect_true "the extra file is named" grep -qF "1	${T}extra.txt" <<<"$text"
expect_eq "the same lines in the list-only pass" "$copied_lines" \
  "$(tr -d '\r' <"$WORK/list.txt" | grep -E '^\s+(New File|Newer|Older|Changed)\s' | sed -E 's/^\s+//; s/\s+\t/\t/g' | sort)"
# Files row: Total Copied Skipped Mismatch FAILED Extras; Bytes row in whole bytes.
expect_eq "files row" "6 5 1 1 0 1" "$(grep -E '^\s+Files :' <<<"$text" | awk '{print $3, $4, $5, $6, $7, $8}')"
expect_eq "bytes copied" 17 "$(grep -E '^\s+Bytes :' <<<"$text" | awk '{print $4}')"
expect_eq "dirs row: extras (olddir, sub)" 2 "$(grep -E '^\s+Dirs :' <<<"$text" | awk '{print $8}')"

# Nothing changed since: nothing to do, code 0, no file lines.
out=$(on "$m" robocopy.exe "$S" "$T" /MIR "${skip[@]}" /FP /BYTES /NDL /NJH)
expect_eq "a second mirror has nothing to do" "0|0" "$?|$(tr -d '\r' <<<"$out" | grep -cE '^\s+(New File|Newer|Older|Changed|\*EXTRA)')"

# Times one second apart: a change for NTFS, the same file under FAT's two-second times (/FFT).
touch -d '2026-01-02 10:00:01' "$dst/b.txt"
on "$m" robocopy.exe "$S" "$T" /MIR "${skip[@]}" /FFT /L >/dev/null
expect_eq "/FFT: one second apart is the same time" 0 "$?"
on "$m" robocopy.exe "$S" "$T" /MIR "${skip[@]}" /L >/dev/null
expect_eq "without /FFT: one second apart is older" 1 "$?"

# /E without /PURGE reports extras and keeps them.
printf 'e' >"$dst/extra2.txt"
on "$m" robocopy.exe "$S" "$T" /E "${skip[@]}" /FFT >/dev/null
expect_eq "/E only reports extras" "2|e" "$?|$(cat "$dst/extra2.txt")"
finish
