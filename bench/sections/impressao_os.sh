# The printed service order (layout A) of 125, 250 and 500 orders to PDF
# (bench/impressao_os). Runs after bench_demo_load (database bench_demo).
bench_extra_impressao_os() {
  local exe="$BUILD/bench/impressao_os/bench_impressao_os" tmp out
  echo "bench: printed service order of 500 orders to PDF"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  tmp=$(mktemp -d)
  # A first small run warms the server's cache and the fonts.
  "$exe" "$(conninfo bench_demo)" "$tmp" 25 >/dev/null 2>&1 || true
  out=$("$exe" "$(conninfo bench_demo)" "$tmp" 125 250 500 2>/dev/null)
  rm -rf "$tmp"
  local preview direct
  preview=$(echo "$out" | awk '/^preview/ {
      split($2, n, "="); split($3, p, "="); split($4, o, "="); split($5, g, "="); split($6, w, "="); split($7, c, "=");
      t = o[2] + g[2] + w[2]; k = n[2]
      row[k] = sprintf("| %d | %d | %.2f | %.2f | %.2f | %.2f | %.0f | %.2f | %.2f | %.2f | %%s |", n[2], p[2], o[2], g[2], w[2], t, p[2] / t, 1000 * t / p[2], c[2], 1000 * c[2] / p[2]) }
    /^qtwriter/ { split($2, n, "="); split($4, s, "="); split($5, c, "="); qt[n[2]] = sprintf("%.2f / %.3f", s[2], c[2]) }
    END { for (k in row) printf row[k] "\n", qt[k] }' | sort -t'|' -k2 -n)
  direct=$(echo "$out" | awk '/^direct/ {
      split($2, n, "="); split($3, p, "="); split($4, s, "="); split($5, c, "=");
      printf "| %d | %d | %.2f | %.2f | %.0f | %.2f |\n", n[2], p[2], s[2], c[2], p[2] / s[2], 1000 * s[2] / p[2] }')
  sections+=("## Printed service order to PDF

\`bench/impressao_os/bench_impressao_os\` prints the service order form (layout A,
the one with the most per order: composition, characteristics, bulletin hours,
requisition items, steps, components, lubrications, last intervention and next
preventive read per order) for 125, 250 and 500 orders of \`bench_demo\` (the
first N of a fixed pseudo-random order of all orders, so each set contains the
smaller ones). The way the user gets it: value list 1 filled, \`RelatorioLayoutA\`
reads the orders and lays the pages out (open: most of it the server answering the
per-order queries), the preview's showing draws its first page (generate), its print to a PDF file
(a printer writing a file, as the print dialog's \"print to file\") writes them with
the report engine's own PDF writer. The same pages through Qt's \`QPdfWriter\` beside
it, for comparison (wall / CPU seconds; not in the totals). Wall and process CPU
seconds; CPU covers the whole printout from the button (queries, layout, preview,
PDF). Goal: at least 50 pages per second, ms per page flat as the orders grow.

| orders | pages | open s | generate s | PDF s | total s | pages per second | ms per page | CPU s | CPU ms per page | Qt's writer s / CPU s |
|---|---|---|---|---|---|---|---|---|---|---|
$preview

Printed straight to the device instead (\`TipoImpressao\` \"Printer\", or the
report's own \`exportPdf\`): two passes, the first counting the pages for
\"Página N de M\".

| orders | pages | seconds | CPU s | pages per second | ms per page |
|---|---|---|---|---|---|
$direct
")
}
