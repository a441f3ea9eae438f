#pragma once
#include <QString>

namespace Stress {
struct Servidor;

// Two kinds of user on the same rows at once, through the windows' own update
// objects: a requester raising requisition items against an approver approving
// them, and a requester raising purchase requests against purchasing taking them
// over. Every save that reported success must be in the final rows; the control run
// without the guard must lose updates, or the run could not fail.
QString sqlFixtureConcorrentes();
// One user (a process of its own); prints one line per save.
int editorConcorrente(const Servidor &s, bool solicitacoes, int papel, int id, int edicoes, bool semGuarda);
// Starts the sessions (half of each kind of user), checks the rows, prints the figures.
int concorrentes(const Servidor &s, const QString &programa, bool solicitacoes, int sessoes, int edicoes,
                 bool semGuarda);
} // namespace Stress
