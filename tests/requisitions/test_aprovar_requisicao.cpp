/*
 * Drives the approval window as a user would and checks both what it shows and what the database
 * holds afterwards. A typical test inserts requisitions and a quota row, opens the window through
 * the requisition list, moves to an item, types or clicks, and then reads the stored rows back.
 * Expected messages and modal handlers are registered with the scripted dialogs before the click
 * that raises them, because the click returns only once the dialog is answered. Exceptions that
 * reach the application's handler land in `erros` instead, and a test that provokes one has to
 * check and clear the list before teardown. The last test leaves the window's single connection
 * and lets two sessions compete for one quota.
 */
#include "AprovacaoRequisicao.h"
#include "DBGrid.h"
#include "FixtureRequisicoes.h"
#include "U_Aprovar_Requisicao_Novo.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Cota_Consumo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <thread>

using namespace FixtureRequisicoes;
using Kind = Dialogs::Kind;

namespace {
const QString SemPermissao =
    QStringLiteral("Operação não permitida. O usuário atual não possui permissão de modificar este produto !");
// The spelling with "ä" and the trailing space belong to the expected text. Approving all items at
// once words its quota refusals differently, with the material code, so these constants do not
// serve that test.
const QString SemCota = QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! ");
const QString CotaAtingida =
    QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! ");
const QString ItemAprovado = QStringLiteral("Item Aprovado!");
} // namespace

// Items come from the fixture: 5001 (family 1, no quota) and 5002 (family 2,
// quota-controlled), 4 of each, cost object 1, warehouse 1.
class Aprovacao : public Sessao {
protected:
    // The world is loaded once per suite and the base SetUp does not reset quotas or group rights.
    // Without this, a row added by cota() or a right removed by semDireito() would carry over into
    // the next test.
    void SetUp() override
    {
        Sessao::SetUp();
        TestDatabase::instance().exec(QStringLiteral(
            "delete from vexor_mat.cota_consumo; update vexor_mat.grupo_usuario set autoriza_requisicao = 1;"));
    }
    void TearDown() override
    {
        // The windows go before the base TearDown, which destroys the Database and closes the
        // connection their queries use. The approval window goes first because it was built on the
        // list. Tests that already deleted them leave null pointers here, and deleting null does
        // nothing.
        delete janela.data();
        delete lista.data();
        Sessao::TearDown();
    }

    // Adds the quota of material 5002 for company 1, cost object 1 and year 2026. Each call
    // inserts a new row, so a loop that changes the quota has to delete the old one first.
    static void cota(double quantidade, const QString &tipo = QStringLiteral("M"))
    {
        TestDatabase::instance().exec(
            QStringLiteral("insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano,"
                           " tipo_cota, quantidade) values (1, 1, 5002, 2026, '%1', %2)")
                .arg(tipo)
                .arg(quantidade));
    }
    // Takes the approval right away for a whole family: 1 affects material 5001, 2 affects 5002.
    // The right to request stays as it was.
    static void semDireito(int familia)
    {
        TestDatabase::instance().exec(
            QStringLiteral("update vexor_mat.grupo_usuario set autoriza_requisicao = 0 where codigo_familia = %1").arg(familia));
    }

