// Contractor services of an order: the order record window's contractor tab, the
// contractor service window and its item window, driven as a user does through
// their named controls and the scripted dialogs, on the rows of FixtureOrdens plus
// the suppliers, price references, services and contractor services below.
#include "C_PesquisaGlobal.h"
#include "DBGrid.h"
#include "Database.h"
#include "FixtureOrdens.h"
#include "ListaOrdens.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBRadioGroup.h"
#include "TestDatabase.h"
#include "U_Item_Servico_Terceiro.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "U_Servico_Terceiro.h"
#include "UpdateSQL.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using FixtureOrdens::Lista;

using Kind = Dialogs::Kind;
// The object names of the three windows. onModal pairs a script with a window by this name, and
// the first test checks that the contractor service and item windows really carry theirs.
const QString JanelaOrdem = QStringLiteral("F_Ordem_Servico_Detalhe");
const QString JanelaServico = QStringLiteral("F_Servico_Terceiro");
const QString JanelaItem = QStringLiteral("F_Item_Servico_Terceiro");
// The error expected when the row being saved was changed in the database after the window read
// it. The services and their items give the same text.
const QString Alterado = QStringLiteral(
    "Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");
const QString Excluir = QStringLiteral("Deseja excluir registro?");
// Asked by B_Sair when the row on screen holds unsaved changes. The tests here answer No, which
// drops what was typed and closes the window.
const QString Gravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Beside FixtureOrdens:
// Suppliers        15 FORNECEDORA QUINZE LTDA, 20 FORNECEDORA VINTE LTDA (BOMBA-01's own supplier)
// Price references 1750 rpm 5 cv 850,00; 3500 rpm 10 cv 1.420,50
// Services         952 S02 ELÉTRICA GERAL (E), 953 S03 SOLDA (kind X)
// Contractor       2001 on order 805: VALV-03, supplier 3001, 10/03/2024, NF 100, 1.500,00, item 2101 S01
//                  2002 on order 804 (pre-closed): BOMBA-01, supplier 15, 11/03/2024, NF 900, 50,00
void carregaTerceiros()
{
    // BOMBA-01 gets supplier 20 of its own while its services use 15, so a list that took the
    // supplier from the equipment would show the wrong one. Setting both sequences to 3000 makes
    // the next generated key 3001, clear of the fixed keys 2001, 2002 and 2101. That is why the
    // tests can tell a generated key by its being above 3000.
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_mat.fornecedor (codigo_fornecedor, razao_social) values
  (15, 'FORNECEDORA QUINZE LTDA'), (20, 'FORNECEDORA VINTE LTDA');
update vexor_man.objeto_industria set codigo_fornecedor = 20 where sequencial_objeto_industria = 701;
insert into vexor_man.referencia_preco (sequencial_referencia_preco, rpm, cv, valor) values
  (1, 1750, 5, 850.00), (2, 3500, 10, 1420.50);
insert into vexor_man.servico (sequencial_servico, codigo_servico, descricao, tipo) values
  (952, 'S02', 'ELÉTRICA GERAL', 'E'), (953, 'S03', 'SOLDA', 'X');
insert into vexor_man.servico_terceiros (sequencial_servico_terceiros, sequencial_ordem_servico, sequencial_objeto_industria,
                                         sequencial_fornecedor, data, documento, valor) values
  (2001, 805, 703, 3001, '2024-03-10', 'NF 100', 1500.00),
  (2002, 804, 701, 15, '2024-03-11', 'NF 900', 50.00);
insert into vexor_man.item_servico_terceiro (sequencial_item_servico, sequencial_servico_terceiros, sequencial_servico) values
  (2101, 2001, 951);
select setval('vexor_man.sq_servico_terceiros', 3000);
select setval('vexor_man.sq_item_servico_terceiro', 3000);
)SQL"));
}

class ServicoTerceiro : public ::testing::Test {
protected:
    // The rows are loaded once for the whole suite, so what one test stores is still there for the
    // next. Tests therefore read the counts they compare with, work on rows of their own, or put
    // the shared rows 2001 and 2101 back at the end.
    static void SetUpTestSuite()
    {
        FixtureOrdens::carrega();
        carregaTerceiros();
    }

    void SetUp() override
    {
        // Each test has a connection of its own. The database must be attached before Lista is
        // built, since its windows work with queries on that database.
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        s = &ScriptedDialogs::install();
        // The search window is a global that outlives the test, so only the first test to arrive
        // here creates it.
        if (!F_PesquisaGlobal)
            F_PesquisaGlobal = new TF_PesquisaGlobal();
        lista = std::make_unique<Lista>();
        // The three windows form a chain: the order window holds the service window, which holds
        // the item window. Nothing is shown yet; these are only the pointers the scripts use.
        det = lista->det;
        st = det->F_Servico_Terceiro;
        item = st->F_Item_Servico_Terceiro;
    }
    void TearDown() override
    {
        // Checked while the windows still exist: a message or window that a test announced but
        // that did not come up is reported here. So each expectMessage also demands that the
        // message appears.
        s->verifyAllConsumed();
        // The order of release matters: the windows with their queries go first, then the database
        // object, and last the connection that object was attached to.
        lista.reset();
        db.reset();
        PQfinish(m_conn);
    }

    // The order record window in change (or new) mode on the contractor tab, with the script while it is on screen.
    void altera(int sequencial, const std::function<void()> &script)
    {
        // The order row is chosen before the window opens, because AlteraRegistro works on the
        // current row of the list.
        lista->vaiPara(sequencial);
        // The script must be registered before AlteraRegistro, which shows the window modally and
        // returns only once it is closed. The script thus runs inside that call, and capturing the
        // caller's function by reference is enough.
        s->onModal(JanelaOrdem, [&](QDialog *) {
            det->PageControl1->setCurrentWidget(det->TabSheet2);
            script();
        });
        det->AlteraRegistro(lista->q);
    }
    void novaOrdem(const std::function<void()> &script)
    {
        // No tab is selected here, unlike in altera, because a new order does not show the
        // contractor tab until its type has been chosen.
        s->onModal(JanelaOrdem, [&](QDialog *) { script(); });
        det->NovoRegistro(lista->q);
    }
    void naJanela(const QString &janela, const std::function<void()> &script)
    {
        // This only registers the script and returns; the click that opens the window comes later
        // in the caller. The function is therefore copied into the lambda, as a reference to the
        // caller's temporary would be dangling by then.
        s->onModal(janela, [script](QDialog *) { script(); });
    }
    // Leaves the order without saving it.
    void sai()
    {
        // Cancelling first leaves nothing to save, so B_Sair closes without asking. Contractor
        // services already stored by their own window are not undone by this.
        if (lista->q->isEditing())
            lista->q->cancel();
        det->B_Sair->click();
    }

