#!/usr/bin/env bash
# Measures hdrvue's release binary for amd64 (linked against musl,
# static-pie and hardened, as tools/release.sh builds it with
# cmake/musl/x86_64-linux-musl.cmake) against its floor, a static C program
# linked against musl that prints the same report (bench/floor.c), and
# against `dbview -i -o` (Debian's dbview); beside them, in the same runs,
# the same hdrvue linked against glibc, static-pie (-DHDRVUE_STATIC=ON
# -DHDRVUE_HARDEN=ON, the release before musl). It prints the figures of
# each and the release's against its bounds; it does not fail on them.
# bench/FIGURES keeps what it printed on one machine.
#   bench/run.sh [RUNS]        (RUNS interleaved rounds per wall-time figure, 400 by default)
set -euo pipefail
runs=${1:-400}
for tool in cmake gcc musl-gcc valgrind strace python3 dbview /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "bench: $tool is missing (apt-get install cmake g++ musl-tools valgrind strace python3 dbview time)" >&2
    exit 1
  }
done
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$top/build-bench-musl" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  "-DCMAKE_TOOLCHAIN_FILE=$top/cmake/musl/x86_64-linux-musl.cmake" >/dev/null
cmake --build "$top/build-bench-musl" --parallel --target hdrvue >/dev/null
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DHDRVUE_STATIC=ON \
  -DHDRVUE_HARDEN=ON >/dev/null
cmake --build "$top/build-bench" --parallel --target hdrvue >/dev/null
release=$top/build-bench-musl/hdrvue
glibc=$top/build-bench/hdrvue
musl-gcc -O2 -static -o "$work/floor" "$top/bench/floor.c"
floor=$work/floor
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
  for program in "$release" "$glibc"; do
    if ! cmp -s <(setsid "$program" "$table" </dev/null) <(setsid "$floor" "$table" </dev/null); then
      echo "bench: the floor program and $program disagree on $table" >&2
      exit 1
    fi
  done
done

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}
peak_kib() {  # the median of 21 runs
  for _ in $(seq 21); do /usr/bin/time -f %M "$@" </dev/null 2>&1 >/dev/null | tail -1; done |
    sort -n | sed -n 11p
}
bytes_read() {
  strace -f -e trace=read,pread64,readv,preadv -o "$work/strace" "$@" </dev/null >/dev/null 2>&1
  awk -F'= ' '/^[0-9]+ +(read|pread64|readv|preadv)\(3,/ { sum += $NF } END { print sum + 0 }' "$work/strace"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Each figure for the four side by side; the wall times of one table come
# from one interleaved run of all four.
printf '%-34s %12s %12s %12s %12s\n' measure "release" "glibc spie" "musl floor" "dbview -i -o"
row() { printf '%-34s %12s %12s %12s %12s\n' "$@"; }
declare -A figure
for name in small wide; do
  table=${!name}
  read -r a b c d < <("$work/abtime" "$runs" -- "$release" "$table" -- "$glibc" "$table" \
    -- "$floor" "$table" -- "$dbview" -i -o "$table")
  row "wall us, median ($name)" "$a" "$b" "$c" "$d"
  figure[wall_$name]="$a $b $c $d"
done
for name in small wide; do
  table=${!name}
  a=$(instructions "$release" "$table")
  b=$(instructions "$glibc" "$table")
  c=$(instructions "$floor" "$table")
  row "instructions ($name)" "$a" "$b" "$c" -
  figure[instructions_$name]="$a $b $c"
done
a=$(peak_kib "$release" "$small")
b=$(peak_kib "$glibc" "$small")
c=$(peak_kib "$floor" "$small")
d=$(peak_kib "$dbview" -i -o "$small")
row "peak RSS KiB, median of 21" "$a" "$b" "$c" "$d"
figure[peak]="$a $b $c $d"
for name in small wide huge; do
  table=${!name}
  a=$(bytes_read "$release" "$table")
  row "bytes read from the file ($name)" "$a" "$(bytes_read "$glibc" "$table")" - -
  figure[read_$name]=$a
done

# The release against its bounds.
echo
printf '%-44s %10s %10s %8s\n' "the release binary" value target ""
bound() {  # WHAT VALUE TARGET OK
  printf '%-44s %10s %10s %8s\n' "$1" "$2" "$3" "$(if [ "$4" = 1 ]; then echo ok; else echo OVER; fi)"
}
within() { awk -v v="$1" -v most="$2" 'BEGIN { print (v <= most) ? 1 : 0 }'; }
for name in small wide; do
  read -r a b c d <<< "${figure[wall_$name]}"
  r=$(ratio "$a" "$c")
  bound "wall vs musl floor ($name)" "$r" "<=1.50" "$(within "$r" 1.50)"
  r=$(ratio "$a" "$d")
  bound "wall vs dbview -i -o ($name)" "$r" "<=0.65" "$(within "$r" 0.65)"
done
for name in small wide; do
  read -r a b c <<< "${figure[instructions_$name]}"
  r=$(ratio "$a" "$c")
  bound "instructions vs musl floor ($name)" "$r" "<=1.80" "$(within "$r" 1.80)"
done
read -r a b c d <<< "${figure[peak]}"
bound "peak RSS KiB over the musl floor's" "$((a - c))" "<=64" "$(within "$((a - c))" 64)"
read -r a b < <("$work/abtime" "$runs" -- "$release" "$huge" -- "$release" "$small")
r=$(ratio "$a" "$b")
bound "wall, 4 GiB sparse table vs small" "$r" "<=1.05" "$(within "$r" 1.05)"
for name in small wide huge; do
  a=${figure[read_$name]}
  bound "bytes read from the file ($name)" "$a" "<=69632" "$(within "$a" 69632)"
done
