// The six service registers: list and record windows driven through their named
// controls, new-row codes, saving and changing, deletion of a row still used by
// an order, the risk's code rules, the maintenance type's kind, the procedure's
// steps, title sorting, type-to-locate, the printed list, and the order record
// window's register buttons.
#include "DBGrid.h"
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Report.h"
#include "ReportViewer.h"
#include "ScriptedDialogs.h"
#include "TDBEdit.h"
#include "TDBRadioGroup.h"
#include "TestDatabase.h"
#include "U_Listagem5.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "U_Prioridade_Servico.h"
#include "U_Procedimento_Padrao.h"
#include "U_Procedimento_Padrao_Detalhe.h"
#include "U_Procedimento_Padrao_Detalhe_Item.h"
#include "U_Providencia.h"
#include "U_Risco_Servico.h"
#include "U_Seguranca.h"
#include "U_Tipo_Manutencao.h"

#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Kind = Dialogs::Kind;
const QString PerguntaExcluir = QStringLiteral("Deseja excluir registro?");
const QString PerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// One register as the tests see it. Fixture rows: code 1 (or '0') is used by
// order 81; code 2 (or 'P-10') is free, and its description comes first in
// alphabetical order.
struct Caso {
    std::function<TF_Cadastro_Servico *()> cria;
    // janela and detalhe are object names, used to match the modal windows; titulo and
    // tituloDetalhe are their captions. tabela, chave and codigo are spliced into SQL by linha(),
    // and chave and codigo also serve as field names in the window's query.
    QString janela, titulo, detalhe, tituloDetalhe, tabela, chave, codigo, sequencia;
    qlonglong usado, livre; // keys
    // For risks the value is 8, one above the highest fixture code 7; in the other five cases it
    // is 101, the same number as the new row's key.
    QString codigoNovo;     // the code a new row proposes
    // ordena tells whether a click on the description title sorts the list, localiza whether
    // typing a letter moves to a matching row. They vary separately: Providência sorts but does
    // not locate, and the procedures do neither.
    bool ordena, localiza;
    QChar letraLivre;       // first letter of the free row's description
};

// The position in this list is part of its use: tests pick casos()[1] for the risks, Procedimentos
// casts the window of casos()[5] to TF_Procedimento_Padrao, and the button test pairs buttons with
// indexes 0 to 5. New cases belong at the end. The values follow the field order of Caso, and
// since many neighbours are strings, two swapped ones would still compile.
QList<Caso> casos()
{
    return {
        {[] { return new TF_Tipo_Manutencao; }, "F_Tipo_Manutencao", "Tipo de Manutenção", "F_Tipo_Manutencao_Detalhe",
         "Tipo de Manutenção Detalhe", "vexor_man.tipo_manutencao_os", "sequencial_tipo_manutencao",
         "codigo_tipo_manutencao", "vexor_man.sq_tipo_manutencao_os", 11, 12, "101", true, true, 'C'},
        {[] { return new TF_Risco_Servico; }, "F_Risco_Servico", "Risco de Serviço", "F_Risco_Servico_Detalhe",
         "Risco de Serviço Detalhe", "vexor_man.risco_servico_os", "sequencial_risco", "codigo_risco",
         "vexor_man.sq_risco_servico_os", 21, 22, "8", true, true, 'E'},
        {[] { return new TF_Prioridade_Servico; }, "F_Prioridade_Servico", "Prioridade de Serviço",
         "F_Prioridade_Servico_Detalhe", "Prioridade de Serviço Detalhe", "vexor_man.prioridade_servico_os",
         "sequencial_prioridade", "codigo_prioridade", "vexor_man.sq_prioridade_servico_os", 31, 32, "101", true, true,
         'N'},
        {[] { return new TF_Seguranca; }, "F_Seguranca", "EPI's", "F_Seguranca_Detalhe", "Detalhes EPI's",
         "vexor_man.seguranca_os", "sequencial_seguranca", "codigo_seguranca", "vexor_man.sq_seguranca_os", 41, 42,
         "101", true, true, 'C'},
        {[] { return new TF_Providencia; }, "F_Providencia", "Providência", "F_Providencia_Detalhe",
         "Providência Detalhe", "vexor_man.providencia_os", "sequencial_providencia", "codigo_providencia",
         "vexor_man.sq_providencia_os", 51, 52, "101", true, false, 'A'},
        {[] { return new TF_Procedimento_Padrao; }, "F_Procedimento_Padrao", "Procedimentos Operacionais Padrão",
         "F_Procedimento_Padrao_Detalhe", "Detalhes Procedimentos Operacionais Padrão", "vexor_man.procedimento_padrao",
         "sequencial_procedimento_padrao", "codigo_procedimento_padrao", "vexor_man.sq_procedimento_padrao", 61, 62,
         "101", false, false, 'L'},
    };
}

