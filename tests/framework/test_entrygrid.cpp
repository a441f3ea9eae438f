// The list window bases, driven through a small register: rights and buttons,
// title-click orderings, the filter dialogs, refreshing one row, the grid's
// double click and typed keys, the print request.
#include "C_FiltroGlobal.h"
#include "C_FiltroGlobal2.h"
#include "ListagemHook.h"
#include "RegistroTeste.h"
#include "SqlMarkers.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Helpers shared by the list window tests. The database, the dialogs and the rights come from the
// base fixture; the class adds a way to read a query as a list of codes and a way to click a
// column title.
class ListaTest : public RegistroFixture {
protected:
    void TearDown() override
    {
        // The print test installs a handler that refers to a local vector of its own, which is
        // gone once the test body ends. Dropping the handler before the base tears down keeps a
        // later print request from reaching it.
        ListagemHook::setHandler({});
        RegistroFixture::TearDown();
    }
    // Walks the rows by index instead of moving the current record, so a test can compare the
    // listing without disturbing what it just located. The codes come back in row order, so one
    // comparison covers both which rows are listed and how they are sorted. No rows gives an empty
    // list.
    static QList<int> codigos(Query *q)
    {
        QList<int> r;
        for (int i = 0; i < q->recordCount(); ++i)
            r << q->cell(i, q->fieldByName(QStringLiteral("codigo")).index()).toInt();
        return r;
    }
    // Emits the header's signal directly, which runs the connected slots at once and skips the
    // header's own mouse handling.
    static void clicaTitulo(TDBGrid *g, int coluna) { g->horizontalHeader()->sectionClicked(coluna); }
};

// A flag of 1 takes the right away: ins = 1 leaves B_Novo and Novo1 disabled. The change button is
// the exception, as it stays enabled whatever the flags say.
TEST_F(ListaTest, ButtonsFollowTheUsersRights)
{
    struct Caso {
        int ins, upd, del;
    };
    // No right withheld, each one alone, then all three. The single cases show that a flag affects
    // its own button and leaves the others as they were.
    for (const Caso c : {Caso{0, 0, 0}, Caso{1, 0, 0}, Caso{0, 1, 0}, Caso{0, 0, 1}, Caso{1, 1, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.ins).arg(c.upd).arg(c.del).toStdString());
        // The rights go in before either window is built, and both windows are built anew on each
        // pass, so no state carries over from the previous case.
        direitos(c.ins, c.upd, c.del);
        TF_Registro w;
        w.show();
        EXPECT_EQ(w.NO_Insert, bool(c.ins));
        EXPECT_EQ(w.B_Novo->isEnabled(), !c.ins);
        EXPECT_EQ(w.Novo1->isEnabled(), !c.ins);
        // Without the update right the user may still open the record, so the caption changes to
        // "&Visualiza" instead of the button going grey.
        EXPECT_EQ(w.B_Altera->text(), c.upd ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
        EXPECT_TRUE(w.B_Altera->isEnabled());
        EXPECT_TRUE(w.Altera1->isEnabled());
        EXPECT_EQ(w.B_Exclui->isEnabled(), !c.del);
        EXPECT_EQ(w.Exclui1->isEnabled(), !c.del);
        EXPECT_TRUE(w.Q_Registro->active());

        TF_Registro5 w5;
        w5.show();
        EXPECT_EQ(w5.B_Novo->isEnabled(), !c.ins);
        EXPECT_TRUE(w5.B_Altera->isEnabled());
        EXPECT_EQ(w5.B_Exclui->isEnabled(), !c.del);
        EXPECT_EQ(w5.Exclui1->isEnabled(), !c.del);
    }
}

// Buttons and actions are looked up by object name, so renaming one breaks this test even if the
// window looks the same. Each table row pairs a button with the menu action that holds its
// shortcut.
TEST_F(ListaTest, ButtonsAndMenuLookAsTheListWindowsDo)
{
    TF_Registro w;
    struct Item {
        const char *botao, *caption, *hint, *acao, *atalho;
    };
    for (const Item &i : {Item{"B_Novo", "&Novo", "Cria um novo registro", "Novo1", "Ins"},
                          Item{"B_Altera", "&Altera", "Altera o registro corrente", "Altera1", "Alt+Return"},
                          Item{"B_Exclui", "&Exclui", "Exclui o registro corrente", "Exclui1", "Ctrl+Del"},
                          Item{"B_Filtro", "&Filtro", "Filtra os dados", "Filtro1", "Ctrl+F"},
                          Item{"B_Print", "&Imprime", "Imprime relatório de conferência", "Imprime1", "Ctrl+P"},
                          Item{"B_Sair", "&Sair", "Fechar a tela", "Sair1", "Alt+F4"}}) {
        auto *b = w.findChild<QToolButton *>(QLatin1String(i.botao));
        // Stops here when the name is not found, because the next lines dereference the pointer.
        ASSERT_NE(b, nullptr) << i.botao;
        EXPECT_EQ(b->text(), QString::fromUtf8(i.caption));
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(i.hint));
        auto *a = w.findChild<QAction *>(QLatin1String(i.acao));
        ASSERT_NE(a, nullptr) << i.acao;
        // toString() gives the portable form of a key sequence by default, so the comparison does
        // not depend on the language of the machine.
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(i.atalho)) << i.acao;
    }
    EXPECT_EQ(w.Permisses1->text(), QStringLiteral("Permissões"));
    // Being a child of the window, the action is deleted along with it.
    EXPECT_EQ(w.Permisses1->parent(), &w);
    TF_EntryGrid2 base;
    EXPECT_FALSE(base.B_Print->isEnabled()) << "printing waits for a subclass";
}