    // The approval window of requisition `numero`, opened as the list opens it.
    TF_Aprovar_Requisicao_Novo *abre(int numero, bool consulta = false)
    {
        lista = new TF_Requisicao_Novo;
        lista->show();
        // Ticked before localiza() runs, since one test opens a requisition with atendida = 1 and
        // locate() has to find it in the list.
        lista->CheckAtendidas->setChecked(true);
        lista->localiza();
        EXPECT_TRUE(lista->Q_Requisicao->locate(QStringLiteral("NUMERO_REQUISICAO"), {numero}));
        janela = new TF_Aprovar_Requisicao_Novo(lista.data(), lista.data());
        // Both values are set before show(), so the window already has its mode and user when it
        // appears. In consult mode the user name stays empty.
        janela->consulta = consulta;
        janela->nome_usuario = consulta ? QString() : lista->usuario.trimmed().toUpper();
        janela->show();
        // Tests check isVisible() and send mouse clicks, so the window has to be on screen before
        // they go on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
        return janela.data();
    }
    void linha(int material)
    {
        // A failed ASSERT leaves only this helper. The calling test continues, on whatever row was
        // current before.
        ASSERT_TRUE(janela->Q_Item_Requisicao->locate(QStringLiteral("CODIGO_MATERIAL"), {material}));
    }
    // Types into "Qtd. Aprovada" of the current row as the user does.
    bool digita(double quantidade)
    {
        // Goes through the grid's model rather than the dataset, so a cell the grid keeps
        // read-only yields false, as it does in consult mode. On success the value is only in the
        // row being edited; a button or a change of row has to post it.
        QAbstractItemModel *m = janela->DBGrid1->model();
        const QModelIndex i = m->index(janela->Q_Item_Requisicao->currentRow(),
                                       janela->DBGrid1->columnOfField(QStringLiteral("QUANTIDADE_APROVADA")));
        if (!(m->flags(i) & Qt::ItemIsEditable))
            return false;
        return m->setData(i, quantidade, Qt::EditRole);
    }
    QString item(int numero, int material, const QString &coluna = QStringLiteral("quantidade_aprovada")) const
    {
        return valor(QStringLiteral("select %1 from vexor_mat.item_requisicao where numero_requisicao = %2"
                                    " and codigo_material = %3")
                         .arg(coluna)
                         .arg(numero)
                         .arg(material));
    }
    // The name must be the object name of an existing label, because the result of findChild is
    // used directly.
    QString texto(const char *nome) const { return janela->findChild<QLabel *>(QString::fromLatin1(nome))->text(); }
    // In this order: approve, do not approve, approve all.
    QList<bool> botoes() const
    {
        return {janela->b_aprovar->isEnabled(), janela->b_nao_aprovar->isEnabled(), janela->b_aprovar_todas->isEnabled()};
    }

    // QPointer becomes null when its window is deleted, which lets loops close the windows after
    // each case while TearDown deletes them again.
    QPointer<TF_Requisicao_Novo> lista;
    QPointer<TF_Aprovar_Requisicao_Novo> janela;
};

TEST_F(Aprovacao, AprovaItemInteiroEParcialERetira)
{
    // The final 2 is the item count: insere() writes 4 units of 5001 and 4 units of 5002.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    cota(10);
    TF_Aprovar_Requisicao_Novo *w = abre(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Aprovar Requisição"));
    EXPECT_EQ(botoes(), (QList<bool>{true, true, true}));
    linha(5001);
    EXPECT_FALSE(w->GroupBox1->isVisible()) << "no quota for a family without quota control";

    // Nothing typed: the whole requested quantity.
    s->expectMessage(Kind::Information, ItemAprovado, Dialogs::Ok);
    w->b_aprovar->click();
    EXPECT_EQ(item(1, 5001).toDouble(), 4);
    // One approved item is enough to mark the requisition; 5002 still has nothing approved at this
    // point.
    EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")), QStringLiteral("POSTGRES"));
    EXPECT_EQ(daRequisicao(1, QStringLiteral("situacao")), QStringLiteral("A"));

    // A typed partial quantity is kept and checked against the quota.
    linha(5002);
    EXPECT_TRUE(w->GroupBox1->isVisible());
    EXPECT_EQ(w->GroupBox1->title(), QStringLiteral("Cota Consumo 12/2026"));
    EXPECT_EQ(texto("Label6"), QStringLiteral("1 - MANUTENÇÃO"));
    // Quota, reserved, consumed and balance: 10 - 4 - 0 = 6. The 4 reserved are this item's own
    // request, not yet approved.
    EXPECT_EQ((QStringList{texto("lblCota"), texto("Label8"), texto("Label9"), texto("lblSaldo")}),
              (QStringList{QStringLiteral("10,00"), QStringLiteral("4,00"), QStringLiteral("0,00"), QStringLiteral("6,00")}));
    ASSERT_TRUE(digita(2.5));
    s->expectMessage(Kind::Information, ItemAprovado, Dialogs::Ok);
    w->b_aprovar->click();
    EXPECT_EQ(item(1, 5002).toDouble(), 2.5);

    // Approved rows are green; the others keep the default colour.
    QAbstractItemModel *m = w->DBGrid1->model();
    // Both items are approved by now, so row 0 is green whichever of them it holds.
    w->RadioButton3->click();
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));

    // Withdrawing leaves the requisition approved.
    linha(5002);
    // No message is scripted here: withdrawing an approval is expected to be silent, unlike
    // approving.
    w->b_nao_aprovar->click();
    EXPECT_EQ(item(1, 5002).toDouble(), 0);
    EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")), QStringLiteral("POSTGRES"));

    // The filters.
    w->RadioButton1->click();
    // This filter keeps items with nothing approved, and 5002 has just gone back to 0. The next
    // one keeps approved items, which leaves 5001 with its 4.
    EXPECT_EQ(w->Q_Item_Requisicao->recordCount(), 1);
    EXPECT_EQ(w->Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(), 5002);
    w->RadioButton2->click();
    EXPECT_EQ(w->Q_Item_Requisicao->recordCount(), 1);
    EXPECT_EQ(w->Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(), 5001);
    w->RadioButton1->click();
    // The same cell that was green above now shows 5002 with 0 approved, so the colour has to
    // follow the row's data and not its position.
    EXPECT_NE(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
}

