/*
 * Checks the totals chart of the service order list by driving the real windows against a test
 * database. A test inserts orders, opens and searches the list with abre(), then calls totais(),
 * which clicks the chart button and, while the dialog is up, copies what it shows into a Grafico.
 * The assertions work on that copy after the dialog has closed, and clausula() and listadas()
 * compare the stored value list with the rows in the grid. The last test needs neither window nor
 * database and checks only the percentage text.
 */
#include "DBGrid.h"
#include "Database.h"
#include "FixtureOrdemLista.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "U_Grafico_Totais_OS.h"
#include "U_Ordem_Servico.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <memory>

using namespace FixtureOrdemLista;

namespace {

// What the chart window showed.
struct Grafico {
    // Counts handler runs, so a click that opened no chart leaves 0 and is caught.
    int vezes = 0;
    QString titulo;
    QList<TF_Grafico_Totais_OS::Barra> barras;
    QStringList marcas;      // texts of the marks, in the order of the bars
    QList<double> alturaMarcas; // their vertical centres on the chart (down from the top)
    // Both lists share the index of barras, so entry i gives the gap between bar i and its mark.
    QList<double> inicioMarcas, fimBarras;
    // Starts at -1 because 0 is a valid result for an empty chart.
    int conjuntos = -1;
    QList<QList<double>> valores;
    QSet<QRgb> cores;
    // These start at the opposite of what the tests expect, so a value that was not read makes the
    // assertion fail. The "?" title and consultaFechada work the same way.
    bool eixoVisivel = true, legendaVisivel = true;
    QString tituloGrafico = QStringLiteral("?");
    bool consultaFechada = false;
};

class GraficoTotais : public ::testing::Test {
protected:
    // Runs once for the suite; the base records are shared, while the orders are wiped before each
    // test.
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlCadastros()); }

    void SetUp() override
    {
        TestDatabase::instance().exec(sqlApagaOrdens());
        conn = TestDatabase::instance().connect();
        // Both calls go through conn, the same connection db is then attached to, so the session
        // they prepare is the one behind db.
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        // The window goes first, then the Database attached to conn, and conn last, so nothing is
        // destroyed after the connection it relies on. If the test opened no window, the pointer
        // is null and delete does nothing.
        delete janela.data();
        db.reset();
        PQfinish(conn);
    }

    // The list with every company and the situations given, searched.
    TF_Ordem_Servico *abre(bool todasSituacoes = true)
    {
        janela = new TF_Ordem_Servico;
        janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
        // With todasSituacoes false no situation is ticked, which is how a test gets an empty list
        // although orders exist.
        for (QCheckBox *c : {janela->cbNovas, janela->cbAbertas, janela->cbPreEncerradas, janela->cbEncerradas, janela->cbFixas})
            c->setChecked(todasSituacoes);
        janela->DBLookupComboBox1->setCurrentIndex(janela->DBLookupComboBox1->findData(qlonglong(0)));
        janela->B_Filtro->click();
        return janela.data();
    }

    // Clicks "Totais" and reads the chart window as the user sees it; then "&Sair".
    Grafico totais(const QString &captura = {})
    {
        Grafico g;
        // The handler has to be registered before the click below. It captures g and captura by
        // reference, so it must run before totais() returns.
        dialogs->onModal(QStringLiteral("F_Grafico_Totais_OS"), [&](QDialog *d) {
            auto *w = static_cast<TF_Grafico_Totais_OS *>(d);
            ++g.vezes;
            g.titulo = d->windowTitle();
            // Pending show and layout events are handled first, since the positions read below
            // depend on the laid-out chart.
            QApplication::processEvents();
            QChart *c = w->DBChart1->chart();
            g.barras = w->barras();
            for (QGraphicsSimpleTextItem *m : w->marcas()) {
                g.marcas << m->text();
                // pos() is the top edge, so half the height is added: a mark at y 40 that is 16
                // high has its centre at 48.
                g.alturaMarcas << m->pos().y() + m->boundingRect().height() / 2;
                g.inicioMarcas << m->pos().x();
            }
            g.conjuntos = w->Series1->count();
            for (QBarSet *s : w->Series1->barSets()) {
                QList<double> v;
                for (int i = 0; i < s->count(); ++i)
                    v << s->at(i);
                g.valores << v;
                // A set drops duplicates, so its size equals the number of bars only if no two
                // share a colour.
                g.cores.insert(s->color().rgb());
            }
            // Maps the point (quantity, row) from series values to chart coordinates; its x is the
            // right end of the bar, comparable with the x of the mark.
            for (int i = 0; i < g.barras.size(); ++i)
                g.fimBarras << c->mapToPosition(QPointF(g.barras[i].quantidade, w->posicao(i)), w->Series1).x();
            const auto eixos = c->axes(Qt::Vertical);
            // Without a vertical axis the flag stays true, and the check for a hidden axis fails.
            if (!eixos.isEmpty())
                g.eixoVisivel = eixos.first()->isVisible();
            g.legendaVisivel = c->legend()->isVisible();
            g.tituloGrafico = c->title();
            if (!captura.isEmpty()) {
                QDir().mkpath(QStringLiteral("/tmp/shots"));
                d->grab().save(QStringLiteral("/tmp/shots/") + captura);
            }
            w->findChild<QToolButton *>(QStringLiteral("B_Sair"))->click();
            // Read after the exit click, so it records the state that closing leaves behind.
            g.consultaFechada = !w->Q_Totais_OS->active();
        });
        janela->B_Grafico->click();
        dialogs->verifyAllConsumed();
        return g;
    }

    // Returns the numbers stored under one key in ascending order, so they can be compared
    // directly with listadas().
    QList<int> clausula(int chave)
    {
        QList<int> s;
        Query q;
        q.setSql({QStringLiteral("SELECT NUMERO FROM VEXOR.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO")});
        q.paramByName(QStringLiteral("C")).setAsInteger(chave);
        q.open();
        for (int i = 0; i < q.recordCount(); ++i)
            s << q.cell(i, 0).toInt();
        return s;
    }
    // Walks the grid's rows rather than the query's, so rows hidden by a grid filter are left out.
    // sourceRow() translates each grid row to its query row, and the final sort removes the effect
    // of display order.
    QList<int> listadas() const
    {
        QList<int> s;
        Query *q = janela->Q_Ordem_Servico;
        GridModel *m = janela->grdTableOrdemServico->gridModel();
        const int c = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
        for (int r = 0; r < m->rowCount(); ++r)
            s << q->cell(m->sourceRow(r), c).toInt();
        std::sort(s.begin(), s.end());
        return s;
    }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    // Becomes null by itself if the window is destroyed earlier, which keeps the delete in
    // TearDown from hitting a dead object.
    QPointer<TF_Ordem_Servico> janela;
};