// Two database sessions are at work here: the windows use db, attached to m_conn, while the set-up
// script and valor() go through TestDatabase. A test that reads a saved row with valor() or
// linha() therefore also proves that the window committed it. Errors that reach Guard end in
// erros, and questions are answered by scripts given to dialogs before the click that brings them
// up.
class Cadastros : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sequences are set to 100, so the first new row of each register gets key 101. Order
        // 81 refers to the first row of each register, which keeps those rows from being deleted
        // and leaves the second ones free. Steps 71 and 72 are stored with Ordem 2 before 1, so a
        // list sorted by Ordem would look different. The company table is not in the truncate
        // list, hence its on conflict clause; the permission rows are cleared because one test
        // adds one.
        TestDatabase::instance().exec(QStringLiteral(R"SQL(
truncate vexor_man.ordem_servico, vexor_man.tipo_manutencao_os, vexor_man.risco_servico_os,
         vexor_man.prioridade_servico_os, vexor_man.seguranca_os, vexor_man.providencia_os,
         vexor_man.procedimento_padrao, vexor_man.procedimento_padrao_item cascade;
delete from vexor.permissao_usuario;
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'METALÚRGICA ALFA LTDA') on conflict do nothing;
insert into vexor_man.tipo_manutencao_os values (11, 1, 'PREVENTIVA', 'P'), (12, 2, 'CORRETIVA', 'C');
insert into vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao) values
  (21, 1, 'TRABALHO EM ALTURA'), (22, 2, 'ELETRICIDADE'), (23, 7, 'PRODUTO QUÍMICO');
insert into vexor_man.prioridade_servico_os values (31, 1, 'URGENTE'), (32, 2, 'NORMAL');
insert into vexor_man.seguranca_os values (41, 1, 'LUVAS E ÓCULOS'), (42, 2, 'CINTO PARAQUEDISTA');
insert into vexor_man.providencia_os values (51, 1, 'TROCAR PEÇA'), (52, 2, 'AJUSTAR');
insert into vexor_man.procedimento_padrao (sequencial_procedimento_padrao, codigo_procedimento_padrao, descricao) values
  (61, '0', 'SEM PROCEDIMENTO'), (62, 'P-10', 'LUBRIFICAR MANCAIS');
insert into vexor_man.procedimento_padrao_item values (71, 62, '2', 'APLICAR GRAXA'), (72, 62, '1', 'LIMPAR MANCAL');
insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,
    sequencial_tipo_manutencao, sequencial_risco, sequencial_prioridade, sequencial_seguranca,
    sequencial_providencia, sequencial_procedimento_padrao, codigo_empresa)
  values (81, 81, 'TROCA DE ROLAMENTO', 11, 21, 31, 41, 51, 61, 1);
