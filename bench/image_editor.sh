#!/bin/sh
# The editor opened on a large TEXT.TMP and closed again (Ctrl+Q, headless),
# its suite and text on a FAT16 disk image, against the same on a directory
# drive. Prints both times (best of three) and their ratio.
# Usage: bench/image_editor.sh [suite directory] [MiB]   (build/suite 100)
set -eu
suite=$(realpath "${1:-build/suite}")
mib=${2:-100}
mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
[ -x "$mkfs" ] && command -v mcopy >/dev/null || { echo "image_editor: needs dosfstools and mtools" >&2; exit 1; }
dir=$(mktemp -d /tmp/bench_image_editor_XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/c" "$dir/out"
for f in mvqn.ini mvqn.err mvqn.msg; do cp "$suite/$f" "$dir/c/"; done
# Lines of prose, 60 to 80 letters, to the size asked.
awk -v n="$mib" 'BEGIN { srand(7); line = ""; for (i = 0; i < 80; i++) line = line sprintf("%c", 97 + i % 26);
    total = n * 1048576; while (total > 0) { l = 60 + int(rand() * 21); printf "%s\r\n", substr(line, 1, l); total -= l + 2 } }' \
    > "$dir/c/TEXT.TMP"
"$mkfs" -C -F 16 -s 64 "$dir/c.img" $((mib * 1024 + 65536)) >/dev/null
MTOOLS_SKIP_CHECK=1 mcopy -i "$dir/c.img" "$dir"/c/* ::
echo "key Ctrl+Q" > "$dir/quit"

run() {  # $1 = what C: is; prints the best of three, in seconds
    best=""
    for i in 1 2 3; do
        t0=$(date +%s.%N)
        (cd "$dir/out" && PC_HOST=headless PC_SCRIPT="$dir/quit" PC_DRIVES="C=$1" "$suite/mvqn" "" TEXT.TMP) \
            >/dev/null 2>&1 || true
        t1=$(date +%s.%N)
        best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
    done
    echo "$best"
}

image=$(run "$dir/c.img")
directory=$(run "$dir/c")
awk -v i="$image" -v d="$directory" -v n="$mib" \
    'BEGIN { printf "editor opened on %d MiB and closed: image %.3f s, directory %.3f s, ratio %.2f\n", n, i, d, i / d }'
