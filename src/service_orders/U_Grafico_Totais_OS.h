#pragma once
#include "C_Global_Form.h"

#include <QColor>
#include <QList>
#include <QString>

class Query;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QHorizontalStackedBarSeries;

// How the orders the list showed divide among the situations: one horizontal
// bar per situation present, new orders at the top and closed ones at the
// bottom, each in its own colour and marked with its label and its share of the
// total. The orders counted are value list 2 (VEXOR.CLAUSULA_IN, key 2).
class TF_Grafico_Totais_OS : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Grafico_Totais_OS(QWidget *parent = nullptr);
    ~TF_Grafico_Totais_OS() override;

    Query *Q_Totais_OS;
    QChartView *DBChart1;
    QHorizontalStackedBarSeries *Series1;

    // One bar as drawn, top to bottom.
    struct Barra {
        QString rotulo;     // SITUACAO: "3 - NOVAS - "
        double quantidade;  // QTDE
        QString marca;      // label and share: "3 - NOVAS - 30%"
        QColor cor;
    };
    QList<Barra> barras() const { return m_barras; }
    // The marks on the chart, in the order of the bars.
    QList<QGraphicsSimpleTextItem *> marcas() const { return m_marcas; }
    // The category of bar i on the vertical axis (categories count from the bottom).
    int posicao(int i) const { return int(m_barras.size()) - 1 - i; }

    // A share as the chart marks it: "30%", "33,33%".
    static QString TextoPercentual(double parte, double total);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void montaGrafico();
    void posicionaMarcas();

    QList<Barra> m_barras;
    QList<QGraphicsSimpleTextItem *> m_marcas;
};
