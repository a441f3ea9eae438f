// Concurrent editors: N sessions (processes, one connection each) edit a hot set of
// orders through the order list's query and the order record window's save; each
// edit reads the order again, adds one to its number and saves. Every save that
// reported success must be in the final rows, and every other one must have been
// refused with the conflict message. The control run switches the conflict check
// off and must lose updates, or this run could not fail.
#include "Editores.h"

#include "Errors.h"
#include "Query.h"
#include "Sessao.h"
#include "U_Ordem_Servico.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "UpdateSQL.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QToolButton>
#include <cstdio>
#include <memory>
#include <random>

namespace Stress {

namespace {

// Compared with the exception's whole text in editor(), so a refusal worded differently is
// reported as "erro" and makes the run fail.
const QString Conflito = QStringLiteral(
    "Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");

// The text stays in stdout's buffer until editor() flushes at its end; the coordinator reads a
// session's output after the process has finished.
void linha(const QString &texto)
{
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

} // namespace

// Sends one line for each edit: "ok ORDER NUMBER", "conflito ORDER" or "erro TEXT". The exit code
// is 0 even when edits failed, so failures reach editores() through the lines.
int editor(const Servidor &s, int id, int edicoes, bool semChecagem)
{
    Usuario &usuario = Usuario::instala();
    Conexao conexao(s);
    auto *lista = new TF_Ordem_Servico;
    // Declared after the connection, so the list and its queries are destroyed while the
    // connection still exists.
    std::unique_ptr<TF_Ordem_Servico> dono(lista);
    lista->show();
    // An order left out by the filter could not be located later and would be counted as a
    // failure, so all five boxes are ticked before filtering.
    for (QCheckBox *c : {lista->cbNovas, lista->cbAbertas, lista->cbPreEncerradas, lista->cbEncerradas, lista->cbFixas})
        c->setChecked(true);
    lista->B_FiltroClick();
    // Has to come before the first edit, or part of the control run would still be guarded.
    if (semChecagem)
        lista->findChild<UpdateSQL *>(QStringLiteral("UpdateSQL_Ordem_Servico"))
            ->setUnguarded(QStringLiteral("corrida de controle: mostra o que se perde sem a proteção"));
    Query *q = lista->Q_Ordem_Servico;
    TF_Ordem_Servico_Detalhe *ficha = lista->F_Ordem_Servico_Detalhe;
    // The record window is not opened here, so the table it works on is set by hand before Grava()
    // is called.
    ficha->MainTable = q;
    // The id is added to the random seed, so sessions started together do not share a sequence
    // even if the device gave them the same value.
    std::mt19937 sorte(std::random_device{}() + unsigned(id));
    std::uniform_int_distribution<int> qual(0, OrdensQuentes - 1);
    for (int i = 0; i < edicoes; ++i) {
        const int ordem = PrimeiraOrdemQuente + qual(sorte);
        try {
            // The number must be read anew before each edit. The time between this read and
            // Grava() is where another session can save the same order.
            q->refresh();
            if (!q->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {ordem})) {
                linha(QStringLiteral("erro ordem %1 fora da lista").arg(ordem));
                // The line just printed stands for this edit, so the coordinator's total still
                // adds up.
                continue;
            }
            q->edit();
            Field &numero = q->fieldByName(QStringLiteral("NUMERO_ORDEM_SERVICO"));
            // Computed from the value on the client, not by the server: two sessions that both
            // read 7 both try to write 8, and one of them has to be refused.
            const qlonglong novo = numero.asInteger() + 1;
            numero.setValue(novo);
            ficha->Grava();
            linha(QStringLiteral("ok %1 %2").arg(ordem).arg(novo));
        } catch (const ERecordChanged &e) {
            // Drops the refused edit, so the next pass does not refresh a query that is still
            // being edited.
            ficha->Cancela();
            linha(e.message() == Conflito ? QStringLiteral("conflito %1").arg(ordem)
                                          : QStringLiteral("erro ") + e.message());
        } catch (const Exception &e) {
            ficha->Cancela();
            // Line breaks inside the message are folded into spaces; otherwise one failure would
            // be counted as several lines.
            linha(QStringLiteral("erro ") + e.message().simplified());
        }
    }
    // Messages that did not arrive as exceptions add lines beyond the one per edit, so they count
    // as failures and also upset the coordinator's total.
    for (const QString &m : usuario.inesperados + usuario.erros)
        linha(QStringLiteral("erro ") + m.simplified());
    std::fflush(stdout);
    return 0;
}

// Takes the numbers before and after, runs the sessions as parallel processes and compares how far
// each order advanced with the successes reported for it.
int editores(const Servidor &s, const QString &programa, int sessoes, int edicoes, bool semChecagem)
{
    PGconn *c = conecta(s);
    auto numeros = [&] {
        QHash<int, qlonglong> n;
        for (int i = 0; i < OrdensQuentes; ++i)
            n[PrimeiraOrdemQuente + i] =
                valor(c, QStringLiteral("select numero_ordem_servico from vexor_man.ordem_servico"
                                        " where sequencial_ordem_servico = %1")
                             .arg(PrimeiraOrdemQuente + i))
                    .toLongLong();
        return n;
    };
    // Must be read before the first process starts, as each advance is measured from here.
    const QHash<int, qlonglong> antes = numeros();

    QElapsedTimer relogio;
    relogio.start();
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < sessoes; ++i) {
        auto p = std::make_unique<QProcess>();
        // Errors of the sessions go straight to this console, while their standard output stays in
        // the pipe for counting.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("editor"), QStringLiteral("--host"), s.host, QStringLiteral("--port"), s.port,
                         QStringLiteral("--dbname"), s.dbname, QStringLiteral("--id"), QString::number(i),
                         QStringLiteral("--edits"), QString::number(edicoes)};
        if (semChecagem)
            args << QStringLiteral("--no-check");
        p->start(programa, args);
        processos.push_back(std::move(p));
    }
    QHash<int, QList<qlonglong>> sucessos; // order -> numbers its successful saves wrote
    int ok = 0, conflitos = 0, falhas = 0, caidos = 0;
    QStringList exemplos;
    for (auto &p : processos) {
        // The sessions run side by side, so waiting for them in turn costs about as long as the
        // slowest. Lines printed by a session that failed are still counted below.
        if (!p->waitForFinished(30 * 60 * 1000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++caidos;
        const QStringList linhas = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &l : linhas) {
            const QStringList partes = l.split(QLatin1Char(' '));
            if (partes[0] == QLatin1String("ok") && partes.size() == 3) {
                ++ok;
                // A list and not a set, because a number written twice has to stay visible for the
                // check on repeats.
                sucessos[partes[1].toInt()] << partes[2].toLongLong();
            } else if (partes[0] == QLatin1String("conflito")) {
                ++conflitos;
            } else {
                ++falhas;
                if (exemplos.size() < 5)
                    exemplos << l;
            }
        }
    }
    const double segundos = relogio.elapsed() / 1000.0;
    const QHash<int, qlonglong> depois = numeros();
    PQfinish(c);

    // A save that reported success is in the rows when the number it wrote is
    // there or was built on by a later success; each number was written once.
    int perdidos = 0, repetidos = 0;
    // Worked case: an order goes from 10 to 13 while four saves report 11, 12, 12 and 13. Four
    // successes less an advance of 3 give one lost update; four numbers less three distinct ones
    // give one repeat.
    for (int o = PrimeiraOrdemQuente; o < PrimeiraOrdemQuente + OrdensQuentes; ++o) {
        const QList<qlonglong> &v = sucessos[o];
        const qlonglong avancos = depois[o] - antes[o];
        perdidos += int(v.size() - avancos);
        repetidos += int(v.size() - QSet<qlonglong>(v.begin(), v.end()).size());
    }
    // With one line per edit, 4 sessions of 100 edits must give 400; any other total marks the run
    // as incomplete in the verdict.
    const int total = ok + conflitos + falhas;
    std::printf("%s: %d sessions x %d edits on %d orders, %.1f s, %.0f saves/s\n",
                semChecagem ? "control run (conflict check off)" : "concurrent editors", sessoes, edicoes,
                OrdensQuentes, segundos, total / segundos);
    std::printf("  saved %d, refused as conflicts %d, other failures %d, crashed sessions %d\n", ok, conflitos, falhas,
                caidos);
    std::printf("  lost updates %d, numbers written twice %d\n", perdidos, repetidos);
    for (const QString &e : exemplos)
        std::printf("  failure: %s\n", e.toUtf8().constData());
    std::fflush(stdout);
    return vereditoEditores(semChecagem, caidos || total != sessoes * edicoes, perdidos,
                            perdidos != 0 || repetidos != 0 || falhas != 0,
                            "lost or doubled updates, or saves refused without the conflict message");
}

} // namespace Stress
