// The last units of a stock and the last of a consumption quota: N sessions
// (processes, one connection each) add an item of one material to requisitions of
// their own through the item window, offscreen, as users do. They play rounds:
// before each, the coordinator leaves exactly `Margem` units available (stock less
// reservations, or quota less what is requisitioned); every session types its item
// and waits; then all save at once. Invariants after each round: what the round
// saved never exceeds the margin and nothing is available below zero; every saved
// item is in the rows with its reservation, nothing else is; every refusal carried
// the stock (or quota) message; no other failure. The control run sends the check's
// row locks without their lock (Travas) and must overdraw, or the run could not fail.
// In both, a save that ran the check holds its COMMIT for a moment, so that the
// saves of a round overlap even on a small machine.
#include "Itens.h"

#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Sessao.h"
#include "TDBEdit.h"
#include "Travas.h"
#include "U_Item_Requisicao_Novo2.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

namespace Stress {

namespace {

// Key into the scripted answers, so it must equal the window's question to the letter. message()
// also uses that match to keep the question out of `vistas`.
const QString Alterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Compared whole by eRecusa(), so the odd accent and the space at the end are part of the match.
const QString MensagemCota =
    QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! ");

// The stock message goes on with the balance, which changes, so its fixed beginning is tested; the
// quota message has no variable part and is compared whole.
bool eRecusa(const QString &m, bool cota)
{
    return cota ? m == MensagemCota : m.startsWith(QLatin1String("Quantidade de estoque insuficiente! (Saldo Estoque: "));
}

// Flushed at once because the coordinator blocks on each line. Text left in the buffer of a pipe
// would keep both sides waiting until a timeout.
void linha(const QString &texto)
{
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// End of input reads as "fim", so a session ends by itself when its coordinator has gone.
std::string leEntrada()
{
    std::string l;
    if (!std::getline(std::cin, l))
        return "fim";
    return l;
}

// The old text is selected so that typing replaces it, and the focus moves to `proximo` so that
// whatever the window does on leaving the field happens before the next step.
void digita(QLineEdit *e, const QString &texto, QWidget *proximo)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
    proximo->setFocus();
}

// The scripted user of Sessao, who also keeps every message in the order shown.
class UsuarioItens : public Usuario {
public:
    // Filled by message() and by the Guard handler, and cleared at the start of each round.
    QStringList vistas;
    Button message(QWidget *parent, Kind kind, const QString &text, int buttons, const QString &caption = {}) override
    {
        // Questions with a scripted answer are expected and say nothing about the save's outcome;
        // recorded here, they would turn a plain refusal into an "erro".
        if (!respostas.contains(text))
            vistas << text;
        return Usuario::message(parent, kind, text, buttons, caption);
    }
};

// Reads one line of a session, waiting up to `ms`; empty when none came.
QString leLinha(QProcess &p, int ms)
{
    QElapsedTimer t;
    t.start();
    // Waits in slices of 200 ms so that a dead process is noticed soon. Complete lines are looked
    // for first, so what a process printed before ending is still delivered.
    while (!p.canReadLine()) {
        if (p.state() == QProcess::NotRunning || t.elapsed() > ms)
            return {};
        p.waitForReadyRead(200);
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

} // namespace

// Taken from this machine's clock, while the fixture takes the year from the server. Both must
// agree, or the quota row and requisition 9001 are not found.
int anoAtual()
{
    return QDate::currentDate().year();
}

// Material 7001 starts with no stock movement and 7002 with a quota of 0, so corrida() brings both
// up to `Margem` before its first round. 7002 and 7003 get a million units, which keeps stock from
// being the limit for them. The group of 7003 is the one with autoriza_requisicao set to 1, which
// the killed sessions' requisition save relies on.
QString sqlFixtureItens()
{
    return QStringLiteral(R"SQL(
insert into vexor_mat.especie (codigo_especie, descricao) values ('REQ', 'REQUISIÇÃO'), ('NFE', 'NOTA DE ENTRADA')
  on conflict do nothing;
insert into vexor_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao, codigo_especie,
    informar_ordem_servico, ordem_servico, informar_documento_integracao) values
  (21, 'REQUISIÇÃO GERAL', 'S', 'R', 'REQ', 0, null, 0);
update vexor_mat.parametro_materiais set requisicao_saida = 21 where codigo_empresa = 1;
update vexor_rh.funcionario set codigo_empresa = 1, codigo_objeto_custo = 1 where codigo_funcionario = 1;
delete from vexor.config_vexor;
insert into vexor.config_vexor (id, utiliza_requisicao, utiliza_requisicao_funcionario) values (1, 0, 0);
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'CENTRAL', 1);
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE');
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'MECÂNICA', 0), (2, 'FILTROS', 1);
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, ativo) values
  (300, 'MATERIAL DE MANUTENÇÃO', 1, 1), (301, 'FILTROS E ELEMENTOS', 1, 1), (302, 'DESPESAS GERAIS', 1, 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, codigo_empenho, permite_todas_contas_consumo) values
  (1, 1, 'ROLAMENTOS', 300, 0), (2, 2, 'FILTROS', null, 0), (1, 3, 'LUBRIFICANTES', null, 1);
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo) values
  (2, 2, 301, 1), (1, 3, 302, 1);
