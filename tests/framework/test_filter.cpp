// The two filter builders: the statements they make, their messages, and that a
// criterion can neither write nor run a second statement.
#include "C_FiltroGlobal.h"
#include "C_FiltroGlobal2.h"
#include "DBGrid.h"
#include "SearchFixture.h"
#include "SqlText.h"
#include "TDBEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString Principal = QStringLiteral("select * from fd_func");

// Gives the whole text of the message box: two fixed lines, then the cause, which is a server
// message or the result of recusado().
QString erroFiltro(const QString &mensagem)
{
    return QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n") + mensagem;
}

bool somenteLeitura(TDBEdit *e)
{
    return e->isReadOnly();
}

// what is the refused piece in the spelling the message uses: a typed "for share" appears as FOR
// share, with only the first word in capitals.
QString recusado(const QString &what)
{
    return QStringLiteral("O critério de seleção deve ser uma única condição de consulta: \"%1\" não é permitido.").arg(what);
}

// ---------------------------------------------------------------- criterion editor

class FiltroGlobal : public SearchFixture {
protected:
    // The list is opened before the dialog is made, since the tests hand Filtro an open query. A
    // test that gives the list another statement must change SQL_MAINTABLE with it.
    void SetUp() override
    {
        SearchFixture::SetUp();
        lista = std::make_unique<Query>(nullptr, QStringLiteral("MainTable"));
        lista->setSqlText(Principal);
        lista->open();
        dlg = std::make_unique<TF_FiltroGlobal>();
        dlg->SQL_MAINTABLE = Principal;
    }
    // The caller's part: the new SQL applied (its mark makes it run read-only).
    QStringList aplica(const QString &sql)
    {
        lista->close();
        lista->setSqlText(sql);
        // The values go in after the new text and before the open, because the parameters looked
        // up are those of the current statement. A reported name that the statement lacks is
        // skipped.
        for (const TF_FiltroGlobal::Parametro &p : dlg->ParametersValues)
            if (Param *alvo = lista->params().find(p.Nome))
                alvo->setValue(p.Valor);
        // Errors of the open pass through to the test; the cases with fd_grava() and with the time
        // limit count on that. The next call starts with close().
        lista->open();
        return column(*lista, QStringLiteral("codigo"));
    }
    // Needs exactly one entry with this name. ASSERT_EQ leaves by a plain return, so the function
    // must be void, and a failure ends this helper but not the calling test.
    void escolhe(QDialog *w, const QString &campo)
    {
        auto *campos = w->findChild<QListWidget *>(QStringLiteral("ListFieldWhere"));
        const auto achados = campos->findItems(campo, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1);
        campos->setCurrentItem(achados.first());
    }
    // click() runs directly connected slots before it returns, so the answers and messages a
    // button leads to must be queued beforehand, and the memo can be read right after.
    void clica(QDialog *w, const char *botao) { w->findChild<QPushButton *>(QLatin1String(botao))->click(); }
    QString memo(QDialog *w) { return w->findChild<QPlainTextEdit *>(QStringLiteral("MemoWhere"))->toPlainText(); }

    // Declared before dlg and so destroyed after it: the dialog is gone before the query it worked
    // on.
    std::unique_ptr<Query> lista;
    std::unique_ptr<TF_FiltroGlobal> dlg;
};

// Checks the exact statement and then the rows it gives. With true Filtro returns the statement
// without a window to answer; with false it shows the dialog first.
TEST_F(FiltroGlobal, StatementsForCriterionExtraConditionAndOrdering)
{
    struct Caso {
        QString criterio, extra, ordem, sql;
        QStringList codigos;
    };
    // The line break before the bracket ends a line comment that closes the main statement;
    // without it such a comment would swallow the bracket and X.
    const QString base = QStringLiteral("SELECT * FROM ( select * from fd_func\n) X");
    // The mark goes with a condition, even when only the extra one is given; a statement that is
    // plain or merely ordered has none.
    const QString where = " where " + Query::UserTextMark + " ";
    // Each condition gets its own brackets, so an OR inside one cannot reach into the other. A
    // criterion of blanks counts as none. The ordering is comma text: an item with a space is
    // quoted, so "nome desc" is one item and becomes the quoted name followed by desc, while setor
    // is written as it is.
    const QList<Caso> casos = {
        {"", "", "", base, {"1", "2", "3", "4", "5"}},
        {"codigo > 2", "", "", base + where + "(codigo > 2)", {"3", "4", "5"}},
        {"  ", "setor = 'Manutenção'", "", base + where + "(setor = 'Manutenção')", {"1", "4"}},
        {"codigo > 2", "setor = 'Manutenção'", "", base + where + "(codigo > 2) AND (setor = 'Manutenção')", {"4"}},
        {"", "", "setor,\"nome desc\"", base + "/* Clausula ORDER BY */ order by setor,\"nome\" desc",
         {"2", "1", "4", "3", "5"}},
        {"salario < 4500", "", "\"salario desc\"",
         base + where + "(salario < 4500)/* Clausula ORDER BY */ order by \"salario\" desc", {"2", "1", "3", "5"}},
    };
    for (const Caso &c : casos) {
        dlg->MemoWhere->setPlainText(c.criterio);
        dlg->CONDICAO_EXTRA = c.extra;
        dlg->setOrderCommaText(c.ordem);
        const QString sql = dlg->Filtro(lista.get(), true);
        EXPECT_EQ(sql, c.sql);
        EXPECT_EQ(aplica(sql), c.codigos) << c.sql.toStdString();
        EXPECT_EQ(dlg->orderCommaText(), c.ordem);
    }
    EXPECT_EQ(dlg->ParametersCount, 0);
}

