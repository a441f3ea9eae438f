// The stock query: both grids for a material of the session's company, the
// coverage (0 without consumption), the material typed, looked up with F3 or
// unknown, "&Gráfico" enabled only with warehouse rows, and the pie chart with
// its print on a landscape page.
#include "C_PesquisaGlobal2.h"
#include "FixtureEstoqueCota.h"
#include "PdfTexto.h"
#include "Query.h"
#include "Report.h"
#include "TNumEdit.h"
#include "U_Consulta_Estoque.h"
#include "U_Grafico_Distribuicao_Estoque.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Each test gets a fresh database session and window from the fixtures, on top of stock rows that
// are loaded once for the whole suite. A test opens the query through abre and types codes through
// digita, or calls ConsultaMaterial directly, then reads the result from the labels, the grid
// models and the button state. Modal windows block their caller, so their handlers are registered
// with dialogs->onModal before the click or call that opens them. Rows added by one test are seen
// by the next, so a test that adds some must delete them again.
class ConsultaEstoque : public FixtureEstoqueCota {
protected:
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundoEstoque()); }

    // The search window is a global that the query uses for F3. It is created only when none
    // exists yet and is left in place for the tests that follow.
    void SetUp() override
    {
        FixtureEstoqueCota::SetUp();
        if (!F_PesquisaGlobal2)
            F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down. In tests that never call abre the
        // pointer is null, and deleting null does nothing.
        delete janela.data();
        FixtureEstoqueCota::TearDown();
    }

    // Shows the window, waits until it is exposed and makes it active, because digita works
    // through focus changes. The wait is checked with EXPECT, since ASSERT cannot be used in a
    // function that returns a value.
    TF_Consulta_Estoque *abre()
    {
        janela = new TF_Consulta_Estoque;
        janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.data()));
        janela->activateWindow();
        QApplication::setActiveWindow(janela.data());
        return janela.data();
    }
    // Types a code into the material entry and leaves it, as the user does.
    void digita(const QString &codigo)
    {
        // The lookup hangs on leaving the entry, so the entry must really have the focus first;
        // the events are processed before typing starts.
        janela->NumEdit1->setFocus();
        QApplication::processEvents();
        // With the whole text selected, the first key replaces the previous code instead of being
        // added to it.
        janela->NumEdit1->selectAll();
        QTest::keyClicks(janela->NumEdit1, codigo);
        // Moving the focus to the grid is what leaves the entry. The events are processed again so
        // that the results are in place when the caller reads them.
        janela->DBGrid1->setFocus();
        QApplication::processEvents();
    }

    // A QPointer turns null when the window is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<TF_Consulta_Estoque> janela;
};

