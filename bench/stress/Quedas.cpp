// Killed sessions: saves of multi-row work through the windows, offscreen, with the
// server session terminated at a random point (pg_terminate_backend from another
// connection; once, a restart of the whole server). After each save the rows must
// be as before or wholly as saved; a save that reported success must be there; a
// save that failed must have shown a readable error and left the window open with
// what the user typed; every window must still close on Sair once the connection
// is gone ("windows stuck" must stay 0).
#include "Editores.h"

#include "DBGrid.h"
#include "Errors.h"
#include "GridModel.h"
#include "Guard.h"
#include "Itens.h"
#include "Query.h"
#include "Sessao.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "U_Encerramento_Ordem_Servico.h"
#include "U_Erro.h"
#include "U_Item_Requisicao_Novo2.h"
#include "U_Ordem_Servico.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"
#include "U_Transferencia_Objeto_Custo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QThread>
#include <QDialog>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace Stress {

namespace {

using Arma = std::function<std::shared_ptr<Derrubador>()>;

// Filled in by a scenario's window script and judged by quedas(). The defaults suit a save that
// worked: `mantido` is looked at for failed saves, so a script sets it just for those.
struct Resultado {
    bool sucesso = false; // the window closed as after a save that worked
    bool mantido = true;  // a failed save left the typed values on the screen
    QString estado;       // what the window looked like when the save did not close it
    int presas = 0;       // windows that would not close on Sair with the connection lost
};

// A window Sair did not close (its closing asks the server, and the connection is
// gone): counted, and closed as the user would by ending the program.
void fechaPresa(QDialog *w, Resultado &r)
{
    // Called after Sair was clicked, so a window still visible here is one that refused to close.
    if (!w->isVisible())
        return;
    ++r.presas;
    // Hiding a modal dialog ends its event loop without the closing step that needs the server, so
    // the script that opened it can go on.
    w->setResult(QDialog::Rejected);
    w->hide();
}

// Types into a control as the user does and leaves it for `proximo`.
void digita(QWidget *e, const QString &texto, QWidget *proximo)
{
    // Accepts both single-line fields and memos, and selects the old content in either so that
    // typing replaces it.
    e->setFocus();
    if (auto *l = qobject_cast<QLineEdit *>(e))
        l->selectAll();
    if (auto *m = qobject_cast<QPlainTextEdit *>(e))
        m->selectAll();
    QTest::keyClicks(e, texto);
    proximo->setFocus();
}

// The same call builds the text typed and the text expected in the rows, so the two cannot drift
// apart. With t = 7 the observation is "OBSERVAÇÃO 7 " followed by 300 letters O.
QString textoLongo(const QString &inicio, QChar enchimento, int n = 300)
{
    return inicio + QString(n, enchimento); // by default longer than the list reads
}

// The caller owns the window returned. The boxes are ticked before filtering, so an order is not
// missed because of its state.
TF_Ordem_Servico *abreLista()
{
    auto *lista = new TF_Ordem_Servico;
    lista->show();
    for (QCheckBox *c : {lista->cbNovas, lista->cbAbertas, lista->cbPreEncerradas, lista->cbEncerradas, lista->cbFixas})
        c->setChecked(true);
    lista->B_FiltroClick();
    return lista;
}

// Returns false when the order is not listed; the scenarios turn that into an exception, since no
// save can be tried without it.
bool vaiPara(TF_Ordem_Servico *lista, int ordem)
{
    return lista->Q_Ordem_Servico->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {ordem});
}