    // Types into a field the way the user does, and leaves it.
    static void digita(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        // Selecting everything makes the typed text replace the old value instead of adding to it.
        e->selectAll();
        // Typing an empty string would send no key at all, so the selected text is deleted with
        // Backspace instead.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        // Losing the focus is what runs the field's exit code, such as the lookup of a
        // description. A message that this exit raises must be announced before digita is called.
        // If the code is refused, the exit takes the focus back to the field.
        e->clearFocus();
    }
    // The contractor service fields a valid service needs.
    void preencheServico(const QString &tag, const QString &fornecedor, const QString &data, const QString &documento,
                         const QString &valor)
    {
        // The values are given as keystrokes, not as stored values: the date as bare digits,
        // 10032024 for 10/03/2024, and the amount with a decimal comma. Nothing is saved here.
        digita(st->DBEdit1, tag);
        digita(st->DBEdit3, fornecedor);
        digita(st->DBDateEdit1, data);
        digita(st->DBEdit6, documento);
        digita(st->RxDBCalcEdit1, valor);
    }

    // The search dialog: types the word (when it has a panel), picks the row whose
    // column `coluna` shows `valor` (none: Cancel), and hands the rows it saw.
    void escolhe(const QString &palavra, int coluna, const QString &valor, QStringList *vistos = nullptr,
                 int colunaVista = 0)
    {
        // Like naJanela, this only prepares the answer to a search that the caller opens
        // afterwards. Arguments are captured by value for that reason, but vistos is a pointer, so
        // its list must still exist when the dialog runs.
        s->onModal(QStringLiteral("F_PesquisaGlobal"), [=](QDialog *w) {
            auto *q = w->findChild<Query *>(QStringLiteral("Query"));
            // Searches without a word filter hide this panel; their rows are there from the start,
            // so neither the word nor the search button is used.
            if (w->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible()) {
                QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("Word_Search")), palavra);
                w->findChild<QPushButton *>(QStringLiteral("B_Pesquisa"))->click();
            }
            // The rows are noted before a choice is made, so the caller gets them on Cancel too.
            if (vistos)
                *vistos = valores(q, colunaVista);
            // The comparison is with the cell's raw text, not with its display format: an amount
            // is looked for as 1420.5, not as 1.420,50. When no row matches, indexOf gives -1 and
            // the dialog is cancelled, which tests use on purpose by asking for a value that is
            // not there.
            const int linha = valores(q, coluna).indexOf(valor);
            if (linha < 0) {
                w->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
                return;
            }
            // List positions start at 0 and record numbers at 1, so the first row is record 1.
            q->setRecNo(linha + 1);
            w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    }

    static QStringList valores(Query *q, int coluna)
    {
        QStringList out;
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->cell(r, coluna).toString();
        return out;
    }
    static QString gridText(TDBGrid *g, int linha, const QString &campo)
    {
        // Gives the text as the user sees it in the grid, for example 1.234,50 where the database
        // holds 1234.50.
        return g->gridModel()->displayText(linha, g->columnOfField(campo));
    }
    Value scalar(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        // A query without rows gives a default Value, so a comparison with expected text fails
        // instead of reading a field that has no row.
        return q.isEmpty() ? Value() : q.field(0).value();
    }
    QString servico(const QString &where)
    {
        // Packs a stored service into one line to compare, such as 805|701|15|10/03/2024|NF
        // 200|1234.50. In SQL a null in any part makes the whole line null; only the equipment is
        // guarded, showing a dash. If the condition matches several rows the first one is taken,
        // so callers pass a condition that picks a single service.
        return scalar(QStringLiteral("select sequencial_ordem_servico || '|' || coalesce(sequencial_objeto_industria::text, '-')"
                                     " || '|' || sequencial_fornecedor || '|' || to_char(data, 'DD/MM/YYYY') || '|'"
                                     " || documento || '|' || valor from vexor_man.servico_terceiros where ")
                      + where)
            .toString();
    }
    QString itens(const QString &servicoTerceiro)
    {
        // Lists the service codes by item key, which is the order in which the items were added,
        // not the order of the codes. string_agg over no rows gives null, and coalesce turns that
        // into an empty string, so a service without items compares equal to an empty text.
        return scalar(QStringLiteral("select coalesce(string_agg(s.codigo_servico, ',' order by i.sequencial_item_servico), '')"
                                     "  from vexor_man.item_servico_terceiro i join vexor_man.servico s"
                                     "    on s.sequencial_servico = i.sequencial_servico"
                                     " where i.sequencial_servico_terceiros = ")
                      + servicoTerceiro)
            .toString();
    }
    int conta(const QString &tabela, const QString &where)
    {
        // Both markers are replaced in a single arg call, so a percent sign in the condition is
        // not taken for another marker. Passing true as the condition counts the whole table.
        return scalar(QStringLiteral("select count(*) from %1 where %2").arg(tabela, where)).toInt();
    }
    // Asks whether the tab is offered at all, not whether it is the current page.
    bool abaTerceiros() const { return det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet2)); }
    // Another user changes the database on a connection of its own.
    static void outroUsuario(const QString &sql) { TestDatabase::instance().exec(sql); }

    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;
    std::unique_ptr<Lista> lista;
    // Borrowed pointers, set anew in SetUp. They must not be used after TearDown has released
    // lista.
    TF_Ordem_Servico_Detalhe *det = nullptr;
    TF_Servico_Terceiro *st = nullptr;
    TF_Item_Servico_Terceiro *item = nullptr;

