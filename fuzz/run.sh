#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS seconds
# (60 by default), starting from seeds that this script writes. Fails on the
# first crash, leak, hang or undefined behaviour.
#   fuzz/run.sh [SECONDS]
set -eu
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-fuzz
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHDRVUE_FUZZ=ON -DHDRVUE_TESTS=OFF >/dev/null
cmake --build "$build" --parallel --target table_fuzz index_fuzz

seeds=$build/seeds
mkdir -p "$seeds/table" "$seeds/index" "$build/corpus/table" "$build/corpus/index"
sh "$top/samples/make_samples.sh" "$seeds"
cp "$seeds/orders.dbf" "$seeds/table/orders"
# An index input starts with the length of the file name that follows.
{ printf '\012orders.ntx'; cat "$seeds/orders.ntx"; } > "$seeds/index/orders"
printf '\003\131\003\007\322\004\000\000\042\000\001\000' > "$seeds/table/bare"
printf '\203\162\014\037\377\377\377\377\377\377\377\377' > "$seeds/table/extremes"
printf '\000%024d' 0 | tr 0 ' ' > "$seeds/index/spaces"

for target in table index; do
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/corpus/$target" "$seeds/$target"
done
