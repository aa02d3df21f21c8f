#!/usr/bin/env bash
# The one-command demo: installs what is missing, builds the release tree and starts a local
# OSCAR server with demo accounts on 127.0.0.1.
# With a display (DISPLAY or WAYLAND_DISPLAY set) it opens the desktop program velmora, which
# signs on by itself, while the demo users join the chat and talk from scripts; closing the
# window ends the demo. Without one, velmora-bot runs in the background and a chat session as the
# first demo user opens in this terminal; Ctrl-D or Ctrl-C ends it. Either way the program is
# shut down in order and the server stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/release
demo=$root/build/demo

bot_account=(100001 botpass Bot)
# uin password nick, one demo user per entry; the first one chats in this terminal.
users=("100002 alicepw Alice" "100003 bobpw Bob" "100004 carolpw Carol")
sign_on_deadline_s=60

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the demo's programs: the tests and benchmarks are scripts/test.sh's and scripts/bench.sh's.
with_window=
[[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && with_window=1
targets=(velmora-bot velmora-account oscar-server icq-user)
[[ -n $with_window ]] && targets+=(velmora)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

server_pid=
bot_pid=
member_pids=()

# Sends SIGTERM and waits a bounded time for the orderly exit; SIGKILL only for a process that hangs.
stop_process() { # pid name
    local pid=$1 name=$2
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$name did not stop within 10 s; killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    # A second Ctrl-C must not cut the shut-down short; both stops are bounded.
    trap - EXIT
    trap '' INT TERM HUP
    # The bot first, so that it signs off from a server that is still there.
    stop_process "$bot_pid" "${bot_name:-velmora-bot}"
    # Each demo user is a session of its own: its script and its icq-user go together.
    for pid in "${member_pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in "${member_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    stop_process "$server_pid" oscar-server
    [[ -n $bot_pid ]] && echo "demo stopped; bot log: $demo/bot.log"
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Polls `file` until a line matches the extended regex `pattern`; prints the first match.
# Fails at the deadline or when the process `pid` has ended.
wait_for_line() { # file pattern deadline_s pid
    local file=$1 pattern=$2 deadline=$((SECONDS + $3)) pid=$4 line
    while ((SECONDS < deadline)); do
        if line=$(grep -m1 -E -- "$pattern" "$file" 2>/dev/null); then
            printf '%s\n' "$line"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

fail() { # message log
    echo "run.sh: $1; last lines of $2:" >&2
    tail -n 20 "$2" >&2 || true
    exit 1
}

rm -rf "$demo"
mkdir -p "$demo/bot"

# Each background program gets its own session (setsid), so that a Ctrl-C in this terminal
# reaches only the foreground user and this script, whose trap then stops them in order.
server_args=(--account "${bot_account[0]}:${bot_account[1]}:${bot_account[2]}")
for user in "${users[@]}"; do
    read -r uin password nick <<<"$user"
    server_args+=(--account "$uin:$password:$nick")
done
setsid "$build/tools/oscar-server" "${server_args[@]}" >"$demo/server.log" 2>&1 </dev/null &
server_pid=$!
port_line=$(wait_for_line "$demo/server.log" '^login-port [0-9]+$' 10 "$server_pid") ||
    fail "oscar-server did not open its ports" "$demo/server.log"
port=${port_line#login-port }

(
    cd "$demo/bot"
    "$build/app/velmora-account" --bot-on ${with_window:+--connect-on-start} "${bot_account[@]}" >/dev/null
    printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n' "$port" >Server.ini
    cp "$root/data/history.txt" .
)

# A demo user's lines: join, then a remark now and then, then stay until stopped.
member_script() { # nick
    local nick=$1 n
    echo "/in $nick"
    sleep 4
    for n in 1 2 3 4 5 6 7 8 9 10; do
        echo "сообщение $n от $nick"
        sleep $((6 + RANDOM % 6))
    done
    sleep 86400
}

if [[ -n $with_window ]]; then
    export -f member_script
    bot_name=velmora
    (cd "$demo/bot" && exec setsid "$build/app/ui/velmora" >"$demo/bot.log" 2>&1 </dev/null) &
    bot_pid=$!
    echo "OSCAR server on 127.0.0.1:$port; the velmora window connects as UIN ${bot_account[0]}..."
    wait_for_line "$demo/server.log" "bos: ${bot_account[0]} signed on" "$sign_on_deadline_s" "$bot_pid" >/dev/null ||
        fail "velmora did not sign on within $sign_on_deadline_s s" "$demo/bot.log"
    for user in "${users[@]}"; do
        read -r uin password nick <<<"$user"
        setsid bash -c 'member_script "$1" | "$2" 127.0.0.1 "$3" "$4" "$5" "$6"' _ "$nick" \
            "$build/tools/icq-user" "$port" "$uin" "$password" "${bot_account[0]}" >"$demo/$nick.log" 2>&1 </dev/null &
        member_pids+=($!)
    done
    echo "Signed on. ${#users[@]} demo users join the chat and talk; close the window to end the demo."
    wait "$bot_pid" || true
    bot_pid=
    echo "demo stopped; the window's working folder: $demo/bot"
    exit 0
fi
(cd "$demo/bot" && exec setsid "$build/app/velmora-bot" >"$demo/bot.log" 2>&1 </dev/null) &
bot_pid=$!

echo "OSCAR server on 127.0.0.1:$port; velmora-bot (UIN ${bot_account[0]}) is signing on..."
wait_for_line "$demo/bot.log" 'Добро пожаловать в ICQ чат!!!' "$sign_on_deadline_s" "$bot_pid" >/dev/null ||
    fail "velmora-bot did not sign on within $sign_on_deadline_s s" "$demo/bot.log"

user_command() { # uin password
    local command
    command=$(printf '%q ' "$build/tools/icq-user" --exit-on-eof 127.0.0.1 "$port" "$1" "$2" "${bot_account[0]}")
    printf '%s\n' "${command% }"
}
read -r first_uin first_password first_nick <<<"${users[0]}"
cat <<EOF

The bot is signed on. Bot console:  tail -f $demo/bot.log
Demo users ($first_nick runs in this terminal; the others join from another terminal):
EOF
for user in "${users[@]}"; do
    read -r uin password nick <<<"$user"
    echo "  $nick:  $(user_command "$uin" "$password")"
done
cat <<EOF

You are $first_nick (UIN $first_uin). Every line you type goes to the bot:
  /in $first_nick    join the chat under that nick   /out   leave it
  /chat        list the members                /?     the chat commands
  any other line is relayed to the other members as "[hh:mm:ss] $first_nick: text".
Ctrl-D or Ctrl-C ends the demo and stops the bot and the server.

EOF
# Not exec: the trap must run when the user ends.
"$build/tools/icq-user" --exit-on-eof 127.0.0.1 "$port" "$first_uin" "$first_password" "${bot_account[0]}"
