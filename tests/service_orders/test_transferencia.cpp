// The equipment exchange of pre-closing: loading both halves, the lookups and
// searches, the exchange of cost objects, parents, children and recommendations
// in one transaction, its refusals and its rollback, and how pre-closing uses its
// OK. Each test drives the window through its named controls as a scripted modal
// window, on a small equipment tree loaded afresh for every test.
#include "C_PesquisaGlobal.h"
#include "Database.h"
#include "Errors.h"
#include "FixtureOrdemLista.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TNumEdit.h"
#include "TestDatabase.h"
#include "U_Ordem_Servico.h"
#include "U_Transferencia_Objeto_Custo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace FixtureOrdemLista;
using Kind = Dialogs::Kind;

namespace {

// Name under which mostra() and the pre-closing test register the script for the transfer window.
// The search window has its own name, so scripts for both can wait at the same time.
const QString Janela = QStringLiteral("F_Transferencia_Objeto_Custo");

// Cost objects 100 LINHA DE ENVASE and 900 ALMOXARIFADO DE RESERVA (1 is the list
// fixture's); second rows of the four registers (code 2). The equipment tree:
//   P1 (100)  -> A (100) -> a1, a2          P2 (1) -> B (900)
//   C (900)   -> c1 (900)                   D (100), no parent, no children
// B has recommendations (1, 1, 1, 1); the others have none.
QString sqlRegistros()
{
    // Run once for the whole suite, after sqlCadastros(). sqlArvore() neither deletes nor inserts
    // these rows again, so a test that changed them would change them for the tests after it.
    return QStringLiteral(R"SQL(
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (100, 'LINHA DE ENVASE', 1), (900, 'ALMOXARIFADO DE RESERVA', 1);
insert into vexor_man.seguranca_os (sequencial_seguranca, codigo_seguranca, descricao) values (2, 2, 'CINTO');
insert into vexor_man.providencia_os (sequencial_providencia, codigo_providencia, descricao) values (2, 2, 'AJUSTAR');
insert into vexor_man.prioridade_servico_os (sequencial_prioridade, codigo_prioridade, descricao) values (2, 2, 'NORMAL');
insert into vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao) values (2, 2, 'ALTURA');
)SQL");
}

// Puts orders, equipment and recommendations back to a known state, whatever the previous test
// left. Equipment below key 10 is not this tree's and stays.
QString sqlArvore()
{
    // The order of the statements matters: orders and recommendations go before the equipment they
    // point to, and parent links are emptied before the rows are deleted, so no row is removed
    // while another still refers to it. Code 7 is what the rollback test adds. In the insert a
    // parent stands before its children, as 22 before 23.
    return sqlApagaOrdens() + QStringLiteral(R"SQL(
delete from vexor_man.seguranca_os where codigo_seguranca = 7;
delete from vexor_man.recomendacoes;
update vexor_man.objeto_industria set sequencial_objeto_pai = null where sequencial_objeto_industria >= 10;
delete from vexor_man.objeto_industria where sequencial_objeto_industria >= 10;
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai) values
  (10, 'TAG-P1', 'CTE-P1', 'LINHA 1', 100, null),
  (20, 'TAG-P2', 'CTE-P2', 'ESTANTE DE RESERVA', 1, null),
  (11, 'TAG-A', 'CTE-A', 'BOMBA A', 100, 10),
  (12, 'TAG-A1', 'CTE-A1', 'MOTOR DA BOMBA A', 100, 11),
  (13, 'TAG-A2', 'CTE-A2', 'SELO DA BOMBA A', 100, 11),
  (21, 'TAG-B', 'CTE-B', 'BOMBA B', 900, 20),
  (22, 'TAG-C', 'CTE-C', 'BOMBA C', 900, null),
  (23, 'TAG-C1', 'CTE-C1', 'MOTOR DA BOMBA C', 900, 22),
  (30, 'TAG-D', 'CTE-D', 'BOMBA D', 100, null);
insert into vexor_man.recomendacoes (sequencial_objeto_industria, sequencial_seguranca, sequencial_providencia,
                                     sequencial_prioridade, sequencial_risco) values (21, 1, 1, 1, 1);
)SQL");
}

// Reads through a new connection, not the window's. It therefore sees only what has been
// committed: a transfer still open in the window's transaction would not show.
QString valor(const QString &sql)
{
    return TestDatabase::instance().valor(sql);
}

