/*
 * Exercises the requisition list window and the ways into and out of it: opening from a service
 * order, filtering, sorting, approving, changing and deleting. Rows go straight into the database
 * through fixture helpers, the window is then driven by clicks or direct handler calls, and the
 * result is read back from its query, its widgets or the tables. Modal windows and message boxes
 * block the call that opens them, so their handlers and expected texts are registered on the
 * session object s beforehand. Rights and parameters live in the database too, so a test that
 * changes them must reload the query that caches them.
 */
#include "RecordWindow.h"
#include "C_PesquisaGlobal5.h"
#include "DBGrid.h"
#include "FixtureRequisicoes.h"
#include "TDBEdit.h"
#include "U_Aprovar_Requisicao_Novo.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace FixtureRequisicoes;
using Kind = Dialogs::Kind;

namespace {

// Approval and deletion both refuse with this same text when the requester is neither the tester
// nor one of the tester's subordinates.
const QString NaoPertence = QStringLiteral("Requisição não pertence a este funcionário ou a seu(s) subordinado(s) !");

// Holds the one list window a test opens with abre(). Tests that start from a service order leave
// it null, because AbreRequisicaoDaOrdem makes its own list, reachable through F_Requisicao_Novo.
class ListaRequisicoes : public Sessao {
protected:
    void TearDown() override
    {
        // The window goes first, while the session it works with still exists. If no list was
        // opened or it is already destroyed, the QPointer is null and the delete does nothing.
        delete lista.data();
        Sessao::TearDown();
    }

    // The list as a user sees it: created, shown (its show step runs) and listing.
    TF_Requisicao_Novo *abre()
    {
        lista = new TF_Requisicao_Novo;
        lista->show();
        // An EXPECT rather than an ASSERT, because the fatal macros of GoogleTest compile only in
        // functions returning void and this one returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista.data()));
        return lista.data();
    }
    // Returns the listed requisition numbers in ascending order, so that a test can compare which
    // rows are listed without depending on the list's own sorting. An empty list gives an empty
    // result.
    QList<int> numeros() const
    {
        QList<int> n;
        Query *q = lista->Q_Requisicao;
        const int c = q->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).index();
        for (int r = 0; r < q->recordCount(); ++r)
            n << q->cell(r, c).toInt();
        std::sort(n.begin(), n.end());
        return n;
    }
    // Makes the given requisition the current row, which the buttons and atendidaAtual() then work
    // on. The row must be listed under the present filters. A failed ASSERT returns from this
    // helper only, and the test carries on.
    void vaiPara(int numero)
    {
        ASSERT_TRUE(lista->Q_Requisicao->locate(QStringLiteral("NUMERO_REQUISICAO"), {numero}));
    }

    // A QPointer turns null if the window is destroyed by other means, which keeps the delete in
    // TearDown from hitting a dead object.
    QPointer<TF_Requisicao_Novo> lista;
};

// ---- opening from a service order ------------------------------------------------------