// 3 new, 5 open and 2 closed orders listed: three bars, new at the top and
// closed at the bottom, each in its own colour, marked with label and share.
TEST_F(GraficoTotais, BarrasPorSituacaoComRotuloEPercentual)
{
    // Numbers run from 101: 101-103 new, 104-108 open, 109-110 closed, then 111 and 112 as the two
    // old ones. Ten of the twelve are listed.
    QList<Ordem> ordens;
    int s = 101;
    for (int i = 0; i < 3; ++i)
        ordens << Ordem{s++, QStringLiteral("N")};
    for (int i = 0; i < 5; ++i)
        ordens << Ordem{s++, QStringLiteral("A"), 2};
    for (int i = 0; i < 2; ++i)
        ordens << Ordem{s++, QStringLiteral("E")};
    // Opened before the list's 30 days: not listed, not counted.
    ordens << Ordem{s++, QStringLiteral("P"), 1, 45} << Ordem{s++, QStringLiteral("N"), 1, 45};
    insereOrdens(ordens);
    TF_Ordem_Servico *w = abre();
    ASSERT_TRUE(w->B_Grafico->isEnabled());
    ASSERT_EQ(w->Q_Ordem_Servico->recordCount(), 10);
    // Taken after the search and before the chart, so the later comparison shows only what the
    // chart did.
    const int situacoesAntes = valorSql(conn, QStringLiteral("select count(*) from vexor.clausula_in_sessao where chave = 1")).toInt();

    const Grafico g = totais(QStringLiteral("grafico_totais_os.png"));
    ASSERT_EQ(g.vezes, 1);
    EXPECT_EQ(g.titulo, QStringLiteral("Gráfico Ordens de Serviço"));
    ASSERT_EQ(g.barras.size(), 3);
    // The label ends in "- " and the mark adds the share: 3 of 10 orders gives "3 - NOVAS - 30%".
    const QStringList rotulos = {QStringLiteral("3 - NOVAS - "), QStringLiteral("5 - ABERTAS - "),
                                 QStringLiteral("2 - ENCERRADAS - ")};
    const QStringList marcas = {QStringLiteral("3 - NOVAS - 30%"), QStringLiteral("5 - ABERTAS - 50%"),
                                QStringLiteral("2 - ENCERRADAS - 20%")};
    const QList<double> quantidades = {3, 5, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.barras[i].rotulo, rotulos[i]);
        EXPECT_EQ(g.barras[i].quantidade, quantidades[i]);
        EXPECT_EQ(g.marcas[i], marcas[i]);
        // One set per bar, its length on its own row only (rows count from the bottom).
        QList<double> esperado = {0, 0, 0};
        // Bar 0 is at the top, which is row 2: the sets are {0, 0, 3}, {0, 5, 0} and {2, 0, 0}.
        esperado[2 - i] = quantidades[i];
        EXPECT_EQ(g.valores[i], esperado);
        // The mark sits just right of its bar.
        EXPECT_GE(g.inicioMarcas[i], g.fimBarras[i]);
        EXPECT_LT(g.inicioMarcas[i], g.fimBarras[i] + 20);
    }
    // Top to bottom: new, open, closed.
    EXPECT_LT(g.alturaMarcas[0], g.alturaMarcas[1]);
    EXPECT_LT(g.alturaMarcas[1], g.alturaMarcas[2]);
    EXPECT_EQ(g.conjuntos, 3);
    EXPECT_EQ(g.cores.size(), 3);
    EXPECT_FALSE(g.eixoVisivel);
    EXPECT_FALSE(g.legendaVisivel);
    EXPECT_TRUE(g.tituloGrafico.isEmpty());
    EXPECT_TRUE(g.consultaFechada);

    // Value list 2 holds exactly the listed orders; list 1 (the situations) is untouched.
    EXPECT_EQ(clausula(2), listadas());
    EXPECT_EQ(valorSql(conn, QStringLiteral("select count(*) from vexor.clausula_in_sessao where chave = 1")).toInt(),
              situacoesAntes);
    // After the chart, the query must stand on the row the grid shows first.
    EXPECT_EQ(w->Q_Ordem_Servico->currentRow(), w->grdTableOrdemServico->gridModel()->sourceRow(0));
}