// One kind of save: how its rows are reset, photographed and changed.
struct Cenario {
    // Also read by quedas(): a name beginning with "order" switches on the separate check of the
    // labour row.
    QString nome;
    // Runs before the photograph, so that "before" and "after" differ for each attempt.
    std::function<void(PGconn *)> prepara;
    // Renders the rows the save touches as one string. Comparing whole strings is what tells a
    // partial write from a complete or an absent one.
    std::function<QString(PGconn *)> foto;
    std::function<QString(int tentativa)> esperado; // empty: taken from the first save without a kill
    // Plays one save through the windows. It calls `arma` once the window is open, which starts
    // the delay to the kill, and keeps the returned object for as long as the script runs.
    std::function<Resultado(int tentativa, Usuario &, const Arma &)> executa;
    // Used when `esperado` is empty; such a save must write the same values in each attempt for
    // the learned photograph to hold.
    QString depoisAprendido;
    // The longest warm-up time in microseconds, and the upper limit of the random delay before a
    // kill.
    qint64 duracaoUs = 0;
    // Kills that fired, split by whether the window still reported success.
    int depoisDoSalvamento = 0, duranteOSalvamento = 0;
    int tentativas = 0, inteiras = 0, intactas = 0, respostaPerdida = 0, quebradas = 0, presas = 0;
};

// ---- the order record window: number, long request and observation, one labour row ----------------

Cenario ficha()
{
    const int ordem = 2001;
    Cenario c;
    c.nome = QStringLiteral("order with its labour (record window)");
    // Nothing to reset: the values typed contain the attempt's number, so each save differs from
    // the one before.
    c.prepara = [](PGconn *) {};
    c.foto = [](PGconn *p) {
        return valor(p, QStringLiteral("select concat_ws('|', numero_ordem_servico, md5(descricao_ordem_servico),"
                                       " md5(observacao)) from vexor_man.ordem_servico where sequencial_ordem_servico = 2001"));
    };
    // The labour row is written on its own when posted: it is checked apart (whole or absent).
    c.esperado = [](int t) {
        return QStringLiteral("%1|%2|%3")
            .arg(500000 + t)
            .arg(QString::fromLatin1(QCryptographicHash::hash(textoLongo(QStringLiteral("SOLICITAÇÃO %1 ").arg(t), u'D', 200).toUtf8(),
                                                              QCryptographicHash::Md5).toHex()))
            .arg(QString::fromLatin1(QCryptographicHash::hash(textoLongo(QStringLiteral("OBSERVAÇÃO %1 ").arg(t), u'O').toUtf8(),
                                                              QCryptographicHash::Md5).toHex()));
    };
    // `ordem` is captured by value because ficha() has returned by the time this runs. The scripts
    // inside capture by reference, which holds because they run during the B_Altera click at the
    // end.
    c.executa = [ordem](int t, Usuario &u, const Arma &arma) {
        Resultado r;
        std::unique_ptr<TF_Ordem_Servico> lista(abreLista());
        if (!vaiPara(lista.get(), ordem))
            throw std::runtime_error("order 2001 not listed");
        TF_Ordem_Servico_Detalhe *det = lista->F_Ordem_Servico_Detalhe;
        const QString numero = QString::number(500000 + t);
        const QString desc = textoLongo(QStringLiteral("SOLICITAÇÃO %1 ").arg(t), u'D', 200);
        const QString obs = textoLongo(QStringLiteral("OBSERVAÇÃO %1 ").arg(t), u'O');
        u.respostas[QStringLiteral("Dados alterados. Deseja gravar o registro?")] = Dialogs::No;
        // A kill during the labour row's post leaves it unposted: leaving the window drops it.
        u.respostas[QStringLiteral("Mão de obra não gravada. Deseja gravar a mão de obra?")] = Dialogs::No;
        u.roteiros[QStringLiteral("F_Ordem_Servico_Detalhe")] = [&](QDialog *) {
            // Armed before the first key, so the kill can fall on the typing, the labour row's
            // post or the final save.
            auto derruba = arma();
            digita(det->DBEdit1, numero, det->DBEdit2);
            digita(det->DBEdit2, desc, det->DBEdit1);
            // The memo's page has to be current before the memo can take the focus and the keys.
            det->PageControl1->setCurrentWidget(det->TabSheet3);
            digita(det->DBMemo1, obs, det->DBEdit1);
            det->PageControl1->setCurrentWidget(det->TabSheet8);
            det->b_adiciona->click();
            Query *mo = det->Q_MaoObra;
            // With the connection already gone the new row may not have been opened; without this
            // test the values would go into whatever row is current.
            if (mo->state() == DataSetState::Insert) {
                auto poe = [&](const QString &campo, const Value &v) {
                    det->grdMaoObra->gridModel()->setValue(mo->currentRow(), det->grdMaoObra->columnOfField(campo), v);
                };
                poe(QStringLiteral("MAO_DE_OBRA"), QStringLiteral("MO-%1").arg(t));
                poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(QDate::currentDate(), QTime(1, 30)));
                // post() is called directly and not through a click, so it is wrapped here. A
                // failure then reaches the error window and the script goes on to B_Grava.
                Guard::run(det->grdMaoObra, [&] { mo->post(); });
            }
            det->B_Grava->click();
            derruba->espera();
            // Success is judged as the user would see it, by the window having closed; quedas()
            // compares that with the rows.
            r.sucesso = !det->isVisible();
            if (!r.sucesso) {
                r.estado = QStringLiteral("B_Grava %1, state %2, labour state %3")
                               .arg(det->B_Grava->isEnabled())
                               .arg(int(det->MainTable->state()))
                               .arg(int(det->Q_MaoObra->state()));
                // Goes back to the observation's page before the typed values are compared, the
                // labour page being the current one.
                det->PageControl1->setCurrentWidget(det->TabSheet3);
                // The number is shown in its display format (leading zeros) once the edit is left.
                r.mantido = det->DBEdit1->text().toLongLong() == numero.toLongLong() && det->DBEdit2->text() == desc
                            && det->DBMemo1->toPlainText() == obs;
                if (!r.mantido)
                    r.estado += QStringLiteral(" number '%1', request %2 chars, observation %3 chars")
                                    .arg(det->DBEdit1->text())
                                    .arg(det->DBEdit2->text().size())
                                    .arg(det->DBMemo1->toPlainText().size());
                // The answer to the question about changed data was set to No above, so leaving
                // does not save again.
                det->B_Sair->click();
            }
        };
        lista->B_Altera->click(); // guarded, as the user's click
        return r;
    };
    return c;
}

