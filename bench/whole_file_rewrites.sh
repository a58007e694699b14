#!/usr/bin/env bash
# Times options A, E, P, B and G on a large text file next to the sed, tr,
# awk and fold commands a user would reach for instead, with the peak memory
# of each. Usage: bench/whole_file_rewrites.sh [size in MiB, default 256]
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-256}
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
zev=$PWD/build-release/zev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Prose-like lines of 0 to about 120 characters, some indented, CR LF ends.
python3 - "$mib" <<'PY'
import random, sys
random.seed(1)
words = [w for w in "the quick brown fox jumps over a lazy dog while seven tired "
         "engineers measure every byte of output twice".split()]
target = int(sys.argv[1]) << 20
lines = []
for _ in range(20000):
    n = random.randint(0, 20)
    indent = " " * random.choice([0, 0, 0, 2, 4, 8]) + random.choice(["", "", "\t"])
    lines.append(indent + " ".join(random.choice(words) for _ in range(n)) + "\r\n")
block = "".join(lines).encode()
with open("in.txt", "wb") as f:
    written = 0
    while written < target:
        piece = block[: target - written]
        f.write(piece)
        written += len(piece)
PY
"$zev" G in.txt in.ws >/dev/null

measure() {  # label, then the command line; it writes out.txt
  local label=$1
  shift
  # Every command writes a new file: truncating the last run's output,
  # still being written back, would be timed too.
  rm -f out.txt
  sync
  /usr/bin/time -f "%e %M" -o time.txt bash -c "$*" >/dev/null 2>&1
  read -r seconds kib <time.txt
  printf '  %-44s %7.2f s %8.1f MiB/s %8d KiB\n' "$label" "$seconds" \
    "$(echo "$mib / $seconds" | bc -l)" "$kib"
}

echo "$mib MiB of text; wall time, throughput, peak resident memory"
echo "A (flush right to 80)"
measure "zev A" "echo 80 | $zev A in.txt out.txt"
measure "mawk printf %80s" "mawk '{sub(/\r\$/, \"\"); printf \"%80s\r\n\", \$0}' in.txt > out.txt"
echo "E (extend/chop to 60)"
measure "zev E" "echo 60 | $zev E in.txt out.txt"
measure "fold -s -w 60" "fold -s -w 60 in.txt > out.txt"
echo "P (pull left)"
measure "zev P" "$zev P in.txt out.txt"
measure "sed strip leading blanks/controls" "LC_ALL=C sed 's/^[[:space:][:cntrl:]]*//' in.txt > out.txt"
echo "B (strip high bits) on G's output"
measure "zev B" "$zev B in.ws out.txt"
measure "tr clear bit 7 | tr -d controls" "LC_ALL=C tr '\\200-\\377' '\\000-\\177' < in.ws | LC_ALL=C tr -d '\\000-\\011\\013\\014\\016-\\037' > out.txt"
echo "G (to WordStar)"
measure "zev G" "$zev G in.txt out.txt"
measure "tr one byte map (a lower bound)" "LC_ALL=C tr 'a-z' 'A-Z' < in.txt > out.txt"
measure "sed mark word ends" "LC_ALL=C sed 's/\\([^ ]\\) /\\1# /g' in.txt > out.txt"