// "cost object|parent's code|children's codes" of one piece of equipment.
QString lugar(const QString &codigo)
{
    // coalesce keeps a missing cost object, parent or list of children as an empty part; without
    // it one null would make the whole text null. A freshly loaded CTE-A gives
    // "100|CTE-P1|CTE-A1,CTE-A2", and CTE-D gives "100||". The children are sorted by code so that
    // the text can be compared.
    return valor(QStringLiteral(
                     "select coalesce(e.codigo_objeto_custo::text, '') || '|' || coalesce(p.codigo_cte, '') || '|' ||"
                     "       coalesce((select string_agg(f.codigo_cte, ',' order by f.codigo_cte)"
                     "                   from vexor_man.objeto_industria f"
                     "                  where f.sequencial_objeto_pai = e.sequencial_objeto_industria), '')"
                     "  from vexor_man.objeto_industria e"
                     "  left join vexor_man.objeto_industria p on p.sequencial_objeto_industria = e.sequencial_objeto_pai"
                     " where e.codigo_cte = '%1'")
                     .arg(codigo));
}

// "rows:EPI's,action,priority,risk" of the recommendations of one piece of equipment (codes).
QString recomendacoes(const QString &codigo)
{
    // An aggregate without grouping returns one row even when nothing matches, so equipment
    // without recommendations gives "0:". The left joins keep a row whose field is null and show
    // it as '-'. The count in front is what tells an updated row from a doubled one: CTE-B starts
    // as "1:1,1,1,1", and a second row would make it "2:".
    return valor(QStringLiteral(
                     "select count(*) || ':' || coalesce(max(coalesce(s.codigo_seguranca::text, '-') || ',' ||"
                     "       coalesce(p.codigo_providencia::text, '-') || ',' || coalesce(o.codigo_prioridade::text, '-')"
                     "       || ',' || coalesce(r.codigo_risco::text, '-')), '')"
                     "  from vexor_man.recomendacoes rc"
                     "  join vexor_man.objeto_industria e on e.sequencial_objeto_industria = rc.sequencial_objeto_industria"
                     "  left join vexor_man.seguranca_os s on s.sequencial_seguranca = rc.sequencial_seguranca"
                     "  left join vexor_man.providencia_os p on p.sequencial_providencia = rc.sequencial_providencia"
                     "  left join vexor_man.prioridade_servico_os o on o.sequencial_prioridade = rc.sequencial_prioridade"
                     "  left join vexor_man.risco_servico_os r on r.sequencial_risco = rc.sequencial_risco"
                     " where e.codigo_cte = '%1'")
                     .arg(codigo));
}

// Everything the transfer may change, as one text.
QString foto()
{
    // Compared before and after a refused or failed transfer. Children need no part of their own,
    // since they are the same parent links seen from the other side; orders are not included, so
    // inserting one does not change the text.
    return valor(QStringLiteral(
               "select (select string_agg(sequencial_objeto_industria || ':' || coalesce(codigo_objeto_custo::text, '')"
               "                          || ':' || coalesce(sequencial_objeto_pai::text, ''), ',' order by 1)"
               "          from vexor_man.objeto_industria) || ' / ' ||"
               "       coalesce((select string_agg(concat_ws(':', sequencial_objeto_industria, sequencial_seguranca,"
               "                 sequencial_providencia, sequencial_prioridade, sequencial_risco), ',' order by 1)"
               "          from vexor_man.recomendacoes), '')"));
}