-- The user approves the group of the killed sessions' material only.
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao) values
  (1, 1, (select vexor.usuario_atual()), 1, 1), (2, 2, (select vexor.usuario_atual()), 1, 0),
  (1, 3, (select vexor.usuario_atual()), 1, 0);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material, permite_estoque_negativo) values
  (7001, 'ÓLEO HIDRÁULICO', 'UN', 1, 3, 1, 'M', 0),
  (7002, 'FILTRO DE AR', 'UN', 2, 2, 1, 'M', 0),
  (7003, 'ROLAMENTO 6205', 'UN', 1, 1, 1, 'M', 0);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo) values (7001, 1, 1), (7002, 1, 1), (7003, 1, 1);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              quantidade, valor_unitario) values
  (7002, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 1000000, 2),
  (7003, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 1000000, 5);
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
  values (1, 1, 7002, extract(year from localtimestamp)::int, 'A', 0);
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa,
                                  codigo_tipo_movimentacao, tipo_requisicao)
  values (extract(year from localtimestamp)::int, 9001, date_trunc('day', localtimestamp(0)),
          (select vexor.usuario_atual()), 1, 21, 'A');
)SQL");
}

// ---- one session ----------------------------------------------------------------------------------

int sessaoItens(const Servidor &s, bool cota, bool semTrava, int seguraMs)
{
    // Ownership passes to Dialogs two lines below; `u` goes on referring to the same object, which
    // this session keeps using through the reference.
    auto dono = std::make_unique<UsuarioItens>();
    UsuarioItens &u = *dono;
    Dialogs::install(std::move(dono));
    // A failure that escapes a guarded click becomes one more text in `vistas`, so it is judged
    // with the messages shown. Rethrowing recovers the type, which decides how the text is read.
    Guard::setHandler([&u](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            u.vistas << x.message();
        } catch (const std::exception &x) {
            u.vistas << QString::fromUtf8(x.what());
        }
    });
    if (semTrava)
        desligaTravas();
    seguraCommit(seguraMs);
    Conexao conexao(s);
    std::unique_ptr<TF_Requisicao_Novo> lista(new TF_Requisicao_Novo);
    lista->show();
    const QString material = QString::number(cota ? MaterialCota : MaterialUltimas);
    // Each account matches the fixture: 301 is tied to the group of the quota material and 302 to
    // the group of the stock material, both for cost object 1.
    const QString conta = cota ? QStringLiteral("301") : QStringLiteral("302");
    // Answering No lets a window be left after a refusal without trying the save a second time.
    u.respostas[Alterados] = Dialogs::No;

    // One pass is one round: read "prepara", fill in the item, answer "pronto", wait for "vai",
    // save and print one result line. The coordinator counts on this exact exchange.
    for (;;) {
        const QStringList pedido = QString::fromStdString(leEntrada()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "fim", a closed input and a malformed request all end the session here.
        if (pedido.value(0) != QLatin1String("prepara") || pedido.size() != 3)
            break;
        const int numero = pedido[1].toInt();
        const QString quantidade = pedido[2];
        // Cleared before the windows open, so a message from one round is not charged to the next.
        u.vistas.clear();
        u.erros.clear();
        u.inesperados.clear();
        // These are set from inside the window scripts and read after them: whether "pronto" was
        // sent, whether the item window closed on saving, and whether a message came up before the
        // save.
        bool esperou = false, salvou = false, aoDigitar = false;
        // The flag is raised before blocking, so the fallback further down does not send a second
        // "pronto" for the same round.
        auto espera = [&] {
            linha(QStringLiteral("pronto"));
            esperou = true;
            return leEntrada() == "vai";
        };
        // The scripts hold references to this round's locals, which is why they are installed
        // again in each pass.
        u.roteiros[QStringLiteral("F_Item_Requisicao_Novo2")] = [&](QDialog *w) {
            auto *j = static_cast<TF_Item_Requisicao_Novo2 *>(w);
            digita(j->DBEdit1, material, j->DBEdit4);
            digita(j->DBEdit5, conta, j->DBEdit3);
            digita(j->DBEdit2, quantidade, j->DBEdit11);
            // Read before waiting, as it separates a refusal given while typing from one given by
            // the save itself.
            aoDigitar = !u.vistas.isEmpty();
            if (!espera())
                return;
            j->B_Grava->click();
            // A window that closed on B_Grava is taken as a save that worked. One still open was
            // refused and is left through Sair, so that control returns to the requisition's
            // script.
            salvou = !j->isVisible();
            if (j->isVisible())
                j->B_Sair->click();
        };
        // Runs while the requisition window is open. Its button opens the item window, whose
        // script above is played before click() returns; then the requisition window is left as
        // well.
        u.roteiros[QStringLiteral("F_Requisicao_Novo_Detalhe")] = [&](QDialog *) {
            TF_Requisicao_Novo_Detalhe *det = lista->F_Requisicao_Novo_Detalhe;
            det->SpeedButton3->click();
            if (det->isVisible())
                det->B_Sair->click();
        };
        try {
            conexao.garante();
            lista->B_Pesquisa->click();
            // A requisition missing from the list is noted as a message, so the round ends in an
            // "erro" line and not in silence.
            if (lista->Q_Requisicao->locate(QStringLiteral("NUMERO_REQUISICAO"), {numero}))
                lista->B_Altera->click();
            else
                u.vistas << QStringLiteral("requisição %1 fora da lista").arg(numero);
        } catch (const std::exception &e) {
            u.vistas << QString::fromUtf8(e.what());
        }
        // Without this answer the coordinator would wait out its time limit, and the unread "vai"
        // would be taken for the next request.
        if (!esperou)
            espera(); // the round goes on without this session's save
        // Messages shown, the error window's texts, and windows nobody scripted.
        QStringList outras = u.vistas + u.erros;
        // Entries with this prefix are skipped because message() already kept the shown texts in
        // `vistas`; the others are added.
        for (const QString &m : std::as_const(u.inesperados))
            if (!m.startsWith(QLatin1String("mensagem: ")))
                outras << m;
        // Starts as false when there is no message at all, so a save that failed silently is
        // reported as an error and not as a refusal.
        bool soRecusas = !outras.isEmpty();
        for (const QString &m : outras)
            soRecusas = soRecusas && eRecusa(m, cota);
        // A clean save has no message, and a refusal has refusal messages and nothing else. All
        // the rest is an error, including a save that went through but showed something, which is
        // marked "(gravado)".
        if (salvou && outras.isEmpty())
            linha(QStringLiteral("ok %1 %2").arg(numero).arg(quantidade));
        else if (!salvou && soRecusas)
            linha(QStringLiteral("recusado %1 %2").arg(numero).arg(aoDigitar ? QStringLiteral("digitando")
                                                                              : QStringLiteral("salvando")));
        else
            linha(QStringLiteral("erro %1 %2 %3")
                      .arg(numero)
                      .arg(salvou ? QStringLiteral("(gravado)") : QString())
                      .arg(outras.join(QStringLiteral(" | ")).simplified()));
    }
    // Sent once after the last round; the coordinator adds these two figures over its sessions.
    linha(QStringLiteral("travas %1 %2").arg(travasVistas()).arg(travasDesligadas()));
    // The handler refers to the scripted user, so it is removed before the session returns.
    Guard::setHandler({});
    return 0;
}

