# The attachment round trip of a purchase request: a 50 MB file stored and read
# back through our data layer against psql doing the same with a large object
# (bench/purchase_requests). Runs after bench_demo_load (database bench_demo).
bench_extra_anexos() {
  local exe="$BUILD/bench/purchase_requests/bench_anexos" tmp runs=3 i ours=() theirs=() fases=()
  echo "bench: attachment round trip of 50 MB"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  tmp=$(mktemp -d)
  head -c $((50 * 1024 * 1024)) /dev/urandom > "$tmp/arquivo"
  printf '%s\n' "\\lo_import '$tmp/arquivo'" "\\lo_export :LASTOID '$tmp/psql.out'" "\\lo_unlink :LASTOID" > "$tmp/lo.sql"
  local psql_cmd=(psql -X -q -v ON_ERROR_STOP=1 -h "$SOCK" -p "$PORT" -U postgres -d bench_demo -f "$tmp/lo.sql")
  # One of each first: the server's cache and the programs' pages.
  "${psql_cmd[@]}" >/dev/null
  "$exe" "$(conninfo bench_demo)" "$tmp/arquivo" "$tmp/ours.out" >/dev/null
  for i in $(seq $runs); do
    theirs+=("$(measure "${psql_cmd[@]}")")
    ours+=("$(measure "$exe" "$(conninfo bench_demo)" "$tmp/arquivo" "$tmp/ours.out")")
    fases+=("$("$exe" "$(conninfo bench_demo)" "$tmp/arquivo" "$tmp/ours.out")")
  done
  local iguais="yes"
  cmp -s "$tmp/arquivo" "$tmp/ours.out" || iguais="NO"
  cmp -s "$tmp/arquivo" "$tmp/psql.out" || iguais="NO"
  rm -rf "$tmp"
  local pt pm ot om gs rs carga
  pt=$(printf '%s\n' "${theirs[@]}" | awk '{print $1}' | median)
  pm=$(printf '%s\n' "${theirs[@]}" | awk '{print $2}' | median)
  ot=$(printf '%s\n' "${ours[@]}" | awk '{print $1}' | median)
  om=$(printf '%s\n' "${ours[@]}" | awk '{print $2}' | median)
  gs=$(printf '%s\n' "${fases[@]}" | sed 's/.*store_s=\([0-9.]*\).*/\1/' | median)
  rs=$(printf '%s\n' "${fases[@]}" | sed 's/.*read_s=\([0-9.]*\).*/\1/' | median)
  carga=$(cut -d' ' -f1 /proc/loadavg)
  sections+=("## Purchase request attachment: 50 MB round trip

A file of 50 MB of random bytes stored as a new attachment of a request and read
back into a file. Ours: \`bench/purchase_requests/bench_anexos\`, what the page
\"Anexos\" does (\`ConteudoAnexo::insere\`: the file read in slices of 8 MB, each
appended as a binary bytea parameter, in one transaction; \`ConteudoAnexo::le\`: binary results in slices of 8 MB from one
snapshot). psql: \`\\lo_import\`, \`\\lo_export\` and \`\\lo_unlink\` of the same file
in one session. Median of $runs runs each, interleaved, on \`bench_demo\`; wall time
and peak resident memory of the whole process from \`/usr/bin/time\`. Both files
read back equal to the original: $iguais. Load average at the end: $carga.

| | seconds | peak MiB |
|---|---|---|
| psql large object | $pt | $(awk -v k="$pm" 'BEGIN {printf "%.0f", k / 1024}') |
| ours (in further runs: store $gs s, read $rs s) | $ot | $(awk -v k="$om" 'BEGIN {printf "%.0f", k / 1024}') |
| ratio: time to psql (goal 1.5), memory to the file's size (goal 3) | $(awk -v a="$ot" -v b="$pt" 'BEGIN {printf "%.2f", a / b}') | $(awk -v k="$om" 'BEGIN {printf "%.2f", k / 51200}') |
")
}
