#include "Field.h"
#include "ReportFixture.h"
#include "Report.h"
#include "U_RelatorioInconsistencia.h"

#include <QBuffer>
#include <cmath>
#include <QtEndian>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Line numbers (0-based) of the first line containing `texto`, or -1.
int linhaDe(const QString &pagina, const QString &texto)
{
    const QStringList linhas = pagina.split(QLatin1Char('\n'));
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(texto))
            return i;
    return -1;
}

// The glyphs a PDF's pages draw, in order, as "x y glyph" (positions in 1/64 of
// a report unit, as Qt's writer places them with one Td per glyph).
QStringList glifosPdf(const QByteArray &pdf)
{
    QStringList glifos;
    static const QRegularExpression td(QStringLiteral("^(\\S+) (\\S+) Td <([0-9A-F]+)> Tj$"));
    for (qsizetype at = 0; (at = pdf.indexOf("stream\n", at)) >= 0; at += 7) {
        const qsizetype fim = pdf.indexOf("endstream", at);
        const QByteArray bruto = pdf.mid(at + 7, fim - at - 7);
        QByteArray z(4, 0);
        qToBigEndian<quint32>(quint32(bruto.size() * 40), z.data());
        const QByteArray pagina = qUncompress(z + bruto);
        if (!pagina.startsWith("/GSa"))
            continue;
        double x = 0, y = 0;
        for (const QByteArray &linha : pagina.split('\n')) {
            if (linha == "BT")
                x = y = 0;
            const auto m = td.match(QString::fromLatin1(linha));
            if (!m.hasMatch())
                continue;
            x += m.captured(1).toDouble();
            y += m.captured(2).toDouble();
            glifos << QStringLiteral("%1 %2 %3").arg(qRound(x * 64)).arg(qRound(y * 64)).arg(m.captured(3));
        }
    }
    return glifos;
}

class ReportTest : public ReportFixture {};

