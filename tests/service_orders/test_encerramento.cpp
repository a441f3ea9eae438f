// Closing a service order and cancelling its closing, through the list's
// "En&cerramento": the stop times typed with the mask, the closing date and user,
// the save without the record checks that still never overwrites another user's
// change, "&Sair" and the other ways out, the read-only closed order, the failure
// analysis and asset transfer rows with their lookups, and an order's whole life
// from new to closed and back, with its equipment exchange, checked in the database.
#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal5.h"
#include "DBGrid.h"
#include "Database.h"
#include "Errors.h"
#include "FixtureOrdemLista.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TNumEdit.h"
#include "TestDatabase.h"
#include "U_EncerramentoOrdemServicoAnalise.h"
#include "U_EncerramentoOrdemServicoTransferenciaAtivo.h"
#include "U_Encerramento_Ordem_Servico.h"
#include "U_Ordem_Servico.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "U_Transferencia_Objeto_Custo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace FixtureOrdemLista;
using Kind = Dialogs::Kind;

namespace {

// The window names here are the keys under which onModal registers a script for the next dialog of
// that name, and the two question texts are compared in full by expectMessage. A changed caption
// or window name in the program therefore has to be changed here too. Confirma is answered with Ok
// or Cancel, Cancela with Yes or No.
const QString Janela = QStringLiteral("F_Encerramento_Ordem_Servico");
const QString JanelaAnalise = QStringLiteral("F_EncerramentoOrdemServicoAnalise");
const QString JanelaAtivo = QStringLiteral("F_EncerramentoOrdemServicoTransferenciaAtivo");
const QString Confirma = QStringLiteral("Confirma encerramento dessa Ordem Serviço?");
const QString Cancela = QStringLiteral("Ordem Serviço já Encerrada! Deseja Cancelar Encerramento?");

// Failure registers (code 3 of each deactivated); equipment 1 TAG-001 (the list
// fixture's, now naming its recommendations and mounted on 5 TAG-P with a child
// 6 TAG-A1), 2 TAG-002 (cost object 50, with recommendations), 3 TAG-003 deactivated.
QString sqlMundo()
{
    // The order of the statements matters: cost object 50 comes before the equipment that uses it,
    // and TAG-P before the update that hangs equipment 1 under it. The update also needs equipment
    // 1 to exist already, so this text has to run after sqlCadastros().
    return QStringLiteral(R"SQL(
insert into vexor_man.falhas (id_falhas, descricao, ativo) values
  (1, 'VAZAMENTO', 1), (2, 'RUÍDO EXCESSIVO', 1), (3, 'QUEBRA ANTIGA', 0);
insert into vexor_man.local_falhas (id_local_falhas, descricao, ativo) values
  (1, 'MANCAL', 1), (2, 'SELO MECÂNICO', 1), (3, 'CARCAÇA', 0);
insert into vexor_man.causa_falhas (id_causa_falhas, descricao, ativo) values
  (1, 'DESGASTE', 1), (2, 'MONTAGEM INCORRETA', 1), (3, 'CAUSA DESATIVADA', 0);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values (50, 'ALMOXARIFADO', 1);
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, estado) values
  (5, 'TAG-P', 'CTE-P', 'LINHA DE BOMBEAMENTO', 1, 'A'),
  (2, 'TAG-002', 'CTE-002', 'BOMBA RESERVA', 50, 'A'),
  (3, 'TAG-003', 'CTE-003', 'BOMBA SUCATEADA', 1, 'D');
update vexor_man.objeto_industria set sequencial_objeto_pai = 5, sequencial_risco = 1, sequencial_seguranca = 1,
       sequencial_providencia = 1, sequencial_prioridade = 1 where sequencial_objeto_industria = 1;
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai) values
  (6, 'TAG-A1', 'CTE-A1', 'MOTOR DA BOMBA', 1, 1);
insert into vexor_man.recomendacoes (sequencial_objeto_industria, sequencial_seguranca, sequencial_providencia,
                                     sequencial_prioridade, sequencial_risco) values (2, 1, 1, 1, 1);
)SQL");
}

// Reads through TestDatabase and not through the list's dataset, so an expectation built on it
// speaks of what is stored, not of what a window still holds in memory.
QString valor(const QString &sql)
{
    return TestDatabase::instance().valor(sql);
}

// The column text is pasted into the select as it is, so a caller may pass an expression such as
// to_char(...) or a concatenation. It is filled in before the order number, so it must not contain
// a %1 style marker of its own, or the number would land there.
QString daOrdem(int sequencial, const QString &coluna)
{
    return valor(QStringLiteral("select %1 from vexor_man.ordem_servico where sequencial_ordem_servico = %2")
                     .arg(coluna)
                     .arg(sequencial));
}

// Everything a closing may change of an order, as one text.
QString fotoOrdem(int sequencial)
{
    // concat_ws leaves out null columns instead of turning the whole text null, so a half-filled
    // order can still be compared. With just pre_encerrado '1' and obra 'X' set, the text is
    // "1|X".
    return daOrdem(sequencial, QStringLiteral("concat_ws('|', data_encerramento, usuario_encerra, pre_encerrado,"
                                              " horario_parada_total, horario_parada_parcial, observacao, obra)"));
}