// ---- the cost object transfer: both pieces of equipment, their children and recommendations --------

Cenario transferencia()
{
    // Leaves `esperado` empty: what a transfer writes is learned from the warm-up, and the same
    // transfer is repeated in each attempt.
    Cenario c;
    c.nome = QStringLiteral("cost object transfer");
    // The transfer writes the same values each time, so the rows must be put back or "before"
    // would equal "after". This restores two trees: 10 with child 11, which has 12 and 13, and 20
    // with child 21, which holds the single recommendation.
    c.prepara = [](PGconn *p) {
        executa(p, QStringLiteral(
                       "update vexor_man.objeto_industria e set codigo_objeto_custo = v.oc, sequencial_objeto_pai = v.pai"
                       "  from (values (10, 100, null::integer), (20, 1, null), (11, 100, 10), (12, 100, 11),"
                       "               (13, 100, 11), (21, 900, 20)) v(id, oc, pai)"
                       " where e.sequencial_objeto_industria = v.id;"
                       "delete from vexor_man.recomendacoes;"
                       "insert into vexor_man.recomendacoes (sequencial_objeto_industria, sequencial_seguranca,"
                       " sequencial_providencia, sequencial_prioridade, sequencial_risco) values (21, 1, 1, 1, 1);"));
    };
    // Covers the whole of both tables and not just the six rows reset, so a change to some other
    // equipment shows up too. The ordering keeps the text stable between two readings of the same
    // rows.
    c.foto = [](PGconn *p) {
        return valor(p, QStringLiteral(
                            "select (select string_agg(sequencial_objeto_industria || ':' || coalesce(codigo_objeto_custo::text, '')"
                            "                          || ':' || coalesce(sequencial_objeto_pai::text, ''), ',' order by sequencial_objeto_industria)"
                            "          from vexor_man.objeto_industria) || ' / ' ||"
                            "       coalesce((select string_agg(concat_ws(':', sequencial_objeto_industria, sequencial_seguranca,"
                            "                 sequencial_providencia, sequencial_prioridade, sequencial_risco), ',' order by sequencial_objeto_industria)"
                            "          from vexor_man.recomendacoes), '')"));
    };
    c.executa = [](int, Usuario &u, const Arma &arma) {
        Resultado r;
        // Lives on the stack and is used by the script through references, which holds because
        // ShowModal() returns after the script is done.
        TF_Transferencia_Objeto_Custo w;
        w.xSequencial_Ordem_Servico = 2002;
        u.respostas[QStringLiteral("Confirma Transferência do Equipamento?")] = Dialogs::Yes;
        u.roteiros[QStringLiteral("F_Transferencia_Objeto_Custo")] = [&](QDialog *) {
            auto derruba = arma();
            digita(w.ed_Atual_Objeto_Custo_Novo, QStringLiteral("900"), w.ed_Novo_Equipamento_Novo);
            digita(w.ed_Novo_Equipamento_Novo, QStringLiteral("CTE-B"), w.ed_Atual_Objeto_Custo_Novo);
            w.SpeedButton1->click();
            derruba->espera();
            // A closed window is not enough here: it must also have set OK, since it can be closed
            // without a transfer.
            r.sucesso = !w.isVisible() && w.OK;
            if (w.isVisible()) {
                r.mantido = w.ed_Atual_Objeto_Custo_Novo->text() == QLatin1String("900")
                            && w.ed_Novo_Equipamento_Novo->text() == QLatin1String("CTE-B");
                // Leaves the window, which was kept open by the failure, so that ShowModal() can
                // return.
                w.SpeedButton2->click();
            }
        };
        w.ShowModal();
        return r;
    };
    return c;
}