TEST_F(Aprovacao, RecusasDeixamOItemComoEstava)
{
    // Requisition 2 reserves 4 of the same quota.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2},
            {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    struct Caso {
        const char *nome;
        double cota;      // < 0: no quota row
        int semDireitoEm; // family without approval right, 0: none
        int material;
        double digitado;  // 0: nothing typed
        QString mensagem; // empty: approved
    };
    // The balance for an item is the quota less what other requisitions reserve; its own
    // reservation does not count against it. With a quota of 7 and 4 held by requisition 2, 3
    // remain: the full 4 is refused, 3 passes and 3.5 is refused. The last case uses a quota of
    // 100 so that only the requested quantity can be the limit.
    const QList<Caso> casos = {
        {"sem direito", 10, 1, 5001, 0, SemPermissao},
        {"sem cota", -1, 0, 5002, 0, SemCota},
        {"cota atingida", 7, 0, 5002, 0, CotaAtingida},
        {"parcial cabe no saldo", 7, 0, 5002, 3, QString()},
        {"parcial além do saldo", 7, 0, 5002, 3.5, CotaAtingida},
        {"acima do requisitado", 100, 0, 5002, 5,
         QStringLiteral("Operação não permitida. A quantidade aprovada (5,00000) é maior que a quantidade requisitada "
                        "(4,00000) ! Aprove no máximo a quantidade requisitada.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp runs once per test, not once per case, so each case restores quotas, rights,
        // approved quantities and the requisition's mark itself.
        TestDatabase::instance().exec(QStringLiteral(
            "delete from vexor_mat.cota_consumo; update vexor_mat.grupo_usuario set autoriza_requisicao = 1;"
            " update vexor_mat.item_requisicao set quantidade_aprovada = 0;"
            " update vexor_mat.requisicao set autorizante = null, situacao = null;"));
        if (c.cota >= 0)
            cota(c.cota);
        if (c.semDireitoEm)
            semDireito(c.semDireitoEm);
        TF_Aprovar_Requisicao_Novo *w = abre(1);
        linha(c.material);
        if (c.digitado > 0)
            ASSERT_TRUE(digita(c.digitado));
        s->expectMessage(c.mensagem.isEmpty() ? Kind::Information : Kind::Error,
                         c.mensagem.isEmpty() ? ItemAprovado : c.mensagem, Dialogs::Ok);
        w->b_aprovar->click();
        // The approved case types its quantity, so `digitado` is also the expected result. A case
        // approved with nothing typed would store the requested 4 and need another expectation
        // here.
        EXPECT_EQ(item(1, c.material).toDouble(), c.mensagem.isEmpty() ? c.digitado : 0);
        EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")).isEmpty(), !c.mensagem.isEmpty());
        // Neither an approval nor a refusal may leave the row in edit, even when a quantity had
        // been typed.
        EXPECT_FALSE(w->Q_Item_Requisicao->isEditing());
        // Closes both windows so that the next case opens new ones, which read the rows just reset
        // by SQL; abre() overwrites the pointers without deleting what they held.
        delete janela.data();
        delete lista.data();
    }
}

TEST_F(Aprovacao, AprovarTodos)
{
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2},
            {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    const QString Concluida = QStringLiteral("Aprovação concluída !");
    struct Caso {
        const char *nome;
        double cota;
        int semDireitoEm;
        Kind tipo;
        QString mensagem;
        double aprovado5001, aprovado5002;
        bool requisicaoAprovada;
    };
    // Missing rights and missing quota act differently. Without the right to family 1, item 5001
    // is skipped and counted in the message while 5002 is still approved, yet the requisition is
    // not marked. A quota problem with 5002 stops everything, including 5001, which has no quota.
    // A quota of 8 less the other requisition's 4 leaves exactly the 4 needed.
    const QList<Caso> casos = {
        {"todos", 8, 0, Kind::Information, Concluida, 4, 4, true},
        {"só os grupos do aprovador", 8, 1, Kind::Error,
         QStringLiteral("Não foram aprovados 1 iten(s). Pois o usuário especificado não possui permissão !"), 0, 4, false},
        // The other requisition's 4 leave 3: nothing at all is approved.
        {"cota atingida", 7, 0, Kind::Error,
         QStringLiteral("Atenção! O material (5002) atingiu a cota de consumo para o Objeto de Custo informado! "), 0, 0,
         false},
        {"sem cota", -1, 0, Kind::Error,
         QStringLiteral("Atenção! O material (5002) não possui cota para o Objeto de Custo informado! "), 0, 0, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TestDatabase::instance().exec(QStringLiteral(
            "delete from vexor_mat.cota_consumo; update vexor_mat.grupo_usuario set autoriza_requisicao = 1;"
            " update vexor_mat.item_requisicao set quantidade_aprovada = 0;"
            " update vexor_mat.requisicao set autorizante = null, situacao = null;"));
        if (c.cota >= 0)
            cota(c.cota);
        if (c.semDireitoEm)
            semDireito(c.semDireitoEm);
        TF_Aprovar_Requisicao_Novo *w = abre(1);
        s->expectMessage(c.tipo, c.mensagem, Dialogs::Ok);
        w->b_aprovar_todas->click();
        EXPECT_EQ(item(1, 5001).toDouble(), c.aprovado5001);
        EXPECT_EQ(item(1, 5002).toDouble(), c.aprovado5002);
        EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")) == QStringLiteral("POSTGRES"), c.requisicaoAprovada);
        EXPECT_EQ(item(2, 5002).toDouble(), 0) << "the other requisition is not touched";
        delete janela.data();
        delete lista.data();
    }
}

TEST_F(Aprovacao, RegraDosBotoesEConsulta)
{
    // Requisition 1 is open with two items, 2 has atendida = 1, and 3 has no items because `itens`
    // defaults to 0. Only the first, opened outside consult mode, enables the buttons.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2},
            {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("1"), false, 21, QStringLiteral("null"), 2},
            {3}});
    cota(10);
    struct Caso {
        int numero;
        bool consulta;
        bool habilitados;
    };
    for (const Caso &c : {Caso{1, false, true}, Caso{1, true, false}, Caso{2, false, false}, Caso{3, false, false}}) {
        // Number and mode in one trace value: requisition 1 gives 10 in approval mode and 11 in
        // consult mode.
        SCOPED_TRACE(c.numero * 10 + c.consulta);
        abre(c.numero, c.consulta);
        EXPECT_EQ(botoes(), (QList<bool>{c.habilitados, c.habilitados, c.habilitados}));
        delete janela.data();
        delete lista.data();
    }

    // Consult mode: nothing can be typed, yet the quota and its details work.
    TF_Aprovar_Requisicao_Novo *w = abre(1, true);
    linha(5002);
    EXPECT_FALSE(digita(1));
    EXPECT_TRUE(w->GroupBox1->isVisible());
    // Starts at -1 so that a handler that never ran is not mistaken for an empty result.
    int linhas = -1;
    // The handler is registered before the click and must close the dialog itself, since the click
    // does not return while the modal is open.
    s->onModal(QStringLiteral("F_Requisicao_Novo_Cota_Consumo"), [&](QDialog *d) {
        auto *det = qobject_cast<TF_Requisicao_Novo_Cota_Consumo *>(d);
        EXPECT_EQ(det->consulta(), det->Q_NaoRetirado);
        linhas = det->consulta()->recordCount();
        d->reject();
    });
    QTest::mouseClick(w->Label8, Qt::LeftButton);
    // Requisition 2 also holds 4 of 5002 but is already attended, so it adds no row to the
    // reservations.
    EXPECT_EQ(linhas, 1) << "the item's own reservation";
    s->onModal(QStringLiteral("F_Requisicao_Novo_Cota_Consumo"), [&](QDialog *d) {
        auto *det = qobject_cast<TF_Requisicao_Novo_Cota_Consumo *>(d);
        EXPECT_EQ(det->consulta(), det->Q_Consumido);
        d->reject();
    });
    QTest::mouseClick(w->Label9, Qt::LeftButton);
}

TEST_F(Aprovacao, NaoAprovadorNaoGravaQuantidadeDigitada)
{
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    semDireito(1);
    TF_Aprovar_Requisicao_Novo *w = abre(1);
    linha(5001);
    // The cell accepts typing even without the approval right; the refusal comes when the row is
    // posted.
    ASSERT_TRUE(digita(2));
    s->expectMessage(Kind::Error, SemPermissao, Dialogs::Ok);
    // Leaving the row in the grid posts it.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 0));
    // The refused post also discards the edit. Going back to the row shows that the typed 2 is
    // gone from the window's data as well as absent from the table.
    EXPECT_FALSE(w->Q_Item_Requisicao->isEditing());
    linha(5001);
    EXPECT_EQ(w->Q_Item_Requisicao->fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat(), 0);
    EXPECT_EQ(item(1, 5001).toDouble(), 0);
}

TEST_F(Aprovacao, DetalhesDaCotaSemFiguraNaoAbrem)
{
    // No quota row is added. The quota box still shows, because family 2 is under quota control,
    // but its figures stay empty and a click on them must do nothing.
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    TF_Aprovar_Requisicao_Novo *w = abre(1);
    linha(5002);
    EXPECT_TRUE(w->GroupBox1->isVisible());
    EXPECT_TRUE(texto("Label8").isEmpty());
    // No modal is scripted: opening one would fail the test.
    QTest::mouseClick(w->Label8, Qt::LeftButton);
    QTest::mouseClick(w->Label9, Qt::LeftButton);
}

TEST_F(Aprovacao, PeriodoDaCotaPorTipo)
{
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    cota(10);
    TF_Aprovar_Requisicao_Novo *w = abre(1);
    struct Caso {
        const char *tipo;
        int mes, inicial;
    };
    // The start is the first month of the block of 1, 2, 3, 6 or 12 months (M, B, T, S, A) that
    // contains `mes`. For T and month 11 the block is 10 to 12, so it starts at 10; for B and
    // month 4 it is 3 to 4, so it starts at 3. The end is `mes` itself, not the end of the block:
    // B in month 3 covers only month 3.
    const QList<Caso> casos = {{"M", 5, 5}, {"B", 3, 3}, {"B", 4, 3}, {"T", 11, 10}, {"T", 12, 10}, {"T", 7, 7},
                               {"S", 6, 1},  {"S", 7, 7}, {"A", 9, 1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.mes));
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.cota_consumo set tipo_cota = '%1'").arg(QLatin1String(c.tipo)));
        // The order matters: the new type is in the table and the month is set before AtivaQuery()
        // reads again, and linha() then returns to the item under quota.
        w->mes = c.mes;
        w->AtivaQuery();
        linha(5002);
        EXPECT_EQ(w->mes_inicial, c.inicial);
        EXPECT_EQ(w->mes_final, c.mes);
    }
}

// The item changed or deleted by another user after this window read it is not
// approved (nor withdrawn): the refusal says so and the requisition stays as it was.
TEST_F(Aprovacao, ItemExcluidoOuAlteradoDepoisDaLeituraERecusado)
{
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    cota(10);
    TF_Aprovar_Requisicao_Novo *w = abre(1);
    linha(5001);
    // Deleted behind the window's back: its dataset still holds the row, so the click acts on an
    // item that no longer exists.
    TestDatabase::instance().exec(
        QStringLiteral("delete from vexor_mat.item_requisicao where numero_requisicao = 1 and codigo_material = 5001"));
    w->b_aprovar->click();
    // This refusal arrives as an exception through the application's handler, not as a scripted
    // message. It is cleared afterwards because TearDown expects `erros` to be empty.
    EXPECT_EQ(erros, QStringList{QStringLiteral(
                         "Registro excluído por outro usuário. Feche e abra a consulta novamente para ver a alteração.")});
    erros.clear();
    EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")), QString()) << "nothing approved, nothing marked";
    EXPECT_NE(daRequisicao(1, QStringLiteral("situacao")), QStringLiteral("A"));

    // Approved meanwhile by another approver: "Não Aprovar" does not withdraw what it never saw.
    w->AtivaQuery();
    linha(5002);
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.item_requisicao set quantidade_aprovada = 2 where numero_requisicao = 1 and codigo_material = 5002"));
    w->b_nao_aprovar->click();
    EXPECT_EQ(erros, QStringList{QStringLiteral(
                         "Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.")});
    erros.clear();
    // The other approver's 2 must survive the refused withdrawal.
    EXPECT_EQ(item(1, 5002).toDouble(), 2);

    // Its requested quantity raised meanwhile: not approved at the old figure either.
    w->AtivaQuery();
    linha(5002);
    // Putting the approved quantity back to 0 lets the check below tell a refused approval from
    // the 2 left by the previous step.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.item_requisicao set quantidade_requisitada = 5,"
                                                 " quantidade_aprovada = 0 where numero_requisicao = 1 and codigo_material = 5002"));
    w->b_aprovar->click();
    EXPECT_EQ(erros.size(), 1);
    erros.clear();
    EXPECT_EQ(item(1, 5002).toDouble(), 0);
    EXPECT_EQ(daRequisicao(1, QStringLiteral("autorizante")), QString());
}