// The parameter stays inside the wrapped statement. Filtro reports its name, value and type from
// the list, so the value must be set there first, and aplica sets it again on the new statement.
TEST_F(FiltroGlobal, ParametersOfTheListAreReportedAndBoundInTheTest)
{
    const QString comParametro = QStringLiteral("select * from fd_func where salario > :minimo");
    lista->close();
    lista->setSqlText(comParametro);
    lista->paramByName(QStringLiteral("minimo")).setAsFloat(3000);
    lista->open();
    dlg->SQL_MAINTABLE = comParametro;
    dlg->MemoWhere->setPlainText(QStringLiteral("setor = 'Manutenção'"));
    const QString sql = dlg->Filtro(lista.get(), true);
    ASSERT_EQ(dlg->ParametersCount, 1);
    EXPECT_EQ(dlg->ParametersValues[0].Nome, QStringLiteral("minimo"));
    EXPECT_EQ(dlg->ParametersValues[0].Valor.toDouble(), 3000.0);
    EXPECT_EQ(dlg->ParametersValues[0].Tipo, FieldType::Float);
    EXPECT_EQ(aplica(sql), (QStringList{"1", "4"}));
}

// The lambda runs inside the later call of Filtro, so the memo already holds the criterion set
// just before that call. The buttons then build two criteria in turn, and OK confirms the second.
TEST_F(FiltroGlobal, ButtonsWriteTheCriterionWithQuotedValuesAndDates)
{
    s->onModal("F_FiltroGlobal", [&](QDialog *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Filtro"));
        auto *campos = w->findChild<QListWidget *>(QStringLiteral("ListFieldWhere"));
        EXPECT_EQ(campos->count(), 5);
        EXPECT_EQ(campos->item(0)->text(), QStringLiteral("admissao")); // sorted
        EXPECT_EQ(memo(w), QStringLiteral("codigo <> 0"));
        clica(w, "B_Limpar");

        // Comparisons ask the value first, then need a field.
        s->expectInput(QStringLiteral("3"));
        // The 3 is asked for first and then dropped, because no field is selected; the empty memo
        // checked below shows that neither button wrote anything.
        s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Selecione um campo disponível!"), Dialogs::Ok);
        clica(w, "B_Igual");
        // Patterns need the field before asking.
        s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Nenhum campo foi selecionado !"), Dialogs::Ok);
        clica(w, "B_Contendo");
        EXPECT_EQ(memo(w), QString());

        escolhe(w, QStringLiteral("nome"));
        s->expectInput(QStringLiteral("MARIA D'ÁVILA"));
        clica(w, "B_Igual");
        s->expectInput(QString()); // an empty value appends nothing
        clica(w, "B_Diferente");
        clica(w, "B_OU");
        s->expectInput(QStringLiteral("  silva "));
        clica(w, "B_Contendo");
        clica(w, "B_OU");
        escolhe(w, QStringLiteral("codigo"));
        s->expectInput(QStringLiteral("3"));
        clica(w, "B_MaiorIgual");
        clica(w, "B_E");
        // codigo is a number: compared, it takes a value without quotes, but a pattern needs text,
        // so the column is cast with ::text.
        s->expectInput(QStringLiteral("4"));
        clica(w, "B_Iniciado");
        // The blanks are part of the check. OR follows the first comparison directly, since the
        // empty answer to B_Diferente left no trace.
        EXPECT_EQ(memo(w), QStringLiteral(" \"nome\" = 'MARIA D''ÁVILA' OR  \"nome\"like '%silva%' OR  \"codigo\" >= 3 AND "
                                          " \"codigo\"::text like '4%'"));

        // A date that is no real date is refused and nothing is appended.
        const QString antes = memo(w);
        escolhe(w, QStringLiteral("admissao"));
        s->expectInput(QStringLiteral("31/02/2024"));
        s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Data Inválida!\nEstilo válido : DD/MM/AAAA"), Dialogs::Ok);
        clica(w, "B_Maior");
        EXPECT_EQ(memo(w), antes);

        // Restaurar brings back the criterion the dialog opened with; Limpar empties it.
        clica(w, "B_Restaurar");
        EXPECT_EQ(memo(w), QStringLiteral("codigo <> 0"));
        clica(w, "B_Limpar");
        EXPECT_EQ(memo(w), QString());
        clica(w, "B_AbreParenteses");
        escolhe(w, QStringLiteral("admissao"));
        s->expectInput(QStringLiteral("01/01/2019"));
        s->expectInput(QStringLiteral("1/1/2020"));
        clica(w, "B_Periodo");
        clica(w, "B_FechaParenteses");
        clica(w, "B_OU");
        escolhe(w, QStringLiteral("nome"));
        s->expectInput(QStringLiteral("o'"));
        clica(w, "B_Finalizado");
        // The value o' gets the percent sign in front, then its apostrophe is doubled to %o'', and
        // the closing quote makes three in a row.
        EXPECT_EQ(memo(w), QStringLiteral(" (  \"admissao\"BETWEEN TO_DATE('01/01/2019', 'DD-MM-YYYY') AND "
                                          "TO_DATE('01/01/2020', 'DD-MM-YYYY') )  OR  \"nome\"like '%o'''"));
        clica(w, "B_OK");
        EXPECT_FALSE(w->isVisible());
    });
    dlg->MemoWhere->setPlainText(QStringLiteral("codigo <> 0"));
    const QString sql = dlg->Filtro(lista.get(), false);
    EXPECT_TRUE(sql.contains(QStringLiteral("TO_DATE('01/01/2019', 'DD-MM-YYYY')")));
    EXPECT_EQ(aplica(sql), QStringList{"2"});
    EXPECT_EQ(dlg->MemoWhere->toPlainText().left(3), QStringLiteral(" ( "));
}