// ---- closing: the order's closing columns, stop time and whole observation ----------------------------

Cenario encerramento()
{
    const int ordem = 2003;
    Cenario c;
    c.nome = QStringLiteral("closing");
    // Puts the order back to its state before closing, with a short observation that cannot equal
    // the long one typed.
    c.prepara = [](PGconn *p) {
        executa(p, QStringLiteral("update vexor_man.ordem_servico set data_encerramento = null, usuario_encerra = null,"
                                  " horario_parada_total = null, observacao = 'ABERTA', pre_encerrado = '1'"
                                  " where sequencial_ordem_servico = 2003"));
    };
    // The closing moment cannot be predicted, so the photograph records just whether there is one.
    // concat_ws() skips nulls, so an open order gives a shorter text starting with "f".
    c.foto = [](PGconn *p) {
        return valor(p, QStringLiteral("select concat_ws('|', data_encerramento is not null, usuario_encerra,"
                                       " horario_parada_total, md5(observacao))"
                                       "  from vexor_man.ordem_servico where sequencial_ordem_servico = 2003"));
    };
    // The stop time is stored as a fraction of a day: 2 h 15 min is 135 of 1440 minutes, which is
    // 0.09375. The leading "t" stands for a closing date that is present.
    c.esperado = [](int t) {
        return QStringLiteral("t|POSTGRES|0.09375|%1")
            .arg(QString::fromLatin1(QCryptographicHash::hash(textoLongo(QStringLiteral("FECHADA %1 ").arg(t), u'F').toUtf8(),
                                                              QCryptographicHash::Md5).toHex()));
    };
    c.executa = [ordem](int t, Usuario &u, const Arma &arma) {
        Resultado r;
        std::unique_ptr<TF_Ordem_Servico> lista(abreLista());
        if (!vaiPara(lista.get(), ordem))
            throw std::runtime_error("order 2003 not listed");
        const QString obs = textoLongo(QStringLiteral("FECHADA %1 ").arg(t), u'F');
        u.respostas[QStringLiteral("Confirma encerramento dessa Ordem Serviço?")] = Dialogs::Ok;
        u.roteiros[QStringLiteral("F_Encerramento_Ordem_Servico")] = [&](QDialog *d) {
            auto *w = qobject_cast<TF_Encerramento_Ordem_Servico *>(d);
            auto derruba = arma();
            // Home and Right step over the first digit, which stays 0, so typing 215 gives 02:15.
            w->edtParadaTotal->setFocus();
            QTest::keyClick(w->edtParadaTotal, Qt::Key_Home);
            QTest::keyClick(w->edtParadaTotal, Qt::Key_Right);
            QTest::keyClicks(w->edtParadaTotal, QStringLiteral("215"));
            digita(w->mmObservacao, obs, w->edtParadaParcial);
            w->B_OK->click();
            derruba->espera();
            r.sucesso = !w->isVisible();
            if (!r.sucesso) {
                // The time is compared in its display form and the observation in full, since
                // either could be lost when the save fails.
                r.mantido = w->mmObservacao->toPlainText() == obs && w->edtParadaTotal->text() == QLatin1String("02:15");
                w->B_Sair->click();
            }
        };
        lista->b_Encerrar->click();
        return r;
    };
    return c;
}


