#!/bin/sh
# CPU time keytest uses while it waits 10 s for a key in a tmux pane: once in
# a blocking read, once polling for keys as an editor does between keystrokes.
# Usage: bench/idle_cpu.sh [path/to/keytest]
set -eu
keytest=$(realpath "${1:-build/tests/keytest/keytest}")
command -v tmux >/dev/null || { echo "idle_cpu: tmux is needed" >&2; exit 1; }
sock="idle-cpu-$$"
hz=$(getconf CLK_TCK)
trap 'for s in "$sock" "${sock}poll"; do tmux -L "$s" kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$s"; done' EXIT

measure() {  # $1 = label, $2 = keytest argument
    # A server of its own each: the first one may still be going away.
    server="$sock$2"
    tmux -L "$server" -f /dev/null new-session -d -s "idle$2" -x 80 -y 25 "exec '$keytest' $2"
    sleep 1
    pid=$(tmux -L "$server" display-message -p -t "idle$2" '#{pane_pid}')
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 10
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    tmux -L "$server" kill-session -t "idle$2"
    awk -v a="$t0" -v b="$t1" -v hz="$hz" -v l="$1" \
        'BEGIN { printf "%-28s %6.3f %% CPU (%d ticks of 1/%d s in 10 s)\n", l, (b - a) / hz / 10 * 100, b - a, hz }'
}

measure "keytest, blocking read:" ""
measure "keytest, polling for keys:" "poll"
