# Stock, reservation, average-cost and quota figures of the requisition item's
# material exit, at one and at ten million stock movements. Runs after
# bench_demo_load: the history is added to a copy of bench_demo.
bench_extra_estoque() {
  local db=bench_estoque runs=25
  echo "bench: item stock figures at 1 000 000 and 10 000 000 stock movements"
  psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db TEMPLATE bench_demo" >/dev/null
  bpsql() { psql -X -q -A -t -h "$SOCK" -p "$PORT" -U postgres -d "$db" -v ON_ERROR_STOP=1 "$@"; }

  # The measured item: a quota-controlled material kept in a warehouse of the
  # quota's company, with the quota's cost object.
  local key mat alm emp oc ano mes
  key=$(bpsql -F ' ' -c "
    SELECT c.codigo_material, e.codigo_almoxarifado, c.codigo_empresa, c.codigo_objeto_custo
      FROM vexor_mat.cota_consumo c
      JOIN vexor_mat.estoque e ON e.codigo_material = c.codigo_material AND e.ativo = 1
      JOIN vexor_mat.almoxarifado a ON a.codigo_almoxarifado = e.codigo_almoxarifado
                                   AND a.codigo_empresa = c.codigo_empresa
     WHERE c.ano = extract(year FROM localtimestamp)::int
     ORDER BY 1, 2, 4 LIMIT 1")
  read -r mat alm emp oc <<<"$key"
  ano=$(date +%Y); mes=$((10#$(date +%m)))

  # n movements over the last ten years: a fifth on the measured material and
  # warehouse (issues to the quota's cost object, priced entries), the rest
  # spread over every stock record.
  gera() {
    bpsql -c "
      CREATE TEMP TABLE k AS SELECT row_number() OVER (ORDER BY codigo_material, codigo_almoxarifado) - 1 i,
                                    codigo_material, codigo_almoxarifado FROM vexor_mat.estoque;
      ALTER TABLE k ADD PRIMARY KEY (i);
      ANALYZE k;
      INSERT INTO vexor_mat.conta_corrente_estoque
             (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie, quantidade, valor_unitario,
              codigo_objeto_custo)
      SELECT CASE WHEN g % 5 = 0 THEN $mat ELSE k.codigo_material END,
             CASE WHEN g % 5 = 0 THEN $alm ELSE k.codigo_almoxarifado END,
             date_trunc('day', localtimestamp(0)) - make_interval(days => (g / 7 % 3650)::int)
               + make_interval(mins => (g % 600)::int),
             CASE WHEN g % 3 = 0 THEN 'E' ELSE 'S' END,
             CASE WHEN g % 3 = 0 THEN 'NFE' ELSE 'REQ' END,
             1 + g % 4,
             CASE WHEN g % 3 = 0 THEN 10 + g % 7 ELSE 0 END,
             CASE WHEN g % 3 <> 0 AND g % 5 = 0 THEN $oc END
        FROM generate_series($1::bigint, $2::bigint) g
        JOIN k ON k.i = g % (SELECT count(*) FROM vexor_mat.estoque);
      ANALYZE vexor_mat.conta_corrente_estoque, vexor_mat.saldo_estoque_mes, vexor_mat.saldo_estoque_dia,
              vexor_mat.consumo_objeto_custo_mes;" >/dev/null
  }

  # The statements of the material exit and of the save's lock and check, as the
  # validation unit sends them; each run $runs times, median of psql's \timing.
  local sql
  sql=$(mktemp)
  {
    echo '\timing on'
    for i in $(seq $runs); do
      echo "\\echo almoxarifado_padrao"
      echo "select m.codigo_almoxarifado from vexor_mat.material m, vexor_mat.estoque e, vexor_mat.almoxarifado a
             where m.codigo_material = $mat and e.codigo_almoxarifado = m.codigo_almoxarifado
               and m.codigo_almoxarifado = a.codigo_almoxarifado and e.codigo_material = m.codigo_material
               and a.codigo_empresa = $emp and e.ativo = 1;"
      echo "\\echo disponibilidade"
      echo "SELECT /*PRG# 2055*/ vexor_mat_pkg_requisicao_reservado.saldo_disponivel($mat,$alm,trunc(LOCALTIMESTAMP(0))) ESTOQUE_DISPONIVEL,
                   vexor_mat.estoque_atual_almoxarifado ($mat,$alm,trunc(LOCALTIMESTAMP(0))) ESTOQUE_MATERIAL,
                   vexor_mat.permite_estoque_negativo($mat) PERMITE_ESTOQUE_NEGATIVO FROM Dual;"
      echo "\\echo posicao_estoque"
      echo "SELECT /*PRG# 1707*/ vexor_mat_pkg_requisicao_reservado.saldo_disponivel($mat,$alm,trunc(LOCALTIMESTAMP(0))) disponivel,
                   vexor_mat.estoque_atual_almoxarifado ($mat,$alm,trunc(LOCALTIMESTAMP(0))) ESTOQUE_MATERIAL,
                   vexor_mat.permite_estoque_negativo($mat) PERMITE_ESTOQUE_NEGATIVO,
                   (SELECT NVL(SUM(quantidade),0) FROM vexor_mat.requisicao_reservado
                     WHERE codigo_material = $mat AND codigo_almoxarifado = $alm) reservado FROM Dual;"
      echo "\\echo custo_medio"
      echo "SELECT tmp.*, ROUND(TMP.CUSTO_MEDIO * 3,2) CUSTO_TOTAL FROM (SELECT ROUND(VEXOR_MAT.CUSTO_MEDIO($mat, TRUNC(LOCALTIMESTAMP(0)), $emp), 2) CUSTO_MEDIO,
                   M.CODIGO_UNIDADE_MEDIDA FROM VEXOR_MAT.MATERIAL M WHERE CODIGO_MATERIAL = $mat) TMP;"
      echo "\\echo cota_consumo"
      echo "select /*PRG# 1707*/ c.codigo_material,
                   vexor_mat_pkg_cota_consumo.cota(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, $mes) cota,
                   vexor_mat_pkg_cota_consumo.requisitado(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, $mes) requisitado,
                   vexor_mat_pkg_cota_consumo.consumido(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, $mes) consumido,
                   vexor_mat_pkg_cota_consumo.saldo_disponivel(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, $mes) saldo
              from vexor_mat.cota_consumo c
             where c.codigo_empresa = $emp and c.ano = $ano and c.codigo_objeto_custo = $oc and c.codigo_material = $mat;"
      echo "BEGIN;"
      echo "\\echo trava_estoque"
      echo "SELECT /*PRG# 2055*/ 1 FROM vexor_mat.estoque e WHERE e.codigo_material = $mat AND e.codigo_almoxarifado = $alm FOR UPDATE;"
      echo "\\echo trava_cota"
      echo "SELECT /*PRG# 2055*/ 1 FROM vexor_mat.cota_consumo c WHERE c.codigo_empresa = $emp AND c.ano = $ano
               AND c.codigo_objeto_custo = $oc AND c.codigo_material = $mat FOR UPDATE;"
      echo "ROLLBACK;"
    done
  } >"$sql"

  # "name median_ms" per statement
  mede() {
    bpsql -f "$sql" | awk '
      /^(almoxarifado_padrao|disponibilidade|posicao_estoque|custo_medio|cota_consumo|trava_estoque|trava_cota)$/ { n = $1; next }
      /^Time:/ { if (n != "") { t[n] = t[n] " " $2; n = "" } }
      END { for (k in t) print k, t[k] }' |
      while read -r name times; do
        printf '%s %s\n' "$name" "$(printf '%s\n' $times | median)"
      done | sort
  }

  local t1 t10 m1 m10 s1 s10
  local start
  start=$(date +%s.%N); gera 1 1000000; t1=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.0f", b - a}')
  m1=$(mede)
  s1=$(bpsql -c "SELECT count(*) FROM vexor_mat.conta_corrente_estoque WHERE codigo_material = $mat AND codigo_almoxarifado = $alm")
  start=$(date +%s.%N); gera 1000001 10000000; t10=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.0f", b - a}')
  m10=$(mede)
  s10=$(bpsql -c "SELECT count(*) FROM vexor_mat.conta_corrente_estoque WHERE codigo_material = $mat AND codigo_almoxarifado = $alm")
  rm -f "$sql"
  psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null

  local table
  table=$(join <(echo "$m1") <(echo "$m10") | awk '
    BEGIN { d["almoxarifado_padrao"] = "default warehouse (own)"; d["disponibilidade"] = "availability check";
            d["posicao_estoque"] = "stock panel (with reservations)"; d["custo_medio"] = "average cost and total";
            d["cota_consumo"] = "quota panel (quota, not withdrawn, consumed, balance)";
            d["trava_estoque"] = "save: lock the stock row"; d["trava_cota"] = "save: lock the quota row" }
    { printf "| %s | %.2f | %.2f |\n", d[$1], $2, $3 }')
  sections+=("## Requisition item: stock figures at 1 and 10 million movements

\`bench/sections/estoque.sh\` copies \`bench_demo\` and adds stock movements with
\`INSERT ... SELECT generate_series\` over the last ten years: one million, then
nine million more. A fifth of them fall on the measured material and warehouse
($s1, then $s10 movements of its own), the rest on every stock record. Each
statement of the material exit and of the item save's lock step, exactly as the
validation unit sends it, runs $runs times through psql (\`\\timing\`, one server
round-trip each); median in milliseconds. Goal: under 20 ms and flat, because
every figure comes from the kept monthly and daily balances, the open
reservations and the quota row, never from the movements.

| statement | 1 M movements | 10 M movements |
|---|---|---|
$table

Adding the movements (the kept balances follow in the same statement): ${t1} s for
the first million, ${t10} s for the next nine.
")
}
