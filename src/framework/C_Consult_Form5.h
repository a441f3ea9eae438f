#pragma once
#include "C_Form5.h"

class QPrintDialog;
class QPrinter;
class QToolButton;
class TDBGrid;

// A window that shows the result of a query: Localizar finishes a pending edit,
// detail, print and chart buttons for subclasses, and a title click orders the
// grid's query by the column.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    QToolButton *B_Localiza;
    QToolButton *b_detalhe;  // subclasses give it its action
    QToolButton *b_imprime;  // subclasses give it its action
    QToolButton *b_grafico;  // hidden unless a subclass shows it
    QPrinter *Printer1;
    QPrintDialog *PrintDialog1;

    virtual void B_LocalizaClick();
    // Orders the grid's query by the clicked column, ascending.
    void CliqueTitulo(TDBGrid *grid, int column);
    // Title clicks of `grid` order it through CliqueTitulo.
    void LigaGrid(TDBGrid *grid);
};