private:
    // Opened and closed by the fixture itself; db only works on it.
    PGconn *m_conn = nullptr;
};

// ------------------------------------------------------------------ a new service with its items

TEST_F(ServicoTerceiro, NovoServicoComItemGravadoPelasJanelasEListadoComOFornecedorDoServico)
{
    EXPECT_EQ(st->objectName(), JanelaServico);
    EXPECT_EQ(st->parent(), det);
    EXPECT_EQ(item->objectName(), JanelaItem);
    EXPECT_EQ(item->parent(), st);
    // The controls are looked up by object name, so renaming one in a window breaks this test even
    // if the window still works.
    for (const char *nome : {"Q_Servico_Terceiro", "UPD_Servico_Terceiro", "F_Servico_Terceiro"})
        EXPECT_TRUE(det->findChild<QObject *>(QString::fromLatin1(nome))) << nome;
    for (const char *nome : {"Q_Item_Servico_Terceiro", "UPD_Item_Servico_Terceiro", "DBEdit1", "DBText1", "DBEdit3",
                             "DBText2", "DBDateEdit1", "DBEdit6", "RxDBCalcEdit1", "btEquipamento", "btForne",
                             "SpeedButton1", "DBGrid1", "adiciona", "modifica", "exclui"})
        EXPECT_TRUE(st->findChild<QObject *>(QString::fromLatin1(nome))) << nome;

    // Declared outside the scripts because the key is first known in the service window and is
    // needed again after all windows are closed.
    qlonglong chave = 0;
    altera(805, [&] {
        EXPECT_TRUE(abaTerceiros());
        // Counted instead of assumed: order 805 has service 2001 from the fixture and may have
        // more from tests that ran before.
        const int antes = det->Q_Servico_Terceiro->recordCount();
        ASSERT_GE(antes, 1);
        // The scripts nest in the order in which windows open, but each is written before the
        // click that starts it: this block runs at det->adiciona->click() below, and the item
        // script inside it at st->adiciona->click().
        naJanela(JanelaServico, [&] {
            EXPECT_EQ(st->windowTitle(), QStringLiteral("Serviço Terceiro"));
            EXPECT_EQ(QApplication::focusWidget(), st->DBEdit1);
            Query *q = st->MainTable;
            // The service window edits the order window's own query rather than a copy. This is
            // why the contractor grid shows the result without the order being opened again.
            ASSERT_EQ(q, det->Q_Servico_Terceiro);
            EXPECT_EQ(q->state(), DataSetState::Insert);
            // The key is drawn when the row is inserted, before anything is stored, so the items
            // can be tied to it.
            chave = q->fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS")).asInteger();
            EXPECT_GT(chave, 3000);
            EXPECT_EQ(q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 805);

            preencheServico(QStringLiteral("BOMBA-01"), QStringLiteral("15"), QStringLiteral("10032024"),
                            QStringLiteral("NF 200"), QStringLiteral("1234,5"));
            // The descriptions are filled by the exits of the code fields, which digita triggers
            // by taking the focus away.
            EXPECT_EQ(st->DBText1->text(), QStringLiteral("BOMBA CENTRÍFUGA 01"));
            EXPECT_EQ(st->DBText2->text(), QStringLiteral("FORNECEDORA QUINZE LTDA"));
            // 1234,5 was typed; leaving the field gives it the thousands point and the second
            // decimal.
            EXPECT_EQ(st->RxDBCalcEdit1->text(), QStringLiteral("1.234,50"));

            // Adding an item stores the service first and keeps it in editing.
            naJanela(JanelaItem, [&] {
                EXPECT_EQ(item->windowTitle(), QStringLiteral("Item Serviço Terceiro"));
                EXPECT_EQ(QApplication::focusWidget(), item->DBEdit1);
                Query *qi = st->Q_Item_Servico_Terceiro;
                // The new item already carries the key of the service on screen, and its own key
                // comes from a second sequence.
                EXPECT_EQ(qi->fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS")).asInteger(), chave);
                EXPECT_EQ(item->DBEdit2->text(), qi->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_SERVICO")).asString());
                EXPECT_GT(qi->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_SERVICO")).asInteger(), 3000);
                digita(item->DBEdit1, QStringLiteral("S02"));
                EXPECT_EQ(item->DBText1->text(), QStringLiteral("ELÉTRICA GERAL"));
                item->B_Grava->click();
                EXPECT_FALSE(item->isVisible());
            });
            st->adiciona->click();
            // B_Grava of the service window has not been pressed yet: the row is in the database
            // because adding an item needs a stored service to belong to.
            EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = %1").arg(chave)),
                      QStringLiteral("805|701|15|10/03/2024|NF 200|1234.50"));
            // The row went from Insert to Edit, so later saves change the stored service instead
            // of inserting it a second time.
            EXPECT_EQ(q->state(), DataSetState::Edit);
            EXPECT_EQ(itens(QString::number(chave)), QStringLiteral("S02"));
            EXPECT_EQ(gridText(st->DBGrid1, 0, QStringLiteral("CODIGO_SERVICO")), QStringLiteral("S02"));
            EXPECT_EQ(gridText(st->DBGrid1, 0, QStringLiteral("DESCRICAO")), QStringLiteral("ELÉTRICA GERAL"));

            // A second item, added from the grid's menu.
            naJanela(JanelaItem, [&] {
                digita(item->DBEdit1, QStringLiteral("S01"));
                item->B_Grava->click();
            });
            st->DBGrid1->setFocus();
            QTest::keyClick(st->DBGrid1, Qt::Key_Insert);
            // S02 comes first because it was added first.
            EXPECT_EQ(itens(QString::number(chave)), QStringLiteral("S02,S01"));

            // Changed after the service was already stored, to show that the final save updates
            // that same row. The check after the windows close finds NF 201 under the same key.
            digita(st->DBEdit6, QStringLiteral("NF 201"));
            st->B_Grava->click();
            EXPECT_FALSE(st->isVisible());
        });
        det->adiciona->click();
        // Listed with the supplier stored on the service, not the equipment's own (20).
        ASSERT_EQ(det->Q_Servico_Terceiro->recordCount(), antes + 1);
        const int linha = det->Q_Servico_Terceiro->currentRow(); // the new row, where it was inserted
        EXPECT_EQ(det->Q_Servico_Terceiro->fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS")).asInteger(), chave);
        EXPECT_EQ(gridText(det->DBGrid2, linha, QStringLiteral("CODIGO_FORNECEDOR")), QStringLiteral("15"));
        EXPECT_EQ(gridText(det->DBGrid2, linha, QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("FORNECEDORA QUINZE LTDA"));
        EXPECT_EQ(gridText(det->DBGrid2, linha, QStringLiteral("VALOR")), QStringLiteral("1.234,50"));
        sai(); // the order itself is left unsaved; the service was stored on its own
    });
    EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = %1").arg(chave)),
              QStringLiteral("805|701|15|10/03/2024|NF 201|1234.50"));
    // Confirms that the equipment still has supplier 20 of its own. Without that, supplier 15 in
    // the list above would not prove that it came from the service.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from vexor_man.servico_terceiros st"
                                    "  join vexor_man.objeto_industria oi using (sequencial_objeto_industria)"
                                    " where st.sequencial_servico_terceiros = %1 and oi.codigo_fornecedor = 20")
                         .arg(chave))
                  .toInt(),
              1);
}

