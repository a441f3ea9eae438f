/*
 * Checks that users editing the same few rows at once lose no change they were told was saved. The
 * fixture rows must be in the database first; concorrentes then reads their counters, starts one
 * process per session and waits for them all. Each session runs editorConcorrente, which adds one
 * to a counter per edit and reports on standard output with lines starting "ok", "conflito" or
 * "erro". Those lines are the only link between the two sides, so their form must change in both.
 * At the end each counter must have grown by its number of "ok" lines.
 */
#include "Concorrentes.h"

#include "Database.h"
#include "Errors.h"
#include "Itens.h"
#include "Query.h"
#include "Sessao.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"
#include "U_Solicitacao_Compra_Usuario.h"
#include "UpdateSQL.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <random>

namespace Stress {

namespace {

// Three hot rows of each kind: requisitions 9101..9103 with one item each, and
// purchase requests 9101..9103.
constexpr int PrimeiraLinha = 9101;
constexpr int Linhas = 3;

// What each kind of user adds one to: the requester's column, the other user's column.
struct Colunas {
    // The names go into SQL text and into locate and fieldByName, so they must exist both in the
    // table and in the window's query.
    QString tabela, chave, doRequerente, doOutro;
};
// The two kinds of user write different columns of one row, so a save that put back an old value
// in the other's column would show as a loss there.
Colunas colunas(bool solicitacoes)
{
    if (solicitacoes)
        return {QStringLiteral("vexor_mat.solicitacao_compra"), QStringLiteral("numero_solicitacao"),
                QStringLiteral("quantidade"), QStringLiteral("numero_processo")};
    return {QStringLiteral("vexor_mat.item_requisicao"), QStringLiteral("numero_requisicao"),
            QStringLiteral("quantidade_digitada"), QStringLiteral("quantidade_aprovada")};
}

// One call is one record for the parent, which splits at line ends. Callers pass messages through
// simplified() so that a text of several lines stays one record.
void linha(const QString &texto)
{
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

} // namespace

// Returns the statements as one string, the requisition before its item. The typed and requested
// quantities both start at 1000, the approved quantity and the process number at 0.
QString sqlFixtureConcorrentes()
{
    QString sql;
    for (int n = PrimeiraLinha; n < PrimeiraLinha + Linhas; ++n)
        sql += QStringLiteral(
                   "insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa,"
                   " codigo_tipo_movimentacao, tipo_requisicao) values (%1, %2, date_trunc('day', localtimestamp(0)),"
                   " (select vexor.usuario_atual()), 1, 21, 'A');"
                   "insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material,"
                   " codigo_almoxarifado, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada,"
                   " quantidade_aprovada, codigo_objeto_custo, codigo_empenho) values (%1, %2, %3, 1, 1000, 'UN', 1000, 0, 1, 300);"
                   "insert into vexor_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_material,"
                   " codigo_empresa, codigo_almoxarifado, data, quantidade, aprovado, tipo, forma, ano_processo,"
                   " numero_processo, prioridade) values (%1, %2, %3, 1, 1, localtimestamp(0), 1000, 'P', 1, 1, %1, 0, 0);")
                   .arg(anoAtual())
                   .arg(n)
                   .arg(MaterialQueda);
    return sql;
}

// papel 0 edits the requester's column, any other value the other user's. Each edit reports one
// line whether it is saved, refused or fails, and failures do not change the exit code: the parent
// learns of them from the lines.
int editorConcorrente(const Servidor &s, bool solicitacoes, int papel, int id, int edicoes, bool semGuarda)
{
    Usuario &usuario = Usuario::instala();
    Conexao conexao(s);
    // The windows' own statements and update objects, found by name as any tool finds them.
    Query q;
    UpdateSQL *u = nullptr;
    // Owns the window, and with it the update object u found inside, so it must outlive the edits.
    std::unique_ptr<QWidget> janela;
    if (solicitacoes) {
        auto *lista = new TF_Solicitacao_Compra_Usuario;
        janela.reset(lista);
        u = lista->findChild<UpdateSQL *>(QStringLiteral("UPD_MainTable"));
        q.setSql(lista->MainTable->sql());
        q.paramByName(QStringLiteral("codigo_empresa")).setValue(qlonglong(1));
        // Two days either side take in the fixture's requests, which are dated at the moment of
        // loading. This query brings several rows and locate picks one, whereas the item query is
        // bound to one requisition per edit.
        q.paramByName(QStringLiteral("data_inicial")).setValue(QDateTime::currentDateTime().addDays(-2));
        q.paramByName(QStringLiteral("data_final")).setValue(QDateTime::currentDateTime().addDays(2));
    } else {
        auto *lista = new TF_Requisicao_Novo;
        janela.reset(lista);
        auto *detalhe = lista->F_Requisicao_Novo_Detalhe;
        u = detalhe->findChild<UpdateSQL *>(QStringLiteral("UpdateSQL1"));
        q.setSql(detalhe->Q_Item_Requisicao->sql());
        q.paramByName(QStringLiteral("ANO_REQUISICAO")).setValue(qlonglong(anoAtual()));
    }
    if (semGuarda)
        u->setUnguarded(QStringLiteral("corrida de controle: mostra o que se perde sem a proteção"));
    q.setUpdateObject(u);
    const Colunas c = colunas(solicitacoes);
    const QString coluna = papel == 0 ? c.doRequerente : c.doOutro;
    // The id is added to the seed so that sessions draw different rows even where random_device
    // repeats itself.
    std::mt19937 sorte(std::random_device{}() + unsigned(id));
    std::uniform_int_distribution<int> qual(0, Linhas - 1);
    Database &db = *q.database();
    for (int i = 0; i < edicoes; ++i) {
        const int chave = PrimeiraLinha + qual(sorte);
        try {
            // Reopening reads the row afresh. Another session can change it between this read and
            // applyUpdates, which is the race being tested.
            q.close();
            if (!solicitacoes)
                q.paramByName(QStringLiteral("NUMERO_REQUISICAO")).setValue(qlonglong(chave));
            q.open();
            if (!q.locate(c.chave, {chave})) {
                linha(QStringLiteral("erro linha %1 fora da consulta").arg(chave));
                continue;
            }
            q.edit();
            Field &f = q.fieldByName(coluna);
            // Built on the value just read, so 1000 becomes 1001. Two sessions that both read 1000
            // and both save would leave 1001 for two successes.
            const qlonglong novo = qlonglong(f.asFloat()) + 1;
            f.setValue(novo);
            if (papel == 0 && !solicitacoes) // what the item window writes with the quantity typed
                q.fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).setValue(novo);
            q.post();
            db.startTransaction();
            try {
                q.applyUpdates();
                db.commit();
            } catch (...) {
                // Ends the transaction before the handlers below run. The bare throw keeps the
                // exception's type, so a conflict still reaches the ERecordChanged handler.
                db.rollback();
                throw;
            }
            q.commitUpdates();
            // Printed only after the commit, so a counted success is one the database accepted.
            linha(QStringLiteral("ok %1 %2").arg(chave).arg(novo));
        } catch (const ERecordChanged &) {
            // Drops the refused change so that the next edit starts without it. The edit is not
            // retried.
            q.cancelUpdates();
            linha(QStringLiteral("conflito %1").arg(chave));
        } catch (const Exception &e) {
            q.cancelUpdates();
            linha(QStringLiteral("erro ") + e.message().simplified());
        }
    }
    // These lines come on top of the one per edit, so a single message makes the parent's total
    // differ from the expected one.
    for (const QString &m : usuario.inesperados + usuario.erros)
        linha(QStringLiteral("erro ") + m.simplified());
    std::fflush(stdout);
    return 0;
}

int concorrentes(const Servidor &s, const QString &programa, bool solicitacoes, int sessoes, int edicoes,
                 bool semGuarda)
{
    const Colunas c = colunas(solicitacoes);
    PGconn *pg = conecta(s);
    auto valores = [&](const QString &coluna) {
        QHash<int, qlonglong> v;
        for (int n = PrimeiraLinha; n < PrimeiraLinha + Linhas; ++n)
            v[n] = qlonglong(valor(pg, QStringLiteral("select %1 from %2 where %3 = %4").arg(coluna, c.tabela, c.chave).arg(n))
                                 .toDouble());
        return v;
    };
    // Index 0 is the requester and 1 the other user, the same numbers as papel. Must be read
    // before any session starts.
    const QHash<int, qlonglong> antes[2] = {valores(c.doRequerente), valores(c.doOutro)};

    QElapsedTimer relogio;
    relogio.start();
    std::vector<std::pair<int, std::unique_ptr<QProcess>>> processos;
    for (int i = 0; i < sessoes; ++i) {
        auto p = std::make_unique<QProcess>();
        // Errors go straight to the parent's own stderr, which keeps the records on standard
        // output unmixed.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Even sessions are requesters: five sessions make three requesters and two others.
        const int papel = i % 2;
        QStringList args{QStringLiteral("concurrent-editor"), QStringLiteral("--host"), s.host, QStringLiteral("--port"),
                         s.port, QStringLiteral("--dbname"), s.dbname, QStringLiteral("--id"), QString::number(i),
                         QStringLiteral("--role"), QString::number(papel), QStringLiteral("--edits"),
                         QString::number(edicoes)};
        if (solicitacoes)
            args << QStringLiteral("--requests");
        if (semGuarda)
            args << QStringLiteral("--no-check");
        // Does not wait, so the sessions overlap. Waiting inside this loop would run them one
        // after another.
        p->start(programa, args);
        processos.emplace_back(papel, std::move(p));
    }
    QHash<int, int> sucessos[2]; // row -> successful saves, per kind of user
    int ok = 0, conflitos = 0, falhas = 0, caidos = 0;
    QStringList exemplos;
    for (auto &[papel, p] : processos) {
        // Waits up to 30 minutes for each process in turn. A timeout counts as crashed too, and
        // the lines already printed are still counted below.
        if (!p->waitForFinished(30 * 60 * 1000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            ++caidos;
        for (const QString &l : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList partes = l.split(QLatin1Char(' '));
            // "ok 9102 1001" adds one to row 9102 for this kind of user. The new value itself is
            // not used.
            if (partes[0] == QLatin1String("ok") && partes.size() == 3) {
                ++ok;
                ++sucessos[papel][partes[1].toInt()];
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
    const QHash<int, qlonglong> depois[2] = {valores(c.doRequerente), valores(c.doOutro)};
    PQfinish(pg);

    // Each success added one to its column: the column moved by as many.
    int perdidos = 0;
    // With 40 successes on a row and a column going from 1000 to 1037, 3 updates were lost.
    for (int papel = 0; papel < 2; ++papel)
        for (int n = PrimeiraLinha; n < PrimeiraLinha + Linhas; ++n)
            perdidos += int(sucessos[papel][n] - (depois[papel][n] - antes[papel][n]));
    const int total = ok + conflitos + falhas;
    const char *quem = solicitacoes ? "purchase requests (requester against purchasing)"
                                    : "requisition items (requester against approver)";
    std::printf("%s%s: %d sessions x %d edits on %d rows, %.1f s\n", semGuarda ? "control run (guard off), " : "", quem,
                sessoes, edicoes, Linhas, segundos);
    std::printf("  saved %d, refused as conflicts %d, other failures %d, crashed sessions %d, lost updates %d\n", ok,
                conflitos, falhas, caidos, perdidos);
    for (const QString &e : exemplos)
        std::printf("  failure: %s\n", e.toUtf8().constData());
    std::fflush(stdout);
    // Conflicts alone do not count against the run, since the user was told. A crashed session, or
    // a total other than sessions times edits (8 x 50 must give 400), marks it as incomplete.
    return vereditoEditores(semGuarda, caidos || total != sessoes * edicoes, perdidos, perdidos != 0 || falhas != 0,
                            "lost updates, or saves refused without the conflict message");
}

} // namespace Stress
