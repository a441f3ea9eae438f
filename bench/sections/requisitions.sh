# The requisition list's statement on the large demo (bench/requisitions), against
# the same statement through psql, and how it grows with the stock history. Runs
# after bench_demo_load (database bench_demo: 100 000 orders, 10 movements of
# stock history per order); the same demo without that history is loaded for the
# comparison and dropped again.
req_bench_run() { # DB RUNS -> "ours_ms psql_ms rows itens movimentos empresa"
  local exe=$1 db=$2 runs=$3 sqlfile out i ours=() theirs=() rows itens mov emp
  sqlfile=$(mktemp)
  "$exe" "$(conninfo "$db")" "$sqlfile" 1 >/dev/null # warms the cache, writes the statement
  for i in $(seq "$runs"); do
    out=$("$exe" "$(conninfo "$db")" "$sqlfile" 2)
    ours+=("$(echo "$out" | awk '/^lista_ms/ {t = $2} END {print t}')")
    theirs+=("$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d "$db" -f "$sqlfile" \
                 | awk '/^Time:/ {t = $2} END {print t}')")
  done
  rows=$(echo "$out" | awk '/^rows/ {print $2}')
  itens=$(echo "$out" | awk '/^itens/ {print $2}')
  mov=$(echo "$out" | awk '/^movimentos/ {print $2}')
  emp=$(echo "$out" | awk '/^empresa/ {print $2}')
  rm -f "$sqlfile"
  echo "$(printf '%s\n' "${ours[@]}" | median) $(printf '%s\n' "${theirs[@]}" | median) $rows $itens $mov $emp"
}

bench_extra_requisitions() {
  local exe="$BUILD/bench/requisitions/bench_requisicoes" runs=5
  echo "bench: requisition list against psql, with and without the stock history"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  local a b ratio growth
  "$DB" load bench_req_curto >/dev/null
  "$ROOT/db/demo/load" bench_req_curto --orders 100000 --historico 0
  "$DB" psql -q -d bench_req_curto -c "VACUUM ANALYZE" >/dev/null
  a=($(req_bench_run "$exe" bench_req_curto $runs))
  "$DB" psql -q -d postgres -c "DROP DATABASE bench_req_curto" >/dev/null
  b=($(req_bench_run "$exe" bench_demo $runs))
  ratio=$(awk -v x="${b[0]}" -v y="${b[1]}" 'BEGIN {printf "%.2f", x / y}')
  growth=$(awk -v x="${b[0]}" -v y="${a[0]}" 'BEGIN {printf "%.2f", x / y}')
  local vezes
  vezes=$(awk -v x="${b[4]}" -v y="${a[4]}" 'BEGIN {printf "%.1f", x / y}')
  sections+=("## Requisition list: the last 60 days of the busiest company

\`bench/requisitions/bench_requisicoes\` runs the list's statement (the materials
view of \`TF_Requisicao_Novo\`, as \"&Localiza\" opens it: three branches, every
situation, every movement type, \`CUSTO_TOTAL\` asking \`VEXOR_MAT.CUSTO_MEDIO\`
once per item) through \`Query\` for company ${a[5]} and the last 60 days, and reads
every cell once; psql runs the same statement with the parameters as literals
(\`\\timing\`, rows to /dev/null). Each is timed on its second run in a new
session (the first reads the catalog). Median of $runs runs each, in milliseconds. The
average cost answers from the kept daily figures (\`vexor_mat.custo_medio_dia\`),
so the time should not follow the stock history: the first database is the same
100 000-order demo without the generated history (\`--historico 0\`), bench_demo
has ${vezes} times its stock movements.

| database | stock movements | requisitions listed | their items | psql ms | Query ms | ratio (goal ≤ 1.3) |
|---|---|---|---|---|---|---|
| without history | ${a[4]} | ${a[2]} | ${a[3]} | ${a[1]} | ${a[0]} | $(awk -v x="${a[0]}" -v y="${a[1]}" 'BEGIN {printf "%.2f", x / y}') |
| bench_demo | ${b[4]} | ${b[2]} | ${b[3]} | ${b[1]} | ${b[0]} | $ratio |

Query time with ${vezes} times the stock history: ${growth} times.
")
}
