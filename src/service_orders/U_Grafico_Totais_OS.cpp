/*
 * Counts the orders of value list 2 by situation in one grouped SELECT and draws each count as a
 * horizontal bar with a text mark at its end. The value list must be filled before the window is
 * shown, because FormShow runs the query and montaGrafico then rebuilds the chart from its rows.
 * m_barras and m_marcas stay in the order of those rows, and posicao turns a row into a category.
 * The marks are not part of the series, so posicionaMarcas places them anew when the plot area
 * changes.
 */
#include "U_Grafico_Totais_OS.h"

#include "Query.h"
#include "WaitCursor.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QValueAxis>

namespace {

// The colour of a situation's bar, by its place in the chart (1 = N ... 5 = E).
QColor corDaBarra(int ordem, int indice)
{
    switch (ordem) {
    case 1: return QColor(214, 39, 40);   // new
    case 2: return QColor(44, 160, 44);   // fixed
    case 3: return QColor(148, 103, 189); // pre-closed
    case 4: return QColor(31, 119, 180);  // open
    case 5: return QColor(127, 127, 127); // closed
    default: {
        // A situation without an ORDEM arrives here as 0 and takes its colour from its row: row 4
        // gives 4 % 3 = 1, the second colour.
        static const QColor outras[] = {QColor(255, 127, 14), QColor(140, 86, 75), QColor(23, 190, 207)};
        return outras[indice % 3];
    }
    }
}

} // namespace

TF_Grafico_Totais_OS::TF_Grafico_Totais_OS(QWidget *parent) : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Grafico_Totais_OS"));
    setWindowTitle(QStringLiteral("Gráfico Ordens de Serviço"));
    resize(680, 420);

    Q_Totais_OS = new Query(this, QStringLiteral("Q_Totais_OS"));
    // The inner select works out the situation of each order and the outer one groups by it. A
    // situation outside the five letters has a null ORDEM, which PostgreSQL sorts last, so its bar
    // is the lowest.
    Q_Totais_OS->setSql({
        QStringLiteral("SELECT COUNT(*) QTDE,"),
        QStringLiteral("       COUNT(*) || CASE T.SITUACAO WHEN 'A' THEN ' - ABERTAS - '"),
        QStringLiteral("                                   WHEN 'N' THEN ' - NOVAS - '"),
        QStringLiteral("                                   WHEN 'E' THEN ' - ENCERRADAS - '"),
        QStringLiteral("                                   WHEN 'P' THEN ' - PRÉ-ENCERRADAS - '"),
        QStringLiteral("                                   WHEN 'F' THEN ' - FIXAS - '"),
        QStringLiteral("                                   ELSE '' END SITUACAO,"),
        QStringLiteral("       CASE T.SITUACAO WHEN 'E' THEN 5 WHEN 'A' THEN 4 WHEN 'P' THEN 3"),
        QStringLiteral("                       WHEN 'F' THEN 2 WHEN 'N' THEN 1 END ORDEM"),
        QStringLiteral("  FROM (SELECT VEXOR_MAN.SITUACAO_OS(OS.SEQUENCIAL_ORDEM_SERVICO) SITUACAO,"),
        QStringLiteral("               OS.SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral("          FROM VEXOR_MAN.ORDEM_SERVICO OS"),
        QStringLiteral("         WHERE OS.SEQUENCIAL_ORDEM_SERVICO IN (SELECT NUMERO FROM VEXOR.CLAUSULA_IN WHERE CHAVE = 2)) T"),
        QStringLiteral(" GROUP BY T.SITUACAO"),
        QStringLiteral(" ORDER BY ORDEM"),
    });

    auto *grafico = new QChart;
    grafico->setTitle(QString());
    grafico->legend()->setVisible(false);
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->setBackgroundRoundness(0);
    DBChart1 = new QChartView(grafico, clientArea());
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    clientLayout()->addWidget(DBChart1, 1);
    // Null until the first montaGrafico; posicionaMarcas returns on it if the plot area changes
    // earlier.
    Series1 = nullptr;
    // The marks follow the bars when the window is resized.
    connect(grafico, &QChart::plotAreaChanged, this, [this](const QRectF &) { posicionaMarcas(); });
}

TF_Grafico_Totais_OS::~TF_Grafico_Totais_OS() = default;

void TF_Grafico_Totais_OS::FormShow()
{
    TF_Single_Form::FormShow();
    {
        WaitCursor espera;
        Q_Totais_OS->close();
        Q_Totais_OS->open();
    }
    montaGrafico();
}

void TF_Grafico_Totais_OS::FormClose()
{
    TF_Single_Form::FormClose();
    Q_Totais_OS->close();
}

QString TF_Grafico_Totais_OS::TextoPercentual(double parte, double total)
{
    const double p = total > 0 ? parte * 100.0 / total : 0;
    QString t = QString::number(p, 'f', 2);
    // The two decimals guarantee a point for the loop to stop at, so zeros of the whole part
    // survive: "100.00" is cut to "100." and then to "100", while "33.33" stays as it is.
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t + QLatin1Char('%');
}