// ------------------------------------------------------------------ checks

TEST_F(ServicoTerceiro, ChecagensRecusamNaOrdemComFocoNoCampoEMantemOsValores)
{
    // One attempt to save: what to fill in beforehand, the refusal expected, and the field that
    // must get the focus.
    struct Passo {
        std::function<void()> preenche;
        QString mensagem; // empty: stored
        std::function<QWidget *()> foco;
    };
    // The steps build on each other in one window. Each fills the field the previous refusal asked
    // for, so the next check in line, from equipment and supplier to date, document and value,
    // becomes the first to fail. A document of three spaces counts as empty and a value of 0 as
    // not given, so those two steps repeat the refusal before them. Only -10 at the end gets
    // through.
    const QList<Passo> passos = {
        {[] {}, QStringLiteral("É necessário informar o Equipamento!"), [&] { return st->DBEdit1; }},
        {[&] { digita(st->DBEdit1, QStringLiteral("VALV-03")); }, QStringLiteral("É necessário informar o Fornecedor!"),
         [&] { return st->DBEdit3; }},
        {[&] { digita(st->DBEdit3, QStringLiteral("3001")); }, QStringLiteral("É necessário informar a Data!"),
         [&] { return st->DBDateEdit1; }},
        {[&] { digita(st->DBDateEdit1, QStringLiteral("12032024")); }, QStringLiteral("É necessário informar o Documento!"),
         [&] { return st->DBEdit6; }},
        {[&] { digita(st->DBEdit6, QStringLiteral("   ")); }, QStringLiteral("É necessário informar o Documento!"),
         [&] { return st->DBEdit6; }},
        {[&] { digita(st->DBEdit6, QStringLiteral("NF 300")); }, QStringLiteral("É necessário informar o Valor!"),
         [&] { return st->RxDBCalcEdit1; }},
        {[&] { digita(st->RxDBCalcEdit1, QStringLiteral("0")); }, QStringLiteral("É necessário informar o Valor!"),
         [&] { return st->RxDBCalcEdit1; }},
        {[&] { digita(st->RxDBCalcEdit1, QStringLiteral("-10")); }, {}, {}}, // a negative value passes
    };
    // The whole table is counted, so a row stored by mistake under any order would show.
    const int antes = conta(QStringLiteral("vexor_man.servico_terceiros"), QStringLiteral("true"));
    altera(805, [&] {
        naJanela(JanelaServico, [&] {
            for (const Passo &p : passos) {
                p.preenche();
                const std::string onde = p.mensagem.isEmpty() ? "gravado" : p.mensagem.toStdString();
                // Must be the last step: a successful save closes the window, and there is nothing
                // left to try in it.
                if (p.mensagem.isEmpty()) {
                    st->B_Grava->click();
                    EXPECT_FALSE(st->isVisible());
                    break;
                }
                // The focus stands elsewhere; the refusal brings it to the field.
                st->DBGrid1->setFocus();
                s->expectMessage(Kind::Warning, p.mensagem, Dialogs::Ok);
                st->B_Grava->click();
                EXPECT_TRUE(st->isVisible()) << onde;
                EXPECT_EQ(st->MainTable->state(), DataSetState::Insert) << onde;
                EXPECT_EQ(QApplication::focusWidget(), p.foco()) << onde;
                // Field and control must still agree after a refusal: both empty in the first
                // step, both VALV-03 from the second on.
                EXPECT_EQ(st->DBEdit1->text(), st->MainTable->fieldByName(QStringLiteral("NUMERO_TAG")).asString()) << onde;
                EXPECT_EQ(conta(QStringLiteral("vexor_man.servico_terceiros"), QStringLiteral("true")), antes) << onde;
            }
        });
        det->adiciona->click();
        sai();
    });
    // The date, the document and the value of the last step arrive together, which shows that the
    // refusals lost nothing typed earlier.
    EXPECT_EQ(servico(QStringLiteral("documento = 'NF 300'")), QStringLiteral("805|703|3001|12/03/2024|NF 300|-10.00"));
}