// Fixture that gives each test an empty set of orders, its own connection and a scripted answer to
// the dialogs. A test inserts its orders first, then calls encerra(), which opens the list if
// needed, starts the closing window and runs the test's script while that window is modal. Errors
// raised inside the windows do not reach the test as exceptions; they are gathered in erros, which
// a test has to check itself.
class Encerramento : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the registers and the equipment are shared by the tests;
    // SetUp clears the rows that hang on an order, the orders and the user's rights.
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlCadastros() + sqlMundo()); }

    void SetUp() override
    {
        // Analysis and transfer rows carry the number of their order, so they are removed before
        // the orders. The rights go as well, because one test stores a row for POSTGRES that would
        // disable buttons in the tests after it.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor_man.analise_falha;"
                                                     " delete from vexor_man.transferencia_ativo;"
                                                     " delete from vexor.permissao_usuario;")
                                      + sqlApagaOrdens());
        conn = TestDatabase::instance().connect();
        // Both calls set up the session of this connection, so they run on it before it is handed
        // to the Database and before a window can query through it.
        for (const char *sql : {"select vexor.set_nls_parameters()", "select vexor_pkg_vexor.set_empresa(1)"})
            PQclear(PQexec(conn, sql));
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        s = &ScriptedDialogs::install();
        // The two search windows are globals that the lookups share. They are created by the first
        // test that finds them missing and reused afterwards; TearDown does not delete them.
        if (!F_PesquisaGlobal)
            F_PesquisaGlobal = new TF_PesquisaGlobal();
        if (!F_PesquisaGlobal5)
            F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
        // Turns an exception caught by Guard into an entry of erros. One that is not an Exception
        // has no message to read, so it is noted as "(outra)" and still makes an erros.isEmpty()
        // check fail. The handler holds this fixture, which is why TearDown takes it out again.
        Guard::setHandler([this](QObject *, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception &x) {
                erros << x.message();
            } catch (...) {
                erros << QStringLiteral("(outra)");
            }
        });
    }
    void TearDown() override
    {
        // The list goes first, while its database and connection still exist. The QPointer is null
        // when the test opened no list or the list is already gone, and deleting null does
        // nothing.
        delete lista.data();
        Guard::setHandler({});
        // Fails the test when an expected question or window never came up, so a script entry
        // cannot go unnoticed just because the program skipped its dialog.
        s->verifyAllConsumed();
        // The Database is attached to conn without closing it here, so it is released before
        // PQfinish ends the connection under it.
        db.reset();
        PQfinish(conn);
    }

    // The list, showing orders of every situation.
    TF_Ordem_Servico *abreLista()
    {
        // Waits until the window is really on screen, because the tests depend on focus moving
        // between fields. Then it ticks all five situation boxes and filters, so an order stays in
        // the list when its situation changes, for example from P to E.
        lista = new TF_Ordem_Servico;
        lista->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista.data()));
        for (QCheckBox *c : {lista->cbNovas, lista->cbAbertas, lista->cbPreEncerradas, lista->cbEncerradas, lista->cbFixas})
            c->setChecked(true);
        lista->B_Filtro->click();
        return lista.data();
    }
    Query &q() const { return *lista->Q_Ordem_Servico; }
    void vaiPara(int sequencial)
    {
        // Makes the order the current row, which is the one the list's buttons act on. A failed
        // ASSERT leaves just this function and not its caller; the failure is still recorded with
        // the order's number.
        ASSERT_TRUE(q().locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {sequencial})) << sequencial;
    }
    QString situacaoNaLista(int sequencial)
    {
        // Searching moves the list to the order found, so later reads through q() refer to that
        // row. An order that is not in the list gives an empty text, which differs from every
        // situation letter expected in the tests.
        if (!q().locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {sequencial}))
            return {};
        return q().fieldByName(QStringLiteral("SITUACAO")).asString();
    }

    // "En&cerramento" on an order of the list, with the script run while the window is on screen.
    void encerra(int sequencial, const std::function<void(TF_Encerramento_Ordem_Servico *)> &script)
    {
        // The list is opened on first use, so rows inserted before the call are in it. Later calls
        // in the same test keep the same list, which lets a test check what one closing leaves
        // behind for the next.
        if (!lista)
            abreLista();
        vaiPara(sequencial);
        ASSERT_TRUE(lista->b_Encerrar->isEnabled());
        // The script has to be registered before the click: the click does not return until the
        // modal window has closed. For the same reason the lambda may hold the script and the
        // caller's variables by reference.
        s->onModal(Janela, [&](QDialog *d) {
            auto *w = qobject_cast<TF_Encerramento_Ordem_Servico *>(d);
            ASSERT_NE(w, nullptr);
            script(w);
            // A script may end with the window still open, as after a refused save. Leaving
            // through "&Sair" ends the modal loop, and the click below can return.
            if (w->isVisible())
                w->B_Sair->click();
        });
        lista->b_Encerrar->click();
    }

    // Types into an edit as the user does and leaves it for `proximo`.
    static void digita(QWidget *e, const QString &texto, QWidget *proximo)
    {
        e->setFocus();
        // A line edit has its old text selected so that typing replaces it. A memo is not a
        // QLineEdit, so there the keys go in at the cursor and existing text stays.
        if (auto *l = qobject_cast<QLineEdit *>(e))
            l->selectAll();
        // Typing an empty text would send no key at all, so a Backspace removes the selected
        // content instead.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        // Leaving the field is what sets off its check or lookup. A test that expects a refusal
        // has to register the warning before calling this, and may find the focus back on the
        // field afterwards.
        proximo->setFocus();
    }
    // A stop time typed from its second position, as "_2:15".
    static void digitaHora(QLineEdit *e, const QString &digitos, QWidget *proximo)
    {
        // Home and Right place the cursor on the second position of the mask, and the digits then
        // pass over the colon. "215" fills _2:15, and "13" fills _1:3_, leaving the last position
        // blank.
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Right);
        QTest::keyClicks(e, digitos);
        proximo->setFocus();
    }

    // The next F_PesquisaGlobal5: reads the values of column `coluna` it offers, then picks `escolha`.
    void escolhe5(int coluna, const QString &escolha, QStringList *oferecidos)
    {
        // The window opens after this function has returned, so the lambda copies its arguments.
        // The list behind oferecidos is the exception: it is written through the pointer and must
        // still exist when the search runs.
        s->onModal(QStringLiteral("F_PesquisaGlobal5"), [=](QDialog *d) {
            auto *consulta = d->findChild<Query *>(QStringLiteral("Query"));
            QStringList v;
            for (consulta->first(); !consulta->eof(); consulta->next())
                v << consulta->field(coluna).asString();
            *oferecidos = v;
            // Reading the offered values left the cursor at the end, so the choice is located
            // anew. If it is not offered, the search is cancelled: the modal window still closes,
            // and the test fails on its expectations instead of waiting forever.
            if (!consulta->locate(consulta->field(coluna).fieldName(), {escolha})) {
                d->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
                return;
            }
            d->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    }

    // Owned by the fixture: opened in SetUp and closed in TearDown, after the Database that uses
    // it.
    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;
    // Guarded pointer, so encerra() can tell whether a list is open and TearDown can delete it
    // without tracking its state.
    QPointer<TF_Ordem_Servico> lista;
    // Messages gathered by the Guard handler since the test began. A test that provokes more than
    // one error clears it in between, to see just the newest.
    QStringList erros;
};

// ---- closing and cancelling ----------------------------------------------------------------------

TEST_F(Encerramento, EncerraPreEncerradaGravandoNaHoraSemAsVerificacoesDaFicha)
{
    insereOrdens({{201, QStringLiteral("P")}});
    abreLista();
    // Counts the record checks of the order; closing must switch them off for its post.
    int verificacoes = 0;
    // The list's own check is wrapped, not replaced, so it would still run if called. The wrapper
    // is put in place before the closing window opens, so a post that went through it would raise
    // the counter.
    Query::Event verifica = q().beforePost;
    q().beforePost = [&](Query &x) {
        ++verificacoes;
        verifica(x);
    };
    QDateTime proposta;
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Encerramento Ordem Serviço"));
        EXPECT_EQ(w->B_OK->text(), QStringLiteral("&Encerra Ordem Serviço"));
        EXPECT_EQ(w->B_OK->toolTip(), QStringLiteral("Encerrar / Cancelar Encerramento"));
        EXPECT_EQ(w->edtNumeroOrdemServico->text(), QStringLiteral("00000000201"));
        EXPECT_TRUE(w->edtNumeroOrdemServico->isReadOnly());
        EXPECT_TRUE(w->edtDescricaoOrdemServico->isReadOnly());
        // The order is already in edit state when the window appears, so typed values go straight
        // into the list's current row.
        EXPECT_EQ(q().state(), DataSetState::Edit);
        // The workstation's date and time are proposed.
        proposta = w->deDataEncerramento->dateTime();
        // The minute of tolerance covers the time that passes between the window filling in its
        // proposal and this line reading the clock.
        EXPECT_LE(std::abs(proposta.secsTo(QDateTime::currentDateTime())), 60);
        for (QWidget *c : std::initializer_list<QWidget *>{w->deDataEncerramento, w->mmObservacao, w->adiciona, w->modifica,
                                                           w->exclui, w->btnAddAnaliseFalha, w->btnModificaAnaliseFalha,
                                                           w->btnExcluiAnaliseFalha})
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(w->edtParadaTotal->isReadOnly());

        // The mask's blanks are zeros: _2:15 is 02:15, _1:3_ is 01:30.
        digitaHora(w->edtParadaTotal, QStringLiteral("215"), w->edtParadaParcial);
        EXPECT_EQ(w->edtParadaTotal->text(), QStringLiteral("02:15"));
        // Stop times are stored as a fraction of a day: 02:15 is 135 minutes, and 135 / 1440 =
        // 0.09375.
        EXPECT_DOUBLE_EQ(q().fieldByName(QStringLiteral("HORARIO_PARADA_TOTAL")).asFloat(), 0.09375);
        digitaHora(w->edtParadaParcial, QStringLiteral("13"), w->edtParadaTotal);
        EXPECT_EQ(w->edtParadaParcial->text(), QStringLiteral("01:30"));
        // 01:30 is 90 minutes, and 90 / 1440 = 0.0625.
        EXPECT_DOUBLE_EQ(q().fieldByName(QStringLiteral("HORARIO_PARADA_PARCIAL")).asFloat(), 0.0625);
        digita(w->mmObservacao, QStringLiteral("TROCADO O SELO"), w->edtParadaTotal);
        // The user may choose another closing date.
        w->deDataEncerramento->setDateTime(proposta.addDays(-1));
        // Read back from the editor, so the later comparison uses exactly what it holds. A day in
        // the past also tells the user's choice apart from the current time, which a save could
        // otherwise put in its place unnoticed.
        proposta = w->deDataEncerramento->dateTime();

        // The question has to be expected before the click that raises it. The last argument
        // states the buttons it must offer; most other tests leave it out, as it is checked here.
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok, Dialogs::Ok | Dialogs::Cancel);
        w->B_OK->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // No call to the wrapped check, yet the handler must be set again afterwards: if it were left
    // empty, later saves from the list would go unchecked.
    EXPECT_EQ(verificacoes, 0);
    EXPECT_TRUE(bool(q().beforePost));
    // Both patterns give day, month, year and time to the second. Minutes are MI in PostgreSQL but
    // mm in Qt, where MM is the month.
    EXPECT_EQ(daOrdem(201, QStringLiteral("to_char(data_encerramento, 'DD/MM/YYYY HH24:MI:SS')")),
              proposta.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    EXPECT_EQ(daOrdem(201, QStringLiteral("usuario_encerra")), QStringLiteral("POSTGRES"));
    EXPECT_EQ(daOrdem(201, QStringLiteral("horario_parada_total")), QStringLiteral("0.09375"));
    EXPECT_EQ(daOrdem(201, QStringLiteral("horario_parada_parcial")), QStringLiteral("0.0625"));
    EXPECT_EQ(daOrdem(201, QStringLiteral("observacao")), QStringLiteral("TROCADO O SELO"));
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(201)")), QStringLiteral("E"));
    // The list was read again and shows the closed order, with nothing left to store.
    EXPECT_EQ(situacaoNaLista(201), QStringLiteral("E"));
    EXPECT_FALSE(q().updatesPending());
    EXPECT_FALSE(q().isEditing());
    // A closed order keeps "En&cerramento" enabled, since the same button leads to cancelling the
    // closing, while pre-closing no longer applies.
    EXPECT_TRUE(lista->b_Encerrar->isEnabled());
    EXPECT_FALSE(lista->b_PreEncerrar->isEnabled());
}

TEST_F(Encerramento, PassarPeloCampoDeHoraSemDigitarNaoMudaOValor)
{
    // 108 hours: more than the mask's two digits of hours can show.
    insereOrdens({{201, QStringLiteral("P")}});
    // 4.5 days times 24 is 108 hours. If leaving the field wrote the masked text back, the stored
    // value would change without a key having been pressed.
    TestDatabase::instance().exec(
        QStringLiteral("update vexor_man.ordem_servico set horario_parada_total = 4.5 where sequencial_ordem_servico = 201"));
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        // Enters and leaves both stop fields, then enters the first again. click() on a button
        // does not move the focus, so the save also happens with that field still active.
        w->edtParadaTotal->setFocus();
        w->edtParadaParcial->setFocus();
        w->edtParadaTotal->setFocus();
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
        w->B_OK->click();
    });
    EXPECT_EQ(daOrdem(201, QStringLiteral("horario_parada_total")), QStringLiteral("4.5"));
    // The partial stop was null and has to stay null: merely visiting it must not store a zero. A
    // null column compares as an empty text here, so "0" would fail.
    EXPECT_EQ(daOrdem(201, QStringLiteral("horario_parada_parcial")), QString());
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(201)")), QStringLiteral("E"));
}

