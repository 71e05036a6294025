#!/bin/bash
# Kills a program with SIGKILL at every rename, link, unlink, flush and write
# call of a small run in turn (strace makes the N-th call of each deliver the
# signal), then checks the files: each file the run replaces holds its whole
# old or whole new bytes under its own host spelling, a copy never stands
# under its final name unfinished, and the next start behaves as after a
# clean end, the work-file warning aside.
#
#   killed.sh editor|editorGoingOn|installer MVQN TREVANIC DATA_DIR TREVANIC.SCR
#
# The editor saves a mixed-case Text.Tmp over itself (F2, Enter, y), or saves
# it and goes on editing (Ctrl+S), then quits; the installer rewrites a boot drive's CONFIG.SYS and copies the driver over an
# older one (and that one to TORVELD.OLD). Exits 77 (skipped) without strace
# or where it may not trace.
set -u
what=$1 mvqn=$(realpath "$2") trevanic=$(realpath "$3") data=$(realpath "$4") screens=$(realpath "$5")

command -v strace >/dev/null 2>&1 || { echo "strace is not installed: skipped"; exit 77; }
strace -f -qq -o /dev/null true >/dev/null 2>&1 || { echo "strace may not trace here: skipped"; exit 77; }

# A sanitizer build's leak check cannot run under ptrace and would fail every
# traced run at its end; the later option wins.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d "${TMPDIR:-/tmp}/killed-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
calls="rename,renameat,renameat2,link,linkat,unlink,unlinkat,fsync,fdatasync,write,pwrite64,pwritev,pwritev2"
failures=0
fail() {
    echo "FAIL ($point): $*"
    failures=$((failures + 1))
}

# The host entries of directory $1 whose names equal $2 without regard to case.
spelt() { ls -A "$1" | grep -ix -- "$2"; }

# Passes when $1/$2 is the only entry of that name (any case), spelt so, and holds one of the files $3...
holds() {
    local dir=$1 name=$2
    shift 2
    local found
    found=$(spelt "$dir" "$name")
    if [ "$found" != "$name" ]; then
        fail "$name is spelt on the host as '$(echo $found)'"
        return 1
    fi
    local f
    for f in "$@"; do cmp -s "$dir/$name" "$f" && return 0; done
    fail "$name holds neither the old nor the new bytes (size $(stat -c %s "$dir/$name"))"
    return 1
}

# ---- the editor -------------------------------------------------------------------------
editor_setup() {  # $1 the directory
    mkdir -p "$1"
    cp "$data"/mvqn.ini "$data"/mvqn.err "$data"/mvqn.msg "$1"/
    cp "$work/text.old" "$1/Text.Tmp"
}

editor_run() {  # $1 directory, $2 script, $3 outdir; the rest is the command's prefix
    local dir=$1 script=$2 out=$3
    shift 3
    (cd "$dir" && PC_HOST=headless PC_SCRIPT="$script" PC_OUTDIR="$out" PC_DRIVES="C=$dir" \
        PC_CONSOLE=/dev/null "$@" "$mvqn" "" TEXT.TMP >/dev/null 2>&1)
}

editor_prepare() {
    printf 'line one\r\nline two\r\n' >"$work/text.old"
    printf 'new line one\r\nline two\r\n' >"$work/text.new"
    printf 'text "new "\nkey F2\nkey Enter\nkey y\n' >"$work/save.script"
    printf 'screen start.txt\nkey Ctrl+Q\n' >"$work/clean.script"
    printf 'key Space\nscreen start.txt\nkey Ctrl+Q\n' >"$work/warned.script"
    # What a clean start shows of either text.
    local v
    for v in old new; do
        mkdir -p "$work/ref-$v/out"
        editor_setup "$work/ref-$v/c"
        cp "$work/text.$v" "$work/ref-$v/c/Text.Tmp"
        editor_run "$work/ref-$v/c" "$work/clean.script" "$work/ref-$v/out"
    done
    setup=editor_setup run="editor_run" script="$work/save.script" cleanStatus=1 check=editor_check
}

editor_going_on_prepare() {
    editor_prepare
    printf 'text "new "\nkey Ctrl+S\nkey Ctrl+Q\n' >"$work/goon.script"
    script="$work/goon.script" cleanStatus=5
}

editor_check() {  # $1 the directory after the kill
    local dir=$1
    holds "$dir" Text.Tmp "$work/text.old" "$work/text.new" || return
    local v=old
    cmp -s "$dir/Text.Tmp" "$work/text.new" && v=new
    # The next start: the warning when a work file was left, then as after a clean end.
    local s="$work/clean.script"
    ls "$dir" | grep -qi '^qntemp\.' && s="$work/warned.script"
    mkdir -p "$dir.out"
    editor_run "$dir" "$s" "$dir.out"
    local status=$?
    [ $status -eq 5 ] || fail "the next start ended with $status, not 5"
    cmp -s "$dir.out/start.txt" "$work/ref-$v/out/start.txt" ||
        fail "the next start does not show the $v text as a clean start does"
    holds "$dir" Text.Tmp "$work/text.$v"
}