TEST_F(ListaRequisicoes, OrdemSemRequisicaoAbreUmaNovaNumeradaComOTipoEAOrdem)
{
    QWidget dono;
    bool abriu = false;
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Requisicao_Novo_Detalhe *>(d);
        // The expectations in this handler run only if the window opens. Without the flag, checked
        // after the call, a window that never appears would let them be skipped unnoticed.
        abriu = true;
        ASSERT_TRUE(F_Requisicao_Novo);
        Query *q = F_Requisicao_Novo->Q_Requisicao;
        // The new record is still being inserted while the window is up, which is why leaving it
        // without items can end with no row in the table.
        EXPECT_EQ(q->state(), DataSetState::Insert);
        EXPECT_EQ(q->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger(), 1001);
        EXPECT_EQ(det->DBText1->text(), QStringLiteral("%1 / 1001").arg(QDate::currentDate().year()));
        EXPECT_EQ(det->DBEdit2->text(), QStringLiteral("20"));
        EXPECT_EQ(det->DBEdit4->text(), QStringLiteral("9802")) << "the order's number";
        EXPECT_EQ(q->fieldByName(QStringLiteral("SOLICITANTE")).asString(), QStringLiteral("POSTGRES"));
        // From an order: its type and number stay, and no other requisition starts here.
        EXPECT_TRUE(det->DBEdit2->isReadOnly());
        EXPECT_TRUE(det->DBEdit4->isReadOnly());
        EXPECT_FALSE(det->B_Novo->isEnabled());
        EXPECT_FALSE(det->b_movimentacao->isEnabled());
        EXPECT_TRUE(det->PnlOrdemServicoManutencaoIndustrial->isVisible());
        det->B_Sair->click();
    });
    // The order is given as movement type, sequential, number and two dates. Sequential and number
    // differ here on purpose: 802 is the key stored in a requisition, while 9802 is what DBEdit4
    // must show. The call returns only after the handler has closed the window.
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {20, 802, 9802, QDate::currentDate().addDays(-5), QDate::currentDate()});
    EXPECT_TRUE(abriu);
    EXPECT_EQ(requisicoes(), 0) << "closed without items: nothing is written";
    EXPECT_FALSE(F_Requisicao_Novo) << "the list is released";
    // A null override cursor means that each cursor set along the way was also restored; one left
    // on the stack would stay over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ListaRequisicoes, OrdemComRequisicaoAbreEssaRequisicao)
{
    // The fields by position are number, requester, age in days, ATENDIDA, cancelled flag,
    // movement type, order sequential and count of items. ATENDIDA and the order are SQL text, so
    // that 'null' can be given as well. Trailing fields may be left out: {1} gives an open
    // requisition of POSTGRES. Here 500 belongs to order 802 and 501 to order 801, so opening the
    // wrong one would show.
    insere({{500, QStringLiteral("POSTGRES"), 3, QStringLiteral("0"), false, 20, QStringLiteral("802"), 1},
            {501, QStringLiteral("POSTGRES"), 2, QStringLiteral("0"), false, 20, QStringLiteral("801"), 1}});
    QWidget dono;
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Requisicao_Novo_Detalhe *>(d);
        // Edit instead of Insert shows that the stored requisition was reused; the count of two
        // after the call confirms that no third one was added.
        EXPECT_EQ(F_Requisicao_Novo->Q_Requisicao->state(), DataSetState::Edit);
        EXPECT_EQ(det->DBText1->text(), QStringLiteral("2026 / 500"));
        EXPECT_EQ(det->DBEdit4->text(), QStringLiteral("9802"));
        EXPECT_EQ(det->Q_Item_Requisicao->recordCount(), 1);
        det->B_Sair->click();
    });
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {20, 802, 9802, {}, {}});
    EXPECT_EQ(requisicoes(), 2);
}

TEST_F(ListaRequisicoes, TipoDeMovimentacaoDaOrdemConferido)
{
    // One refused opening: the order's movement type and the exact warning it must give. A null
    // Value stands for a type that was never set in the parameters.
    struct Caso {
        Value tipo;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {Value(), QStringLiteral("Atenção! Tipo de Movimentação Ordem Serviço Manutenção Industrial, não informado nos "
                                 "Parâmetros de Materiais, aba \"Tipo de Movimentação\". Verifique!")},
        {26, QStringLiteral("Atenção! Tipo de Movimentação 26 - REQUISIÇÃO OS FROTA não está parametrizado para informar "
                            "Ordem de Serviço do Manutenção Industrial. Verifique!")},
    };
    // Only type 20 is switched to 'E'. The two cases in the loop use a null type and type 26 and
    // stop at earlier checks, so the change matters just for the last call, where type 20 passes
    // those checks and fails as not being an output operation.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.tipo_movimentacao set operacao = 'E' where codigo_tipo_movimentacao = 20"));
    QWidget dono;
    for (const Caso &c : casos) {
        s->expectMessage(Kind::Warning, c.mensagem, Dialogs::Ok);
        TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {c.tipo, 801, 801, {}, {}});
        s->verifyAllConsumed();
        // A refused opening must leave no list behind, since this global pointer is what tells
        // other code that a list exists.
        EXPECT_FALSE(F_Requisicao_Novo);
    }
    s->expectMessage(Kind::Warning, QStringLiteral("Atenção! Tipo de Movimentação 20 - REQUISIÇÃO OS MANUTENÇÃO não está "
                                                   "parametrizado como Operação de Saída. Verifique!"),
                     Dialogs::Ok);
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {20, 801, 801, {}, {}});
    // Puts the type back to 'S'; with 'E' an opening from an order with type 20 would be refused.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.tipo_movimentacao set operacao = 'S' where codigo_tipo_movimentacao = 20"));
    EXPECT_EQ(requisicoes(), 0);
}

// ---- the list -------------------------------------------------------------------------

