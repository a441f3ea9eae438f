# The service order list's search with 100 000 orders (bench/service_orders), against
# the same statement through psql, then the 30-day search of every morning and the plan
# of the big one. Runs after bench_demo_load (database bench_demo).
bench_extra_service_orders() {
  local exe="$BUILD/bench/service_orders/bench_ordem_servico" runs=5 i
  echo "bench: service order list search against psql"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  local sqlfile out ours=() theirs=() days=() sorts=() scrolls=() rows="" rows30=""
  sqlfile=$(mktemp)
  # A first run warms the server's cache and writes the statement.
  "$exe" "$(conninfo bench_demo)" "$sqlfile" 1 >/dev/null
  for i in $(seq $runs); do
    out=$("$exe" "$(conninfo bench_demo)" "$sqlfile" 1)
    ours+=("$(echo "$out" | awk '/^filtro_ms/ {print $2}')")
    days+=("$(echo "$out" | awk '/^filtro30_ms/ {print $2}')")
    sorts+=("$(echo "$out" | awk '/^ordena_ms/ {print $2}')")
    scrolls+=("$(echo "$out" | awk '/^rola_ms/ {print $2}')")
    rows=$(echo "$out" | awk '/^rows / {print $2}')
    rows30=$(echo "$out" | awk '/^rows30/ {print $2}')
    theirs+=("$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$sqlfile" \
                 | awk '/^Time:/ {t = $2} END {print t}')")
  done
  # The plan of today's statement and of the statement as it was (bench/service_orders/
  # lista_anterior.sql, with the server's default work_mem as the list then had).
  # On a shared machine the figures scale with its load; the section says what it was.
  local carga
  carga=$(cut -d' ' -f1-3 /proc/loadavg)
  local plan antes antesfile old_ms=()
  plan=$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$sqlfile.explain")
  antesfile=$(mktemp)
  { echo "INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');"
    echo "EXPLAIN (ANALYZE, BUFFERS)"; cat "$ROOT/bench/service_orders/lista_anterior.sql"; } > "$antesfile"
  antes=$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$antesfile")
  { echo "INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');"
    echo '\o /dev/null'; echo '\timing on'; cat "$ROOT/bench/service_orders/lista_anterior.sql"; } > "$antesfile"
  for i in 1 2 3; do
    old_ms+=("$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$antesfile" \
                 | awk '/^Time:/ {t = $2} END {print t}')")
  done
  rm -f "$sqlfile" "$sqlfile.explain" "$antesfile"
  local ot pt dt st rt ratio exec_ms sort_line
  ot=$(printf '%s\n' "${ours[@]}" | median)
  pt=$(printf '%s\n' "${theirs[@]}" | median)
  dt=$(printf '%s\n' "${days[@]}" | median)
  st=$(printf '%s\n' "${sorts[@]}" | median)
  rt=$(printf '%s\n' "${scrolls[@]}" | median)
  ratio=$(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}')
  exec_ms=$(echo "$plan" | awk '/Execution Time:/ {print $3}')
  sort_line=$(echo "$plan" | awk '/Sort Method:/ {sub(/^ +/, ""); print; exit}')
  local old_exec old_rows old_sorts old_psql
  old_psql=$(printf '%s\n' "${old_ms[@]}" | median)
  old_exec=$(echo "$antes" | awk '/Execution Time:/ {print $3}')
  old_rows=$(echo "$antes" | awk 'NR == 3 {match($0, /rows=[0-9]+ loops/); print substr($0, RSTART + 5, RLENGTH - 11); exit}')
  old_sorts=$(echo "$antes" | awk '/Sort Method:/ {sub(/^ +/, ""); printf "%s%s", sep, $0; sep = "; "}')
  # The nodes that cost most before: the per-row routines, the labour aggregate, the sorts.
  local old_semi old_agg
  old_semi=$(echo "$antes" | awk '/Hash Semi Join/ {match($0, /actual time=[0-9.]+\.\.[0-9.]+/); print substr($0, RSTART + 12, RLENGTH - 12); exit}')
  old_agg=$(echo "$antes" | awk '/GroupAggregate/ {match($0, /actual time=[0-9.]+\.\.[0-9.]+/); print substr($0, RSTART + 12, RLENGTH - 12); exit}')
  sections+=("## Service order list: search with 100 000 orders

\`bench/service_orders/bench_ordem_servico\` opens the list window offscreen on
\`bench_demo\` (100 000 orders), checks all five situations, chooses every company
and four years of opening dates, and times \"&Localizar\" (\`B_FiltroClick\`: value
list, statement, all rows read, grid painted). psql runs the same statement with the
same value list, the same session setting and the parameters as literals (\`\\timing\`,
rows to /dev/null). Then the 30-day search (every situation and company). Median of
$runs runs each, in milliseconds; load average at the end of the runs: $carga.

| | ms |
|---|---|
| psql, four years ($rows rows) | $pt |
| list window, four years (goal ≤ 600) | $ot |
| ratio (goal ≤ 1.2) | $ratio |
| list window, last 30 days ($rows30 rows; goal < 100) | $dt |
| title-click sort of the listed rows | $st |
| scroll to the last row | $rt |

Where the time went, from \`EXPLAIN (ANALYZE, BUFFERS)\` of this run on the same data.
Before (\`bench/service_orders/lista_anterior.sql\`: requester, action, safety, risk
and priority as inner joins, so only $old_rows rows; psql $old_psql ms): $old_exec ms of
execution, spent in

- \`VEXOR_MAN.SITUACAO_OS\` called twice per row (filter and column), each a
  primary-key read of the order the row already holds: the hash semi join on the
  situation: actual time $old_semi ms;
- \`CONCATENA_MAO_OBRA\` per row (a sub-select on the labour table) and the labour
  minutes summed by a \`GroupAggregate\` over every labour row (actual time $old_agg ms), joined
  by merge after a sort;
- \`SELECT DISTINCT\` sorting the wide rows on every column; the sorts: $old_sorts;
- row estimates off a hundredfold (\`CODIGO_EMPRESA = DECODE(...)\` and the situation
  test each taken as 0.5 % of the rows), so the planner chose nested loops.

After: the situation comes from the order's own columns
(\`VEXOR_MAN.SITUACAO_ORDEM\`, inlined SQL, with statistics on the expression) and
the chosen situations are read once as an array; the labour text and minutes come
from \`VEXOR_MAN.ORDEM_SERVICO_MAO_OBRA_RESUMO\`, kept by statement triggers on the
labour table; every join is on a key (a unique index says an order is generated once
per preventive plan), so no DISTINCT is needed; the dates are a range on the column
(no \`TRUNC\` per row) and the company test is \`(:EMPRESA = 0 OR CODIGO_EMPRESA =
:EMPRESA)\`; the stop-time texts use whole-minute integers; the list's read-only
transaction sets \`work_mem\` to 256 MB for its sort. Every join is a hash join
probed by the orders. Now $exec_ms ms of execution, ordered by \`$sort_line\`.
")
}
