# "Ap&rovar Todos" on a requisition of 200 quota-controlled items
# (bench/aprovar_requisicao), on a copy of bench_demo that is dropped afterwards.
bench_extra_aprovar_requisicao() {
  local exe="$BUILD/bench/aprovar_requisicao/bench_aprovar_requisicao" db=bench_aprovar out
  echo "bench: approve all on a requisition of 200 items"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db TEMPLATE bench_demo" >/dev/null
  out=$("$exe" "$(conninfo $db)" 200 7 2>&1 || true)
  psql -X -q -h "$SOCK" -p "$PORT" -U postgres -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
  local med cpu
  med=$(echo "$out" | awk '/^run/ {split($3, s, "="); print s[2]}' | median)
  cpu=$(echo "$out" | awk '/^run/ {split($4, c, "="); print c[2]}' | median)
  sections+=("## Approve all: a requisition of 200 items

\`bench/aprovar_requisicao/bench_aprovar_requisicao\` runs what \"Ap&rovar Todos\" does
on one requisition of 200 items, every one of a quota-controlled family with its own
quota (period types M, B, T, S, A in turn): the quota rows locked and read in
material order, the approved quantities written, the count of what is left and the
requisition marked approved, in one transaction, committed. Median of 7 runs on a
copy of \`bench_demo\`. Goal: under a second.

| items | seconds | CPU s |
|---|---|---|
| 200 | $med | $cpu |
")
}