TEST_F(ListaRequisicoes, CaixasDeSituacaoEscolhemAsRequisicoes)
{
    // Requisition 3 holds ATENDIDA 1 and requisition 4 holds 0, yet both are cancelled. The cases
    // expect them only under the cancelled or expired boxes, so cancellation outranks the attended
    // value when the list is filtered.
    insere({{1}, {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("1")},
            {3, QStringLiteral("POSTGRES"), 2, QStringLiteral("1"), true},   // cancelled, not yet expired
            {4, QStringLiteral("POSTGRES"), 30, QStringLiteral("0"), true},  // cancelled and expired
            {5, QStringLiteral("POSTGRES"), 90}});                           // outside the period
    TF_Requisicao_Novo *w = abre();
    // The period starts 60 days back by default, which leaves out requisition 5 at 90 days
    // whatever boxes are ticked.
    EXPECT_EQ(w->DataInicialEd->date(), QDate::currentDate().addDays(-60));
    EXPECT_EQ(w->Combo_Empresa->currentData().toInt(), 1);
    EXPECT_TRUE(w->CheckCanceladas->isVisible()) << "company 1 cancels requisitions automatically";
    EXPECT_FALSE(w->rbReqMat->isVisible());
    // State of the four boxes (not attended, attended, cancelled, expired) and the numbers they
    // must list. Ticked boxes add up: not attended with expired gives {1, 4}. Expired is a part of
    // cancelled, so ticking both still gives {3, 4}, and no box at all gives an empty list.
    struct Caso {
        bool n, a, c, e;
        QList<int> lista;
    };
    const QList<Caso> casos = {
        {true, false, false, false, {1}},  {false, true, false, false, {2}}, {true, true, false, false, {1, 2}},
        {false, false, false, false, {}},  {false, false, true, false, {3, 4}}, {false, false, true, true, {3, 4}},
        {false, false, false, true, {4}},  {true, false, false, true, {1, 4}},
    };
    for (const Caso &c : casos) {
        w->CheckNAtendidas->setChecked(c.n);
        w->CheckAtendidas->setChecked(c.a);
        w->CheckCanceladas->setChecked(c.c);
        // Set to the opposite of the wanted state because the click that follows toggles it. For
        // c.e = true the box is cleared here and the click ticks it. setChecked does not emit
        // clicked, so the list reopens once, with all four boxes in place.
        w->CheckExpiradas->setChecked(!c.e);
        w->CheckExpiradas->click(); // the boxes' shared handler reopens the list
        EXPECT_EQ(numeros(), c.lista) << c.n << c.a << c.c << c.e;
    }
    // The attended text of each status.
    w->CheckNAtendidas->setChecked(true);
    // The last case left the cancelled box clear, so its click ticks it and reopens the list with
    // all the boxes on. Requisitions 2, 3 and 4 are then all present to be located.
    w->CheckAtendidas->setChecked(true);
    w->CheckCanceladas->click();
    vaiPara(3);
    EXPECT_EQ(w->atendidaAtual(), QStringLiteral("Cancelada"));
    vaiPara(4);
    EXPECT_EQ(w->atendidaAtual(), QStringLiteral("Não"));
    vaiPara(2);
    EXPECT_EQ(w->atendidaAtual(), QStringLiteral("Sim"));
}

TEST_F(ListaRequisicoes, EmpresaSemCancelamentoEscondeCanceladasETipoFiltra)
{
    insere({{1}, {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 22}});
    TF_Requisicao_Novo *w = abre();
    w->Combo_Empresa->setCurrentIndex(w->Combo_Empresa->findData(2));
    // QComboBox emits activated only for a choice made by the user, so after setCurrentIndex the
    // signal has to be sent by hand for the window to react to the new company.
    emit w->Combo_Empresa->activated(w->Combo_Empresa->currentIndex());
    EXPECT_FALSE(w->CheckCanceladas->isVisible());
    EXPECT_FALSE(w->CheckExpiradas->isVisible());
    EXPECT_TRUE(numeros().isEmpty());
    w->Combo_Empresa->setCurrentIndex(w->Combo_Empresa->findData(1));
    emit w->Combo_Empresa->activated(w->Combo_Empresa->currentIndex());
    EXPECT_EQ(numeros(), (QList<int>{1, 2}));

    // Setting the text does not leave the field, so the exit handler is called directly. It looks
    // up the description at once, but the rows change only with the search button.
    w->edtTipoMovimentacao->setText(QStringLiteral("22"));
    w->edtTipoMovimentacaoExit();
    EXPECT_EQ(w->lbltipomov->text(), QStringLiteral("TRANSFERÊNCIA"));
    EXPECT_EQ(numeros(), (QList<int>{1, 2})) << "the list waits for Localiza";
    w->B_Pesquisa->click();
    EXPECT_EQ(numeros(), (QList<int>{2}));
    w->edtTipoMovimentacao->clear();
    w->edtTipoMovimentacaoExit();
    // Leaving the field empty turns it into 0, which has no description and means no filter by
    // type: the next search lists both requisitions again.
    EXPECT_EQ(w->edtTipoMovimentacao->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lbltipomov->text(), QString());
    w->B_Pesquisa->click();
    EXPECT_EQ(numeros(), (QList<int>{1, 2}));
}