// Two approvers of one quota at the same moment: the second waits for the
// first to commit, then reads what it left. An approval holds no more than its
// item reserves, so both fit.
TEST_F(Aprovacao, DoisAprovadoresNaoEstouramACota)
{
    insere({{1, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2},
            {2, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    cota(8); // each requisition reserves 4: 4 left for either one

    // The second approver gets a connection of its own with the same two session calls SetUp
    // makes, and a Database under another name, through which `outro` finds it.
    PGconn *conn2 = TestDatabase::instance().connect();
    valorSql(conn2, QStringLiteral("select vexor.set_nls_parameters()"));
    valorSql(conn2, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
    auto db2 = std::make_unique<Database>(QStringLiteral("Data_Base_2"));
    db2->attach(conn2);
    AprovacaoRequisicao outro;
    outro.setDatabaseName(QStringLiteral("Data_Base_2"));
    AprovacaoRequisicao::Requisicao r2{2026, 2, 1, 12};
    AprovacaoRequisicao::Item i2{5002, 1, true, Value(), 4.0, 0.0};

    TF_Aprovar_Requisicao_Novo *w = abre(1);
    linha(5002);
    ASSERT_TRUE(digita(4));

    // The transaction stays open after the approval, so what it locked is held when the window
    // tries to approve. An empty result from aprovaItem means there was no refusal.
    db2->startTransaction();
    ASSERT_FALSE(outro.aprovaItem(r2, i2, 4, QStringLiteral("OUTRO")).has_value());
    // The other approver commits once this window's approval waits for the quota.
    std::atomic<bool> esperou{false};
    // The click below blocks the main thread inside the database call, so the commit that releases
    // it has to come from another thread, started beforehand.
    std::thread confirma([&] {
        // Watches through a third connection, because a libpq connection must not be used by two
        // threads at once and the window's own is busy waiting.
        PGconn *olho = TestDatabase::instance().connect();
        // The limit keeps the test from hanging. If no session is seen waiting within 20 seconds,
        // the loop ends, the commit still happens and `esperou` stays false, which fails the test.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limite) {
            // Counts any session of this database that waits for a lock; here that is the window's
            // approval.
            if (valorSql(olho, QStringLiteral("select count(*) from pg_stat_activity where wait_event_type = 'Lock'"
                                              " and datname = current_database()"))
                    .toInt()
                > 0) {
                esperou = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        PQfinish(olho);
        // Reached on both ways out of the loop, so the blocked approval is released in either
        // case.
        db2->commit();
    });
    s->expectMessage(Kind::Information, QStringLiteral("Item Aprovado!"), Dialogs::Ok);
    w->b_aprovar->click();
    // Joined before the results are read and before db2 is destroyed, since the thread still uses
    // it to commit.
    confirma.join();
    EXPECT_TRUE(esperou) << "the second approval waited for the first";
    // Each approval finds 8 less the other's 4, so 4 fits on both sides.
    EXPECT_EQ(item(2, 5002).toDouble(), 4);
    EXPECT_EQ(item(1, 5002).toDouble(), 4);
    // The Database goes before the connection it is attached to, in the same order as TearDown.
    db2.reset();
    PQfinish(conn2);
}
