#!/usr/bin/env bash
# Times options I, D and B (and U, a line filter that needs no copy) on a
# large corpus given as a pipe (`cat corpus | zev X - out`, which copies the
# pipe into an unnamed temporary file first, except for U) and as the file
# itself (`zev X corpus out`), interleaved, with zev's peak resident memory;
# prints medians side by side.
#
#   bench/pipes.sh [--size MIB] [--runs N] [--only LETTERS]
#
# The corpus is bench/run's main corpus (bench/corpus/, made when missing);
# the copies go to $TMPDIR (default /tmp), the outputs next to the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
size=256
runs=5
only=IDBU
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/pipes.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

echo "Building release zev and the benchmark helpers..." >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEV_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target zev zev_make_corpus zev_time_run >/dev/null
zev=$root/build-bench/zev
timer=$root/build-bench/zev_time_run
dir=$root/bench/corpus
mkdir -p "$dir"
corpus=$dir/main-$size.txt
if [ ! -s "$corpus" ] || [ "$root/build-bench/zev_make_corpus" -nt "$corpus" ]; then
  echo "Making the main corpus of $size MiB..." >&2
  "$root/build-bench/zev_make_corpus" main "$size" "$corpus.part" && mv "$corpus.part" "$corpus"
fi
out=$dir/pipes-out.txt
tmp=${TMPDIR:-/tmp}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

printf '| Option | file s | pipe s | pipe/file | file peak RSS | pipe peak RSS |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for (( k = 0; k < ${#only}; k++ )); do
  letter=${only:k:1}
  file_t=() pipe_t=() file_m=() pipe_m=()
  for (( r = 0; r <= runs; r++ )); do  # run 0 warms up
    read -r ft fm fx < <("$timer" -- "$zev" "$letter" "$corpus" "$out")
    read -r pt pm px < <("$timer" -- sh -c 'cat "$1" | "$2" "$3" - "$4"' sh "$corpus" "$zev" \
      "$letter" "$out")
    if [ "$fx" != 0 ] || [ "$px" != 0 ]; then
      echo "bench/pipes.sh: $letter ended with $fx (file) and $px (pipe)" >&2; exit 1
    fi
    [ "$r" -eq 0 ] && continue
    file_t+=("$ft") pipe_t+=("$pt") file_m+=("$fm") pipe_m+=("$pm")
  done
  ft=$(printf '%s\n' "${file_t[@]}" | median)
  pt=$(printf '%s\n' "${pipe_t[@]}" | median)
  fm=$(printf '%s\n' "${file_m[@]}" | median)
  pm=$(printf '%s\n' "${pipe_m[@]}" | median)
  awk -v l="$letter" -v ft="$ft" -v pt="$pt" -v fm="$fm" -v pm="$pm" 'BEGIN {
    printf "| %s | %.3f | %.3f | %.2f | %.2f MiB | %.2f MiB |\n", l, ft, pt, pt / ft, fm / 1024, pm / 1024 }'
done
rm -f "$out"
echo
echo "Corpus $size MiB ($corpus), $runs runs after a warm-up, medians; copies in $tmp" \
  "($(df -PT "$tmp" | awk 'NR == 2 {print $2}')); $(nproc) cores; $(date -u +%Y-%m-%d)."
