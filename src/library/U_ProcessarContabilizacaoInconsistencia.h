/*
 * Declares the window that shows and prints accounting inconsistencies; its caller opens
 * Q_Inconsistencia before showing it.
 */
#pragma once
#include "C_Form5.h"

class Query;
class TRelatorioInconsistencia;
class TDBGrid;
class QToolButton;

// The inconsistencies the server's accounting found in the failed posting.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    Query *Q_Inconsistencia;
    TDBGrid *cxGrid1;
    QToolButton *B_Imprime;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    TRelatorioInconsistencia *Relatorio;

    // Virtual, and the button's handler calls it through the object, so an override takes effect.
    virtual void B_ImprimeClick();
    void RelatorioBeforePrint();
};
