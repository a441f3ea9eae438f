# Listing report and spreadsheet export of a 100 000-row grid (bench/report).
bench_extra_report() {
  local rows=100000 out tmp
  echo "bench: listing report and .xlsx export of $rows rows"
  tmp=$(mktemp -d)
  out=$("$BUILD/bench/report/bench_listagem" "$(conninfo postgres)" "$rows" "$tmp")
  rm -rf "$tmp"
  local table xlsx
  table=$(echo "$out" | awk '/^listing/ {
      split($2, r, "="); split($3, p, "="); split($4, s, "="); split($5, c, "=");
      printf "| %d | %d | %.2f | %.2f | %.0f | %.2f |\n", r[2], p[2], s[2], c[2], r[2] / s[2], 1000 * s[2] / p[2] }')
  xlsx=$(echo "$out" | awk '/^xlsx/ {
      split($2, r, "="); split($3, o, "="); split($4, w, "=");
      printf "| %d | %.2f | %.0f | %.2f | %.2f |\n", r[2], o[2], r[2] / o[2], w[2], o[2] / w[2] }')
  sections+=("## Listing report and spreadsheet export

\`bench/report/bench_listagem\`: a grid of six columns (integer, text, numeric,
timestamp, two short texts) over rows built by \`generate_series\`. The listing
(\`TF_Listagem\` built from the grid, page number in the footer) is written to PDF
at a quarter, half and all of the rows; the goal is time growing linearly with the
pages (ms per page flat). Wall and process CPU time: on a shared machine the CPU
column shows the linearity best.

| rows | pages | seconds | CPU seconds | rows per second | ms per page |
|---|---|---|---|---|---|
$table

The export (\`exportar_excel2\`, the built-in writer) against writing the same
cells with libxlsxwriter alone (constant-memory mode); best of three each.

| rows | export seconds | rows per second | libxlsxwriter seconds | ratio (goal ≤ 2) |
|---|---|---|---|---|
$xlsx
")
}
