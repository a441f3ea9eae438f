/*
 * Checks two grid listing reports by their observable output: text read back from exported PDFs,
 * band element geometry and alignment, and the page texts shown in the preview window. The tests
 * share a fixture that binds a grid without columns to a 120-row query. A test adds its columns
 * first and then calls CriaRelatorio, which reads them to lay out the header and detail bands. The
 * last test reaches the same reports through the print buttons of two list windows.
 */
#include "C_EntryGrid2.h"
#include "C_EntryGrid5.h"
#include "DBGrid.h"
#include "ReportFixture.h"
#include "ReportViewer.h"
#include "U_Listagem.h"
#include "U_Listagem5.h"
#include "U_Preview.h"

#include <QToolButton>

namespace {

class ListagemTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        dados = serie(120);
        grid = std::make_unique<TDBGrid>(nullptr, QStringLiteral("grdListagem"));
        // The grid gets a bare pointer; the fixture keeps ownership of the query, so dados has to
        // outlive grid.
        grid->setQuery(dados.get());
    }
    void TearDown() override
    {
        // The grid goes first because it still points at the query released on the next line.
        grid.reset();
        dados.reset();
        ReportFixture::TearDown();
    }
    // Call order matters: tests address columns by position, so grid->column(1) is the second one
    // added here.
    int coluna(const QString &campo, const QString &titulo, int largura, bool visivel = true)
    {
        GridColumn c;
        c.fieldName = campo;
        c.caption = titulo;
        c.width = largura;
        c.visible = visivel;
        return grid->addColumn(c);
    }
    std::unique_ptr<Query> dados;
    std::unique_ptr<TDBGrid> grid;
};

// Portrait while the columns fit, landscape (with the footer's date and page
// moved right) when they need it, and the columns that fit neither left out.
TEST_F(ListagemTest, PortraitLandscapeAndColumnsLeftOut)
{
    struct Caso {
        const char *nome;
        // Entry i is paired with campos[i] and the caption Titulo(i+1), so a case can have at most
        // four widths.
        QList<int> larguras;
        bool paisagem;
        QList<bool> impressas;
    };
    // With the 10-unit gaps, the first case needs 100+200+150+80+30 = 560 and the second 300*3+20
    // = 920. In the third, two columns take 810 and another 400 would reach 1220, so it is
    // dropped; the 100 after it still fits, ending at 920. A column left out therefore doesn't
    // stop the later ones. In the last case each column is too wide by itself.
    const Caso casos[] = {
        {"cabem em retrato", {100, 200, 150, 80}, false, {true, true, true, true}},
        {"pedem paisagem", {300, 300, 300}, true, {true, true, true}},
        {"terceira não cabe", {400, 400, 400, 100}, true, {true, true, false, true}},
        {"nenhuma cabe", {1100, 1200}, true, {false, false}},
    };
    const QStringList campos{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DATA")};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The grid is shared by the cases, so columns of the previous one must go before new ones
        // are added.
        grid->clearColumns();
        for (int i = 0; i < caso.larguras.size(); ++i)
            coluna(campos[i], QStringLiteral("Titulo%1").arg(i + 1), caso.larguras[i]);
        TF_Listagem rel;
        // Read before CriaRelatorio, which may move both labels; the checks below compare the
        // shift, not absolute positions.
        const double emissao = rel.QRLabel5->left(), pagina = rel.QRSysData2->left();
        rel.CriaRelatorio(grid.get());
        rel.QRLabel1->setCaption(QStringLiteral("Listagem Equipamentos"));
        EXPECT_EQ(rel.QuickRep1->orientation == QPageLayout::Landscape, caso.paisagem);
        EXPECT_EQ(rel.QRLabel5->left() - emissao, caso.paisagem ? 328 : 0);
        EXPECT_EQ(rel.QRSysData2->left() - pagina, caso.paisagem ? 328 : 0);

        const QString pdf = arquivo(QStringLiteral("listagem.pdf"));
        rel.QuickRep1->exportPdf(pdf);
        EXPECT_EQ(pdfInfo(pdf).paisagem(), caso.paisagem);
        const QStringList paginas = pdfPaginas(pdf);
        // Stops here on an empty export, since paginas[0] is indexed from here on.
        ASSERT_FALSE(paginas.isEmpty());
        EXPECT_TRUE(paginas[0].contains(QStringLiteral("Listagem Equipamentos")));
        EXPECT_TRUE(paginas[0].contains(QStringLiteral("Emissão:")));
        // The word boundary keeps page 10 or 12 from passing as page 1.
        EXPECT_TRUE(paginas[0].contains(QRegularExpression(QStringLiteral("Página:\\s+1\\b"))));
        for (int i = 0; i < caso.impressas.size(); ++i)
            EXPECT_EQ(paginas[0].contains(QStringLiteral("Titulo%1").arg(i + 1)), caso.impressas[i]) << i;
        // Columns kept in grid order, each 10 units right of the previous one.
        const auto titulos = rel.ColumnHeaderBand1->elements();
        for (int i = 1; i < titulos.size(); ++i)
            EXPECT_DOUBLE_EQ(titulos[i]->left(), titulos[i - 1]->right() + 10);
        // With no column printed there is no row text to look for, so the last case skips this.
        if (caso.impressas.first()) {
            EXPECT_TRUE(paginas[0].contains(QStringLiteral("Item 1")) || paginas[0].contains(QStringLiteral(" 1 ")));
        }
    }
}