// Test data is written and read back through connections TestDatabase opens for each call, while
// db works on conn. Errors raised in the window's handlers reach erros through Guard, so a test
// compares that list instead of catching exceptions.
class Transferencia : public ::testing::Test {
protected:
    // Runs once before the first test. The fixture's registers come first and sqlRegistros() adds
    // its rows to them.
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlCadastros() + sqlRegistros()); }

    // The tree is loaded and the connection attached before a test creates its window, because the
    // window reads its order and equipment as it opens.
    void SetUp() override
    {
        TestDatabase::instance().exec(sqlArvore());
        conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        s = &ScriptedDialogs::install();
        // The search window is a global that outlives the test: it is created when the first test
        // needs it and reused by the later ones, so TearDown leaves it alone.
        if (!F_PesquisaGlobal)
            F_PesquisaGlobal = new TF_PesquisaGlobal();
        // The handler receives the exception as a pointer and rethrows it to learn its type. An
        // Exception leaves its message in erros; anything else leaves "(outra)", so it still
        // breaks a check that expects no errors.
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
        // The handler holds this fixture's pointer, so it is taken out before the fixture goes
        // away.
        Guard::setHandler({});
        s->verifyAllConsumed();
        // The Database is destroyed before its connection is closed, so it never holds a finished
        // one. The fixture opened conn and closes it itself.
        db.reset();
        PQfinish(conn);
    }

    // An order (key 101, pre-closable) whose equipment is the one with this code.
    static void ordemCom(const QString &codigo)
    {
        // With a code no equipment has, such as "NENHUM", the subselect finds no row and the
        // update stores null. That is how the tests get an order without equipment.
        insereOrdens({{101, QStringLiteral("A"), 1}});
        TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set sequencial_objeto_industria ="
                                                     " (select sequencial_objeto_industria from vexor_man.objeto_industria"
                                                     "   where codigo_cte = '%1')")
                                          .arg(codigo));
    }

    // Shows the window for order 101 and runs the script while it is on screen.
    bool mostra(const std::function<void(TF_Transferencia_Objeto_Custo *)> &script)
    {
        TF_Transferencia_Objeto_Custo w;
        w.xSequencial_Ordem_Servico = 101;
        // The script is registered before ShowModal(), which blocks until the window closes. It
        // captures by reference, which is sound because w and script outlive that call.
        s->onModal(Janela, [&](QDialog *) {
            script(&w);
            // A script that leaves the window open would keep ShowModal() from returning, so the
            // window is cancelled here. This also covers a script that a failed ASSERT ended
            // early, since ASSERT returns only from the lambda it stands in.
            if (w.isVisible())
                w.SpeedButton2->click();
        });
        w.ShowModal();
        // Read after the window has closed: true after a completed transfer, false after a cancel,
        // including the one made above.
        return w.OK;
    }

    // Types into an edit the way the user does and leaves it for `proximo`.
    static void digita(QLineEdit *e, const QString &texto, QWidget *proximo)
    {
        // The old text is selected so that typing replaces it. Without this, "900" typed over
        // "100" could end as "100900".
        e->setFocus();
        e->selectAll();
        // keyClicks() with an empty text sends no key and would leave the old value, so clearing
        // takes a Backspace on the selection.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        // Losing the focus is what starts the field's lookup, so proximo has to be a different
        // widget from e.
        proximo->setFocus();
    }

    // The next search: reads the codes it offers, then picks the row with `codigo` (or cancels).
    void escolhe(const QString &codigo, QStringList *oferecidos = nullptr)
    {
        // Only registers the script, so it must be called before the click or F3 that opens the
        // search. The lambda copies codigo because it runs after this method has returned; the
        // list behind oferecidos is the caller's and must still exist then.
        s->onModal(QStringLiteral("F_PesquisaGlobal"), [=](QDialog *d) {
            auto *q = d->findChild<Query *>(QStringLiteral("Query"));
            QStringList codigos;
            // Field 1 holds the code in each search used here. The loop leaves the query past its
            // last row, so locate() below has to move it back to the row that B_OK takes.
            for (q->first(); !q->eof(); q->next())
                codigos << q->field(1).asString();
            if (oferecidos)
                *oferecidos = codigos;
            // An empty codigo cancels on purpose. A code that is not in the list cancels too, so
            // the test then fails on the unchanged field and not inside the search.
            if (codigo.isEmpty() || !q->locate(q->field(1).fieldName(), {codigo})) {
                d->findChild<QPushButton *>(QStringLiteral("B_Cancela"))->click();
                return;
            }
            d->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    }

    // Fills the window for an exchange: new cost object, replacement, and the codes of both halves.
    void preenche(TF_Transferencia_Objeto_Custo *w, const QString &objetoCusto, const QString &substituto,
                  const QList<int> &atual = {}, const QList<int> &novo = {})
    {
        // The order is needed: leaving the replacement's field loads its half, recommendations
        // included, so codes typed before that would be overwritten.
        digita(w->ed_Atual_Objeto_Custo_Novo, objetoCusto, w->ed_Novo_Equipamento_Novo);
        digita(w->ed_Novo_Equipamento_Novo, substituto, w->ed_Atual_Objeto_Custo_Novo);
        // Codes go by position: EPI's, action, priority, risk. A shorter list leaves the remaining
        // edits as they were loaded, and an empty one leaves all four; a 0 is typed like any other
        // code.
        auto codigos = [&](const QList<TF_Transferencia_Objeto_Custo::Recomendacao> &r, const QList<int> &c) {
            for (int i = 0; i < c.size(); ++i)
                digita(r[i].edit, QString::number(c[i]), w->ed_Atual_Objeto_Custo_Novo);
        };
        codigos(w->recomendacoesAtual(), atual);
        codigos(w->recomendacoesNovo(), novo);
    }

    // Opened in SetUp and closed in TearDown, after db is gone.
    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;
    // Messages in the order they came. googletest builds a new fixture object for each test, so
    // the list starts empty; a test that goes through several cases in one window clears it
    // itself.
    QStringList erros;
};

// ---- loading, lookups and searches -------------------------------------------------------------

TEST_F(Transferencia, CarregaAsDuasMetadesConsultasEPesquisas)
{
    // The steps share one window and build on each other: the cost object 900 typed in one is what
    // the later searches and the cancelled one start from. Nothing is confirmed, so mostra() ends
    // it with a cancel and ok is false.
    ordemCom(QStringLiteral("CTE-A"));
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Transferência Objeto Custo"));
        EXPECT_EQ(w->SpeedButton1->text(), QStringLiteral("&Sair"));
        EXPECT_EQ(w->SpeedButton2->text(), QStringLiteral("&Cancela"));
        EXPECT_EQ(QApplication::focusWidget(), w->ed_Atual_Objeto_Custo_Novo);
        // The current half: the equipment's own cost object, which the replacement takes.
        EXPECT_EQ(w->ed_Atual_Equipamento_Atual->text(), QStringLiteral("CTE-A"));
        EXPECT_EQ(w->lb_Atual_Equipamento_Atual->text(), QStringLiteral("BOMBA A"));
        EXPECT_EQ(w->ed_Atual_Objeto_Custo_Atual->text(), QStringLiteral("100"));
        EXPECT_EQ(w->lb_Atual_Objeto_Custo_Atual->text(), QStringLiteral("LINHA DE ENVASE"));
        EXPECT_EQ(w->ed_Novo_Objeto_Custo_Novo->text(), QStringLiteral("100"));
        EXPECT_EQ(w->lb_Novo_Objeto_Custo_Novo->text(), QStringLiteral("LINHA DE ENVASE"));
        EXPECT_TRUE(w->ed_Atual_Equipamento_Atual->isReadOnly());
        EXPECT_TRUE(w->ed_Novo_Objeto_Custo_Novo->isReadOnly());
        for (const auto &r : w->recomendacoesAtual()) {
            EXPECT_EQ(r.edit->text(), QStringLiteral("0")) << r.colunaCodigo.toStdString();
            EXPECT_TRUE(r.rotulo->text().isEmpty());
        }

        // No new cost object: the replacement's search lists nothing.
        QStringList oferecidos{QStringLiteral("x")};
        // The list starts with "x", so finding it empty proves that the search opened and offered
        // no rows, and not merely that the script never ran.
        escolhe(QString(), &oferecidos);
        w->bt_Novo_Equipamento_Novo->click();
        EXPECT_TRUE(oferecidos.isEmpty());

        // The new cost object's lookup, then F3 lists only that cost object's equipment.
        digita(w->ed_Atual_Objeto_Custo_Novo, QStringLiteral("900"), w->ed_Novo_Equipamento_Novo);
        EXPECT_EQ(w->lb_Atual_Objeto_Custo_Novo->text(), QStringLiteral("ALMOXARIFADO DE RESERVA"));
        escolhe(QStringLiteral("CTE-B"), &oferecidos);
        QTest::keyClick(w->ed_Novo_Equipamento_Novo, Qt::Key_F3);
        // The order in which the search lists its rows is not under test, so both sides are
        // compared sorted. 900 is the cost object of B, C and c1 in the tree.
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("CTE-B"), QStringLiteral("CTE-C"), QStringLiteral("CTE-C1")}));
        // The chosen code loads the new half.
        EXPECT_EQ(w->ed_Novo_Equipamento_Novo->text(), QStringLiteral("CTE-B"));
        EXPECT_EQ(w->lb_Novo_Equipamento_Novo->text(), QStringLiteral("BOMBA B"));
        EXPECT_EQ(w->ed_Novo_Objeto_Custo_Atual->text(), QStringLiteral("900"));
        EXPECT_EQ(w->lb_Novo_Objeto_Custo_Atual->text(), QStringLiteral("ALMOXARIFADO DE RESERVA"));
        // Still A's cost object: loading the replacement fills its current cost object with 900
        // but leaves the one it is to receive.
        EXPECT_EQ(w->ed_Novo_Objeto_Custo_Novo->text(), QStringLiteral("100"));
        const QStringList textos = {QStringLiteral("Luvas"), QStringLiteral("Isolar área"), QStringLiteral("Urgente"),
                                    QStringLiteral("Choque elétrico")};
        // B's row holds key 1 in all four registers, and textos follows the same order as
        // recomendacoesNovo(): EPI's, action, priority, risk.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w->recomendacoesNovo()[i].edit->value(), 1);
            EXPECT_EQ(w->recomendacoesNovo()[i].rotulo->text(), textos[i]);
        }

        // An unknown replacement empties its half without a message.
        digita(w->ed_Novo_Equipamento_Novo, QStringLiteral("NAO-EXISTE"), w->ed_Atual_Objeto_Custo_Novo);
        EXPECT_TRUE(w->lb_Novo_Equipamento_Novo->text().isEmpty());
        EXPECT_TRUE(w->ed_Novo_Objeto_Custo_Atual->text().isEmpty());
        EXPECT_TRUE(w->lb_Novo_Objeto_Custo_Atual->text().isEmpty());
        for (const auto &r : w->recomendacoesNovo()) {
            EXPECT_EQ(r.edit->value(), 0);
            EXPECT_TRUE(r.rotulo->text().isEmpty());
        }

        // Recommendation codes: typed and left, or chosen in their register's search.
        digita(w->ed_Atual_Seguranca, QStringLiteral("2"), w->ed_Atual_Objeto_Custo_Novo);
        EXPECT_EQ(w->lb_Atual_Seguranca->text(), QStringLiteral("CINTO"));
        // No register row has code 55. CINTO must disappear, or the label would describe a code
        // that is no longer in the edit.
        digita(w->ed_Atual_Seguranca, QStringLiteral("55"), w->ed_Atual_Objeto_Custo_Novo);
        EXPECT_TRUE(w->lb_Atual_Seguranca->text().isEmpty());
        escolhe(QStringLiteral("2"), &oferecidos);
        w->ed_Novo_Risco->setFocus();
        QTest::keyClick(w->ed_Novo_Risco, Qt::Key_F3);
        // Two rows: the fixture's own risk and the ALTURA that sqlRegistros() adds.
        EXPECT_EQ(oferecidos.size(), 2);
        EXPECT_EQ(w->ed_Novo_Risco->value(), 2);
        EXPECT_EQ(w->lb_Novo_Risco->text(), QStringLiteral("ALTURA"));
        // A cancelled search changes nothing.
        escolhe(QString());
        w->bt_Atual_Objeto_Custo_Novo->click();
        EXPECT_EQ(w->ed_Atual_Objeto_Custo_Novo->text(), QStringLiteral("900"));
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Without equipment there is no cost object to hand on, so the replacement's new cost object is
// empty as well, although it belongs to the other half. The window still opens, and the
// recommendation edits show 0.
TEST_F(Transferencia, OrdemSemEquipamentoMostraMetadeAtualVazia)
{
    ordemCom(QStringLiteral("NENHUM"));
    mostra([&](TF_Transferencia_Objeto_Custo *w) {
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (QLineEdit *e : {static_cast<QLineEdit *>(w->ed_Atual_Equipamento_Atual), static_cast<QLineEdit *>(w->ed_Atual_Objeto_Custo_Atual),
                             static_cast<QLineEdit *>(w->ed_Novo_Objeto_Custo_Novo)})
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_TRUE(w->lb_Atual_Equipamento_Atual->text().isEmpty());
        for (const auto &r : w->recomendacoesAtual())
            EXPECT_EQ(r.edit->value(), 0);
    });
}