// Only what the list shows is counted: its search and the grid's own filter.
TEST_F(GraficoTotais, ContaSoAsOrdensListadas)
{
    insereOrdens({{201, QStringLiteral("N"), 1, 1, QStringLiteral("BOMBA 1")},
                  {202, QStringLiteral("A"), 1, 1, QStringLiteral("BOMBA 2")},
                  {203, QStringLiteral("A"), 1, 1, QStringLiteral("BOMBA 3")},
                  {204, QStringLiteral("F"), 1, 1, QStringLiteral("BOMBA 4")},
                  {205, QStringLiteral("P"), 1, 1, QStringLiteral("MOTOR 5")},
                  {206, QStringLiteral("E"), 1, 1, QStringLiteral("MOTOR 6")}});
    TF_Ordem_Servico *w = abre();
    // The search: descriptions with "BOMBA".
    w->ComboCampo->setCurrentIndex(w->ComboCampo->findText(QStringLiteral("Descrição Ordem Serviço")));
    w->edValor->setText(QStringLiteral("BOMBA"));
    w->B_Filtro->click();
    ASSERT_EQ(w->Q_Ordem_Servico->recordCount(), 4);
    Grafico g = totais();
    QStringList marcas;
    for (const auto &b : g.barras)
        marcas << b.marca;
    // Four orders match: 1/4, 1/4 and 2/4. Situations without a listed order get no bar, and the
    // fixed order comes before the open ones although it was inserted after them.
    EXPECT_EQ(marcas, (QStringList{"1 - NOVAS - 25%", "1 - FIXAS - 25%", "2 - ABERTAS - 50%"}));
    EXPECT_EQ(clausula(2), (QList<int>{201, 202, 203, 204}));

    // The grid's own filter hides the open orders: counted again, only the others.
    Query *q = w->Q_Ordem_Servico;
    const int situacao = q->fieldByName(QStringLiteral("SITUACAO")).index();
    // The filter receives a query row and returns true to keep it. It hides 202 and 203 in the
    // grid, leaving two orders at 50% each.
    w->grdTableOrdemServico->setRowFilter([q, situacao](int linha) { return q->cell(linha, situacao).toString() != u"A"; });
    g = totais();
    marcas.clear();
    for (const auto &b : g.barras)
        marcas << b.marca;
    EXPECT_EQ(marcas, (QStringList{"1 - NOVAS - 50%", "1 - FIXAS - 50%"}));
    // The list held four numbers after the first chart, so this also proves that each chart
    // replaces its contents instead of adding to them.
    EXPECT_EQ(clausula(2), (QList<int>{201, 204}));
    // The next chart expects both open orders, so the filter has to go first.
    w->grdTableOrdemServico->clearRowFilter();

    // Every situation, in its place: new, fixed, pre-closed, open, closed.
    w->edValor->clear();
    w->B_Filtro->click();
    g = totais(QStringLiteral("grafico_totais_cinco_situacoes.png"));
    QStringList rotulos;
    for (const auto &b : g.barras)
        rotulos << b.rotulo;
    // Labels are compared here instead of marks, so the uneven shares of six orders (1/6 is
    // 16,67%) play no part.
    EXPECT_EQ(rotulos, (QStringList{"1 - NOVAS - ", "1 - FIXAS - ", "1 - PRÉ-ENCERRADAS - ", "2 - ABERTAS - ",
                                    "1 - ENCERRADAS - "}));
    EXPECT_EQ(g.cores.size(), 5);
    for (int i = 1; i < g.alturaMarcas.size(); ++i)
        EXPECT_LT(g.alturaMarcas[i - 1], g.alturaMarcas[i]);
}

