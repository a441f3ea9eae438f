// The record window bases, driven through a small register: the five modes,
// save and delete in one transaction with rollback, the view-only state, the
// close question, the focused field's exit handler, Enter and Esc.
#include "RegistroTeste.h"

#include <QAction>

namespace {

using K = Dialogs::Kind;
// Shared by the tests that expect the close question. The scripted dialogs compare the whole text,
// so a change of wording in the window has to be repeated here.
const QString kPergunta = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Opens a fresh list window for each test. det and q are plain pointers taken from lista, so they
// may be used only between SetUp and the reset in TearDown.
class DetalheTest : public RegistroFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the list is built and torn down after the list is
        // gone, so the windows live wholly within what it provides.
        RegistroFixture::SetUp();
        lista = std::make_unique<TF_Registro>();
        lista->show();
        det = lista->F_Registro_Detalhe;
        q = lista->Q_Registro;
    }
    void TearDown() override
    {
        lista.reset();
        RegistroFixture::TearDown();
    }
    // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test goes
    // on with whatever row is current.
    void vaiPara(int codigo) { ASSERT_TRUE(q->locate(QStringLiteral("codigo"), {codigo})); }
    // Queues a script for the next opening of the record window. It must be called before the
    // click that opens the window, because that click returns only after the script has run and
    // the window has closed. Lambdas may therefore capture the test's locals by reference.
    void aoAbrir(std::function<void(QDialog *)> script)
    {
        dialogs->onModal(QStringLiteral("F_Registro_Detalhe"), std::move(script));
    }
    // The check a screen puts in its query's before-post handler.
    void exigeDescricao()
    {
        // Throws Abort after its own warning. The guard stays silent on Abort, so the warning is
        // the only message the user sees, and the throw stops the post.
        q->beforePost = [](Query &x) {
            if (x.fieldByName(QStringLiteral("descricao")).isNull()) {
                Dialogs::warning(nullptr, QStringLiteral("Informe a descrição!"));
                throw Abort();
            }
        };
    }

    std::unique_ptr<TF_Registro> lista;
    TF_Registro_Detalhe *det = nullptr;
    Query *q = nullptr;
};