TEST_F(ListaRequisicoes, CustoTotalETituloOrdena)
{
    // Requisition 1 gets two items and requisition 2 none. The expected cost takes 4 units of each
    // material at the unit value of the stock entries inserted next: 4 × 2.5 + 4 × 1.25 = 15,
    // shown as 15,00 with a decimal comma.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}, {2}});
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,"
        " quantidade, valor_unitario) values (5001, 1, localtimestamp(0) - interval '20 days', 'E', 'REQ', 10, 2.5),"
        " (5002, 1, localtimestamp(0) - interval '20 days', 'E', 'REQ', 10, 1.25)"));
    TF_Requisicao_Novo *w = abre();
    vaiPara(1);
    EXPECT_DOUBLE_EQ(w->Q_Requisicao->fieldByName(QStringLiteral("CUSTO_TOTAL")).asFloat(), 4 * 2.5 + 4 * 1.25);
    EXPECT_EQ(w->Q_Requisicao->fieldByName(QStringLiteral("CUSTO_TOTAL")).displayText(), QStringLiteral("15,00"));
    const int coluna = w->DBGrid1->columnOfField(QStringLiteral("id_requisicao"));
    // Sends the grid's signal as a click on the column title would. The handler must replace the
    // last line of the SQL with the new ordering and reopen the query, still with both rows.
    emit w->DBGrid1->titleClicked(coluna, QStringLiteral("id_requisicao"));
    EXPECT_EQ(w->Q_Requisicao->sql().last(), QStringLiteral("ORDER BY \"id_requisicao\""));
    EXPECT_EQ(w->Q_Requisicao->recordCount(), 2);
}

TEST_F(ListaRequisicoes, F3NoTipoPesquisaEEscolhe)
{
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    insere({{1}, {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 25}});
    TF_Requisicao_Novo *w = abre();
    // Picks code 25 through the first column of the search, whatever its name, and confirms. It is
    // registered before the key press because F3 does not return until the search window closes.
    s->onModal(QStringLiteral("F_PesquisaGlobal5"), [](QDialog *d) {
        auto *consulta = d->findChild<Query *>(QStringLiteral("Query"));
        ASSERT_TRUE(consulta->locate(consulta->field(0).fieldName(), {25}));
        d->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    w->edtTipoMovimentacao->setFocus();
    QTest::keyClick(w->edtTipoMovimentacao, Qt::Key_F3);
    s->verifyAllConsumed();
    EXPECT_EQ(w->edtTipoMovimentacao->text(), QStringLiteral("25"));
    EXPECT_EQ(w->lbltipomov->text(), QStringLiteral("REQUISIÇÃO INTEGRAÇÃO"));
    w->B_Pesquisa->click();
    EXPECT_EQ(numeros(), (QList<int>{2}));
}

TEST_F(ListaRequisicoes, VisaoDeFuncionariosEGatilhoDeAprovacao)
{
    // The second argument turns on the employees' view; without it the radio buttons that switch
    // views stay hidden. The first argument controls the login asked for on deletion.
    configura(0, 1);
    insere({{1}, {2}});
    // The row is made an employee's requisition before the trigger exists. The trigger itself
    // changes nothing, as its function just returns the new row; its presence on the table is what
    // hides the approval button.
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.requisicao set tipo_requisicao = 'F', codigo_funcionario = 11 where numero_requisicao = 2;"
        "create function vexor_mat.wf_teste() returns trigger language plpgsql as $$ begin return new; end $$;"
        "create trigger wf$aprova before update on vexor_mat.requisicao for each row execute function vexor_mat.wf_teste();"));
    TF_Requisicao_Novo *w = abre();
    EXPECT_TRUE(w->rbReqMatFunc->isVisible());
    EXPECT_FALSE(w->sbAprovar->isVisible()) << "a workflow trigger approves requisitions instead";
    const int nome = w->DBGrid1->columnOfField(QStringLiteral("nome_funcionario"));
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(nome));
    // Each view lists only its own kind: requisition 2 is of type F and appears only after the
    // switch, together with the employee name column, which has nothing to show for materials.
    EXPECT_EQ(numeros(), (QList<int>{1}));
    w->rbReqMatFunc->click();
    EXPECT_EQ(numeros(), (QList<int>{2}));
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(nome));
    EXPECT_EQ(w->Q_Requisicao->fieldByName(QStringLiteral("NOME_FUNCIONARIO")).asString(), QStringLiteral("SUBORDINADO"));
    EXPECT_EQ(w->atendidaAtual(), QStringLiteral("Não"));
    // The trigger goes before its function, as PostgreSQL refuses to drop a function that a
    // trigger still uses. Left in the database, it would hide the approval button in a list opened
    // later.
    TestDatabase::instance().exec(QStringLiteral("drop trigger wf$aprova on vexor_mat.requisicao; drop function vexor_mat.wf_teste();"));
}

