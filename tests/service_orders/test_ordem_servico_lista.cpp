/*
 * Drives the service-order list window through its own widgets and handlers against a real
 * PostgreSQL test database, and checks both the rows it shows and the rows it leaves stored. The
 * fixture clears the orders before a test, gives the test its own database session and installs
 * scripted dialogs that answer message boxes and modal windows. A test usually inserts orders,
 * opens the window, which searches at once, then sets filters or clicks buttons and compares the
 * listed rows with SQL results. Expected dialogs have to be queued before the click that raises
 * them, because the click returns only after they have been answered. Changes by "another user" go
 * through the shared test connection, which is a different session from the window's.
 */
#include "DBGrid.h"
#include "Database.h"
#include "FixtureOrdemLista.h"
#include "Query.h"
#include "Rotinas.h"
#include "ScriptedDialogs.h"
#include "TNumEdit.h"
#include "TestDatabase.h"
#include "TrabalhoLongo.h"
#include "U_Ordem_Servico.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace FixtureOrdemLista;
using Kind = Dialogs::Kind;

namespace {

// Holds one window, one database session and one dialog script per test. Base records are shared
// by the whole suite, so a test that changes them has to put them back, except for the movement
// type, which SetUp resets.
class ListaOrdens : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the companies, employees and other base
    // records are not rebuilt between tests.
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlCadastros()); }

    void SetUp() override
    {
        // The update restores the movement type that some tests change. It touches existing rows
        // only, so a parameter row deleted by a test does not come back here.
        TestDatabase::instance().exec(sqlApagaOrdens()
                                      + QStringLiteral("update vexor_mat.parametro_materiais set tp_mov_os_manut_industrial = 2;"));
        // A fresh session per test keeps settings made on it, such as the time zone in the clock
        // tests, from reaching the next test.
        conn = TestDatabase::instance().connect();
        // The session's company is 2; the list first shows every company anyway.
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(2)"));
        // The Database works on a session that already has its company set, and the window later
        // preselects that company.
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        // The window goes first because its queries work through the Database, then the Database,
        // and last the connection beneath both. Tests in which the window destroys itself leave
        // the pointer null, and deleting null does nothing.
        delete janela.data();
        db.reset();
        PQfinish(conn);
    }

    // Creates and shows the list (not modal, so the test keeps driving it).
    TF_Ordem_Servico *abre()
    {
        // Showing the window runs the first search, so orders that a test wants in the first list
        // must be inserted before this call.
        janela = new TF_Ordem_Servico;
        janela->show();
        // A fatal assertion cannot be used in a function that returns a value, so a window that is
        // never exposed is reported and the test still goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
        return janela.data();
    }
    // Needs a living window: call it after abre() and not once the window has been destroyed.
    Query &q() const { return *janela->Q_Ordem_Servico; }
    // Sequentials of the listed rows, in list order.
    QList<int> sequenciais() const
    {
        // Cells are read by row and column, which leaves the current row where it is. A closed
        // query gives an empty list, the same as a search without results, so a test that must
        // tell them apart checks active() too.
        QList<int> s;
        if (!q().active())
            return s;
        const int c = q().fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
        for (int r = 0; r < q().recordCount(); ++r)
            s << q().cell(r, c).toInt();
        return s;
    }
    QList<int> marcas() const
    {
        // Reads the marks in list order without moving the current row: 1 is marked, 0 is not. It
        // expects an open query.
        QList<int> s;
        const int c = q().fieldByName(QStringLiteral("FLAG")).index();
        for (int r = 0; r < q().recordCount(); ++r)
            s << q().cell(r, c).toInt();
        return s;
    }
    void vaiPara(int sequencial)
    {
        // The current row matters because the buttons and the record handlers act on it. A failed
        // assertion leaves this helper only; the calling test continues on whatever row is
        // current.
        ASSERT_TRUE(q().locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {sequencial}));
    }
    void todasSituacoes(bool marcadas)
    {
        // Sets the five situation boxes alike. Callers start the search themselves afterwards, so
        // the new choice takes effect with that search.
        for (QCheckBox *c : {janela->cbNovas, janela->cbAbertas, janela->cbPreEncerradas, janela->cbEncerradas,
                             janela->cbFixas})
            c->setChecked(marcadas);
    }
    void escolheEmpresa(int codigo)
    {
        // Code 0 is the entry for every company. A code that is not in the list gives index -1,
        // which clears the choice instead of failing here.
        janela->DBLookupComboBox1->setCurrentIndex(janela->DBLookupComboBox1->findData(qlonglong(codigo)));
    }
    void escolheColuna(const QString &titulo)
    {
        // The title must match the entry exactly, accents and case included. Without the check
        // below, a wrong title would give -1 and silently clear the column choice.
        const int i = janela->ComboCampo->findText(titulo);
        ASSERT_GE(i, 0) << titulo.toStdString();
        janela->ComboCampo->setCurrentIndex(i);
    }
    // Reads on the window's own session, so it sees the value lists and settings that the window
    // works with.
    QString doBanco(const QString &sql) const { return valorSql(conn, sql); }

    // Owned by the fixture: the Database is attached to it but does not close it, and TearDown
    // finishes it after the Database is gone.
    PGconn *conn = nullptr;
    // Must exist before a window is created and outlive it.
    std::unique_ptr<Database> db;
    // Not owned; it points at the object that install() hands out by reference.
    ScriptedDialogs *dialogs = nullptr;
    // Becomes null by itself when the window is destroyed, which is how the ExibirJanela tests
    // notice the destruction.
    QPointer<TF_Ordem_Servico> janela;
};

// ---- the window and its first showing ------------------------------------------------