// ---- the rounds -----------------------------------------------------------------------------------

int corrida(const Servidor &s, const QString &programa, bool cota, int sessoes, int rodadas, bool semTrava,
            int seguraMs, unsigned semente)
{
    const int material = cota ? MaterialCota : MaterialUltimas;
    const int ano = anoAtual();
    const int mes = QDate::currentDate().month();
    // Requisitions of their own for every run: round r, session i is number base + 100 r + i.
    const int base = (cota ? 200000 : 100000) + (semTrava ? 50000 : 0);
    // Numbers advance by 100 per round, so the session index has to stay below 100 or one round's
    // requisitions would fall into the next round's range.
    sessoes = std::min(sessoes, 99);
    PGconn *c = conecta(s);
    // Created before the sessions start, so no round spends time on it. Both series include their
    // last value, hence the two subtractions of one.
    executa(c, QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante,"
                              " codigo_empresa, codigo_tipo_movimentacao, tipo_requisicao)"
                              " select %1, %2 + 100 * r + i, date_trunc('day', localtimestamp(0)),"
                              " vexor.usuario_atual(), 1, 21, 'A'"
                              " from generate_series(0, %3) r, generate_series(0, %4) i")
                   .arg(ano)
                   .arg(base)
                   .arg(rodadas - 1)
                   .arg(sessoes - 1));
    // What is still available, from the rows themselves; and as the check's own routines see it.
    const QString sqlMargem =
        cota ? QStringLiteral("select (select quantidade from vexor_mat.cota_consumo where codigo_empresa = 1"
                              "   and codigo_objeto_custo = 1 and codigo_material = %1 and ano = %2)"
                              " - coalesce((select sum(r.quantidade) from vexor_mat.requisicao_reservado r"
                              "   join vexor_mat.item_requisicao i using (ano_requisicao, numero_requisicao, codigo_material)"
                              "  where r.codigo_material = %1 and i.codigo_objeto_custo = 1), 0)")
                   .arg(material)
                   .arg(ano)
             : QStringLiteral("select vexor_mat.estoque_atual_almoxarifado(%1, 1, trunc(localtimestamp(0)))"
                              " - coalesce((select sum(quantidade) from vexor_mat.requisicao_reservado"
                              "   where codigo_material = %1 and codigo_almoxarifado = 1), 0)")
                   .arg(material);
    // Asked next to the sum above before each round: if the two disagreed, the sessions would be
    // competing for an amount other than the one the round is judged by.
    const QString sqlMargemDaRegra =
        cota ? QStringLiteral("select vexor_mat_pkg_cota_consumo.saldo_disponivel(1, 1, %1, %2, %3)")
                   .arg(material)
                   .arg(ano)
                   .arg(mes)
             : QStringLiteral("select vexor_mat_pkg_requisicao_reservado.saldo_disponivel(%1, 1,"
                              " trunc(localtimestamp(0)), null, null)")
                   .arg(material);
    auto margem = [&](const QString &sql) { return valor(c, sql).toDouble(); };

    QElapsedTimer relogio;
    relogio.start();
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < sessoes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("item-session"), QStringLiteral("--host"), s.host, QStringLiteral("--port"),
                         s.port, QStringLiteral("--dbname"), s.dbname, QStringLiteral("--hold-ms"),
                         QString::number(seguraMs)};
        // The session picks its material and its refusal message from this switch, so it must
        // follow the same `cota` used for the queries here.
        if (cota)
            args << QStringLiteral("--quota");
        if (semTrava)
            args << QStringLiteral("--no-lock");
        p->start(programa, args);
        processos.push_back(std::move(p));
    }
    // The seed repeats the quantities drawn; which session wins a round still depends on timing.
    std::mt19937 sorte(semente);
    // Against a margin of 5, saves of 2 and 3 use it up exactly and two saves of 3 already exceed
    // it by one.
    std::uniform_int_distribution<int> quanto(1, 3);
    int ok = 0, recusadas = 0, recusadasDigitando = 0, falhas = 0, perdidas = 0;
    int rodadasExcedidas = 0, rodadasLinhasErradas = 0;
    // Starts at `Margem`, so the lowest availability reported is at most what a round began with.
    double excesso = 0, menorMargem = Margem, gravado = 0;
    long travas = 0, travasSemLock = 0;
    QStringList exemplos;
    auto anota = [&](const QString &o) {
        if (exemplos.size() < 6)
            exemplos << o;
    };
    // Stops after a lost session, since the rounds need an answer from each of them to stay in
    // step.
    for (int r = 0; r < rodadas && perdidas == 0; ++r) {
        // Exactly Margem left before the round.
        const double antes = margem(sqlMargem);
        // Quantities are whole numbers, so comparing the doubles exactly holds.
        if (antes != Margem) {
            if (cota)
                executa(c, QStringLiteral("update vexor_mat.cota_consumo set quantidade = quantidade + (%1)"
                                          " where codigo_empresa = 1 and codigo_objeto_custo = 1 and codigo_material = %2"
                                          " and ano = %3")
                               .arg(Margem - antes)
                               .arg(material)
                               .arg(ano));
            else
                executa(c, QStringLiteral("insert into vexor_mat.conta_corrente_estoque (codigo_material,"
                                          " codigo_almoxarifado, data_saldo, operacao, especie, quantidade, valor_unitario)"
                                          " values (%1, 1, localtimestamp(0) - interval '1 day', '%2', 'NFE', %3, 1)")
                               .arg(material)
                               .arg(antes < Margem ? QStringLiteral("E") : QStringLiteral("S"))
                               .arg(std::abs(Margem - antes)));
        }
        // Read again after the correction. A round that starts from another amount proves nothing,
        // so it is recorded as a failure and the run stops.
        if (margem(sqlMargem) != Margem || margem(sqlMargemDaRegra) != Margem) {
            anota(QStringLiteral("round %1: could not leave %2 available (rows %3, check %4)")
                      .arg(r)
                      .arg(Margem)
                      .arg(margem(sqlMargem))
                      .arg(margem(sqlMargemDaRegra)));
            ++falhas;
            break;
        }
        // QProcess sends what was written only when asked to wait: each line goes out at once.
        auto envia = [](QProcess &p, const QByteArray &l) {
            p.write(l);
            p.waitForBytesWritten(10000);
        };
        // Quantities are drawn in session order, so the same seed hands the same amounts to the
        // same requisitions.
        for (int i = 0; i < sessoes; ++i)
            envia(*processos[size_t(i)],
                  QStringLiteral("prepara %1 %2\n").arg(base + 100 * r + i).arg(quanto(sorte)).toUtf8());
        // The barrier of the round: nobody is told to save until an answer, or a timeout, has been
        // taken from each session.
        for (auto &p : processos)
            if (leLinha(*p, 120000) != QLatin1String("pronto"))
                ++perdidas;
        // Released one right after another; the commit hold in the sessions makes up for the small
        // gaps between them.
        for (auto &p : processos)
            envia(*p, "vai\n");
        double somaOk = 0;
        int okRodada = 0;
        for (auto &p : processos) {
            // Results are collected in session order, and those of faster sessions wait in their
            // pipes, so the order here says nothing about who saved first.
            const QString l = leLinha(*p, 120000);
            const QStringList partes = l.split(QLatin1Char(' '));
            if (partes.value(0) == QLatin1String("ok") && partes.size() == 3) {
                ++ok;
                ++okRodada;
                somaOk += partes[2].toDouble();
            } else if (partes.value(0) == QLatin1String("recusado")) {
                ++recusadas;
                recusadasDigitando += partes.value(2) == QLatin1String("digitando") ? 1 : 0;
            } else if (l.isEmpty()) {
                // An empty answer means that the session ended or ran out of time. Its outcome is
                // unknown, so it is kept apart from the failures and ends the rounds.
                ++perdidas;
            } else {
                ++falhas;
                anota(l);
            }
        }
        gravado += somaOk;
        // The rows of this round: every saved item there with its reservation, nothing more.
        const QString linhas = valor(
            c, QStringLiteral("select count(i.*) || '|' || coalesce(sum(i.quantidade_requisitada), 0)::float8 || '|'"
                              " || count(r.*) || '|' || coalesce(sum(r.quantidade), 0)::float8"
                              " from vexor_mat.item_requisicao i left join vexor_mat.requisicao_reservado r"
                              " using (ano_requisicao, numero_requisicao, codigo_material)"
                              " where i.ano_requisicao = %1 and i.numero_requisicao between %2 and %3")
                   .arg(ano)
                   .arg(base + 100 * r)
                   .arg(base + 100 * r + 99));
        // Items and reservations must show the same pair: two saves of 2 and 3 units expect
        // "2|5|2|5".
        const QString esperado = QStringLiteral("%1|%2|%1|%2").arg(okRodada).arg(somaOk);
        if (linhas != esperado) {
            ++rodadasLinhasErradas;
            anota(QStringLiteral("round %1: rows (items|quantity|reservations|quantity) %2, saves reported %3")
                      .arg(r)
                      .arg(linhas, esperado));
        }
        const double depois = margem(sqlMargem);
        menorMargem = std::min(menorMargem, depois);
        // Tested from both sides, by what the sessions reported and by what the rows leave. Saving
        // 7 units from 5 gives 7 - 5 = 2 and an availability of -2, so the excess added is 2
        // either way.
        if (somaOk > Margem || depois < 0) {
            ++rodadasExcedidas;
            excesso += std::max(somaOk - Margem, -depois);
        }
    }
    for (auto &p : processos) {
        p->write("fim\n");
        p->waitForBytesWritten(10000);
    }
    int caidas = 0;
    for (auto &p : processos) {
        // Reads until the session has nothing more to say. After an early stop there may be
        // results of an unfinished round before the "travas" line; they are passed over.
        for (QString l = leLinha(*p, 30000); !l.isEmpty(); l = leLinha(*p, 30000))
            if (l.startsWith(QLatin1String("travas "))) {
                travas += l.section(QLatin1Char(' '), 1, 1).toLong();
                travasSemLock += l.section(QLatin1Char(' '), 2, 2).toLong();
            }
        // The state is tested first because waitForFinished() also returns false for a process
        // that has already ended, which would count a normal exit as a lost session.
        if ((p->state() != QProcess::NotRunning && !p->waitForFinished(60000)) || p->exitStatus() != QProcess::NormalExit
            || p->exitCode() != 0) {
            p->kill();
            ++caidas;
        }
    }
    PQfinish(c);
    const double segundos = relogio.elapsed() / 1000.0;
    // Lost answers are left out on purpose, so they make this total fall short of sessions times
    // rounds.
    const int salvamentos = ok + recusadas + falhas;
    std::printf("%s%s: %d sessions x %d rounds, %g %s left at each round's start, commit held %d ms,"
                " %.1f s, %.1f saves/s\n",
                cota ? "last of a quota" : "last units of a stock", semTrava ? " (control run, lock off)" : "", sessoes,
                rodadas, Margem, cota ? "of the quota" : "units", seguraMs, segundos, salvamentos / segundos);
    std::printf("  saved %d (%g units), refused with the %s message %d (of which while typing %d),"
                " other failures %d, lost sessions %d\n",
                ok, gravado, cota ? "quota" : "stock", recusadas, recusadasDigitando, falhas + perdidas, caidas);
    std::printf("  overdrawn rounds %d (%g units over), lowest availability after a round %g,"
                " rounds whose rows disagree %d\n",
                rodadasExcedidas, excesso, menorMargem, rodadasLinhasErradas);
    std::printf("  lock statements of the check %ld, sent without their lock %ld\n", travas, travasSemLock);
    for (const QString &e : std::as_const(exemplos))
        std::printf("  failure: %s\n", e.toUtf8().constData());
    std::fflush(stdout);
    // Comes before the verdict of either kind of run, because overdrawing or its absence means
    // little when rounds are missing. For example, 8 sessions and 25 rounds must account for 200
    // saves.
    if (caidas || perdidas || rodadasLinhasErradas || salvamentos != sessoes * rodadas) {
        std::printf("  INVARIANT BROKEN: sessions lost, saves unaccounted for, or rows that disagree with the saves\n");
        return 1;
    }
    // In the control run an overdraft is the expected result, so success and failure are the other
    // way round here.
    if (semTrava) {
        if (rodadasExcedidas == 0) {
            std::printf("  INVARIANT BROKEN: the control run overdrew nothing, so the run could not fail\n");
            return 1;
        }
        return 0;
    }
    // Overdrawing can be seen in the rows, while `falhas` covers answers that were neither a save
    // nor a proper refusal; either one fails the run.
    if (rodadasExcedidas || falhas) {
        std::printf("  INVARIANT BROKEN: more taken than was there, or saves refused without the %s message\n",
                    cota ? "quota" : "stock");
        return 1;
    }
    return 0;
}

} // namespace Stress