// Groups that start new pages, a title once, a sub-report per group, a memo
// that grows and pushes what is under it, masks, check boxes and page N of M.
TEST_F(ReportTest, GroupsSubReportsMemosMasksAndPageCountInThePdf)
{
    auto dados = serie(25);
    auto sub = std::make_unique<Query>(nullptr, QStringLiteral("Q_Sub"));
    sub->setSqlText(QStringLiteral("select 'Sub ' || g as texto, g % 2 as marcado from generate_series(1, 2) g"));
    sub->open();

    Report rel(nullptr, QStringLiteral("Relatorio"));
    rel.dataSet = dados.get();
    ReportBand *cab = rel.addBand(ReportBand::Kind::PageHeader, QStringLiteral("Cabecalho"), 20);
    cab->addLabel(QStringLiteral("L_Cab"), {0, 0, 300, 14}, QStringLiteral("Cabeçalho de página"));
    cab->addImage(QStringLiteral("Logo"), {600, 0, 40, 18})->setPicture([] {
        QImage i(20, 10, QImage::Format_RGB32);
        i.fill(Qt::red);
        return i;
    }());

    ReportBand *titulo = rel.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 40);
    ReportMemo *memo = titulo->addMemo(QStringLiteral("Memo1"), {0, 0, 200, 14},
                                       QStringLiteral("Um texto longo que não cabe numa linha só e por isso cresce "
                                                      "até mostrar todas as palavras fimdomemo"));
    titulo->addLabel(QStringLiteral("L_Abaixo"), {0, 20, 200, 14}, QStringLiteral("Abaixo do memo"));

    ReportGroup *grupo = rel.addGroup(QStringLiteral("Grupo1"), {QStringLiteral("GRUPO")});
    grupo->newPage = true;
    ReportBand *gcab = rel.addBand(ReportBand::Kind::GroupHeader, QStringLiteral("CabGrupo"), 18, grupo);
    gcab->addLabel(QStringLiteral("L_Grupo"), {0, 0, 50, 14}, QStringLiteral("Grupo:"));
    gcab->addField(QStringLiteral("F_Grupo"), {52, 0, 50, 14}, QStringLiteral("GRUPO"));

    ReportBand *det = rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15);
    det->addField(QStringLiteral("F_Codigo"), {0, 0, 60, 14}, QStringLiteral("CODIGO"))->displayFormat = QStringLiteral("0000");
    det->addField(QStringLiteral("F_Nome"), {70, 0, 150, 14}, QStringLiteral("NOME"));
    ReportField *valor = det->addField(QStringLiteral("F_Valor"), {230, 0, 80, 14}, QStringLiteral("VALOR"));
    valor->displayFormat = QStringLiteral("#,0.00");
    valor->alignment = Qt::AlignRight;

    ReportBand *grod = rel.addBand(ReportBand::Kind::GroupFooter, QStringLiteral("RodGrupo"), 18, grupo);
    grod->addLabel(QStringLiteral("L_FimGrupo"), {0, 0, 100, 14}, QStringLiteral("Fim do grupo"));
    ReportSubReport *sr = rel.addSubReport(ReportBand::Kind::GroupFooter, QStringLiteral("SubRel"), grupo);
    sr->child()->dataSet = sub.get();
    ReportBand *sdet = sr->child()->addBand(ReportBand::Kind::Detail, QStringLiteral("SubDetalhe"), 15);
    sdet->addField(QStringLiteral("F_Sub"), {20, 0, 100, 14}, QStringLiteral("TEXTO"));
    ReportCheckBox *marca = sdet->addCheckBox(QStringLiteral("C_Marca"), {130, 0, 10, 10});
    marca->fieldName = QStringLiteral("MARCADO");

    ReportBand *resumo = rel.addBand(ReportBand::Kind::Summary, QStringLiteral("Resumo"), 18);
    resumo->addLabel(QStringLiteral("L_Resumo"), {0, 0, 200, 14}, QStringLiteral("Fim do relatório"));
    ReportBand *rod = rel.addBand(ReportBand::Kind::PageFooter, QStringLiteral("Rodape"), 18);
    rod->addSysData(QStringLiteral("S_Pagina"), {500, 0, 200, 14}, ReportSysData::Kind::PageNofM)->prefix =
        QStringLiteral("Página ");

    // The band's events run with the row current.
    QStringList gruposVistos;
    gcab->beforePrint = [&](ReportBand &) { gruposVistos << dados->fieldByName(QStringLiteral("GRUPO")).asString(); };

    ASSERT_TRUE(rel.usesPageCount());
    const QString pdf = arquivo(QStringLiteral("grupos.pdf"));
    rel.exportPdf(pdf);
    const QStringList paginas = pdfPaginas(pdf);
    ASSERT_EQ(paginas.size(), 3);
    EXPECT_EQ(pdfInfo(pdf).paginas, 3);
    // Two passes (the page count shows): the events ran in each.
    EXPECT_EQ(gruposVistos, (QStringList{"1", "2", "3", "1", "2", "3"}));

    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Cabeçalho de página")));
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Página %1 de 3").arg(p + 1)));
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Grupo:")));
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Fim do grupo")));
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Sub 1")));
        EXPECT_TRUE(paginas[p].contains(QStringLiteral("Sub 2")));
        EXPECT_EQ(paginas[p].contains(QStringLiteral("fimdomemo")), p == 0);
        EXPECT_EQ(paginas[p].contains(QStringLiteral("Fim do relatório")), p == 2);
    }
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("0001")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("15,00")));    // 10 * 1,5 with the mask
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("0011")));
    EXPECT_FALSE(paginas[1].contains(QStringLiteral("0010")));
    EXPECT_TRUE(paginas[2].contains(QStringLiteral("0025")));
    EXPECT_TRUE(paginas[2].contains(QStringLiteral("37,50")));
    // The memo shows every word, on several lines, and pushes the label under it.
    const int fimMemo = linhaDe(paginas[0], QStringLiteral("fimdomemo"));
    const int inicioMemo = linhaDe(paginas[0], QStringLiteral("Um texto longo"));
    ASSERT_GE(inicioMemo, 0);
    EXPECT_GT(fimMemo, inicioMemo);
    EXPECT_GT(linhaDe(paginas[0], QStringLiteral("Abaixo do memo")), fimMemo);
    EXPECT_GT(memo->height(), 0);

    // Check boxes of the sub-report follow their field.
    auto doc = rel.generate();
    int marcados = 0, caixas = 0;
    for (const ReportCommand &c : doc->pages[0].commands)
        if (c.kind == ReportCommand::Kind::Check) {
            ++caixas;
            marcados += c.flag;
        }
    EXPECT_EQ(caixas, 2);
    EXPECT_EQ(marcados, 1);

    QProcess imagens;
    imagens.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    imagens.waitForFinished();
    EXPECT_GE(QString::fromUtf8(imagens.readAllStandardOutput()).count(QStringLiteral("image")), 3);
}

