#!/bin/sh
# Times the reduction of one 4000 x 3000 camera-like JPEG by the store's photo reduction and
# by ImageMagick's convert with the same bound and quality.
# Usage: bench/store/compare_convert.sh [release build folder, default build/store-rel]
set -eu
build=${1:-build/store-rel}
bench="$build/bench/store/bench_store"
runs=10
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -seed 17 -size 4000x3000 plasma:fractal -attenuate 0.4 +noise Gaussian -quality 92 "$work/photo.jpg"
echo "photo: $(identify -format '%wx%h, %b' "$work/photo.jpg")"

echo "== store photo reduction"
QT_QPA_PLATFORM=offscreen HULLMARK_BENCH_PHOTO="$work/photo.jpg" "$bench" \
    --benchmark_filter=reducePhoto --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true

echo "== convert -resize '1920x1080>' -quality 85"
start=$(date +%s%N)
i=0
while [ $i -lt $runs ]; do
    convert "$work/photo.jpg" -resize '1920x1080>' -quality 85 "$work/convert.jpg"
    i=$((i + 1))
done
end=$(date +%s%N)
echo "convert mean: $(( (end - start) / runs / 1000000 )) ms ($(identify -format '%wx%h, %b' "$work/convert.jpg"))"