TEST_F(ListaOrdens, JanelaTemSeusNomesETextos)
{
    TF_Ordem_Servico *w = abre();
    EXPECT_EQ(w->objectName(), QStringLiteral("F_Ordem_Servico"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ordem Serviço"));
    // text() returns the ampersand too, so this also fixes the shortcut letters: "En&cerramento"
    // answers to C, not to E.
    const QList<QPair<const char *, QString>> botoes = {
        {"B_Filtro", QStringLiteral("&Localizar")},        {"b_PreEncerrar", QStringLiteral("&Pré-Encerramento")},
        {"b_Encerrar", QStringLiteral("En&cerramento")},    {"B_Grafico", QStringLiteral("Totais")},
        {"B_ImprimirOS", QStringLiteral("&Imprime O.S.")}, {"btnRequisicao", QStringLiteral("&Requisição")},
    };
    for (const auto &[nome, texto] : botoes) {
        auto *b = w->findChild<QToolButton *>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->text(), texto) << nome;
    }
    // The button must exist but stay hidden. The window is already shown at this point, so
    // isVisible() reflects the button's own state and not that of a hidden parent.
    EXPECT_FALSE(w->findChild<QToolButton *>(QStringLiteral("B_Print"))->isVisible());
    // The chart and the printout are there whatever the situation.
    EXPECT_TRUE(w->B_Grafico->isEnabled());
    EXPECT_TRUE(w->B_ImprimirOS->isEnabled());
    EXPECT_LE(w->minimumSizeHint().width(), 1366) << "the window fits a common laptop screen";
    // The lookup goes by type and object name together, so a renamed query fails as surely as a
    // missing one.
    for (const char *nome : {"Q_Ordem_Servico", "Q_Troca", "Q_Empresa", "Q_Anexos"})
        EXPECT_NE(w->findChild<Query *>(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_NE(w->findChild<QObject *>(QStringLiteral("UpdateSQL_Ordem_Servico")), nullptr);
    // The detail window already exists as a child of the list as soon as the list is shown.
    EXPECT_NE(w->findChild<QObject *>(QStringLiteral("F_Ordem_Servico_Detalhe")), nullptr);
    auto *exibir = w->findChild<QAction *>(QStringLiteral("Exibir1"));
    ASSERT_NE(exibir, nullptr);
    // F3 runs the same action that another test triggers to repeat the search.
    EXPECT_EQ(exibir->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_FALSE(w->findChild<QAction *>(QStringLiteral("Filtro1"))->isVisible());
    // Both statements keep the filter marker.
    EXPECT_TRUE(w->Q_Troca->sqlText().contains(QStringLiteral("     /*FILTRO*/")));
}

TEST_F(ListaOrdens, PrimeiraExibicaoListaNovasEAbertasDeTodasEmpresasNosUltimos30Dias)
{
    // Orders 101 to 103 are new or open and at most 30 days old. 104, 105 and 106 are recent but
    // fall out by situation, and 107 is new but, at 31 days, lies one day outside the range. 103,
    // at exactly 30 days, shows that the limit is inclusive.
    insereOrdens({{101, QStringLiteral("N"), 1, 1},
                  {102, QStringLiteral("A"), 2, 10},
                  {103, QStringLiteral("A"), 1, 30},
                  {104, QStringLiteral("E"), 1, 2},
                  {105, QStringLiteral("P"), 2, 2},
                  {106, QStringLiteral("F"), 2, 2},
                  {107, QStringLiteral("N"), 1, 31}});
    TF_Ordem_Servico *w = abre();
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102, 103}));
    // The company choice shows the session's company although every company is listed.
    EXPECT_EQ(w->DBLookupComboBox1->currentData().toInt(), 2);
    EXPECT_TRUE(w->DBLookupComboBox1->findText(QStringLiteral("( 0 ) < Todas > ")) >= 0);
    // to_char(2, '09') leaves room for the sign: "(  02 )".
    EXPECT_EQ(w->DBLookupComboBox1->currentText(), QStringLiteral("(  02 ) Empresa Dois"));
    // The two dates are compared with each other rather than with today, so the check holds
    // whatever day the test runs.
    EXPECT_EQ(w->deValor2->date().addDays(-30), w->deValor1->date());
    EXPECT_EQ(w->ComboCampo->currentIndex(), 1);
    EXPECT_EQ(w->ComboCampo->currentText(), QStringLiteral("Ordem Serviço"));
    // The starting column is a numeric one, so the number edit is offered and the text edit is
    // hidden.
    EXPECT_FALSE(w->neValor->isHidden());
    EXPECT_TRUE(w->edValor->isHidden());
    // The filter offers as many fields as the grid has columns.
    EXPECT_EQ(w->ComboCampo->count(), w->grdTableOrdemServico->columnCount());

    // "&Localizar" restricts the list to the chosen company.
    w->B_Filtro->click();
    // The situations are still new and open, so of company 2's orders 102, 105 and 106 only the
    // first is left.
    EXPECT_EQ(sequenciais(), (QList<int>{102}));
    // Every company and every situation.
    escolheEmpresa(0);
    todasSituacoes(true);
    w->Exibir1->trigger();
    // 107 stays out even with every company and situation chosen, because the date range still
    // applies.
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102, 103, 104, 105, 106}));
    escolheEmpresa(1);
    w->B_Filtro->click();
    // The situation boxes are still all checked, so company 1 now shows its closed order 104 next
    // to 101 and 103.
    EXPECT_EQ(sequenciais(), (QList<int>{101, 103, 104}));
    dialogs->verifyAllConsumed();
}

TEST_F(ListaOrdens, OrdemSemSolicitanteProvidenciaSegurancaRiscoEPrioridadeTambemELocalizada)
{
    // 101 is the complete order used for comparison. 102 is about to lose its optional codes, and
    // 103 belongs to company 1, whose materials parameters are about to be deleted.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, QStringLiteral("Completa")},
                  {102, QStringLiteral("N"), 2, 1, QStringLiteral("Sem os códigos")},
                  {103, QStringLiteral("A"), 1, 1, QStringLiteral("Empresa sem parâmetros de materiais")}});
    // Runs before the window opens. A search that demanded a matching record for these references
    // would drop 102 and 103 from the list instead of showing empty fields.
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_man.ordem_servico set codigo_funcionario = null, sequencial_providencia = null,"
        " sequencial_seguranca = null, sequencial_risco = null, sequencial_prioridade = null"
        " where sequencial_ordem_servico = 102;"
        "delete from vexor_mat.parametro_materiais where codigo_empresa = 1;"));
    TF_Ordem_Servico *w = abre();
    // A search started with the button obeys the company choice, which starts at company 2.
    // Choosing 0 keeps order 103 of company 1 in the result.
    escolheEmpresa(0);
    w->B_Filtro->click();
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102, 103}));
    vaiPara(102);
    for (const char *campo : {"NOME_FUNCIONARIO", "CODIGO_PROVIDENCIA", "DESCRICAO_SEGURANCA", "CODIGO_RISCO",
                              "DESCRICAO_PRIORIDADE"})
        EXPECT_TRUE(q().fieldByName(QString::fromLatin1(campo)).isNull()) << campo;
    // The situation's text does not depend on the missing codes: the order is still shown as new.
    EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), QStringLiteral("Nova"));
    vaiPara(103);
    // The parameter value belongs to the order's company, so 103 has none while the order itself
    // stays listed.
    EXPECT_TRUE(q().fieldByName(QStringLiteral("TP_MOV_OS_MANUT_INDUSTRIAL")).isNull());
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_mat.parametro_materiais (codigo_empresa, tp_mov_os_manut_industrial) values (1, 2);"));
}

TEST_F(ListaOrdens, MaoDeObraListadaAcompanhaAsMudancasDasLinhas)
{
    // 101 starts with two labour rows of 01:00 and 00:30, and 102 with none, so the changes below
    // cover both an order that already has labour and one that gains its first.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, "Com mão de obra", true, false,
                   {QStringLiteral("01:00"), QStringLiteral("00:30")}},
                  {102, QStringLiteral("A"), 2, 1, "Sem mão de obra"}});
    // Labour added, changed, moved between orders and deleted after the orders exist.
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_man.ordem_serv_mao_obra (sequencial_ordem_servico, mao_de_obra, tempo_estimado)"
        " values (102, 'SOLDADOR', date '2024-01-01' + time '02:15'), (102, 'PINTOR', null);"
        "update vexor_man.ordem_serv_mao_obra set tempo_estimado = date '2024-01-01' + time '03:00'"
        " where mao_de_obra = 'MECANICO 1';"
        "update vexor_man.ordem_serv_mao_obra set sequencial_ordem_servico = 101 where mao_de_obra = 'PINTOR';"
        "delete from vexor_man.ordem_serv_mao_obra where mao_de_obra = 'MECANICO 2';"));
    TF_Ordem_Servico *w = abre();
    escolheEmpresa(0);
    w->B_Filtro->click();
    for (int os : {101, 102}) {
        vaiPara(os);
        // The listed text must equal what the server function builds for the order right now. The
        // fixed text checked after the loop guards against both being wrong in the same way.
        EXPECT_EQ(q().fieldByName(QStringLiteral("MAO_OBRA")).asString(),
                  doBanco(QStringLiteral("select vexor_man_pkg_ordem_servico.concatena_mao_obra(%1)").arg(os)));
    }
    vaiPara(101);
    // MECANICO 1 was changed to 03:00, MECANICO 2 was deleted, and PINTOR came over from order
    // 102. PINTOR has no time, so the name stands alone.
    EXPECT_EQ(q().fieldByName(QStringLiteral("MAO_OBRA")).asString(), QStringLiteral("MECANICO 1 03:00, PINTOR"));
    // Minutes: 3 × 60 = 180. PINTOR's null time adds nothing and does not turn the sum into null.
    EXPECT_EQ(q().fieldByName(QStringLiteral("TEMPO_ESTIMADO")).asInteger(), 180);
    vaiPara(102);
    // SOLDADOR's 02:15 gives 2 × 60 + 15 = 135; the date stored with the time does not count.
    EXPECT_EQ(q().fieldByName(QStringLiteral("TEMPO_ESTIMADO")).asInteger(), 135);
}

