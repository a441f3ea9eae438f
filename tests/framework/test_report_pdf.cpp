// The report engine's own PDF: every word where the report's layout put it (texts
// placed from their characters' pieces included), shapes and pictures where and
// in the colour the page has them, fonts embedded and searchable, the page range
// and paper of a printer writing a file, and a failed file left unwritten.
#include "Errors.h"
#include "ReportFixture.h"
#include "Report.h"
#include "ReportShared.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QTextLayout>
#include <map>

namespace {

struct Palavra {
    QString texto;
    double x = 0, y = 0; // points, left and top of the word
};

// Words of a page as pdftotext -bbox reads them, in the order of the page.
QList<Palavra> palavrasPdf(const QString &arquivo, int pagina = 1)
{
    EXPECT_TRUE(pdfIntegro(arquivo));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(pagina),
                                          QStringLiteral("-l"), QString::number(pagina), arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    static const QRegularExpression palavra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<Palavra> out;
    auto it = palavra.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        QString t = m.captured(3);
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.append({t, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// The embedded fonts as pdffonts lists them (embedded, subset, with a ToUnicode
// map: a font without one of these is reported by its whole line).
QStringList fontesPdf(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {arquivo});
    p.waitForFinished(60000);
    QStringList nomes;
    const QStringList linhas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &l : linhas.mid(2))
        if (!l.trimmed().isEmpty()) {
            EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+yes\\b")))) << l.toStdString();
            nomes << l.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        }
    return nomes;
}

// Where the report's layout puts the start of each word of a one-line text in
// its box (report units).
QList<double> inicioDasPalavras(const QString &texto, const QFont &fonte, const QRectF &caixa, Qt::Alignment a)
{
    QTextLayout layout(texto, fonte, reportMeasureDevice());
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::ManualWrap);
    opcao.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QTextLine linha = layout.createLine();
    linha.setLineWidth(0x01000000);
    layout.endLayout();
    double x = caixa.left();
    if (a & Qt::AlignRight)
        x = caixa.right() - linha.horizontalAdvance();
    else if (a & Qt::AlignHCenter)
        x = caixa.x() + (caixa.width() - linha.horizontalAdvance()) / 2;
    QList<double> out;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (!texto[i].isSpace() && (i == 0 || texto[i - 1].isSpace()))
            out << x + linha.cursorToX(int(i));
    return out;
}

class ReportPdfTest : public ReportFixture {};

TEST_F(ReportPdfTest, EveryWordStandsWhereTheLayoutPutsIt)
{
    Report rel;
    rel.title = QStringLiteral("Posições");
    ReportBand *banda = rel.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 900);
    struct Caso {
        Qt::Alignment alinhamento;
        const char *texto;
        bool negrito;
        double pontos;
    };
    // Kerned pairs (AV, Ta, Yo, LT, "1."), accents, blanks, other scripts (shaped whole).
    const Caso casos[] = {
        {Qt::AlignLeft, "AVATAR Tô Yo LTA WAVE", false, 8},
        {Qt::AlignLeft, "ROLAMENTO 6205 LOTE 12 Tá Vê", true, 8},
        {Qt::AlignRight, "1.234,56 PÇ TOTAL", false, 8},
        {Qt::AlignRight, "AVTA Yo Wo", true, 14},
        {Qt::AlignHCenter, "Conexão, válvula e AVTA", true, 10},
        {Qt::AlignLeft, "  com  espaços  ", false, 8},
        {Qt::AlignLeft, "Ωμέγα борт AVA", false, 9},
    };
    struct Esperado {
        QString texto;
        QList<double> x;
        double y;
    };
    std::vector<Esperado> esperados;
    int n = 0;
    // Twice each: the second time the text is drawn from what the first kept.
    for (int vez = 0; vez < 2; ++vez) {
        for (const Caso &c : casos) {
            const QRectF caixa(37.3 + n * 3.17, 10 + n * 30.0, 300.7, 24);
            ReportLabel *l = banda->addLabel(QStringLiteral("L%1").arg(n++), caixa, QString::fromUtf8(c.texto));
            l->autoSize = false;
            l->alignment = c.alinhamento | Qt::AlignTop;
            l->setBold(c.negrito);
            l->font.setPointSizeF(c.pontos);
            esperados.push_back({l->caption, inicioDasPalavras(l->caption, l->font, caixa, c.alinhamento), caixa.y()});
        }
    }
    const QString pdf = arquivo(QStringLiteral("posicoes.pdf"));
    rel.exportPdf(pdf);