TEST_F(ListaRequisicoes, FiltroSobreAListaECoresPorTipo)
{
    configura(0, 1);
    insere({{1}, {2}, {3}, {4}});
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.requisicao set tipo_requisicao = 'F', codigo_funcionario = 11"
                                                 " where numero_requisicao in (3, 4)"));
    TF_Requisicao_Novo *w = abre();
    // The filter narrows the current view rather than replacing its conditions: 3 and 4 also
    // satisfy it but belong to employees, so only 2 remains.
    w->AplicaFiltro(QStringLiteral("numero_requisicao >= 2"));
    EXPECT_EQ(numeros(), (QList<int>{2}));
    EXPECT_EQ(w->executa_show, 1) << "only the filter builder's own button leaves the show step";

    // The row after the current one: black for materials, red for employees.
    QAbstractItemModel *m = w->DBGrid1->model();
    // Reads the text colour of the second row at call time, so the same lambda serves both views.
    // Calling first() beforehand keeps the current row at the top and away from the row being
    // read.
    auto cor = [&] { return m->data(m->index(1, 1), Qt::ForegroundRole).value<QColor>(); };
    // Searching again drops the applied filter and brings requisition 1 back, which gives the two
    // rows the colour check needs.
    w->B_Pesquisa->click();
    ASSERT_EQ(numeros(), (QList<int>{1, 2}));
    w->Q_Requisicao->first();
    EXPECT_EQ(cor(), QColor(Qt::black));
    w->rbReqMatFunc->click();
    ASSERT_EQ(numeros(), (QList<int>{3, 4}));
    w->Q_Requisicao->first();
    EXPECT_EQ(cor(), QColor(Qt::red));
}

TEST_F(ListaRequisicoes, AprovarConfereSolicitanteAntesDeAbrirAAprovacao)
{
    // OUTRO is outside the tester's reach, while SUB1 counts as a subordinate whose requisitions
    // the tester may approve.
    insere({{1, QStringLiteral("OUTRO")}, {2, QStringLiteral("SUB1")}});
    // Records each opening as requisition number and read-only flag. Three clicks give two
    // entries: approving 1 is refused with a message, approving 2 opens with false, and consulting
    // 1 opens with true, because viewing has no requester check.
    QList<QPair<int, bool>> aberturas;
    s->onModal(QStringLiteral("F_Aprovar_Requisicao_Novo"), [&](QDialog *d) {
        auto *a = qobject_cast<TF_Aprovar_Requisicao_Novo *>(d);
        aberturas << qMakePair(a->lblRequisicao->text().toInt(), a->consulta);
        d->reject();
    }, 2);
    TF_Requisicao_Novo *w = abre();
    ASSERT_TRUE(w->sbAprovar->isVisible());
    vaiPara(1);
    s->expectMessage(Kind::Information, NaoPertence, Dialogs::Ok);
    w->sbAprovar->click();
    vaiPara(2);
    w->sbAprovar->click();
    vaiPara(1);
    w->sbConsultar->click();
    EXPECT_EQ(aberturas, (QList<QPair<int, bool>>{{2, false}, {1, true}}));
}

