# The reliability run (bench/stress): concurrent editors, the control run without the
# conflict check, killed sessions. Its own throwaway cluster; the output as it printed.
bench_extra_stress() {
  local exe="$BUILD/bench/stress/maint_stress" out rc=0
  echo "bench: stress (concurrent editors, killed sessions)"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe not built, section skipped"
    return 0
  fi
  out=$("$ROOT/bench/stress/run" "$BUILD" --seed 4242 2>/dev/null | grep -v "^  *$") || rc=$?
  sections+=("## Stress

\`./run stress\` (\`bench/stress/maint_stress\` on a throwaway cluster of its own; exits
non-zero when an invariant breaks).

- **Concurrent editors**: 20 sessions, each a process with its own connection, make
  500 edits each on a hot set of 10 orders through the order list's query and the order
  record window's save (its update object with the conflict check): read the orders
  again, add one to the order's number, save. Invariant: every number a successful save
  wrote is in the final rows or was built on (final − initial = successes, no number
  written twice), every other save was refused with the conflict message.
- **Control run**: the same with the conflict check switched off (20 × 100 edits); it
  must lose updates, or the run above could not fail.
- **Killed sessions**: 200 saves through the windows offscreen, in turn: the order record
  window (number, request, an observation longer than the list reads, one labour row),
  the cost object transfer (two pieces of equipment, their children, recommendations),
  the closing (closing columns, stop time, whole observation). The session is ended by
  \`pg_terminate_backend\` from another connection after a random delay within the
  measured length of the save; at the middle save the whole server is restarted instead.
  Invariants: the rows are as before or wholly as saved; a save that reported success is
  there; a failed save showed a readable error and its window kept what was typed; no
  transaction left open; no crash.

\`\`\`
$out
\`\`\`
$( [ $rc -eq 0 ] || echo "**The run FAILED (exit $rc).**" )
")
}
