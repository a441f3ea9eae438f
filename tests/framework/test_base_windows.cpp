// The plain window bases: their look, the Enter-key rule, Esc, OK/Cancel of the
// small dialog, and the consult window's title click; the SQL marker rules that
// every title click shares.
#include "C_Consult_Form5.h"
#include "C_Filter.h"
#include "C_Form5.h"
#include "C_Global_Form.h"
#include "DBGrid.h"
#include "Database.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "SqlMarkers.h"
#include "TestDatabase.h"
#include "ToolStrip.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Installs the scripted dialogs before a test opens its first window and checks them again at the
// end, so a test need not make that last check itself.
class BaseWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { dialogs = &ScriptedDialogs::install(); }
    void TearDown() override { dialogs->verifyAllConsumed(); }
    ScriptedDialogs *dialogs = nullptr;
};

// What a tool button must show. Both strings are compared exactly, so the caption includes the '&'
// that marks its shortcut letter.
struct Botao {
    const char *name;
    QString caption, hint;
};

// One window class and the look expected of it. cria returns a new window that the caller owns. An
// empty titulo skips the title check. tamanhoBotao is read only while going through botoes, so
// rows without buttons can leave it unset.
struct Aparencia {
    const char *janela;
    std::function<BaseWindow *()> cria;
    QString titulo;
    QSize tamanhoBotao;
    std::vector<Botao> botoes;
    std::vector<const char *> outros; // further named parts
};