// ---- the exchange --------------------------------------------------------------------------------------

TEST_F(Transferencia, TrocaObjetosCustoPaisFilhosERecomendacoesNumaTransacao)
{
    // A and B differ in every respect the exchange touches: cost object, parent, children and
    // whether a recommendations row exists. A swap that misses one of them shows in the checks
    // below.
    ordemCom(QStringLiteral("CTE-A"));
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        // A gets EPI's 2, priority 1, risk 2 and no action; B gets 2, 2, 2 and no risk.
        preenche(w, QStringLiteral("900"), QStringLiteral("CTE-B"), {2, 0, 1, 2}, {2, 2, 2, 0});
        s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
        // The question is answered while click() is still running, which is why its answer is
        // queued on the line before.
        w->SpeedButton1->click();
        // A completed transfer closes the window by itself, so the cancel in mostra() is not
        // reached.
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // A takes the chosen cost object, B's parent and B's (no) children; B takes A's place.
    EXPECT_EQ(lugar(QStringLiteral("CTE-A")), QStringLiteral("900|CTE-P2|"));
    // B came from 900 under P2 without children; it now has A's 100, A's parent P1 and the two
    // children that pointed to A.
    EXPECT_EQ(lugar(QStringLiteral("CTE-B")), QStringLiteral("100|CTE-P1|CTE-A1,CTE-A2"));
    // The parents keep their own cost objects, 100 and 1; only the child each one holds has
    // changed.
    EXPECT_EQ(lugar(QStringLiteral("CTE-P1")), QStringLiteral("100||CTE-B"));
    EXPECT_EQ(lugar(QStringLiteral("CTE-P2")), QStringLiteral("1||CTE-A"));
    // A had no recommendations: one row is inserted; B's row is updated, not doubled. 0 stores none.
    EXPECT_EQ(recomendacoes(QStringLiteral("CTE-A")), QStringLiteral("1:2,-,1,2"));
    // B's edits were loaded as 1, 1, 1, 1 and typed over with 2, 2, 2, 0. The count stays 1, and
    // the 0 for risk is stored as null, shown as '-'.
    EXPECT_EQ(recomendacoes(QStringLiteral("CTE-B")), QStringLiteral("1:2,2,2,-"));
    // The order row is the caller's.
    EXPECT_EQ(valor(QStringLiteral("select pre_encerrado from vexor_man.ordem_servico where sequencial_ordem_servico = 101")),
              QStringLiteral("0"));
}

