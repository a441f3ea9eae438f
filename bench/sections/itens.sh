# The save of one requisition item with every check (bench/requisitions/
# bench_item_requisicao) on bench_demo, then on a copy whose measured material
# and warehouse get a million movements of their own. Each run rolls back.
itens_mede() { # DB RUNS -> "median slowest" of the runs after the first, and the chosen item on stderr
  local out
  out=$("$1" "$(conninfo "$2")" "$3" 2>&1 || true)
  echo "$out" | awk '/^material/' >&2
  echo "$out" | grep -v '^gravacao_ms\|^material' >&2 || true
  echo "$(echo "$out" | awk '/^gravacao_ms/ {print $2}' | tail -n +2 | median) \
$(echo "$out" | awk '/^gravacao_ms/ {print $2}' | tail -n +2 | sort -n | tail -1)"
}

bench_extra_itens() {
  local exe="$BUILD/bench/requisitions/bench_item_requisicao" runs=25 db=bench_itens
  echo "bench: requisition item save with its checks, with and without a million more movements of the item"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  bpsql() { psql -X -q -A -t -h "$SOCK" -p "$PORT" -U postgres -d "$1" -v ON_ERROR_STOP=1 -c "$2"; }
  local a b escolha mat alm mov1 mov2 t
  a=($(itens_mede "$exe" bench_demo $runs 2>/tmp/maint-bench-itens))
  escolha=$(head -1 /tmp/maint-bench-itens)
  read -r _ mat _ alm _ <<<"$escolha"
  mov1=$(bpsql bench_demo "SELECT count(*) FROM vexor_mat.conta_corrente_estoque")
  bpsql postgres "DROP DATABASE IF EXISTS $db" >/dev/null
  bpsql postgres "CREATE DATABASE $db TEMPLATE bench_demo" >/dev/null
  t=$(date +%s)
  # Mostly entries, so the item keeps stock; issues without a cost object, so the
  # quota keeps its balance.
  bpsql $db "INSERT INTO vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao,
                 especie, quantidade, valor_unitario)
             SELECT $mat, $alm, date_trunc('day', localtimestamp(0)) - make_interval(days => (g / 7 % 3650)::int)
                      + make_interval(mins => (g % 600)::int),
                    CASE WHEN g % 3 <> 0 THEN 'E' ELSE 'S' END, CASE WHEN g % 3 <> 0 THEN 'NFE' ELSE 'REQ' END,
                    1 + g % 4, CASE WHEN g % 3 <> 0 THEN 10 + g % 7 ELSE 0 END
               FROM generate_series(1, 1000000) g;
             ANALYZE vexor_mat.conta_corrente_estoque, vexor_mat.saldo_estoque_mes, vexor_mat.saldo_estoque_dia" >/dev/null
  t=$(( $(date +%s) - t ))
  mov2=$(bpsql $db "SELECT count(*) FROM vexor_mat.conta_corrente_estoque")
  b=($(itens_mede "$exe" $db $runs 2>/dev/null))
  bpsql postgres "DROP DATABASE IF EXISTS $db" >/dev/null
  sections+=("## Requisition item: the save with every check

\`bench/requisitions/bench_item_requisicao\` saves one item as the item window does:
the item checks in their order (unit conversion, the approver's own approval, cost
object right, value, warehouse, available stock, block, account, quota, material
type, allowed accounts), then the stock row and the quota row locked and the stock
and quota checked again, then the item written (its reservation follows by
trigger). About twenty statements, each one server round trip. Timed from the
first check to the written item; the requisition, the user's employee row and
group rights it needs are added in the same transaction beforehand, untimed, and
everything is rolled back. The item: $escolha (a quota-controlled
material when the demo has one). The second database is a copy of bench_demo
whose item gets a million movements of its own over ten years (added in ${t} s).
Median and slowest of $((runs - 1)) runs (the first, which reads the catalog, left
out), milliseconds. Goal: under 20 ms, and flat as the item's history grows.

| database | stock movements | median ms | slowest ms |
|---|---|---|---|
| bench_demo | $mov1 | ${a[0]:-n/a} | ${a[1]:-n/a} |
| bench_demo + 1 000 000 of the item | $mov2 | ${b[0]:-n/a} | ${b[1]:-n/a} |
")
}
