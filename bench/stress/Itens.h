#pragma once
#include <QString>

namespace Stress {
struct Servidor;

// What the requisition item runs add to the fixture: a warehouse, materials with
// and without a consumption quota, accounts, the user's group rights, and the
// requisition whose item save the killed sessions interrupt.
QString sqlFixtureItens();
int anoAtual();
constexpr int MaterialUltimas = 7001;  // the last units of a stock
constexpr int MaterialCota = 7002;     // the last of a consumption quota (stock enough)
constexpr int MaterialQueda = 7003;    // its group's approver saves it: item, reservation, header
constexpr int RequisicaoQueda = 9001;
constexpr double Margem = 5;           // what is left at the start of every round

// One user of the item runs (a process of its own): reads "prepara NUMBER QUANTITY",
// opens the requisition, types an item, answers "pronto", waits for "vai", saves;
// prints one line per save. "fim" ends it. A save holds its COMMIT `seguraMs` (Travas).
int sessaoItens(const Servidor &s, bool cota, bool semTrava, int seguraMs);
// Rounds in which every session takes from the same last units at once; checks the
// rows after each round, prints the figures; non-zero when an invariant broke (in
// the control run, when nothing was overdrawn).
int corrida(const Servidor &s, const QString &programa, bool cota, int sessoes, int rodadas, bool semTrava,
            int seguraMs, unsigned semente);
} // namespace Stress
