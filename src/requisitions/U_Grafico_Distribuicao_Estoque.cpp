/*
 * Draws a list of warehouses as a pie chart and prints it. The constructor builds the chart view
 * and then calls montaGrafico, which copies the rows of the caller's query into m_fatias and into
 * the pie series. The query is not read again after that, so the chart is a snapshot. Printing
 * renders the same view onto the shared printer object to which the print dialog was bound at
 * construction.
 */
#include "U_Grafico_Distribuicao_Estoque.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Report.h"
#include "ToolStrip.h"
#include "WaitCursor.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

TF_Grafico_Distribuicao_Estoque::TF_Grafico_Distribuicao_Estoque(Query *almoxarifados, QWidget *parent)
    : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Grafico_Distribuicao_Estoque"));
    setWindowTitle(QStringLiteral("Gráfico de Distribuição do Estoque"));
    resize(760, 520);
    B_Sair->setToolTip(QStringLiteral("Sair do programa"));

    B_Imprime = toolStrip().addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                      QStringLiteral("Imprime gráfico"));
    Guard::connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    PrintDialog1 = new QPrintDialog(&Impressora(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    auto *grafico = new QChart;
    grafico->setTitle(QStringLiteral("Estoque"));
    QFont fonteTitulo = grafico->titleFont();
    fonteTitulo.setPointSize(12);
    fonteTitulo.setBold(true);
    grafico->setTitleFont(fonteTitulo);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setBackgroundRoundness(0);
    grafico->legend()->setAlignment(Qt::AlignRight);
    DBChart1 = new QChartView(grafico, clientArea());
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    clientLayout()->addWidget(DBChart1, 1);
    Series1 = nullptr;
    montaGrafico(almoxarifados);
}

TF_Grafico_Distribuicao_Estoque::~TF_Grafico_Distribuicao_Estoque() = default;

void TF_Grafico_Distribuicao_Estoque::montaGrafico(Query *almoxarifados)
{
    QChart *grafico = DBChart1->chart();
    Series1 = new QPieSeries(grafico);
    Series1->setObjectName(QStringLiteral("Series1"));
    // With no query, or a closed one, the series stays empty and the window still opens.
    if (almoxarifados && almoxarifados->active()) {
        const int nome = almoxarifados->fieldByName(QStringLiteral("NOME")).index();
        const int estoque = almoxarifados->fieldByName(QStringLiteral("Estoque")).index();
        for (int i = 0; i < almoxarifados->recordCount(); ++i) {
            const Fatia f{almoxarifados->cell(i, nome).toString(), almoxarifados->cell(i, estoque).toDouble()};
            // The raw figure is kept here and the clipped one goes to the pie: stocks of 30, 10
            // and -5 give slices of 30, 10 and 0, that is 75%, 25% and nothing.
            m_fatias << f;
            // A pie has no room for a negative share: that warehouse gets an empty slice.
            QPieSlice *fatia = Series1->append(f.nome, std::max(0.0, f.estoque));
            fatia->setLabelVisible(false);
        }
    }
    // Every slice is a warehouse of its own: no slice groups the small ones,
    // so the legend lists exactly the warehouses.
    grafico->addSeries(Series1);
}

void TF_Grafico_Distribuicao_Estoque::B_ImprimeClick()
{
    QPrinter &impressora = Impressora();
    // Set before the dialog opens, because the dialog works on this same printer and so starts
    // from landscape.
    impressora.setPageOrientation(QPageLayout::Landscape);
    if (Dialogs::instance().execModal(PrintDialog1) != QDialog::Accepted)
        return;
    WaitCursor espera;
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    // The painter's origin is already the corner of the printable area, so the target starts at
    // (0, 0) and takes just the size of pageRect.
    const QRectF pagina(QPointF(0, 0), impressora.pageRect(QPrinter::DevicePixel).size());
    // Scaled without distortion: a 700 x 400 view on a 7000 x 4900 page grows ten times, to 7000 x
    // 4000.
    DBChart1->render(&pintor, pagina, DBChart1->viewport()->rect(), Qt::KeepAspectRatio);
    pintor.end();
}