TEST_F(ServicoTerceiro, OrdemEncerradaOuPreEncerradaNaoRecebeServicosNemItens)
{
    struct Caso {
        int ordem;
        QString mensagem;
    };
    // The same attempts on a closed order, 803, and on a pre-closed one, 804; only the text of the
    // refusal differs.
    for (const Caso &c : {Caso{803, QStringLiteral("Ordem de Serviço Encerrada!")},
                          Caso{804, QStringLiteral("Ordem de Serviço Pré-Encerrada!")}}) {
        const std::string onde = c.mensagem.toStdString();
        altera(c.ordem, [&] {
            // A new service, complete.
            naJanela(JanelaServico, [&] {
                // Every field is filled with valid data, so the state of the order is the only
                // reason left to refuse.
                preencheServico(QStringLiteral("BOMBA-01"), QStringLiteral("15"), QStringLiteral("13032024"),
                                QStringLiteral("NF ENC"), QStringLiteral("10"));
                // Each attempt to save raises its own warning, so the message is announced once
                // for B_Grava and again for adiciona.
                s->expectMessage(Kind::Warning, c.mensagem, Dialogs::Ok);
                st->B_Grava->click();
                EXPECT_TRUE(st->isVisible()) << onde;
                // Nor an item: the service is stored first and refused the same way; no item window opens.
                s->expectMessage(Kind::Warning, c.mensagem, Dialogs::Ok);
                st->adiciona->click();
                // The refused service is still unsaved on the screen, so leaving asks; No discards
                // it.
                s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
                st->B_Sair->click();
            });
            det->adiciona->click();
            sai();
        });
        EXPECT_EQ(conta(QStringLiteral("vexor_man.servico_terceiros"), QStringLiteral("documento = 'NF ENC'")), 0) << onde;
    }
    // The pre-closed order's own service takes no item either.
    altera(804, [&] {
        // Service 2002 alone: the attempts above left nothing behind on order 804.
        ASSERT_EQ(det->Q_Servico_Terceiro->recordCount(), 1);
        naJanela(JanelaServico, [&] {
            EXPECT_EQ(st->DBEdit6->text(), QStringLiteral("NF 900"));
            s->expectMessage(Kind::Warning, QStringLiteral("Ordem de Serviço Pré-Encerrada!"), Dialogs::Ok);
            st->adiciona->click();
            // The refused attempt to store it left the row written to: leaving asks.
            s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
            st->B_Sair->click();
        });
        det->modifica->click();
        sai();
    });
    EXPECT_EQ(itens(QStringLiteral("2002")), QString());
}

// ------------------------------------------------------------------ lookups and searches

TEST_F(ServicoTerceiro, SaidasDosCamposValidamCodigosEDevolvemOFoco)
{
    altera(805, [&] {
        naJanela(JanelaServico, [&] {
            // The window opens on service 2001, and the descriptions are there before any field is
            // left.
            EXPECT_EQ(st->DBEdit1->text(), QStringLiteral("VALV-03"));
            EXPECT_EQ(st->DBText1->text(), QStringLiteral("VÁLVULA 03"));
            EXPECT_EQ(st->DBText2->text(), QStringLiteral("FORNECEDORA GAMA LTDA"));
            EXPECT_EQ(st->RxDBCalcEdit1->text(), QStringLiteral("1.500,00"));

            // One code typed into one field. An empty mensagem means the code is accepted, and
            // then descricao is what must appear beside it.
            struct Caso {
                TDBEdit *edit, *texto;
                QString codigo, mensagem, descricao;
            };
            // The order of the cases matters. Each refused code is replaced by a good one in the
            // same field before moving on, and the last case empties the equipment, which the
            // attempt to save after the loop depends on.
            const QList<Caso> casos = {
                {st->DBEdit1, st->DBText1, QStringLiteral("NAO-EXISTE"), QStringLiteral("Equipamento inválido ou não cadastrado!"), {}},
                {st->DBEdit1, st->DBText1, QStringLiteral("MOTOR-02"), {}, QStringLiteral("MOTOR ELÉTRICO 02")}, // deactivated: accepted
                {st->DBEdit3, st->DBText2, QStringLiteral("99"), QStringLiteral("Fornecedor inválido ou não cadastrado!"), {}},
                {st->DBEdit3, st->DBText2, QStringLiteral("20"), {}, QStringLiteral("FORNECEDORA VINTE LTDA")},
                {st->DBEdit1, st->DBText1, QString(), {}, {}}, // empty: description cleared, no message
            };
            for (const Caso &c : casos) {
                const std::string onde = (c.edit->objectName() + ' ' + c.codigo).toStdString();
                // Announced before the typing, because digita itself leaves the field and so
                // brings up the message.
                if (!c.mensagem.isEmpty())
                    s->expectMessage(Kind::Warning, c.mensagem, Dialogs::Ok);
                digita(c.edit, c.codigo);
                EXPECT_EQ(c.texto->text(), c.descricao) << onde;
                // A refused code keeps the focus in its field.
                EXPECT_EQ(QApplication::focusWidget() == c.edit, !c.mensagem.isEmpty()) << onde;
            }
            // An empty equipment is accepted when leaving the field but refused when saving.
            s->expectMessage(Kind::Warning, QStringLiteral("É necessário informar o Equipamento!"), Dialogs::Ok);
            st->B_Grava->click();
            EXPECT_EQ(QApplication::focusWidget(), st->DBEdit1);
            // No throws away the codes tried above, so service 2001 keeps VALV-03 and supplier
            // 3001 for later tests.
            s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
            st->B_Sair->click();
        });
        det->modifica->click();

        // The item window checks its service code.
        naJanela(JanelaServico, [&] {
            naJanela(JanelaItem, [&] {
                s->expectMessage(Kind::Warning, QStringLiteral("Serviço inválido ou não cadastrado!"), Dialogs::Ok);
                digita(item->DBEdit1, QStringLiteral("XX"));
                EXPECT_EQ(QApplication::focusWidget(), item->DBEdit1);
                EXPECT_EQ(item->DBText1->text(), QString());
                // One message is announced for two steps: emptying the code passes silently, and
                // the refusal comes from B_Grava.
                s->expectMessage(Kind::Warning, QStringLiteral("É necessário informar o Serviço!"), Dialogs::Ok);
                digita(item->DBEdit1, QString());
                item->B_Grava->click();
                EXPECT_TRUE(item->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), item->DBEdit1);
                digita(item->DBEdit1, QStringLiteral("S03"));
                EXPECT_EQ(item->DBText1->text(), QStringLiteral("SOLDA"));
                item->B_Grava->click();
                EXPECT_FALSE(item->isVisible());
            });
            st->adiciona->click();
            // No question is announced here: adiciona stored the service and it was not changed
            // after that.
            st->B_Sair->click();
        });
        det->modifica->click();
        sai();
    });
    EXPECT_EQ(itens(QStringLiteral("2001")), QStringLiteral("S01,S03"));
    // Puts service 2001 back to its single item 2101, since later tests share the row and compare
    // its complete list of items.
    outroUsuario(QStringLiteral("delete from vexor_man.item_servico_terceiro where sequencial_servico_terceiros = 2001"
                                " and sequencial_item_servico <> 2101"));
}