// ---- a requisition item saved by its group's approver: item, reservation, header's authoriser ---------

Cenario requisicao()
{
    Cenario c;
    c.nome = QStringLiteral("requisition item (approver)");
    // One condition shared by the reset and the photograph; it is put in place of each %1 in their
    // SQL, so both look at the same requisition.
    const QString chave = QStringLiteral("ano_requisicao = %1 and numero_requisicao = %2").arg(anoAtual()).arg(RequisicaoQueda);
    // Takes the requisition back to having no item and no authoriser, the two things the save
    // writes besides the reservation.
    c.prepara = [chave](PGconn *p) {
        executa(p, QStringLiteral("delete from vexor_mat.item_requisicao where %1;"
                                  " update vexor_mat.requisicao set autorizante = null where %1")
                       .arg(chave));
    };
    // The requisition's item, reservation and authoriser, and over every open
    // requisition the items whose reservation is missing or differs.
    c.foto = [chave](PGconn *p) {
        // The dashes stand in for missing parts, as concat_ws() would skip a null and shift the
        // others. In the last count, "is distinct from" makes a missing reservation differ as
        // well, where a plain comparison with null would not count it.
        return valor(p, QStringLiteral(
                            "select concat_ws('|',"
                            " coalesce((select string_agg(codigo_material || ':' || quantidade_requisitada::float8 || ':'"
                            "   || quantidade_aprovada::float8, ',') from vexor_mat.item_requisicao where %1), '-'),"
                            " coalesce((select string_agg(codigo_material || ':' || codigo_almoxarifado || ':'"
                            "   || quantidade::float8, ',') from vexor_mat.requisicao_reservado where %1), '-'),"
                            " coalesce((select autorizante from vexor_mat.requisicao where %1), '-'),"
                            " (select count(*) from vexor_mat.item_requisicao i join vexor_mat.requisicao q"
                            "   using (ano_requisicao, numero_requisicao)"
                            "   left join vexor_mat.requisicao_reservado r using (ano_requisicao, numero_requisicao, codigo_material)"
                            "  where coalesce(q.atendida, 0) = 0 and q.data_cancelamento is null"
                            "    and i.codigo_almoxarifado is not null and i.quantidade_requisitada > 0"
                            "    and r.quantidade is distinct from greatest(i.quantidade_requisitada, i.quantidade_aprovada)))")
                            .arg(chave));
    };
    // Reads "7003:2:2|7003:1:2|POSTGRES|0": 2 units requested and approved, 2 reserved in
    // warehouse 1, the authoriser, and no open requisition whose reservation disagrees.
    c.esperado = [](int) {
        return QStringLiteral("%1:2:2|%1:1:2|POSTGRES|0").arg(MaterialQueda);
    };
    c.executa = [](int, Usuario &u, const Arma &arma) {
        Resultado r;
        auto lista = std::make_unique<TF_Requisicao_Novo>();
        lista->show();
        lista->B_Pesquisa->click();
        if (!lista->Q_Requisicao->locate(QStringLiteral("NUMERO_REQUISICAO"), {RequisicaoQueda}))
            throw std::runtime_error("requisition 9001 not listed");
        TF_Requisicao_Novo_Detalhe *det = lista->F_Requisicao_Novo_Detalhe;
        const QString material = QString::number(MaterialQueda);
        u.respostas[QStringLiteral("Dados alterados. Deseja gravar o registro?")] = Dialogs::No;
        u.roteiros[QStringLiteral("F_Item_Requisicao_Novo2")] = [&](QDialog *w) {
            auto *j = static_cast<TF_Item_Requisicao_Novo2 *>(w);
            // Armed when the item window opens, not when the requisition does, so the delay falls
            // within the typing and saving of the item.
            auto derruba = arma();
            digita(j->DBEdit1, material, j->DBEdit4);
            // No account is typed, unlike in sessaoItens(); in the fixture this material's group
            // has account 300 of its own.
            digita(j->DBEdit2, QStringLiteral("2"), j->DBEdit11);
            j->B_Grava->click();
            derruba->espera();
            r.sucesso = !j->isVisible();
            if (!r.sucesso) {
                // The field may show the quantity with a decimal comma, so "2,00" is turned into
                // 2.00 before it is compared as a number.
                r.mantido = j->DBEdit1->text() == material
                            && j->DBEdit2->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() == 2;
                if (!r.mantido)
                    r.estado = QStringLiteral("material '%1', quantity '%2'").arg(j->DBEdit1->text(), j->DBEdit2->text());
                j->B_Sair->click();
                // The item window sits inside the requisition window's script, so it has to be
                // gone before that script can continue.
                fechaPresa(j, r);
            }
        };
        u.roteiros[QStringLiteral("F_Requisicao_Novo_Detalhe")] = [&](QDialog *) {
            det->SpeedButton3->click();
            if (det->isVisible())
                det->B_Sair->click();
            // The outer window is checked on its own, so one attempt can count two stuck windows.
            fechaPresa(det, r);
        };
        lista->B_Altera->click();
        return r;
    };
    return c;
}

} // namespace