// The list reads rows the server keeps per order: each change to the order or to what it
// refers to, committed by another session, shows at the next search.
TEST_F(ListaOrdens, ListaAcompanhaAOrdemEOQueElaReferencia)
{
    // 101 refers to the records changed below, and its last two flags give it a maintenance type
    // and a preventive plan. 102 is the control row, whose text must never change.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, QStringLiteral("Ordem da lista"), true, true},
                  {102, QStringLiteral("N"), 1, 2, QStringLiteral("Outra ordem")}});
    struct Caso {
        // The first statement makes the change and the second takes it back; campo is then read on
        // order 101 and compared with esperado. An empty second statement means that nothing later
        // depends on the old value or that SetUp restores it.
        const char *mudanca, *desfaz, *campo, *esperado;
    };
    // The order of the cases matters where they touch the same data: the alert goes back to 5
    // before the preventive link is deleted, and the link is then inserted again. Base records are
    // restored because later tests share them.
    const Caso casos[] = {
        {"update vexor_man.ordem_servico set descricao_ordem_servico = 'Texto novo' where sequencial_ordem_servico = 101",
         "", "DESCRICAO_ORDEM_SERVICO", "Texto novo"},
        {"update vexor_man.ordem_servico set data_encerramento = localtimestamp(0) where sequencial_ordem_servico = 101",
         "update vexor_man.ordem_servico set data_encerramento = null where sequencial_ordem_servico = 101",
         "DESCRICAO_SITUACAO", "Encerrada"},
        {"update vexor_rh.funcionario set nome = 'JOSE RENOMEADO' where codigo_funcionario = 1",
         "update vexor_rh.funcionario set nome = 'JOSE REQUERENTE' where codigo_funcionario = 1", "NOME_FUNCIONARIO",
         "JOSE RENOMEADO"},
        {"update vexor_rh.funcionario set nome = 'MARIA RENOMEADA' where codigo_funcionario = 2",
         "update vexor_rh.funcionario set nome = 'MARIA RESPONSAVEL' where codigo_funcionario = 2",
         "NOME_RESPONSAVEL_MANUTENCAO", "MARIA RENOMEADA"},
        {"update vexor_fis.empresa set razao_social = 'Empresa Dois S.A.' where codigo_empresa = 2",
         "update vexor_fis.empresa set razao_social = 'Empresa Dois' where codigo_empresa = 2",
         "RAZAO_SOCIAL_EMPRESA", "Empresa Dois S.A."},
        {"update vexor_ger.objeto_custo set descricao = 'Utilidades' where codigo_objeto_custo = 1",
         "update vexor_ger.objeto_custo set descricao = 'Manutenção Geral' where codigo_objeto_custo = 1",
         "DESCRICAO_OBJETO_CUSTO", "Utilidades"},
        {"update vexor_man.objeto_industria set numero_tag = 'TAG-009' where sequencial_objeto_industria = 1",
         "update vexor_man.objeto_industria set numero_tag = 'TAG-001' where sequencial_objeto_industria = 1",
         "CODIGO_OBJETO_INDUSTRIA", "TAG-009"},
        {"update vexor_man.tipo_manutencao_os set descricao = 'Preventiva' where sequencial_tipo_manutencao = 1",
         "update vexor_man.tipo_manutencao_os set descricao = 'Corretiva' where sequencial_tipo_manutencao = 1",
         "DESCRICAO_TIPO_MANUTENCAO", "Preventiva"},
        {"update vexor_man.procedimento_padrao set descricao = 'Procedimento novo' where sequencial_procedimento_padrao = 1",
         "update vexor_man.procedimento_padrao set descricao = 'Procedimento geral' where sequencial_procedimento_padrao = 1",
         "DESCRICAO_PROCEDIMENTO_PADRAO", "Procedimento novo"},
        {"update vexor_man.risco_servico_os set descricao = 'Altura' where sequencial_risco = 1",
         "update vexor_man.risco_servico_os set descricao = 'Choque elétrico' where sequencial_risco = 1",
         "DESCRICAO_RISCO", "Altura"},
        {"update vexor_man.preventiva_equipamento set alerta = 7 where sequencial_preventiva_equipame = 1",
         "update vexor_man.preventiva_equipamento set alerta = 5 where sequencial_preventiva_equipame = 1", "ALERTA",
         "7"},
        {"update vexor_mat.parametro_materiais set tp_mov_os_manut_industrial = 3 where codigo_empresa = 2", "",
         "TP_MOV_OS_MANUT_INDUSTRIAL", "3"},
        {"delete from vexor_man.preventiva_os where sequencial_ordem_servico = 101",
         "insert into vexor_man.preventiva_os (sequencial_preventiva_equipame, sequencial_ordem_servico) values (1, 101)",
         "ALERTA", ""},
        {"insert into vexor_man.ordem_serv_mao_obra (sequencial_ordem_servico, mao_de_obra, tempo_estimado)"
         " values (101, 'SOLDADOR', date '2024-01-01' + time '02:15')",
         "", "TEMPO", "02:15"},
    };
    TF_Ordem_Servico *w = abre();
    todasSituacoes(true);
    escolheEmpresa(0);
    // A case changes the data, searches, checks the field on 101 and the untouched 102, and then
    // compares the kept rows with the view that computes them. That comparison subtracts in both
    // directions and counts duplicates, so 0 means the same rows the same number of times.
    for (const Caso &c : casos) {
        TestDatabase::instance().exec(QString::fromUtf8(c.mudanca));
        w->B_Filtro->click();
        // Closing 101 in one of the cases does not remove it from the list, because all five
        // situations are checked.
        EXPECT_EQ(sequenciais(), (QList<int>{101, 102})) << c.mudanca;
        vaiPara(101);
        // A null field reads as empty text, which is what the case that deletes the preventive
        // link expects for the alert.
        EXPECT_EQ(q().fieldByName(QString::fromLatin1(c.campo)).asString(), QString::fromUtf8(c.esperado))
            << c.mudanca;
        vaiPara(102);
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString(), QStringLiteral("Outra ordem"))
            << c.mudanca;
        // The kept rows are the rows the orders give, nothing more or less.
        EXPECT_EQ(doBanco(QStringLiteral(
                      "select count(*) from ((select * from vexor_man.v_ordem_servico_lista"
                      " except all select * from vexor_man.ordem_servico_lista) union all"
                      " (select * from vexor_man.ordem_servico_lista"
                      " except all select * from vexor_man.v_ordem_servico_lista)) d")),
                  QStringLiteral("0"))
            << c.mudanca;
        // An empty string starts with its terminating zero, so cases without an undo statement are
        // skipped here.
        if (*c.desfaz)
            TestDatabase::instance().exec(QString::fromUtf8(c.desfaz));
    }
    // Deleting an order must remove its kept row as well: one order is left, so one kept row is
    // left.
    TestDatabase::instance().exec(QStringLiteral("delete from vexor_man.ordem_servico where sequencial_ordem_servico = 102"));
    w->B_Filtro->click();
    EXPECT_EQ(sequenciais(), (QList<int>{101}));
    EXPECT_EQ(doBanco(QStringLiteral("select count(*) from vexor_man.ordem_servico_lista")), QStringLiteral("1"));
}