select setval(s, 100) from unnest(array['vexor_man.sq_tipo_manutencao_os', 'vexor_man.sq_risco_servico_os',
  'vexor_man.sq_prioridade_servico_os', 'vexor_man.sq_seguranca_os', 'vexor_man.sq_providencia_os',
  'vexor_man.sq_procedimento_padrao', 'vexor_man.sq_procedimento_padrao_item']) s;
)SQL"));
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        dialogs = &ScriptedDialogs::install();
        // Keeps the exceptions that Guard reports, in order of arrival, for mensagem() and
        // sqlState() to examine. The handler holds this, so TearDown() has to remove it before the
        // fixture is gone.
        Guard::setHandler([this](QObject *, std::exception_ptr e) { erros.push_back(e); });
    }
    // The order matters: the handlers go first, since one refers to this fixture; then a dialog
    // script that was not used is reported; db is destroyed before PQfinish closes the connection
    // it was attached to. A window that outlives the test body must be closed before this runs, as
    // Procedimentos does.
    void TearDown() override
    {
        Guard::setHandler({});
        ListagemHook::setHandler({});
        dialogs->verifyAllConsumed();
        db.reset();
        PQfinish(m_conn);
    }

    // The list window on screen, as its register button shows it.
    static std::unique_ptr<TF_Cadastro_Servico> abre(const Caso &c)
    {
        std::unique_ptr<TF_Cadastro_Servico> w(c.cria());
        w->show();
        return w;
    }
    // A value as another session sees it.
    static QString valor(const QString &sql)
    {
        return TestDatabase::instance().valor(sql);
    }
    // Gives code and description as one text, such as 2|CINTO PARAQUEDISTA for key 42 of the
    // safety register, and an empty text when the row is gone, which the deletion test checks. The
    // first arg() fills %1 to %3 with the names in one pass, and the second puts the number in %4.
    static QString linha(const Caso &c, qlonglong chave)
    {
        return valor(QStringLiteral("select %1 || '|' || descricao from %2 where %3 = %4")
                         .arg(c.codigo, c.tabela, c.chave)
                         .arg(chave));
    }
    static qlonglong chaveAtual(TF_Cadastro_Servico *w)
    {
        return w->MainTable->fieldByName(w->Cadastro.chave).asInteger();
    }
    static QStringList coluna(Query *q, const QString &campo)
    {
        QStringList r;
        for (int i = 0; i < q->recordCount(); ++i)
            r << q->cell(i, q->fieldByName(campo).index()).toString();
        return r;
    }

    template <typename T>
    static T *filho(QWidget *w, const char *nome)
    {
        // A wrong name is reported here, but the EXPECT does not end the test and null goes back
        // to the caller. Callers use the result at once, so look for this message first when a
        // control has been renamed.
        T *c = w->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // click() has no effect on a disabled button and leaves the keyboard focus where it was. After
    // digita() the edit therefore still has the focus when B_Grava is clicked, and the save must
    // pick up text from a field the user has not left.
    static void clica(QWidget *w, const char *nome) { filho<QToolButton>(w, nome)->click(); }
    // Types into an edit the way a user does (replacing its text); the focus stays.
    static void digita(QWidget *janela, const char *nome, const QString &texto)
    {
        auto *e = filho<TDBEdit>(janela, nome);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        // An empty text sends Backspace, because keyClicks with no characters would leave the
        // selected text in place.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
    }
    // A click on the row, then the grid's double click.
    static void duploClique(TDBGrid *g, int linha)
    {
        const QModelIndex i = g->model()->index(linha, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        emit g->doubleClicked(i);
    }

    // The message of the exception that reached the error window, and what the
    // server makes of it for the user.
    QString mensagem(int i) const
    {
        // Rethrowing gives access to the type behind an exception_ptr. erros.at(i) stands inside
        // the try, so an index with no exception also ends in the last catch and gives (outra).
        try {
            std::rethrow_exception(erros.at(i));
        } catch (const Exception &e) {
            return e.message();
        } catch (...) {
            return QStringLiteral("(outra)");
        }
    }
    QString sqlState(int i) const
    {
        // An exception that is not a database error, or an index past the end, gives an empty
        // text, so comparing the result with a state such as 23503 also checks the kind of error.
        try {
            std::rethrow_exception(erros.at(i));
        } catch (const EDatabaseError &e) {
            return e.sqlState();
        } catch (...) {
            return {};
        }
    }
    // Passes the server's raw message through the database function that turns it into the user's
    // wording. The message is bound as a parameter, so the quotes it may contain do not disturb
    // the statement.
    static QString legivel(const QString &mensagemServidor)
    {
        Query q;
        q.setSqlText(QStringLiteral("select vexor_pkg_erro.mensagem_erro(:texto) from dual"));
        q.paramByName(QStringLiteral("texto")).setAsString(mensagemServidor);
        q.open();
        return q.field(0).asString();
    }

    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    std::vector<std::exception_ptr> erros;

private:
    PGconn *m_conn = nullptr;
};

// ------------------------------------------------------------------ the family

TEST_F(Cadastros, ListaCriaEAlteraRegistroPelaJanelaDeDetalhe)
{
    // One SetUp() serves the six rounds. They do not disturb each other because each register has
    // its own table and sequence, so the new key is 101 in each round.
    for (const Caso &c : casos()) {
        SCOPED_TRACE(c.janela.toStdString());
        auto lista = abre(c);
        EXPECT_EQ(lista->objectName(), c.janela);
        EXPECT_EQ(lista->windowTitle(), c.titulo);
        auto *grid = filho<TDBGrid>(lista.get(), "DBGrid1");
        ASSERT_EQ(grid->columnCount(), 2);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        EXPECT_TRUE(grid->isReadOnly());
        EXPECT_TRUE(lista->B_Print->isEnabled());
        const int linhas = lista->MainTable->recordCount();

        // The script has to be registered before the click: B_Novo opens a modal window, so
        // click() returns after the script has run and the window is closed. The locals it
        // captures by reference are therefore still alive while it runs.
        dialogs->onModal(c.detalhe, [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), c.tituloDetalhe);
            EXPECT_EQ(QApplication::focusWidget(), filho<TDBEdit>(d, "DBEdit1"));
            EXPECT_EQ(chaveAtual(lista.get()), 101);
            EXPECT_EQ(filho<TDBEdit>(d, "DBEdit1")->text(), c.codigoNovo);
            digita(d, "DBEdit2", QStringLiteral("NOVO REGISTRO"));
            clica(d, "B_Grava");
            EXPECT_FALSE(d->isVisible());
        });
        clica(lista.get(), "B_Novo");
        dialogs->verifyAllConsumed();
        EXPECT_EQ(linha(c, 101), c.codigoNovo + QStringLiteral("|NOVO REGISTRO"));
        EXPECT_EQ(lista->MainTable->recordCount(), linhas + 1);
        EXPECT_EQ(lista->MainTable->state(), DataSetState::Browse);

        // A double click on a row changes it.
        ASSERT_TRUE(lista->MainTable->locate(c.chave, {c.livre}));
        const QString codigo = lista->MainTable->fieldByName(c.codigo).asString();
        dialogs->onModal(c.detalhe, [&](QDialog *d) {
            EXPECT_EQ(lista->MainTable->state(), DataSetState::Edit);
            digita(d, "DBEdit2", QStringLiteral("DESCRICAO ALTERADA"));
            clica(d, "B_Grava");
        });
        duploClique(grid, lista->MainTable->currentRow());
        dialogs->verifyAllConsumed();
        EXPECT_EQ(linha(c, c.livre), codigo + QStringLiteral("|DESCRICAO ALTERADA"));
        EXPECT_TRUE(erros.empty());
    }
}