// A field is in either the free list or the chosen one: nome is missing from the free list because
// the ordering already has it, and B_Remove puts it back.
TEST_F(FiltroGlobal, OrderingPageAndCancel)
{
    dlg->setOrderCommaText(QStringLiteral("nome"));
    s->onModal("F_FiltroGlobal", [&](QDialog *w) {
        auto *livres = w->findChild<QListWidget *>(QStringLiteral("ListFieldOrder"));
        auto *escolhidos = w->findChild<QListWidget *>(QStringLiteral("ListFieldOrderSelect"));
        QStringList nomes;
        for (int i = 0; i < livres->count(); ++i)
            nomes << livres->item(i)->text();
        EXPECT_EQ(nomes, (QStringList{"admissao", "codigo", "salario", "setor"}));
        livres->setCurrentItem(livres->findItems(QStringLiteral("setor"), Qt::MatchExactly).first());
        clica(w, "B_Adiciona");
        // The box counts at the moment a field is added: setor, added before, stays ascending, and
        // salario becomes "salario desc".
        w->findChild<QCheckBox *>(QStringLiteral("ckDesc"))->setChecked(true);
        livres->setCurrentItem(livres->findItems(QStringLiteral("salario"), Qt::MatchExactly).first());
        clica(w, "B_Adiciona");
        EXPECT_EQ(dlg->orderCommaText(), QStringLiteral("nome,setor,\"salario desc\""));
        escolhidos->setCurrentRow(0);
        clica(w, "B_Remove");
        EXPECT_EQ(dlg->orderCommaText(), QStringLiteral("setor,\"salario desc\""));
        EXPECT_EQ(livres->findItems(QStringLiteral("nome"), Qt::MatchExactly).size(), 1);
        clica(w, "B_OK");
    });
    // Rows 1 and 4 share a setor, and 4 comes first because its salario is the higher one.
    EXPECT_EQ(aplica(dlg->Filtro(lista.get(), false)), (QStringList{"2", "4", "1", "3", "5"}));

    // Cancel gives back the query's current statement.
    const QString atual = lista->sqlText();
    s->onModal("F_FiltroGlobal", [&](QDialog *w) {
        dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 1"));
        clica(w, "B_Cancela");
    });
    EXPECT_EQ(dlg->Filtro(lista.get(), false), atual);
}

