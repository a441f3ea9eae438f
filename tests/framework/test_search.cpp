// The three shared search dialogs and the title-click ordering of plain grids.
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "DBGrid.h"
#include "Guard.h"
#include "SearchFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives each search dialog from inside its own modal run: a handler given to onModal first works
// the widgets by object name, then Open starts the dialog and its return value shows which row was
// chosen. The dialogs and the handlers share one Query, so the tests read rows and statement text
// straight from it. The ordering tests call OrdenaConsulta on a grid bound to an open query and
// compare the rewritten SQL as well as the order of the rows. Expected names and codes depend on
// the five fd_func rows of the fixture.
const QString Funcionarios = QStringLiteral("select codigo \"Código\", nome \"Nome\", salario \"Salário\" from fd_func");

// Widgets are looked up by object name and used without a null check, so renaming one in a dialog
// crashes the test instead of failing an expectation.
class Search : public SearchFixture {
protected:
    // Types the word and runs the search the way the user does.
    static void pesquisa(QDialog *w, const QString &palavra, const char *botao)
    {
        auto *word = w->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        // The text has to go in before the click: the second and fifth dialogs keep their search
        // button disabled while there is no word, and Qt's click() does nothing on a disabled
        // button.
        word->setText(palavra);
        w->findChild<QPushButton *>(QLatin1String(botao))->click();
    }
    static Query *consulta(QDialog *w) { return w->findChild<Query *>(QStringLiteral("Query")); }
};

// ---------------------------------------------------------------- first dialog

class PesquisaGlobal : public Search {
protected:
    // Leaves a dialog ready to open with a statement that names :wordsearch, the parameter the
    // typed word ends up in. The second SQL piece starts with a blank so that it cannot run into
    // the table name, and "order by codigo" fixes the row order the tests compare with.
    void SetUp() override
    {
        Search::SetUp();
        dlg = std::make_unique<TF_PesquisaGlobal>();
        dlg->Query->clearSql();
        dlg->Query->addSql(QStringLiteral("select nome \"Nome\", codigo \"Código\", setor \"Setor\" from fd_func"));
        dlg->Query->addSql(QStringLiteral(" where upper(nome) like :wordsearch order by codigo"));
        // Columns count from 1, so 2 is "Código": with JOÃO PEREIRA current, Open returns 3.
        dlg->ResultField = 2;
        dlg->WordSearch = true;
    }
    std::unique_ptr<TF_PesquisaGlobal> dlg;
};