TEST_F(Cadastros, ExcluirRegistroUsadoPorOrdemERecusadoENadaSePerde)
{
    for (const Caso &c : casos()) {
        SCOPED_TRACE(c.janela.toStdString());
        erros.clear();
        auto lista = abre(c);
        Query *q = lista->MainTable;
        const int linhas = q->recordCount();
        ASSERT_TRUE(q->locate(c.chave, {c.usado}));
        const QString antes = linha(c, c.usado);

        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::Yes, Dialogs::Yes | Dialogs::No);
        clica(lista.get(), "B_Exclui");
        ASSERT_EQ(erros.size(), 1u);
        // 23503 is PostgreSQL's foreign_key_violation: the refusal comes from the server, because
        // order 81 refers to the row, and not from a check in the window.
        EXPECT_EQ(sqlState(0), QStringLiteral("23503"));
        EXPECT_TRUE(legivel(mensagem(0)).startsWith(
            QStringLiteral("Registro não pode ser excluído: está sendo utilizado por outros registros.")))
            << legivel(mensagem(0)).toStdString();
        EXPECT_EQ(linha(c, c.usado), antes);
        EXPECT_EQ(q->recordCount(), linhas);
        EXPECT_TRUE(q->locate(c.chave, {c.usado})) << "still listed";
        // After the refusal nothing may be left half done: a deletion still pending could go out
        // with a later save, and a transaction left open would hold its locks.
        EXPECT_FALSE(q->updatesPending());
        EXPECT_FALSE(db->inTransaction());

        // No keeps the row; Yes deletes a row nobody uses.
        ASSERT_TRUE(q->locate(c.chave, {c.livre}));
        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::No);
        clica(lista.get(), "B_Exclui");
        EXPECT_FALSE(linha(c, c.livre).isEmpty());
        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::Yes);
        clica(lista.get(), "B_Exclui");
        EXPECT_TRUE(linha(c, c.livre).isEmpty());
        EXPECT_EQ(q->recordCount(), linhas - 1);
        EXPECT_EQ(erros.size(), 1u);
    }
    // Steps 71 and 72 both belong to procedure 62, the free row deleted in the last round, so the
    // table must be empty.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_man.procedimento_padrao_item")), QStringLiteral("0"))
        << "a deleted procedure takes its steps along";
}

TEST_F(Cadastros, TituloOrdenaEDigitarLocalizaOndeOCadastroPermite)
{
    for (const Caso &c : casos()) {
        SCOPED_TRACE(c.janela.toStdString());
        auto lista = abre(c);
        auto *grid = filho<TDBGrid>(lista.get(), "DBGrid1");
        Query *q = lista->MainTable;
        ASSERT_EQ(chaveAtual(lista.get()), c.usado) << "rows come by code";

        grid->setSelectedColumn(1);
        // Sent in lower case although the descriptions are in capitals, so the search has to
        // ignore case. For risks, e leads from 21 to 22, ELETRICIDADE; where localiza is false the
        // current row must stay.
        QTest::keyClick(grid, c.letraLivre.toLower().toLatin1());
        EXPECT_EQ(chaveAtual(lista.get()), c.localiza ? c.livre : c.usado);

        // Calls the header's signal directly, without a mouse. Reading row 0 afterwards, and not
        // the current record, shows the order of the list itself: sorted by description the risks
        // begin with ELETRICIDADE, key 22.
        grid->horizontalHeader()->sectionClicked(1);
        ASSERT_TRUE(q->active());
        const qlonglong primeira = q->cell(0, q->fieldByName(c.chave).index()).toLongLong();
        EXPECT_EQ(primeira, c.ordena ? c.livre : c.usado);
        EXPECT_TRUE(erros.empty());
    }
}

TEST_F(Cadastros, ImprimeAListaNaListagem)
{
    InstalaImpressaoListagem();
    for (const Caso &c : casos()) {
        SCOPED_TRACE(c.janela.toStdString());
        auto lista = abre(c);
        QStringList textos;
        dialogs->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
            textos = filho<ReportViewer>(w, "ppViewer1")->document()->pageTexts(0);
            w->close();
        });
        clica(lista.get(), "B_Print");
        dialogs->verifyAllConsumed();
        // The title label cuts a long caption at its width.
        const QString titulo = QStringLiteral("Listagem ") + c.titulo;
        EXPECT_TRUE(std::any_of(textos.begin(), textos.end(), [&](const QString &t) {
            // A text counts as the title if it is a beginning of it and long enough: Listagem
            // EPI's has 14 characters and must be whole, while the 42 of Listagem Procedimentos
            // Operacionais Padrão may be cut down to 30. Without the length test an empty text
            // would match.
            return titulo.startsWith(t) && t.size() >= std::min<qsizetype>(titulo.size(), 30);
        })) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Código")));
        EXPECT_TRUE(textos.contains(linha(c, c.livre).section(QLatin1Char('|'), 1)));
    }
}

TEST_F(Cadastros, SequenciaAusenteNaoCriaLinha)
{
    // Renaming back in a destructor restores the sequence even when an ASSERT leaves the test
    // early; the next SetUp() names it in its setval and needs it. Being declared before lista, it
    // is undone after the window is gone.
    struct Renomeia {
        Renomeia() { TestDatabase::instance().exec("alter sequence vexor_man.sq_seguranca_os rename to sq_seguranca_x"); }
        ~Renomeia() { TestDatabase::instance().exec("alter sequence vexor_man.sq_seguranca_x rename to sq_seguranca_os"); }
    } renomeia;
    auto lista = abre(casos()[3]);
    const int linhas = lista->MainTable->recordCount();
    clica(lista.get(), "B_Novo"); // no window is shown
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(mensagem(0), QStringLiteral("Sequence vexor_man.sq_seguranca_os não existe!"));
    EXPECT_EQ(lista->MainTable->state(), DataSetState::Browse);
    EXPECT_EQ(lista->MainTable->recordCount(), linhas);
}