TEST_F(ServicoTerceiro, PesquisasEscolhemEquipamentoFornecedorReferenciaDePrecoEServico)
{
    qlonglong chave = 0;
    altera(805, [&] {
        naJanela(JanelaServico, [&] {
            Query *q = st->MainTable;
            chave = q->fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS")).asInteger();
            // Equipment in any state is offered; the TAG is written and its exit runs.
            QStringList tags;
            // Column 1 holds the TAG here, and is used both to pick the row and to collect what
            // was offered. The list is sorted before comparing, so the order of the rows is not
            // tested.
            escolhe(QString(), 1, QStringLiteral("MOTOR-02"), &tags, 1);
            st->btEquipamento->click();
            tags.sort();
            EXPECT_EQ(tags, (QStringList{QStringLiteral("BOMBA-01"), QStringLiteral("MOTOR-02"), QStringLiteral("VALV-03")}));
            EXPECT_EQ(q->fieldByName(QStringLiteral("NUMERO_TAG")).asString(), QStringLiteral("MOTOR-02"));
            EXPECT_EQ(st->DBText1->text(), QStringLiteral("MOTOR ELÉTRICO 02"));

            // F3 in the supplier: searched by name, the code comes back as a number.
            QStringList nomes;
            // The row is picked by the code in column 1, while the names seen come from column 0.
            // The word is typed in lower case and still finds the name in capitals.
            escolhe(QStringLiteral("quinze"), 1, QStringLiteral("15"), &nomes, 0);
            st->DBEdit3->setFocus();
            QTest::keyClick(st->DBEdit3, Qt::Key_F3);
            EXPECT_EQ(nomes, QStringList{QStringLiteral("FORNECEDORA QUINZE LTDA")});
            EXPECT_EQ(q->fieldByName(QStringLiteral("Codigo_Fornecedor")).asInteger(), 15);
            EXPECT_EQ(st->DBText2->text(), QStringLiteral("FORNECEDORA QUINZE LTDA"));
            // Cancelling leaves the field alone.
            escolhe(QString(), 1, QStringLiteral("nenhum"));
            st->btForne->click();
            EXPECT_EQ(q->fieldByName(QStringLiteral("Codigo_Fornecedor")).asInteger(), 15);

            // F3 in the value: price references without word search, their value written.
            QStringList rpm;
            // The columns are speed in 0 and value in 2. The row is picked by its raw value
            // 1420.5, which belongs to the 3500 rpm reference.
            escolhe(QString(), 2, QStringLiteral("1420.5"), &rpm, 0);
            st->RxDBCalcEdit1->setFocus();
            QTest::keyClick(st->RxDBCalcEdit1, Qt::Key_F3);
            rpm.sort();
            EXPECT_EQ(rpm, (QStringList{QStringLiteral("1750"), QStringLiteral("3500")}));
            EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Valor")).asFloat(), 1420.5);
            EXPECT_EQ(QApplication::focusWidget(), st->RxDBCalcEdit1);

            // The date and the document have no search in this test, but the service cannot be
            // stored without them, and adding the item below stores it.
            digita(st->DBDateEdit1, QStringLiteral("14032024"));
            digita(st->DBEdit6, QStringLiteral("NF 400"));

            // The service search shows the kind of each service.
            naJanela(JanelaItem, [&] {
                QStringList tipos;
                escolhe(QString(), 1, QStringLiteral("S03"), &tipos, 2);
                item->btServico->click();
                tipos.sort();
                // S03 has the kind X precisely to bring a third text into this column, beside
                // those of the electrical and mechanical services.
                EXPECT_EQ(tipos, (QStringList{QStringLiteral("Elétrico"), QStringLiteral("Mecânico"), QStringLiteral("Tipo")}));
                EXPECT_EQ(item->DBEdit1->text(), QStringLiteral("S03"));
                EXPECT_EQ(item->DBText1->text(), QStringLiteral("SOLDA"));
                item->B_Grava->click();
            });
            st->adiciona->click();
            st->B_Grava->click();
        });
        det->adiciona->click();
        sai();
    });
    // Each part came through a search: 702 is MOTOR-02, 15 the supplier found by name, and 1420.50
    // the price reference. Only the date and the document were typed.
    EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = %1").arg(chave)),
              QStringLiteral("805|702|15|14/03/2024|NF 400|1420.50"));
    EXPECT_EQ(itens(QString::number(chave)), QStringLiteral("S03"));
}

// ------------------------------------------------------------------ storing first