// The wrong column name is left for the server to refuse, so the expected message is fetched from
// it with a similar statement. This works as long as the message does not depend on the rest of
// the statement.
TEST_F(FiltroGlobal, AFailedTestKeepsTheDialogOpenWithTheServerMessage)
{
    const QString msg = serverError(QStringLiteral("select * from fd_func where codgo = 1"));
    s->expectMessage(Dialogs::Kind::Error, erroFiltro(msg), Dialogs::Ok);
    s->onModal("F_FiltroGlobal", [&](QDialog *w) {
        dlg->MemoWhere->setPlainText(QStringLiteral("codgo = 1"));
        clica(w, "B_OK");
        EXPECT_TRUE(w->isVisible());
        // The failed OK did not end the window, so the criterion is corrected and confirmed within
        // the same call of Filtro.
        dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 1"));
        clica(w, "B_OK");
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_EQ(aplica(dlg->Filtro(lista.get(), false)), QStringList{"1"});
}

// Each criterion must be refused with a message naming the piece at fault. Filtro then throws
// Abort, since without a window there is nothing to stay open for a correction.
TEST_F(FiltroGlobal, CriteriaThatWriteOrAddAStatementFailAndChangeNothing)
{
    struct Caso {
        QString criterio, mensagem;
    };
    // The first refused piece is the one named: in the second case the bracket comes before the
    // semicolon and the comment. Brackets are followed in order and not just counted, so 1=1) or
    // (1=1 fails at its first one although it has one of each. An unclosed bracket or literal is
    // named by where it opens.
    const QList<Caso> casos = {
        {"1=1; delete from fd_func", recusado(";")},
        {"1=1) x; drop table fd_func; --", recusado(")")},
        {"codigo in (select 1) -- '\n; delete from fd_func", recusado("--")},
        {"nome = $$'$$", recusado("$")},
        {"exists (with d as (delete from fd_func returning 1) select 1 from d)", recusado("delete")},
        {"codigo = 1 /* x */", recusado("/*")},
        {"codigo = 1 /* a /* b */ ; */", recusado("/*")},
        // E'' takes backslash escapes: the literal goes on past \'
        {"nome = E'\\'' ; delete from fd_func; select E'\\''", recusado(";")},
        // a plain literal read with standard_conforming_strings off ends later
        {"nome = '\\' or 1=1; delete from fd_func; select '\\'", recusado(";")},
        {"codigo in (select codigo from fd_func for share)", recusado("FOR share")},
        {"codigo in (select codigo from fd_func for key share)", recusado("FOR key")},
        {"codigo in (select codigo from fd_func for no key update)", recusado("FOR no")},
        {"codigo in (select codigo from fd_func for update)", recusado("update")},
        {"nome = U&'d\\0061ta", recusado("'d\\0061ta")},
        {"nome = 'aberto", recusado("'aberto")},
        {"1=1) or (1=1", recusado(")")},
        {"(codigo = 1", recusado("(")},
        {"codigo = $1", recusado("$")},
        {"nome = $x$a$x$", recusado("$")},
    };
    for (const Caso &c : casos) {
        dlg->MemoWhere->setPlainText(c.criterio);
        s->expectMessage(Dialogs::Kind::Error, erroFiltro(c.mensagem), Dialogs::Ok);
        EXPECT_THROW(dlg->Filtro(lista.get(), true), Abort) << c.criterio.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("fd_func")), 5);

    // A function that writes passes the test statement (it returns no row), but
    // the read-only open refuses the write.
    dlg->MemoWhere->setPlainText(QStringLiteral("fd_grava()"));
    const QString sql = dlg->Filtro(lista.get(), true);
    EXPECT_THROW(aplica(sql), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("fd_log")), 0);
    EXPECT_FALSE(db->inTransaction());

    // An apostrophe inside a literal is text, not the end of the criterion; so are
    // comments, semicolons and dollars inside literals and quoted names, and a name
    // with a dollar in it.
    dlg->MemoWhere->setPlainText(QStringLiteral("nome = 'MARIA D''ÁVILA' or nome like '%; delete%'"));
    EXPECT_EQ(aplica(dlg->Filtro(lista.get(), true)), QStringList{"2"});
    // Both criteria hold pieces refused above, but as literal text, inside the name x$ or as the
    // for of substring. Row 2 shows they are also read as meant: its first five letters are MARIA,
    // which differs from '$'.
    for (const QString &c : {QStringLiteral("nome = E'MARIA D\\'ÁVILA' and '--;/*$$' <> \"nome\"::text"),
                             QStringLiteral("codigo = (select x$ from (select 2 as x$) t) and substring(nome for 5) <> '$'")}) {
        dlg->MemoWhere->setPlainText(c);
        EXPECT_EQ(aplica(dlg->Filtro(lista.get(), true)), QStringList{"2"}) << c.toStdString();
    }
}