// One open order exists, but no situation is ticked; the chart must still open, with no bars or
// marks and an empty value list.
TEST_F(GraficoTotais, ListaVaziaMostraGraficoVazio)
{
    insereOrdens({{301, QStringLiteral("A")}});
    TF_Ordem_Servico *w = abre(false);
    ASSERT_EQ(w->Q_Ordem_Servico->recordCount(), 0);
    const Grafico g = totais();
    EXPECT_EQ(g.vezes, 1);
    EXPECT_TRUE(g.barras.isEmpty());
    EXPECT_TRUE(g.marcas.isEmpty());
    EXPECT_EQ(g.conjuntos, 0);
    EXPECT_TRUE(clausula(2).isEmpty());
}

TEST(GraficoTotaisPercentual, TextoDoPercentual)
{
    struct Caso {
        double parte, total;
        const char *texto;
    };
    // At most two decimals, rounded, with a decimal comma and no trailing zeros: 2/3 is 66.666...
    // and becomes "66,67%", 1/8 becomes "12,5%". A total of zero must give "0%" rather than the
    // result of a division by zero.
    for (const Caso &c : {Caso{3, 10, "30%"}, Caso{1, 3, "33,33%"}, Caso{2, 3, "66,67%"}, Caso{1, 8, "12,5%"},
                          Caso{7, 7, "100%"}, Caso{0, 0, "0%"}})
        EXPECT_EQ(TF_Grafico_Totais_OS::TextoPercentual(c.parte, c.total), QString::fromUtf8(c.texto)) << c.texto;
}

} // namespace