// Saving a listed row compares what was read with what is stored, although the list reads
// a kept copy: another user's change to a field is refused, and the request text that the
// list reads shortened is compared only when the user changed it (never against its
// shortened copy).
TEST_F(ListaOrdens, GravacaoPelaListaConfereOQueOutroUsuarioGravou)
{
    // With 300 characters, a save that wrote back a shortened text would show in the stored value,
    // and one that compared it would refuse a save that nobody else disturbed.
    const QString longo = QString(300, QLatin1Char('x'));
    struct Caso {
        const char *nome;
        QString outro;  // what another session commits after the search; empty: nothing
        QString campo;  // what this user changes
        QString valor;
        // Whether the save must throw ERecordChanged.
        bool recusada;
        QString gravado; // obra|request text stored afterwards
    };
    // Refusal depends on the field this user changed. In the third case the two users changed
    // different fields and both values survive, "OB-3|Do outro". In the fourth both changed the
    // text, so the save is refused; obra was never filled, hence the empty part before the bar.
    const Caso casos[] = {
        {"sem outra mudança", {}, QStringLiteral("OBRA"), QStringLiteral("OB-1"), false, QStringLiteral("OB-1|") + longo},
        {"outro mudou a obra", QStringLiteral("obra = 'OB-OUTRO'"), QStringLiteral("OBRA"), QStringLiteral("OB-2"),
         true, QStringLiteral("OB-OUTRO|") + longo},
        {"outro mudou o texto, eu a obra", QStringLiteral("descricao_ordem_servico = 'Do outro'"),
         QStringLiteral("OBRA"), QStringLiteral("OB-3"), false, QStringLiteral("OB-3|Do outro")},
        {"outro mudou o texto, eu o texto", QStringLiteral("descricao_ordem_servico = 'Do outro'"),
         QStringLiteral("DESCRICAO_ORDEM_SERVICO"), QStringLiteral("Meu texto"), true, QStringLiteral("|Do outro")},
    };
    TF_Ordem_Servico *w = abre();
    todasSituacoes(true);
    escolheEmpresa(0);
    for (const Caso &c : casos) {
        // The order is made again for every case, since the previous one left its own values
        // stored. The search that follows picks up the new row's original values, against which
        // the save compares.
        TestDatabase::instance().exec(sqlApagaOrdens());
        insereOrdens({{101, QStringLiteral("A"), 2, 1, longo}});
        w->B_Filtro->click();
        vaiPara(101);
        // Must come after the search and before the save: the window then holds values older than
        // the stored ones, and that difference is what the save has to notice.
        if (!c.outro.isEmpty())
            TestDatabase::instance().exec(
                QStringLiteral("update vexor_man.ordem_servico set %1 where sequencial_ordem_servico = 101").arg(c.outro));
        q().edit();
        q().fieldByName(c.campo).setValue(c.valor);
        bool recusada = false;
        try {
            // Called directly rather than through a button, so that the exception reaches this try
            // block without passing through Qt's event handling.
            w->GravaSemValidacao();
        } catch (const ERecordChanged &) {
            recusada = true;
        }
        EXPECT_EQ(recusada, c.recusada) << c.nome;
        // The table holds a single order at this point, so no condition is needed. coalesce keeps
        // a null obra from turning the whole text into null.
        EXPECT_EQ(doBanco(QStringLiteral(
                      "select coalesce(obra, '') || '|' || descricao_ordem_servico from vexor_man.ordem_servico")),
                  c.gravado)
            << c.nome;
    }
}

TEST_F(ListaOrdens, LocalizarCanceladoDeixaAListaComoEstava)
{
    // The closed order 102 is not in the first list. It would appear if the cancelled search had
    // taken effect, and it must appear when the search is repeated.
    insereOrdens({{101, QStringLiteral("A"), 2, 1}, {102, QStringLiteral("E"), 2, 1}});
    TF_Ordem_Servico *w = abre();
    const QList<int> antes = sequenciais();
    // The statement text is kept as well as the rows, because a search rewrites it before running.
    const QString sqlAntes = q().sqlText();
    ASSERT_EQ(antes, (QList<int>{101}));
    // Another user holds the table of the list's rows: the search waits on the server until
    // cancelled.
    PGconn *outro = TestDatabase::instance().connect();
    // A table lock lasts until its transaction ends, so it needs an explicit transaction to hold
    // it during the search.
    valorSql(outro, QStringLiteral("begin"));
    // This mode blocks plain reads too; a weaker lock would let the search finish and nothing
    // would be left to cancel.
    valorSql(outro, QStringLiteral("lock table vexor_man.ordem_servico_lista in access exclusive mode"));
    QString texto;
    // Runs while the click below is still waiting for the server, so the cancel has to come from
    // here. The label is copied now because the dialog may be gone once the click returns.
    dialogs->onProgress([&](QDialog *p) {
        texto = p->findChild<QLabel *>(QStringLiteral("L_Progresso"))->text();
        p->findChild<QPushButton *>(QStringLiteral("B_Cancelar"))->click();
    });
    todasSituacoes(true);
    escolheEmpresa(0);
    w->B_Filtro->click();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Aguardando o servidor"))) << texto.toStdString();
    // The work in progress must be marked as ended, or later work would still count as running
    // beside it.
    EXPECT_FALSE(TrabalhoLongo::emAndamento());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << "cancelling is silent";
    EXPECT_EQ(sequenciais(), antes);
    EXPECT_EQ(q().sqlText(), sqlAntes);
    // Value list 1 holds the situation letters of the search. Five boxes were checked, yet the
    // list still holds A and N, so the cancelled choice was taken back here as well.
    EXPECT_EQ(doBanco(QStringLiteral("select string_agg(caracter, ',' order by caracter) from vexor.clausula_in"
                                     " where chave = 1")),
              QStringLiteral("A,N"));
    // Ends the transaction and with it the lock; without this the repeated search would wait on
    // the server again.
    valorSql(outro, QStringLiteral("rollback"));
    PQfinish(outro);

    // Nothing stuck: the same search runs now.
    w->B_Filtro->click();
    // The window's controls keep the cancelled choice, so the same click now lists the closed
    // order too.
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102}));
    dialogs->verifyAllConsumed();
}

// ---- column filter ----------------------------------------------------------------------

TEST_F(ListaOrdens, SemSituacaoMarcadaListaVaziaMesmoComFiltroDeColuna)
{
    // The text typed below would match this order, so the empty result can come from nothing but
    // the unchecked situations.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, QStringLiteral("Vazamento")}});
    TF_Ordem_Servico *w = abre();
    escolheColuna(QStringLiteral("Descrição Ordem Serviço"));
    QTest::keyClicks(w->edValor, QStringLiteral("vaza"));
    todasSituacoes(false);
    w->B_Filtro->click();
    // The query must be open with no rows, which is a different state from not having searched.
    EXPECT_TRUE(q().active());
    EXPECT_EQ(q().recordCount(), 0);
    // With no situation chosen the column filter is not added to the statement, and the filter
    // marker is gone from it too.
    EXPECT_FALSE(q().sqlText().contains(QStringLiteral("LIKE")));
    EXPECT_FALSE(q().sqlText().contains(QStringLiteral("/*FILTRO*/")));
}