// ------------------------------------------------------------------ what members add

TEST_F(Cadastros, TipoDeManutencaoNovoComecaCorretivaEGravaOTipoEscolhido)
{
    auto lista = abre(casos()[0]);
    dialogs->onModal(QStringLiteral("F_Tipo_Manutencao_Detalhe"), [&](QDialog *d) {
        auto *tipo = filho<TDBRadioGroup>(d, "DBRadioGroup1");
        EXPECT_EQ(tipo->title(), QStringLiteral("Tipo Manutenção"));
        EXPECT_EQ(tipo->items(), (QStringList{"Corretiva", "Preventiva", "Preditiva", "Outras"}));
        EXPECT_EQ(tipo->value(), QStringLiteral("C"));
        EXPECT_TRUE(tipo->button(0)->isChecked());
        digita(d, "DBEdit2", QStringLiteral("PREDITIVA POR VIBRACAO"));
        // The buttons are picked by position and stored as a letter: button 2, Preditiva, gives D,
        // since P is already Preventiva, and button 3, Outras, gives O further down.
        QTest::mouseClick(tipo->button(2), Qt::LeftButton);
        clica(d, "B_Grava");
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(valor("select tipo_manutencao from vexor_man.tipo_manutencao_os where sequencial_tipo_manutencao = 101"),
              QStringLiteral("D"));

    ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("sequencial_tipo_manutencao"), {11}));
    dialogs->onModal(QStringLiteral("F_Tipo_Manutencao_Detalhe"), [&](QDialog *d) {
        auto *tipo = filho<TDBRadioGroup>(d, "DBRadioGroup1");
        EXPECT_EQ(tipo->value(), QStringLiteral("P"));
        QTest::mouseClick(tipo->button(3), Qt::LeftButton);
        clica(d, "B_Grava");
    });
    clica(lista.get(), "B_Altera");
    EXPECT_EQ(valor("select tipo_manutencao from vexor_man.tipo_manutencao_os where sequencial_tipo_manutencao = 11"),
              QStringLiteral("O"));
    EXPECT_TRUE(erros.empty());
}

TEST_F(Cadastros, RiscoPropoeMaiorCodigoMaisUmEZeroSemRiscos)
{
    // Codes 1, 2 and 7 propose 8; an empty register proposes 0.
    for (const QString &esperado : {QStringLiteral("8"), QStringLiteral("0")}) {
        SCOPED_TRACE(esperado.toStdString());
        if (esperado == u"0")
            TestDatabase::instance().exec("truncate vexor_man.risco_servico_os cascade");
        auto lista = abre(casos()[1]);
        dialogs->onModal(QStringLiteral("F_Risco_Servico_Detalhe"), [&](QDialog *d) {
            EXPECT_EQ(filho<TDBEdit>(d, "DBEdit1")->text(), esperado);
            // The first round takes 101 and throws its row away, but a sequence does not go back,
            // so the second round gets 102.
            EXPECT_EQ(chaveAtual(lista.get()), esperado == u"8" ? 101 : 102);
            // The proposed values alone count as a change, so leaving asks the question though
            // nothing was typed. The answer is scripted inside the window's script because the
            // question comes up while that window is open.
            dialogs->expectMessage(Kind::Confirmation, PerguntaGravar, Dialogs::No);
            clica(d, "B_Sair");
        });
        clica(lista.get(), "B_Novo");
        dialogs->verifyAllConsumed();
        EXPECT_EQ(lista->MainTable->state(), DataSetState::Browse);
    }
    EXPECT_EQ(valor("select count(*) from vexor_man.risco_servico_os"), QStringLiteral("0"));
}

