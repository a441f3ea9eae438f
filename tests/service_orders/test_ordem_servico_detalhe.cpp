// The service order record window: new-order defaults, exit lookups, searches,
// radio rules, save checks, stop times, long texts, the tab lists, the labour list
// and saving against another user's change. Each test drives the window through
// its named controls, as a modal window scripted by ScriptedDialogs, on the rows of
// FixtureOrdens.
#include "C_PesquisaGlobal.h"
#include "DBGrid.h"
#include "Database.h"
#include "Errors.h"
#include "FixtureOrdens.h"
#include "ListaOrdens.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TDBCheckBox.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TDBRadioGroup.h"
#include "TestDatabase.h"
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
// The window's object name is the key under which onModal attaches a script to it, so it has to
// equal det->objectName(). The first test checks this, since the other scripts depend on it.
const QString JanelaDetalhe = QStringLiteral("F_Ordem_Servico_Detalhe");
// The refusal expected when a row was changed in the database after it was read. Saving the order
// and posting a labour row both use this same text.
const QString Alterado = QStringLiteral(
    "Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");

// Each test gets its own connection, list and window, but the rows are loaded once for the whole
// suite. What a test stores therefore stays for the next ones, and tests that change a column
// others rely on put it back at the end, such as risk key 103 on order 801.
class OrdemServicoDetalhe : public ::testing::Test {
protected:
    // Runs once before the first test, not before each one. A test that expects a starting value
    // needs the earlier tests to have restored it.
    static void SetUpTestSuite() { FixtureOrdens::carrega(); }

    void SetUp() override
    {
        // A raw libpq connection, handed to db by attach and released by PQfinish in TearDown. It
        // has to outlive both db and the queries of lista.
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        s = &ScriptedDialogs::install();
        // The search window is a global shared by the tests. It is created by the first one that
        // finds it missing, and TearDown leaves it in place, so later tests reuse the same object.
        if (!F_PesquisaGlobal)
            F_PesquisaGlobal = new TF_PesquisaGlobal();
        // The list is built after the database is attached, because it opens its queries on it.
        // det is copied from it for shorter test code, so it is not valid once lista has been
        // reset.
        lista = std::make_unique<Lista>();
        det = lista->det;
    }
    void TearDown() override
    {
        // Left-over scripted dialogs are checked first, so an expected message that did not appear
        // is reported for the test that expected it. After that the teardown runs against the
        // order of SetUp: the list with its queries, the database, then the connection beneath
        // them.
        s->verifyAllConsumed();
        lista.reset();
        db.reset();
        PQfinish(m_conn);
    }

    // Opens the window in change (or new) mode and runs the script while it is on screen.
    void altera(int sequencial, const std::function<void()> &script)
    {
        // The list has to stand on the order before the window opens, because AlteraRegistro works
        // on the current record of lista->q. The script is registered before the call since the
        // window is modal: AlteraRegistro returns after it closes. Checks written after altera()
        // in a test therefore look at the state left behind.
        lista->vaiPara(sequencial);
        s->onModal(JanelaDetalhe, [&](QDialog *) { script(); });
        det->AlteraRegistro(lista->q);
    }
    void novo(const std::function<void()> &script)
    {
        // No positioning is needed here, as NovoRegistro inserts a record of its own. The script
        // is held by reference, which is sound because it runs before novo() returns.
        s->onModal(JanelaDetalhe, [&](QDialog *) { script(); });
        det->NovoRegistro(lista->q);
    }
    // Leaves without saving.
    void sai()
    {
        // The order's edit is cancelled before the exit button is clicked. With changes still
        // pending, the exit would ask whether to save them, and the scripts that call sai() expect
        // no such question.
        if (lista->q->isEditing())
            lista->q->cancel();
        // The click is skipped when the window has already closed.
        if (det->isVisible())
            det->B_Sair->click();
    }

    // Types into a field the way the user does and leaves it.
    void digita(QLineEdit *e, const QString &texto)
    {
        // Selecting everything makes the typed text replace the old one. An empty text produces no
        // key strokes, so Backspace is sent to delete the selection instead. The focus then moves
        // to another edit, because the lookups run when a field is left: DBEdit1 is the usual
        // target, and DBEdit2 takes its place when DBEdit1 itself was typed into.
        e->setFocus();
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        (e == det->DBEdit1 ? static_cast<QWidget *>(det->DBEdit2) : det->DBEdit1)->setFocus();
    }

    // Returns the first column of the first row. A query without rows gives a null Value rather
    // than an error, which the tests use to show that a record is not stored.
    Value scalar(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.isEmpty() ? Value() : q.field(0).value();
    }
    // Reads the stored value from the table, not from the list or the window, so it shows what a
    // save really wrote. The column text goes into the SQL as it is: passing "1" gives "select 1
    // ... where key = n", which is null exactly when the order does not exist.
    Value coluna(int sequencial, const QString &col)
    {
        return scalar(QStringLiteral("select %1 from vexor_man.ordem_servico where sequencial_ordem_servico = %2")
                          .arg(col)
                          .arg(sequencial));
    }
    // Another user changes the database on a connection of its own.
    void outroUsuario(const QString &sql) { TestDatabase::instance().exec(sql); }
    // Reads one column of every row by row index, from 0 to recordCount() - 1, without moving the
    // current record. setRecNo, used elsewhere in these tests, counts from 1.
    static QStringList valores(Query *q, const QString &campo)
    {
        QStringList out;
        const int c = q->fieldByName(campo).index();
        for (int r = 0; r < q->recordCount(); ++r)
            out << q->cell(r, c).toString();
        return out;
    }

    // Declared before lista, so that implicit destruction, which runs in reverse order, also
    // removes the list before the database it uses.
    std::unique_ptr<Database> db;
    // Points at the object returned by install(). The fixture does not delete it.
    ScriptedDialogs *s = nullptr;
    std::unique_ptr<Lista> lista;
    // Borrowed from lista, not owned. It is set again in each SetUp.
    TF_Ordem_Servico_Detalhe *det = nullptr;

private:
    PGconn *m_conn = nullptr;
};

// ------------------------------------------------------------------ new order

TEST_F(OrdemServicoDetalhe, NovaOrdemRecebePadroesENumeroIgualAChaveEGrava)
{
    EXPECT_EQ(det->objectName(), JanelaDetalhe);
    EXPECT_EQ(det->windowTitle(), QStringLiteral("Ordem Serviço Detalhe"));
    // Declared outside the script because the key is needed after the window has closed, to read
    // the stored order.
    qlonglong chave = 0;
    novo([&] {
        Lista &l = *lista;
        chave = l.f(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
        // Generated keys lie above 1000, which keeps them apart from the fixture orders 801 to
        // 805.
        EXPECT_GT(chave, 1000);
        EXPECT_EQ(l.f(QStringLiteral("NUMERO_ORDEM_SERVICO")).asInteger(), chave);
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_FUNCIONARIO")).asInteger(), 10);
        EXPECT_EQ(l.f(QStringLiteral("NOME_FUNCIONARIO")).asString(), QStringLiteral("JOSÉ DA SILVA"));
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        EXPECT_EQ(l.f(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).asString(), QStringLiteral("( 01 ) METALÚRGICA ALFA LTDA"));
        // The opening date is compared with the server's clock, not this machine's. secsTo is
        // signed, so the absolute value is taken, and up to 60 seconds may pass between filling
        // the field and running this query.
        const QDateTime servidor = scalar(QStringLiteral("select localtimestamp(0)")).toDateTime();
        EXPECT_LE(std::abs(l.f(QStringLiteral("DATA_ABERTURA")).asDateTime().secsTo(servidor)), 60);
        EXPECT_EQ(det->DBRadioGroup2->value(), QStringLiteral("P"));
        EXPECT_EQ(det->DBRadioGroup1->value(), QStringLiteral("I"));
        EXPECT_EQ(det->DBRadioGroup3->value(), QStringLiteral("N"));
        EXPECT_FALSE(det->DBCheckBox1->isChecked());
        // The procedure code is text, so the default is compared as the string "0". It resolves to
        // key 601, just as a typed code would resolve to its key.
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO")).asString(), QStringLiteral("0"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO")).asInteger(), 601);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO")).asString(), QStringLiteral("SEM PROCEDIMENTO"));
        EXPECT_EQ(l.f(QStringLiteral("USUARIO")).asString(), scalar(QStringLiteral("select vexor.usuario_atual()")).toString());
        EXPECT_EQ(QApplication::focusWidget(), det->DBEdit1);
        EXPECT_FALSE(det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet2)));

        // Request and cost object are the two required fields that a new order leaves empty. The
        // procedure is required too, but its default already fills it, so the save goes through
        // without a message.
        digita(det->DBEdit2, QStringLiteral("VAZAMENTO NA BOMBA"));
        digita(det->DBEdit10, QStringLiteral("55"));
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("MANUTENÇÃO MECÂNICA"));
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    // The window is closed by now, so these checks read the table. The number must still equal the
    // key, as it was not edited.
    EXPECT_EQ(coluna(int(chave), QStringLiteral("numero_ordem_servico")).toLongLong(), chave);
    EXPECT_EQ(coluna(int(chave), QStringLiteral("descricao_ordem_servico")).toString(), QStringLiteral("VAZAMENTO NA BOMBA"));
    EXPECT_EQ(coluna(int(chave), QStringLiteral("pre_encerrado")).toString(), QStringLiteral("0"));
    EXPECT_EQ(coluna(int(chave), QStringLiteral("emprestimo")).toInt(), 0);
    EXPECT_EQ(coluna(int(chave), QStringLiteral("codigo_objeto_custo")).toInt(), 55);
    EXPECT_EQ(coluna(int(chave), QStringLiteral("sequencial_procedimento_padrao")).toInt(), 601);
}

