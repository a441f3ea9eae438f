#pragma once
#include "C_Global_Form.h"

#include <QList>
#include <QString>

class QChartView;
class QPieSeries;
class QPrintDialog;
class QToolButton;
class Query;

// The stock of a material per warehouse as a pie: one slice per row of the
// stock query's warehouse grid, named after the warehouse and sized by its
// stock, under the title "Estoque". Printed in landscape.
class TF_Grafico_Distribuicao_Estoque : public TF_Single_Form {
    Q_OBJECT
public:
    // almoxarifados: the open warehouse rows (NOME, Estoque) of the stock query.
    explicit TF_Grafico_Distribuicao_Estoque(Query *almoxarifados, QWidget *parent = nullptr);
    ~TF_Grafico_Distribuicao_Estoque() override;

    QChartView *DBChart1;
    QPieSeries *Series1;
    QToolButton *B_Imprime;
    QPrintDialog *PrintDialog1; // on the application's printer

    struct Fatia {
        QString nome;
        double estoque; // as stored (a negative stock is drawn as an empty slice)
    };
    QList<Fatia> fatias() const { return m_fatias; }

    // Asks for the printer and prints the chart on a landscape page.
    virtual void B_ImprimeClick();

private:
    void montaGrafico(Query *almoxarifados);
    QList<Fatia> m_fatias;
};