TEST_F(Cadastros, RiscoComCodigoDeOutroRiscoNaoEGravado)
{
    auto lista = abre(casos()[1]);
    Query *q = lista->MainTable;
    ASSERT_TRUE(q->locate(QStringLiteral("sequencial_risco"), {23}));
    dialogs->onModal(QStringLiteral("F_Risco_Servico_Detalhe"), [&](QDialog *d) {
        digita(d, "DBEdit2", QStringLiteral("PRODUTO CORROSIVO"));
        clica(d, "B_Grava"); // its own code: accepted
    });
    clica(lista.get(), "B_Altera");
    EXPECT_EQ(linha(casos()[1], 23), QStringLiteral("7|PRODUTO CORROSIVO"));

    dialogs->onModal(QStringLiteral("F_Risco_Servico_Detalhe"), [&](QDialog *d) {
        // Code 2 belongs to risk 22. The refusal has to leave the window open in edit with the
        // typed value, so that the user can correct it, and the No below then throws the change
        // away.
        digita(d, "DBEdit1", QStringLiteral("2"));
        clica(d, "B_Grava");
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(mensagem(0), QStringLiteral("Código já cadastrado!"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(q->state(), DataSetState::Edit);
        EXPECT_EQ(q->fieldByName(QStringLiteral("codigo_risco")).asInteger(), 2);
        EXPECT_FALSE(db->inTransaction());
        dialogs->expectMessage(Kind::Confirmation, PerguntaGravar, Dialogs::No);
        clica(d, "B_Sair");
    });
    clica(lista.get(), "B_Altera");
    EXPECT_EQ(linha(casos()[1], 23), QStringLiteral("7|PRODUTO CORROSIVO"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("codigo_risco")).asInteger(), 7);

    // A new risk typed with a used code is refused too.
    dialogs->onModal(QStringLiteral("F_Risco_Servico_Detalhe"), [&](QDialog *d) {
        digita(d, "DBEdit1", QStringLiteral("1"));
        digita(d, "DBEdit2", QStringLiteral("RUIDO"));
        clica(d, "B_Grava");
        // Index 1, as the refused change above already left one error. The same window is then
        // corrected and saved: the row has key 101, so the refusal did not use up a second key.
        EXPECT_EQ(mensagem(1), QStringLiteral("Código já cadastrado!"));
        digita(d, "DBEdit1", QStringLiteral("9"));
        clica(d, "B_Grava");
        EXPECT_FALSE(d->isVisible());
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(erros.size(), 2u);
    EXPECT_EQ(linha(casos()[1], 101), QStringLiteral("9|RUIDO"));
}

TEST_F(Cadastros, RiscoSemCodigoPossivelNaoTomaChaveNemCriaLinha)
{
    // 2147483647 is the largest signed 32-bit integer, so the highest code plus one does not fit
    // and no code can be proposed.
    TestDatabase::instance().exec("update vexor_man.risco_servico_os set codigo_risco = 2147483647 where sequencial_risco = 23");
    auto lista = abre(casos()[1]);
    const int linhas = lista->MainTable->recordCount();
    clica(lista.get(), "B_Novo"); // no window is shown
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(mensagem(0), QStringLiteral("Erro ao criar o código!"));
    EXPECT_EQ(lista->MainTable->state(), DataSetState::Browse);
    EXPECT_EQ(lista->MainTable->recordCount(), linhas);
    // last_value still at the 100 from SetUp() shows the order of work: the code is worked out
    // first, and the sequence is asked after that has succeeded. The other way round it would read
    // 101.
    EXPECT_EQ(valor("select last_value from vexor_man.sq_risco_servico_os"), QStringLiteral("100")) << "no key taken";
}

TEST_F(Cadastros, DuasPrioridadesPodemTerOMesmoCodigo)
{
    auto lista = abre(casos()[2]);
    dialogs->onModal(QStringLiteral("F_Prioridade_Servico_Detalhe"), [&](QDialog *d) {
        digita(d, "DBEdit1", QStringLiteral("1"));
        digita(d, "DBEdit2", QStringLiteral("EMERGENCIA"));
        clica(d, "B_Grava");
    });
    clica(lista.get(), "B_Novo");
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(valor("select count(*) from vexor_man.prioridade_servico_os where codigo_prioridade = 1"),
              QStringLiteral("2"));
}

// ------------------------------------------------------------------ procedure steps

class Procedimentos : public Cadastros {
protected:
    void SetUp() override
    {
        Cadastros::SetUp();
        // abre() returns the base type, so ownership is released and taken over under the derived
        // type; the static_cast holds only while casos()[5] is the procedure register. This comes
        // after Cadastros::SetUp(), as the window needs db.
        lista.reset(static_cast<TF_Procedimento_Padrao *>(abre(casos()[5]).release()));
        det = lista->F_Procedimento_Padrao_Detalhe;
        etapas = det->Q_EtapasProcedimento;
    }
    void TearDown() override
    {
        // The window goes before the base drops db and closes the connection, because its queries
        // use them.
        lista.reset();
        Cadastros::TearDown();
    }
    void naJanela(std::function<void(QDialog *)> script)
    {
        dialogs->onModal(QStringLiteral("F_Procedimento_Padrao_Detalhe"), std::move(script));
    }
    void naEtapa(std::function<void(QDialog *)> script)
    {
        dialogs->onModal(QStringLiteral("F_Procedimento_Padrao_Detalhe_Item"), std::move(script));
    }
    // Returns after the record window has closed, so the naJanela() script must be given
    // beforehand. A failed ASSERT leaves this helper alone, not the test that called it.
    void altera(qlonglong chave)
    {
        ASSERT_TRUE(lista->MainTable->locate(QStringLiteral("sequencial_procedimento_padrao"), {chave}));
        clica(lista.get(), "B_Altera");
    }

    std::unique_ptr<TF_Procedimento_Padrao> lista;
    TF_Procedimento_Padrao_Detalhe *det = nullptr;
    Query *etapas = nullptr;
};

TEST_F(Procedimentos, PrimeiraEtapaDeUmProcedimentoNovoGravaOProcedimentoAntes)
{
    naJanela([&](QDialog *d) {
        EXPECT_EQ(etapas->recordCount(), 0);
        EXPECT_TRUE(det->btnInserir->isEnabled());
        EXPECT_FALSE(det->btnAlterar->isEnabled());
        EXPECT_FALSE(det->btnExcluir->isEnabled());
        digita(d, "DBEdit1", QStringLiteral("ALINHAMENTO-EIXO-MOTOR"));
        EXPECT_EQ(det->DBEdit1->text(), QStringLiteral("ALINHAMENTO-EIX")) << "at most 15 characters";
        digita(d, "DBEdit2", QStringLiteral("ALINHAR EIXO"));
        // A step needs the key of a stored procedure, so btnInserir saves the new procedure before
        // it opens the step window. The check inside reads through the other session, so the row
        // must be committed and not just sent.
        naEtapa([&](QDialog *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("Etapas Procedimento"));
            EXPECT_EQ(valor("select descricao from vexor_man.procedimento_padrao where sequencial_procedimento_padrao = 101"),
                      QStringLiteral("ALINHAR EIXO"))
                << "stored before the step";
            EXPECT_EQ(QApplication::focusWidget(), filho<TDBEdit>(e, "DBEdit2")) << "Ordem";
            // The procedure's key, filled in for the user. Step keys come from a sequence of their
            // own that was also set to 100, which is why procedure and step are both 101 in the
            // last check.
            EXPECT_EQ(filho<TDBEdit>(e, "DBEdit1")->text(), QStringLiteral("101"));
            EXPECT_TRUE(filho<TDBEdit>(e, "DBEdit1")->isReadOnly());
            digita(e, "DBEdit2", QStringLiteral("1"));
            digita(e, "DBEdit3", QStringLiteral("SOLTAR OS PARAFUSOS"));
            clica(e, "B_Grava");
        });
        clica(d, "btnInserir");
        EXPECT_EQ(coluna(etapas, QStringLiteral("descricao")), QStringList{QStringLiteral("SOLTAR OS PARAFUSOS")});
        EXPECT_TRUE(det->btnAlterar->isEnabled());
        EXPECT_TRUE(det->btnExcluir->isEnabled());
        // The procedure is stored by now, but the window goes on editing it: the state is Edit and
        // no longer Insert, so B_Grava updates row 101 with the second description.
        EXPECT_EQ(lista->MainTable->state(), DataSetState::Edit);
        digita(d, "DBEdit2", QStringLiteral("ALINHAR EIXO DO MOTOR"));
        clica(d, "B_Grava");
    });
    clica(lista.get(), "B_Novo");
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(linha(casos()[5], 101), QStringLiteral("ALINHAMENTO-EIX|ALINHAR EIXO DO MOTOR"));
    EXPECT_EQ(valor("select sequencial_procedimento_padrao || '|' || ordem || '|' || descricao"
                    "  from vexor_man.procedimento_padrao_item where sequencial_proc_padrao_item = 101"),
              QStringLiteral("101|1|SOLTAR OS PARAFUSOS"));
}

TEST_F(Procedimentos, EtapaSemOrdemEhRecusadaAntesDaDescricao)
{
    naJanela([&](QDialog *d) {
        naEtapa([&](QDialog *e) {
            // The fields are checked one at a time in the order Ordem, Descrição: with both empty
            // one message comes, and the second appears once Ordem is filled. Each refusal puts
            // the focus on the field it names.
            dialogs->expectMessage(Kind::Error, QStringLiteral("ATENÇÃO! O Campo Ordem é obrigatório. Por favor verifique."),
                                   Dialogs::Ok);
            clica(e, "B_Grava");
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), filho<TDBEdit>(e, "DBEdit2"));

            digita(e, "DBEdit2", QStringLiteral("3"));
            dialogs->expectMessage(Kind::Error,
                                   QStringLiteral("ATENÇÃO! O Campo Descrição é obrigatório. Por favor verifique."),
                                   Dialogs::Ok);
            clica(e, "B_Grava");
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), filho<TDBEdit>(e, "DBEdit3"));
            EXPECT_EQ(etapas->state(), DataSetState::Insert);
            EXPECT_EQ(valor("select count(*) from vexor_man.procedimento_padrao_item"), QStringLiteral("2"));

            digita(e, "DBEdit3", QStringLiteral("TESTAR GIRO"));
            clica(e, "B_Grava");
            EXPECT_FALSE(e->isVisible());
        });
        clica(d, "btnInserir");
        EXPECT_EQ(coluna(etapas, QStringLiteral("ordem")), (QStringList{"2", "1", "3"})) << "not sorted by Ordem";
        // No question is scripted here: the step was saved on its own and the procedure has no
        // change to ask about.
        clica(d, "B_Sair");
    });
    altera(62);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(valor("select ordem || '|' || descricao from vexor_man.procedimento_padrao_item"
                    " where sequencial_procedimento_padrao = 62 and sequencial_proc_padrao_item = 101"),
              QStringLiteral("3|TESTAR GIRO"));
}

