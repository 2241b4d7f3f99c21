#!/usr/bin/env bash
# The bridge behind the Wine prefix's powershell.exe: it serves only a client with this run's
# token, runs the stand-in host's PowerShell for its machine with drive paths turned into the
# machine's (or Wine's) folders, hands back both streams unchanged and the exit code, and ends
# PowerShell's whole group when the client goes away.
source "$(dirname "$0")/lib.sh"
m=$(new_machine pc default)
prefix="$WORK/prefix"; mkdir -p "$prefix/dosdevices"; ln -s / "$prefix/dosdevices/z:"
export QUILLMOOR_BRIDGE_TOKEN=0123456789abcdef
log="$WORK/bridge.log"
# Started directly (not through the function "on", which would put a subshell between), so that
# the pid is the bridge's own and stopping it at the end stops the bridge.
"$SIM/with-machine" "$m" python3 "$SIM/wine/bridge.py" "$m" "$prefix" "$WORK/port" "$log" >>"$WORK/bridge.out" 2>&1 &
bridge=$!
on_exit "kill $bridge 2>/dev/null"
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
port=$(cat "$WORK/port")

# client <token> <working folder> [arguments...]: what the stand-in powershell.exe sends, then
# prints "out=<...> err=<...> code=<n>", or "closed" when the bridge hangs up without an answer.
client() {
  python3 - "$port" "$@" <<'PY'
import socket, struct, sys
port, token, folder, args = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
def field(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data
s = socket.create_connection(("127.0.0.1", port))
env = ["Path=C:\\windows\\system32", "QUILLMOOR_EXAMPLE=passed"]
s.sendall(b"".join(field(f) for f in [token, folder, str(len(args)), *args, str(len(env)), *env]))
out, err, code = b"", b"", None
def exactly(n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data
try:
    while code is None:
        kind, size = struct.unpack("<cI", exactly(5))
        payload = exactly(size)
        if kind == b"o": out += payload
        elif kind == b"e": err += payload
        elif kind == b"x": code = payload.decode()
except (EOFError, ConnectionResetError):
    print("closed"); sys.exit(0)
print(f"out={out.decode().strip()} err={err.decode().strip()} code={code}")
PY
}

expect_eq "a wrong token is refused without running anything" "closed" \
  "$(client wrong 'C:\' -Command 'New-Item -ItemType File -Path C:\ran.txt')"
expect_true "nothing ran for it" test ! -e "$(voldir "$m" 0 3)/ran.txt"
expect_eq "both streams come back unchanged, with the exit code" "out=out err=err code=7" \
  "$(client "$QUILLMOOR_BRIDGE_TOKEN" 'C:\' -NoProfile -Command '[Console]::Out.Write("out"); [Console]::Error.Write("err"); exit 7')"
expect_eq "only the QUILLMOOR_ variables of the Windows side pass" "out=passed| err= code=0" \
  "$(client "$QUILLMOOR_BRIDGE_TOKEN" 'C:\' -Command 'Write-Output "$env:QUILLMOOR_EXAMPLE|$env:Path"')"

# A job file in the machine user's temporary folder, named with a blank and an apostrophe, and
# one on Wine's Z: drive.
temp="$(voldir "$m" 0 3)/Users/alex/AppData/Local/Temp"; mkdir -p "$temp"
printf 'Write-Output "ran $args from $((Get-Location).Path -eq $PWD.Path)"\n' > "$temp/job 'one'.ps1"
expect_eq "-File on the machine's C: runs that file" "out=ran x from True err= code=0" \
  "$(client "$QUILLMOOR_BRIDGE_TOKEN" 'C:\Users' -File "C:\\users\\ALEX\\AppData\\Local\\Temp\\job 'one'.ps1" x)"
printf 'exit 3\n' > "$WORK/z.ps1"
expect_eq "-File on Wine's Z: runs that file" "out= err= code=3" \
  "$(client "$QUILLMOOR_BRIDGE_TOKEN" 'Z:\' -File "Z:$(tr '/' '\\' <<<"$WORK/z.ps1")")"

# A client that goes away: its PowerShell and everything it started end.
python3 - "$port" "$QUILLMOOR_BRIDGE_TOKEN" <<'PY' &
import socket, struct, sys, time
def field(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
args = ["-Command", "Start-Process -FilePath sleep -ArgumentList 300; Start-Sleep 300"]
s.sendall(b"".join(field(f) for f in [sys.argv[2], "C:\\", str(len(args)), *args, "0"]))
s.recv(1) if False else time.sleep(8)
PY
client_pid=$!
sleep 4
group=$(sed -n 's/.*group \([0-9]*\) started: .*Start-Sleep 300.*/\1/p' "$log" | tail -n 1)
expect_true "the long job started" test -n "$group"
expect_true "it runs while its client is there" kill -0 "$group"
kill -9 "$client_pid"; wait "$client_pid" 2>/dev/null
# Living members of the group (a killed process can stay a zombie until it is reaped).
living() { for p in $(pgrep -g "$group"); do [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" = Z ] || echo "$p"; done; }
for _ in $(seq 50); do [ -z "$(living)" ] && break; sleep 0.1; done
expect_true "its PowerShell ended with the client" bash -c "! kill -0 $group 2>/dev/null"
expect_eq "and nothing of its group is left" "" "$(living)"
expect_true "the bridge logged why" grep -q "went away; ending group $group" "$log"
finish