// ---- delete -----------------------------------------------------------------------------

TEST_F(ListaRequisicoes, ExclusaoPorDireitoESubordinado)
{
    // Each row meets a different obstacle to deletion: 1 has none, 2 is a subordinate's, 3 is a
    // stranger's, 4 is attended and 5 has an item.
    insere({{1}, {2, QStringLiteral("SUB1")}, {3, QStringLiteral("OUTRO")}, {4, QStringLiteral("POSTGRES"), 1, QStringLiteral("1")},
            {5, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    TF_Requisicao_Novo *w = abre();
    w->CheckAtendidas->click();
    // One attempt to delete, with the messages in the order they appear and whether the row is
    // gone afterwards.
    struct Caso {
        int numero;
        int excluir; // EXCLUIR_REQUISICAO of the tester
        bool botao;  // B_Exclui enabled on the row
        QList<QPair<Kind, QString>> mensagens;
        bool apagada;
    };
    const QString confirma = QStringLiteral("Deseja excluir o registro?");
    // The messages show the order of the checks: attended, then items, then the confirmation, and
    // the requester only after a Yes. The order of the cases matters too, since requisition 3 must
    // survive its first attempt to be deleted by the last one, made with the right to delete.
    const QList<Caso> casos = {
        {4, 0, false, {{Kind::Error, QStringLiteral("ATENÇÃO: Não é permitido excluir uma Requisição que já foi Atendida! ")}}, false},
        {5, 0, true, {{Kind::Error, QStringLiteral("Operação não Permitida! Para Prosseguir Exclua os itens lançados nesta Requisição.")}}, false},
        {3, 0, false, {{Kind::Confirmation, confirma}, {Kind::Information, NaoPertence}}, false},
        // A subordinate's requisition passes the requester check; the delete hook still keeps it.
        {2, 0, false, {{Kind::Confirmation, confirma}}, false},
        {1, 0, true, {{Kind::Confirmation, confirma}}, true},
        {3, 1, true, {{Kind::Confirmation, confirma}}, true},
    };
    for (const Caso &c : casos) {
        TestDatabase::instance().exec(
            QStringLiteral("update vexor_rh.funcionario set excluir_requisicao = %1 where codigo_funcionario = 10").arg(c.excluir));
        // The window reads the tester's rights from this open query, so it must be reopened to see
        // the update.
        w->Q_Funcionario->close();
        w->Q_Funcionario->open();
        w->B_Pesquisa->click();
        vaiPara(c.numero);
        EXPECT_EQ(w->B_Exclui->isEnabled(), c.botao) << c.numero;
        for (const auto &[tipo, texto] : c.mensagens)
            s->expectMessage(tipo, texto, tipo == Kind::Confirmation ? Dialogs::Yes : Dialogs::Ok);
        // Calls the handler itself because a click on a disabled button does nothing, and several
        // cases expect the button disabled while the handler still has to refuse.
        w->B_ExcluiClick();
        s->verifyAllConsumed();
        EXPECT_EQ(daRequisicao(c.numero, QStringLiteral("count(*)")), c.apagada ? QStringLiteral("0") : QStringLiteral("1"))
            << c.numero;
    }
    // No keeps the row.
    s->expectMessage(Kind::Confirmation, confirma, Dialogs::No);
    vaiPara(2);
    w->B_ExcluiClick();
    EXPECT_EQ(daRequisicao(2, QStringLiteral("count(*)")), QStringLiteral("1"));
}

TEST_F(ListaRequisicoes, ExclusaoPedeLoginQuandoConfigurado)
{
    insere({{1}});
    // With 1 as the first argument, deleting asks for a login after the confirmation. Rejecting
    // that window must leave the row in place.
    configura(1);
    TF_Requisicao_Novo *w = abre();
    vaiPara(1);
    s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja excluir o registro?"), Dialogs::Yes);
    s->onModal(QStringLiteral("F_Login_Confirmacao"), [](QDialog *d) { d->reject(); });
    w->B_Exclui->click();
    s->verifyAllConsumed();
    EXPECT_EQ(requisicoes(), 1) << "a cancelled login stops the delete";
}

TEST_F(ListaRequisicoes, BotoesSeguemSolicitanteEAtendimento)
{
    insere({{1}, {2, QStringLiteral("OUTRO"), 1, QStringLiteral("1")}, {3, QStringLiteral("OUTRO")}});
    TF_Requisicao_Novo *w = abre();
    w->CheckAtendidas->click();
    // The tester's rights to delete and to change attended requisitions, and the buttons they
    // enable on a row. An open requisition of another requester can be changed but not deleted. An
    // attended one needs a right: the right to delete enables both buttons, the right to change
    // enables only B_Altera.
    struct Caso {
        int numero, excluir, permite;
        bool exclui, altera;
    };
    const QList<Caso> casos = {
        {1, 0, 0, true, true},   {3, 0, 0, false, true}, {2, 0, 0, false, false},
        {2, 1, 0, true, true},   {2, 0, 1, false, true},
    };
    for (const Caso &c : casos) {
        TestDatabase::instance().exec(QStringLiteral("update vexor_rh.funcionario set excluir_requisicao = %1,"
                                                     " permite_alterar_requisicao = %2 where codigo_funcionario = 10")
                                          .arg(c.excluir)
                                          .arg(c.permite));
        w->Q_Funcionario->close();
        w->Q_Funcionario->open();
        vaiPara(c.numero);
        // Several cases in a row stay on requisition 2, where locating it again need not count as
        // a scroll. Calling the handler makes the buttons follow the rights just loaded.
        w->Q_RequisicaoAfterScroll();
        EXPECT_EQ(w->B_Exclui->isEnabled(), c.exclui) << c.numero << " " << c.excluir << c.permite;
        EXPECT_EQ(w->B_Altera->isEnabled(), c.altera) << c.numero << " " << c.excluir << c.permite;
    }
}

TEST_F(ListaRequisicoes, AtendidaAbreSoParaVerOuRecusa)
{
    insere({{2, QStringLiteral("OUTRO"), 1, QStringLiteral("1"), false, 21, QStringLiteral("null"), 1}});
    TF_Requisicao_Novo *w = abre();
    w->CheckAtendidas->click();
    vaiPara(2);
    s->expectMessage(Kind::Information, QStringLiteral("Requisição já foi atendida!"), Dialogs::Ok);
    // B_Altera is passed as the sender to ask for a change of the current row. The direct call is
    // needed because the button is disabled for this attended requisition when the tester has
    // neither right.
    w->B_NovoClick(w->B_Altera);
    s->verifyAllConsumed();

    // With the right to delete: opened write-protected for viewing, printing and deleting items.
    TestDatabase::instance().exec(QStringLiteral("update vexor_rh.funcionario set excluir_requisicao = 1 where codigo_funcionario = 10"));
    w->Q_Funcionario->close();
    w->Q_Funcionario->open();
    vaiPara(2);
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Requisicao_Novo_Detalhe *>(d);
        EXPECT_TRUE(det->DBEdit1->isReadOnly());
        EXPECT_TRUE(det->B_Print->isEnabled());
        EXPECT_TRUE(det->B_Sair->isEnabled());
        EXPECT_TRUE(det->SpeedButton5->isEnabled());
        det->B_Sair->click();
    });
    w->B_NovoClick(w->B_Altera);
    s->verifyAllConsumed();

    // With the right to reopen attended requisitions only: the record window says it is attended.
    TestDatabase::instance().exec(QStringLiteral("update vexor_rh.funcionario set excluir_requisicao = 0,"
                                                 " permite_alterar_requisicao = 1 where codigo_funcionario = 10"));
    w->Q_Funcionario->close();
    w->Q_Funcionario->open();
    vaiPara(2);
    // The message comes from opening the window, not from a refusal: the window must still appear,
    // with both item buttons disabled.
    s->expectMessage(Kind::Error, QStringLiteral("Esta requisição já foi atendida"), Dialogs::Ok);
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Requisicao_Novo_Detalhe *>(d);
        EXPECT_FALSE(det->SpeedButton5->isEnabled());
        EXPECT_FALSE(det->SpeedButton3->isEnabled());
        det->B_Sair->click();
    });
    w->B_NovoClick(w->B_Altera);
}