// A used number is found when the order is saved, not when the field is left: typing 801 raises no
// message, clicking save does.
TEST_F(OrdemServicoDetalhe, NumeroJaUsadoPerguntaNaoMantemEmEdicaoSimGravaComNumeroNovo)
{
    const QString pergunta = QStringLiteral("Esse Número Ordem Serviço já existe!\nDeseja gerar novo número?");
    qlonglong chave = 0;
    novo([&] {
        chave = lista->f(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
        digita(det->DBEdit2, QStringLiteral("NUMERO REPETIDO"));
        digita(det->DBEdit10, QStringLiteral("55"));
        digita(det->DBEdit1, QStringLiteral("801"));

        // The last argument names the buttons that the question must offer. The expectation has to
        // be set before the click, because the question opens inside it.
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::No, Dialogs::Yes | Dialogs::No);
        det->B_Grava->click();
        EXPECT_TRUE(det->isVisible());
        EXPECT_EQ(lista->q->state(), DataSetState::Insert);
        EXPECT_EQ(lista->f(QStringLiteral("NUMERO_ORDEM_SERVICO")).asInteger(), 801);
        // After No the insert is still open with 801 in the field, and no row exists under the new
        // key.
        EXPECT_TRUE(coluna(int(chave), QStringLiteral("1")).isNull());

        // The number is still 801, so the same click asks again. Yes replaces the number and saves
        // in that one step, and the window closes.
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::Yes);
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    const qlonglong numero = coluna(int(chave), QStringLiteral("numero_ordem_servico")).toLongLong();
    // The new number is not compared with the key, as the two need not be equal after a
    // renumbering. What matters is that it is not 801 and lies in the generated range.
    EXPECT_NE(numero, 801);
    EXPECT_GT(numero, 1000);
    // The fixture's own order keeps 801 and stays the sole holder of it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from vexor_man.ordem_servico where numero_ordem_servico = 801")).toInt(), 1);
}

// ------------------------------------------------------------------ exit lookups and searches

TEST_F(OrdemServicoDetalhe, SaidaDosCamposDeCodigoBuscaDescricaoEChave)
{
    // The edit is stored as a pointer to member, so a row names a field of the window class and is
    // bound to the actual window in the loop. An empty campoChave means that the code has no
    // separate key field to check.
    struct Caso {
        TDBEdit *TF_Ordem_Servico_Detalhe::*edit;
        QString codigo, campoDescricao, descricao, campoChave;
        Value chave;
    };
    using D = TF_Ordem_Servico_Detalhe;
    // Rows for one edit follow each other in the same open window, and their order matters. A
    // known code fills description and key, then an unknown one must empty them again: in DBEdit4,
    // "4" gives RISCO ELÉTRICO and key 104, and "77" right after it must clear both. A not-found
    // row placed first could pass merely because the field had been empty already.
    const QList<Caso> casos = {
        {&D::DBEdit3, "11", "NOME_FUNCIONARIO", "MARIA SOUZA", {}, {}},
        {&D::DBEdit3, "12", "NOME_FUNCIONARIO", {}, {}, {}}, // dismissed: no name
        {&D::DBEdit3, "99", "NOME_FUNCIONARIO", {}, {}, {}},
        {&D::DBEdit4, "4", "DESCRICAO_RISCO", "RISCO ELÉTRICO", "SEQUENCIAL_RISCO", 104},
        {&D::DBEdit4, "77", "DESCRICAO_RISCO", {}, "SEQUENCIAL_RISCO", {}},
        {&D::DBEdit5, "2", "DESCRICAO_TIPO_MANUTENCAO", "PREVENTIVA", "SEQUENCIAL_TIPO_MANUTENCAO", 202},
        {&D::DBEdit5, "9", "DESCRICAO_TIPO_MANUTENCAO", {}, "SEQUENCIAL_TIPO_MANUTENCAO", {}},
        {&D::DBEdit6, "2", "DESCRICAO_PRIORIDADE", "NORMAL", "SEQUENCIAL_PRIORIDADE", 302},
        {&D::DBEdit6, "9", "DESCRICAO_PRIORIDADE", {}, "SEQUENCIAL_PRIORIDADE", {}},
        {&D::DBEdit7, "2", "DESCRICAO_SEGURANCA", "CINTO PARAQUEDISTA", "SEQUENCIAL_SEGURANCA", 402},
        {&D::DBEdit7, "9", "DESCRICAO_SEGURANCA", {}, "SEQUENCIAL_SEGURANCA", {}},
        {&D::DBEdit8, "2", "DESCRICAO_PROVIDENCIA", "AJUSTAR", "SEQUENCIAL_PROVIDENCIA", 502},
        {&D::DBEdit8, "9", "DESCRICAO_PROVIDENCIA", {}, "SEQUENCIAL_PROVIDENCIA", {}},
        {&D::DBEdit13, "P-10", "DESCRICAO_PROCEDIMENTO_PADRAO", "LUBRIFICAR MANCAIS", "SEQUENCIAL_PROCEDIMENTO_PADRAO", 602},
        {&D::DBEdit13, "X-1", "DESCRICAO_PROCEDIMENTO_PADRAO", {}, "SEQUENCIAL_PROCEDIMENTO_PADRAO", {}},
        {&D::DBEdit10, "60", "DESCRICAO_OBJETO_CUSTO", "UTILIDADES", {}, {}},
        {&D::DBEdit10, "61", "DESCRICAO_OBJETO_CUSTO", {}, {}, {}},
        {&D::DBEdit11, "2", "RAZAO_SOCIAL_EMPRESA", "BETA ALIMENTOS S.A.", {}, {}},
        {&D::DBEdit11, "9", "RAZAO_SOCIAL_EMPRESA", {}, {}, {}},
        {&D::DBEdit12, "13", "NOME_RESPONSAVEL_MANUTENCAO", "ANA LIMA", {}, {}},
        {&D::DBEdit12, "12", "NOME_RESPONSAVEL_MANUTENCAO", {}, {}, {}},
        {&D::DBEdit14, "11", "NOME_RESPONSAVEL2_MANUTENCAO", "MARIA SOUZA", {}, {}},
        {&D::DBEdit14, "98", "NOME_RESPONSAVEL2_MANUTENCAO", {}, {}, {}},
    };
    altera(801, [&] {
        for (const Caso &c : casos) {
            TDBEdit *e = det->*c.edit;
            digita(e, c.codigo);
            // Names the edit and the code in a failure, since all rows share the same checks.
            const std::string onde = (e->objectName() + ' ' + c.codigo).toStdString();
            EXPECT_EQ(lista->f(c.campoDescricao).asString(), c.descricao) << onde;
            if (!c.campoChave.isEmpty()) {
                // Comparing as text lets one check serve both outcomes: key 104 against "104", and
                // a cleared key against the empty Value of the table row.
                EXPECT_EQ(lista->f(c.campoChave).value().toString(), c.chave.toString()) << onde;
            }
            // the read-only text beside the field shows the description
            auto *texto = det->findChild<TDBEdit *>(QStringLiteral("DBText_") + c.campoDescricao);
            // The text control is found by its object name, "DBText_" followed by the field name.
            // Renaming one in the window breaks this lookup.
            ASSERT_TRUE(texto) << onde;
            EXPECT_EQ(texto->text(), c.descricao) << onde;
        }
        sai();
    });
}

// A new order is used first because its codes are still empty, which is what allows the equipment
// to fill them. The second part repeats the exit on an existing order that already has a cost
// object.
TEST_F(OrdemServicoDetalhe, SaidaDoEquipamentoPreencheVaziosRecusaTagDesconhecidaEIgnoraVazia)
{
    novo([&] {
        Lista &l = *lista;
        digita(det->DBEdit9, QStringLiteral("BOMBA-01"));
        // One exit from the TAG field sets the equipment key and also brings in cost object, risk,
        // safety, provision and priority, each with its description or key. For BOMBA-01 these
        // include cost object 55, risk code 3 and risk key 103.
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).asInteger(), 701);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_OBJETO_INDUSTRIA")).asString(), QStringLiteral("BOMBA CENTRÍFUGA 01"));
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 55);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("MANUTENÇÃO MECÂNICA"));
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_RISCO")).asInteger(), 3);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_RISCO")).asString(), QStringLiteral("TRABALHO EM ALTURA"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_RISCO")).asInteger(), 103);
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_SEGURANCA")).asInteger(), 401);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_PROVIDENCIA")).asString(), QStringLiteral("TROCAR PEÇA"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_PRIORIDADE")).asInteger(), 301);
        // never from the equipment
        EXPECT_TRUE(l.f(QStringLiteral("SEQUENCIAL_TIPO_MANUTENCAO")).isNull());
        EXPECT_TRUE(l.f(QStringLiteral("CODIGO_RESPONSAVEL_MANUTENCAO")).isNull());

        // Codes already chosen stay; an equipment that names nothing changes nothing else.
        digita(det->DBEdit4, QStringLiteral("4"));
        // Risk 4 was typed by hand and must survive the change of equipment. Cost object 55 came
        // from BOMBA-01 and also stays, because a filled code is not replaced, whatever filled it.
        digita(det->DBEdit9, QStringLiteral("VALV-03"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).asInteger(), 703);
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_RISCO")).asInteger(), 104);
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 55);

        // Empty TAG: nothing happens, the equipment stays.
        digita(det->DBEdit9, QString());
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).asInteger(), 703);

        s->expectMessage(Kind::Warning, QStringLiteral("Equipamento inválido ou não cadastrado!"), Dialogs::Ok);
        digita(det->DBEdit9, QStringLiteral("NAO-EXISTE"));
        // digita() moved the focus on to DBEdit1, so finding it on DBEdit9 shows that the refusal
        // sent the user back to the field. The key of the former equipment, 703, is cleared as
        // well, so the order does not keep an equipment that differs from the typed TAG.
        EXPECT_EQ(QApplication::focusWidget(), det->DBEdit9);
        EXPECT_TRUE(l.f(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).isNull());
        sai();
    });
    // An order with its own cost object keeps it.
    altera(801, [&] {
        // Typed before the TAG on purpose: BOMBA-01 would bring cost object 55, and the 60 already
        // present has to win.
        digita(det->DBEdit10, QStringLiteral("60"));
        digita(det->DBEdit9, QStringLiteral("BOMBA-01"));
        EXPECT_EQ(lista->f(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 60);
        EXPECT_EQ(lista->f(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("UTILIDADES"));
        sai();
    });
}

TEST_F(OrdemServicoDetalhe, BotoesDePesquisaEscolhemPeloDialogoERodamASaida)
{
    // Prepares the next search window and must be called before the click or key that opens it.
    // linha is a record number counted from 1, and a negative one cancels. The inner lambda copies
    // its values because it runs after escolhe() has returned, so the list behind visto must live
    // until the search has closed.
    auto escolhe = [&](const QString &palavra, int linha, QStringList *visto = nullptr) {
        s->onModal(QStringLiteral("F_PesquisaGlobal"), [=](QDialog *w) {
            auto *q = w->findChild<Query *>(QStringLiteral("Query"));
            // The rows are noted before a word is typed, so visto holds everything the search
            // offers at first. The column at index 1 is the code that the field receives.
            if (visto)
                *visto = valores(q, q->field(1).fieldName());
            auto *word = w->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            QTest::keyClicks(word, palavra);
            w->findChild<QPushButton *>(QStringLiteral("B_Pesquisa"))->click();
            if (linha < 0) {
                w->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
                return;
            }
            // The record is chosen after the search button has run, so linha counts within the
            // filtered result.
            q->setRecNo(linha);
            w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    };
    altera(801, [&] {
        Lista &l = *lista;
        // F3 in the risk field opens its search; the chosen code runs the field's lookup.
        escolhe(QStringLiteral("risco"), 1);
        det->DBEdit4->setFocus();
        QTest::keyClick(det->DBEdit4, Qt::Key_F3);
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_RISCO")).asInteger(), 4);
        EXPECT_EQ(l.f(QStringLiteral("DESCRICAO_RISCO")).asString(), QStringLiteral("RISCO ELÉTRICO"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_RISCO")).asInteger(), 104);

        // Text codes: the TAG of active equipment only, then the equipment exit.
        QStringList tags;
        escolhe(QString(), 1, &tags);
        det->btObjeto_Industria->click();
        // The order of the rows is not part of what is tested, so both sides are compared sorted.
        // MOTOR-02, which a later test sees refused as deactivated, must be missing.
        tags.sort();
        EXPECT_EQ(tags, (QStringList{QStringLiteral("BOMBA-01"), QStringLiteral("VALV-03")}));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).asInteger(), 701);

        // Dismissed employees are not offered; cancelling leaves the field alone.
        QStringList codigos;
        escolhe(QString(), -1, &codigos);
        det->btForne->click();
        codigos.sort();
        EXPECT_EQ(codigos, (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("13")}));
        // The search was cancelled, so code 10 is still there.
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_FUNCIONARIO")).asInteger(), 10);

        escolhe(QStringLiteral("lubrificar"), 1);
        det->btProcedimento->click();
        // The chosen code is text, "P-10", and its key 602 comes from the same exit lookup that
        // typing it would run.
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO")).asString(), QStringLiteral("P-10"));
        EXPECT_EQ(l.f(QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO")).asInteger(), 602);

        escolhe(QStringLiteral("beta"), 1);
        det->SpeedButton5->click();
        EXPECT_EQ(l.f(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        EXPECT_EQ(l.f(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).asString(), QStringLiteral("BETA ALIMENTOS S.A."));
        sai();
    });
    // The register buttons open their registers (suite service_orders_cadastros).
    for (QToolButton *b : {det->SpeedButton1, det->SpeedButton3, det->SpeedButton4, det->SpeedButton6,
                           det->SpeedButton8, det->SpeedButton10})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// ------------------------------------------------------------------ radio rules

TEST_F(OrdemServicoDetalhe, PropriaEhSempreInternaEAbaDeTerceirosSoParaTerceiroExterno)
{
    // Asks the tab widget through the page's index, because visibility belongs to the tab and not
    // to the page.
    auto abaTerceiros = [&] { return det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet2)); };
    altera(805, [&] {
        Lista &l = *lista;
        EXPECT_TRUE(abaTerceiros()); // T and E
        det->DBRadioGroup2->button(0)->click(); // Própria
        EXPECT_EQ(l.f(QStringLiteral("PROPRIA_TERCEIRO")).asString(), QStringLiteral("P"));
        EXPECT_FALSE(abaTerceiros());
        EXPECT_EQ(l.f(QStringLiteral("INTERNO_EXTERNO")).asString(), QStringLiteral("E"));
        // The button gets the focus first, so that moving to DBEdit1 counts as leaving the group.
        // Without it the exit rule might have nothing to react to.
        det->DBRadioGroup2->button(0)->setFocus();
        det->DBEdit1->setFocus(); // leaving " Tipo "
        EXPECT_EQ(l.f(QStringLiteral("INTERNO_EXTERNO")).asString(), QStringLiteral("I"));
        EXPECT_EQ(det->DBRadioGroup1->value(), QStringLiteral("I"));

        // Here no exit is needed: choosing E while the order is P is undone by the click itself.
        det->DBRadioGroup1->button(1)->click(); // Externo while Própria: back to Interno
        EXPECT_EQ(l.f(QStringLiteral("INTERNO_EXTERNO")).asString(), QStringLiteral("I"));
        EXPECT_FALSE(abaTerceiros());

        // T alone is not enough, since the record still says I. The tab appears after the second
        // click, when both T and E hold.
        det->DBRadioGroup2->button(1)->click(); // Terceiro
        EXPECT_FALSE(abaTerceiros());
        det->DBRadioGroup1->button(1)->click(); // Externo
        EXPECT_EQ(l.f(QStringLiteral("INTERNO_EXTERNO")).asString(), QStringLiteral("E"));
        EXPECT_TRUE(abaTerceiros());
        sai();
    });
}

// ------------------------------------------------------------------ save checks

TEST_F(OrdemServicoDetalhe, ChecagensAoGravarRecusamComMensagemEMantemOsValores)
{
    // acao is run inside the open window, so each row can bring the order into the state that its
    // check refuses.
    struct Caso {
        int ordem;
        std::function<void()> acao;
        Kind tipo;
        QString mensagem;
    };
    // For 803 and 804 the state of the order is the reason for the refusal, and the typed risk is
    // just a change to save. The rows for 801 empty one required field each. MOTOR-02 is
    // different: its TAG exists, so leaving the field accepts it, and the refusal comes with the
    // save.
    const QList<Caso> casos = {
        {803, [&] { digita(det->DBEdit4, QStringLiteral("4")); }, Kind::Warning, QStringLiteral("Ordem de Serviço Encerrada!")},
        {804, [&] { digita(det->DBEdit4, QStringLiteral("4")); }, Kind::Warning, QStringLiteral("Ordem de Serviço Pré-Encerrada!")},
        {801, [&] { digita(det->DBEdit10, QString()); }, Kind::Error, QStringLiteral("É obrigatório informar o Objeto Custo!")},
        {801, [&] { digita(det->DBEdit2, QString()); }, Kind::Error, QStringLiteral("É obrigatório informar a Solicitação!")},
        {801, [&] { digita(det->DBEdit13, QString()); }, Kind::Error, QStringLiteral("É obrigatório informar o Procedimento!")},
        {801, [&] { digita(det->DBEdit9, QStringLiteral("MOTOR-02")); }, Kind::Error, QStringLiteral("Equipamento desativado!")},
    };
    for (const Caso &c : casos) {
        altera(c.ordem, [&] {
            // Code 13 with its looked-up name serves as a marker. It must still be in the window
            // after the refusal, and must not have reached the table, where 11 is stored.
            digita(det->DBEdit12, QStringLiteral("13")); // a change of the user's that must stay
            c.acao();
            // Set after acao() so that the message belongs to the save. A dialog raised earlier,
            // on leaving the field, would not have been expected.
            s->expectMessage(c.tipo, c.mensagem, Dialogs::Ok);
            det->B_Grava->click();
            EXPECT_TRUE(det->isVisible()) << c.mensagem.toStdString();
            EXPECT_EQ(lista->q->state(), DataSetState::Edit) << c.mensagem.toStdString();
            EXPECT_EQ(lista->f(QStringLiteral("CODIGO_RESPONSAVEL_MANUTENCAO")).asInteger(), 13);
            EXPECT_EQ(lista->f(QStringLiteral("NOME_RESPONSAVEL_MANUTENCAO")).asString(), QStringLiteral("ANA LIMA"));
            sai();
        });
        // sai() dropped the edit, so 11 shows that the refused save wrote nothing, and that the
        // next row for the same order starts from unchanged data.
        EXPECT_EQ(coluna(c.ordem, QStringLiteral("codigo_responsavel_manutencao")).toInt(), 11) << c.mensagem.toStdString();
    }
    // Outside the record window (pre-closing, closing) the same closed order is stored.
    lista->vaiPara(803);
    // The refusal of closed orders belongs to the window's save. Going through the list's query
    // directly, with edit, post, applyUpdates and commitUpdates in this order, stores the change
    // on order 803 without a message.
    lista->q->edit();
    lista->f(QStringLiteral("OBRA")).setAsString(QStringLiteral("OBRA 7"));
    lista->q->post();
    lista->q->applyUpdates();
    lista->q->commitUpdates();
    EXPECT_EQ(coluna(803, QStringLiteral("obra")).toString(), QStringLiteral("OBRA 7"));
}

TEST_F(OrdemServicoDetalhe, HorarioDeParadaConvertidoDeHHMMParaFracaoDoDia)
{
    struct Caso {
        QString total, parcial;
        Value esperadoTotal, esperadoParcial;
    };
    // 801 starts with a total stop time of 0.0625 (01:30) and no partial one.
    const QList<Caso> casos = {
        {QStringLiteral(":"), QStringLiteral(""), 0.0625, Value()},
        {QStringLiteral("02:15"), QStringLiteral("01:30"), 0.09375, 0.0625},
        {QStringLiteral("ab:cd"), QStringLiteral(":"), 0.0, 0.0625},
        {QStringLiteral("1:30"), QStringLiteral("00:45"), 0.0, 0.03125},
    };
    for (const Caso &c : casos) {
        altera(801, [&] {
            // The texts are set through the fields instead of being typed, so each one reaches the
            // conversion exactly as written in the table.
            lista->f(QStringLiteral("DESC_HORARIO_PARADA_TOTAL")).setAsString(c.total);
            lista->f(QStringLiteral("DESC_HORARIO_PARADA_PARCIAL")).setAsString(c.parcial);
            det->B_Grava->click();
            EXPECT_FALSE(det->isVisible());
        });
        const std::string onde = (c.total + " / " + c.parcial).toStdString();
        const Value total = coluna(801, QStringLiteral("horario_parada_total"));
        const Value parcial = coluna(801, QStringLiteral("horario_parada_parcial"));
        EXPECT_DOUBLE_EQ(total.toDouble(), c.esperadoTotal.toDouble()) << onde;
        // Null is checked apart from the number, because a stop time that was not given must stay
        // distinct from one of zero.
        EXPECT_EQ(parcial.isNull(), c.esperadoParcial.isNull()) << onde;
        EXPECT_DOUBLE_EQ(parcial.toDouble(), c.esperadoParcial.toDouble()) << onde;
        // Reopening makes the list read the stored values again, which the next row starts from.
        lista->q->close();
        lista->q->open();
    }

    // 100 hours and more: shown whole, kept by a save that did not touch them, read back when typed.
    outroUsuario(QStringLiteral("update vexor_man.ordem_servico set horario_parada_total = 5, horario_parada_parcial = 4.2"
                                " where sequencial_ordem_servico = 801"));
    lista->q->close();
    lista->q->open();
    // The total of 5 days is shown as 5 * 24 = 120 hours, so the hours are not cut to two digits
    // or wrapped at a day. Only the risk is edited, which makes the save leave both times alone.
    altera(801, [&] {
        EXPECT_EQ(lista->f(QStringLiteral("DESC_HORARIO_PARADA_TOTAL")).asString(), QStringLiteral("120:00"));
        digita(det->DBEdit4, QStringLiteral("4"));
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    EXPECT_DOUBLE_EQ(coluna(801, QStringLiteral("horario_parada_total")).toDouble(), 5.0);
    // 4.2 days are 100.8 hours, shown as 100:48. Turning that text back into a fraction could
    // differ from 4.2 in the last digits, so an untouched time must not go through the conversion
    // again.
    EXPECT_DOUBLE_EQ(coluna(801, QStringLiteral("horario_parada_parcial")).toDouble(), 4.2)
        << "an unchanged 100:48 must keep its exact stored value";
    altera(801, [&] {
        lista->f(QStringLiteral("DESC_HORARIO_PARADA_TOTAL")).setAsString(QStringLiteral("100:30"));
        det->B_Grava->click();
    });
    // 100:30 is 100.5 hours, and 100.5 / 24 gives 4.1875 days.
    EXPECT_DOUBLE_EQ(coluna(801, QStringLiteral("horario_parada_total")).toDouble(), 100.5 / 24);
    // Puts order 801 back to 01:30, no partial time and risk key 103, which later tests take as
    // their starting point.
    outroUsuario(QStringLiteral("update vexor_man.ordem_servico set horario_parada_total = 0.0625, horario_parada_parcial = null,"
                                " sequencial_risco = 103 where sequencial_ordem_servico = 801"));
    lista->q->close();
    lista->q->open();
}

// A user without the update right who viewed an order and then consults another
// finds nothing that changes the order or its sub-records.
TEST_F(OrdemServicoDetalhe, SemDireitoDeAlterarVisualizarEDepoisConsultarNaoMudaNada)
{
    // The permission row is written for the current database user, the one the window runs as. Any
    // rows already there are removed first, so this one alone decides.
    outroUsuario(QStringLiteral("delete from vexor.permissao_usuario;"
                                "insert into vexor.permissao_usuario values ((select vexor.usuario_atual()), 0, 1, 0)"));
    const QString maoObraAntes = scalar(QStringLiteral("select count(*) from vexor_man.ordem_serv_mao_obra")).toString();
    // The first opening goes through AlteraRegistro, which still shows the window but with the
    // labour button disabled. The second opening, on another order, then checks that nothing from
    // this one is left enabled.
    altera(801, [&] {
        EXPECT_FALSE(det->b_adiciona->isEnabled());
        det->B_Sair->click();
    });
    lista->vaiPara(805);
    // The script is registered here but runs inside the ConsultaRegistro call further down.
    s->onModal(JanelaDetalhe, [&](QDialog *) {
        for (QToolButton *b : {det->B_Grava, det->B_Novo, det->b_adiciona, det->b_modifica, det->b_exclui, det->adiciona,
                               det->modifica, det->exclui})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        for (QAction *a : {det->Adiciona1, det->Modifica1, det->Exclui1, det->Novo1, det->Grava1})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(det->grdMaoObra->isReadOnly());
        EXPECT_TRUE(det->Sair1->isEnabled());
        // Trying anyway changes nothing.
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        // Qt ignores click() on a disabled button and trigger() on a disabled action. The labour
        // query staying in Browse confirms that no row was begun by either way in.
        det->b_adiciona->click();
        det->Adiciona1->trigger();
        EXPECT_EQ(det->Q_MaoObra->state(), DataSetState::Browse);
        det->B_Sair->click();
    });
    det->ConsultaRegistro(lista->q);
    // Labour rows are stored at once and not with the order, so an insert that slipped through
    // would show in this count.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from vexor_man.ordem_serv_mao_obra")).toString(), maoObraAntes);
    // An empty permission table means no restriction, as the opening that follows shows with its
    // enabled controls. Leaving the row in place would disable saving for the tests after this
    // one.
    outroUsuario(QStringLiteral("delete from vexor.permissao_usuario"));

    // With the right back, the next opening gives every control back.
    altera(801, [&] {
        EXPECT_TRUE(det->B_Grava->isEnabled());
        EXPECT_TRUE(det->b_adiciona->isEnabled());
        det->B_Sair->click();
    });
}

// Showing the order rebinds its own header only: the edits of the contractor
// service window it owns stay on that window's queries.
TEST_F(OrdemServicoDetalhe, ExibicaoNaoReligaCamposDasJanelasDeServicoTerceiro)
{
    // The query behind each edit is noted before the order is shown, then compared while it is on
    // screen.
    QList<QPair<TDBEdit *, Query *>> antes;
    for (TDBEdit *e : det->F_Servico_Terceiro->findChildren<TDBEdit *>())
        antes.append({e, e->dataSet()});
    // Without any edits the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(antes.isEmpty());
    altera(805, [&] {
        for (const auto &[e, q] : antes)
            EXPECT_EQ(e->dataSet(), q) << e->objectName().toStdString();
        sai();
    });
}

// An impossible date does not keep the user in the window: leaving offers to drop the changes.
TEST_F(OrdemServicoDetalhe, DataImpossivelNaoPrendeOUsuario)
{
    const QString pergunta = QStringLiteral("'31/02/2025' não é uma data válida\nDeseja descartar as alterações e sair?");
    const Value antes = coluna(801, QStringLiteral("data_abertura"));
    altera(801, [&] {
        // A valid change made next to the impossible date. After the exit the risk key must still
        // be 103, which shows that the whole edit was dropped and not just the date.
        digita(det->DBEdit4, QStringLiteral("4"));
        QLineEdit *data = det->wwDBDateTimePicker1;
        data->setFocus();
        data->selectAll();
        // Only digits are typed, and the control puts in the separators: 31022025 becomes
        // 31/02/2025. The text is asserted first because the expected question quotes it.
        QTest::keyClicks(data, QStringLiteral("31022025"));
        ASSERT_EQ(data->text(), QStringLiteral("31/02/2025"));
        // No means staying: the window remains open with the typed date, so it can still be
        // corrected.
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::No);
        det->B_Sair->click();
        EXPECT_TRUE(det->isVisible());
        EXPECT_EQ(data->text(), QStringLiteral("31/02/2025")) << "staying keeps what was typed";
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::Yes);
        // Escape leads to the same question as the exit button, and Yes leaves without saving.
        QTest::keyClick(data, Qt::Key_Escape);
        EXPECT_FALSE(det->isVisible());
    });
    EXPECT_EQ(coluna(801, QStringLiteral("data_abertura")), antes);
    EXPECT_EQ(coluna(801, QStringLiteral("sequencial_risco")).toInt(), 103);
    // The list must hold no pending change either, or a later applyUpdates would still send it.
    EXPECT_FALSE(lista->q->updatesPending());
}

// ------------------------------------------------------------------ long texts

TEST_F(OrdemServicoDetalhe, TextosDeMilCaracteresNaoSaoCortadosAoGravar)
{
    // Builds the same texts that the fixture stored on order 805, so the comparisons cover every
    // character and not just the length.
    const QString solicitacao = FixtureOrdens::textoLongo(QLatin1Char('D'));
    const QString observacao = FixtureOrdens::textoLongo(QLatin1Char('O'));
    ASSERT_EQ(solicitacao.size(), 1000);
    // Opening and closing without a change asks nothing.
    altera(805, [&] {
        // The window must show the full texts, even where the list reads a shortened form. No
        // question is expected on exit, so loading them must not count as a change.
        EXPECT_EQ(det->DBEdit2->text(), solicitacao);
        EXPECT_EQ(det->DBMemo1->toPlainText(), observacao);
        det->B_Sair->click();
    });
    // Saving another change keeps both texts whole.
    altera(805, [&] {
        // Only the risk changes, so a save that wrote the texts back from a shortened copy would
        // show in the two checks below.
        digita(det->DBEdit4, QStringLiteral("4"));
        det->B_Grava->click();
    });
    EXPECT_EQ(coluna(805, QStringLiteral("sequencial_risco")).toInt(), 104);
    EXPECT_EQ(coluna(805, QStringLiteral("descricao_ordem_servico")).toString(), solicitacao);
    EXPECT_EQ(coluna(805, QStringLiteral("observacao")).toString(), observacao);

    // Typing at the end of the observation stores the whole text with the addition.
    lista->q->close();
    // The list is read again so that the next edit starts from what the previous save stored.
    lista->q->open();
    altera(805, [&] {
        det->PageControl1->setCurrentWidget(det->TabSheet3);
        det->DBMemo1->setFocus();
        // With the cursor at the end, the typed characters are added to the text and do not
        // replace any of it.
        det->DBMemo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(det->DBMemo1, QStringLiteral(" FIM"));
        det->B_Grava->click(); // the memo keeps the focus until the save
        EXPECT_FALSE(det->isVisible());
    });
    EXPECT_EQ(coluna(805, QStringLiteral("observacao")).toString(), observacao + QStringLiteral(" FIM"));
    EXPECT_EQ(coluna(805, QStringLiteral("descricao_ordem_servico")).toString(), solicitacao);

    // A save without the window (pre-closing, closing) keeps them too.
    lista->q->close();
    lista->q->open();
    // The same rule for the route without the window: the edit goes straight to the list's query,
    // whose record may hold less than the full text.
    lista->vaiPara(805);
    lista->q->edit();
    lista->f(QStringLiteral("PRE_ENCERRADO")).setAsString(QStringLiteral("1"));
    lista->q->post();
    lista->q->applyUpdates();
    lista->q->commitUpdates();
    EXPECT_EQ(coluna(805, QStringLiteral("pre_encerrado")).toString(), QStringLiteral("1"));
    // 1000 characters plus the four of " FIM" added above.
    EXPECT_EQ(coluna(805, QStringLiteral("observacao")).toString().size(), 1004);
    EXPECT_EQ(coluna(805, QStringLiteral("descricao_ordem_servico")).toString(), solicitacao);
    // A pre-closed order is refused by the window's save, so the mark is taken off again for the
    // later tests that save order 805.
    outroUsuario(QStringLiteral("update vexor_man.ordem_servico set pre_encerrado = '0' where sequencial_ordem_servico = 805"));
}

// ------------------------------------------------------------------ tab lists

TEST_F(OrdemServicoDetalhe, AbasMostramHorasRequisicoesComRetornosEAplicacaoDireta)
{
    // The list is placed on the order first. The script runs when ConsultaRegistro opens the
    // window, after the registration below.
    lista->vaiPara(801);
    s->onModal(JanelaDetalhe, [&](QDialog *) {
        EXPECT_EQ(det->PageControl1->currentWidget(), det->TabSheet1);
        Query *h = det->Q_Item_Ordem_Servico;
        ASSERT_EQ(h->recordCount(), 1);
        EXPECT_EQ(h->fieldByName(QStringLiteral("HS_NORMAIS")).displayText(), QStringLiteral("01:15"));
        EXPECT_EQ(h->fieldByName(QStringLiteral("HS_EXTRAS")).displayText(), QStringLiteral("01:00"));
        // The worked hours are the sum of normal and extra time: 01:15 + 01:00 = 02:15. The grid
        // is checked as well, since it has to show the formatted text and not the raw value.
        EXPECT_EQ(h->fieldByName(QStringLiteral("HS_TRABALHADAS")).displayText(), QStringLiteral("02:15"));
        EXPECT_EQ(h->fieldByName(QStringLiteral("NOME_FUNCIONARIO")).asString(), QStringLiteral("MARIA SOUZA"));
        const int col = det->DBGrid1->columnOfField(QStringLiteral("HS_TRABALHADAS"));
        EXPECT_EQ(det->DBGrid1->gridModel()->displayText(0, col), QStringLiteral("02:15"));

        // A return appears as a row of its own with a negative quantity, after the request: 8
        // taken, then 2 given back.
        EXPECT_EQ(valores(det->Q_ItemRequisicao, QStringLiteral("QUANTIDADE")),
                  (QStringList{QStringLiteral("8"), QStringLiteral("-2")}));
        EXPECT_EQ(valores(det->Q_ItemRequisicao, QStringLiteral("SOLICITANTE")),
                  (QStringList{QStringLiteral("JSILVA"), QStringLiteral("MSOUZA")}));

        Query *a = det->Q_AplicacaoDireta;
        ASSERT_EQ(a->recordCount(), 2);
        QStringList valoresTexto;
        // displayText() belongs to the current record, so the query is moved row by row, counting
        // from 1.
        for (int r = 1; r <= a->recordCount(); ++r) {
            a->setRecNo(r);
            valoresTexto << a->fieldByName(QStringLiteral("VALOR_TOTAL")).displayText();
        }
        // The sort is by text and not by amount, so 1.234.567,80 comes before 1.250,00: the first
        // difference is "3" against "5".
        valoresTexto.sort();
        EXPECT_EQ(valoresTexto, (QStringList{QStringLiteral("1.234.567,80"), QStringLiteral("1.250,00")}));

        EXPECT_EQ(det->Q_Observacao->recordCount(), 2);
        // Order 801 is not preventive and is not an external third-party one, so both tabs that
        // depend on this stay hidden.
        EXPECT_FALSE(det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet5)));
        EXPECT_FALSE(det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet2)));
        det->B_Sair->click();
    });
    det->ConsultaRegistro(lista->q);

    // The preventive order shows its ticked or valued verification items only.
    lista->vaiPara(802);
    s->onModal(JanelaDetalhe, [&](QDialog *) {
        EXPECT_TRUE(det->PageControl1->isTabVisible(det->PageControl1->indexOf(det->TabSheet5)));
        EXPECT_EQ(valores(det->Q_Verificacao, QStringLiteral("SEQUENCIAL_VERIFICACAO")),
                  (QStringList{QStringLiteral("1201"), QStringLiteral("1202")}));
        EXPECT_EQ(det->Q_Item_Ordem_Servico->fieldByName(QStringLiteral("HS_NORMAIS")).displayText(), QStringLiteral("01:30"));
        EXPECT_TRUE(det->Q_ItemRequisicao->isEmpty());
        det->B_Sair->click();
    });
    det->ConsultaRegistro(lista->q);
}

// ------------------------------------------------------------------ labour

TEST_F(OrdemServicoDetalhe, MaoDeObraEditadaNoLugarComChecagensERegraDeDuplicidade)
{
    // Puts the stored labour rows of an order on one line in the order they were added, such as
    // "MECÂNICO 02:00, ELETRICISTA 01:30". It reads the table, so a row that is merely typed in
    // the grid does not appear.
    auto maoObra = [&](int ordem) {
        return scalar(QStringLiteral("select string_agg(mao_de_obra || ' ' || to_char(tempo_estimado, 'HH24:MI'), ', '"
                                     " order by id_ordem_serv_mao_obra) from vexor_man.ordem_serv_mao_obra"
                                     " where sequencial_ordem_servico = %1")
                          .arg(ordem))
            .toString();
    };
    // The post runs under Guard::run with the grid as owner, so a refusal arrives as the message
    // the test expects and does not break off the script.
    auto posta = [&] { Guard::run(det->grdMaoObra, [&] { det->Q_MaoObra->post(); }); };
    Query *mo = nullptr;
    // Writes through the grid's model into the current row, as an edit in a cell would. mo is
    // captured by reference and is null until a script sets it, so poe may be called only after
    // that.
    auto poe = [&](const QString &campo, const Value &v) {
        const int col = det->grdMaoObra->columnOfField(campo);
        det->grdMaoObra->gridModel()->setValue(mo->currentRow(), col, v);
    };
    // An estimated time is kept as a date and time on today's date. A new row starts at 00:00, and
    // that value is what the check treats as not given.
    const QDate hoje = QDate::currentDate();

    altera(801, [&] {
        mo = det->Q_MaoObra;
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        EXPECT_FALSE(det->grdMaoObra->editing());
        det->b_adiciona->click();
        EXPECT_EQ(mo->state(), DataSetState::Insert);
        EXPECT_TRUE(det->grdMaoObra->editing());
        // The new row receives its order's key when it is added, before anything is typed.
        EXPECT_EQ(mo->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), 801);
        EXPECT_EQ(mo->fieldByName(QStringLiteral("TEMPO_ESTIMADO")).asDateTime(), QDateTime(hoje, QTime(0, 0)));

        // Saving the order first posts the open labour row. The refusal of that row stops the
        // whole save, so the window stays open and the row stays in Insert.
        s->expectMessage(Kind::Error, QStringLiteral("Mão de obra não foi informada!"), Dialogs::Ok);
        det->B_Grava->click(); // the save posts the labour row first
        EXPECT_TRUE(det->isVisible());
        EXPECT_EQ(mo->state(), DataSetState::Insert);

        poe(QStringLiteral("MAO_DE_OBRA"), QStringLiteral("MECÂNICO"));
        // The name is now present, but the time is still the default 00:00, so the second check
        // refuses it.
        s->expectMessage(Kind::Error, QStringLiteral("Tempo estimado não foi informada!"), Dialogs::Ok);
        posta();
        EXPECT_EQ(mo->state(), DataSetState::Insert);

        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(2, 0)));
        posta();
        EXPECT_EQ(mo->state(), DataSetState::Browse);
        // The row is in the table while the order is still being edited, because labour rows do
        // not wait for the order's save.
        EXPECT_EQ(maoObra(801), QStringLiteral("MECÂNICO 02:00")); // at once, not with the order

        det->b_adiciona->click();
        poe(QStringLiteral("MAO_DE_OBRA"), QStringLiteral("ELETRICISTA"));
        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(1, 30)));
        posta();
        // The footer adds the times of the rows: 02:00 + 01:30 = 03:30.
        EXPECT_EQ(det->grdMaoObra->footerText(0), QStringLiteral("03:30"));

        det->b_adiciona->click();
        poe(QStringLiteral("MAO_DE_OBRA"), QStringLiteral("MECÂNICO"));
        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(0, 45)));
        // A duplicate is handled differently from a missing value. After the message the row is
        // discarded: the query returns to Browse and two rows remain.
        s->expectMessage(Kind::Error, QStringLiteral("Mão de obra MECÂNICO já existe!"), Dialogs::Ok);
        posta();
        EXPECT_EQ(mo->state(), DataSetState::Browse);
        EXPECT_EQ(mo->recordCount(), 2);

        // Changing only the time of an existing row runs no duplicate check.
        mo->first();
        det->b_modifica->click();
        EXPECT_EQ(mo->state(), DataSetState::Edit);
        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(3, 15)));
        // Moving the focus out of the grid posts the row, with no call to posta().
        det->DBEdit1->setFocus(); // leaving the grid posts a changed row
        EXPECT_EQ(mo->state(), DataSetState::Browse);
        EXPECT_EQ(maoObra(801), QStringLiteral("MECÂNICO 03:15, ELETRICISTA 01:30"));

        // Deleting takes effect at once, even when the order is then left unsaved.
        mo->first();
        det->b_exclui->click();
        // No confirmation is expected, and the row is gone from the table at once. The ELETRICISTA
        // row remains.
        EXPECT_EQ(maoObra(801), QStringLiteral("ELETRICISTA 01:30"));

        // Another user changed the row meanwhile: refused, the typed values stay.
        outroUsuario(QStringLiteral("update vexor_man.ordem_serv_mao_obra set tempo_estimado = tempo_estimado + interval '1 minute'"
                                    " where mao_de_obra = 'ELETRICISTA'"));
        mo->first();
        det->b_modifica->click();
        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(4, 0)));
        // The stored time is now 01:31 while the grid's row was read with 01:30, so the update is
        // refused. The typed 04:00 stays in the row, and the table keeps the other user's value.
        s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
        posta();
        EXPECT_EQ(mo->fieldByName(QStringLiteral("TEMPO_ESTIMADO")).asDateTime().time(), QTime(4, 0));
        EXPECT_EQ(maoObra(801), QStringLiteral("ELETRICISTA 01:31"));
        sai();
    });
    EXPECT_EQ(maoObra(801), QStringLiteral("ELETRICISTA 01:31"));

    // The same name on another order is accepted, and offered afterwards.
    altera(802, [&] {
        // mo has to be set again, because poe and posta now work on the rows of order 802.
        mo = det->Q_MaoObra;
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        det->b_adiciona->click();
        const int col = det->grdMaoObra->columnOfField(QStringLiteral("MAO_DE_OBRA"));
        // The choices come from names already used on other orders. The duplicate rule looks at
        // one order at a time, so the same name is accepted here.
        EXPECT_TRUE(det->grdMaoObra->column(col).items.contains(QStringLiteral("ELETRICISTA")));
        poe(QStringLiteral("MAO_DE_OBRA"), QStringLiteral("ELETRICISTA"));
        poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, QTime(0, 30)));
        posta();
        EXPECT_EQ(maoObra(802), QStringLiteral("ELETRICISTA 00:30"));
        sai();
    });
}

