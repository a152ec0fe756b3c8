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
  -DHDRVUE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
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
# Tables whose language driver mark (header byte 29) names a code page, with
# names outside ASCII: CP1255 with its direction marks, Korean with a Hangul
# filler, Shift-JIS with a pair cut at the tenth byte, UTF-8 under CP1252.
python3 - "$seeds/table" <<'PY'
import sys
for mark, name in [(0x7D, b"\xf9\xfd\xed\xfe"), (0x4E, b"A\xa4\xd4\xc0\xcc"),
                   (0x13, b"\x95\x5c\xb1ABCDEF\x81"), (0x57, b"CAF\xc3\x89")]:
    header = bytearray(65)
    header[0:12] = bytes([3, 89, 3, 7, 0, 0, 0, 0, 65, 0, 1, 0])
    header[29] = mark
    header[32:32 + len(name)] = name
    header[43] = ord("C")
    header[48] = 10
    header[64] = 0x0D
    open(f"{sys.argv[1]}/mark{mark:02x}", "wb").write(bytes(header))
PY

for target in table index; do
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/corpus/$target" "$seeds/$target"
done
