/*
 * Lays out a listing report once and lets callers add columns at run time. The constructor creates
 * the bands and their fixed items; each added column then puts a title in the column header and a
 * field in the detail band at the same position. A column too wide for portrait turns the page,
 * which moves footer items and widens the lines. Just before printing, CarregaLogo fits the
 * title's font and fetches the logo.
 */
#include "U_Relatorio_Default.h"

#include "Rotinas.h"

#include <QFontMetricsF>
#include <QImage>

namespace {
constexpr double kDeslocamentoPaisagem = 328; // width gained by turning an A4 page
constexpr double kFonteTitulo = 14;
constexpr double kFonteTituloMinima = 8;

// A long title gets a smaller font instead of losing its end.
void ajustaTitulo(ReportLabel *titulo)
{
    static const QImage medida(4, 4, QImage::Format_ARGB32_Premultiplied); // the report's 96-dpi units
    QFont fonte = titulo->font;
    double tamanho = kFonteTitulo;
    // Tries 14, 13.5 and so on down to 8.5 points and stops at the first size that fits. If none
    // does, the loop ends at exactly 8, which is applied without being measured.
    for (; tamanho > kFonteTituloMinima; tamanho -= 0.5) {
        fonte.setPointSizeF(tamanho);
        if (QFontMetricsF(fonte, &medida).horizontalAdvance(titulo->caption) <= titulo->width())
            break;
    }
    titulo->setFontSize(tamanho);
}
}

TF_Relatorio_Default::TF_Relatorio_Default(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Default"));
    QuickRep1 = new Report(this, QStringLiteral("QuickRep1"));
    const double largura = QuickRep1->pageWidth();

    PageHeaderBand1 = QuickRep1->addBand(ReportBand::Kind::PageHeader, QStringLiteral("PageHeaderBand1"), 62);
    QRImage1 = PageHeaderBand1->addImage(QStringLiteral("QRImage1"), {1, 1, 120, 52});
    // Leaves 130 units free on both sides, so the centred title sits mid-page; ajustaTitulo
    // measures against this width.
    QRLabel1 = PageHeaderBand1->addLabel(QStringLiteral("QRLabel1"), {130, 16, largura - 260, 26},
                                         QStringLiteral("Título do Relatório"));
    QRLabel1->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QRLabel1->autoSize = false;
    QRLabel1->setFontSize(kFonteTitulo);
    QRLabel1->setBold(true);
    QRShape1 = PageHeaderBand1->addLine(QStringLiteral("QRShape1"), {0, 58, largura, 0}, 1.5);

    ColumnHeaderBand1 = QuickRep1->addBand(ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 18);
    DetailBand1 = QuickRep1->addBand(ReportBand::Kind::Detail, QStringLiteral("DetailBand1"), 15);

    PageFooterBand1 = QuickRep1->addBand(ReportBand::Kind::PageFooter, QStringLiteral("PageFooterBand1"), 22);
    PageFooterBand1->addLine(QStringLiteral("QRShape2"), {0, 2, largura, 0}, 1);
    QRLabel2 = PageFooterBand1->addLabel(QStringLiteral("QRLabel2"), {1, 6, 200, 14}, QStringLiteral("QUENTARO Software"));
    QRLabel5 = PageFooterBand1->addLabel(QStringLiteral("QRLabel5"), {390, 6, 48, 14}, QStringLiteral("Emissão:"));
    QRSysData1 = PageFooterBand1->addSysData(QStringLiteral("QRSysData1"), {440, 6, 120, 14}, ReportSysData::Kind::DateTime);
    QRLabel6 = PageFooterBand1->addLabel(QStringLiteral("QRLabel6"), {600, 6, 44, 14}, QStringLiteral("Página:"));
    QRSysData2 = PageFooterBand1->addSysData(QStringLiteral("QRSysData2"), {646, 6, 70, 14}, ReportSysData::Kind::PageNumber);

    // Runs at print time, so a title changed after construction is the one measured.
    QuickRep1->beforePrint = [this](Report &) { CarregaLogo(); };
}

TF_Relatorio_Default::~TF_Relatorio_Default() = default;

void TF_Relatorio_Default::CarregaLogo()
{
    // Comes before the early return, so the title is fitted on each call, even with the logo
    // hidden or already loaded.
    ajustaTitulo(QRLabel1);
    if (!QRImage1->visible || LogoCarregado)
        return;
    // Set before the attempt, so a failed load is not tried again.
    LogoCarregado = true;
    try {
        QRImage1->setPicture(LogotipoEmpresa());
    } catch (...) {
        QRImage1->setPicture(QImage());
    }
}

// Shifts from the current positions, so a second call would move the footer items again;
// AdicionaColuna calls it only while the page is portrait.
void TF_Relatorio_Default::ViraPaisagem()
{
    QuickRep1->orientation = QPageLayout::Landscape;
    for (ReportElement *e : {static_cast<ReportElement *>(QRLabel5), static_cast<ReportElement *>(QRSysData1),
                             static_cast<ReportElement *>(QRLabel6), static_cast<ReportElement *>(QRSysData2)})
        e->setLeft(e->left() + kDeslocamentoPaisagem);
    // The lines and the title follow the wider page.
    const double largura = QuickRep1->pageWidth();
    QRShape1->setWidth(largura);
    if (auto *l = PageFooterBand1->findChild<ReportLine *>(QStringLiteral("QRShape2")))
        l->setWidth(largura);
    QRLabel1->setWidth(largura - 260);
}

ReportField *TF_Relatorio_Default::AdicionaColuna(const QString &titulo, double largura, const QString &campo,
                                          Qt::Alignment alinhamentoTitulo, Qt::Alignment alinhamentoDado)
{
    // The first column starts at 1 and later ones leave a gap of 10: after a first column 100
    // wide, the second starts at 111.
    const double esquerda = ColumnHeaderBand1->elements().isEmpty() ? 1 : ColumnHeaderBand1->rightmostEdge() + 10;
    const int n = ++m_colunas;
    ReportLabel *rotulo = ColumnHeaderBand1->addLabel(QStringLiteral("QRLabelColuna%1").arg(n),
                                                      {esquerda, 2, largura, 14}, titulo);
    rotulo->setBold(true);
    rotulo->autoSize = false;
    rotulo->alignment = (alinhamentoTitulo & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    ReportField *dado = DetailBand1->addField(QStringLiteral("QRDBTextColuna%1").arg(n), {esquerda, 1, largura, 13}, campo);
    dado->alignment = (alinhamentoDado & Qt::AlignHorizontal_Mask) | Qt::AlignTop;

    if (dado->right() > QuickRep1->pageWidth() && QuickRep1->orientation == QPageLayout::Portrait)
        ViraPaisagem();
    // Tests again against the width now in force. A column that still does not fit is undone in
    // both bands and gives back its number, but the page stays landscape.
    if (dado->right() > QuickRep1->pageWidth()) {
        ColumnHeaderBand1->removeElement(rotulo);
        DetailBand1->removeElement(dado);
        --m_colunas;
        return nullptr;
    }
    return dado;
}