// A labour row being typed is not lost by "&Novo" (which saves the order and opens
// a new one) nor by "&Sair": it is posted, or the user is asked about it.
TEST_F(OrdemServicoDetalhe, MaoDeObraDigitadaNaoSePerdeNoNovoNemNoSair)
{
    const QString pergunta = QStringLiteral("Mão de obra não gravada. Deseja gravar a mão de obra?");
    auto maoObra = [&] {
        return scalar(QStringLiteral("select coalesce(string_agg(mao_de_obra || ' ' || to_char(tempo_estimado, 'HH24:MI'), ', '"
                                     " order by id_ordem_serv_mao_obra), '') from vexor_man.ordem_serv_mao_obra"
                                     " where sequencial_ordem_servico = 801"))
            .toString();
    };
    const QDate hoje = QDate::currentDate();
    // Adds a row and fills in just the parts that were given. An empty name and an invalid QTime
    // leave the row as added, which is how the case of an untouched row is built.
    auto adiciona = [&](const QString &nome, QTime tempo) {
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        det->b_adiciona->click();
        auto poe = [&](const QString &campo, const Value &v) {
            det->grdMaoObra->gridModel()->setValue(det->Q_MaoObra->currentRow(), det->grdMaoObra->columnOfField(campo), v);
        };
        if (!nome.isEmpty())
            poe(QStringLiteral("MAO_DE_OBRA"), nome);
        if (tempo.isValid())
            poe(QStringLiteral("TEMPO_ESTIMADO"), QDateTime(hoje, tempo));
    };
    // The labour test above leaves a row on order 801. It is removed so that the expected texts
    // start from an empty list.
    outroUsuario(QStringLiteral("delete from vexor_man.ordem_serv_mao_obra where sequencial_ordem_servico = 801"));

    altera(801, [&] {
        adiciona(QStringLiteral("SOLDADOR"), QTime(1, 0));
        // One click posts the labour row, saves the order and opens a new one, so the list ends in
        // Insert.
        det->B_Novo->click();
        EXPECT_EQ(lista->q->state(), DataSetState::Insert) << "a new order is open";
        sai();
    });
    EXPECT_EQ(maoObra(), QStringLiteral("SOLDADOR 01:00"));

    struct Caso {
        QString nome;
        Dialogs::Button resposta; // Ok: no question expected
        QString fica;
    };
    // The rows build on one another. PINTOR is added by the answer Yes, CALDEIREIRO is dropped by
    // No, and a row in which nothing was typed is dropped without a question, so the last two
    // leave the list as it was.
    const QList<Caso> casos = {
        {QStringLiteral("PINTOR"), Dialogs::Yes, QStringLiteral("SOLDADOR 01:00, PINTOR 00:30")},
        {QStringLiteral("CALDEIREIRO"), Dialogs::No, QStringLiteral("SOLDADOR 01:00, PINTOR 00:30")},
        {QString(), Dialogs::Ok, QStringLiteral("SOLDADOR 01:00, PINTOR 00:30")}, // added, nothing typed
    };
    for (const Caso &c : casos) {
        // The previous case left the list on other data, so it is read again before the order is
        // opened.
        lista->q->close();
        lista->q->open();
        altera(801, [&] {
            adiciona(c.nome, c.nome.isEmpty() ? QTime() : QTime(0, 30));
            if (c.resposta != Dialogs::Ok)
                s->expectMessage(Kind::Confirmation, pergunta, c.resposta);
            det->B_Sair->click();
            EXPECT_FALSE(det->isVisible()) << c.nome.toStdString();
        });
        EXPECT_EQ(maoObra(), c.fica) << c.nome.toStdString();
    }

    // Cancel keeps the window open with the typed row.
    altera(801, [&] {
        adiciona(QStringLiteral("ELETRICISTA"), QTime(0, 15));
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::Cancel);
        det->B_Sair->click();
        EXPECT_TRUE(det->isVisible());
        // Cancel must keep the typed row too, still in Insert. The exit is then repeated with No,
        // since the script has to close the window.
        EXPECT_EQ(det->Q_MaoObra->state(), DataSetState::Insert);
        s->expectMessage(Kind::Confirmation, pergunta, Dialogs::No);
        det->B_Sair->click();
    });
    // Takes the remaining rows off order 801 again for the tests that follow.
    outroUsuario(QStringLiteral("delete from vexor_man.ordem_serv_mao_obra where sequencial_ordem_servico = 801"));
}