void TF_Grafico_Totais_OS::montaGrafico()
{
    QChart *grafico = DBChart1->chart();
    // The marks go first. removeAllSeries below deletes the old Series1, and a plotAreaChanged
    // raised before the new series exists then finds no mark to place with it.
    for (QGraphicsSimpleTextItem *m : std::as_const(m_marcas))
        delete m;
    m_marcas.clear();
    m_barras.clear();
    grafico->removeAllSeries();
    // removeAxis hands the axis back to its caller, so it is deleted here.
    for (QAbstractAxis *eixo : grafico->axes()) {
        grafico->removeAxis(eixo);
        delete eixo;
    }

    double total = 0, maior = 0;
    QList<int> ordens;
    if (Q_Totais_OS->active()) {
        const int qtde = Q_Totais_OS->fieldByName(QStringLiteral("QTDE")).index();
        const int situacao = Q_Totais_OS->fieldByName(QStringLiteral("SITUACAO")).index();
        const int ordem = Q_Totais_OS->fieldByName(QStringLiteral("ORDEM")).index();
        for (int i = 0; i < Q_Totais_OS->recordCount(); ++i) {
            Barra b;
            b.rotulo = Q_Totais_OS->cell(i, situacao).toString();
            b.quantidade = Q_Totais_OS->cell(i, qtde).toDouble();
            b.cor = corDaBarra(Q_Totais_OS->cellIsNull(i, ordem) ? 0 : Q_Totais_OS->cell(i, ordem).toInt(), i);
            total += b.quantidade;
            maior = std::max(maior, b.quantidade);
            m_barras << b;
        }
    }

    // Stacked, one set per bar with nothing on the other bars: every bar keeps
    // its full width and its own colour. Bar charts cannot turn their category
    // axis upside down, so the rows are laid from the top: the first row of the
    // query (the lowest ORDEM) on the last category.
    Series1 = new QHorizontalStackedBarSeries(grafico);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setBarWidth(0.6);
    QStringList categorias;
    const int n = int(m_barras.size());
    for (int i = 0; i < n; ++i) {
        Barra &b = m_barras[i];
        b.marca = b.rotulo + TextoPercentual(b.quantidade, total);
        auto *conjunto = new QBarSet(b.rotulo);
        // With three rows, row 0 has posicao 2 and its set holds 0, 0, count: its bar is the top
        // one, alone on the third category.
        for (int j = 0; j < n; ++j)
            *conjunto << (j == posicao(i) ? b.quantidade : 0.0);
        conjunto->setColor(b.cor);
        conjunto->setBorderColor(b.cor.darker(130));
        Series1->append(conjunto);
        categorias << QString::number(n - i);
    }
    grafico->addSeries(Series1);

    // The vertical axis only places the bars: hidden.
    auto *vertical = new QBarCategoryAxis;
    vertical->append(categorias.isEmpty() ? QStringList{QStringLiteral("1")} : categorias);
    vertical->setVisible(false);
    // An axis has to belong to the chart before attachAxis can tie the series to it.
    grafico->addAxis(vertical, Qt::AlignLeft);
    Series1->attachAxis(vertical);
    auto *horizontal = new QValueAxis;
    // Room at the right of the longest bar for its mark.
    horizontal->setRange(0, maior > 0 ? maior * 1.6 : 1);
    horizontal->setLabelFormat(QStringLiteral("%d"));
    // Rounds the range just set, so it must come after setRange: a longest bar of 10 gives 0 to 16
    // before the rounding.
    horizontal->applyNiceNumbers();
    grafico->addAxis(horizontal, Qt::AlignBottom);
    Series1->attachAxis(horizontal);

    QFont fonte = font();
    fonte.setBold(true);
    for (const Barra &b : std::as_const(m_barras)) {
        auto *marca = new QGraphicsSimpleTextItem(b.marca, grafico);
        marca->setFont(fonte);
        m_marcas << marca;
    }
    posicionaMarcas();
}

void TF_Grafico_Totais_OS::posicionaMarcas()
{
    if (!Series1)
        return;
    QChart *grafico = DBChart1->chart();
    for (int i = 0; i < m_marcas.size() && i < m_barras.size(); ++i) {
        // On horizontal bars x is the count and y the category. The result is in the chart's
        // coordinates, which suit the marks because the chart is their parent. Each mark starts 6
        // pixels past the end of its bar, centred on it.
        const QPointF fim = grafico->mapToPosition(QPointF(m_barras[i].quantidade, posicao(i)), Series1);
        QGraphicsSimpleTextItem *m = m_marcas[i];
        m->setPos(fim.x() + 6, fim.y() - m->boundingRect().height() / 2);
    }
}