TEST_F(Encerramento, OrdemEncerradaFicaSomenteLeituraEPodeTerOEncerramentoCancelado)
{
    insereOrdens({{202, QStringLiteral("E")}});
    // pre_encerrado '1' decides what the order falls back to once its closing is cancelled. FULANO
    // differs from the connected user, so a save that rewrote the closing user would show.
    TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set pre_encerrado = '1',"
                                                 " usuario_encerra = 'FULANO', data_encerramento = '2024-05-06 07:08:09',"
                                                 " horario_parada_total = 0.0625 where sequencial_ordem_servico = 202"));
    const QString antes = fotoOrdem(202);
    encerra(202, [&](TF_Encerramento_Ordem_Servico *w) {
        EXPECT_EQ(w->B_OK->text(), QStringLiteral("Cancela &Encerramento"));
        // For a closed order the editor shows the stored date, not the proposal of the current
        // time that an open order gets.
        EXPECT_EQ(w->deDataEncerramento->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        EXPECT_EQ(w->edtParadaTotal->text(), QStringLiteral("01:30"));
        // The stop times are locked as read-only, whereas the date, the memo and the row buttons
        // checked below are disabled.
        EXPECT_TRUE(w->edtParadaTotal->isReadOnly());
        EXPECT_TRUE(w->edtParadaParcial->isReadOnly());
        for (QWidget *c : std::initializer_list<QWidget *>{w->deDataEncerramento, w->mmObservacao, w->adiciona, w->modifica,
                                                           w->exclui, w->btnAddAnaliseFalha, w->btnModificaAnaliseFalha,
                                                           w->btnExcluiAnaliseFalha})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        // The lists stay usable.
        EXPECT_TRUE(w->grdPrincipal->isEnabled());
        EXPECT_TRUE(w->cxGridDBAnaliseFalha->isEnabled());
        EXPECT_TRUE(w->B_OK->isEnabled());

        // No: nothing happens.
        s->expectMessage(Kind::Confirmation, Cancela, Dialogs::No, Dialogs::Yes | Dialogs::No);
        // Answering No has to leave the window open and the row untouched, so the same window can
        // be asked again for the Yes below.
        w->B_OK->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(fotoOrdem(202), antes);

        s->expectMessage(Kind::Confirmation, Cancela, Dialogs::Yes);
        w->B_OK->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // Only the closing date goes; the user who closed stays, and the server says what the order is now.
    EXPECT_EQ(daOrdem(202, QStringLiteral("data_encerramento")), QString());
    // The stop time and the closing user survive the cancelling, so the absence of a closing date
    // alone is what makes the order count as not closed.
    EXPECT_EQ(daOrdem(202, QStringLiteral("usuario_encerra")), QStringLiteral("FULANO"));
    EXPECT_EQ(daOrdem(202, QStringLiteral("horario_parada_total")), QStringLiteral("0.0625"));
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(202)")), QStringLiteral("P"));
    // The list has to agree with the server's answer above, which means the row it shows was
    // brought up to date after the save.
    EXPECT_EQ(situacaoNaLista(202), QStringLiteral("P"));
    EXPECT_FALSE(q().updatesPending());
}

TEST_F(Encerramento, DesistirOuSairDescartaOQueFoiDigitado)
{
    insereOrdens({{201, QStringLiteral("P")}});
    const QString antes = fotoOrdem(201);
    // Each way out: Cancel to the question then "&Sair"; "&Sair" at once; the window's close box.
    const QList<std::function<void(TF_Encerramento_Ordem_Servico *)>> saidas = {
        [&](TF_Encerramento_Ordem_Servico *w) {
            // Answering Cancel is no way out by itself: the window stays with the entries, nothing
            // is stored, and "&Sair" is still needed to leave.
            s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Cancel);
            w->B_OK->click();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(fotoOrdem(201), antes);
            w->B_Sair->click();
        },
        [&](TF_Encerramento_Ordem_Servico *w) { w->B_Sair->click(); },
        [&](TF_Encerramento_Ordem_Servico *w) { w->close(); },
    };
    // The three turns share one list, so edits left behind by one way out would show up in the
    // next. SCOPED_TRACE names the turn in a failure message.
    for (int i = 0; i < saidas.size(); ++i) {
        SCOPED_TRACE(i);
        encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
            // Both a masked time and free text are entered, so the row has real changes to lose
            // before each way out is tried.
            digitaHora(w->edtParadaTotal, QStringLiteral("315"), w->mmObservacao);
            digita(w->mmObservacao, QStringLiteral("NAO GRAVAR"), w->edtParadaParcial);
            saidas[i](w);
            EXPECT_FALSE(w->isVisible());
        });
        // Checked in each turn, so a question that did not appear is reported with its turn and
        // not just at the end of the test.
        s->verifyAllConsumed();
        EXPECT_EQ(fotoOrdem(201), antes);
        EXPECT_FALSE(q().isEditing());
        EXPECT_FALSE(q().updatesPending());
        vaiPara(201);
        // Beyond the database, the row in the list's memory must have its old nulls back;
        // otherwise the list would go on showing values that were given up.
        EXPECT_TRUE(q().fieldByName(QStringLiteral("HORARIO_PARADA_TOTAL")).isNull());
        EXPECT_TRUE(q().fieldByName(QStringLiteral("OBSERVACAO")).isNull());
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Encerramento, OrdemAlteradaPorOutroUsuarioNaoESobrescrita)
{
    insereOrdens({{201, QStringLiteral("P")}});
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        digitaHora(w->edtParadaTotal, QStringLiteral("215"), w->edtParadaParcial);
        // The other user's change falls on obra, a column this test does not touch in the window.
        // The closing is refused all the same, so a conflict does not need both users to change
        // the same column.
        TestDatabase::instance().exec(
            QStringLiteral("update vexor_man.ordem_servico set obra = 'OUTRO' where sequencial_ordem_servico = 201"));
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
        w->B_OK->click();
        EXPECT_EQ(erros, QStringList{QStringLiteral("Registro alterado por outro usuário. Feche e abra o registro "
                                                    "novamente para ver a alteração.")});
        // Nothing stored; the window and the user's entries stay.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(daOrdem(201, QStringLiteral("data_encerramento")), QString());
        EXPECT_EQ(daOrdem(201, QStringLiteral("obra")), QStringLiteral("OUTRO"));
        // The refused save must not leave its transaction open, or the next attempt would start
        // inside it.
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(q().isEditing());
        EXPECT_EQ(w->edtParadaTotal->text(), QStringLiteral("02:15"));
        // The closing date set for the save is taken back, while the typed 02:15 stays. Without
        // that, the row on screen would pass for closed although nothing was stored.
        EXPECT_TRUE(q().fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).isNull());
        EXPECT_EQ(q().fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("P"));
        // Trying again is refused again.
        erros.clear();
        // The row still holds the values read before the other user's change, so a second try must
        // meet the same conflict and not slip through. erros was emptied just before, so the size
        // of 1 counts this attempt alone.
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
        w->B_OK->click();
        EXPECT_EQ(erros.size(), 1);
        EXPECT_EQ(daOrdem(201, QStringLiteral("data_encerramento")), QString());
    });
    // By now encerra() has left the window through "&Sair", which drops the entries that the
    // refused save had kept.
    EXPECT_FALSE(q().isEditing());
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(daOrdem(201, QStringLiteral("obra")), QStringLiteral("OUTRO"));
}