# ---- the installer -----------------------------------------------------------------------
installer_setup() {  # $1 the directory: A/ the boot diskette, C/ the suite
    mkdir -p "$1/A" "$1/C"
    cp "$data"/TORVELD.SYS "$data"/SCANNER.CFG "$screens" "$1/C/"
    touch -d '1994-05-12 10:00' "$1/C/TORVELD.SYS"
    cp "$work/config.old" "$1/A/CONFIG.SYS"
    cp "$work/driver.old" "$1/A/TORVELD.SYS"
    touch -d '1990-01-01 12:00' "$1/A/TORVELD.SYS"
}

installer_run() {  # $1 directory, $2 script, $3 outdir; the rest is the command's prefix
    local dir=$1 script=$2 out=$3
    shift 3
    (cd "$dir/C" && PC_HOST=headless PC_SCRIPT="$script" PC_OUTDIR="$out" PC_DRIVES="A=$dir/A;C=$dir/C" \
        PC_CONSOLE=/dev/null "$@" "$trevanic" >/dev/null 2>&1)
}

installer_prepare() {
    printf 'FILES=30\r\nBUFFERS=20\r\n' >"$work/config.old"
    printf 'the old driver\r\n' >"$work/driver.old"
    cp "$data/TORVELD.SYS" "$work/driver.new"
    # Boot drive A:, no SCANNER.CFG, the settings as proposed.
    printf 'key a\nkey Enter\nkey n\nkey Enter\nkey Enter\n' >"$work/install.script"
    installer_setup "$work/ref"
    installer_run "$work/ref" "$work/install.script" "$work/ref"
    cleanStatus=$?
    cp "$work/ref/A/CONFIG.SYS" "$work/config.new"
    cmp -s "$work/ref/A/TORVELD.SYS" "$work/driver.new" || { echo "the clean run installed no driver"; exit 1; }
    setup=installer_setup run="installer_run" script="$work/install.script" check=installer_check
}

installer_check() {  # $1 the directory after the kill
    local a=$1/A
    holds "$a" CONFIG.SYS "$work/config.old" "$work/config.new"
    holds "$a" TORVELD.SYS "$work/driver.old" "$work/driver.new"
    if cmp -s "$a/TORVELD.SYS" "$work/driver.new"; then
        # Dated as the source: DOS keeps times to two seconds.
        local d=$(($(stat -c %Y "$a/TORVELD.SYS") - $(stat -c %Y "$1/C/TORVELD.SYS")))
        [ ${d#-} -le 2 ] || fail "the new driver stands under its name without the source's date"
    fi
    [ -z "$(spelt "$a" TORVELD.OLD)" ] || holds "$a" TORVELD.OLD "$work/driver.old"
    [ -z "$(spelt "$a" config.old)" ] || holds "$a" config.old "$work/config.old"
    # The next start runs through as a clean one and leaves what a clean run leaves.
    installer_run "$1" "$work/install.script" "$1"
    local status=$?
    [ $status -eq "$cleanStatus" ] || fail "the next start ended with $status, not $cleanStatus"
    holds "$a" CONFIG.SYS "$work/config.new"
    holds "$a" TORVELD.SYS "$work/driver.new"
    holds "$a" TORVELD.OLD "$work/driver.old"
    holds "$a" config.old "$work/config.old" "$work/config.new"
}

# ---- every call of the run, in turn ---------------------------------------------------------
case $what in
editor) editor_prepare ;;
editorGoingOn) editor_going_on_prepare ;;
installer) installer_prepare ;;
*) echo "usage: killed.sh editor|editorGoingOn|installer MVQN TREVANIC DATA_DIR TREVANIC.SCR"; exit 2 ;;
esac

# The calls a clean run makes, by system call.
point="clean run"
$setup "$work/count"
$run "$work/count" "$script" "$work/count" strace -f -qq -o "$work/count.trace" -e trace="$calls"
status=$?
[ $status -eq "$cleanStatus" ] || { echo "the clean run under strace ended with $status"; exit 1; }
summary=""
total=0
for call in ${calls//,/ }; do
    n=$(grep -cE "^[0-9]+ +$call\(" "$work/count.trace")
    [ "$n" -gt 0 ] || continue
    summary="$summary $call:$n"
    for i in $(seq 1 "$n"); do
        point="$call #$i"
        dir="$work/k-$call-$i"
        $setup "$dir"
        { $run "$dir" "$script" "$dir" strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=KILL:when="$i"; } 2>/dev/null
        status=$?
        if [ $status -ne 137 ]; then
            fail "not killed (status $status)"
            continue
        fi
        "$check" "$dir"
        total=$((total + 1))
        rm -rf "$dir" "$dir.out"
    done
done
echo "$what: killed at $total calls ($summary ), $failures failures"
[ $failures -eq 0 ]