// The counters prove that each handler ran exactly once; the checks inside the handlers prove when
// it ran.
TEST_F(DetalheTest, NewRowIsSavedInOneTransactionAndTheFocusedFieldExitsOnce)
{
    int saidas = 0, commits = 0;
    det->DBEdit2->OnExit = [&](QWidget *sender) {
        EXPECT_EQ(sender, det->DBEdit2);
        // The typed text must already be in the field when the exit handler runs, because screens
        // read the field there and not the edit.
        EXPECT_EQ(q->fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("Bomba nova"));
        ++saidas;
    };
    det->OnCommit = [&](bool excluindo) {
        EXPECT_FALSE(excluindo);
        EXPECT_TRUE(db->inTransaction());
        // The transaction is open and the row is already written, yet valor still counts 0. That
        // shows the handler runs before the commit, at a point where a throw can still undo the
        // row.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from t_registro where codigo = 10")), QStringLiteral("0"))
            << "not committed yet";
        ++commits;
    };
    aoAbrir([&](QDialog *d) {
        EXPECT_EQ(q->state(), DataSetState::Insert);
        EXPECT_EQ(QApplication::focusWidget(), det->DBEdit1) << "FirstTabField";
        digita(det->DBEdit1, QStringLiteral("10"));
        digita(det->DBEdit2, QStringLiteral("Bomba nova"));
        // DBEdit2 still has the focus at this click, so saving has to run its exit handler.
        // Closing the window afterwards must not run it again, or saidas would be 2.
        clica(d, "B_Grava");
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 10")), QStringLiteral("Bomba nova"));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_FALSE(q->updatesPending());
    // The register starts with three rows, so 3 + 1 = 4: the new row is in the list without a
    // second copy.
    EXPECT_EQ(q->recordCount(), 4);
}

TEST_F(DetalheTest, ChangeEditsTheListsCurrentRow)
{
    vaiPara(2);
    aoAbrir([&](QDialog *d) {
        EXPECT_EQ(q->state(), DataSetState::Edit);
        EXPECT_EQ(det->DBEdit2->text(), QStringLiteral("Motor"));
        digita(det->DBEdit2, QStringLiteral("Motor elétrico"));
        // The shortcut leaves the focus in DBEdit2, so a save that relied on a focus change to
        // collect the text would lose it.
        QTest::keyClick(det->DBEdit2, Qt::Key_S, Qt::ControlModifier); // Grava1
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Altera");
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 2")), QStringLiteral("Motor elétrico"));
    // The list's own copy of the row must agree with the server after the save.
    EXPECT_EQ(q->fieldByName(QStringLiteral("descricao")).asString(), QStringLiteral("Motor elétrico"));
    EXPECT_EQ(q->state(), DataSetState::Browse);
}

TEST_F(DetalheTest, ViewOnlyDisablesAllButExitAndIsUndoneWhenTheRightComesBack)
{
    direitos(0, 1, 0);
    // A new show event is needed here: the list is already visible from SetUp and would go on
    // using the rights it read then.
    lista->hide();
    lista->show(); // rights are read when the list shows
    EXPECT_EQ(lista->B_Altera->text(), QStringLiteral("&Visualiza"));
    EXPECT_TRUE(lista->B_Altera->isEnabled());
    vaiPara(1);
    // A window the record window owns (a sub-record's window) is not part of its view-only state.
    auto *filho = new QDialog(det);
    // Parented below det, so a recursive search for child widgets from the record window would
    // reach it. The script checks that disabling stops at the nested window.
    auto *botaoFilho = new QToolButton(filho);
    botaoFilho->setObjectName(QStringLiteral("B_Sair_Filho"));
    // Kept in a variable because the same checks run for two openings. It expects no question, so
    // one asked on closing would fail the test.
    auto confereSoLeitura = [&](QDialog *d) {
        EXPECT_TRUE(botaoFilho->isEnabled());
        for (const char *b : {"B_Novo", "B_Grava"})
            EXPECT_FALSE(d->findChild<QToolButton *>(QLatin1String(b))->isEnabled()) << b;
        EXPECT_TRUE(det->B_Sair->isEnabled());
        for (const char *a : {"Novo1", "Grava1", "Adiciona1", "Modifica1", "Exclui1"})
            EXPECT_FALSE(d->findChild<QAction *>(QLatin1String(a))->isEnabled()) << a;
        EXPECT_TRUE(det->Sair1->isEnabled());
        EXPECT_TRUE(det->DBGrid2->isReadOnly());
        // The sum is 9. The two buttons and five menu items are those checked above; B_Sair and
        // Sair1 stay enabled and are not counted.
        EXPECT_EQ(det->SavedObjectsCount, 1 + 2 + 5 + 1); // show handler, 2 buttons, 5 menu items, 1 grid
        // typing and closing asks nothing: nothing can be saved anyway
        digita(det->DBEdit2, QStringLiteral("não grava"));
        clica(d, "B_Sair");
        EXPECT_FALSE(d->isVisible());
    };
    // twice in a row: the second opening must not take the disabled states for the real ones
    aoAbrir(confereSoLeitura);
    clica(lista.get(), "B_Altera");
    aoAbrir(confereSoLeitura);
    clica(lista.get(), "B_Altera");
    // Closing does not restore the controls. The next opening does, which is why the second
    // view-only opening starts with controls that are already disabled.
    EXPECT_FALSE(det->B_Novo->isEnabled()) << "view-only state lasts until the next opening";
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 1")), QStringLiteral("Bomba"));
    EXPECT_EQ(q->state(), DataSetState::Browse);

    direitos(0, 0, 0);
    aoAbrir([&](QDialog *d) {
        for (const char *b : {"B_Novo", "B_Grava", "B_Sair"})
            EXPECT_TRUE(d->findChild<QToolButton *>(QLatin1String(b))->isEnabled()) << b;
        for (const char *a : {"Novo1", "Grava1", "Adiciona1", "Exclui1"})
            EXPECT_TRUE(d->findChild<QAction *>(QLatin1String(a))->isEnabled()) << a;
        EXPECT_FALSE(det->DBGrid2->isReadOnly());
        // Zero means that every saved state was handed back, so nothing is left to be restored a
        // second time.
        EXPECT_EQ(det->SavedObjectsCount, 0);
        clica(d, "B_Sair");
    });
    clica(lista.get(), "B_Altera");
    // Two view-only openings and one normal one, each counted once.
    EXPECT_EQ(det->mostrado, 3);
}

TEST_F(DetalheTest, ConsultShowsTheRowWithoutSavingAndGivesTheButtonsBack)
{
    vaiPara(3);
    aoAbrir([&](QDialog *d) {
        // Consulting leaves the query in Browse, whereas B_Altera puts it in Edit, so there is
        // nothing to save or cancel on closing.
        EXPECT_EQ(q->state(), DataSetState::Browse);
        EXPECT_EQ(det->DBEdit2->text(), QStringLiteral("Correia"));
        for (const char *b : {"B_Novo", "B_Grava"})
            EXPECT_FALSE(d->findChild<QToolButton *>(QLatin1String(b))->isEnabled()) << b;
        EXPECT_FALSE(det->Novo1->isEnabled());
        EXPECT_FALSE(det->Grava1->isEnabled());
        QTest::keyClick(det->DBEdit1, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    // Called directly on the record window with the query positioned beforehand; the call returns
    // when the script has closed the window.
    det->ConsultaRegistro(q);
    // Here the controls are enabled again as soon as the call returns, unlike the view-only state,
    // which lasts until the next opening. The property is read by name because tool buttons and
    // actions share only QObject as a base.
    for (QObject *o : {static_cast<QObject *>(det->B_Novo), static_cast<QObject *>(det->B_Grava),
                       static_cast<QObject *>(det->Novo1), static_cast<QObject *>(det->Grava1)})
        EXPECT_TRUE(o->property("enabled").toBool()) << o->objectName().toStdString();
}

TEST_F(DetalheTest, DeleteAsksAndRunsInOneTransaction)
{
    int commits = 0;
    det->OnCommit = [&](bool excluindo) {
        EXPECT_TRUE(excluindo);
        EXPECT_TRUE(db->inTransaction());
        ++commits;
    };
    vaiPara(2);
    // The last argument also checks which buttons are offered. Answering No must leave no trace:
    // no OnCommit, no open transaction, and all three rows still there.
    dialogs->expectMessage(K::Confirmation, QStringLiteral("Deseja excluir registro?"), Dialogs::No, Dialogs::Yes | Dialogs::No);
    clica(lista.get(), "B_Exclui");
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(conta(), 3);
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_FALSE(db->inTransaction());

    dialogs->expectMessage(K::Confirmation, QStringLiteral("Deseja excluir registro?"), Dialogs::Yes);
    clica(lista.get(), "B_Exclui");
    EXPECT_EQ(commits, 1);
    // After Yes the row is gone from the server and from the list, 3 - 1 = 2, with no deletion
    // left pending in the query.
    EXPECT_EQ(conta(QStringLiteral("codigo = 2")), 0);
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_FALSE(q->updatesPending());
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DetalheTest, FailedDeleteRollsBackAndKeepsTheRow)
{
    // Collects errors in erros so that the test can examine them. It has to be in place before the
    // click that fails.
    capturaErros();
    // A row that refers to codigo 2 makes the server refuse the delete with SQLSTATE 23503, a
    // foreign key violation.
    TestDatabase::instance().exec(QStringLiteral("insert into t_registro_uso values (2)"));
    vaiPara(2);
    dialogs->expectMessage(K::Confirmation, QStringLiteral("Deseja excluir registro?"), Dialogs::Yes);
    clica(lista.get(), "B_Exclui");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(sqlStateDoErro(0), QStringLiteral("23503"));
    EXPECT_EQ(conta(QStringLiteral("codigo = 2")), 1);
    // The rollback on the server is not enough: the row must also come back in the query's local
    // rows, and the cursor must stay on it.
    EXPECT_EQ(q->fieldByName(QStringLiteral("codigo")).asInteger(), 2) << "the list stays on the row";
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_FALSE(q->updatesPending());
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DetalheTest, RefusedPostKeepsTheTypedValuesAndNothingReachesTheServer)
{
    exigeDescricao();
    dialogs->expectMessage(K::Warning, QStringLiteral("Informe a descrição!"), Dialogs::Ok);
    aoAbrir([&](QDialog *d) {
        // Only the key is typed. With descricao null, the before-post handler refuses the row
        // before it is sent.
        digita(det->DBEdit1, QStringLiteral("10"));
        clica(d, "B_Grava");
        EXPECT_TRUE(d->isVisible());
        // The refused row stays in Insert, so the next B_Grava retries the same row instead of
        // starting another.
        EXPECT_EQ(q->state(), DataSetState::Insert);
        EXPECT_EQ(det->DBEdit1->text(), QStringLiteral("10"));
        EXPECT_EQ(q->fieldByName(QStringLiteral("codigo")).asInteger(), 10);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(conta(QStringLiteral("codigo = 10")), 0);
        // Filling in the description satisfies the handler. Only one warning was queued, so a
        // second one would fail the test.
        digita(det->DBEdit2, QStringLiteral("Agora sim"));
        clica(d, "B_Grava");
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 10")), QStringLiteral("Agora sim"));
}

TEST_F(DetalheTest, ServerOrCommitFailureRollsBackAndLeavesTheRowInEditing)
{
    // The failure comes from the server (a duplicate key) or from OnCommit after the
    // row reached the server; either way nothing stays and the user's entries do.
    for (bool falhaNoCommit : {false, true}) {
        SCOPED_TRACE(falhaNoCommit ? "OnCommit" : "unique violation");
        // Each pass expects exactly one error, so those of the pass before must go.
        erros.clear();
        capturaErros();
        // Kept apart from the loop variable so that the script can switch the failure off and save
        // the same row again.
        bool falhar = falhaNoCommit;
        // Replaced in each pass, since it refers to that pass's own falhar. In the first pass it
        // never throws, and the duplicate key alone causes the failure.
        det->OnCommit = [&](bool) {
            if (falhar)
                throw Exception(QStringLiteral("falhou depois de gravar"));
        };
        // Code 1 already exists, so the insert is refused. Code 30 is free, so that row reaches
        // the server and only the later throw undoes it.
        const QString codigo = falhaNoCommit ? QStringLiteral("30") : QStringLiteral("1");
        const QString descricao = QStringLiteral("Duplicada ") + codigo;
        aoAbrir([&](QDialog *d) {
            digita(det->DBEdit1, codigo);
            digita(det->DBEdit2, descricao);
            clica(d, "B_Grava");
            // On failure this leaves only the script, not the test.
            ASSERT_EQ(erros.size(), 1u);
            if (!falhaNoCommit) {
                EXPECT_EQ(sqlStateDoErro(0), QStringLiteral("23505"));
            }
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(q->isEditing());
            EXPECT_EQ(det->DBEdit1->text(), codigo);
            EXPECT_EQ(q->fieldByName(QStringLiteral("descricao")).asString(), descricao);
            EXPECT_FALSE(db->inTransaction());
            // Searched by description, because in the first pass codigo 1 exists anyway.
            EXPECT_EQ(conta(QStringLiteral("descricao = '%1'").arg(descricao)), 0);
            // corrected, the same row saves
            falhar = false;
            // Joins the digits instead of adding: "1" becomes 111 and "30" becomes 1130. Both are
            // free codes, and the query after the click builds the same numbers.
            digita(det->DBEdit1, QStringLiteral("11") + codigo);
            clica(d, "B_Grava");
            EXPECT_FALSE(d->isVisible());
        });
        clica(lista.get(), "B_Novo");
        EXPECT_EQ(conta(QStringLiteral("descricao = '%1' and codigo = 11%2").arg(descricao, codigo)), 1);
        // The refused duplicate must not have overwritten the row that already owned the key.
        EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 1")), QStringLiteral("Bomba"));
        EXPECT_FALSE(q->updatesPending());
    }
}

TEST_F(DetalheTest, ClosingAsksOnlyWhenSomethingWasTyped)
{
    // untouched new row: nothing asked, the row is dropped
    aoAbrir([&](QDialog *d) {
        // No answer is queued, so any question here would fail the test.
        clica(d, "B_Sair");
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->state(), DataSetState::Browse);

    // a typed value (still in its edit): Cancel stays, No drops it
    const int botoes = Dialogs::Yes | Dialogs::No | Dialogs::Cancel;
    // Both answers serve a single opening: Cancel for the button, which keeps the window open,
    // then No for Esc, which closes it and drops the row.
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::Cancel, botoes);
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::No, botoes);
    aoAbrir([&](QDialog *d) {
        // The edit is not left before closing, so the window has to count text in the focused
        // control as a change.
        digita(det->DBEdit2, QStringLiteral("Digitado"));
        clica(d, "B_Sair");
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(det->DBEdit2, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(conta(), 3);

    // Yes saves
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::Yes, botoes);
    vaiPara(2);
    aoAbrir([&](QDialog *d) {
        // This time the question is answered Yes, so Esc must save the row as B_Grava would and
        // then close.
        digita(det->DBEdit2, QStringLiteral("Motor trocado"));
        QTest::keyClick(det->DBEdit2, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Altera");
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 2")), QStringLiteral("Motor trocado"));
}

TEST_F(DetalheTest, YesWhoseSaveFailsKeepsTheWindowOpen)
{
    exigeDescricao();
    // The order matters: Yes starts a save, the before-post handler refuses it with the warning,
    // and the second attempt to close asks again. Only No lets the window go.
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::Yes);
    dialogs->expectMessage(K::Warning, QStringLiteral("Informe a descrição!"), Dialogs::Ok);
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::No);
    aoAbrir([&](QDialog *d) {
        digita(det->DBEdit1, QStringLiteral("40"));
        clica(d, "B_Sair");
        EXPECT_TRUE(d->isVisible());
        // A failed save must not cost the user what was typed.
        EXPECT_EQ(det->DBEdit1->text(), QStringLiteral("40"));
        clica(d, "B_Sair");
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(conta(QStringLiteral("codigo = 40")), 0);
}

TEST_F(DetalheTest, NewInsideTheWindowSavesFirstAndStartsNothingWhenSavingFails)
{
    exigeDescricao();
    dialogs->expectMessage(K::Warning, QStringLiteral("Informe a descrição!"), Dialogs::Ok);
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::No);
    aoAbrir([&](QDialog *d) {
        digita(det->DBEdit1, QStringLiteral("20"));
        digita(det->DBEdit2, QStringLiteral("Vinte"));
        clica(d, "B_Novo");
        // Row 20 is already on the server while the window is still open; the same window then
        // goes on with an empty row.
        EXPECT_EQ(conta(QStringLiteral("codigo = 20")), 1);
        EXPECT_EQ(q->state(), DataSetState::Insert);
        EXPECT_TRUE(q->fieldByName(QStringLiteral("codigo")).isNull());
        // One run for the opening and one for the row started by B_Novo.
        EXPECT_EQ(det->mostrado, 2) << "the show handler sets up the new row";
        EXPECT_EQ(QApplication::focusWidget(), det->DBEdit1);

        digita(det->DBEdit1, QStringLiteral("21"));
        // Row 21 has no description, so the save that comes first is refused and the new row is
        // never started. The show handler count therefore stays at 2.
        QTest::keyClick(det->DBEdit1, Qt::Key_Insert); // Novo1
        EXPECT_EQ(det->DBEdit1->text(), QStringLiteral("21")) << "no new row after a failed save";
        EXPECT_EQ(q->fieldByName(QStringLiteral("codigo")).asInteger(), 21);
        EXPECT_EQ(det->mostrado, 2);
        // Row 21 is still unsaved, so closing asks, and the queued No drops it. Of the two new
        // rows only 20 remains: 3 + 1 = 4.
        clica(d, "B_Sair");
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(conta(), 4);
    EXPECT_EQ(q->recordCount(), 4);
}

TEST_F(DetalheTest, EnterMovesOnButMemoAndGridKeepTheirWays)
{
    aoAbrir([&](QDialog *d) {
        det->DBEdit1->setFocus();
        // In a single-line edit, Return moves the focus to the next control instead of pressing a
        // button.
        QTest::keyClick(det->DBEdit1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), det->DBEdit2);
        det->DBMemo1->setFocus();
        QTest::keyClicks(det->DBMemo1, QStringLiteral("a"));
        // In the memo, Return has to insert a line break. The letters typed on either side show
        // both that the break is there and that the focus did not move.
        QTest::keyClick(det->DBMemo1, Qt::Key_Return);
        QTest::keyClicks(det->DBMemo1, QStringLiteral("b"));
        EXPECT_EQ(QApplication::focusWidget(), det->DBMemo1);
        EXPECT_EQ(det->DBMemo1->toPlainText(), QStringLiteral("a\nb"));
        clica(d, "B_Grava"); // the memo's text went in too; the row lacks a key, so no save
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(det->DBEdit1, Qt::Key_Escape);
    });
    // Queuing this after the script is fine, as nothing runs until the click below.
    capturaErros();
    dialogs->expectMessage(K::Confirmation, kPergunta, Dialogs::No);
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(erros.size(), 1u); // the server refused the null key
}

// ---- second generation ----

class Detalhe5Test : public RegistroFixture {};

TEST_F(Detalhe5Test, TextsFollowTheLanguageAndTheCallerMayAnswerTheDeleteQuestion)
{
    // Set before the window is built, so the first captions already have to be in English.
    Translations::setLanguage(3);
    TF_Registro5 lista;
    lista.show();
    auto *det = lista.F_Registro_Detalhe5;
    EXPECT_EQ(det->B_Novo->text(), QStringLiteral("&New"));
    EXPECT_EQ(det->Novo1->text(), QStringLiteral("&New"));
    EXPECT_EQ(det->B_Sair->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(det->Adiciona1->text(), QStringLiteral("&Adds"));
    EXPECT_EQ(det->Exclui1->text(), QStringLiteral("&Delete"));
    // The window is neither rebuilt nor shown again; its captions must follow the switch by
    // themselves. The language then goes back to 3 because the questions below are expected in
    // English.
    Translations::setLanguage(2);
    EXPECT_EQ(det->Sair1->text(), QStringLiteral("&Salir"));
    Translations::setLanguage(3);

    Query *q = lista.MainTable;
    ASSERT_TRUE(q->locate(QStringLiteral("codigo"), {1}));
    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Do you delete record?"), Dialogs::No);
    clica(&lista, "B_Exclui");
    EXPECT_EQ(conta(), 3);
    // The third argument answers the question in advance. No message is queued for these two
    // calls, so a dialog would fail the test: No keeps the row, Yes deletes it.
    det->ExcluiRegistro(q, false, Dialogs::No);
    EXPECT_EQ(conta(), 3);
    det->ExcluiRegistro(q, false, Dialogs::Yes);
    EXPECT_EQ(conta(QStringLiteral("codigo = 1")), 0);

    ASSERT_TRUE(q->locate(QStringLiteral("codigo"), {2}));
    // The English counterpart of the close question. No drops the typed "x", so the description
    // stays "Motor".
    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Do you save record?"), Dialogs::No);
    dialogs->onModal(QStringLiteral("F_Registro_Detalhe5"), [&](QDialog *d) {
        digita(det->DBEdit2, QStringLiteral("x"));
        clica(d, "B_Sair");
    });
    clica(&lista, "B_Altera");
    EXPECT_EQ(valor(QStringLiteral("select descricao from t_registro where codigo = 2")), QStringLiteral("Motor"));
}

TEST_F(Detalhe5Test, LeavingTheFocusedControlRunsItsExitBeforeSavingAndEnterModifiesInTheDetailGrid)
{
    TF_Registro5 lista;
    lista.show();
    auto *det = lista.F_Registro_Detalhe5;
    int saidasMemo = 0, modificacoes = 0;
    det->DBMemo1->OnExit = [&](QWidget *) { ++saidasMemo; };
    QObject::connect(det->Modifica1, &QAction::triggered, [&] { ++modificacoes; });
    ASSERT_TRUE(lista.MainTable->locate(QStringLiteral("codigo"), {3}));
    dialogs->onModal(QStringLiteral("F_Registro_Detalhe5"), [&](QDialog *d) {
        // In the detail grid, Return triggers Modifica1 instead of moving the focus as it does in
        // an edit.
        det->DBGrid2->setFocus();
        QTest::keyClick(det->DBGrid2, Qt::Key_Return);
        EXPECT_EQ(modificacoes, 1) << "Enter is the detail grid's Modifica";
        // The memo keeps the focus until B_Grava is clicked, so its exit handler has to run as
        // part of the save, once only, and its text must reach the server.
        digita(det->DBMemo1, QStringLiteral("troca feita"));
        clica(d, "B_Grava");
        EXPECT_FALSE(d->isVisible());
    });
    clica(&lista, "B_Altera");
    EXPECT_EQ(saidasMemo, 1);
    EXPECT_EQ(valor(QStringLiteral("select observacao from t_registro where codigo = 3")), QStringLiteral("troca feita"));
}

} // namespace