// Runs one sequence of clicks on a single window, so each step depends on the order the step
// before left behind. OnCliqueTitulo alternates the direction; OrdenaPorColuna writes the column
// with no direction at all and gives the same result when repeated.
TEST_F(ListaTest, FirstBaseTitleClicksToggleAndWrapOnce)
{
    TF_Registro w;
    w.show();
    struct Clique {
        bool alterna;
        int coluna;
        QString ultimaLinha;
        QList<int> ordem;
    };
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */"), desc = QStringLiteral(" DESC /* ORDER DESC */");
    // The fourth step matters most: column 1 was last left ascending, and column 0 still starts
    // ascending. A plain flip of the last direction would have given DESC there, so the
    // alternation has to restart when the column changes.
    const std::vector<Clique> cliques = {
        {true, 1, "ORDER BY \"descricao\"" + asc, {1, 3, 2}},
        {true, 1, "ORDER BY \"descricao\"" + desc, {2, 3, 1}},
        {true, 1, "ORDER BY \"descricao\"" + asc, {1, 3, 2}},
        {true, 0, "ORDER BY \"codigo\"" + asc, {1, 2, 3}},
        {true, 0, "ORDER BY \"codigo\"" + desc, {3, 2, 1}},
        {false, 1, "ORDER BY \"descricao\"", {1, 3, 2}},
        {false, 1, "ORDER BY \"descricao\"", {1, 3, 2}},
    };
    for (const Clique &c : cliques) {
        if (c.alterna)
            w.OnCliqueTitulo(w.DBGrid1, c.coluna);
        else
            OrdenaPorColuna(w.DBGrid1, c.coluna);
        const QString sql = w.Q_Registro->sqlText();
        EXPECT_EQ(w.Q_Registro->sql().last(), c.ultimaLinha);
        // A click on a statement that is already wrapped must swap its last line. Wrapping again
        // at each click would nest one more SELECT every time, and the count would reach 7 by the
        // last step.
        EXPECT_EQ(sql.count(QStringLiteral("SELECT * FROM (")), 1) << "wrapped once";
        EXPECT_EQ(sql.count(SqlMarkers::OrderBy), 1);
        EXPECT_EQ(codigos(w.Q_Registro), c.ordem);
        // Only the quoted field name is kept, without ASC or DESC, whichever way the list is
        // sorted.
        EXPECT_EQ(w.ULTIMO_ORDER_BY_Filtro, SqlMarkers::quoted(w.DBGrid1->fieldName(c.coluna)))
            << "the filter dialog opens with this ordering";
    }
    // After seven reorderings of the query the window still returns the statement it started from,
    // which is what the filter dialog builds on.
    EXPECT_EQ(w.GetSQLPrincipal(), QStringLiteral("select codigo, descricao, situacao, observacao from t_registro"));
    // Override cursors are stacked for the whole application, so one left behind here would show
    // in the other windows too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Covers the two title-click paths of the second base: the header signal, and CliqueTituloCxGrid
// called directly. They share one query, so the second part starts from the ordering the first
// part left.
TEST_F(ListaTest, SecondBaseTitleClicksOnGridAndView)
{
    TF_Registro5 w;
    w.show();
    const QString base = QStringLiteral("select codigo, descricao, situacao, observacao from t_registro");
    // plain grid (wired by LigaGrid): always ascending, markers replaced
    clicaTitulo(w.DBGrid1, 1);
    clicaTitulo(w.DBGrid1, 1);
    // Comparing the whole list of lines shows that the second click replaced the ordering: an
    // appended one would make it longer than four lines.
    EXPECT_EQ(w.MainTable->sql(), QStringList({base, SqlMarkers::Where, SqlMarkers::OrderBy, "ORDER BY \"descricao\""}));
    EXPECT_EQ(codigos(w.MainTable), QList<int>({1, 3, 2}));
    // grid view: the view's sort mark alternates and the query follows it
    const std::vector<std::pair<int, QString>> cliques = {
        {0, "ORDER BY \"codigo\" ASC"}, {0, "ORDER BY \"codigo\" DESC"}, {0, "ORDER BY \"codigo\" ASC"},
        {1, "ORDER BY \"descricao\" ASC"}, {1, "ORDER BY \"descricao\" DESC"}};
    // Three clicks on column 0 give ASC, DESC, ASC. The move to column 1 then starts at ASC again,
    // although the last direction was already ASC.
    for (const auto &[coluna, linha] : cliques) {
        w.CliqueTituloCxGrid(w.DBGrid1, coluna);
        const QStringList sql = w.MainTable->sql();
        EXPECT_EQ(sql.last(), linha);
        EXPECT_EQ(sql.count(SqlMarkers::OrderBy), 1);
        // The filter's marker must survive a reordering, since a criterion has its place in the
        // statement there.
        EXPECT_EQ(sql.count(SqlMarkers::Where), 1);
        EXPECT_EQ(w.DBGrid1->horizontalHeader()->sortIndicatorSection(), coluna);
    }
    // The last click was descending on descricao, so the codes are the reverse of the 1, 3, 2 seen
    // earlier.
    EXPECT_EQ(codigos(w.MainTable), QList<int>({2, 3, 1}));
}

TEST_F(ListaTest, FilterDialogReopensOnlyWhenTheStatementChanged)
{
    TF_Registro w;
    w.show();
    int aberturas = 0;
    // Set after show(), so the opening that fills the window is not counted and the first filter
    // brings the count to 1.
    w.Q_Registro->afterOpen = [&](Query &) { ++aberturas; };
    // The script for the dialog is registered before the button is clicked, because the click runs
    // the modal dialog and returns only after it closes. The criterion and the answer are captured
    // by value, as the script is stored and called later.
    auto filtraCom = [&](const QString &criterio, bool ok) {
        dialogs->onModal(QStringLiteral("F_FiltroGlobal"), [&, criterio, ok](QDialog *d) {
            auto *f = static_cast<TF_FiltroGlobal *>(d);
            // The dialog gets the window's own statement, not the one already carrying a
            // criterion, so filters do not pile up on each other.
            EXPECT_EQ(f->SQL_MAINTABLE, w.GetSQLPrincipal());
            f->MemoWhere->setPlainText(criterio);
            (ok ? f->B_OK : f->B_Cancela)->click();
        });
        clica(&w, "B_Filtro");
    };
    filtraCom(QStringLiteral("codigo > 1"), true);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(codigos(w.Q_Registro), QList<int>({2, 3}));
    EXPECT_EQ(w.GetCriterioFiltro(), QStringLiteral("codigo > 1"));

    // differs only in letter case: nothing stored, nothing reopened
    filtraCom(QStringLiteral("CODIGO > 1"), true);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(w.GetCriterioFiltro(), QStringLiteral("codigo > 1"));

    // cancelled
    filtraCom(QStringLiteral("codigo > 2"), false);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(codigos(w.Q_Registro), QList<int>({2, 3}));

    // without showing the dialog, with an extra condition kept for the next filter
    w.AplicaFiltro(QStringLiteral("situacao = 'A'"));
    // The extra condition is added to the stored criterion instead of replacing it. Rows 1 and 3
    // have situacao 'A' and "codigo > 1" leaves out row 1, so only row 3 remains.
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(codigos(w.Q_Registro), QList<int>({3}));
    EXPECT_EQ(w.ULTIMA_CONDICAO_EXTRA, QStringLiteral("situacao = 'A'"));
    // Three dialogs for three calls of filtraCom: AplicaFiltro reopened the query without showing
    // one.
    EXPECT_EQ(dialogs->modalsShown().count(QStringLiteral("F_FiltroGlobal")), 3);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(ListaTest, ARunawayFilterEndsWithAClearMessageAndTheListStaysUsable)
{
    TF_Registro w;
    w.show();
    auto filtraCom = [&](const QString &criterio) {
        dialogs->onModal(QStringLiteral("F_FiltroGlobal"), [&, criterio](QDialog *d) {
            auto *f = static_cast<TF_FiltroGlobal *>(d);
            f->MemoWhere->setPlainText(criterio);
            f->B_OK->click();
        });
        clica(&w, "B_Filtro");
    };
    // Gives the list a known content first, so that its return after the interrupted query can be
    // recognised.
    filtraCom(QStringLiteral("codigo > 1"));
    ASSERT_EQ(codigos(w.Q_Registro), QList<int>({2, 3}));

    // The limit is given in seconds and appears in the message with a decimal comma, as 0,3. It is
    // lowered only now, so the first filter ran under the normal limit.
    qputenv("MAINT_FILTER_TIMEOUT", "0.3");
    dialogs->expectMessage(Dialogs::Kind::Error,
                           QStringLiteral("A consulta passou de 0,3 segundos e foi interrompida. "
                                          "Restrinja o critério de seleção e tente de novo."),
                           Dialogs::Ok);
    // The sleep lasts a hundred times longer than the limit, so the query cannot finish by itself
    // first.
    filtraCom(QStringLiteral("codigo = 1 or exists (select 1 from pg_sleep(30))"));
    // The environment belongs to the whole process: left set, the short limit would also apply to
    // the next filter and to later tests.
    qunsetenv("MAINT_FILTER_TIMEOUT");
    // The rows listed before are back; the criterion waits in the dialog to be narrowed.
    EXPECT_TRUE(w.Q_Registro->active());
    EXPECT_EQ(codigos(w.Q_Registro), QList<int>({2, 3}));
    // Criterion and rows differ on purpose at this point: the window keeps the text that failed
    // while it lists the rows of the one before.
    EXPECT_EQ(w.GetCriterioFiltro(), QStringLiteral("codigo = 1 or exists (select 1 from pg_sleep(30))"));
    EXPECT_FALSE(db->inTransaction());
    filtraCom(QStringLiteral("codigo = 3"));
    EXPECT_EQ(codigos(w.Q_Registro), QList<int>({3}));
}

TEST_F(ListaTest, RefreshingTheCurrentRowReadsTheServerWithoutMarkingItChanged)
{
    TF_Registro w;
    w.show();
    // Filters first, so that rereading the row is tried on a query that already carries a
    // criterion. Row 1 must still be missing at the end.
    w.AplicaFiltro(QStringLiteral("codigo >= 2"));
    ASSERT_TRUE(w.Q_Registro->locate(QStringLiteral("codigo"), {3}));
    // Changes the row behind the window's back; the open query still holds the earlier values
    // until the row is reread.
    TestDatabase::instance().exec(QStringLiteral("update t_registro set descricao = 'Correia dentada', situacao = 'I' where codigo = 3"));
    w.AtualizaValueFields(QStringLiteral("codigo"));
    Query *q = w.Q_Registro;
    EXPECT_EQ(q->fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("Correia dentada"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("situacao")).asString(), QStringLiteral("I"));
    // The old value has to move along with the current one. If it stayed behind, the row would
    // look edited by the user and be pending for saving.
    EXPECT_EQ(q->fieldByName(QStringLiteral("descricao")).oldValue().toString(), QStringLiteral("Correia dentada"));
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_FALSE(q->updatesPending());
    // The update object must still be attached after the refresh, as the save below goes through
    // this same query.
    EXPECT_EQ(q->updateObject(), w.UpdateSQL1);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(codigos(q), QList<int>({2, 3}));
    // the row still saves normally afterwards
    q->edit();
    q->fieldByName(QStringLiteral("descricao")).setValue(QStringLiteral("Correia nova"));
    q->post();
    // post() leaves the change in the query; applyUpdates() sends it to the server and
    // commitUpdates() then clears the pending state. The check below reads the table itself, not
    // the query.
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 3")), QStringLiteral("Correia nova"));
}

TEST_F(ListaTest, DoubleClickChangesAndATypedKeyLocates)
{
    TF_Registro w;
    w.show();
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // grid is given the focus.
    QApplication::setActiveWindow(&w);
    w.DBGrid1->setFocus();
    // The typed letter is searched in the selected column. Column 1 is descricao, and C takes the
    // cursor to "Correia", the row with code 3.
    w.DBGrid1->setSelectedColumn(1);
    QTest::keyClick(w.DBGrid1, Qt::Key_C);
    EXPECT_EQ(w.Q_Registro->fieldByName(QStringLiteral("codigo")).asInteger(), 3);

    // Registered before the double click, which opens the dialog and waits for it. The text in
    // DBEdit2 shows that the dialog edits the row located by the key, and that the query is in
    // edit state by then.
    dialogs->onModal(QStringLiteral("F_Registro_Detalhe"), [&](QDialog *d) {
        EXPECT_EQ(w.Q_Registro->state(), DataSetState::Edit);
        EXPECT_EQ(w.F_Registro_Detalhe->DBEdit2->text(), QStringLiteral("Correia"));
        clica(d, "B_Sair");
    });
    ASSERT_TRUE(w.DBGrid1->currentIndex().isValid());
    emit w.DBGrid1->doubleClicked(w.DBGrid1->currentIndex());
    EXPECT_EQ(dialogs->modalsShown(), QStringList({QStringLiteral("F_Registro_Detalhe")}));

    // Enter moves to the next control, always, in this base
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), w.DBGrid1);
    // Alt+F4 is the exit item's key
    QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ListaTest, SecondBaseButtonsFollowTheRowsAndTheLanguage)
{
    // Emptied before the window exists, so that its first opening finds no rows. New remains
    // enabled, while change, delete and print need a row to work on.
    TestDatabase::instance().exec(QStringLiteral("delete from t_registro"));
    TF_Registro5 w;
    w.show();
    EXPECT_TRUE(w.B_Novo->isEnabled());
    for (QToolButton *b : {w.B_Altera, w.B_Exclui, w.B_Print})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(w.Imprime1->isEnabled());
    EXPECT_TRUE(w.B_Pesquisa_Principal->isHidden());
    // The row is added to the query alone, and the buttons must follow without being told.
    w.MainTable->append();
    w.MainTable->fieldByName(QStringLiteral("codigo")).setValue(5);
    w.MainTable->post();
    for (QToolButton *b : {w.B_Altera, w.B_Exclui, w.B_Print})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.Altera1->isEnabled());
    // a button the subclass hid keeps its state
    w.B_Exclui->hide();
    w.B_Exclui->setEnabled(false);
    // With a row present this call would enable the button, as it did above. Being hidden protects
    // it.
    w.Ativa_Desativa_Botoes();
    EXPECT_FALSE(w.B_Exclui->isEnabled());
    // Drops the row with code 5, which was never sent to the server.
    w.MainTable->cancelUpdates();

    // The window is already open, so its texts have to change in place and not just when it is
    // built.
    Translations::setLanguage(2);
    EXPECT_EQ(w.B_Novo->text(), QStringLiteral("&Nuevo"));
    EXPECT_EQ(w.B_Altera->text(), QStringLiteral("&Edita"));
    EXPECT_EQ(w.B_Localiza->text(), QStringLiteral("En&contra"));
    EXPECT_EQ(w.Sair1->text(), QStringLiteral("&Salir"));
    Translations::setLanguage(3);
    EXPECT_EQ(w.B_Filtro->text(), QStringLiteral("&Filter"));
    EXPECT_EQ(w.B_Print->text(), QStringLiteral("&Print"));
    EXPECT_EQ(w.B_Sair->text(), QStringLiteral("E&xit"));
}