// Warms up each scenario, then plays `salvamentos` saves in rotation with a kill at a random
// delay, and compares the rows before and after each one. Returns 1 when an invariant broke or the
// warm-up failed.
int quedas(const Servidor &s, int salvamentos, unsigned semente)
{
    Usuario &u = Usuario::instala();
    // Created before the handler below, which uses it for each failure it receives.
    F_Erro = new TF_Erro;
    // As the host's session sets it up: escaping failures go to the error window.
    Guard::setHandler([](QObject *sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    Conexao conexao(s);
    PGconn *fiscal = nullptr;
    // The checking connection is separate from the windows' one, so a kill does not touch it, but
    // a server restart does. It is probed at each use and replaced when broken, with tries 100 ms
    // apart for about a minute before the error is passed on.
    auto fiscalVivo = [&]() -> PGconn * {
        if (fiscal && PQstatus(fiscal) == CONNECTION_OK)
            PQclear(PQexec(fiscal, "select 1")); // libpq learns of a restart only when it talks
        if (!fiscal || PQstatus(fiscal) != CONNECTION_OK) {
            if (fiscal)
                PQfinish(fiscal);
            fiscal = nullptr;
            for (int i = 0; !fiscal; ++i) {
                try {
                    fiscal = conecta(s);
                } catch (const std::exception &) {
                    if (i > 600)
                        throw;
                    QThread::msleep(100);
                }
            }
        }
        return fiscal;
    };

    // The labour check relies on the name of the first scenario, not on its place in this list.
    std::vector<Cenario> cenarios{ficha(), transferencia(), encerramento(), requisicao()};
    std::mt19937 sorte(semente);
    int problemas = 0;
    auto problema = [&](const Cenario &c, int t, const QString &o) {
        ++problemas;
        std::printf("  INVARIANT BROKEN (%s, save %d): %s\n", c.nome.toUtf8().constData(), t, o.toUtf8().constData());
    };

    // Warm-up without kills: how long each save takes (the kills fall inside it),
    // what a transfer leaves behind, and that the saves work at all.
    for (Cenario &c : cenarios) {
        // Numbers from 100000 upward keep the warm-up's values apart from those of the killed
        // saves, which count from 0, as long as fewer than 100000 saves are asked for.
        for (int i = 0; i < 2; ++i) {
            const int t = 100000 + i;
            conexao.garante();
            c.prepara(fiscalVivo());
            u.erros.clear();
            u.inesperados.clear();
            QElapsedTimer relogio;
            // The clock starts where the kill would be armed, so the measured time and the later
            // delays have the same origin. The object returned is created with no process to end.
            const Resultado r = c.executa(t, u, [&] {
                relogio.start();
                return std::make_shared<Derrubador>(s, 0, 0, false);
            });
            c.duracaoUs = std::max(c.duracaoUs, relogio.nsecsElapsed() / 1000);
            const QString depois = c.foto(fiscalVivo());
            if (!c.esperado)
                c.depoisAprendido = depois;
            // A save that fails without any kill would make the later figures meaningless, so the
            // run ends here. A scenario without `esperado` is judged by the window and its
            // messages alone.
            if (!r.sucesso || !u.erros.isEmpty() || !u.inesperados.isEmpty()
                || (c.esperado && depois != c.esperado(t))) {
                problema(c, t, QStringLiteral("the save does not work without a kill: %1 %2 [%3]")
                                  .arg((u.erros + u.inesperados).join(QStringLiteral("; ")), r.estado, depois));
                return 1;
            }
        }
    }

    QElapsedTimer total;
    total.start();
    int disparos = 0, reinicios = 0, errosVistos = 0;
    QStringList mensagens;
    for (int t = 0; t < salvamentos; ++t) {
        // Attempts take the scenarios in turn: with four of them, attempt 5 is the transfer.
        Cenario &c = cenarios[size_t(t) % cenarios.size()];
        conexao.garante();
        c.prepara(fiscalVivo());
        // Must follow prepara(), as this is the state that an interrupted save has to leave
        // untouched.
        const QString antes = c.foto(fiscalVivo());
        const QString depoisEsperado = c.esperado ? c.esperado(t) : c.depoisAprendido;
        u.erros.clear();
        u.inesperados.clear();
        // One restart halfway, and just when a command for it was given: with 200 saves it falls
        // on attempt 100, which is the order window.
        const bool reinicia = t == salvamentos / 2 && !s.restartCmd.isEmpty();
        // Spread evenly from the moment of arming up to the longest warm-up time, so some kills
        // land before the save, some within it and some after it.
        const int atraso = std::uniform_int_distribution<int>(0, int(std::max<qint64>(1, c.duracaoUs)))(sorte);
        std::shared_ptr<Derrubador> ultimo;
        Resultado r;
        try {
            r = c.executa(t, u, [&] {
                // The process id is read when the window arms, so the kill aims at the connection
                // in use by then. `ultimo` keeps the object alive after the script, so it can be
                // asked whether it fired.
                ultimo = std::make_shared<Derrubador>(s, conexao.pid(), atraso, reinicia);
                return ultimo;
            });
        } catch (const std::exception &e) {
            // Reached when a scenario throws, for instance because its order is not listed. The
            // attempt counts as a problem and is left out of the scenario's table.
            problema(c, t, QStringLiteral("the window failed outside the error window: %1").arg(QString::fromUtf8(e.what())));
            continue;
        }
        ++c.tentativas;
        c.presas += r.presas;
        if (r.presas)
            problema(c, t, QStringLiteral("%1 window(s) would not close on Sair with the connection lost").arg(r.presas));
        // Read through the other connection, so it shows committed rows and nothing that a session
        // still has pending.
        const QString depois = c.foto(fiscalVivo());
        const PGTransactionStatusType tx = PQtransactionStatus(conexao.pg());
        // A lost connection reports an unknown state and passes; the two states tested mean that a
        // connection still alive was left inside a transaction.
        if (tx == PQTRANS_INTRANS || tx == PQTRANS_INERROR)
            problema(c, t, QStringLiteral("a transaction was left open"));
        if (ultimo && ultimo->disparou()) {
            ++disparos;
            reinicios += reinicia ? 1 : 0;
            ++(r.sucesso ? c.depoisDoSalvamento : c.duranteOSalvamento);
        }
        errosVistos += int(u.erros.size());
        // Keeps up to six different texts for the report, told apart by their first 200
        // characters.
        for (const QString &m : std::as_const(u.erros))
            if (!mensagens.contains(m.left(200)) && mensagens.size() < 6)
                mensagens << m.left(200);

        // The rows must match one of two photographs exactly; any third state means that part of
        // the save was written.
        if (depois == depoisEsperado)
            ++c.inteiras;
        else if (depois == antes)
            ++c.intactas;
        else
            problema(c, t, QStringLiteral("half-written: before '%1', expected '%2', found '%3'").arg(antes, depoisEsperado, depois));
        if (r.sucesso && depois != depoisEsperado)
            problema(c, t, QStringLiteral("reported as saved but not in the rows"));
        if (!r.sucesso) {
            // A failed save has to be explained to the user, so silence is itself a broken rule,
            // even if the rows are right.
            if (u.erros.isEmpty())
                problema(c, t, QStringLiteral("the save failed without an error window"));
            if (!r.mantido)
                problema(c, t, QStringLiteral("the window lost what the user typed:%1; errors: %2")
                                   .arg(r.estado, u.erros.join(QStringLiteral(" | ")).left(300)));
            if (depois == depoisEsperado)
                ++c.respostaPerdida; // committed; the answer to COMMIT did not arrive
        }
        for (const QString &m : std::as_const(u.erros))
            if (!legivel(m))
                problema(c, t, QStringLiteral("unreadable error message '%1'").arg(m));
        for (const QString &m : std::as_const(u.inesperados))
            problema(c, t, QStringLiteral("unexpected: %1").arg(m));
        // The labour row of the order window is written on its own: whole or absent.
        if (c.nome.startsWith(QLatin1String("order"))) {
            const QString mo = valor(fiscalVivo(), QStringLiteral("select count(*) || ':' || count(tempo_estimado)"
                                                                  "  from vexor_man.ordem_serv_mao_obra"
                                                                  " where mao_de_obra = 'MO-%1'").arg(t));
            if (mo != QLatin1String("0:0") && mo != QLatin1String("1:1"))
                problema(c, t, QStringLiteral("labour row half-written: %1").arg(mo));
        }
    }
    const double segundos = total.elapsed() / 1000.0;
    std::printf("killed sessions: %d saves in %.1f s (seed %u), sessions lost %d (of which server restarts %d), "
                "error windows %d\n",
                salvamentos, segundos, semente, disparos, reinicios, errosVistos);
    std::printf("  %-38s %5s %14s %12s %12s %12s %10s %13s\n", "save", "saves", "killed during", "killed after",
                "all written", "none written", "reply lost", "windows stuck");
    for (const Cenario &c : cenarios)
        std::printf("  %-38s %5d %14d %12d %12d %12d %10d %13d\n", c.nome.toUtf8().constData(), c.tentativas,
                    c.duranteOSalvamento, c.depoisDoSalvamento, c.inteiras, c.intactas, c.respostaPerdida, c.presas);
    for (const QString &m : std::as_const(mensagens))
        std::printf("  message shown: %s\n", m.simplified().toUtf8().constData());
    std::printf("  invariants broken: %d\n", problemas);
    std::fflush(stdout);
    if (fiscal)
        PQfinish(fiscal);
    // The exit code follows the broken rules alone; failed saves and lost replies are expected
    // when sessions are killed.
    return problemas == 0 ? 0 : 1;
}

} // namespace Stress