// One handler runs all the searches in a single opening, so every case also shows that the word
// before it no longer filters. The row left by the last search is the one OK returns.
TEST_F(PesquisaGlobal, WordNarrowsByPositionAndOkReturnsTheColumnAndEveryValue)
{
    EXPECT_EQ(dlg->objectName(), QStringLiteral("F_PesquisaGlobal"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pesquisa "));
    s->onModal("F_PesquisaGlobal", [&](QDialog *w) {
        Query *q = consulta(w);
        EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
        EXPECT_TRUE(w->findChild<QAction *>(QStringLiteral("Pesquisa1"))->isEnabled());
        EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("B_Tabela"))->isVisible());
        EXPECT_EQ(q->recordCount(), 5); // an empty word shows every row

        struct Caso {
            const char *radio;
            QString palavra;
            QStringList nomes;
        };
        // The radio buttons choose where the word must stand: 1 anywhere, 2 at the start, 3 at the
        // end. So "silva" finds JOSÉ DA SILVA with the first and nothing with the second. Lower
        // case, blanks around the word and an apostrophe inside it must not spoil the match, and
        // an empty word brings all five rows back.
        const QList<Caso> casos = {
            {"RadioButton1", QStringLiteral("silva"), {QStringLiteral("JOSÉ DA SILVA")}},
            {"RadioButton1", QStringLiteral(" conceição "), {QStringLiteral("ANA CONCEIÇÃO")}},
            {"RadioButton1", QStringLiteral("d'ávila"), {QStringLiteral("MARIA D'ÁVILA")}},
            {"RadioButton2", QStringLiteral("jo"), {QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("JOÃO PEREIRA")}},
            {"RadioButton2", QStringLiteral("silva"), {}},
            {"RadioButton3", QStringLiteral("santos"), {QStringLiteral("PEDRO SANTOS")}},
            {"RadioButton1", QString(), {QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("MARIA D'ÁVILA"),
                                         QStringLiteral("JOÃO PEREIRA"), QStringLiteral("ANA CONCEIÇÃO"),
                                         QStringLiteral("PEDRO SANTOS")}},
        };
        for (const Caso &c : casos) {
            w->findChild<QRadioButton *>(QLatin1String(c.radio))->setChecked(true);
            pesquisa(w, c.palavra, "B_Pesquisa");
            EXPECT_EQ(column(*q, QStringLiteral("Nome")), c.nomes) << c.radio << " " << c.palavra.toStdString();
        }
        // Enter in the word field runs the search too.
        w->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->setChecked(true);
        auto *word = w->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        word->setFocus();
        word->setText(QStringLiteral("pereira"));
        QTest::keyClick(word, Qt::Key_Return);
        EXPECT_EQ(column(*q, QStringLiteral("Nome")), QStringList{QStringLiteral("JOÃO PEREIRA")});
        w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    // The search for "pereira" left one row, so OK takes code 3 from it. The query is closed by
    // then, and the checks on Results show that the values outlive it: three columns, read from 1,
    // with the name first and the sector third.
    EXPECT_EQ(dlg->Open(), Value(3));
    EXPECT_FALSE(dlg->Query->active());
    ASSERT_EQ(dlg->Results.size(), 3);
    EXPECT_EQ(dlg->GetResults(1).toString(), QStringLiteral("JOÃO PEREIRA"));
    EXPECT_EQ(dlg->GetResults(3).toString(), QStringLiteral("Mecânica"));

    // Cancel, Esc or closing: null, and the last chosen row is kept.
    for (int i = 0; i < 3; ++i) {
        // The handler is set anew in each round because every Open runs the dialog again; i picks
        // the way out.
        s->onModal("F_PesquisaGlobal", [i](QDialog *w) {
            if (i == 0)
                w->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
            else if (i == 1)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->close();
        });
        EXPECT_TRUE(dlg->Open().isNull()) << i;
    }
    EXPECT_EQ(dlg->GetResults(1).toString(), QStringLiteral("JOÃO PEREIRA"));
}

TEST_F(PesquisaGlobal, WithoutWordPanelAndWithTheCallersOwnParameter)
{
    dlg->WordSearch = false;
    dlg->Query->clearSql();
    dlg->Query->addSql(QStringLiteral("select nome, codigo from fd_func where setor = :setor order by codigo"));
    // The parameter is set after the new text is in place, since :setor appears only in that
    // statement. Opening must keep the caller's value: it leaves the rows with codes 1 and 4.
    dlg->Query->paramByName(QStringLiteral("setor")).setAsString(QStringLiteral("Manutenção"));
    s->onModal("F_PesquisaGlobal", [&](QDialog *w) {
        EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
        EXPECT_FALSE(w->findChild<QAction *>(QStringLiteral("Pesquisa1"))->isEnabled());
        Query *q = consulta(w);
        EXPECT_EQ(column(*q, QStringLiteral("nome")),
                  (QStringList{QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("ANA CONCEIÇÃO")}));
        // Emitting doubleClicked does not move the current row as a real mouse press would, so the
        // query is put on its last row first. That is row 1 counting from 0, ANA CONCEIÇÃO, whose
        // code 4 Open returns.
        q->last();
        // Double click on a row is OK.
        auto *grid = w->findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
        emit grid->doubleClicked(grid->model()->index(1, 0));
    });
    EXPECT_EQ(dlg->Open(), Value(4));
}

// ---------------------------------------------------------------- second and fifth dialogs

TEST_F(Search, SecondDialogDefaultsWordSearchReplacesTheConditionAndQuotesTheWord)
{
    TF_PesquisaGlobal2 dlg;
    s->onModal("F_PesquisaGlobal2", [&](QDialog *w) {
        auto *campos = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        auto *ops = w->findChild<QComboBox *>(QStringLiteral("ComboBox2"));
        auto *pesquisar = w->findChild<QPushButton *>(QStringLiteral("B_Pesquisa"));
        EXPECT_EQ(campos->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(ops->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(ops->count(), 9);
        EXPECT_FALSE(pesquisar->isEnabled()); // no word yet
        Query *q = consulta(w);
        EXPECT_EQ(q->recordCount(), 5);

        pesquisa(w, QStringLiteral("silva"), "B_Pesquisa");
        EXPECT_EQ(column(*q, QStringLiteral("Nome")), QStringList{QStringLiteral("JOSÉ DA SILVA")});
        // A second search replaces the first condition.
        pesquisa(w, QStringLiteral("pereira"), "B_Pesquisa");
        EXPECT_EQ(column(*q, QStringLiteral("Nome")), QStringList{QStringLiteral("JOÃO PEREIRA")});
        const QStringList sql = q->sql();
        // Two searches have run by now. A condition added instead of replaced would show up as a
        // second WHERE line or a second marker comment.
        EXPECT_EQ(std::count_if(sql.begin(), sql.end(),
                                [](const QString &l) { return l.startsWith(QStringLiteral("WHERE ")); }),
                  1);
        EXPECT_EQ(q->sql().filter(QStringLiteral("/* Clausula WHERE */")).size(), 1);

        struct Caso {
            const char *caso;
            QString campo, operador, palavra;
            QStringList nomes;
        };
        // RadioMaiuscula and RadioMinuscula ignore case, while RadioIdentico compares as typed, so
        // "silva" misses the upper-case names. "Contendo" must also work on a numeric column. In
        // the last case the quotes have to stay part of the value: if they ended the literal, the
        // "or" would let all five rows through.
        const QList<Caso> casos = {
            {"RadioMaiuscula", "Nome", "Contendo", "d'ávila", {"MARIA D'ÁVILA"}},
            {"RadioMaiuscula", "Nome", "Iniciado", "jo", {"JOSÉ DA SILVA", "JOÃO PEREIRA"}},
            {"RadioMaiuscula", "Nome", "Finalizado", "santos", {"PEDRO SANTOS"}},
            {"RadioMinuscula", "Nome", "Contendo", "CONCEIÇÃO", {"ANA CONCEIÇÃO"}},
            {"RadioIdentico", "Nome", "Contendo", "silva", {}},
            {"RadioIdentico", "Código", "=", "3", {"JOÃO PEREIRA"}},
            {"RadioIdentico", "Salário", ">=", "4200.50", {"MARIA D'ÁVILA", "ANA CONCEIÇÃO"}},
            {"RadioMaiuscula", "Código", "Contendo", "5", {"PEDRO SANTOS"}},
            {"RadioIdentico", "Nome", "=", "x' or '1'='1", {}},
        };
        for (const Caso &c : casos) {
            w->findChild<QRadioButton *>(QLatin1String(c.caso))->setChecked(true);
            campos->setCurrentText(c.campo);
            ops->setCurrentText(c.operador);
            pesquisa(w, c.palavra, "B_Pesquisa");
            QStringList nomes = column(*q, QStringLiteral("Nome"));
            // Funcionarios has no "order by", so the server may return rows in any order; both
            // lists are sorted before they are compared.
            nomes.sort();
            QStringList esperados = c.nomes;
            esperados.sort();
            EXPECT_EQ(nomes, esperados) << c.caso << " " << c.operador.toStdString() << " " << c.palavra.toStdString();
        }
        // A title click orders by the column, always ascending.
        auto *grid = w->findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
        w->findChild<QRadioButton *>(QStringLiteral("RadioMaiuscula"))->setChecked(true);
        campos->setCurrentText(QStringLiteral("Nome"));
        ops->setCurrentText(QStringLiteral("Contendo"));
        // Every one of the five names contains an A, so this search leaves all rows for the
        // ordering check.
        pesquisa(w, QStringLiteral("a"), "B_Pesquisa");
        ASSERT_EQ(q->recordCount(), 5);
        for (int i = 0; i < 2; ++i) {
            // Column 2 counts from 0 and is the salary. The second click must give the same
            // statement as the first, unlike OrdenaConsulta, which turns the direction round.
            emit grid->titleClicked(2, QStringLiteral("Salário"));
            EXPECT_EQ(q->sql().last(), QStringLiteral("ORDER BY \"Salário\""));
            EXPECT_EQ(column(*q, QStringLiteral("Código")).value(0), QStringLiteral("5"));
        }
        // Row 4 counts from 0, so this is the last of the five, the highest salary. It belongs to
        // code 4, the value Open returns below.
        q->setCurrentRow(4);
        // Enter in the grid is OK.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.Open(Funcionarios, 1, 2, 1, pgWordSearch), Value(4));
    EXPECT_FALSE(dlg.Query->active());

    s->onModal("F_PesquisaGlobal2", [&](QDialog *w) {
        EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
        EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("B_Pesquisa"))->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
    });
    EXPECT_TRUE(dlg.Open(Funcionarios, 1, 2, 1, pgSingle).isNull());
}

TEST_F(Search, SecondDialogInvalidSearchReportsAndStaysOpen)
{
    TF_PesquisaGlobal2 dlg;
    Guard::setHandler({});
    // The user's select is wrapped as a subquery X because SQL does not let a where clause use an
    // alias of its own select list, and the dialog knows the columns only by aliases such as
    // "Salário". Comparing that numeric column with 'abc' makes the server fail.
    const QString esperado =
        serverError(QStringLiteral("select * from (") + Funcionarios + QStringLiteral(") X where \"Salário\" = 'abc'"));
    s->expectMessage(Dialogs::Kind::Error, esperado, Dialogs::Ok);
    s->onModal("F_PesquisaGlobal2", [&](QDialog *w) {
        w->findChild<QRadioButton *>(QStringLiteral("RadioIdentico"))->setChecked(true);
        w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("Salário"));
        w->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("="));
        pesquisa(w, QStringLiteral("abc"), "B_Pesquisa");
        EXPECT_TRUE(w->isVisible());
        w->reject();
    });
    EXPECT_TRUE(dlg.Open(Funcionarios, 1, 2, 1, pgWordSearch).isNull());
}

TEST_F(Search, FifthDialogOrdersChoosesASingleMatchAndHidesTheRowId)
{
    TF_PesquisaGlobal5 dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("F_PesquisaGlobal5"));
    // ctid is PostgreSQL's physical row address, and here it takes the place of a ROWID column.
    // The limit on codigo leaves four rows, without PEDRO SANTOS.
    const QString comRowId =
        QStringLiteral("select ctid::text \"ROWID\", codigo \"Código\", nome \"Nome\" from fd_func where codigo < 5");

    // Several matches: first row, dialog stays; one match: OK at once.
    s->onModal("F_PesquisaGlobal5", [&](QDialog *w) {
        auto *campos = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        auto *localizar = w->findChild<QPushButton *>(QStringLiteral("B_Localiza"));
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("Iniciado"));
        EXPECT_EQ(campos->findText(QStringLiteral("ROWID")), -1);
        EXPECT_EQ(campos->currentText(), QStringLiteral("Nome")); // the third column, after ROWID went
        auto *grid = w->findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
        EXPECT_EQ(grid->columnOfField(QStringLiteral("ROWID")), -1);
        EXPECT_EQ(grid->gridModel()->columnCount(), 2);
        Query *q = consulta(w);
        EXPECT_EQ(column(*q, QStringLiteral("Nome")).value(0), QStringLiteral("ANA CONCEIÇÃO")); // OrderField
        EXPECT_FALSE(localizar->isEnabled());

        // Two names start with "jo", so the dialog stays open on the first. Closing by itself
        // needs exactly one match: the next search finds none and stays open too, and only the
        // "Contendo" search, with one row, ends it.
        pesquisa(w, QStringLiteral("jo"), "B_Localiza");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(q->recordCount(), 2);
        EXPECT_EQ(q->recNo(), 1);
        pesquisa(w, QStringLiteral("pereira"), "B_Localiza"); // Iniciado: nothing
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(q->recordCount(), 0);
        w->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("Contendo"));
        pesquisa(w, QStringLiteral("pereira"), "B_Localiza");
        EXPECT_FALSE(w->isVisible());
    });
    // Column numbers still count the hidden ROWID: 2 is "Código" and 3 is "Nome". The fourth
    // argument chooses the starting operator, 1 for "Iniciado" here and 3 for "Contendo" in the
    // next call. The blanks around the order field must be ignored.
    EXPECT_EQ(dlg.Open(comRowId, 2, 3, 1, pgWordSearch, QStringLiteral(" Nome ")), Value(3));

    s->onModal("F_PesquisaGlobal5", [&](QDialog *w) {
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Nome"));
        pesquisa(w, QStringLiteral("d'ávila"), "B_Localiza");
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(dlg.Open(Funcionarios, 1, 2, 3, pgWordSearch), Value(2));
}

// ---------------------------------------------------------------- OrdenaConsulta

TEST_F(Search, OrdenaConsultaTogglesKeepsTheConditionAndParameters)
{
    Query q(nullptr, QStringLiteral("Q_Lista"));
    // The line breaks and the existing "order by codigo" are there on purpose: the rewrite has to
    // find the clauses across lines and replace the old ordering, not add a second one.
    q.setSqlText(QStringLiteral("select codigo, nome, salario from fd_func\nwhere salario > :minimo\norder by codigo\n"));
    q.paramByName(QStringLiteral("minimo")).setAsFloat(3000);
    q.open();
    TDBGrid grid(nullptr, QStringLiteral("grdLista"));
    grid.setQuery(&q);
    const int salario = grid.columnOfField(QStringLiteral("salario"));

    OrdenaConsulta(&grid, salario);
    EXPECT_EQ(q.sqlText(), QStringLiteral("select codigo, nome, salario from fd_func\n where salario > :minimo order by "
                                          "\"salario\" ASC /* ORDER ASC */"));
    // The limit of 3000 leaves codes 1, 2 and 4, in rising order of salary. Seeing just these
    // three also proves that the parameter was still bound when the new statement ran.
    EXPECT_EQ(column(q, QStringLiteral("codigo")), (QStringList{"1", "2", "4"}));
    OrdenaConsulta(&grid, salario);
    EXPECT_TRUE(q.sqlText().endsWith(QStringLiteral("order by \"salario\" DESC /* ORDER DESC */")));
    EXPECT_EQ(column(q, QStringLiteral("codigo")), (QStringList{"4", "2", "1"}));
    OrdenaConsulta(&grid, salario);
    EXPECT_TRUE(q.sqlText().endsWith(QStringLiteral("\"salario\" ASC /* ORDER ASC */")));
    EXPECT_EQ(q.sqlText().count(QStringLiteral("where")), 1);
    EXPECT_EQ(q.paramByName(QStringLiteral("minimo")).value().toDouble(), 3000.0);

    // Another column starts ascending again.
    OrdenaConsulta(&grid, grid.columnOfField(QStringLiteral("nome")));
    EXPECT_EQ(column(q, QStringLiteral("nome")).value(0), QStringLiteral("ANA CONCEIÇÃO"));
}

// The rewritten statement breaks inside the quoted text and cannot run. The user gets one message,
// Abort stops the caller, and the query must be open again with its old text and parameter: a
// limit of 3 gives codes 1 and 2, hence two records.
TEST_F(Search, OrdenaConsultaFailureRestoresTheOldStatement)
{
    Query q(nullptr, QStringLiteral("Q_Lista"));
    // "order by" inside a literal cuts the statement in the wrong place.
    const QString antigo = QStringLiteral("select codigo, 'order by' as marca from fd_func where codigo < :limite");
    q.setSqlText(antigo);
    q.paramByName(QStringLiteral("limite")).setAsInteger(3);
    q.open();
    TDBGrid grid(nullptr, QStringLiteral("grdLista"));
    grid.setQuery(&q);
    s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Erro no filtro!"), Dialogs::Ok);
    EXPECT_THROW(OrdenaConsulta(&grid, 0), Abort);
    EXPECT_EQ(q.sqlText(), antigo);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 2);

    // Through the first dialog's title click: silent after the message.
    TF_PesquisaGlobal dlg;
    dlg.Query->setSqlText(QStringLiteral("select nome, codigo from fd_func where upper(nome) like :wordsearch"));
    dlg.WordSearch = true;
    s->onModal("F_PesquisaGlobal", [&](QDialog *w) {
        auto *g = w->findChild<TDBGrid *>(QStringLiteral("DBGrid1"));
        // This statement has no "order by" of its own. The first click sorts codigo ascending and
        // the second descending, which puts code 5 on the first row, the one OK returns.
        emit g->titleClicked(1, QStringLiteral("codigo"));
        emit g->titleClicked(1, QStringLiteral("codigo"));
        EXPECT_EQ(column(*dlg.Query, QStringLiteral("codigo")), (QStringList{"5", "4", "3", "2", "1"}));
        w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    // Setting this after the handler is fine, because the handler runs only within Open; it must
    // come before Open, so that the code is returned and not the name.
    dlg.ResultField = 2;
    EXPECT_EQ(dlg.Open(), Value(5));
}

} // namespace