TEST_F(ListaTest, SecondBaseKeepsTheFilterCriterionWhileOpen)
{
    TF_Registro5 w;
    w.show();
    dialogs->onModal(QStringLiteral("F_FiltroGlobal2"), [&](QDialog *d) {
        auto *f = static_cast<TF_FiltroGlobal2 *>(d);
        EXPECT_EQ(f->Q_Criterio->recordCount(), 0);
        Query *c = f->Q_Criterio;
        // Fills one line of criteria, meaning situacao equal to A, which rows 1 and 3 satisfy. It
        // must be posted before OK is clicked, as OK works from the rows of this query.
        c->append();
        c->fieldByName(QStringLiteral("conector")).setValue(QStringLiteral("E"));
        c->fieldByName(QStringLiteral("campo")).setValue(QStringLiteral("situacao"));
        c->fieldByName(QStringLiteral("operador")).setValue(QStringLiteral("IGUAL"));
        c->fieldByName(QStringLiteral("valor1")).setValue(QStringLiteral("A"));
        c->post();
        f->B_OK->click();
    });
    clica(&w, "B_Filtro");
    EXPECT_EQ(codigos(w.MainTable), QList<int>({1, 3}));
    // The line is held by the window, so it outlives the dialog and is there at the next opening.
    EXPECT_EQ(w.Q_Criterio_Filtro2->recordCount(), 1);

    dialogs->onModal(QStringLiteral("F_FiltroGlobal2"), [&](QDialog *d) {
        auto *f = static_cast<TF_FiltroGlobal2 *>(d);
        ASSERT_EQ(f->Q_Criterio->recordCount(), 1);
        // Trimmed so that padding in the stored value does not matter.
        EXPECT_EQ(f->Q_Criterio->fieldByName(QStringLiteral("valor1")).asString().trimmed(), QStringLiteral("A"));
        f->B_Cancela->click();
    });
    // Cancelling leaves both the kept criterion and the rows listed as they were.
    clica(&w, "B_Filtro");
    EXPECT_EQ(w.Q_Criterio_Filtro2->recordCount(), 1);
    EXPECT_EQ(codigos(w.MainTable), QList<int>({1, 3}));
}