TEST_F(ListaOrdens, FiltroDeTextoEmMaiusculasComApostrofoDobrado)
{
    insereOrdens({{101, QStringLiteral("A"), 2, 1, QStringLiteral("Vazamento d'agua na bomba")},
                  {102, QStringLiteral("A"), 2, 1, QStringLiteral("Vazamento de oleo")},
                  {103, QStringLiteral("A"), 2, 1, QStringLiteral("Troca de rolamento")}});
    TF_Ordem_Servico *w = abre();
    escolheColuna(QStringLiteral("Descrição Ordem Serviço"));
    EXPECT_FALSE(w->edValor->isHidden());
    EXPECT_TRUE(w->neValor->isHidden());
    QTest::keyClicks(w->edValor, QStringLiteral("d'agua"));
    // The edit turns typed letters into capitals. The stored texts are in mixed case, so finding
    // them also requires the search to ignore the column's case.
    EXPECT_EQ(w->edValor->text(), QStringLiteral("D'AGUA"));
    w->B_Filtro->click();
    // The apostrophe is doubled inside the SQL literal: D'AGUA becomes D''AGUA. A single one would
    // end the literal early and break the statement.
    EXPECT_TRUE(q().sqlText().contains(QStringLiteral("LIKE '%D''AGUA%'")));
    EXPECT_EQ(sequenciais(), (QList<int>{101}));

    w->edValor->setText(QStringLiteral("VAZAMENTO"));
    w->B_Filtro->click();
    // The word occurs in 101 and 102 but not in 103, and the earlier apostrophe filter no longer
    // applies.
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102}));
    // The situation's text is computed beside the inner list and filters too.
    escolheColuna(QStringLiteral("Situação"));
    // Part of the word is enough: ABERT is found inside "Aberta", which is the text for all three
    // orders.
    w->edValor->setText(QStringLiteral("ABERT"));
    w->B_Filtro->click();
    EXPECT_EQ(sequenciais(), (QList<int>{101, 102, 103}));
    // A date column has neither edit.
    escolheColuna(QStringLiteral("Data Abertura"));
    EXPECT_TRUE(w->edValor->isHidden());
    EXPECT_TRUE(w->neValor->isHidden());
    dialogs->verifyAllConsumed();
}