TEST_F(Encerramento, ObservacaoLongaNaoECortada)
{
    // 600 letters exceed the list's shortened text, and the distinct ending shows at once whether
    // the tail was lost.
    const QString longa = QString(600, QLatin1Char('o')) + QStringLiteral(" FIM DO TEXTO");
    insereOrdens({{201, QStringLiteral("P")}, {203, QStringLiteral("P")}});
    // Without a where clause this sets both orders at once; SetUp removed the others.
    TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set observacao = '%1'").arg(longa));
    struct Caso {
        int ordem;
        QString acrescimo; // typed at the end of the memo; empty: the memo is not touched
    };
    // The two cases can fail separately: a save may write back a shortened memo nobody touched, or
    // may append the typed text to a shortened one. For 203 the expected result is the full text
    // followed by " E MAIS".
    for (const Caso &c : {Caso{201, QString()}, Caso{203, QStringLiteral(" E MAIS")}}) {
        SCOPED_TRACE(c.ordem);
        encerra(c.ordem, [&](TF_Encerramento_Ordem_Servico *w) {
            // The whole stored text is shown, not the list's shortened one.
            EXPECT_EQ(w->mmObservacao->toPlainText(), longa);
            if (!c.acrescimo.isEmpty()) {
                w->mmObservacao->setFocus();
                // The cursor is moved explicitly, as text typed anywhere else would not give the
                // stored text plus the addition.
                w->mmObservacao->moveCursor(QTextCursor::End);
                QTest::keyClicks(w->mmObservacao, c.acrescimo);
                w->edtParadaTotal->setFocus();
            }
            s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
            w->B_OK->click();
        });
        EXPECT_EQ(daOrdem(c.ordem, QStringLiteral("observacao")), longa + c.acrescimo);
        EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(c.ordem)), QStringLiteral("E"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Another user adds to the long observation past what the list reads while the
// window is open: typing into it and closing must not overwrite that.
TEST_F(Encerramento, ObservacaoAlteradaPorOutroUsuarioNaoESobrescrita)
{
    const QString longa = QString(600, QLatin1Char('o'));
    insereOrdens({{201, QStringLiteral("P")}});
    TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set observacao = '%1'").arg(longa));
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        // The addition starts at character 601, so the part of the text that the list reads is the
        // same before and after. A comparison limited to that part would miss the change.
        TestDatabase::instance().exec(QStringLiteral(
            "update vexor_man.ordem_servico set observacao = observacao || ' DO OUTRO' where sequencial_ordem_servico = 201"));
        w->mmObservacao->setFocus();
        w->mmObservacao->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->mmObservacao, QStringLiteral(" MEU"));
        w->edtParadaTotal->setFocus();
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
        w->B_OK->click();
        EXPECT_EQ(erros, QStringList{QStringLiteral("Registro alterado por outro usuário. Feche e abra o registro "
                                                    "novamente para ver a alteração.")});
        EXPECT_TRUE(w->isVisible());
    });
    // The other user's ending is there and " MEU" is not, so the refused save stored neither the
    // text nor the closing date.
    EXPECT_EQ(daOrdem(201, QStringLiteral("observacao")), longa + QStringLiteral(" DO OUTRO"));
    EXPECT_EQ(daOrdem(201, QStringLiteral("data_encerramento")), QString());
}