TEST_F(Procedimentos, AlteraEExcluiEtapas)
{
    naJanela([&](QDialog *d) {
        ASSERT_EQ(coluna(etapas, QStringLiteral("descricao")),
                  (QStringList{"APLICAR GRAXA", "LIMPAR MANCAL"}));
        EXPECT_TRUE(det->btnAlterar->isEnabled());
        // A double click on the second step opens it.
        naEtapa([&](QDialog *e) {
            EXPECT_EQ(filho<TDBEdit>(e, "DBEdit3")->text(), QStringLiteral("LIMPAR MANCAL"));
            digita(e, "DBEdit3", QStringLiteral("LIMPAR MANCAL COM SOLVENTE"));
            clica(e, "B_Grava");
        });
        duploClique(det->grdEtapasProcedimento, 1);
        EXPECT_EQ(coluna(etapas, QStringLiteral("descricao")),
                  (QStringList{"APLICAR GRAXA", "LIMPAR MANCAL COM SOLVENTE"}));

        // The first step: No keeps it, Yes deletes it.
        etapas->first();
        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::No);
        clica(d, "btnExcluir");
        EXPECT_EQ(etapas->recordCount(), 2);
        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::Yes);
        clica(d, "btnExcluir");
        EXPECT_EQ(coluna(etapas, QStringLiteral("descricao")), QStringList{"LIMPAR MANCAL COM SOLVENTE"});
        dialogs->expectMessage(Kind::Confirmation, PerguntaExcluir, Dialogs::Yes);
        clica(d, "btnExcluir");
        EXPECT_EQ(etapas->recordCount(), 0);
        EXPECT_FALSE(det->btnAlterar->isEnabled());
        EXPECT_FALSE(det->btnExcluir->isEnabled());
        clica(d, "B_Sair");
    });
    altera(62);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(valor("select count(*) from vexor_man.procedimento_padrao_item"), QStringLiteral("0"));
}