// ---- an order of another company, employees' view, expiry -----------------------------------------

TEST_F(ListaRequisicoes, OrdemDeOutraEmpresaTemARequisicaoDaEmpresaDaOrdem)
{
    // Order 803 belongs to company 2 while the list starts on company 1, so a requisition or
    // lookup that used the default company would show up as a mismatch.
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,"
        " codigo_empresa) values (803, 803, 'BOMBA DA BETA', 2)"));
    QWidget dono;
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Requisicao_Novo_Detalhe *>(d);
        EXPECT_EQ(F_Requisicao_Novo->empresaSelecionada(), 2);
        EXPECT_EQ(det->DescOsManutencao->text(), QStringLiteral("BOMBA DA BETA"));
        // Adding an item stores the header first: the order is found in its company.
        s->onModal(QStringLiteral("F_Item_Requisicao_Novo2"), [&](QDialog *w) {
            s->expectMessage(Kind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), Dialogs::No);
            static_cast<TRecordWindow *>(w)->B_Sair->click();
        });
        det->SpeedButton3->click();
        // Packs row count, company and order sequential into one text, so "1 2 803" means a single
        // stored header, in company 2, tied to order 803.
        EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || min(codigo_empresa) || ' ' || min(sequencial_ordem_servico)"
                                       " from vexor_mat.requisicao")),
                  QStringLiteral("1 2 803"));
        det->B_Sair->click(); // without items the requisition goes
    });
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {20, 803, 803, {}, {}, 2});
    s->verifyAllConsumed();

    // The order's requisition of company 2 is found from the order.
    insere({{510, QStringLiteral("POSTGRES"), 2, QStringLiteral("0"), false, 20, QStringLiteral("803"), 1}});
    // The inserted row has no field for the company, so it is moved to company 2 afterwards;
    // otherwise the search from the order would not match it.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.requisicao set codigo_empresa = 2 where numero_requisicao = 510"));
    s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *d) {
        EXPECT_EQ(F_Requisicao_Novo->Q_Requisicao->state(), DataSetState::Edit);
        EXPECT_EQ(static_cast<TF_Requisicao_Novo_Detalhe *>(d)->DBText1->text(), QStringLiteral("2026 / 510"));
        static_cast<TF_Requisicao_Novo_Detalhe *>(d)->B_Sair->click();
    });
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(&dono, {20, 803, 803, {}, {}, 2});
    s->verifyAllConsumed();
    // Only 510 is left, which also proves that the header stored in the first opening was removed
    // when its window closed without items.
    EXPECT_EQ(requisicoes(), 1);
    // Items go before requisitions and requisitions before the order, so that no row is deleted
    // while another still points to it.
    TestDatabase::instance().exec(QStringLiteral("delete from vexor_mat.item_requisicao; delete from vexor_mat.requisicao;"
                                                 " delete from vexor_man.ordem_servico where sequencial_ordem_servico = 803"));
}