// The number of pages grows with the rows, and the page count shown agrees
// with the pages written.
TEST_F(ReportTest, PagesGrowLinearlyWithRows)
{
    QList<int> paginas;
    for (int linhas : {300, 600, 1200}) {
        auto dados = serie(linhas);
        Report rel;
        rel.dataSet = dados.get();
        rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15)
            ->addField(QStringLiteral("F_Nome"), {0, 0, 200, 14}, QStringLiteral("NOME"));
        rel.addBand(ReportBand::Kind::PageFooter, QStringLiteral("Rodape"), 18)
            ->addSysData(QStringLiteral("S"), {0, 0, 200, 14}, ReportSysData::Kind::PageNofM);
        const QString pdf = arquivo(QStringLiteral("linear%1.pdf").arg(linhas));
        rel.exportPdf(pdf);
        const QStringList texto = pdfPaginas(pdf);
        paginas << texto.size();
        EXPECT_EQ(rel.pageCount(), texto.size());
        EXPECT_TRUE(texto.last().contains(QStringLiteral("%1 de %1").arg(texto.size())));
        EXPECT_TRUE(texto.last().contains(QStringLiteral("Item %1").arg(linhas)));
    }
    EXPECT_GT(paginas[0], 3);
    EXPECT_LE(std::abs(paginas[1] - 2 * paginas[0]), 1);
    EXPECT_LE(std::abs(paginas[2] - 4 * paginas[0]), 2);
}

// Printing reads the rows in place: the query is back on its row and the
// controls bound to it were not moved row by row.
TEST_F(ReportTest, DatasetStaysOnItsRowWhilePrinting)
{
    auto dados = serie(200);
    dados->setRecNo(17);
    QSignalSpy movimentos(dados.get(), &Query::currentChanged);
    Report rel;
    rel.dataSet = dados.get();
    rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15)
        ->addField(QStringLiteral("F_Codigo"), {0, 0, 100, 14}, QStringLiteral("CODIGO"));
    auto doc = rel.generate();
    EXPECT_EQ(dados->recNo(), 17);
    EXPECT_LE(movimentos.count(), 1);
    EXPECT_EQ(doc->pageTexts(0).first(), QStringLiteral("1"));

    // A failing event leaves the query on its row too.
    rel.band(ReportBand::Kind::Detail)->beforePrint = [&](ReportBand &) {
        if (dados->recNo() == 50)
            throw Exception(QStringLiteral("falha"));
    };
    EXPECT_THROW(rel.generate(), Exception);
    EXPECT_EQ(dados->recNo(), 17);
    EXPECT_FALSE(dados->controlsDisabled());
}

// A cell too long for its box shows the longest beginning whose shaped width
// fits, the same whichever way the width was told: short cells well inside,
// cells just at the edge, kerned capitals, accents, other scripts.
TEST_F(ReportTest, CellsCutWhereTheShapedTextEnds)
{
    const QStringList textos = {
        QStringLiteral("1,000"),
        QStringLiteral("ROLAMENTO DE ESFERAS 6205 2RS LOTE 1234"),
        QStringLiteral("AVAVAVAV TATATA LTLTLT YoYoYo WAWAWA"),
        QStringLiteral("CONEXÃO ÇÃÉÍÓÚ ÂÊÔ àèìòù ñ ü"),
        QStringLiteral("Válvula ΑΒΓΔ Ωμέγα 弁 борт"),
        QStringLiteral("  espaços   no   meio  "),
    };
    Report rel;
    ReportBand *banda = rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15);
    ReportLabel *celula = banda->addLabel(QStringLiteral("L_Celula"), {0, 0, 10, 14}, QString());
    celula->autoSize = false;
    const QImage medida(4, 4, QImage::Format_ARGB32_Premultiplied); // the report's 96-dpi units
    for (const bool negrito : {false, true}) {
        celula->setBold(negrito);
        const QFontMetricsF fm(celula->font, &medida);
        for (const QString &texto : textos) {
            // Every width from nothing to a little more than the whole text.
            for (double largura = 1; largura < fm.horizontalAdvance(texto) + 6; largura += 0.75) {
                SCOPED_TRACE(testing::Message() << texto.toStdString() << " bold " << negrito << " in " << largura);
                celula->setCaption(texto);
                celula->setWidth(largura);
                QString esperado = texto;
                while (!esperado.isEmpty() && fm.horizontalAdvance(esperado) > largura + 0.5)
                    esperado.chop(1);
                auto doc = rel.generate();
                ASSERT_EQ(doc->pageCount(), 1);
                const QStringList escritos = doc->pageTexts(0);
                EXPECT_EQ(escritos.value(0), esperado);
            }
        }
    }
}

