#pragma once
#include "C_Global_Form.h"
#include "Value.h"

class QLabel;
class QToolButton;
class Query;
class TDBGrid;
class TNumEdit;

// Where a material is stocked in the session's company: its stock per
// warehouse (with the storage address) and its key figures (average cost,
// balance, weekly consumption and the weeks the balance covers). The
// requisition record window opens it for the current item's material; the
// user may look up another material. "&Gráfico" shows the warehouse stock as
// a pie chart.
class TF_Consulta_Estoque : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Consulta_Estoque(QWidget *parent = nullptr);
    ~TF_Consulta_Estoque() override;

    TNumEdit *NumEdit1;          // material code
    QToolButton *SpeedButton1;   // material lookup (F3 in NumEdit1)
    QLabel *Label15;             // material name
    QToolButton *SpeedButton2;   // "&Gráfico"
    Query *Q_Almoxarifado, *Q_Informacoes;
    TDBGrid *DBGrid1;            // warehouses
    TDBGrid *DBGrid2;            // key figures

    // The material entry takes `material` and its exit runs (both grids
    // reopened). What the record window does before showing the window.
    void ConsultaMaterial(qlonglong material);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void NumEdit1Exit();

    // Creates the window, shows the stock of `material` (nothing chosen when
    // null), shows it modally and releases it.
    static void Executa(QWidget *parent, const Value &material);

protected:
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void reabre(qlonglong material);
};