// Every row is listed, on as many pages as it takes; the grid's formats show.
TEST_F(ListagemTest, ListsEveryRowWithTheGridsFormats)
{
    coluna(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
    coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 200);
    // The upper-casing makes the row check below look for "ITEM 1" where the data has "Item 1",
    // proving that the text came through getText.
    grid->column(1).getText = [](const Value &v) { return v.toString().toUpper(); };
    coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
    grid->column(2).displayFormat = QStringLiteral("#,0.00");
    coluna(QStringLiteral("GRUPO"), QStringLiteral("Oculta"), 90, false);
    TF_Listagem rel;
    rel.CriaRelatorio(grid.get());
    EXPECT_EQ(rel.ColunasImpressas(), 3);
    // A long title is printed whole, in a smaller font.
    const QString titulo = QStringLiteral("Listagem Procedimentos Operacionais Padrão de Manutenção");
    rel.QRLabel1->setCaption(titulo);
    const QString pdf = arquivo(QStringLiteral("todas.pdf"));
    rel.QuickRep1->exportPdf(pdf);
    const QString texto = pdfPaginas(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(titulo));
    EXPECT_LT(rel.QRLabel1->font.pointSizeF(), 14);
    // The newline or blank after the number matters: without it "ITEM 1" would be found inside
    // "ITEM 10".
    for (int i = 1; i <= 120; ++i)
        ASSERT_TRUE(texto.contains(QStringLiteral("ITEM %1\n").arg(i)) || texto.contains(QStringLiteral("ITEM %1 ").arg(i))) << i;
    EXPECT_TRUE(texto.contains(QStringLiteral("180,00")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Oculta")));
    EXPECT_GT(pdfInfo(pdf).paginas, 1);
    // The numeric column is right-aligned, the text column left-aligned.
    const auto campos = rel.DetailBand1->elements();
    EXPECT_TRUE(static_cast<ReportField *>(campos[0])->alignment & Qt::AlignRight);
    EXPECT_TRUE(static_cast<ReportField *>(campos[1])->alignment & Qt::AlignLeft);
}

// The second listing aligns by the field's type (views also right-align text
// and dates) and takes hidden columns except from a banded view.
TEST_F(ListagemTest, Listagem5AlignmentAndColumnsByOrigin)
{
    coluna(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
    coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 150);
    coluna(QStringLiteral("DATA"), QStringLiteral("Data"), 120);
    // Hidden on purpose: it is what separates the expected count of 4 from the 3 of the banded
    // view.
    coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90, false);
    using O = ListagemPedido::Origem;
    struct Caso {
        O origem;
        int colunas;
        bool nomeDireita, dataDireita;
    };
    for (const Caso &c : {Caso{O::Grid, 4, false, false}, Caso{O::TableView, 4, true, true}, Caso{O::BandedView, 3, true, true}}) {
        SCOPED_TRACE(int(c.origem));
        TF_Listagem5 rel;
        EXPECT_EQ(rel.QuickRep1->title, QStringLiteral("Visualização"));
        rel.CriaRelatorio(grid.get(), c.origem);
        // Fatal on a mismatch, because the checks below index the elements up to 2.
        ASSERT_EQ(rel.ColunasImpressas(), c.colunas);
        const auto campos = rel.DetailBand1->elements();
        // The mask drops vertical flags, so the horizontal part can be compared for equality.
        const auto alinh = [&](int i) { return static_cast<ReportField *>(campos[i])->alignment & Qt::AlignHorizontal_Mask; };
        EXPECT_EQ(alinh(0), Qt::AlignRight);
        EXPECT_EQ(alinh(1), c.nomeDireita ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(alinh(2), c.dataDireita ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(static_cast<ReportLabel *>(rel.ColumnHeaderBand1->elements()[1])->alignment & Qt::AlignHorizontal_Mask,
                  alinh(1));
    }
    // No dataset: nothing is built.
    TDBGrid vazio;
    TF_Listagem5 rel;
    rel.CriaRelatorio(&vazio);
    EXPECT_EQ(rel.ColunasImpressas(), 0);
    EXPECT_EQ(rel.QuickRep1->dataSet, nullptr);
}

template <typename Base>
class ListaTeste : public Base {
public:
    // The preview test expects this title after the word "Listagem". The this-> is required
    // because setWindowTitle comes from a base that depends on the template parameter.
    ListaTeste() { this->setWindowTitle(QStringLiteral("Equipamentos")); }
};

// The list windows' print buttons show the listing of their grid in the
// preview: the first base through TF_Listagem (visible columns), the second
// through TF_Listagem5 (a table view gives its hidden columns too).
TEST_F(ListagemTest, ListWindowPrintButtonShowsTheListingInThePreview)
{
    coluna(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
    coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 200);
    coluna(QStringLiteral("GRUPO"), QStringLiteral("Oculta"), 60, false);
    InstalaImpressaoListagem();
    // Starting away from the first row shows two things: the listing still begins at "Item 1", and
    // printing leaves the current record at 40.
    dados->setRecNo(40);

    auto imprime = [&](QToolButton *botao) {
        QStringList textos;
        int paginas = 0;
        // Registered before the click because the handler runs while the preview is open, inside
        // click(). It copies the results out before closing the window, and capturing the locals
        // by reference works since they outlive the call.
        dialogs->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
            auto *viewer = w->findChild<ReportViewer *>(QStringLiteral("ppViewer1"));
            paginas = viewer->pageCount();
            textos = viewer->document()->pageTexts(0);
            w->close();
        });
        // A disabled button ignores click(), so the preview would not open.
        botao->setEnabled(true);
        botao->click();
        dialogs->verifyAllConsumed();
        EXPECT_GT(paginas, 1);
        EXPECT_TRUE(textos.contains(QStringLiteral("Listagem Equipamentos")));
        // On a string list, contains compares whole entries, so "Item 10" does not satisfy this.
        EXPECT_TRUE(textos.contains(QStringLiteral("Item 1")));
        EXPECT_EQ(dados->recNo(), 40);
        return textos;
    };
    ListaTeste<TF_EntryGrid2> lista2;
    lista2.Grid = grid.get();
    EXPECT_FALSE(imprime(lista2.B_Print).contains(QStringLiteral("Oculta")));

    ListaTeste<TF_EntryGrid5> lista5;
    lista5.cxGridTV = grid.get();
    EXPECT_TRUE(imprime(lista5.B_Print).contains(QStringLiteral("Oculta")));
}

} // namespace