TEST_F(ListaOrdens, FiltroDeNumeroZeroNaoFiltra)
{
    insereOrdens({{101, QStringLiteral("A"), 2}, {102, QStringLiteral("N"), 2}, {103, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    struct Caso {
        double numero;
        QList<int> esperado;
    };
    // Zero means no filter, so all three orders come back. 102 finds that one order, and 999 finds
    // none, which shows that an unknown number is not treated like zero. Every search starts again
    // from the full set and not from the previous result.
    for (const Caso &c : {Caso{0, {101, 102, 103}}, Caso{102, {102}}, Caso{999, {}}}) {
        w->neValor->setValue(c.numero);
        w->B_Filtro->click();
        EXPECT_EQ(sequenciais(), c.esperado) << c.numero;
    }
    // Changing the column resets the value.
    escolheColuna(QStringLiteral("Funcionário"));
    EXPECT_EQ(w->neValor->value(), 0);
}

// ---- automatic refresh --------------------------------------------------------------------

TEST_F(ListaOrdens, TimerIntervaloLigaDesligaEAgeSoComJanelaAtiva)
{
    // Orders are added between the steps, so the list shows exactly when a search took place: a
    // new order of company 2 appears only if one did.
    insereOrdens({{101, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(w->Tempo->value(), 60);
    insereOrdens({{102, QStringLiteral("A"), 1}});
    // Clicks near the left edge, at half height, where the check box draws its square. The middle
    // of a wide check box may lie beyond its label and miss it.
    QTest::mouseClick(w->cbAtualiza, Qt::LeftButton, {}, QPoint(5, w->cbAtualiza->height() / 2));
    ASSERT_TRUE(w->cbAtualiza->isChecked());
    EXPECT_TRUE(w->Timer1->isActive());
    // The edit is in seconds and the timer in milliseconds: 60 becomes 60000.
    EXPECT_EQ(w->Timer1->interval(), 60000);
    // Checking the box searched at once (company 2 only).
    EXPECT_EQ(sequenciais(), (QList<int>{101}));
    w->Tempo->setValue(5);
    // A new value reaches the running timer at once; the box need not be unchecked and checked
    // again.
    EXPECT_EQ(w->Timer1->interval(), 5000);

    // A tick while another window is active does nothing.
    insereOrdens({{103, QStringLiteral("A"), 2}});
    QDialog outra;
    outra.setObjectName(QStringLiteral("Outra"));
    outra.show();
    outra.activateWindow();
    // Activation is asynchronous, so the test waits until the other window really is the active
    // one before it makes the tick.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    // Calls the handler directly instead of waiting for the five seconds to pass.
    w->Timer1Timer();
    // 103 is already stored, so its absence shows that the tick made no search.
    EXPECT_EQ(sequenciais(), (QList<int>{101}));
    outra.hide();
    w->activateWindow();
    // The same wait in the other direction: without it the tick could still find the list inactive
    // and skip the search.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Timer1Timer();
    EXPECT_EQ(sequenciais(), (QList<int>{101, 103}));

    // A printout leaves order keys under value list 1: the next tick lists the same
    // situations as the last search all the same.
    ApagaClausulaIn(1);
    // The keys 101 and 103 take the place of the situation letters. A tick that searched without
    // writing the letters again would match no situation.
    GravaClausulaIn(1, QList<double>{101, 103});
    w->Timer1Timer();
    EXPECT_EQ(sequenciais(), (QList<int>{101, 103}));

    // The second click unchecks the box, which must stop the timer and not merely make its ticks
    // idle.
    QTest::mouseClick(w->cbAtualiza, Qt::LeftButton, {}, QPoint(5, w->cbAtualiza->height() / 2));
    EXPECT_FALSE(w->cbAtualiza->isChecked());
    EXPECT_FALSE(w->Timer1->isActive());
}

// ---- situations -------------------------------------------------------------------------------

TEST_F(ListaOrdens, PreEncerramentoEEncerramentoPorSituacaoECores)
{
    insereOrdens({{101, QStringLiteral("N"), 2}, {102, QStringLiteral("A"), 2}, {103, QStringLiteral("P"), 2},
                  {104, QStringLiteral("E"), 2}, {105, QStringLiteral("F"), 2}});
    TF_Ordem_Servico *w = abre();
    todasSituacoes(true);
    w->B_Filtro->click();
    ASSERT_EQ(q().recordCount(), 5);
    struct Caso {
        int sequencial;
        QString situacao, descricao;
        // Whether the pre-closing and the closing buttons are enabled while this order is the
        // current row.
        bool preEncerra, encerra;
        QColor cor;
    };
    // Pre-closing is offered for open, pre-closed and fixed orders, since the same button also
    // cancels a pre-closing. Closing is offered for pre-closed and closed ones. A closed order has
    // no colour of its own and takes the window's normal text colour.
    const QList<Caso> casos = {{101, "N", "Nova", false, false, Qt::red},
                               {102, "A", "Aberta", true, false, Qt::blue},
                               {103, "P", "Pré-Encerrada", true, true, QColor(128, 0, 128)},
                               {104, "E", "Encerrada", false, true, w->palette().color(QPalette::WindowText)},
                               {105, "F", "Fixa", true, false, QColor(0, 128, 0)}};
    GridModel *m = w->grdTableOrdemServico->gridModel();
    // Making a row current must update the buttons without a new search.
    for (const Caso &c : casos) {
        vaiPara(c.sequencial);
        EXPECT_EQ(q().fieldByName(QStringLiteral("SITUACAO")).asString(), c.situacao);
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString(), c.descricao);
        EXPECT_EQ(w->b_PreEncerrar->isEnabled(), c.preEncerra) << c.situacao.toStdString();
        // The rule is checked by itself first and then through the button that follows it.
        EXPECT_EQ(TF_Ordem_Servico::PermiteEncerramento(c.situacao), c.encerra) << c.situacao.toStdString();
        EXPECT_EQ(w->b_Encerrar->isEnabled(), c.encerra) << c.situacao.toStdString();
        // The current row is drawn white on dark blue; the others in their situation's colour.
        const int linha = m->rowOfSource(q().currentRow());
        EXPECT_EQ(m->data(m->index(linha, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        EXPECT_EQ(m->data(m->index(linha, 2), Qt::BackgroundRole).value<QColor>(), QColor(10, 36, 106));
    }
    // Colours of rows that are not current, read without moving.
    const int colSeq = q().fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
    // Fixes the current row at 101, because the current row is drawn in its own colours and hides
    // that of its situation. The loop skips it for that reason and reads the others by cell, which
    // does not move.
    vaiPara(101);
    for (int r = 0; r < q().recordCount(); ++r) {
        const int seq = q().cell(r, colSeq).toInt();
        if (seq == 101)
            continue;
        // The listed rows are the five inserted ones, so a case is found for each; dereferencing
        // the result depends on that.
        const Caso &c = *std::find_if(casos.begin(), casos.end(), [&](const Caso &k) { return k.sequencial == seq; });
        // rowOfSource turns a query row into its grid row, as the two need not be numbered alike.
        EXPECT_EQ(m->data(m->index(m->rowOfSource(r), 2), Qt::ForegroundRole).value<QColor>(), c.cor) << seq;
    }
}

// ---- delete checks --------------------------------------------------------------------------------

TEST_F(ListaOrdens, ExclusaoRecusadaParaEncerradaEPreventiva)
{
    // 101 is closed. 102 is open but belongs to a preventive plan, so the two refusals are tested
    // apart from each other.
    insereOrdens({{101, QStringLiteral("E"), 2}, {102, QStringLiteral("A"), 2, 1, "Preventiva", true, true}});
    TF_Ordem_Servico *w = abre();
    todasSituacoes(true);
    w->B_Filtro->click();
    struct Caso {
        int sequencial;
        Kind tipo;
        QString mensagem;
    };
    for (const Caso &c : {Caso{101, Kind::Warning, QStringLiteral("Ordem de Serviço Encerrada!")},
                          Caso{102, Kind::Error, QStringLiteral("Ordem de Serviço de Preventiva! ")}}) {
        vaiPara(c.sequencial);
        // The confirmation is asked before the checks, so it is answered Yes first and the refusal
        // comes as the second message.
        dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Deseja excluir registro?"), Dialogs::Yes);
        dialogs->expectMessage(c.tipo, c.mensagem, Dialogs::Ok);
        w->B_Exclui->click();
        dialogs->verifyAllConsumed();
        // The order must still be stored, and the next check finds it in the list as well, so a
        // refusal leaves both sides unchanged.
        EXPECT_EQ(doBanco(QStringLiteral("select count(*) from vexor_man.ordem_servico where sequencial_ordem_servico = %1")
                              .arg(c.sequencial)),
                  QStringLiteral("1"));
        EXPECT_TRUE(sequenciais().contains(c.sequencial));
    }
    EXPECT_EQ(q().recordCount(), 2);
}

// ---- pre-closing --------------------------------------------------------------------------------

TEST_F(ListaOrdens, PreEncerraECancelaGravandoNoBanco)
{
    // The save must leave this 300-character text whole; its stored length is checked after the
    // pre-closing and again after the cancellation.
    const QString longa = QString(300, QLatin1Char('x'));
    insereOrdens({{101, QStringLiteral("A"), 2, 1, longa}});
    TF_Ordem_Servico *w = abre();
    vaiPara(101);
    ASSERT_TRUE(w->b_PreEncerrar->isEnabled());

    // Yes to the transfer, then its window is cancelled: no transfer, so the confirmation follows.
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::Yes);
    // This handler answers the transfer window while the click is still running, and closes it
    // without a transfer.
    dialogs->onModal(QStringLiteral("F_Transferencia_Objeto_Custo"),
                     [](QDialog *t) { t->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click(); });
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Pré-Encerrar Ordem Serviço? "), Dialogs::Yes);
    w->b_PreEncerrar->click();
    dialogs->verifyAllConsumed();
    // Shared tail of the queries below; each puts its own column in front.
    const QString where = QStringLiteral(" from vexor_man.ordem_servico where sequencial_ordem_servico = 101");
    EXPECT_EQ(doBanco(QStringLiteral("select pre_encerrado") + where), QStringLiteral("1"));
    // The user name is stored in capitals.
    EXPECT_EQ(doBanco(QStringLiteral("select usuario_pre_encerra") + where), QStringLiteral("POSTGRES"));
    // Allows two minutes between the save and this check. The absolute value also accepts a stored
    // time slightly ahead of the server's present one.
    EXPECT_EQ(doBanco(QStringLiteral("select abs(extract(epoch from localtimestamp(0) - data_pre_encerramento)) < 120")
                      + where),
              QStringLiteral("t"));
    // The server derives the situation from the stored fields, so this confirms that they add up
    // to a pre-closed order.
    EXPECT_EQ(doBanco(QStringLiteral("select vexor_man.situacao_os(101)")), QStringLiteral("P"));
    // The long request text is not cut by the save.
    EXPECT_EQ(doBanco(QStringLiteral("select length(descricao_ordem_servico)") + where), QStringLiteral("300"));
    // The current row already shows the new situation although no search was made since the click.
    EXPECT_EQ(q().fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("P"));
    EXPECT_EQ(q().fieldByName(QStringLiteral("USUARIO_PRE_ENCERRA")).asString(), QStringLiteral("POSTGRES"));
    // The change is completely stored; anything left pending could be sent again by a later save.
    EXPECT_FALSE(q().updatesPending());
    // Kept to show that cancelling later leaves the recorded time as it was.
    const QString data = doBanco(QStringLiteral("select data_pre_encerramento") + where);

    // Again: the order is pre-closed, so the question is about cancelling.
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    dialogs->expectMessage(Kind::Confirmation,
                           QStringLiteral("Ordem Serviço pré-encerrada!\nDeseja cancelar o pré-encerramento?"),
                           Dialogs::Yes);
    w->b_PreEncerrar->click();
    dialogs->verifyAllConsumed();
    // Cancelling clears the flag alone: the user and the time of the pre-closing stay stored, as
    // the checks below show.
    EXPECT_EQ(doBanco(QStringLiteral("select pre_encerrado") + where), QStringLiteral("0"));
    EXPECT_EQ(doBanco(QStringLiteral("select vexor_man.situacao_os(101)")), QStringLiteral("A"));
    // The list shows the situation the order has now, not the one before the change.
    EXPECT_EQ(q().fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(doBanco(QStringLiteral("select usuario_pre_encerra") + where), QStringLiteral("POSTGRES"));
    EXPECT_EQ(doBanco(QStringLiteral("select data_pre_encerramento") + where), data);
    EXPECT_EQ(doBanco(QStringLiteral("select length(descricao_ordem_servico)") + where), QStringLiteral("300"));
    EXPECT_FALSE(q().updatesPending());
}

TEST_F(ListaOrdens, PreEncerramentoRecusadoOuDesistido)
{
    // 101 belongs to a preventive plan, 102 has no maintenance type and 103 has nothing against
    // it. The first two must be refused before any question is asked, so no confirmation is queued
    // for them.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, "Preventiva", true, true},
                  {102, QStringLiteral("A"), 2, 1, "Sem tipo", false},
                  {103, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    vaiPara(101);
    dialogs->expectMessage(Kind::Error, QStringLiteral("Ordem de Serviço de Preventiva! "), Dialogs::Ok);
    w->b_PreEncerrar->click();
    vaiPara(102);
    dialogs->expectMessage(Kind::Error, QStringLiteral("Ordem de Serviço não possui Tipo de Manutenção! "), Dialogs::Ok);
    w->b_PreEncerrar->click();
    vaiPara(103);
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    // Answering No here must leave the row neither changed nor in edit with something to store.
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Pré-Encerrar Ordem Serviço? "), Dialogs::No);
    w->b_PreEncerrar->click();
    dialogs->verifyAllConsumed();
    EXPECT_EQ(doBanco(QStringLiteral("select string_agg(pre_encerrado, ',' order by 1) from vexor_man.ordem_servico")),
              QStringLiteral("0,0,0"));
    EXPECT_FALSE(q().updatesPending());
}

TEST_F(ListaOrdens, PreEncerramentoDeOrdemAlteradaPorOutroUsuarioERecusado)
{
    insereOrdens({{101, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    vaiPara(101);
    // Committed after the list has read the order, so the window works with a value of obra that
    // is no longer the stored one.
    TestDatabase::instance().exec(
        QStringLiteral("update vexor_man.ordem_servico set obra = 'OUTRO' where sequencial_ordem_servico = 101"));
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Deseja fazer transferência de equipamento?"), Dialogs::No);
    dialogs->expectMessage(Kind::Confirmation, QStringLiteral("Pré-Encerrar Ordem Serviço? "), Dialogs::Yes);
    bool recusado = false;
    try {
        // The handler is called directly because an exception should not travel through a Qt
        // signal. A click would send it through the signal before it could be caught here.
        w->b_PreEncerrarClick();
    } catch (const ERecordChanged &) {
        recusado = true;
    }
    dialogs->verifyAllConsumed();
    EXPECT_TRUE(recusado);
    // The refused save stored nothing of its own, and the other user's obra is kept.
    EXPECT_EQ(doBanco(QStringLiteral("select pre_encerrado from vexor_man.ordem_servico")), QStringLiteral("0"));
    EXPECT_EQ(doBanco(QStringLiteral("select obra from vexor_man.ordem_servico")), QStringLiteral("OUTRO"));
    // The list row shows the values as read again, with nothing left to store.
    EXPECT_EQ(q().fieldByName(QStringLiteral("PRE_ENCERRADO")).asString(), QStringLiteral("0"));
    EXPECT_FALSE(q().updatesPending());
    EXPECT_FALSE(q().isEditing());
}

// ---- requisition checks -----------------------------------------------------------------------------

TEST_F(ListaOrdens, RequisicaoConfereTipoDeMovimentacao)
{
    insereOrdens({{101, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    struct Caso {
        // Pasted into the statement as it stands, so "null" becomes SQL null and not a text.
        QString tipo;
        QString mensagem; // empty: no message
    };
    // The checks come one after another: a type must be set, must accept a service order and must
    // be an outgoing operation. Type 2 passes them all and opens the requisition.
    const QList<Caso> casos = {
        {QStringLiteral("null"),
         QStringLiteral("Atenção! Tipo de Movimentação Ordem Serviço Manutenção Industrial, não informado nos Parâmetros "
                        "de Materiais, aba \"Tipo de Movimentação\". Verifique!")},
        {QStringLiteral("3"),
         QStringLiteral("Atenção! Tipo de Movimentação 3 - Requisição OS Frota não está parametrizado para informar Ordem "
                        "de Serviço do Manutenção Industrial. Verifique!")},
        {QStringLiteral("9"),
         QStringLiteral("Atenção! Tipo de Movimentação 9 - Devolução OS Manutenção não está parametrizado como Operação de "
                        "Saída. Verifique!")},
        {QStringLiteral("2"), QString()},
    };
    for (const Caso &c : casos) {
        TestDatabase::instance().exec(
            QStringLiteral("update vexor_mat.parametro_materiais set tp_mov_os_manut_industrial = %1").arg(c.tipo));
        // The listed row carries its company's movement type, so the search has to run again
        // before the button can see the new one.
        w->B_Filtro->click();
        vaiPara(101);
        if (!c.mensagem.isEmpty())
            dialogs->expectMessage(Kind::Warning, c.mensagem, Dialogs::Ok);
        else // a right type opens the order's requisition
            dialogs->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"),
                             [](QDialog *d) { d->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click(); });
        // The message record grows over the whole test, so the count is taken before the click and
        // only the difference is compared.
        const qsizetype antes = dialogs->messages().size();
        w->btnRequisicao->click();
        dialogs->verifyAllConsumed();
        EXPECT_EQ(dialogs->messages().size() - antes, c.mensagem.isEmpty() ? 0 : 1) << c.tipo.toStdString();
    }
}

// ---- marks and export -------------------------------------------------------------------------------

TEST_F(ListaOrdens, MarcasSelecionaDesmarcaInverteSemAlterarAOrdem)
{
    insereOrdens({{101, QStringLiteral("A"), 2}, {102, QStringLiteral("A"), 2}, {103, QStringLiteral("A"), 2}});
    TF_Ordem_Servico *w = abre();
    // Starts on the last row, so that finding the first row current after the button shows that
    // marking ends there.
    vaiPara(103);
    w->btnMarcarTodos->click();
    EXPECT_EQ(marcas(), (QList<int>{1, 1, 1}));
    EXPECT_EQ(q().currentRow(), 0);
    w->btnDesmarcarTodos->click();
    EXPECT_EQ(marcas(), (QList<int>{0, 0, 0}));
    // A click on the mark cell of the second row flips it.
    TDBGrid *g = w->grdTableOrdemServico;
    // The first column holds the mark. Its rectangle is in viewport coordinates, which is why the
    // click goes to the viewport and not to the grid itself.
    const QRect celula = g->visualRect(g->gridModel()->index(1, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(marcas(), (QList<int>{0, 1, 0}));
    w->btnInverterTodos->click();
    // Inverting works row by row: 0, 1, 0 becomes 1, 0, 1.
    EXPECT_EQ(marcas(), (QList<int>{1, 0, 1}));
    // The click had made the second row current; the button brings the list back to the first.
    EXPECT_EQ(q().currentRow(), 0);
    // Marks are the list's own: nothing to store, the record checks never ran.
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(doBanco(QStringLiteral("select count(*) from vexor_man.ordem_servico")), QStringLiteral("3"));
    dialogs->verifyAllConsumed();
}

TEST_F(ListaOrdens, ExportaSoAsLinhasMarcadas)
{
    insereOrdens({{101, QStringLiteral("A"), 2, 1, QStringLiteral("Primeira ordem")},
                  {102, QStringLiteral("A"), 2, 1, QStringLiteral("Segunda ordem")},
                  {103, QStringLiteral("A"), 2, 1, QStringLiteral("Terceira ordem")}});
    TF_Ordem_Servico *w = abre();
    // The directory and the exported files are removed when the test ends.
    QTemporaryDir dir;
    // Queues the file name and the closing message, runs the export and returns the workbook's
    // contents as text. A workbook is a zip archive, so a short Python script prints all parts
    // under xl/, wherever the cell texts are kept. This needs python3 on the path; without it the
    // text is empty and the searches for the order texts fail.
    auto exporta = [&](const QString &nome) {
        const QString arquivo = dir.filePath(nome);
        dialogs->expectSaveFileName(arquivo);
        dialogs->expectMessage(Kind::Information, QStringLiteral("Exportação do grid concluída."), Dialogs::Ok);
        w->btnExportaExcel->click();
        dialogs->verifyAllConsumed();
        QProcess unzip;
        unzip.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                    "print(''.join(z.read(n).decode() for n in z.namelist() if n.startswith('xl/')))"),
                     arquivo});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    // Nothing marked: every row.
    const QString todas = exporta(QStringLiteral("todas.xlsx"));
    for (const char *d : {"Primeira ordem", "Segunda ordem", "Terceira ordem"})
        EXPECT_TRUE(todas.contains(QString::fromUtf8(d))) << d;

    TDBGrid *g = w->grdTableOrdemServico;
    // Marks the first and the third rows and leaves the second out, so a plain range of rows would
    // not pass for the marked ones.
    for (int linha : {0, 2})
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(linha, 0)).center());
    ASSERT_EQ(marcas(), (QList<int>{1, 0, 1}));
    const QString marcadas = exporta(QStringLiteral("marcadas.xlsx"));
    EXPECT_TRUE(marcadas.contains(QStringLiteral("Primeira ordem")));
    EXPECT_FALSE(marcadas.contains(QStringLiteral("Segunda ordem")));
    EXPECT_TRUE(marcadas.contains(QStringLiteral("Terceira ordem")));
    // The grid shows every row again afterwards.
    EXPECT_FALSE(g->isFiltered());
    EXPECT_EQ(g->gridModel()->rowCount(), 3);
}

// ---- estimated time ---------------------------------------------------------------------------------

TEST_F(ListaOrdens, TempoEstimadoEmHorasEMinutos)
{
    struct Caso {
        // A generic value, because the minutes may be whole, fractional in type or null.
        Value minutos;
        QString texto;
    };
    // Minutes turn into hours and minutes: 125 = 2 × 60 + 5 gives 02:05. Hours do not wrap at a
    // day, so 6000 gives 100:00. Zero is a real time, 00:00, while null gives an empty text.
    for (const Caso &c : {Caso{125, "02:05"}, Caso{0, "00:00"}, Caso{59.0, "00:59"}, Caso{600, "10:00"},
                          Caso{6000, "100:00"}, Caso{Value(), ""}})
        EXPECT_EQ(TF_Ordem_Servico::TempoEstimadoTexto(c.minutos), c.texto) << c.minutos.toString().toStdString();

    // The labour of 101 adds up to 60 + 65 = 125 minutes, the first value tried above, so the grid
    // must show the same text.
    insereOrdens({{101, QStringLiteral("A"), 2, 1, "Com mão de obra", true, false,
                   {QStringLiteral("01:00"), QStringLiteral("01:05")}},
                  {102, QStringLiteral("A"), 2, 1, "Sem mão de obra"}});
    TF_Ordem_Servico *w = abre();
    TDBGrid *g = w->grdTableOrdemServico;
    const int col = g->columnOfField(QStringLiteral("TEMPO_ESTIMADO"));
    EXPECT_EQ(g->gridModel()->displayText(0, col), QStringLiteral("02:05"));
    // An order without labour has no minutes: its cell stays empty.
    EXPECT_EQ(g->gridModel()->displayText(1, col), QString());
    // The order number is shown with leading zeros, eleven digits in all.
    EXPECT_EQ(g->gridModel()->displayText(0, g->columnOfField(QStringLiteral("NUMERO_ORDEM_SERVICO"))),
              QStringLiteral("00000000101"));
}

// ---- clock check ----------------------------------------------------------------------------------------

TEST(RelogioServidor, DiferencaDeAteTresHorasAbre)
{
    // A fixed moment keeps the result independent of when the test runs. The rule is a static
    // function, so neither a window nor the database is needed.
    const QDateTime local(QDate(2024, 3, 5), QTime(12, 0, 0));
    struct Caso {
        qint64 segundos;
        bool recusa;
    };
    // Exactly three hours, 10800 seconds, is accepted in both directions and one second more is
    // refused. A full day apart is refused too, although the time of day is equal, so the date
    // counts.
    for (const Caso &c : {Caso{0, false}, Caso{3 * 3600, false}, Caso{-3 * 3600, false}, Caso{3 * 3600 + 1, true},
                          Caso{-3 * 3600 - 1, true}, Caso{24 * 3600, true}})
        EXPECT_EQ(TF_Ordem_Servico::RelogiosDivergem(local.addSecs(c.segundos), local), c.recusa) << c.segundos;
}

TEST_F(ListaOrdens, ExibirJanelaModalRecusadaComRelogioDistanteEDestruida)
{
    // The session's time zone moves the server clock five hours away from this one.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    // Moves 300 minutes towards the other side of UTC, which keeps the result a valid offset: -180
    // becomes 120 and 120 becomes -180. Five hours is well over the three that are allowed.
    const int longe = offset > 0 ? offset - 300 : offset + 300;
    // The sign is written apart from the digits, which come from the absolute value: -180 gives
    // '-03:00'. Formatting the negative number directly would put signs inside the hours and
    // minutes.
    valorSql(conn, QStringLiteral("set time zone interval '%1%2:%3' hour to minute")
                    .arg(longe < 0 ? "-" : "+")
                    .arg(std::abs(longe) / 60, 2, 10, QLatin1Char('0'))
                    .arg(std::abs(longe) % 60, 2, 10, QLatin1Char('0')));
    // Created without abre(), because ExibirJanela decides itself whether the window is shown.
    janela = new TF_Ordem_Servico;
    dialogs->expectMessage(Kind::Warning, QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                           Dialogs::Ok, Dialogs::Ok);
    janela->ExibirJanela(true);
    dialogs->verifyAllConsumed();
    // Refusal still ends the window's life: the caller is left with nothing to delete, and no
    // modal window was opened.
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());
}

TEST_F(ListaOrdens, ExibirJanelaModalMostraEDestroiAoFechar)
{
    // Gives the session this computer's own offset, so the clock check passes whatever time zone
    // the server is set to.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    valorSql(conn, QStringLiteral("set time zone interval '%1%2:%3' hour to minute")
                    .arg(offset < 0 ? "-" : "+")
                    .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                    .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0')));
    insereOrdens({{101, QStringLiteral("A"), 2}});
    janela = new TF_Ordem_Servico;
    // Starts at -1 so that a handler that never ran is not mistaken for an empty list.
    int linhas = -1;
    // Has to close the window, because the modal call below does not return until it is closed.
    // The rows are counted first, as the window is destroyed afterwards.
    dialogs->onModal(QStringLiteral("F_Ordem_Servico"), [&](QDialog *d) {
        linhas = static_cast<TF_Ordem_Servico *>(d)->Q_Ordem_Servico->recordCount();
        d->close();
    });
    janela->ExibirJanela(true);
    dialogs->verifyAllConsumed();
    EXPECT_EQ(linhas, 1);
    // In the modal case the window is already gone when the call returns, so no wait is needed
    // here.
    EXPECT_TRUE(janela.isNull());

    // Not modal: shown at once, no clock check, gone when closed.
    valorSql(conn, QStringLiteral("set time zone interval '+14:00' hour to minute"));
    janela = new TF_Ordem_Servico;
    janela->ExibirJanela(false);
    EXPECT_TRUE(janela->isVisible());
    janela->close();
    // A window that is not modal is destroyed a little after it closes, so events are processed
    // for up to 50 × 20 ms, one second, and the loop ends as soon as the pointer is null.
    for (int i = 0; i < 50 && !janela.isNull(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(janela.isNull());
}

} // namespace