// ---- failure analysis and asset transfer rows -----------------------------------------------------

TEST_F(Encerramento, AnaliseDeFalhasConsultaGravaAlteraEExclui)
{
    // Key 900 marks this row, so the queries below can pick out the row made through the window
    // with id_analise_falha <> 900 without knowing its key.
    insereOrdens({{201, QStringLiteral("P")}});
    // A row stored with a failure deactivated later is still listed.
    TestDatabase::instance().exec(QStringLiteral("insert into vexor_man.analise_falha (id_analise_falha, id_falhas,"
                                                 " id_local_falhas, id_causa_falhas, sequencial_ordem_servico)"
                                                 " values (900, 3, 1, 1, 201)"));
    const QString contaLinhas =
        QStringLiteral("select count(*) from vexor_man.analise_falha where sequencial_ordem_servico = 201");
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        // Inside this script lista is the analysis dataset and hides the fixture's list of orders
        // of the same name.
        Query &lista = *w->Q_AnaliseFalha;
        ASSERT_EQ(lista.recordCount(), 1);
        EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_FALHAS")).asString(), QStringLiteral("QUEBRA ANTIGA"));

        s->onModal(JanelaAnalise, [&](QDialog *d) {
            auto *a = static_cast<TF_EncerramentoOrdemServicoAnalise *>(d);
            EXPECT_EQ(a->windowTitle(), QStringLiteral("Análise de Falhas"));
            EXPECT_EQ(QApplication::focusWidget(), a->edtFalha);
            digita(a->edtFalha, QStringLiteral("1"), a->edtLocal);
            EXPECT_EQ(a->txtFalha->text(), QStringLiteral("VAZAMENTO"));
            // A deactivated place is refused and the focus stays.
            s->expectMessage(Kind::Warning, QStringLiteral("Local da Falha não cadastrada no Sistema!"), Dialogs::Ok);
            // Place 3 exists in the register but is deactivated, and it gets the same warning as
            // an unknown code. The focus request for edtCausa is overruled, so the user cannot
            // move on with it.
            digita(a->edtLocal, QStringLiteral("3"), a->edtCausa);
            EXPECT_EQ(QApplication::focusWidget(), a->edtLocal);
            EXPECT_TRUE(a->txtLocal->text().isEmpty());
            digita(a->edtLocal, QStringLiteral("2"), a->edtCausa);
            EXPECT_EQ(a->txtLocal->text(), QStringLiteral("SELO MECÂNICO"));
            // Saving without a cause is refused: the row could never be listed again.
            s->expectMessage(Kind::Error, QStringLiteral("É obrigatório informar a Causa da Falha!"), Dialogs::Ok);
            a->B_Grava->click();
            EXPECT_TRUE(a->isVisible());
            EXPECT_EQ(valor(contaLinhas), QStringLiteral("1"));
            // F3 offers the active causes only; the chosen one runs the lookup.
            QStringList oferecidos;
            // Registered in advance because the F3 key blocks until the search has closed. The
            // search opens on top of the analysis window, whose own script is still running.
            escolhe5(0, QStringLiteral("2"), &oferecidos);
            a->edtCausa->setFocus();
            QTest::keyClick(a->edtCausa, Qt::Key_F3);
            // Compared without sorting, so the order in which the causes are offered counts too.
            // Cause 3 is deactivated and must be missing.
            EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            EXPECT_EQ(a->txtCausa->text(), QStringLiteral("MONTAGEM INCORRETA"));
            a->B_Grava->click();
            EXPECT_FALSE(a->isVisible());
        });
        w->btnAddAnaliseFalha->click();
        EXPECT_EQ(valor(contaLinhas), QStringLiteral("2"));
        // Failure 1 as typed, place 2 after the refused 3, and cause 2 from the search.
        EXPECT_EQ(valor(QStringLiteral("select id_falhas || ',' || id_local_falhas || ',' || id_causa_falhas"
                                       "  from vexor_man.analise_falha where id_analise_falha <> 900")),
                  QStringLiteral("1,2,2"));
        ASSERT_EQ(w->cxGridDBAnaliseFalha->gridModel()->rowCount(), 2);
        // The dataset stands on the new row after the save: the stored row 900 has cause 1,
        // DESGASTE, and would give another text here.
        EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_CAUSA")).asString(), QStringLiteral("MONTAGEM INCORRETA"));

        // Change by double click: another failure.
        s->onModal(JanelaAnalise, [&](QDialog *d) {
            auto *a = static_cast<TF_EncerramentoOrdemServicoAnalise *>(d);
            EXPECT_EQ(a->edtFalha->text(), QStringLiteral("1"));
            digita(a->edtFalha, QStringLiteral("2"), a->edtLocal);
            a->B_Grava->click();
        });
        // ID_FALHAS 1 belongs to the new row alone, since row 900 has failure 3.
        ASSERT_TRUE(lista.locate(QStringLiteral("ID_FALHAS"), {1}));
        GridModel *m = w->cxGridDBAnaliseFalha->gridModel();
        // The grid's row number need not be the dataset's, so rowOfSource translates it. The
        // signal is sent directly, which spares the test from working out where the cell lies on
        // screen.
        emit w->cxGridDBAnaliseFalha->doubleClicked(m->index(m->rowOfSource(lista.currentRow()), 0));
        EXPECT_EQ(valor(QStringLiteral("select id_falhas from vexor_man.analise_falha where id_analise_falha <> 900")),
                  QStringLiteral("2"));

        // Delete after the question.
        s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja excluir registro?"), Dialogs::Yes);
        // Acts on the dataset's current row. Two rows were listed, so one has to remain both in
        // the table and on screen.
        w->btnExcluiAnaliseFalha->click();
        EXPECT_EQ(valor(contaLinhas), QStringLiteral("1"));
        EXPECT_EQ(lista.recordCount(), 1);

        // Rows are stored on their own: they stay when the closing is given up.
        s->onModal(JanelaAnalise, [&](QDialog *d) {
            auto *a = static_cast<TF_EncerramentoOrdemServicoAnalise *>(d);
            digita(a->edtFalha, QStringLiteral("1"), a->edtLocal);
            digita(a->edtLocal, QStringLiteral("1"), a->edtCausa);
            // The last field is left as well before saving, so that its lookup has run.
            digita(a->edtCausa, QStringLiteral("1"), a->edtFalha);
            a->B_Grava->click();
        });
        w->btnAddAnaliseFalha->click();
        w->B_Sair->click();
    });
    // The remaining row plus the new one make 2, although the order itself kept no closing date.
    EXPECT_EQ(valor(contaLinhas), QStringLiteral("2"));
    EXPECT_EQ(daOrdem(201, QStringLiteral("data_encerramento")), QString());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Encerramento, TransferenciaDeAtivoPorTagAtivo)
{
    insereOrdens({{201, QStringLiteral("P")}});
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        s->onModal(JanelaAtivo, [&](QDialog *d) {
            auto *t = static_cast<TF_EncerramentoOrdemServicoTransferenciaAtivo *>(d);
            EXPECT_EQ(t->windowTitle(), QStringLiteral("Transferência Ativo"));
            EXPECT_EQ(QApplication::focusWidget(), t->edtRetirado);
            digita(t->edtRetirado, QStringLiteral("TAG-001"), t->edtInstalado);
            EXPECT_EQ(t->txtRetirado->text(), QStringLiteral("Bomba de recalque"));
            // Deactivated equipment is refused: TAG, key and description are cleared.
            s->expectMessage(Kind::Warning, QStringLiteral("Equipamento não cadastrado no Sistema!"), Dialogs::Ok);
            // TAG-003 has estado 'D' and is answered like a TAG that does not exist.
            digita(t->edtInstalado, QStringLiteral("TAG-003"), t->edtObs);
            EXPECT_EQ(QApplication::focusWidget(), t->edtInstalado);
            Query &row = *w->Q_TransferenciaAtivo;
            EXPECT_TRUE(row.fieldByName(QStringLiteral("CODIGO_OBJETO_INSTALADO")).isNull());
            EXPECT_TRUE(row.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO_INST")).isNull());
            EXPECT_TRUE(t->txtInstalado->text().isEmpty());
            // The refused TAG left its key empty, so saving now must stop at the required field
            // and keep the window open.
            s->expectMessage(Kind::Error, QStringLiteral("É obrigatório informar o Equipamento Instalado!"), Dialogs::Ok);
            t->B_Grava->click();
            EXPECT_TRUE(t->isVisible());
            // The search offers active equipment only and returns its TAG.
            QStringList oferecidos;
            // The TAG is column 1 of this search, whereas the failure causes above are picked by
            // their code in column 0.
            escolhe5(1, QStringLiteral("TAG-002"), &oferecidos);
            t->btnInstalado->click();
            // Sorted first, so just the set of TAGs is checked and not the order in which the
            // search lists them. TAG-A1 was inserted without an estado and still counts as active.
            oferecidos.sort();
            EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("TAG-001"), QStringLiteral("TAG-002"), QStringLiteral("TAG-A1"),
                                               QStringLiteral("TAG-P")}));
            EXPECT_EQ(t->edtInstalado->text(), QStringLiteral("TAG-002"));
            EXPECT_EQ(t->txtInstalado->text(), QStringLiteral("BOMBA RESERVA"));
            digita(t->edtObs, QStringLiteral("BOMBA TROCADA NA PARADA"), t->edtRetirado);
            t->B_Grava->click();
            EXPECT_FALSE(t->isVisible());
        });
        w->adiciona->click();
        // The user entered TAGs, but the row stores the equipment keys: TAG-001 becomes 1 and
        // TAG-002 becomes 2.
        EXPECT_EQ(valor(QStringLiteral("select codigo_equipamento_ret || ',' || codigo_equipamento_inst || ',' || observacao"
                                       "  from vexor_man.transferencia_ativo where sequencial_ordem_servico = 201")),
                  QStringLiteral("1,2,BOMBA TROCADA NA PARADA"));
        ASSERT_EQ(w->grdPrincipal->gridModel()->rowCount(), 1);
        // Column 0 shows the key of the removed equipment and column 3 the description of the
        // installed one, so the list was read again with its joined texts.
        EXPECT_EQ(w->grdPrincipal->gridModel()->index(0, 0).data().toString(), QStringLiteral("1"));
        EXPECT_EQ(w->grdPrincipal->gridModel()->index(0, 3).data().toString(), QStringLiteral("BOMBA RESERVA"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Encerramento, NovasLinhasEExclusoesSeguemOsDireitosDoUsuario)
{
    insereOrdens({{201, QStringLiteral("P")}});
    // Stored before encerra() opens the list, so the windows see it from the start. Other tests
    // have no such row, and there the same buttons are enabled.
    TestDatabase::instance().exec(QStringLiteral("insert into vexor.permissao_usuario values ('POSTGRES', 1, 0, 1)"));
    encerra(201, [&](TF_Encerramento_Ordem_Servico *w) {
        // Adding and deleting are blocked in both lists, the transfers and the failure analysis,
        // while changing existing rows stays allowed.
        EXPECT_FALSE(w->adiciona->isEnabled());
        EXPECT_FALSE(w->btnAddAnaliseFalha->isEnabled());
        EXPECT_FALSE(w->exclui->isEnabled());
        EXPECT_FALSE(w->btnExcluiAnaliseFalha->isEnabled());
        EXPECT_TRUE(w->modifica->isEnabled());
        EXPECT_TRUE(w->btnModificaAnaliseFalha->isEnabled());
    });
}

// ---- an order's life, through the windows ------------------------------------------------------------

TEST_F(Encerramento, VidaDaOrdemDeNovaAEncerradaEDeVolta)
{
    TF_Ordem_Servico *l = abreLista();
    const QString seq = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
    qlonglong chave = 0;

    // New: the record window, with the equipment's defaults.
    s->onModal(QStringLiteral("F_Ordem_Servico_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Ordem_Servico_Detalhe *>(d);
        // The key is already in the dataset while the new record is still being filled in. It is
        // kept here because the rest of the test finds the order by it.
        chave = q().fieldByName(seq).asInteger();
        digita(det->DBEdit2, QStringLiteral("BOMBA COM VAZAMENTO"), det->DBEdit1);
        digita(det->DBEdit9, QStringLiteral("TAG-001"), det->DBEdit1);
        digita(det->DBEdit5, QStringLiteral("1"), det->DBEdit1);
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    l->B_Novo->click();
    // Without a key each later step would look for order 0, so the test stops here.
    ASSERT_GT(chave, 0);
    const int os = int(chave);
    // Filtering again reads the stored order back, so the situation checked is the one the query
    // returns and not a leftover of the insert.
    l->B_Filtro->click();
    EXPECT_EQ(situacaoNaLista(os), QStringLiteral("N"));
    // A new order can be neither pre-closed nor closed; it has to become open first.
    EXPECT_FALSE(l->b_PreEncerrar->isEnabled());
    EXPECT_FALSE(l->b_Encerrar->isEnabled());

    // Open: a maintenance responsible.
    s->onModal(QStringLiteral("F_Ordem_Servico_Detalhe"), [&](QDialog *d) {
        auto *det = static_cast<TF_Ordem_Servico_Detalhe *>(d);
        digita(det->DBEdit12, QStringLiteral("2"), det->DBEdit1);
        det->B_Grava->click();
    });
    l->B_Altera->click();
    l->B_Filtro->click();
    EXPECT_EQ(situacaoNaLista(os), QStringLiteral("A"));

    // Pre-closed without an exchange, and back.
    s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    // Two questions follow one click, and the script expects both: No to the exchange does not end
    // the action, it leads on to the pre-closing question.
    s->expectMessage(Kind::Confirmation, QStringLiteral("Pré-Encerrar Ordem Serviço? "), Dialogs::Yes);
    l->b_PreEncerrar->click();
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(os)), QStringLiteral("P"));
    s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    s->expectMessage(Kind::Confirmation, QStringLiteral("Ordem Serviço pré-encerrada!\nDeseja cancelar o pré-encerramento?"),
                     Dialogs::Yes);
    l->b_PreEncerrar->click();
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(os)), QStringLiteral("A"));
    // Read from the current row without filtering again, so the pre-closing button itself must
    // have refreshed the list.
    EXPECT_EQ(q().fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("A"));

    // Pre-closed with the exchange of TAG-001 (CTE-001) for TAG-002 (CTE-002), which goes to cost object 1.
    s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::Yes);
    // With Yes to the exchange, no separate pre-closing question is scripted: confirming the
    // transfer is followed directly by the situation P checked below.
    s->onModal(QStringLiteral("F_Transferencia_Objeto_Custo"), [&](QDialog *d) {
        auto *t = static_cast<TF_Transferencia_Objeto_Custo *>(d);
        EXPECT_EQ(t->ed_Atual_Equipamento_Atual->text(), QStringLiteral("CTE-001"));
        // Cost object 50 is where the removed equipment goes, CTE-002 is the replacement, and each
        // entry is left for the next so that its check runs. The confirmation is expected from
        // inside this script, as it comes up over the transfer window.
        digita(t->ed_Atual_Objeto_Custo_Novo, QStringLiteral("50"), t->ed_Novo_Equipamento_Novo);
        digita(t->ed_Novo_Equipamento_Novo, QStringLiteral("CTE-002"), t->ed_Atual_Seguranca);
        digita(t->ed_Atual_Seguranca, QStringLiteral("1"), t->ed_Atual_Objeto_Custo_Novo);
        s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
        t->SpeedButton1->click();
    });
    l->b_PreEncerrar->click();
    s->verifyAllConsumed();
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(os)), QStringLiteral("P"));
    // Each equipment reads as code:cost object:parent. CTE-001 moved to 50 and lost its parent,
    // CTE-002 took over cost object 1 and the place under CTE-P, and the motor CTE-A1 now hangs
    // under CTE-002. The left join and the '-' keep equipment without a parent in the text, where
    // a null would drop it.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(e.codigo_cte || ':' || e.codigo_objeto_custo || ':' ||"
                                   " coalesce(p.codigo_cte, '-'), ' ' order by e.codigo_cte)"
                                   "  from vexor_man.objeto_industria e left join vexor_man.objeto_industria p"
                                   "    on p.sequencial_objeto_industria = e.sequencial_objeto_pai"
                                   " where e.codigo_cte in ('CTE-001', 'CTE-002', 'CTE-A1')")),
              QStringLiteral("CTE-001:50:- CTE-002:1:CTE-P CTE-A1:1:CTE-002"));
    // The removed equipment got its first recommendations; the replacement keeps one row.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(sequencial_objeto_industria || ':' ||"
                                   " coalesce(sequencial_seguranca::text, '-') || coalesce(sequencial_risco::text, '-'),"
                                   " ' ' order by 1) from vexor_man.recomendacoes")),
              QStringLiteral("1:1- 2:11"));
    // The order itself keeps its cost object.
    EXPECT_EQ(daOrdem(os, QStringLiteral("codigo_objeto_custo")), QStringLiteral("1"));

    // Closed, with a failure analysis and a stop time.
    encerra(os, [&](TF_Encerramento_Ordem_Servico *w) {
        // The same 02:15 as in the first test, so 0.09375 is expected again below, this time on an
        // order created through the windows.
        digitaHora(w->edtParadaTotal, QStringLiteral("215"), w->edtParadaParcial);
        s->onModal(JanelaAnalise, [&](QDialog *d) {
            auto *a = static_cast<TF_EncerramentoOrdemServicoAnalise *>(d);
            digita(a->edtFalha, QStringLiteral("1"), a->edtLocal);
            digita(a->edtLocal, QStringLiteral("1"), a->edtCausa);
            digita(a->edtCausa, QStringLiteral("1"), a->edtFalha);
            a->B_Grava->click();
        });
        w->btnAddAnaliseFalha->click();
        s->expectMessage(Kind::Confirmation, Confirma, Dialogs::Ok);
        w->B_OK->click();
    });
    // Asked of the server first; the list is compared separately a few lines further down.
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(os)), QStringLiteral("E"));
    EXPECT_EQ(daOrdem(os, QStringLiteral("horario_parada_total")), QStringLiteral("0.09375"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_man.analise_falha where sequencial_ordem_servico = %1").arg(os)),
              QStringLiteral("1"));
    EXPECT_EQ(situacaoNaLista(os), QStringLiteral("E"));

    // And back: closing cancelled, then pre-closing cancelled.
    encerra(os, [&](TF_Encerramento_Ordem_Servico *w) {
        // The same button now asks the cancelling question, because the order it opens is closed.
        s->expectMessage(Kind::Confirmation, Cancela, Dialogs::Yes);
        w->B_OK->click();
    });
    // Back to P and not to A: cancelling the closing leaves the pre-closing in force, so a second
    // step is needed to open the order again.
    EXPECT_EQ(situacaoNaLista(os), QStringLiteral("P"));
    s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    s->expectMessage(Kind::Confirmation, QStringLiteral("Ordem Serviço pré-encerrada!\nDeseja cancelar o pré-encerramento?"),
                     Dialogs::Yes);
    l->b_PreEncerrar->click();
    EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(%1)").arg(os)), QStringLiteral("A"));
    // Joined with ||, which gives null if one part is null, so the match also proves that both
    // user names are still there after the two cancellations. Just the pre-closing mark went back
    // to 0.
    EXPECT_EQ(daOrdem(os, QStringLiteral("usuario_encerra || '|' || usuario_pre_encerra || '|' || pre_encerrado")),
              QStringLiteral("POSTGRES|POSTGRES|0"));
    // The typed stop time outlives both cancellations, so an order closed again later starts from
    // it.
    EXPECT_EQ(daOrdem(os, QStringLiteral("horario_parada_total")), QStringLiteral("0.09375"));
    EXPECT_FALSE(q().updatesPending());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

} // namespace