// A statement that carries the mark must not open while no guard is set: open throws and the list
// stays closed. setUserTextGuard is static, so it acts on other queries too, not just on this
// list.
TEST_F(FiltroGlobal, AStatementWithTypedTextIsRefusedWithoutItsGuard)
{
    dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 2"));
    const QString sql = dlg->Filtro(lista.get(), true);
    Query::setUserTextGuard({});
    lista->close();
    lista->setSqlText(sql);
    EXPECT_THROW(lista->open(), Exception);
    EXPECT_FALSE(lista->active());
    // Making a statement with typed text puts the guard back.
    SqlText::userTextMark();
    lista->open();
    EXPECT_EQ(column(*lista, QStringLiteral("codigo")), QStringList{"2"});
}

// PostgreSQL refuses further statements in a transaction once one has failed, unless it goes back
// to a savepoint. The two failing filters must therefore be confined to themselves, or the later
// insert would not run.
TEST_F(FiltroGlobal, InsideAnOpenTransactionOnlyTheFilterIsReadOnly)
{
    // Fetched before the transaction begins, because this statement fails and could spoil it.
    const QString msg = serverError(QStringLiteral("select * from fd_func where fd_nao_existe() > 0"));
    db->startTransaction();
    db->exec(QStringLiteral("insert into fd_log values (7)"));

    dlg->MemoWhere->setPlainText(QStringLiteral("fd_nao_existe() > 0"));
    s->expectMessage(Dialogs::Kind::Error, erroFiltro(msg), Dialogs::Ok);
    EXPECT_THROW(dlg->Filtro(lista.get(), true), Abort);
    EXPECT_TRUE(db->inTransaction());

    dlg->MemoWhere->setPlainText(QStringLiteral("fd_grava()"));
    EXPECT_THROW(aplica(dlg->Filtro(lista.get(), true)), EDatabaseError);
    dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 2"));
    EXPECT_EQ(aplica(dlg->Filtro(lista.get(), true)), QStringList{"2"});

    // The caller's transaction goes on, writable, with its own row only.
    db->exec(QStringLiteral("insert into fd_log values (8)"));
    // The text 7,8 proves that the caller's first row outlived the failures and that fd_log got no
    // other row.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(n::text, ',' order by n) from fd_log")).toString(),
              QStringLiteral("7,8"));
    db->rollback();
    EXPECT_EQ(count(QStringLiteral("fd_log")), 0);
}

// A short filter time limit for one test.
struct LimiteDoFiltro {
    // The limit is given in seconds, with a decimal point. The destructor removes the variable, so
    // the limit also ends when an ASSERT leaves the test early.
    explicit LimiteDoFiltro(const char *segundos) { qputenv("MAINT_FILTER_TIMEOUT", segundos); }
    ~LimiteDoFiltro() { qunsetenv("MAINT_FILTER_TIMEOUT"); }
};

// Contains the 0.3 seconds that both tests set, with a decimal comma, so the text and those limits
// change together.
const QString Interrompida = QStringLiteral(
    "A consulta passou de 0,3 segundos e foi interrompida. Restrinja o critério de seleção e tente de novo.");

