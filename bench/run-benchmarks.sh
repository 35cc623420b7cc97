#!/usr/bin/env bash
# Runs the benchmarks built in the given build directory and repeats their
# figures ("name = value" lines) together at the end.
#   bench/run-benchmarks.sh <build-dir>
# PostgreSQL runs only when TARVIK_PG_PORT names a server (./tarvik bench
# starts one).
set -uo pipefail
BUILD=${1:?usage: run-benchmarks.sh <build-dir>}
BIN="$BUILD/bin"
OUT=$(mktemp /tmp/tarvik-bench.XXXXXX)
trap 'rm -f "$OUT"' EXIT
status=0

run() {
  echo "== $*"
  if ! "$@" 2>&1 | tee -a "$OUT"; then
    echo "FAILED: $*"
    status=1
  fi
  echo
}

for b in bench_receipts bench_writers bench_startup bench_bom bench_money bench_orders bench_deliveries bench_stock_query; do
  if [ ! -x "$BIN/$b" ]; then
    echo "$b is not built in $BIN"
    exit 1
  fi
done

run "$BIN/bench_receipts" --backend sqlite
run "$BIN/bench_bom" --backend sqlite
run "$BIN/bench_money" --backend sqlite
run "$BIN/bench_orders" --backend sqlite
run "$BIN/bench_deliveries" --backend sqlite
run "$BIN/bench_stock_query" --backend sqlite
if [ -n "${TARVIK_PG_PORT:-}" ]; then
  run "$BIN/bench_receipts" --backend postgresql
  run "$BIN/bench_bom" --backend postgresql
  run "$BIN/bench_writers" --backend postgresql
  run "$BIN/bench_money" --backend postgresql
  run "$BIN/bench_orders" --backend postgresql
  run "$BIN/bench_deliveries" --backend postgresql
  run "$BIN/bench_stock_query" --backend postgresql
  run "$BIN/bench_money" --writers
else
  echo "== PostgreSQL skipped (TARVIK_PG_PORT unset)"
  echo
fi
QT_QPA_PLATFORM=offscreen run "$BIN/bench_startup"

echo "== figures"
grep -E '^[A-Za-z0-9_]+ = ' "$OUT" || true
exit $status