// The replacement's code typed and "&Sair" (or Alt+S) pressed at once: the field is
// left first, so the new half is loaded and B keeps the recommendations it showed.
TEST_F(Transferencia, SairLogoAposDigitarOSubstitutoCarregaAMetadeNova)
{
    ordemCom(QStringLiteral("CTE-A"));
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        // Alt+S is the button's own shortcut: it clicks it without moving the focus either.
        EXPECT_EQ(w->SpeedButton1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
        digita(w->ed_Atual_Objeto_Custo_Novo, QStringLiteral("900"), w->ed_Novo_Equipamento_Novo);
        // Typed without digita(), which would move the focus on and load the half before the
        // button is pressed.
        QTest::keyClicks(w->ed_Novo_Equipamento_Novo, QStringLiteral("CTE-B"));
        // The case holds only while the field still has the focus. Were it already left, the half
        // would be loaded anyway and the test would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), w->ed_Novo_Equipamento_Novo);
        s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
        // click() does not move the focus, so the window itself has to have the field left before
        // it reads the values.
        w->SpeedButton1->click();
        EXPECT_EQ(w->lb_Novo_Equipamento_Novo->text(), QStringLiteral("BOMBA B"));
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // The loaded codes are written back unchanged. Had the half stayed unloaded, its edits would
    // have stored none in place of B's codes.
    EXPECT_EQ(recomendacoes(QStringLiteral("CTE-B")), QStringLiteral("1:1,1,1,1"));
    EXPECT_EQ(lugar(QStringLiteral("CTE-B")), QStringLiteral("100|CTE-P1|CTE-A1,CTE-A2"));
}

// No answer is queued for the confirmation, because the refusal has to come before it. It arrives
// as an exception in erros, and the window stays open for mostra() to cancel.
TEST_F(Transferencia, OrdemSemEquipamentoEhRecusadaAntesDaPergunta)
{
    ordemCom(QStringLiteral("NENHUM"));
    const QString antes = foto();
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        preenche(w, QStringLiteral("900"), QStringLiteral("CTE-B"));
        w->SpeedButton1->click();
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(erros, QStringList{QStringLiteral("A Ordem de Serviço não tem equipamento: não há o que transferir!")});
    EXPECT_EQ(foto(), antes);
}

TEST_F(Transferencia, EquipamentosSemPaiTrocamOQueTem)
{
    // a is the order's equipment and b the replacement; lugarA and lugarB are their expected
    // places in the format of lugar().
    struct Caso {
        QString a, b;
        QString lugarA, lugarB;
    };
    const QList<Caso> casos = {
        // A without a parent: B ends without one, A takes B's.
        {QStringLiteral("CTE-D"), QStringLiteral("CTE-B"), QStringLiteral("900|CTE-P2|"), QStringLiteral("100||")},
        // Neither has one: both end without; C's child moves under D.
        {QStringLiteral("CTE-D"), QStringLiteral("CTE-C"), QStringLiteral("900||CTE-C1"), QStringLiteral("100||")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.b.toStdString());
        // Loaded again for each case, since the first one has already moved D. It also deletes
        // order 101, which ordemCom() is about to insert again.
        TestDatabase::instance().exec(sqlArvore());
        ordemCom(c.a);
        const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
            preenche(w, QStringLiteral("900"), c.b);
            s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
            w->SpeedButton1->click();
        });
        // Checked in each case, so that a question that never came is reported under the trace of
        // the case it belongs to.
        s->verifyAllConsumed();
        EXPECT_TRUE(ok);
        // For D and C: D had 100 and no children, C had 900 and the child c1. D ends as
        // "900||CTE-C1" and C as "100||".
        EXPECT_EQ(lugar(c.a), c.lugarA);
        EXPECT_EQ(lugar(c.b), c.lugarB);
    }
}

