# The save of one requisition item with every check (bench/requisitions/
# bench_item_requisicao) on bench_demo. Each run rolls back, so bench_demo is
# left as it was.
bench_extra_itens() {
  local exe="$BUILD/bench/requisitions/bench_item_requisicao" runs=25 out
  echo "bench: requisition item save with its checks"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  out=$("$exe" "$(conninfo bench_demo)" "$runs" 2>&1 || true)
  local escolha med max mov
  escolha=$(echo "$out" | awk '/^material/ {print}')
  med=$(echo "$out" | awk '/^gravacao_ms/ {print $2}' | tail -n +2 | median)
  max=$(echo "$out" | awk '/^gravacao_ms/ {print $2}' | tail -n +2 | sort -n | tail -1)
  mov=$(psql -X -q -A -t -h "$SOCK" -p "$PORT" -U postgres -d bench_demo \
          -c "SELECT count(*) FROM vexor_mat.conta_corrente_estoque" 2>/dev/null)
  sections+=("## Requisition item: the save with every check

\`bench/requisitions/bench_item_requisicao\` saves one item as the item window does:
the item checks in their order (unit conversion, the approver's own approval, cost
object right, value, warehouse, available stock, block, account, quota, material
type, allowed accounts), then the stock row and the quota row locked and the stock
and quota checked again, then the item written (its reservation follows by
trigger). About twenty statements, each one server round trip. Timed from the
first check to the written item; the requisition, the user's employee row and
group rights it needs are added in the same transaction beforehand, untimed, and
everything is rolled back. bench_demo with $mov stock movements; the item: $escolha.
Median and slowest of $((runs - 1)) runs (the first, which reads the catalog, left out),
milliseconds. Goal: under 20 ms.

| median ms | slowest ms |
|---|---|
| ${med:-n/a} | ${max:-n/a} |
$( [ -z "$med" ] && printf '\nThe run failed: %s\n' "$(echo "$out" | tail -3)")
")
}