// A labour row is stored at once and carries the order's key, so a new order has to be stored
// before its first labour row can be added. The add button does that save itself.
TEST_F(OrdemServicoDetalhe, MaoDeObraEmOrdemNovaGravaAOrdemAntesOuNaoAdicionaSeElaForRecusada)
{
    qlonglong chave = 0;
    novo([&] {
        chave = lista->f(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger();
        det->PageControl1->setCurrentWidget(det->TabSheet8);
        // The save started by the add button runs the normal checks. The missing cost object stops
        // it, so no labour row is begun and the order remains an unsaved insert.
        s->expectMessage(Kind::Error, QStringLiteral("É obrigatório informar o Objeto Custo!"), Dialogs::Ok);
        det->b_adiciona->click();
        EXPECT_EQ(det->Q_MaoObra->state(), DataSetState::Browse);
        EXPECT_EQ(lista->q->state(), DataSetState::Insert);
        EXPECT_TRUE(coluna(int(chave), QStringLiteral("1")).isNull());

        digita(det->DBEdit2, QStringLiteral("MONTAGEM DE PAINEL"));
        digita(det->DBEdit10, QStringLiteral("60"));
        det->b_adiciona->click();
        EXPECT_EQ(coluna(int(chave), QStringLiteral("descricao_ordem_servico")).toString(), QStringLiteral("MONTAGEM DE PAINEL"));
        // Storing the order turned the insert into an edit of the same record, while the window
        // stayed open. The labour row can now point at a key that exists.
        EXPECT_EQ(lista->q->state(), DataSetState::Edit);
        EXPECT_EQ(det->Q_MaoObra->state(), DataSetState::Insert);
        EXPECT_EQ(det->Q_MaoObra->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(), chave);
        det->Q_MaoObra->fieldByName(QStringLiteral("MAO_DE_OBRA")).setAsString(QStringLiteral("MONTADOR"));
        det->Q_MaoObra->fieldByName(QStringLiteral("TEMPO_ESTIMADO")).setValue(QDateTime(QDate::currentDate(), QTime(1, 0)));
        // Saving the order posts the labour row first; then the order is updated.
        digita(det->DBEdit2, QStringLiteral("MONTAGEM DE PAINEL ELETRICO"));
        // This save posts the labour row and then updates the order. The second text was typed
        // after the order had been stored, so finding it in the table proves the update and not
        // just the earlier insert.
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    EXPECT_EQ(coluna(int(chave), QStringLiteral("descricao_ordem_servico")).toString(),
              QStringLiteral("MONTAGEM DE PAINEL ELETRICO"));
    EXPECT_EQ(scalar(QStringLiteral("select mao_de_obra from vexor_man.ordem_serv_mao_obra where sequencial_ordem_servico = %1")
                         .arg(chave))
                  .toString(),
              QStringLiteral("MONTADOR"));
}

// ------------------------------------------------------------------ two users

TEST_F(OrdemServicoDetalhe, SegundoUsuarioNaoGravaPorCimaDaAlteracaoDoPrimeiro)
{
    // A second list with a window of its own, filled with the row as it was before the change
    // below. Creating it later would give it the new values, and there would be no conflict.
    Lista outra; // the second user's list, read before the first user saves
    outra.vaiPara(801);
    const QString solicitacao = coluna(801, QStringLiteral("descricao_ordem_servico")).toString();

    // The first user changes the risk, a different field from the one the second user edits.
    altera(801, [&] {
        digita(det->DBEdit4, QStringLiteral("4"));
        det->B_Grava->click();
        EXPECT_FALSE(det->isVisible());
    });
    ASSERT_EQ(coluna(801, QStringLiteral("sequencial_risco")).toInt(), 104);

    s->onModal(JanelaDetalhe, [&](QDialog *) {
        TF_Ordem_Servico_Detalhe *d2 = outra.det;
        // digita() moves the focus within the first window, so the typing is written out here for
        // the second one, ending with the focus leaving the field.
        d2->DBEdit2->setFocus();
        d2->DBEdit2->selectAll();
        QTest::keyClicks(d2->DBEdit2, QStringLiteral("SOLICITACAO DO SEGUNDO USUARIO"));
        d2->DBEdit1->setFocus();
        // The refusal comes although the two users changed different fields: the risk no longer
        // matches what this list read.
        s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
        d2->B_Grava->click();
        EXPECT_TRUE(d2->isVisible());
        EXPECT_EQ(outra.q->state(), DataSetState::Edit);
        // The typed request must remain in both the record and the edit, so the user can still see
        // and copy it.
        EXPECT_EQ(outra.f(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString(),
                  QStringLiteral("SOLICITACAO DO SEGUNDO USUARIO"));
        EXPECT_EQ(d2->DBEdit2->text(), QStringLiteral("SOLICITACAO DO SEGUNDO USUARIO"));
        // Leaving drops the refused change.
        s->expectMessage(Kind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), Dialogs::No);
        d2->B_Sair->click();
        EXPECT_FALSE(d2->isVisible());
    });
    // Opens the second window and runs the script registered above.
    outra.det->AlteraRegistro(outra.q);
    EXPECT_EQ(coluna(801, QStringLiteral("descricao_ordem_servico")).toString(), solicitacao);
    EXPECT_EQ(coluna(801, QStringLiteral("sequencial_risco")).toInt(), 104);
    // Returns the risk to 103 for the later tests.
    outroUsuario(QStringLiteral("update vexor_man.ordem_servico set sequencial_risco = 103 where sequencial_ordem_servico = 801"));
}

// Another user changes a text while the window is open: typing into it and saving
// must not overwrite that change, at its start or past what the list reads; a save
// that leaves the text alone keeps the other user's text without a refusal.
TEST_F(OrdemServicoDetalhe, TextoAlteradoPorOutroUsuarioNaoEhSobrescrito)
{
    // mudancaDoOutro is an SQL expression, so the new text can be built from the stored one
    // without this test holding its full length.
    struct Caso {
        int ordem;
        QString coluna;
        QString mudancaDoOutro; // SQL expression over the column
    };
    // On 801 the whole text is replaced, so it differs from the first characters on. On 805
    // something is appended to a long text, so the difference lies only at the end, where a
    // comparison with a shortened copy would not see it.
    const QList<Caso> casos = {
        {801, QStringLiteral("descricao_ordem_servico"), QStringLiteral("'SOLICITACAO DO OUTRO'")},
        {801, QStringLiteral("observacao"), QStringLiteral("'OBSERVACAO DO OUTRO'")},
        {805, QStringLiteral("descricao_ordem_servico"), QStringLiteral("descricao_ordem_servico || ' DO OUTRO'")},
        {805, QStringLiteral("observacao"), QStringLiteral("observacao || ' DO OUTRO'")},
    };
    for (const Caso &c : casos) {
        const std::string onde = QStringLiteral("%1 %2").arg(c.ordem).arg(c.coluna).toStdString();
        const QString antes = coluna(c.ordem, c.coluna).toString();
        // The database evaluates the expression without storing it, which gives the exact text
        // that must remain after the refused save.
        const QString doOutro = scalar(QStringLiteral("select %1 from vexor_man.ordem_servico where sequencial_ordem_servico = %2")
                                           .arg(c.mudancaDoOutro)
                                           .arg(c.ordem))
                                    .toString();
        // Decides between the single-line edit of the request and the memo of the observation.
        const bool solicitacao = c.coluna == QLatin1String("descricao_ordem_servico");
        altera(c.ordem, [&] {
            // The change is made from inside the script, when the window has already loaded the
            // old text.
            outroUsuario(QStringLiteral("update vexor_man.ordem_servico set %1 = %2 where sequencial_ordem_servico = %3")
                             .arg(c.coluna, c.mudancaDoOutro)
                             .arg(c.ordem));
            if (solicitacao) {
                // The edit takes no more than the stored length: the end is retyped.
                det->DBEdit2->setFocus();
                det->DBEdit2->end(false);
                // Four characters are removed and the four of " MEU" typed, so the length stays
                // the same and the text still counts as changed by the user.
                for (int i = 0; i < 4; ++i)
                    QTest::keyClick(det->DBEdit2, Qt::Key_Backspace);
                QTest::keyClicks(det->DBEdit2, QStringLiteral(" MEU"));
            } else {
                det->PageControl1->setCurrentWidget(det->TabSheet3);
                det->DBMemo1->setFocus();
                det->DBMemo1->moveCursor(QTextCursor::End);
                QTest::keyClicks(det->DBMemo1, QStringLiteral(" MEU"));
            }
            s->expectMessage(Kind::Error, Alterado, Dialogs::Ok);
            det->B_Grava->click();
            EXPECT_TRUE(det->isVisible()) << onde;
            // The refused text is still in the window, so the exit asks about it. No drops it and
            // leaves the other user's text in the table.
            s->expectMessage(Kind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), Dialogs::No);
            det->B_Sair->click();
        });
        EXPECT_EQ(coluna(c.ordem, c.coluna).toString(), doOutro) << onde;

        // Saving another field over the other user's text keeps it, without a refusal.
        outroUsuario(QStringLiteral("update vexor_man.ordem_servico set %1 = '%2' where sequencial_ordem_servico = %3")
                         .arg(c.coluna, QString(antes).replace(QLatin1Char('\''), QStringLiteral("''")))
                         .arg(c.ordem));
        // The second half begins with the original text back in the table, its single quotes
        // doubled for the SQL literal. The other user changes it again, but this time the window
        // edits nothing except the risk.
        altera(c.ordem, [&] {
            outroUsuario(QStringLiteral("update vexor_man.ordem_servico set %1 = %2 where sequencial_ordem_servico = %3")
                             .arg(c.coluna, c.mudancaDoOutro)
                             .arg(c.ordem));
            digita(det->DBEdit4, QStringLiteral("4"));
            // No message is expected: a text that was not touched is neither compared nor written,
            // so the save passes and the other user's version remains.
            det->B_Grava->click();
            EXPECT_FALSE(det->isVisible()) << onde;
        });
        EXPECT_EQ(coluna(c.ordem, c.coluna).toString(), doOutro) << onde;
        EXPECT_EQ(coluna(c.ordem, QStringLiteral("sequencial_risco")).toInt(), 104) << onde;
        // Restores the text and the risk of the order, 103 for 801 and null for 805. The second
        // matters within the loop too, since the next case for the same order types risk 4 again
        // and needs it to be a change.
        outroUsuario(QStringLiteral("update vexor_man.ordem_servico set %1 = '%2', sequencial_risco = %4"
                                    " where sequencial_ordem_servico = %3")
                         .arg(c.coluna, QString(antes).replace(QLatin1Char('\''), QStringLiteral("''")))
                         .arg(c.ordem)
                         .arg(c.ordem == 801 ? QStringLiteral("103") : QStringLiteral("null")));
        // The list still holds the values from before the restore. Reading it again prevents the
        // next case from being refused because of this test's own update.
        lista->q->close();
        lista->q->open();
    }
}

} // namespace
