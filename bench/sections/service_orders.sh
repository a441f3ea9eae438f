# The service order list's search with 100 000 orders (bench/service_orders), against
# the same statement through psql. Runs after bench_demo_load (database bench_demo).
bench_extra_service_orders() {
  local exe="$BUILD/bench/service_orders/bench_ordem_servico" runs=5 i
  echo "bench: service order list search against psql"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  local sqlfile out ours=() theirs=() sorts=() scrolls=() rows=""
  sqlfile=$(mktemp)
  # A first run warms the server's cache and writes the statement.
  "$exe" "$(conninfo bench_demo)" "$sqlfile" 1 >/dev/null
  for i in $(seq $runs); do
    out=$("$exe" "$(conninfo bench_demo)" "$sqlfile" 1)
    ours+=("$(echo "$out" | awk '/^filtro_ms/ {print $2}')")
    sorts+=("$(echo "$out" | awk '/^ordena_ms/ {print $2}')")
    scrolls+=("$(echo "$out" | awk '/^rola_ms/ {print $2}')")
    rows=$(echo "$out" | awk '/^rows/ {print $2}')
    theirs+=("$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$sqlfile" \
                 | awk '/^Time:/ {t = $2} END {print t}')")
  done
  rm -f "$sqlfile"
  local ot pt st rt ratio
  ot=$(printf '%s\n' "${ours[@]}" | median)
  pt=$(printf '%s\n' "${theirs[@]}" | median)
  st=$(printf '%s\n' "${sorts[@]}" | median)
  rt=$(printf '%s\n' "${scrolls[@]}" | median)
  ratio=$(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}')
  sections+=("## Service order list: search with 100 000 orders

\`bench/service_orders/bench_ordem_servico\` opens the list window offscreen on
\`bench_demo\` (100 000 orders), checks all five situations, chooses every company
and four years of opening dates, and times \"&Localizar\" (\`B_FiltroClick\`: value
list, statement, all rows read, grid painted). psql runs the same statement with the
same value list and the parameters as literals (\`\\timing\`, rows to /dev/null).
Median of $runs runs each, in milliseconds; $rows rows listed.

| | ms |
|---|---|
| psql | $pt |
| list window | $ot |
| ratio (goal ≤ 1.5) | $ratio |
| title-click sort of the listed rows | $st |
| scroll to the last row | $rt |
")
}