TEST_F(Procedimentos, ProcedimentoRecusadoNaoAbreAEtapa)
{
    naJanela([&](QDialog *d) {
        digita(d, "DBEdit1", QStringLiteral("P-30")); // no description: the server refuses it
        clica(d, "btnInserir");                       // and no step window opens
        ASSERT_EQ(erros.size(), 1u);
        // 23502 is PostgreSQL's not_null_violation, raised for the missing description. As the
        // procedure was not stored, there is no row for a step to belong to. The typed code stays
        // in the window, still being edited, and no transaction is left open.
        EXPECT_EQ(sqlState(0), QStringLiteral("23502"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(lista->MainTable->isEditing());
        EXPECT_EQ(det->DBEdit1->text(), QStringLiteral("P-30"));
        EXPECT_FALSE(db->inTransaction());
        dialogs->expectMessage(Kind::Confirmation, PerguntaGravar, Dialogs::No);
        clica(d, "B_Sair");
    });
    clica(lista.get(), "B_Novo");
    EXPECT_EQ(valor("select count(*) from vexor_man.procedimento_padrao"), QStringLiteral("2"));
    EXPECT_EQ(lista->MainTable->recordCount(), 2);
}

TEST_F(Procedimentos, SemDireitoDeAlterarAsEtapasSoSeVeem)
{
    // Added after SetUp() has opened the list, so a right read while the list was being created
    // would miss it. The next SetUp() deletes the row.
    TestDatabase::instance().exec("insert into vexor.permissao_usuario values ('POSTGRES', 0, 1, 0)");
    naJanela([&](QDialog *d) {
        EXPECT_EQ(etapas->recordCount(), 2);
        for (const char *b : {"btnInserir", "btnAlterar", "btnExcluir"})
            EXPECT_FALSE(filho<QToolButton>(d, b)->isEnabled()) << b;
        etapas->next();
        EXPECT_FALSE(det->btnAlterar->isEnabled()) << "moving through the steps changes nothing";
        // Calls the handler itself, because click() on a disabled button does nothing and would
        // not reach it. No step script is registered, so the handler has to check the right on its
        // own and return without opening a window.
        det->btnInserirClick();
        duploClique(det->grdEtapasProcedimento, 0); // no step window opens
        clica(d, "B_Sair");
    });
    altera(62);
    EXPECT_TRUE(erros.empty());
}

// ------------------------------------------------------------------ from the order record window

TEST_F(Cadastros, BotoesDaOrdemAbremOsCadastrosELiberamAoFechar)
{
    QWidget dono;
    auto *ordem = new TF_Ordem_Servico_Detalhe(&dono);
    // Each number is a position in casos(), so the pairs must follow any change of order there;
    // the SpeedButton numbers do not run in the order of the registers.
    const QList<QPair<QToolButton *, int>> botoes = {{ordem->SpeedButton4, 0}, {ordem->SpeedButton3, 1},
                                                     {ordem->SpeedButton6, 2}, {ordem->SpeedButton8, 3},
                                                     {ordem->SpeedButton10, 4}, {ordem->SpeedButton1, 5}};
    for (const auto &[botao, i] : botoes) {
        const Caso c = casos()[i];
        SCOPED_TRACE(botao->objectName().toStdString());
        ASSERT_TRUE(botao->isEnabled());
        dialogs->onModal(c.janela, [&](QDialog *w) {
            EXPECT_EQ(w->windowTitle(), c.titulo);
            EXPECT_EQ(w->parent(), ordem);
            EXPECT_GE(static_cast<TF_Cadastro_Servico *>(w)->MainTable->recordCount(), 2);
            clica(w, "B_Sair");
        });
        botao->click();
        dialogs->verifyAllConsumed();
        EXPECT_TRUE(ordem->findChildren<TF_EntryGrid2 *>().isEmpty()) << "released when closed";
    }
    EXPECT_TRUE(erros.empty());
}

} // namespace
