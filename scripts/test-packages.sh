#!/usr/bin/env bash
# Builds the Debian packages and tests them: their files and control fields, lintian, the
# systemd unit, and the packaged velmora-bot against the packaged oscar-server with a data
# folder given by --data-dir, including the folders it must refuse.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
packages=$root/build/packages
work=$(mktemp -d /tmp/velmora-package-test.XXXXXX)
# Readable by the unprivileged user of the not-writable case.
chmod 755 "$work"

server_pid=
bot_pid=
member_pids=()
cleanup() {
    # Each member is a session of its own: its script and its icq-user end together.
    for pid in "${member_pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in $bot_pid $server_pid; do kill -KILL "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

started=$SECONDS
scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; exit 1; }
echo "packages built in $((SECONDS - started)) s"

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }

# --- files and control fields ---------------------------------------------------------------
# package: the files it must hold, nothing else; a dependency it must have; one it must not.
declare -A files=(
    [velmora]="usr/bin/velmora usr/share/applications/velmora.desktop
        $(for s in 16 22 24 32 48 64 128 256; do echo usr/share/icons/hicolor/${s}x$s/apps/velmora.png; done)
        usr/share/icons/hicolor/scalable/apps/velmora.svg usr/share/velmora/history.txt
        usr/share/man/man1/velmora.1.gz"
    [velmora-bot]="usr/bin/velmora-bot usr/bin/velmora-account lib/systemd/system/velmora-bot@.service
        usr/share/man/man1/velmora-bot.1.gz usr/share/man/man1/velmora-account.1.gz"
    [velmora-tools]="usr/bin/oscar-server usr/bin/icq-user
        usr/share/man/man1/oscar-server.1.gz usr/share/man/man1/icq-user.1.gz"
)
declare -A needs=([velmora]=libqt6widgets6 [velmora-bot]=libqt6network6 [velmora-tools]=libqt6network6)
declare -A needs_not=([velmora]=velmora-bot [velmora-bot]=libqt6widgets6 [velmora-tools]=libqt6widgets6)
for package in velmora velmora-bot velmora-tools; do
    deb=$packages/${package}_$version-1_amd64.deb
    [[ -f $deb ]] || { fail "$deb was not built"; continue; }
    expected=$(for f in ${files[$package]} usr/share/doc/$package/copyright \
        usr/share/doc/$package/changelog.Debian.gz; do echo "./$f"; done | sort)
    actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
    [[ $actual == "$expected" ]] || fail "$package holds other files:
$(diff <(echo "$expected") <(echo "$actual") || true)"
    control=$(dpkg-deb -f "$deb")
    [[ $(dpkg-deb -f "$deb" Version) == "$version-1" ]] || fail "$package: version is not $version-1"
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == *libc6* && $depends == *"${needs[$package]}"* ]] ||
        fail "$package: dependencies from dpkg-shlibdeps missing: $depends"
    [[ $depends != *"${needs_not[$package]}"* ]] || fail "$package: needless dependency on ${needs_not[$package]}"
    if grep -q -e "$root" -e build/release <<<"$control$(dpkg-deb -c "$deb")"; then
        fail "$package: a build path in its control fields or file names"
    fi
    dpkg-deb -x "$deb" "$work/root"
    pass "$package: files, version and dependencies"
