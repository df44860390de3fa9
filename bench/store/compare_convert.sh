#!/bin/sh
# Times the reduction of one 4000 x 3000 camera-like JPEG by the store's photo reduction and
# by ImageMagick's convert with the same bound and quality. The two figures are not timed the
# same way: the store's is the reduction alone, in a running process, from bytes in memory to
# bytes in memory; convert's is the wall time of a whole convert process per run (start-up,
# reading and writing the files included). The output says so beside each figure.
# Usage: bench/store/compare_convert.sh [release build folder, default build/store-rel]
set -eu
build=${1:-build/store-rel}
bench="$build/bench/store/bench_store"
runs=10
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -seed 17 -size 4000x3000 plasma:fractal -attenuate 0.4 +noise Gaussian -quality 92 "$work/photo.jpg"
echo "photo: $(identify -format '%wx%h, %b' "$work/photo.jpg")"

echo "== store photo reduction (in-process: the reduction alone, memory to memory, no process start)"
QT_QPA_PLATFORM=offscreen HULLMARK_BENCH_PHOTO="$work/photo.jpg" "$bench" \
    --benchmark_filter=reducePhoto --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true

echo "== convert -resize '1920x1080>' -quality 85 (whole process per run: start-up and file I/O included)"
start=$(date +%s%N)
i=0
while [ $i -lt $runs ]; do
    convert "$work/photo.jpg" -resize '1920x1080>' -quality 85 "$work/convert.jpg"
    i=$((i + 1))
done
end=$(date +%s%N)
echo "convert mean: $(( (end - start) / runs / 1000000 )) ms per process ($(identify -format '%wx%h, %b' "$work/convert.jpg"))"
echo "note: convert's mean includes its process start and file I/O, the store's figure neither;"
echo "      convert's figure is thus an upper bound of its reduction alone."
