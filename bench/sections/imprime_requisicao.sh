# The printed requisition of 500, 1 000 and 2 000 items to PDF
# (bench/imprime_requisicao). Runs after bench_demo_load (database bench_demo).
bench_extra_imprime_requisicao() {
  local exe="$BUILD/bench/imprime_requisicao/bench_imprime_requisicao" tmp out
  echo "bench: printed requisition of 2 000 items to PDF"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  tmp=$(mktemp -d)
  # A first small printout in the same process (w50, not in the tables) warms the
  # server's cache, the fonts and the PDF writer, as an earlier printout does for a user.
  out=$("$exe" "$(conninfo bench_demo)" "$tmp" w50 500 1000 2000 2>/dev/null)
  rm -rf "$tmp"
  local carga preview direct
  carga=$(cut -d' ' -f1 /proc/loadavg)
  preview=$(echo "$out" | awk '/^preview/ {
      split($2, n, "="); split($3, p, "="); split($4, o, "="); split($5, g, "="); split($6, w, "="); split($7, c, "=");
      split($8, oc, "="); split($9, gc, "="); split($10, wc, "=");
      t = o[2] + g[2] + w[2];
      printf "| %d | %d | %.2f | %.2f | %.2f | %.2f | %.0f | %.2f | %.3f / %.3f / %.3f | %.2f | %.2f |\n", n[2], p[2], o[2], g[2], w[2], t, p[2] / t, 1000 * t / p[2], oc[2], gc[2], wc[2], c[2], 1000 * c[2] / p[2] }')
  direct=$(echo "$out" | awk '/^direct/ {
      split($2, n, "="); split($3, p, "="); split($4, s, "="); split($5, c, "=");
      printf "| %d | %d | %.2f | %.2f | %.0f | %.2f |\n", n[2], p[2], s[2], c[2], p[2] / s[2], 1000 * s[2] / p[2] }')
  sections+=("## Printed requisition to PDF

\`bench/imprime_requisicao/bench_imprime_requisicao\` prints a requisition of 500,
1 000 and 2 000 items on \`bench_demo\` (made inside a transaction that is rolled
back; each item a material of its own with a priced entry, so every line reads its
average cost). The way the user gets it: \`TF_Imprime_Requisicao::Imprime\` reads
the requisition and its items (open), the preview's showing generates the pages
once (generate), its print writes them to a PDF with \`QPdfWriter\` (PDF). Wall and
process CPU seconds. Goal: at the printed service order's rate or better (pages
per second), ms per page flat as the items grow. A page holds about 60 lines of
nine fields, several times the text of a page of the printed order. Load average
of the machine at the end of the run: $carga (wall times grow with it; CPU does not).

| items | pages | open s | generate s | PDF s | total s | pages per second | ms per page | CPU s open / generate / PDF | CPU s | CPU ms per page |
|---|---|---|---|---|---|---|---|---|---|---|
$preview

Qt's PDF writer compresses each page through two fresh 10 MB buffers and the
preview draws into a fresh image of a few MB; the report engine sets glibc's mmap
and trim limits to the highest values its own adjustment reaches, so these are
reused instead of faulted in again on every page. In a PDF, a one-line text met
again is drawn from the glyphs shaped the first time (on the same 1/64-pixel grid
as \`drawText\`), right-aligned and centred cells from their baseline at their
advance; cells that plainly fit are told from the advances of their characters.
Same glyphs at the same places: the page streams of the PDFs compare equal. What
is left is mostly Qt's PDF writer (one Td per glyph, deflate, the font subsets)
and shaping the texts seen once (codes, names, values).

Written straight to a PDF file instead (the report's \`exportPdf\`, queries already open):

| items | pages | seconds | CPU s | pages per second | ms per page |
|---|---|---|---|---|---|
$direct
")
}