done
for binary in "$work"/root/usr/bin/*; do
    ! grep -q -a -F "$root" "$binary" || fail "$(basename "$binary") holds the build path $root"
    ! file -b "$binary" | grep -q "not stripped" || fail "$(basename "$binary") is not stripped"
done
gzip -t "$work/root/usr/share/doc/velmora/changelog.Debian.gz" || fail "changelog.Debian.gz is no gzip file"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/root/usr/share/doc/velmora-bot/copyright" || fail "copyright is not machine-readable"
cmp -s data/history.txt "$work/root/usr/share/velmora/history.txt" || fail "history.txt differs from data/history.txt"

# --- lintian: no errors; warnings are listed ------------------------------------------------
lintian_out=$(lintian --tag-display-limit 0 "$packages"/*.deb 2>&1 | grep -v 'running with root privileges' || true)
[[ -n $lintian_out ]] && echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors"; else pass "lintian: no errors"; fi

# --- the unit: systemd-analyze verify against the package's root ----------------------------
# The unit's targets (network-online.target, ...) come from the host's systemd.
mkdir -p "$work/unit-root"
cp -a "$work/root/." "$work/unit-root/"
cp -rn /lib/systemd/system/. "$work/unit-root/lib/systemd/system/"
# Unknown keys and bad values are only reported, so any output fails the test.
if verify=$(systemd-analyze verify --root="$work/unit-root" velmora-bot@test.service 2>&1) && [[ -z $verify ]]; then
    pass "systemd-analyze verify velmora-bot@.service"
else
    fail "systemd-analyze verify: $verify"
fi

bin=$work/root/usr/bin
[[ $("$bin/velmora-bot" --version) == "velmora-bot $version" ]] || fail "velmora-bot --version"

# --- refused data folders ---------------------------------------------------------------------
# program, data folder, how to run it ("" or "as-nobody"), the expected problem.
touch "$work/a-file"
mkdir -m 555 "$work/read-only"
refused_cases=(
    "velmora-bot|$work/absent|does not exist"
    "velmora-bot|$work/a-file|is not a folder"
    "velmora-bot|$work/a-file/sub|does not exist"
    "velmora-account|$work/absent|does not exist"
    "velmora|$work/a-file|is not a folder"
)
# Permissions do not stop root: root runs the not-writable case as nobody.
if ((EUID == 0)); then
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    runner=()
fi
refused_cases+=("velmora-bot|$work/read-only|is not writable: Permission denied|nobody")
for entry in "${refused_cases[@]}"; do
    IFS='|' read -r program folder problem as <<<"$entry"
    command=("$bin/$program" --data-dir "$folder")
    [[ $program == velmora-account ]] && command+=(100001 botpass Bot)
    [[ -n ${as:-} ]] && command=("${runner[@]}" "${command[@]}")
    status=0
    (cd "$work" && QT_QPA_PLATFORM=offscreen timeout 10 "${command[@]}") >"$work/out" 2>"$work/err" </dev/null || status=$?
    expected_line="$program: data folder $folder $problem"
    if [[ $status == 3 && $(cat "$work/err") == "$expected_line" && ! -s $work/out ]]; then
        pass "$program refuses $folder: $problem"
    else
        fail "$program --data-dir $folder: status $status, stderr: $(cat "$work/err")"
    fi
done
[[ ! -e $work/absent ]] || fail "a missing data folder was created"
[[ -z $(ls -A "$work/read-only") ]] || fail "the not-writable folder was changed"

# --- the packaged bot against the packaged server -------------------------------------------
# Polls a file until a line matches; fails at the deadline or when the process has ended.
wait_for_line() { # file pattern deadline_s pid
    local file=$1 pattern=$2 deadline=$((SECONDS + $3)) pid=$4
    while ((SECONDS < deadline)); do
        grep -q -E -- "$pattern" "$file" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

data=$work/bot-data
cwd=$work/elsewhere
mkdir -p "$data" "$cwd"
"$bin/oscar-server" --account 100001:botpass:Bot --account 100002:alicepw:Alice --account 100003:bobpw:Bob \
    >"$work/server.log" 2>&1 </dev/null &
server_pid=$!
wait_for_line "$work/server.log" '^login-port [0-9]+$' 10 "$server_pid" || { cat "$work/server.log"; exit 1; }
port=$(sed -n 's/^login-port \([0-9]*\)$/\1/p' "$work/server.log")

(cd "$cwd" && "$bin/velmora-account" --data-dir "$data" --bot-on 100001 botpass Bot >/dev/null) ||
    fail "velmora-account --data-dir"
printf '[Server]\r\nHost=127.0.0.1\r\nPort=%s\r\n' "$port" >"$data/Server.ini"

(cd "$cwd" && exec "$bin/velmora-bot" --data-dir "$data") >"$work/bot.log" 2>&1 </dev/null &
bot_pid=$!
if wait_for_line "$work/bot.log" 'Добро пожаловать в ICQ чат!!!' 60 "$bot_pid"; then
    pass "the packaged velmora-bot signed on"
else
    fail "velmora-bot did not sign on"; tail -20 "$work/bot.log" >&2; exit 1
fi

# Members: join, speak once, stay until stopped.
member() { # nick uin password line
    setsid bash -c '{ echo "/in $1"; sleep 3; [[ -z $4 ]] || echo "$4"; sleep 60; } |
        "$5" 127.0.0.1 "$6" "$2" "$3" 100001' _ "$@" "$bin/icq-user" "$port" >"$work/$1.log" 2>&1 </dev/null &
}
member Bob 100003 bobpw ""
member_pids+=($!)
wait_for_line "$work/Bob.log" 'Вы зашли в чат под ником: Bob' 30 "${member_pids[0]}" || fail "Bob did not join"
member Alice 100002 alicepw "привет из пакета"
member_pids+=($!)
if wait_for_line "$work/Bob.log" '^100001: \[[0-9:]+\] Alice: привет из пакета$' 45 "${member_pids[0]}"; then
    pass "a member's line was relayed to the other"
else
    fail "Alice's line did not reach Bob"; cat "$work/Bob.log" "$work/Alice.log" >&2
fi

kill -TERM "$bot_pid"
status=0
for _ in $(seq 200); do kill -0 "$bot_pid" 2>/dev/null || break; sleep 0.1; done
wait "$bot_pid" || status=$?
bot_pid=
[[ $status == 0 ]] && pass "SIGTERM: orderly stop, status 0" || fail "velmora-bot ended with status $status on SIGTERM"
written=$(stat -c %s "$data/options.dat" 2>/dev/null || echo none)
if [[ $written == 413 && -f $data/banfile.txt && -f $data/Commands.ini ]]; then
    pass "the data folder holds options.dat (413 bytes), banfile.txt and Commands.ini"
else
    fail "after SIGTERM: options.dat $written bytes; $(ls "$data" | tr '\n' ' ')"
fi
[[ -z $(ls -A "$cwd") ]] || fail "files were written to the current directory: $(ls -A "$cwd")"

echo "package tests: $failures failures, $((SECONDS - started)) s"
((failures == 0))