TEST_F(Transferencia, RecusasEDesistenciaNaoMudamNada)
{
    ordemCom(QStringLiteral("CTE-A"));
    const QString antes = foto();
    // The two texts typed and the error they must raise. An empty erro marks the case that passes
    // the checks and is then answered No.
    struct Caso {
        QString objetoCusto, substituto;
        QString erro;      // error window text; empty when the question comes
    };
    // CTE-A1 is a child of A and CTE-P1 its parent. They are typed with 100, the cost object they
    // already belong to; the last case is a valid exchange that only the answer stops.
    const QList<Caso> casos = {
        {QStringLiteral("555"), QStringLiteral("CTE-B"), QStringLiteral("Objeto Custo não existe!")},
        {QString(), QStringLiteral("CTE-B"), QStringLiteral("Objeto Custo não existe!")},
        {QStringLiteral("900"), QStringLiteral("NAO-EXISTE"), QStringLiteral("Equipamento não existe!")},
        {QStringLiteral("900"), QString(), QStringLiteral("Equipamento não existe!")},
        {QStringLiteral("100"), QStringLiteral("CTE-A1"),
         QStringLiteral("Equipamento Novo é pai ou filho do Equipamento Atual: a troca não pode ser feita!")},
        {QStringLiteral("100"), QStringLiteral("CTE-P1"),
         QStringLiteral("Equipamento Novo é pai ou filho do Equipamento Atual: a troca não pode ser feita!")},
        {QStringLiteral("900"), QStringLiteral("CTE-B"), QString()},
    };
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        for (const Caso &c : casos) {
            SCOPED_TRACE((c.objetoCusto + QLatin1Char('/') + c.substituto).toStdString());
            // The cases share one window, so the previous message is removed before the next
            // comparison. preenche() types over both fields each time, also when the new text is
            // empty.
            erros.clear();
            preenche(w, c.objetoCusto, c.substituto);
            if (c.erro.isEmpty())
                s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::No);
            w->SpeedButton1->click();
            s->verifyAllConsumed();
            EXPECT_EQ(erros, c.erro.isEmpty() ? QStringList() : QStringList{c.erro});
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->OK);
            // Checked after every case and not only at the end, so a change is reported under the
            // case that made it.
            EXPECT_EQ(foto(), antes);
        }
        // "&Cancela" leaves with OK false.
        w->SpeedButton2->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(foto(), antes);
}