// A criterion that lists rows only while it runs read-only under a time limit: every
// reopening of the filtered list (title click, refresh, another query given the
// text) must still run so, or the list comes back empty.
const QString SoGuardado = QStringLiteral("t_guardada()");

TEST_F(ListaTest, EveryReopeningOfAFilteredListRunsReadOnlyUnderTheTimeLimit)
{
    // The function answers true only inside a read-only transaction with a time limit set. An
    // opening without them raises no error; the criterion is simply false for each row, so the
    // list comes back empty.
    TestDatabase::instance().exec(QStringLiteral(
        "create or replace function t_guardada() returns boolean language sql stable as $$ select "
        "current_setting('transaction_read_only') = 'on' and current_setting('statement_timeout') <> '0' $$"));
    TF_Registro w;
    w.show();
    dialogs->onModal(QStringLiteral("F_FiltroGlobal"), [&](QDialog *d) {
        auto *f = static_cast<TF_FiltroGlobal *>(d);
        f->MemoWhere->setPlainText(QStringLiteral("codigo > 1 and ") + SoGuardado);
        f->B_OK->click();
    });
    clica(&w, "B_Filtro");
    Query *q = w.Q_Registro;
    ASSERT_EQ(codigos(q), QList<int>({2, 3}));
    w.OnCliqueTitulo(w.DBGrid1, 0);
    EXPECT_EQ(codigos(q), QList<int>({2, 3})) << "title click";
    w.OnCliqueTitulo(w.DBGrid1, 0);
    EXPECT_EQ(codigos(q), QList<int>({3, 2})) << "second title click";
    q->refresh();
    EXPECT_EQ(codigos(q), QList<int>({3, 2})) << "refresh";
    // Shares nothing with the window's query but the text, so the protection has to follow from
    // the statement itself and not from a setting on that query.
    Query copia;
    copia.setSql(q->sql());
    copia.open();
    EXPECT_EQ(codigos(&copia), QList<int>({3, 2})) << "another query with the same text";
    EXPECT_FALSE(db->inTransaction());

    // The second base: a typed list of values goes into the statement as typed.
    TF_Registro5 w5;
    w5.show();
    dialogs->onModal(QStringLiteral("F_FiltroGlobal2"), [&](QDialog *d) {
        Query *c = static_cast<TF_FiltroGlobal2 *>(d)->Q_Criterio;
        c->append();
        c->fieldByName(QStringLiteral("conector")).setValue(QStringLiteral("E"));
        c->fieldByName(QStringLiteral("campo")).setValue(QStringLiteral("codigo"));
        c->fieldByName(QStringLiteral("operador")).setValue(QStringLiteral("DENTRO"));
        // Under the limit the inner select returns 1, so the list shows the row with code 1.
        // Without it the select returns nothing and no code matches.
        c->fieldByName(QStringLiteral("valor1")).setValue(QStringLiteral("select 1 where ") + SoGuardado);
        c->post();
        static_cast<TF_FiltroGlobal2 *>(d)->B_OK->click();
    });
    clica(&w5, "B_Filtro");
    ASSERT_EQ(codigos(w5.MainTable), QList<int>({1}));
    clicaTitulo(w5.DBGrid1, 1);
    EXPECT_EQ(codigos(w5.MainTable), QList<int>({1})) << "title click";
    w5.CliqueTituloCxGrid(w5.DBGrid1, 0);
    EXPECT_EQ(codigos(w5.MainTable), QList<int>({1})) << "view title click";
    w5.MainTable->refresh();
    EXPECT_EQ(codigos(w5.MainTable), QList<int>({1})) << "refresh";
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(ListaTest, PrintAsksForTheListingOfTheGrid)
{
    std::vector<ListagemPedido> pedidos;
    // Collects the requests instead of producing a listing, in the order of the clicks.
    ListagemHook::setHandler([&](const ListagemPedido &p) { pedidos.push_back(p); });
    TF_Registro w;
    w.show();
    clica(&w, "B_Print");
    TF_Registro5 w5;
    w5.show();
    Translations::setLanguage(3);
    clica(&w5, "B_Print");
    // With no plain grid set, the print button falls back to the banded view; with neither set, it
    // makes no request.
    w5.Grid = nullptr;
    w5.cxGridBandTV = w5.DBGrid1;
    clica(&w5, "B_Print");
    w5.cxGridBandTV = nullptr;
    clica(&w5, "B_Print"); // nothing to print: nothing happens
    // Four clicks, three requests. The check comes first because the lines below index the vector.
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[0].titulo, QStringLiteral("Listagem Registro"));
    EXPECT_EQ(pedidos[0].grid, w.DBGrid1);
    EXPECT_EQ(pedidos[0].relatorio, ListagemPedido::Relatorio::Listagem);
    // Language 3 was chosen before this click, hence a title in English, unlike the first
    // window's.
    EXPECT_EQ(pedidos[1].titulo, QStringLiteral("ReportRegistro"));
    EXPECT_EQ(pedidos[1].relatorio, ListagemPedido::Relatorio::Listagem5);
    EXPECT_EQ(pedidos[2].origem, ListagemPedido::Origem::BandedView);
}

} // namespace