TEST_F(ServicoTerceiro, OrdemNovaEServicoNovoSaoGravadosAntesDoQueLhesPertence)
{
    // Both keys are kept outside the scripts to check the stored rows once everything is closed.
    qlonglong ordem = 0;
    qlonglong servicoNovo = 0;
    novaOrdem([&] {
        ordem = lista->q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
        EXPECT_FALSE(abaTerceiros());
        // The new order must be both contracted out and external; the tab is checked before the
        // two choices and after them.
        det->DBRadioGroup2->button(1)->click(); // Terceiro
        det->DBRadioGroup1->button(1)->click(); // Externo
        EXPECT_TRUE(abaTerceiros());
        det->PageControl1->setCurrentWidget(det->TabSheet2);

        // The order is refused: no service window opens.
        s->expectMessage(Kind::Error, QStringLiteral("É obrigatório informar o Objeto Custo!"), Dialogs::Ok);
        det->adiciona->click();
        EXPECT_EQ(lista->q->state(), DataSetState::Insert);
        EXPECT_EQ(conta(QStringLiteral("vexor_man.ordem_servico"), QStringLiteral("sequencial_ordem_servico = %1").arg(ordem)), 0);

        // With these two fields filled the order can be stored, so the next click on adiciona gets
        // as far as the service window.
        digita(det->DBEdit2, QStringLiteral("USINAGEM DE EIXO"));
        digita(det->DBEdit10, QStringLiteral("55"));
        naJanela(JanelaServico, [&] {
            // The order is stored and stays in editing.
            EXPECT_EQ(conta(QStringLiteral("vexor_man.ordem_servico"),
                            QStringLiteral("sequencial_ordem_servico = %1 and propria_terceiro = 'T' and interno_externo = 'E'")
                                .arg(ordem)),
                      1);
            EXPECT_EQ(lista->q->state(), DataSetState::Edit);
            servicoNovo = st->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS")).asInteger();
            EXPECT_EQ(st->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), ordem);
            digita(st->DBEdit1, QStringLiteral("VALV-03"));
            digita(st->DBEdit3, QStringLiteral("20"));
            digita(st->DBDateEdit1, QStringLiteral("15032024"));
            digita(st->RxDBCalcEdit1, QStringLiteral("99,9"));
            // The service is refused (no document): its item window does not open.
            s->expectMessage(Kind::Warning, QStringLiteral("É necessário informar o Documento!"), Dialogs::Ok);
            st->adiciona->click();
            EXPECT_EQ(QApplication::focusWidget(), st->DBEdit6);
            EXPECT_EQ(conta(QStringLiteral("vexor_man.servico_terceiros"),
                            QStringLiteral("sequencial_servico_terceiros = %1").arg(servicoNovo)),
                      0);
            digita(st->DBEdit6, QStringLiteral("NF 500"));
            naJanela(JanelaItem, [&] {
                digita(item->DBEdit1, QStringLiteral("S01"));
                item->B_Grava->click();
            });
            // The same click as before now succeeds, because only the document had been lacking:
            // the service is stored, then the item window opens.
            st->adiciona->click();
            st->B_Grava->click();
        });
        det->adiciona->click();
        // Here the order is saved instead of left with sai, so that changes to it after its first
        // storing are closed in the normal way.
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = %1").arg(servicoNovo)),
              QStringLiteral("%1|703|20|15/03/2024|NF 500|99.90").arg(ordem));
    EXPECT_EQ(itens(QString::number(servicoNovo)), QStringLiteral("S01"));
    EXPECT_EQ(scalar(QStringLiteral("select descricao_ordem_servico from vexor_man.ordem_servico where sequencial_ordem_servico = %1")
                         .arg(ordem))
                  .toString(),
              QStringLiteral("USINAGEM DE EIXO"));
}

// ------------------------------------------------------------------ changing and deleting

TEST_F(ServicoTerceiro, AlteraEExcluiServicoEItensComConfirmacao)
{
    // This test changes and deletes, so it gets rows of its own on order 801. Their fixed keys
    // stay below 3000 and cannot meet generated ones.
    outroUsuario(QStringLiteral(
        "insert into vexor_man.servico_terceiros values (2003, 801, 701, 3001, '2024-03-20', 'NF 700', 70.00);"
        "insert into vexor_man.item_servico_terceiro values (2103, 2003, 951), (2104, 2003, 952)"));
    altera(801, [&] {
        ASSERT_EQ(det->Q_Servico_Terceiro->recordCount(), 1);
        naJanela(JanelaServico, [&] {
            EXPECT_EQ(st->DBEdit6->text(), QStringLiteral("NF 700"));
            ASSERT_EQ(st->Q_Item_Servico_Terceiro->recordCount(), 2);
            // Double click changes the current item.
            naJanela(JanelaItem, [&] {
                EXPECT_EQ(item->DBEdit2->text(), QStringLiteral("2103"));
                EXPECT_EQ(item->DBEdit1->text(), QStringLiteral("S01"));
                digita(item->DBEdit1, QStringLiteral("S03"));
                item->B_Grava->click();
            });
            // Emitting the signal does not move the current row as a real double click would, so
            // the query is placed on item 2103 first.
            st->Q_Item_Servico_Terceiro->first();
            emit st->DBGrid1->doubleClicked(st->DBGrid1->model()->index(0, 0));
            // The item was changed in place and keeps key 2103, so it still comes before 2104.
            EXPECT_EQ(itens(QStringLiteral("2003")), QStringLiteral("S03,S02"));

            // Delete: No keeps it; Yes deletes at once.
            st->Q_Item_Servico_Terceiro->last();
            s->expectMessage(Kind::Confirmation, Excluir, Dialogs::No);
            st->exclui->click();
            EXPECT_EQ(itens(QStringLiteral("2003")), QStringLiteral("S03,S02"));
            s->expectMessage(Kind::Confirmation, Excluir, Dialogs::Yes);
            st->exclui->click();
            // The item is gone from the database while the service window is still open and before
            // the service is saved.
            EXPECT_EQ(itens(QStringLiteral("2003")), QStringLiteral("S03"));
            EXPECT_EQ(st->Q_Item_Servico_Terceiro->recordCount(), 1);

            // Two fields of the stored service are changed together: the supplier goes from 3001
            // to 15, which the check after the window closes expects next to NF 701.
            digita(st->DBEdit6, QStringLiteral("NF 701"));
            digita(st->DBEdit3, QStringLiteral("15"));
            st->B_Grava->click();
            EXPECT_FALSE(st->isVisible());
        });
        // Opens the service from the order's grid by double click; the script above runs inside
        // this line.
        emit det->DBGrid2->doubleClicked(det->DBGrid2->model()->index(0, 0));
        EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = 2003")),
                  QStringLiteral("801|701|15|20/03/2024|NF 701|70.00"));
        EXPECT_EQ(gridText(det->DBGrid2, 0, QStringLiteral("DOCUMENTO")), QStringLiteral("NF 701"));

        // Deleting the service takes its items with it.
        s->expectMessage(Kind::Confirmation, Excluir, Dialogs::No);
        det->exclui->click();
        EXPECT_EQ(conta(QStringLiteral("vexor_man.servico_terceiros"), QStringLiteral("sequencial_servico_terceiros = 2003")), 1);
        s->expectMessage(Kind::Confirmation, Excluir, Dialogs::Yes);
        det->exclui->click();
        EXPECT_EQ(conta(QStringLiteral("vexor_man.servico_terceiros"), QStringLiteral("sequencial_servico_terceiros = 2003")), 0);
        // Counted by the key of the service, so items left behind without their service would be
        // found.
        EXPECT_EQ(conta(QStringLiteral("vexor_man.item_servico_terceiro"), QStringLiteral("sequencial_servico_terceiros = 2003")), 0);
        EXPECT_TRUE(det->Q_Servico_Terceiro->isEmpty());
        sai();
    });
}

