#pragma once
#include <QString>

namespace Stress {
struct Servidor;
// One editing session (a process of its own); prints one line per save.
int editor(const Servidor &s, int id, int edicoes, bool semChecagem);
// Starts the sessions, checks the final rows, prints the figures; non-zero when an invariant broke.
int editores(const Servidor &s, const QString &programa, int sessoes, int edicoes, bool semChecagem);
// Killed sessions: saves of the order window, the cost object transfer and the closing,
// with the server session terminated at random points.
int quedas(const Servidor &s, int salvamentos, unsigned semente);
}