TEST_F(ConsultaEstoque, MostraEstoquePorAlmoxarifadoEIndicadoresDaEmpresa)
{
    TF_Consulta_Estoque *w = abre();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Consulta de Estoque"));
    // No material has been asked for yet, so there are no warehouse rows to draw.
    EXPECT_FALSE(w->SpeedButton2->isEnabled());
    EXPECT_EQ(w->SpeedButton2->text(), QStringLiteral("&Gráfico"));
    EXPECT_EQ(titulos(w->DBGrid1),
              (QStringList{"Código", "Almoxarifado", "Endereçamento", "Quantidade", "Und"}));
    EXPECT_EQ(titulos(w->DBGrid2),
              (QStringList{"Custo Médio", "Saldo", "Consumo Médio por semana", "Cobertura semanas",
                           "Classificação XYZ", "Período Utilização", "Identificação", "Família", "Grupo"}));

    w->ConsultaMaterial(5001);
    EXPECT_EQ(w->Label15->text(), QStringLiteral("ROLAMENTO 6205"));
    // Warehouse 3 belongs to the other company: left out.
    ASSERT_EQ(w->DBGrid1->gridModel()->rowCount(), 2);
    struct Linha {
        const char *codigo, *nome, *endereco, *quantidade;
    };
    // In the order the grid must show them. The two quantities, 76 and 30, add up to the 106,00
    // expected as the balance in the second grid.
    const Linha esperadas[] = {{"1", "ALMOXARIFADO CENTRAL", "RUA A - PRATELEIRA 3", "76,00"},
                               {"2", "ALMOXARIFADO DA MANUTENÇÃO", "", "30,00"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(celula(w->DBGrid1, i, "CODIGO_ALMOXARIFADO"), QString::fromUtf8(esperadas[i].codigo));
        EXPECT_EQ(celula(w->DBGrid1, i, "NOME"), QString::fromUtf8(esperadas[i].nome));
        EXPECT_EQ(celula(w->DBGrid1, i, "DESCRICAO"), QString::fromUtf8(esperadas[i].endereco));
        EXPECT_EQ(celula(w->DBGrid1, i, "Estoque"), QString::fromUtf8(esperadas[i].quantidade));
        EXPECT_EQ(celula(w->DBGrid1, i, "CODIGO_UNIDADE_MEDIDA"), QStringLiteral("UN"));
    }
    // One row sums up the material over the company's warehouses, however many rows the first grid
    // has.
    ASSERT_EQ(w->DBGrid2->gridModel()->rowCount(), 1);
    // (100 x 10,00 + 30 x 14,00) / 130; 106 in stock, 24 issued in twelve weeks: 53 weeks.
    EXPECT_EQ(celula(w->DBGrid2, 0, "CUSTO_MEDIO"), QStringLiteral("10,923077"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "ESTOQUE_ATUAL"), QStringLiteral("106,00"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "CONSUMO_MEDIO"), QStringLiteral("2,00"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "COBERTURA"), QStringLiteral("53,00"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "XYZ"), QStringLiteral("X"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "PERIODO_UTILIZACAO"), QStringLiteral("M"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "IDENTIFICACAO"), QStringLiteral("ESTOCÁVEL"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "FAMILIA"), QStringLiteral("MECÂNICA"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "GRUPO"), QStringLiteral("ROLAMENTOS"));
    EXPECT_TRUE(w->SpeedButton2->isEnabled());
    // The picture is only for looking at: the result of save is not checked, so a failure to write
    // it does not fail the test.
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/consulta_estoque.png"));

    // The other company sees only its own warehouse.
    valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(2)"));
    // The company is kept in the database session, not in the window, so the same code has to be
    // queried again to show the change.
    w->ConsultaMaterial(5001);
    ASSERT_EQ(w->DBGrid1->gridModel()->rowCount(), 1);
    EXPECT_EQ(celula(w->DBGrid1, 0, "NOME"), QStringLiteral("ALMOXARIFADO FILIAL"));
    EXPECT_EQ(celula(w->DBGrid2, 0, "CUSTO_MEDIO"), QStringLiteral("1,000000"));
}

// Typed codes, left with the focus: the name, both grids and the chart button follow.
TEST_F(ConsultaEstoque, MaterialDigitadoSemConsumoSemEstoqueOuDesconhecido)
{
    TF_Consulta_Estoque *w = abre();
    // The two counts are the rows expected in the first and second grid. A null cobertura means
    // that the second grid has no row to read.
    struct Caso {
        const char *codigo, *nome;
        int almoxarifados, informacoes;
        const char *cobertura;
    };
    // The order matters, because one window serves all the cases: codes with rows are followed by
    // codes without, so anything left over would show. After 5001 fills two rows, 999 must bring
    // both grids back to none. 5003 differs from 999 in having a name although it has no stock.
    const Caso casos[] = {
        {"5002", "GRAXA LÍTIO", 1, 1, "0,00"}, // nothing consumed: coverage 0, no division
        {"5003", "CORREIA EM V", 0, 0, nullptr},
        {"5001", "ROLAMENTO 6205", 2, 1, "53,00"},
        {"999", "", 0, 0, nullptr},
        {"5001", "ROLAMENTO 6205", 2, 1, "53,00"},
        {"0", "", 0, 0, nullptr}, // no material: nothing of the last one stays
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        digita(QString::fromUtf8(c.codigo));
        EXPECT_EQ(w->Label15->text(), QString::fromUtf8(c.nome));
        EXPECT_EQ(w->DBGrid1->gridModel()->rowCount(), c.almoxarifados);
        EXPECT_EQ(w->DBGrid2->gridModel()->rowCount(), c.informacoes);
        // The button follows the first grid: 5003 has a name but no warehouse row, so it stays
        // disabled.
        EXPECT_EQ(w->SpeedButton2->isEnabled(), c.almoxarifados > 0);
        if (c.cobertura) {
            EXPECT_EQ(celula(w->DBGrid2, 0, "COBERTURA"), QString::fromUtf8(c.cobertura));
        }
    }
}

// F3 in the entry opens the word search over all materials; the chosen code is
// shown at once. Cancelling keeps what was there.
TEST_F(ConsultaEstoque, PesquisaDeMaterialComF3)
{
    TF_Consulta_Estoque *w = abre();
    w->ConsultaMaterial(5001);
    // The handler is found by the window's name, and the cast relies on that name belonging to
    // this type.
    dialogs->onModal(QStringLiteral("F_PesquisaGlobal2"), [](QDialog *d) {
        auto *p = static_cast<TF_PesquisaGlobal2 *>(d);
        EXPECT_EQ(p->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Material"));
        EXPECT_EQ(p->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("Contendo"));
        // Typed in lower case, the word must still find GRAXA LÍTIO, and nothing else.
        p->Word_Search->setText(QStringLiteral("graxa"));
        p->B_Pesquisa->click();
        // ASSERT leaves only this handler, not the test; the checks after the key press still run.
        ASSERT_EQ(p->Query->recordCount(), 1);
        p->B_OK->click();
    });
    w->NumEdit1->setFocus();
    QTest::keyClick(w->NumEdit1, Qt::Key_F3);
    // Proves that F3 really opened the search; otherwise the checks inside the handler would be
    // skipped without notice.
    dialogs->verifyAllConsumed();
    EXPECT_EQ(w->NumEdit1->value(), 5002);
    EXPECT_EQ(w->Label15->text(), QStringLiteral("GRAXA LÍTIO"));
    ASSERT_EQ(w->DBGrid1->gridModel()->rowCount(), 1);
    EXPECT_EQ(celula(w->DBGrid1, 0, "Estoque"), QStringLiteral("40,00"));

    dialogs->onModal(QStringLiteral("F_PesquisaGlobal2"), [](QDialog *d) { d->reject(); });
    // The button opens the same search as F3. After the rejection, code 5002 and its single row
    // must still be there.
    w->SpeedButton1->click();
    EXPECT_EQ(w->NumEdit1->value(), 5002);
    EXPECT_EQ(w->DBGrid1->gridModel()->rowCount(), 1);
}

// Opened as the record window opens it; "&Gráfico" shows the warehouse grid as a
// pie titled "Estoque" and prints it on a landscape page through the print dialog.
TEST_F(ConsultaEstoque, GraficoDaDistribuicaoEImpressaoEmPaisagem)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = pasta.filePath(QStringLiteral("grafico.pdf"));
    // Counted outside the handlers, so that a chart window that never opened is noticed at the
    // end.
    int graficos = 0;
    // The handlers are nested as the windows are: the query opens the chart, and the chart opens
    // the print dialog. Each one registers the next before the click that needs it. Capturing by
    // reference works because Executa returns only after the windows are closed.
    dialogs->onModal(QStringLiteral("F_Consulta_Estoque"), [&](QDialog *d) {
        auto *w = static_cast<TF_Consulta_Estoque *>(d);
        EXPECT_EQ(w->Label15->text(), QStringLiteral("ROLAMENTO 6205"));
        ASSERT_TRUE(w->SpeedButton2->isEnabled());
        dialogs->onModal(QStringLiteral("F_Grafico_Distribuicao_Estoque"), [&](QDialog *g) {
            ++graficos;
            auto *c = static_cast<TF_Grafico_Distribuicao_Estoque *>(g);
            QApplication::processEvents();
            EXPECT_EQ(g->windowTitle(), QStringLiteral("Gráfico de Distribuição do Estoque"));
            QChart *chart = c->DBChart1->chart();
            EXPECT_EQ(chart->title(), QStringLiteral("Estoque"));
            EXPECT_TRUE(chart->axes().isEmpty());
            ASSERT_EQ(c->Series1->count(), 2);
            // The slices keep the order of the grid rows, and their values are the grid's
            // quantities: 76,00 becomes 76.
            const QList<QPieSlice *> fatias = c->Series1->slices();
            EXPECT_EQ(fatias[0]->label(), QStringLiteral("ALMOXARIFADO CENTRAL"));
            EXPECT_EQ(fatias[0]->value(), 76);
            EXPECT_EQ(fatias[1]->label(), QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
            EXPECT_EQ(fatias[1]->value(), 30);
            for (QPieSlice *f : fatias)
                EXPECT_FALSE(f->isLabelVisible());
            // The legend names the warehouses, and nothing else.
            QStringList legenda;
            // Markers that are hidden are skipped, so the list is the legend as the user sees it.
            for (QLegendMarker *m : chart->legend()->markers())
                if (m->isVisible())
                    legenda << m->label();
            EXPECT_EQ(legenda, (QStringList{"ALMOXARIFADO CENTRAL", "ALMOXARIFADO DA MANUTENÇÃO"}));
            EXPECT_TRUE(chart->legend()->isVisible());
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            g->grab().save(QStringLiteral("/tmp/shots/grafico_distribuicao_estoque.png"));

            dialogs->onModal(QStringLiteral("PrintDialog1"), [&](QDialog *p) {
                EXPECT_EQ(p->parent(), g);
                // The page must already be landscape when the dialog appears, not only after it is
                // accepted.
                EXPECT_EQ(Impressora().pageLayout().orientation(), QPageLayout::Landscape);
                // Sends the output to a file in the temporary folder, so that the test needs no
                // printer and can read the page afterwards.
                Impressora().setOutputFormat(QPrinter::PdfFormat);
                Impressora().setOutputFileName(pdf);
                p->done(QDialog::Accepted);
            });
            // This click returns only when the print dialog has been answered, so the chart window
            // is closed after the printing.
            c->B_Imprime->click();
            c->B_Sair->click();
        });
        w->SpeedButton2->click();
        w->B_Sair->click();
    });
    TF_Consulta_Estoque::Executa(nullptr, qlonglong(5001));
    dialogs->verifyAllConsumed();
    EXPECT_EQ(graficos, 1);

    // Read after all the windows have closed, when the print job is finished.
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.paginas, 1);
    EXPECT_TRUE(info.paisagem());
    const QString texto = pdfPaginas(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("Estoque"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("ALMOXARIFADO CENTRAL"))) << texto.toStdString();

    // Cancelling the print dialog prints nothing.
    QFile::remove(pdf);
    TF_Consulta_Estoque w;
    w.ConsultaMaterial(5001);
    // Declared after w and therefore destroyed before it, while the query it draws from still
    // exists.
    TF_Grafico_Distribuicao_Estoque g(w.Q_Almoxarifado, &w);
    dialogs->onModal(QStringLiteral("PrintDialog1"), [](QDialog *p) { p->reject(); });
    g.B_Imprime->click();
    // The file of the accepted print was removed above, so one found here could only come from the
    // cancelled print.
    EXPECT_FALSE(QFile::exists(pdf));
}

// A warehouse whose stock went below zero keeps its legend entry with an empty
// slice: the pie's shares stay those of the stock there is.
TEST_F(ConsultaEstoque, EstoqueNegativoFicaComFatiaVazia)
{
    // Stock records and movements belong to the stock module: written as the superuser.
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado) values (5002, 2);"
        "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado,"
        " data_saldo, operacao, especie, quantidade) values (5002, 2, '2024-02-01', 'S', 'REQ', 5)"));
    // The window is never shown here; ConsultaMaterial fills the grids without it.
    TF_Consulta_Estoque w;
    w.ConsultaMaterial(5002);
    ASSERT_EQ(w.DBGrid1->gridModel()->rowCount(), 2);
    // The new record in warehouse 2 has no entries, only the issue of 5, which leaves 0 - 5 =
    // -5,00.
    EXPECT_EQ(celula(w.DBGrid1, 1, "Estoque"), QStringLiteral("-5,00"));
    TF_Grafico_Distribuicao_Estoque g(w.Q_Almoxarifado, &w);
    ASSERT_EQ(g.Series1->count(), 2);
    // The real figure is kept beside the pie, while the slice gets 0. The first slice then holds
    // 40 / (40 + 0), the whole pie.
    EXPECT_EQ(g.fatias()[1].estoque, -5);
    EXPECT_EQ(g.Series1->slices()[1]->value(), 0);
    EXPECT_DOUBLE_EQ(g.Series1->slices()[0]->percentage(), 1.0);
    EXPECT_EQ(g.DBChart1->chart()->legend()->markers().size(), 2);
    // The suite's rows are shared, and other tests expect 5002 in a single warehouse.
    TestDatabase::instance().exec(QStringLiteral(
        "delete from vexor_mat.conta_corrente_estoque where codigo_material = 5002 and codigo_almoxarifado = 2;"
        "delete from vexor_mat.estoque where codigo_material = 5002 and codigo_almoxarifado = 2"));
}

// Opened without a material (a requisition without items): empty, no chart.
TEST_F(ConsultaEstoque, AbertaSemMaterial)
{
    dialogs->onModal(QStringLiteral("F_Consulta_Estoque"), [](QDialog *d) {
        auto *w = static_cast<TF_Consulta_Estoque *>(d);
        EXPECT_EQ(w->NumEdit1->value(), 0);
        EXPECT_TRUE(w->Label15->text().isEmpty());
        EXPECT_EQ(w->DBGrid1->gridModel()->rowCount(), 0);
        EXPECT_FALSE(w->SpeedButton2->isEnabled());
        d->close();
    });
    // A null Value stands for no material; the window must still open, with code 0.
    TF_Consulta_Estoque::Executa(nullptr, Value());
}

} // namespace