// Each kind of text lands on the page as the box's own text layout puts it,
// pixel for pixel: one line left, right (blanks at the end hang) or centred,
// several lines, other scripts.
TEST_F(ReportTest, TextsPaintedWhereTheirBoxesLayThemOut)
{
    Report rel;
    ReportBand *banda = rel.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 400);
    struct Caso {
        QRectF caixa;
        Qt::Alignment alinhamento;
        const char *texto;
        bool negrito, quebra;
    };
    const Caso casos[] = {
        {{3.3, 2.7, 200, 14}, Qt::AlignLeft | Qt::AlignTop, "ROLAMENTO 6205 LOTE 12", false, false},
        {{10.6, 20.1, 90, 14}, Qt::AlignRight | Qt::AlignTop, "1.234,500", false, false},
        {{220.35, 20.65, 97.3, 14}, Qt::AlignRight | Qt::AlignTop, "TOTAL AVTA Yo", true, false},
        {{330.1, 20.2, 60, 14}, Qt::AlignRight | Qt::AlignTop, "UN  ", false, false},
        {{120.2, 20.9, 90, 14}, Qt::AlignHCenter | Qt::AlignVCenter, "Centro", true, false},
        {{0.45, 40.35, 300, 14}, Qt::AlignLeft | Qt::AlignTop, "Conexão, válvula e AVTA", true, false},
        {{0, 60.5, 300, 14}, Qt::AlignLeft | Qt::AlignTop, "Ωμέγα 弁 борт", false, false},
        {{0, 80, 120, 60}, Qt::AlignLeft | Qt::AlignTop, "Um texto que quebra em várias linhas dentro da caixa", false, true},
        {{50.55, 150.25, 140, 14}, Qt::AlignLeft | Qt::AlignTop, "  com espaços  ", false, false},
    };
    int n = 0;
    for (const Caso &c : casos) {
        ReportLabel *l = banda->addLabel(QStringLiteral("L%1").arg(++n), c.caixa, QString::fromUtf8(c.texto));
        l->autoSize = false;
        l->alignment = c.alinhamento;
        l->setBold(c.negrito);
        l->wordWrap = c.quebra;
    }
    auto doc = rel.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    ASSERT_EQ(int(doc->pages[0].commands.size()), n);
    for (const double zoom : {1.0, 2.5}) {
        SCOPED_TRACE(zoom);
        const QImage pagina = doc->render(0, zoom);
        // The same commands, each laid out in its box by the painter itself.
        QImage referencia(pagina.size(), pagina.format());
        referencia.fill(Qt::white);
        QPainter p(&referencia);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(zoom, zoom);
        for (const ReportCommand &c : doc->pages[0].commands) {
            p.setFont(doc->styles[c.style].font);
            p.setPen(doc->styles[c.style].color);
            p.drawText(c.rect, c.flags | Qt::TextDontClip, c.text);
        }
        p.end();
        EXPECT_TRUE(pagina == referencia);
    }
}