    // Words grouped by line (each text has a line of its own), left to right.
    std::map<int, QList<Palavra>> linhas;
    for (const Palavra &p : palavrasPdf(pdf))
        linhas[qRound(p.y / 0.75 / 30.0 - 0.4)].append(p);
    ASSERT_EQ(linhas.size(), esperados.size());
    int linha = 0;
    for (auto &[chave, palavras] : linhas) {
        const Esperado &e = esperados[size_t(linha++)];
        SCOPED_TRACE(e.texto.toStdString());
        std::sort(palavras.begin(), palavras.end(), [](const Palavra &a, const Palavra &b) { return a.x < b.x; });
        QStringList lidas;
        for (const Palavra &p : palavras)
            lidas << p.texto;
        EXPECT_EQ(lidas.join(QLatin1Char(' ')), e.texto.simplified());
        ASSERT_EQ(palavras.size(), e.x.size());
        for (qsizetype i = 0; i < palavras.size(); ++i)
            EXPECT_NEAR(palavras[i].x, (Report::mm(10) + e.x[i]) * 0.75, 0.01) << palavras[i].texto.toStdString();
    }

    // Embedded, each a subset, with the characters of its glyphs; every subset has
    // a name of its own, Arial is the metric-compatible Liberation Sans, and bold
    // says so in its name.
    // (A subset used at several sizes is listed once per size, under one name.)
    const QStringList fontesDoc = fontesPdf(pdf);
    EXPECT_GE(fontesDoc.size(), 3);
    QHash<QString, QSet<QString>> porEtiqueta;
    for (const QString &f : fontesDoc)
        porEtiqueta[f.left(6)].insert(f.mid(7));
    for (auto it = porEtiqueta.cbegin(); it != porEtiqueta.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << " names two subsets";
    EXPECT_TRUE(fontesDoc.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans$"))))
        << fontesDoc.join(' ').toStdString();
    EXPECT_TRUE(fontesDoc.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans-Bold$"))))
        << fontesDoc.join(' ').toStdString();
    // Another document with other glyphs of the same font: other subsets, other tags.
    Report outro;
    outro.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 100)
        ->addLabel(QStringLiteral("L"), {10, 10, 300, 20}, QStringLiteral("Somente isto"));
    const QString pdf2 = arquivo(QStringLiteral("outro.pdf"));
    outro.exportPdf(pdf2);
    for (const QString &f : fontesPdf(pdf2))
        EXPECT_FALSE(fontesDoc.contains(f)) << f.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString dados = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(dados.contains(QRegularExpression(QStringLiteral("Title:\\s+Posições")))) << dados.toStdString();
    EXPECT_TRUE(dados.contains(QRegularExpression(QStringLiteral("Creator:\\s+QUENTARO Software"))));
}

// Boxes, lines, a framed check box and a picture, read back as pixels of the page
// drawn by a PDF reader at 96 dpi (one pixel a report unit); a landscape paper.
TEST_F(ReportPdfTest, ShapesAndPicturesWhereThePageHasThem)
{
    Report rel;
    rel.orientation = QPageLayout::Landscape;
    ReportBand *banda = rel.addBand(ReportBand::Kind::Title, QStringLiteral("Titulo"), 400);
    ReportBox *cheia = banda->addBox(QStringLiteral("Cheia"), {20, 20, 100, 50}, 0);
    cheia->fill = QColor(200, 0, 0);
    cheia->pen = Qt::NoPen;
    ReportBox *redonda = banda->addBox(QStringLiteral("Redonda"), {150, 20, 100, 50}, 2);
    redonda->fill = QColor(0, 160, 0);
    redonda->radius = 12;
    banda->addLine(QStringLiteral("Linha"), {20, 100, 300, 0}, 4);
    QImage azul(30, 20, QImage::Format_RGB32);
    azul.fill(QColor(0, 0, 220));
    banda->addImage(QStringLiteral("Figura"), {300, 20, 60, 40})->setPicture(azul);
    ReportCheckBox *marca = banda->addCheckBox(QStringLiteral("Marca"), {400, 20, 40, 40});
    marca->checked = true;
    marca->pen = QPen(Qt::black, 2);

    const QString pdf = arquivo(QStringLiteral("formas.pdf"));
    rel.exportPdf(pdf);
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_TRUE(info.paisagem());
    EXPECT_NEAR(info.largura, 841.89, 0.1);
    EXPECT_NEAR(info.altura, 595.28, 0.1);

    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, arquivo(QStringLiteral("formas"))});
    p.waitForFinished(60000);
    QImage pagina(arquivo(QStringLiteral("formas.png")));
    ASSERT_FALSE(pagina.isNull());
    const double m = Report::mm(10);
    auto cor = [&](double x, double y) { return pagina.pixelColor(int(m + x), int(m + y)); };
    EXPECT_EQ(cor(70, 45), QColor(200, 0, 0));
    EXPECT_EQ(cor(15, 45), QColor(Qt::white));
    EXPECT_EQ(cor(200, 45), QColor(0, 160, 0));
    EXPECT_EQ(cor(152, 22), QColor(Qt::white)); // the rounded corner
    EXPECT_EQ(cor(200, 20), QColor(Qt::black));  // its frame
    EXPECT_EQ(cor(150, 100), QColor(Qt::black)); // the line, 4 wide
    EXPECT_EQ(cor(150, 96), QColor(Qt::white));
    EXPECT_EQ(cor(330, 40), QColor(0, 0, 220));
    EXPECT_EQ(cor(330, 64), QColor(Qt::white));
    EXPECT_EQ(cor(420, 40), QColor(Qt::black)); // the tick's cross
    EXPECT_EQ(cor(400, 40), QColor(Qt::black)); // the box's side
    EXPECT_EQ(cor(410, 40), QColor(Qt::white));
}