TEST_F(ListaRequisicoes, AbertaNaVisaoDeFuncionariosENaoExpiraSemDias)
{
    configura(0, 1);
    // Requisition 1 becomes an employee's in the update below, leaving only the cancelled
    // requisition 2 to appear in the materials view.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("0")}, {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("0"), true}});
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.requisicao set tipo_requisicao = 'F', codigo_funcionario = 11 where numero_requisicao = 1;"
        " update vexor_mat.parametro_materiais set dias_requisicao = null where codigo_empresa = 1"));
    TF_Requisicao_Novo *w = abre();
    // Without a number of days the cancelled requisition 2 never expires.
    w->CheckNAtendidas->setChecked(false);
    w->CheckAtendidas->setChecked(false);
    w->CheckCanceladas->setChecked(false);
    w->CheckExpiradas->setChecked(false);
    w->CheckExpiradas->click();
    EXPECT_TRUE(numeros().isEmpty()) << "listed as expired";
    w->CheckExpiradas->setChecked(false);
    w->CheckCanceladas->click();
    ASSERT_EQ(numeros(), (QList<int>{2}));
    // With no number of days there is nothing to compute an expiry date from, so the field stays
    // null and the row counts as cancelled but not expired.
    EXPECT_TRUE(w->Q_Requisicao->fieldByName(QStringLiteral("DATA_EXPIRACAO")).isNull());
    // Restores the 10 days for company 1, since with null no cancelled requisition would be listed
    // as expired.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.parametro_materiais set dias_requisicao = 10 where codigo_empresa = 1"));

    // ATENDIDA 0 in the employees' view is open, as in the materials' view.
    w->CheckNAtendidas->setChecked(true);
    w->CheckCanceladas->setChecked(false);
    w->rbReqMatFunc->click();
    ASSERT_EQ(numeros(), (QList<int>{1}));
    EXPECT_EQ(w->atendidaAtual(), QStringLiteral("Não"));
}

} // namespace
