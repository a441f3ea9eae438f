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
      split($2, n, "="); split($3, p, "="); split($4, g, "="); split($5, w, "="); split($6, c, "=");
      t = g[2] + w[2];
      printf "| %d | %d | %.2f | %.2f | %.2f | %.2f | %.0f | %.2f |\n", n[2], p[2], g[2], w[2], t, c[2], p[2] / t, 1000 * t / p[2] }')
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
opens the preview, whose showing generates the pages once; its print writes them
to a PDF (\`QPdfWriter\`). Wall and process CPU seconds; the rest of the wall time
is the server answering the per-order queries. Goal: at least 50 pages per
second, ms per page flat as the orders grow.

| orders | pages | generate s | PDF s | total s | CPU s | pages per second | ms per page |
|---|---|---|---|---|---|---|---|
$preview

Printed straight to the device instead (\`TipoImpressao\` \"Printer\", or the
report's own \`exportPdf\`): two passes, the first counting the pages for
\"Página N de M\".

| orders | pages | seconds | CPU s | pages per second | ms per page |
|---|---|---|---|---|---|
$direct
")
}