// Runs one table of expectations over six window classes, then checks two things the table cannot
// express: a button that outgrows the standard width, and the consult window's hidden button and
// maximize box.
TEST_F(BaseWindowsTest, EveryBaseHasTheToolStripAndItsButtons)
{
    const QString semTitulo = QStringLiteral("<Inserir um Título>");
    const std::vector<Aparencia> casos = {
        {"TF_Global_Form", [] { return new TF_Global_Form; }, semTitulo, {}, {}, {}},
        {"TF_Single_Form",
         [] { return new TF_Single_Form; },
         semTitulo,
         {70, 26},
         {{"B_Sair", "&Sair", ""}},
         {"PopupMenu3"}},
        {"TF_Global_Form5", [] { return new TF_Global_Form5; }, semTitulo, {}, {}, {"Panel_Separator_1"}},
        {"TF_Single_Form5",
         [] { return new TF_Single_Form5; },
         semTitulo,
         {70, 26},
         {{"B_Sair", "&Sair", "Fechar a tela"}},
         {"PopupMenu3", "Panel_Separator_1"}},
        {"TF_Consult_Form5",
         [] { return new TF_Consult_Form5; },
         semTitulo,
         {70, 26},
         {{"B_Sair", "&Sair", "Fechar a tela"},
          {"B_Localiza", "&Localizar", "Localiza um registro"},
          {"b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado"},
          {"b_imprime", "&Imprime", "Imprimir os dados da consulta"},
          {"b_grafico", "&Gráfico", "Exibir o gráfico da consulta"}},
         {"PrintDialog1"}},
        {"TFilter", [] { return new TFilter; }, {}, {67, 25}, {{"B_OK", "&OK", ""}, {"B_Cancela", "&Cancela", ""}}, {}},
    };
    for (const Aparencia &c : casos) {
        SCOPED_TRACE(c.janela);
        std::unique_ptr<BaseWindow> w(c.cria());
        if (!c.titulo.isEmpty()) {
            EXPECT_EQ(w->windowTitle(), c.titulo);
        }
        // The search is by type and name, so a part that exists but is not a QFrame counts as
        // missing too.
        for (const char *parte : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1"})
            EXPECT_NE(w->findChild<QFrame *>(QLatin1String(parte)), nullptr) << parte;
        auto *painel = w->findChild<QFrame *>(QStringLiteral("Panel_ToolBar"));
        EXPECT_EQ(painel->palette().color(QPalette::Window), QColor(Qt::white));
        for (const Botao &b : c.botoes) {
            auto *tb = w->findChild<QToolButton *>(QLatin1String(b.name));
            // Stops the test here, because the lines that follow use the pointer.
            ASSERT_NE(tb, nullptr) << b.name;
            EXPECT_EQ(tb->text(), b.caption);
            EXPECT_EQ(tb->toolTip(), b.hint);
            EXPECT_TRUE(tb->autoRaise()) << "flat";
            // The width is only a lower limit, which leaves room for longer captions, while equal
            // minimum and maximum heights fix the height: 26 for most strips, 25 for TFilter.
            EXPECT_EQ(tb->minimumWidth(), c.tamanhoBotao.width());
            EXPECT_EQ(tb->minimumHeight(), c.tamanhoBotao.height());
            EXPECT_EQ(tb->maximumHeight(), c.tamanhoBotao.height());
        }
        // Searched as QObject because the table gives only names, and these parts are of different
        // kinds, not all of them frames.
        for (const char *parte : c.outros)
            EXPECT_NE(w->findChild<QObject *>(QLatin1String(parte)), nullptr) << parte;
    }

    // A caption longer than the strip's width widens its button instead of being cut.
    TF_Single_Form5 w;
    QToolButton *longo = w.toolStrip().addButton(QStringLiteral("B_Longo"), QStringLiteral("&Pré-Encerramento"));
    w.show();
    // Lets the layout run before widths and positions are read.
    QApplication::processEvents();
    EXPECT_EQ(w.B_Sair->width(), 70);
    EXPECT_GE(longo->width(), longo->sizeHint().width());
    EXPECT_GT(longo->width(), 70);
    // QRect::right() is left + width - 1, so touching buttons pass: one at 0 with width 100 ends
    // at 99 and the next may start at 100. It also requires the added button to stand to the left
    // of B_Sair.
    EXPECT_LE(longo->geometry().right(), w.B_Sair->geometry().left()) << "buttons do not overlap";
    TF_Consult_Form5 consulta;
    // This window has not been shown, so isVisible() would be false for all its buttons;
    // isHidden() is true only for one that was hidden itself.
    EXPECT_TRUE(consulta.findChild<QToolButton *>(QStringLiteral("b_grafico"))->isHidden());
    EXPECT_TRUE(consulta.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// A window with an edit, a memo, a grid of three columns and a last edit, in that tab order.
struct Campos {
    QLineEdit *edit;
    QPlainTextEdit *memo;
    TDBGrid *grid;
    QLineEdit *ultimo;
};

// Qt's default tab order is the order of creation, so the order of the constructors here decides
// where Enter leads: edit, memo, grid, last edit. The controls are children of the window's client
// area, and the returned pointers are valid only while that window lives.
Campos poeCampos(BaseWindow *w, Query *q)
{
    Campos c;
    c.edit = new QLineEdit(w->clientArea());
    c.edit->setObjectName(QStringLiteral("Edit1"));
    c.memo = new QPlainTextEdit(w->clientArea());
    c.memo->setObjectName(QStringLiteral("Memo1"));
    c.grid = new TDBGrid(w->clientArea(), QStringLiteral("DBGrid1"));
    c.grid->setQuery(q);
    c.ultimo = new QLineEdit(w->clientArea());
    c.ultimo->setObjectName(QStringLiteral("Edit2"));
    for (QWidget *x : {static_cast<QWidget *>(c.edit), static_cast<QWidget *>(c.memo), static_cast<QWidget *>(c.grid),
                       static_cast<QWidget *>(c.ultimo)})
        w->clientLayout()->addWidget(x);
    return c;
}

// Adds a database and an open query of two rows and three columns, so that the grid has a last
// column to leave and a first one to return to.
class EnterTest : public BaseWindowsTest {
protected:
    void SetUp() override
    {
        BaseWindowsTest::SetUp();
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        q = std::make_unique<Query>();
        q->setSqlText(QStringLiteral("select 1 as a, 2 as b, 3 as c union all select 4, 5, 6"));
        q->open();
    }
    void TearDown() override
    {
        // Undone in reverse order: the query before the database, the database before its
        // connection, and the base check last.
        q.reset();
        db.reset();
        PQfinish(m_conn);
        BaseWindowsTest::TearDown();
    }
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
    PGconn *m_conn = nullptr;
};

// Where the focus is when Enter is pressed; the grid case starts on its last column.
enum class Foco { Edit, Memo, GridUltimaColuna };
// What Enter must do: move to the next control, add a line to the memo, take the grid back to its
// first column, or leave the focus where it was.
enum class Efeito { ProximoControle, FicaNoMemo, GridVoltaAPrimeiraColuna, Nada };

// Pins down how the window kinds differ. From an edit, Enter moves on in all of them but
// TF_Global_Form, where nothing happens. In a memo, TF_Single_Form moves on as well, while
// TF_Single_Form5 and TFilter let the memo take the key as a new line. In the grid, both single
// forms go from the last column to the first.
TEST_F(EnterTest, EnterRuleByWindowKindAndFocusedControl)
{
    struct Caso {
        const char *janela;
        std::function<BaseWindow *()> cria;
        Foco foco;
        Efeito efeito;
    };
    auto single = [] { return static_cast<BaseWindow *>(new TF_Single_Form); };
    auto single5 = [] { return static_cast<BaseWindow *>(new TF_Single_Form5); };
    auto filtro = [] { return static_cast<BaseWindow *>(new TFilter); };
    auto global = [] { return static_cast<BaseWindow *>(new TF_Global_Form); };
    const std::vector<Caso> casos = {
        {"TF_Single_Form", single, Foco::Edit, Efeito::ProximoControle},
        {"TF_Single_Form", single, Foco::Memo, Efeito::ProximoControle},
        {"TF_Single_Form", single, Foco::GridUltimaColuna, Efeito::GridVoltaAPrimeiraColuna},
        {"TF_Single_Form5", single5, Foco::Edit, Efeito::ProximoControle},
        {"TF_Single_Form5", single5, Foco::Memo, Efeito::FicaNoMemo},
        {"TF_Single_Form5", single5, Foco::GridUltimaColuna, Efeito::GridVoltaAPrimeiraColuna},
        {"TFilter", filtro, Foco::Edit, Efeito::ProximoControle},
        {"TFilter", filtro, Foco::Memo, Efeito::FicaNoMemo},
        {"TF_Global_Form", global, Foco::Edit, Efeito::Nada},
    };
    for (const Caso &c : casos) {
        // The number in the trace is the enumerator: 0 for the edit, 1 for the memo, 2 for the
        // grid.
        SCOPED_TRACE(std::string(c.janela) + " foco " + std::to_string(int(c.foco)));
        std::unique_ptr<BaseWindow> w(c.cria());
        Campos campos = poeCampos(w.get(), q.get());
        w->show();
        // Qt gives keyboard focus only within the active window; without this, focusWidget() might
        // not be the control under test and the checks would say nothing about Enter.
        QApplication::setActiveWindow(w.get());
        QWidget *alvo = c.foco == Foco::Edit ? static_cast<QWidget *>(campos.edit)
                        : c.foco == Foco::Memo ? static_cast<QWidget *>(campos.memo)
                                               : static_cast<QWidget *>(campos.grid);
        alvo->setFocus(Qt::TabFocusReason);
        // Columns count from 0, so 2 is the last of three. Had the grid started on column 0, the
        // final check would hold even if Enter did nothing.
        if (c.foco == Foco::GridUltimaColuna)
            campos.grid->setSelectedColumn(2);
        QTest::keyClick(alvo, Qt::Key_Return);
        switch (c.efeito) {
        case Efeito::ProximoControle:
            EXPECT_EQ(QApplication::focusWidget(),
                      c.foco == Foco::Edit ? static_cast<QWidget *>(campos.memo) : static_cast<QWidget *>(campos.grid));
            // The memo must still be empty: Enter moved the focus without also adding a line,
            // either to the memo it left or to the one it reached.
            EXPECT_EQ(campos.memo->toPlainText(), QString());
            break;
        case Efeito::FicaNoMemo:
            EXPECT_EQ(QApplication::focusWidget(), campos.memo);
            EXPECT_EQ(campos.memo->toPlainText(), QStringLiteral("\n"));
            break;
        case Efeito::GridVoltaAPrimeiraColuna:
            EXPECT_EQ(QApplication::focusWidget(), campos.grid);
            EXPECT_EQ(campos.grid->selectedColumn(), 0);
            break;
        case Efeito::Nada:
            EXPECT_EQ(QApplication::focusWidget(), alvo);
            break;
        }
        w->hide();
    }
}

// Checks that Esc goes through the Sair1 menu action, for both generations of the single form. A
// QDialog closing on Esc by itself would also return Rejected, so the count of one trigger is what
// tells the two paths apart.
TEST_F(BaseWindowsTest, EscClosesSimpleWindowsThroughTheirMenu)
{
    for (int geracao : {1, 5}) {
        SCOPED_TRACE(geracao);
        std::unique_ptr<BaseWindow> w;
        if (geracao == 1)
            w.reset(new TF_Single_Form);
        else
            w.reset(new TF_Single_Form5);
        // The script is looked up by object name, so the name must be set before ShowModal().
        w->setObjectName(QStringLiteral("F_Teste"));
        auto *edit = new QLineEdit(w->clientArea());
        w->clientLayout()->addWidget(edit);
        int saidas = 0;
        QObject::connect(w->findChild<QAction *>(QStringLiteral("Sair1")), &QAction::triggered, [&] { ++saidas; });
        // Registered beforehand because ShowModal() does not return until the window closes. The
        // lambda refers to edit and to the locals of this turn, which outlive that call.
        dialogs->onModal(QStringLiteral("F_Teste"), [&](QDialog *d) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
        EXPECT_EQ(w->ShowModal(), QDialog::Rejected);
        EXPECT_EQ(saidas, 1);
    }
}

// Read-only text fields show the window's background, editable ones the entry
// white, whoever set the state and whenever: before the window shows or after.
TEST_F(BaseWindowsTest, ReadOnlyFieldsHaveTheReadOnlyLook)
{
    TF_Single_Form w;
    auto *descricao = new QLineEdit(w.clientArea());
    descricao->setReadOnly(true);
    auto *codigo = new QLineEdit(w.clientArea());
    auto *memo = new QPlainTextEdit(w.clientArea());
    memo->setReadOnly(true);
    for (QWidget *c : std::initializer_list<QWidget *>{descricao, codigo, memo})
        w.clientLayout()->addWidget(c);
    // Judges the look by comparing two colours of the field itself, so no fixed colour is assumed.
    const auto leitura = [](const QWidget *c) {
        return c->palette().color(QPalette::Base) == c->palette().color(QPalette::Window);
    };
    const QColor branco = codigo->palette().color(QPalette::Base);
    // If the style used one colour for both, leitura would be true for editable fields as well and
    // the checks below would prove nothing.
    ASSERT_NE(branco, codigo->palette().color(QPalette::Window)) << "the style draws entries on the window colour";
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(leitura(descricao));
    EXPECT_TRUE(leitura(memo));
    EXPECT_FALSE(leitura(codigo));

    // Turns all three fields round after the window is on screen, where a look applied only on
    // showing would be out of date.
    codigo->setReadOnly(true);
    descricao->setReadOnly(false);
    memo->setReadOnly(false);
    EXPECT_TRUE(leitura(codigo));
    EXPECT_FALSE(leitura(descricao));
    // Stronger than the line above: the field must get back the exact entry colour, not just one
    // that differs from the window.
    EXPECT_EQ(descricao->palette().color(QPalette::Base), branco);
    EXPECT_FALSE(leitura(memo));
    w.close();
}

TEST_F(BaseWindowsTest, FilterDialogTellsOkFromCancel)
{
    for (const char *botao : {"B_OK", "B_Cancela"}) {
        // A new dialog for each button, so the second result cannot be left over from the first.
        TFilter f;
        f.setObjectName(QStringLiteral("F_Teste_Filtro"));
        dialogs->onModal(QStringLiteral("F_Teste_Filtro"),
                         [&](QDialog *d) { d->findChild<QToolButton *>(QLatin1String(botao))->click(); });
        EXPECT_EQ(f.ShowModal(), QString(botao) == "B_OK" ? QDialog::Accepted : QDialog::Rejected) << botao;
    }
}

// ---- SQL markers ----

TEST(SqlMarkers, LastMarkerLineIgnoresTheFirstLine)
{
    const QStringList l{QStringLiteral("/* Clausula ORDER BY */ select 1"), QStringLiteral("from x"),
                        QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("order by 1"),
                        QStringLiteral("/* Clausula ORDER BY */")};
    EXPECT_EQ(SqlMarkers::lastMarkerLine(l, SqlMarkers::OrderBy), 4);
    EXPECT_EQ(SqlMarkers::lastMarkerLine(l.mid(0, 2), SqlMarkers::OrderBy), -1);
    EXPECT_EQ(SqlMarkers::lastMarkerLine(l, SqlMarkers::Where), -1);
}

// In each case the result ends with the order marker and the new line. The first and last cases
// give the same list, so neither the old ordering nor the text after it leaves a trace.
TEST(SqlMarkers, OrderByLines)
{
    struct Caso {
        QStringList antes;
        QStringList depois;
    };
    const QString w = SqlMarkers::Where, o = SqlMarkers::OrderBy;
    const QString linha = QStringLiteral("ORDER BY \"B\"");
    const std::vector<Caso> casos = {
        // no markers: WHERE marker, ORDER BY marker and the line appended
        {{"select a, b from t"}, {"select a, b from t", w, o, linha}},
        // a WHERE marker with a condition: kept, no second one
        {{"select a, b from t", w, "where a = 1"}, {"select a, b from t", w, "where a = 1", o, linha}},
        // an earlier ordering is replaced, from its marker to the end
        {{"select a, b from t", w, o, "ORDER BY \"A\"", "-- resto"}, {"select a, b from t", w, o, linha}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(SqlMarkers::replaceOrderLines(c.antes, linha), c.depois) << c.antes.join(" | ").toStdString();
}

// Feeds each result back in as the next input. Only the text passes from turn to turn, so the
// direction is read from the SQL itself: no order gives ASC, ASC gives DESC, DESC gives ASC. The
// base select must be wrapped just once, however many turns are made.
TEST(SqlMarkers, OrderByTextTogglesAndWrapsOnce)
{
    const QString base = QStringLiteral("select a, b from t");
    QString sql = base;
    const std::vector<QString> esperado = {
        QStringLiteral("ORDER BY \"B\" ASC /* ORDER ASC */"), QStringLiteral("ORDER BY \"B\" DESC /* ORDER DESC */"),
        QStringLiteral("ORDER BY \"B\" ASC /* ORDER ASC */")};
    for (const QString &e : esperado) {
        const QStringList linhas = SqlMarkers::replaceOrderText(sql, QStringLiteral("B"), true);
        EXPECT_EQ(linhas.last(), e);
        // The marker stands directly above its ORDER BY line.
        EXPECT_EQ(linhas.at(linhas.size() - 2), SqlMarkers::OrderBy);
        sql = linhas.join('\n');
        EXPECT_EQ(sql.count(QStringLiteral("SELECT * FROM (")), 1);
        EXPECT_EQ(sql.count(SqlMarkers::OrderBy), 1);
    }
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT * FROM (") + base + QStringLiteral(") X")));
    // another column starts ascending
    EXPECT_EQ(SqlMarkers::replaceOrderText(sql, QStringLiteral("A"), true).last(),
              QStringLiteral("ORDER BY \"A\" ASC /* ORDER ASC */"));
    // without toggling there is no direction
    EXPECT_EQ(SqlMarkers::replaceOrderText(sql, QStringLiteral("A"), false).last(), QStringLiteral("ORDER BY \"A\""));
}

// Clicks the titles of columns 1, 0 and 1 again and checks that each click replaces the previous
// ordering and reopens the query. It uses EnterTest for its attached database, not for the Enter
// rule.
TEST_F(EnterTest, ConsultWindowOrdersByClickedTitle)
{
    TF_Consult_Form5 w;
    Query *consulta = new Query(&w, QStringLiteral("Q_Consulta"));
    // The two columns sort differently, so the first row shows which order is in force: by l it is
    // (2, 'a') with n = 2, by n it is (1, 'b') with n = 1.
    consulta->setSqlText(QStringLiteral("select * from (values (1, 'b'), (2, 'a'), (3, 'c')) v(n, l)"));
    consulta->open();
    auto *grid = new TDBGrid(w.clientArea(), QStringLiteral("DBGrid1"));
    grid->setQuery(consulta);
    w.clientLayout()->addWidget(grid);
    w.LigaGrid(grid);
    w.show();
    for (int coluna : {1, 0, 1}) {
        // Emits the header's signal directly, which stands for a click on the title without
        // needing mouse positions.
        grid->horizontalHeader()->sectionClicked(coluna);
        const QStringList sql = consulta->sql();
        EXPECT_EQ(sql.count(SqlMarkers::OrderBy), 1);
        EXPECT_EQ(std::count_if(sql.begin(), sql.end(), [](const QString &l) { return l.startsWith(QStringLiteral("ORDER BY ")); }), 1);
        EXPECT_EQ(sql.last(), QStringLiteral("ORDER BY \"%1\"").arg(coluna == 1 ? "l" : "n"));
        EXPECT_TRUE(consulta->active());
        EXPECT_EQ(consulta->fieldByName(QStringLiteral("n")).asInteger(), coluna == 1 ? 2 : 1);
    }
    // overrideCursor() is null when no override is left, so a wait cursor set during the
    // reordering must have been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