// A printer set to a PDF file (the print dialog's "print to file") gets the
// pages asked for; a file that cannot be written is refused and nothing is left.
TEST_F(ReportPdfTest, PrinterToAFileWritesThePagesAskedAndAFailureLeavesNoFile)
{
    auto dados = serie(150);
    Report rel;
    rel.dataSet = dados.get();
    rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 16)
        ->addField(QStringLiteral("F_Nome"), {0, 0, 200, 14}, QStringLiteral("NOME"));
    rel.addBand(ReportBand::Kind::PageFooter, QStringLiteral("Rodape"), 18)
        ->addSysData(QStringLiteral("S"), {0, 0, 200, 14}, ReportSysData::Kind::PageNofM)
        ->prefix = QStringLiteral("Página ");
    auto doc = rel.generate();
    ASSERT_GE(doc->pageCount(), 3);

    QPrinter impressora;
    impressora.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = arquivo(QStringLiteral("faixa.pdf"));
    impressora.setOutputFileName(pdf);
    doc->print(impressora, 2, 3);
    const QStringList paginas = pdfPaginas(pdf);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Página 2 de %1").arg(doc->pageCount())));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Página 3 de %1").arg(doc->pageCount())));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("Item 1\n")));

    const QString semPasta = arquivo(QStringLiteral("nao/existe.pdf"));
    EXPECT_THROW(rel.exportPdf(semPasta), Exception);
    EXPECT_FALSE(QFile::exists(semPasta));
}

} // namespace
