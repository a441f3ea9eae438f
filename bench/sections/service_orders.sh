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
  # lista_anterior.sql: the joins at every search), with the same session setting.
  # On a shared machine the figures scale with its load; the section says what it was.
  local carga
  carga=$(cut -d' ' -f1-3 /proc/loadavg)
  local plan antes antesfile old_ms=()
  plan=$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$sqlfile.explain")
  antesfile=$(mktemp)
  { echo "INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');"
    echo "SET work_mem = '256MB';"
    echo "EXPLAIN (ANALYZE, BUFFERS)"; cat "$ROOT/bench/service_orders/lista_anterior.sql"; } > "$antesfile"
  antes=$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$antesfile")
  { echo "INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');"
    echo "SET work_mem = '256MB';"
    echo '\o /dev/null'; echo '\timing on'; cat "$ROOT/bench/service_orders/lista_anterior.sql"; } > "$antesfile"
  for i in 1 2 3; do
    old_ms+=("$(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$antesfile" \
                 | awk '/^Time:/ {t = $2} END {print t}')")
  done
  # The same searches again in one session, as a user repeats them in the open window:
  # one process (one connection) and one psql session, six searches each, the first left
  # out (it is one of the runs above).
  local again_ours=() again_theirs=() againfile
  out=$("$exe" "$(conninfo bench_demo)" "$sqlfile.again" $((runs + 1)))
  mapfile -t again_ours < <(echo "$out" | awk '/^filtro_ms/ {print $2}' | tail -n +2)
  againfile=$(mktemp)
  { sed -n '1,4p' "$sqlfile"; for i in $(seq $((runs + 1))); do sed -n '5,$p' "$sqlfile"; done; } > "$againfile"
  mapfile -t again_theirs < <(psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$againfile" \
                                | awk '/^Time:/ {print $2}' | tail -n +2)
  rm -f "$sqlfile" "$sqlfile.explain" "$sqlfile.again" "$sqlfile.again.explain" "$antesfile" "$againfile"
  local ot pt dt st rt ratio
  ot=$(printf '%s\n' "${ours[@]}" | median)
  pt=$(printf '%s\n' "${theirs[@]}" | median)
  dt=$(printf '%s\n' "${days[@]}" | median)
  st=$(printf '%s\n' "${sorts[@]}" | median)
  rt=$(printf '%s\n' "${scrolls[@]}" | median)
  ratio=$(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}')
  local aot apt aratio
  aot=$(printf '%s\n' "${again_ours[@]}" | median)
  apt=$(printf '%s\n' "${again_theirs[@]}" | median)
  aratio=$(awk -v a="$aot" -v b="$apt" 'BEGIN {printf "%.2f", a / b}')
  # "actual time=A..B" of the first plan line matching a pattern: B, the node's total.
  node_ms() { awk -v re="$1" '$0 ~ re {match($0, /actual time=[0-9.]+\.\.[0-9.]+/); s = substr($0, RSTART + 12, RLENGTH - 12); sub(/.*\.\./, "", s); print s; exit}'; }
  local exec_ms plan_ms top_line old_exec old_plan old_psql old_scan old_joins old_sort old_sort_line
  exec_ms=$(echo "$plan" | awk '/Execution Time:/ {print $3}')
  plan_ms=$(echo "$plan" | awk '/Planning Time:/ {print $3}')
  top_line=$(echo "$plan" | awk 'NR == 3 {sub(/^ +/, ""); sub(/  \(cost.*/, ""); print; exit}')
  old_psql=$(printf '%s\n' "${old_ms[@]}" | median)
  old_exec=$(echo "$antes" | awk '/Execution Time:/ {print $3}')
  old_plan=$(echo "$antes" | awk '/Planning Time:/ {print $3}')
  old_scan=$(echo "$antes" | node_ms 'Seq Scan on ordem_servico os')
  old_joins=$(echo "$antes" | node_ms 'Hash (Left )?Join')
  old_sort=$(echo "$antes" | node_ms '^ *Sort ')
  old_sort_line=$(echo "$antes" | awk '/Sort Method:/ {sub(/^ +/, ""); print; exit}')
  sections+=("## Service order list: search with 100 000 orders

\`bench/service_orders/bench_ordem_servico\` opens the list window offscreen on
\`bench_demo\` (100 000 orders), checks all five situations, chooses every company
and four years of opening dates, and times \"&Localizar\" (\`B_FiltroClick\`: value
list, statement, all rows read, grid painted). psql runs the same statement with the
same value list, the same session setting and the parameters as literals (\`\\timing\`,
rows to /dev/null). Then the 30-day search (every situation and company). Each run is
the first search of a new process and a new server session; median of $runs runs each,
in milliseconds. Then the same search $runs times more in one window and one session (and
in one psql session), as a user searches again: median. Load average at the end of the
runs: $carga.

| | ms |
|---|---|
| psql, four years ($rows rows), first of a session | $pt |
| list window, four years, first of a session (goal ≤ 600) | $ot |
| ratio (goal ≤ 1.2) | $ratio |
| psql, four years, again in the session | $apt |
| list window, four years, again in the session (goal ≤ 600) | $aot |
| ratio (goal ≤ 1.2) | $aratio |
| list window, last 30 days ($rows30 rows; goal < 100) | $dt |
| title-click sort of the listed rows | $st |
| scroll to the last row | $rt |

Where the time went, from \`EXPLAIN (ANALYZE, BUFFERS)\` of this run on the same data
(node times include the instrumentation, so they are higher than the plain run).

Before (\`bench/service_orders/lista_anterior.sql\`: the order table joined at every
search with the fifteen tables the list shows texts of, outer joins where a code is
optional, and the labour summary; psql $old_psql ms): planning $old_plan ms, execution
$old_exec ms, of which

- the scan of the orders with the situation computed per row: $old_scan ms;
- the hash joins stacked on it, each probed by every order, with the
  stop-time texts, the situation and the labour time formatted per row: up to
  $old_joins ms;
- the sort of the wide rows by number (\`$old_sort_line\`): up to $old_sort ms.

After: every list row is kept in \`VEXOR_MAN.ORDEM_SERVICO_LISTA\` (view
\`VEXOR_MAN.V_ORDEM_SERVICO_LISTA\` is its one definition), recomputed by statement
triggers on the orders, their labour summary, their preventive plans and every table
the list shows a text of, each change taking the order's row lock first. The search
is one table: the date range and the situations filter it, the index on the order
number gives the order without a sort, the index on the opening date serves the daily
search. Now planning $plan_ms ms, execution $exec_ms ms (\`$top_line\`).
")
}
