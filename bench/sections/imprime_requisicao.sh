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
      t = o[2] + g[2] + w[2]; k = n[2]
      row[k] = sprintf("| %d | %d | %.2f | %.2f | %.2f | %.2f | %.0f | %.2f | %.3f / %.3f / %.3f | %.3f | %.2f | %%s |", n[2], p[2], o[2], g[2], w[2], t, p[2] / t, 1000 * t / p[2], oc[2], gc[2], wc[2], c[2], 1000 * c[2] / p[2]) }
    /^qtwriter/ { split($2, n, "="); split($4, s, "="); split($5, c, "="); qt[n[2]] = sprintf("%.2f / %.3f", s[2], c[2]) }
    END { for (k in row) printf row[k] "\n", qt[k] }' | sort -t'|' -k2 -n)
  direct=$(echo "$out" | awk '/^direct/ {
      split($2, n, "="); split($3, p, "="); split($4, s, "="); split($5, c, "=");
      printf "| %d | %d | %.2f | %.2f | %.0f | %.2f |\n", n[2], p[2], s[2], c[2], p[2] / s[2], 1000 * s[2] / p[2] }')
  sections+=("## Printed requisition to PDF

\`bench/imprime_requisicao/bench_imprime_requisicao\` prints a requisition of 500,
1 000 and 2 000 items on \`bench_demo\` (made inside a transaction that is rolled
back; each item a material of its own with a priced entry, so every line reads its
average cost). The way the user gets it: \`TF_Imprime_Requisicao::Imprime\` reads
the requisition and its items and lays the pages out (open), the preview's showing
draws its first page (generate), its print to a PDF file (a printer writing a file,
as the print dialog's \"print to file\") writes them with the report engine's own PDF
writer (PDF). The same pages through Qt's \`QPdfWriter\` beside it, for comparison
(wall / CPU seconds; not in the totals). A first printout of 50 items in the same
process warms the fonts and is left out. Wall and process CPU seconds; CPU covers the
whole printout from the button. Goal: at the printed service order's rate or better
(the section above, same run), ms per page flat as the items grow. A page holds about
60 lines of nine fields, three to four times the text of a page of the printed order.
Load average of the machine at the end of the run: $carga (wall times grow with it;
CPU does not).

| items | pages | open s | generate s | PDF s | total s | pages per second | ms per page | CPU s open / generate / PDF | CPU s | CPU ms per page | Qt's writer s / CPU s |
|---|---|---|---|---|---|---|---|---|---|---|---|
$preview

Qt's PDF writer places every glyph with a positioning of its own (\"x y Td <glyph> Tj\",
about 140 KB a page here) and deflates the page at the default level: on a page this
dense that was most of the printing time whatever the report engine did. The report
engine now writes its PDFs itself (\`ReportPdfWriter\`): a text is one operator with its
glyphs in a row, moved only where the layout moves them from the font's advances
(about 45 KB a page), deflated at a fast level; the fonts are embedded once per
document as subsets with the characters of their glyphs, so the text is searched and
copied as before. The glyphs and their places are those of the report's layout (the
preview's), and a one-line Latin-1 text is placed from its characters' glyphs, advances
and pair kerning learnt from the layout once, where each text was shaped before; the
layout cuts long cells from the same sums. Printing on paper still goes through Qt's
printer.

Written straight to a PDF file instead (the report's \`exportPdf\`, queries already open):

| items | pages | seconds | CPU s | pages per second | ms per page |
|---|---|---|---|---|---|
$direct
")
}