// The same in a PDF, where texts met again are drawn from the glyphs kept the
// first time: every glyph where the box's own layout puts it, for boxes whose
// edges fall between the writer's 1/64 steps.
TEST_F(ReportTest, TextsWrittenToPdfWhereTheirBoxesLayThemOut)
{
    Report rel;
    ReportBand *banda = rel.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 700);
    struct Caso {
        Qt::Alignment alinhamento;
        const char *texto;
        bool negrito;
    };
    const Caso casos[] = {
        {Qt::AlignLeft, "Código", false},
        {Qt::AlignLeft, "ROLAMENTO 6205 LOTE 12", false},
        {Qt::AlignLeft, "  com espaços  ", false},
        {Qt::AlignRight, "1.234,500", false},
        {Qt::AlignRight, "TOTAL AVTA Yo", true},
        {Qt::AlignRight, "UN  ", false},
        {Qt::AlignHCenter, "Conexão, válvula e AVTA", true},
        {Qt::AlignHCenter | Qt::AlignVCenter, "Centro", false},
        {Qt::AlignLeft, "Ωμέγα 弁 борт", false},
    };
    int n = 0;
    for (int vez = 0; vez < 4; ++vez) {
        for (const Caso &c : casos) {
            ++n;
            // Twice off the steps; twice the last bit short of a step once the margin
            // is added, just before a power of two that the text runs across (where
            // a sum of two positions rounds up onto the step).
            QPointF canto(vez * 183.37 + n * 0.2987, 3.1 + n * 17.61);
            if (vez >= 2) {
                const double passo = std::ldexp(1.0, 6 + n % 3) - 1.0 / 64;
                double x = passo - Report::mm(10);
                while (x + Report::mm(10) >= passo)
                    x = std::nextafter(x, -1e9);
                canto.setX(x);
            }
            ReportLabel *l = banda->addLabel(QStringLiteral("L%1").arg(n), {canto, QSizeF(160.7, 14)}, QString::fromUtf8(c.texto));
            l->autoSize = false;
            l->alignment = c.alinhamento | (c.alinhamento & Qt::AlignVertical_Mask ? Qt::Alignment() : Qt::AlignTop);
            l->setBold(c.negrito);
        }
    }
    auto doc = rel.generate();
    ASSERT_EQ(doc->pageCount(), 1);

    QBuffer relatorio;
    relatorio.open(QIODevice::WriteOnly);
    {
        QPdfWriter escritor(&relatorio);
        doc->print(escritor);
    }
    // The same commands, each laid out in its box by the painter itself.
    QBuffer referencia;
    referencia.open(QIODevice::WriteOnly);
    {
        QPdfWriter escritor(&referencia);
        escritor.setPageLayout(QPageLayout(doc->pageSize, doc->orientation, QMarginsF(0, 0, 0, 0)));
        QPainter p(&escritor);
        const double dpi = escritor.logicalDpiY();
        p.scale(escritor.logicalDpiX() / 96.0, dpi / 96.0);
        for (const ReportCommand &c : doc->pages[0].commands) {
            QFont fonte = doc->styles[c.style].font;
            fonte.setPointSizeF(fonte.pointSizeF() * 96.0 / dpi);
            p.setFont(fonte);
            p.setPen(doc->styles[c.style].color);
            p.drawText(c.rect, c.flags | Qt::TextDontClip, c.text);
        }
    }
    const QStringList esperados = glifosPdf(referencia.data());
    ASSERT_GT(esperados.size(), 4 * 80);
    EXPECT_EQ(glifosPdf(relatorio.data()).join(QLatin1Char('\n')).toStdString(),
              esperados.join(QLatin1Char('\n')).toStdString());
}

// The accounting inconsistencies go straight to the printer.
TEST_F(ReportTest, InconsistencyReportPrintsToThePrinter)
{
    Query dados(nullptr, QStringLiteral("Q_Inconsistencia"));
    dados.setSqlText(QStringLiteral(
        "select * from (values (1, timestamp '2024-05-02 10:00:00', 'CH-77', 'NFE', 'DOC-1234', "
        "'Conta contábil não encontrada para o lançamento'),"
        " (2, timestamp '2024-05-03 00:00:00', 'CH-78', 'REQ', 'DOC-99', 'Centro de custo inválido')) "
        "t(codigo_empresa, data, chave, especie, documento, descricao_erro)"));
    dados.open();
    TRelatorioInconsistencia rel(nullptr, &dados);
    rel.beforePrint = [&](Report &) {
        rel.L_Empresa->setCaption(QStringLiteral("EMPRESA MODELO LTDA"));
        rel.L_Periodo->setCaption(QStringLiteral("02/05/2024 a 02/05/2024"));
    };
    const QString pdf = arquivo(QStringLiteral("impressora.pdf"));
    Impressora().setOutputFormat(QPrinter::PdfFormat);
    Impressora().setOutputFileName(pdf);
    rel.printToPrinter();

    const QStringList paginas = pdfPaginas(pdf);
    ASSERT_EQ(paginas.size(), 1);
    const QString &p = paginas[0];
    for (const char *texto : {"Relação Inconsistências Contabilização", "Empresa:", "EMPRESA MODELO LTDA", "Período:",
                              "02/05/2024 a 02/05/2024", "Espécie", "Documento", "Descrição", "Data", "Chave",
                              "DOC-1234", "Conta contábil não encontrada", "NFE", "CH-77", "02/05/2024", "03/05/2024",
                              "Centro de custo inválido", "Emissão:", "Pag.:"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(texto))) << texto;
    EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+1\\b"))));
    EXPECT_TRUE(p.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_LT(linhaDe(p, QStringLiteral("DOC-1234")), linhaDe(p, QStringLiteral("DOC-99")));
}

} // namespace