TEST_F(FiltroGlobal, ARunawayCriterionIsStoppedAtTheTimeLimitAndTheSessionGoesOn)
{
    LimiteDoFiltro limite("0.3");
    // The test statement does not evaluate the criterion on any row, so it passes.
    dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 1 or exists (select 1 from pg_sleep(30))"));
    const QString lento = dlg->Filtro(lista.get(), true);
    QElapsedTimer relogio;
    relogio.start();
    try {
        aplica(lento);
        ADD_FAILURE() << "the runaway criterion was not stopped";
    } catch (const SqlText::EFilterTimeout &e) {
        EXPECT_EQ(e.message(), Interrompida);
    }
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_FALSE(db->inTransaction());
    // The limit belonged to the filter: a longer statement of the session runs, and so does the next filter.
    EXPECT_NO_THROW(db->exec(QStringLiteral("select pg_sleep(0.5)")));
    dlg->MemoWhere->setPlainText(QStringLiteral("codigo = 2"));
    EXPECT_EQ(aplica(dlg->Filtro(lista.get(), true)), QStringList{"2"});

    // Inside the caller's transaction only the filter's savepoint ends; the
    // transaction goes on, without the limit and with its own row.
    db->startTransaction();
    db->exec(QStringLiteral("insert into fd_log values (7)"));
    EXPECT_THROW(aplica(lento), SqlText::EFilterTimeout);
    EXPECT_TRUE(db->inTransaction());
    // Half a second is more than the limit, so this passes only if the limit went away with the
    // filter.
    EXPECT_NO_THROW(db->exec(QStringLiteral("select pg_sleep(0.5)")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fd_log")).toLongLong(), 1);
    db->rollback();
}

// ---------------------------------------------------------------- table of conditions

class FiltroGlobal2 : public SearchFixture {
protected:
    // The list gets its SQL as lines, with markers for the condition. Unlike the other builder,
    // Filtro here puts the new statement into the list itself and reports the outcome in OK.
    void SetUp() override
    {
        SearchFixture::SetUp();
        lista = std::make_unique<Query>(nullptr, QStringLiteral("MainTable"));
        lista->setSql(linhasIniciais);
        lista->open();
        dlg = std::make_unique<TF_FiltroGlobal2>();
    }
    // The caller's part: the saved rows copied into the dialog's table.
    void linhas(const QList<QStringList> &rows)
    {
        // Closing and opening the table drops the rows of the case before, so just the rows given
        // are left.
        Query *q = dlg->Q_Criterio;
        q->close();
        q->open();
        for (const QStringList &r : rows) {
            q->append();
            for (int i = 0; i < r.size(); ++i)
                q->field(i).setAsString(r[i]);
            q->post();
        }
    }
    // The answer to the window is registered first, because Filtro returns only after the window
    // has been closed.
    bool filtra()
    {
        s->onModal("F_FiltroGlobal2", [](QDialog *w) { w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click(); });
        dlg->Filtro(lista.get());
        return dlg->OK;
    }

    // The marker lines are SQL comments, so the statement also runs as it stands, with no
    // condition between them.
    const QStringList linhasIniciais = {"select * from fd_func", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                        "order by codigo"};
    std::unique_ptr<Query> lista;
    std::unique_ptr<TF_FiltroGlobal2> dlg;
};

// The list keeps the statement of the case before, so each round also checks that old condition
// lines are replaced and not added to.
TEST_F(FiltroGlobal2, RowsBecomeConditionLinesBetweenTheMarkers)
{
    struct Caso {
        QList<QStringList> rows;
        QStringList where;
        QStringList codigos;
    };
    // The first row's connector is not written; two blanks stand in its place. Later rows get AND
    // for E and OR for OU, without brackets, so AND binds first. In the last case codigo <= 2 lets
    // in 1 and 2, the setor condition drops 2, and salario >= 5100 adds 4.
    const QList<Caso> casos = {
        {{{"E", "nome", "IGUAL", "MARIA D'ÁVILA", ""}},
         {"  \"nome\" = 'MARIA D''ÁVILA'"},
         {"2"}},
        {{{"", "salario", "MAIOR", "3000", ""}, {"OU", "setor", "NULO", "", ""}},
         {"  \"salario\" > 3000", "OR  \"setor\" IS NULL "},
         {"1", "2", "4", "5"}},
        {{{"E", "admissao", "ENTRE", "01/01/2019", "31/12/2020"}},
         {"  \"admissao\" BETWEEN TO_DATE('01/01/2019', 'DD-MM-YYYY') AND TO_DATE('31/12/2020', 'DD-MM-YYYY')"},
         {"1", "2"}},
        {{{"E", "nome", "INICIADO", " JO ", ""}, {"E", "nome", "FINALIZADO", "SILVA", ""}},
         {"  \"nome\" LIKE 'JO%'", "AND  \"nome\" LIKE '%SILVA'"},
         {"1"}},
        {{{"E", "nome", "CONTENDO", "D'Á", ""}, {"OU", "codigo", "DENTRO", "3, 5", ""}},
         {"  \"nome\" LIKE '%D''Á%'", "OR  \"codigo\" IN (3, 5)"},
         {"2", "3", "5"}},
        {{{"E", "codigo", "MENOR IGUAL", "2", ""}, {"E", "setor", "DIFERENTE", "Elétrica", ""},
          {"OU", "salario", "MAIOR IGUAL", "5100", ""}, {"OU", "codigo", "MENOR", "0", ""}},
         {"  \"codigo\" <= 2", "AND  \"setor\" <> 'Elétrica'", "OR  \"salario\" >= 5100", "OR  \"codigo\" < 0"},
         {"1", "4"}},
    };
    for (const Caso &c : casos) {
        linhas(c.rows);
        ASSERT_TRUE(filtra());
        EXPECT_EQ(lista->sql(), QStringList({"select * from fd_func", "/* Clausula WHERE */", "WHERE " + Query::UserTextMark}) + c.where
                                    + QStringList({"/* Clausula ORDER BY */", "order by codigo"}));
        EXPECT_EQ(column(*lista, QStringLiteral("codigo")), c.codigos);
    }

    // No rows: the previous condition goes, the ordering stays.
    linhas({});
    ASSERT_TRUE(filtra());
    EXPECT_EQ(lista->sql(), linhasIniciais);
    EXPECT_EQ(column(*lista, QStringLiteral("codigo")), (QStringList{"1", "2", "3", "4", "5"}));
}

// Filtro changes the list's text, so the value of the parameter has to be carried over to it. If
// it were lost, setor = null would match no row.
TEST_F(FiltroGlobal2, ParametersKeepTheirValuesByPosition)
{
    lista->close();
    lista->setSql({"select * from (select * from fd_func where setor = :setor) t", "/* Clausula WHERE */",
                   "/* Clausula ORDER BY */", "order by codigo"});
    lista->paramByName(QStringLiteral("setor")).setAsString(QStringLiteral("Manutenção"));
    lista->open();
    linhas({{"E", "salario", "MAIOR", "4000", ""}});
    ASSERT_TRUE(filtra());
    EXPECT_EQ(column(*lista, QStringLiteral("codigo")), QStringList{"4"});
    EXPECT_EQ(lista->paramByName(QStringLiteral("setor")).value().toString(), QStringLiteral("Manutenção"));
}

// Starts from a filter that works, codigo = 1, and expects exactly that state back after each bad
// one.
TEST_F(FiltroGlobal2, BadCriteriaAreReportedAndLeaveTheListAsItWas)
{
    linhas({{"E", "codigo", "IGUAL", "1", ""}});
    ASSERT_TRUE(filtra());
    const QStringList aplicado = lista->sql();

    // data marks the date case, which shows its own message and throws Abort; the other failures
    // share one general message and return normally with OK false.
    struct Caso {
        QList<QStringList> rows;
        bool data = false;
    };
    const QList<Caso> casos = {
        {{{"E", "salario", "MAIOR", "abc", ""}}},                           // the server refuses it
        {{{"E", "codigo", "IGUAL", "1", ""}, {"X", "codigo", "IGUAL", "2", ""}}}, // no such connector
        {{{"E", "codigo", "PARECIDO", "1", ""}}},                           // no such operator
        {{{"E", "codigo", "DENTRO", "1); delete from fd_func; --", ""}}},   // a second statement
        {{{"E", "codigo", "DENTRO", "1) or (1=1) x; drop table fd_func; --", ""}}},
        {{{"E", "codigo", "IGUAL", "1 or fd_grava()", ""}}},                // a function that writes
        {{{"E", "codigo", "DENTRO", "select 1 where fd_grava()", ""}}},
        {{{"E", "admissao", "IGUAL", "31/02/2024", ""}}, true},             // no real date
    };
    for (const Caso &c : casos) {
        linhas(c.rows);
        if (c.data)
            s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA"),
                             Dialogs::Ok);
        else
            s->expectMessage(Dialogs::Kind::Error, QStringLiteral("Erro no Critério de Seleção!"), Dialogs::Ok);
        s->onModal("F_FiltroGlobal2", [](QDialog *w) { w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click(); });
        if (c.data)
            EXPECT_THROW(dlg->Filtro(lista.get()), Abort);
        else
            dlg->Filtro(lista.get());
        EXPECT_FALSE(dlg->OK);
        EXPECT_EQ(lista->sql(), aplicado);
        EXPECT_TRUE(lista->active());
        EXPECT_EQ(column(*lista, QStringLiteral("codigo")), QStringList{"1"});
    }
    EXPECT_EQ(count(QStringLiteral("fd_func")), 5);
    EXPECT_EQ(count(QStringLiteral("fd_log")), 0);
    EXPECT_FALSE(db->inTransaction());

    // Cancel changes nothing either.
    linhas({{"E", "codigo", "IGUAL", "2", ""}});
    s->onModal("F_FiltroGlobal2", [](QDialog *w) { w->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click(); });
    dlg->Filtro(lista.get());
    EXPECT_FALSE(dlg->OK);
    EXPECT_EQ(lista->sql(), aplicado);
}

// A filter stopped by the limit gives the message about the limit, not the general one, and Filtro
// returns normally with OK false.
TEST_F(FiltroGlobal2, ARunawayCriterionIsReportedAsSuchAndLeavesTheListAsItWas)
{
    linhas({{"E", "codigo", "IGUAL", "1", ""}});
    ASSERT_TRUE(filtra());
    const QStringList aplicado = lista->sql();

    // Set after the first filter, which is thus applied without the short limit; only the slow one
    // is meant to reach it.
    LimiteDoFiltro limite("0.3");
    linhas({{"E", "codigo", "DENTRO", "select 1 from pg_sleep(30)", ""}});
    s->expectMessage(Dialogs::Kind::Error, Interrompida, Dialogs::Ok);
    EXPECT_FALSE(filtra());
    EXPECT_EQ(lista->sql(), aplicado);
    EXPECT_TRUE(lista->active());
    EXPECT_EQ(column(*lista, QStringLiteral("codigo")), QStringList{"1"});
    EXPECT_FALSE(db->inTransaction());
}

// The controls are worked while Filtro shows the window, and the lines are built from the rows
// they leave. The row filled in first ends up second.
TEST_F(FiltroGlobal2, EditingRowsThroughTheControls)
{
    linhas({});
    s->onModal("F_FiltroGlobal2", [&](QDialog *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Filtro"));
        auto *conector = w->findChild<QComboBox *>(QStringLiteral("DBComboBox3"));
        auto *campo = w->findChild<QComboBox *>(QStringLiteral("DBComboBox1"));
        auto *operador = w->findChild<QComboBox *>(QStringLiteral("DBComboBox2"));
        auto *valor1 = w->findChild<TDBEdit *>(QStringLiteral("DBEdit1"));
        auto *valor2 = w->findChild<TDBEdit *>(QStringLiteral("DBEdit2"));
        auto *insere = w->findChild<QToolButton *>(QStringLiteral("NavInsere"));
        EXPECT_EQ(operador->itemText(0), QStringLiteral("CONTENDO"));
        EXPECT_EQ(operador->count(), 12);
        EXPECT_FALSE(campo->isEnabled()); // no row yet

        insere->click();
        EXPECT_EQ(conector->currentText(), QStringLiteral("E"));
        EXPECT_EQ(operador->currentText(), QStringLiteral("IGUAL"));
        EXPECT_EQ(campo->currentText(), QStringLiteral("codigo")); // the first field
        EXPECT_TRUE(somenteLeitura(valor2));

        campo->setCurrentText(QStringLiteral("admissao"));
        operador->setCurrentText(QStringLiteral("ENTRE"));
        EXPECT_FALSE(somenteLeitura(valor2));
        valor1->setFocus();
        QTest::keyClicks(valor1, QStringLiteral("01/01/2020"));
        valor2->setFocus();
        QTest::keyClicks(valor2, QStringLiteral("31/12/2021"));
        // NULO clears both values and takes none.
        operador->setCurrentText(QStringLiteral("NULO"));
        EXPECT_TRUE(dlg->Q_Criterio->fieldByName(QStringLiteral("valor1")).isNull());
        EXPECT_TRUE(dlg->Q_Criterio->fieldByName(QStringLiteral("valor2")).isNull());
        EXPECT_TRUE(somenteLeitura(valor1));
        EXPECT_TRUE(somenteLeitura(valor2));
        // Written as OR later, since this row ends up second; the OU of the next row is not
        // written, as that one comes first.
        conector->setCurrentText(QStringLiteral("OU"));

        // a new row goes before the current one, as the navigator inserts
        insere->click();
        conector->setCurrentText(QStringLiteral("OU"));
        campo->setCurrentText(QStringLiteral("nome"));
        operador->setCurrentText(QStringLiteral("CONTENDO"));
        valor1->setFocus();
        QTest::keyClicks(valor1, QStringLiteral("PEREIRA"));
        // a row inserted and removed again leaves nothing
        insere->click();
        w->findChild<QToolButton *>(QStringLiteral("NavExclui"))->click();
        w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    dlg->Filtro(lista.get());
    ASSERT_TRUE(dlg->OK);
    EXPECT_EQ(dlg->Q_Criterio->recordCount(), 2);
    // mid(3, 2) skips the select, the marker and the WHERE line and takes the two condition lines.
    EXPECT_EQ(lista->sql().mid(3, 2), (QStringList{"  \"nome\" LIKE '%PEREIRA%'", "OR  \"admissao\" IS NULL "}));
    EXPECT_EQ(column(*lista, QStringLiteral("codigo")), (QStringList{"3", "5"}));
}

} // namespace