TEST_F(Transferencia, FalhaNoUltimoPassoDesfazATransferenciaInteira)
{
    // Two EPI's rows share code 7: the last statement (B's recommendations) fails on the server.
    TestDatabase::instance().exec(QStringLiteral("insert into vexor_man.seguranca_os (sequencial_seguranca,"
                                                 " codigo_seguranca, descricao) values (71, 7, 'DUPLA'), (72, 7, 'DUPLA')"));
    // The rows with code 7 stay after this test; the next sqlArvore() deletes them.
    ordemCom(QStringLiteral("CTE-A"));
    const QString antes = foto();
    const bool ok = mostra([&](TF_Transferencia_Objeto_Custo *w) {
        // A's codes are valid and only B's 7 is not, so the failure comes after the other changes
        // have been made inside the transaction and there is something to undo.
        preenche(w, QStringLiteral("900"), QStringLiteral("CTE-B"), {1, 1, 1, 1}, {7, 0, 0, 0});
        s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
        w->SpeedButton1->click();
        // Only the number of errors is checked, because the text is the server's. ASSERT ends the
        // script here, and mostra() still cancels the window.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->OK);
        EXPECT_EQ(foto(), antes);
        // foto() reads through another connection and would look the same with the transaction
        // still open. This check is what shows that it has ended.
        EXPECT_FALSE(db->inTransaction());
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(lugar(QStringLiteral("CTE-A")), QStringLiteral("100|CTE-P1|CTE-A1,CTE-A2"));
}

// ---- pre-closing uses the window's OK -----------------------------------------------------------------

TEST_F(Transferencia, PreEncerramentoUsaOOkDaTransferencia)
{
    // transfere chooses between confirming the exchange and cancelling the window; lugarA is where
    // A must be afterwards.
    struct Caso {
        bool transfere;
        QString lugarA;
    };
    for (const Caso &c : {Caso{true, QStringLiteral("900|CTE-P2|")}, Caso{false, QStringLiteral("100|CTE-P1|CTE-A1,CTE-A2")}}) {
        SCOPED_TRACE(c.transfere);
        TestDatabase::instance().exec(sqlArvore());
        ordemCom(QStringLiteral("CTE-A"));
        // A new list window for each case, created after the reload so that it reads the order
        // just inserted.
        auto *lista = new TF_Ordem_Servico;
        lista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
        // Makes order 101 the current row, the one b_PreEncerrar works on. Without it the click
        // would say nothing about this order.
        ASSERT_TRUE(lista->Q_Ordem_Servico->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {101}));
        s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::Yes);
        // mostra() cannot be used here: pre-closing creates the transfer window itself, so the
        // script gets it as the dialog. All answers are queued before the click further down,
        // which runs the whole sequence.
        s->onModal(Janela, [&](QDialog *d) {
            auto *w = static_cast<TF_Transferencia_Objeto_Custo *>(d);
            EXPECT_EQ(w->xSequencial_Ordem_Servico, 101);
            EXPECT_EQ(w->ed_Atual_Equipamento_Atual->text(), QStringLiteral("CTE-A"));
            if (!c.transfere) {
                w->SpeedButton2->click();
                return;
            }
            preenche(w, QStringLiteral("900"), QStringLiteral("CTE-B"));
            // Queued from inside the script, because this question comes only when the exchange is
            // confirmed in the window already open.
            s->expectMessage(Kind::Confirmation, QStringLiteral("Confirma Transferência do Equipamento?"), Dialogs::Yes);
            w->SpeedButton1->click();
        });
        // Only without a transfer does pre-closing ask again.
        if (!c.transfere)
            s->expectMessage(Kind::Confirmation, QStringLiteral("Pré-Encerrar Ordem Serviço? "), Dialogs::Yes);
        lista->b_PreEncerrar->click();
        s->verifyAllConsumed();
        // Both ways end with the order pre-closed: with a transfer its OK is enough, without one
        // the second question is answered Yes.
        EXPECT_EQ(valor(QStringLiteral("select vexor_man.situacao_os(101)")), QStringLiteral("P"));
        EXPECT_EQ(lugar(QStringLiteral("CTE-A")), c.lugarA);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        // Deleted before the next case reloads the tables and before TearDown destroys db.
        delete lista;
    }
}

} // namespace