// ------------------------------------------------------------------ two users

TEST_F(ServicoTerceiro, AlteracaoDeOutroUsuarioRecusaAGravacaoEMantemOsValoresDigitados)
{
    altera(805, [&] {
        naJanela(JanelaServico, [&] {
            // The other user's change falls between reading the row and saving it. Made before the
            // window opened, it would simply have been read and there would be no conflict.
            outroUsuario(QStringLiteral(
                "update vexor_man.servico_terceiros set documento = 'NF 100-B' where sequencial_servico_terceiros = 2001"));
            digita(st->DBEdit6, QStringLiteral("NF 102"));
            s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
            st->B_Grava->click();
            EXPECT_TRUE(st->isVisible());
            // The row stays in Edit with the typed text, so the user can still see and copy it
            // after the refusal.
            EXPECT_EQ(st->MainTable->state(), DataSetState::Edit);
            EXPECT_EQ(st->DBEdit6->text(), QStringLiteral("NF 102"));
            // Nor does adding an item go over it.
            s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
            st->adiciona->click();
            EXPECT_EQ(st->DBEdit6->text(), QStringLiteral("NF 102"));
            s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
            st->B_Sair->click();
        });
        det->modifica->click();
        sai();
    });
    // The other user's NF 100-B is still there, and NF 102 did not reach the database.
    EXPECT_EQ(servico(QStringLiteral("sequencial_servico_terceiros = 2001")), QStringLiteral("805|703|3001|10/03/2024|NF 100-B|1500.00"));

    // The items too: the lists are read afresh when the order is shown again.
    altera(805, [&] {
        naJanela(JanelaServico, [&] {
            naJanela(JanelaItem, [&] {
                // The same conflict on an item: the other user moves 2101 from S01 to S03 while
                // its window is open.
                outroUsuario(QStringLiteral(
                    "update vexor_man.item_servico_terceiro set sequencial_servico = 953 where sequencial_item_servico = 2101"));
                digita(item->DBEdit1, QStringLiteral("S02"));
                s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
                item->B_Grava->click();
                EXPECT_TRUE(item->isVisible());
                EXPECT_EQ(item->DBEdit1->text(), QStringLiteral("S02"));
                EXPECT_EQ(item->DBText1->text(), QStringLiteral("ELÉTRICA GERAL"));
                // The item window still holds the refused S02, so leaving it asks. The service
                // window itself has no changes and closes without a question.
                s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
                item->B_Sair->click();
            });
            st->modifica->click();
            st->B_Sair->click();
        });
        det->modifica->click();
        sai();
    });
    // S03, set by the other user, has survived the refused S02.
    EXPECT_EQ(itens(QStringLiteral("2001")), QStringLiteral("S03"));
    // Returns both shared rows to the values of the fixture, S01 and NF 100, for the tests that
    // read them.
    outroUsuario(QStringLiteral(
        "update vexor_man.item_servico_terceiro set sequencial_servico = 951 where sequencial_item_servico = 2101;"
        "update vexor_man.servico_terceiros set documento = 'NF 100' where sequencial_servico_terceiros = 2001"));
}

// ------------------------------------------------------------------ the contractor tab

TEST_F(ServicoTerceiro, AbaDeTerceirosSegueAOrdemAoMostrarENavegarEOMenuSoAgeNela)
{
    // On show, and as the order row moves while the window is open.
    lista->vaiPara(805);
    // The script moves the order list under the open window, so the tab has to follow the current
    // row and not just the row it was opened with.
    s->onModal(JanelaOrdem, [&](QDialog *) {
        EXPECT_TRUE(abaTerceiros());
        lista->vaiPara(801);
        EXPECT_FALSE(abaTerceiros());
        lista->vaiPara(805);
        EXPECT_TRUE(abaTerceiros());
        // The order is only being viewed, so there is no edit to cancel and B_Sair is enough.
        det->B_Sair->click();
    });
    det->ConsultaRegistro(lista->q);
    // Now the window opens directly on 801. It was last closed on 805 with the tab visible, so
    // showing it again has to hide the tab.
    lista->vaiPara(801);
    s->onModal(JanelaOrdem, [&](QDialog *) {
        EXPECT_FALSE(abaTerceiros());
        det->B_Sair->click();
    });
    det->ConsultaRegistro(lista->q);

    altera(805, [&] {
        const int antes = det->Q_Servico_Terceiro->recordCount();
        // Insert in the contractor grid adds a service (an untouched new one still asks, its keys are set).
        naJanela(JanelaServico, [&] {
            EXPECT_EQ(st->MainTable->state(), DataSetState::Insert);
            s->expectMessage(Kind::Confirmation, Gravar, Dialogs::No);
            st->B_Sair->click();
        });
        det->DBGrid2->setFocus();
        QTest::keyClick(det->DBGrid2, Qt::Key_Insert);
        // Answering No removed the inserted row from the list again, so the count is back to what
        // it was.
        EXPECT_EQ(det->Q_Servico_Terceiro->recordCount(), antes);
        // The same key in the labour grid opens no contractor service.
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        det->grdMaoObra->setFocus();
        QTest::keyClick(det->grdMaoObra, Qt::Key_Insert);
        // The single showing is the one from the contractor grid above; the second Insert key must
        // not add another.
        EXPECT_EQ(s->modalsShown().count(JanelaServico), 1);
        sai();
    });
}

} // namespace
