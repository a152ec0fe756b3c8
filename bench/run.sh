#!/usr/bin/env bash
# Measures hdrvue, built as tools/release.sh builds it (static, hardened:
# static-pie where the C library links one), against `dbview -i -o`
# (Debian's dbview) and against a static C program that prints the same
# report (bench/floor.c), and prints each ratio. It prints figures; it does
# not fail on them. bench/FIGURES keeps what it printed on one machine.
#   bench/run.sh [RUNS]        (RUNS interleaved pairs per wall-time figure, 400 by default)
set -euo pipefail
runs=${1:-400}
for tool in cmake gcc valgrind strace python3 dbview /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "bench: $tool is missing (apt-get install cmake g++ valgrind strace python3 dbview time)" >&2
    exit 1
  }
done
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHDRVUE_STATIC=ON \
  -DHDRVUE_HARDEN=ON >/dev/null
cmake --build "$build" --parallel --target hdrvue >/dev/null
hdrvue=$build/hdrvue
gcc -O2 -static -o "$work/floor" "$top/bench/floor.c"
gcc -O2 -o "$work/abtime" "$top/bench/abtime.c"
dbview=$(command -v dbview)

# The tables: the shipped sample, one with 255 fields, and a 4 GiB sparse
# table with the sample's header.
sh "$top/samples/make_samples.sh" "$work"
small=$work/orders.dbf
wide=$work/wide.dbf
python3 - "$wide" <<'PY'
import struct, sys
n = 255
header = bytearray(32 * n + 33)
header[0:12] = struct.pack('<BBBBIHH', 3, 124, 3, 7, 1000, len(header), 1 + 10 * n)
for k in range(1, n + 1):
    d = 32 * k
    header[d:d + 10] = ('F%d' % k).encode().ljust(10, b'\0')
    header[d + 11] = ord('C')
    header[d + 16] = 10
header[-1] = 0x0D
open(sys.argv[1], 'wb').write(bytes(header))
PY
huge=$work/huge.dbf
cp "$small" "$huge"
truncate -s 4G "$huge"

for table in "$small" "$wide"; do
  if ! cmp -s <(setsid "$hdrvue" "$table" </dev/null) <(setsid "$work/floor" "$table" </dev/null); then
    echo "bench: the floor program and hdrvue disagree on $table" >&2
    exit 1
  fi
done

ratio() { "$work/abtime" "$runs" -- "$@"; }
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}
peak_kib() {  # the median of 21 runs
  for _ in $(seq 21); do /usr/bin/time -f %M "$@" </dev/null 2>&1 >/dev/null | tail -1; done |
    sort -n | sed -n 11p
}
bytes_read() {
  strace -f -e trace=read,pread64 -o "$work/strace" "$@" </dev/null >/dev/null 2>&1
  awk -F'= ' '/^[0-9]+ +(read|pread64)\(3,/ { sum += $NF } END { print sum + 0 }' "$work/strace"
}

printf '%-52s %10s %10s %8s %8s\n' measure hdrvue other ratio target
show() { printf '%-52s %10s %10s %8s %8s\n' "$@"; }

for name in small wide; do
  table=${!name}
  read -r a b r < <(ratio "$hdrvue" "$table" -- "$dbview" -i -o "$table")
  show "wall us vs dbview -i -o ($name)" "$a" "$b" "$r" "<=0.85"
  read -r a b r < <(ratio "$hdrvue" "$table" -- "$work/floor" "$table")
  show "wall us vs static C floor ($name)" "$a" "$b" "$r" "<=1.10"
done
read -r a b r < <(ratio "$hdrvue" "$huge" -- "$hdrvue" "$small")
show "wall us, 4 GiB sparse table vs small" "$a" "$b" "$r" "<=1.05"

for name in small wide; do
  table=${!name}
  a=$(instructions "$hdrvue" "$table")
  b=$(instructions "$work/floor" "$table")
  show "instructions vs static C floor ($name)" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')" "<=1.25"
done

a=$(peak_kib "$hdrvue" "$small")
b=$(peak_kib "$dbview" -i -o "$small")
show "peak RSS KiB vs dbview -i -o" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')" "<=640 KiB"

for name in small wide huge; do
  table=${!name}
  show "bytes read from the file ($name)" "$(bytes_read "$hdrvue" "$table")" "-" "-" "<=69632"
done
