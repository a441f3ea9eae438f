#pragma once
#include "C_Consult_Form5.h"
#include "Value.h"

#include <QDateTime>

class Query;
class TDBGrid;

// The other purchase requests still pending for the material of the request being
// edited, with their quantities and the total: with the write-off of requests in
// use, what was not written off by the base date; without it, what has no purchase
// order yet. Read-only; opened modally from the purchase request record window.
class TF_SolicitacoesPendentes : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_SolicitacoesPendentes(QWidget *parent = nullptr);
    ~TF_SolicitacoesPendentes() override;

    Query *Q_SolicitacoesPendentes;
    TDBGrid *grdSolicitacoesPendentes;

    // Fills the grid for the request (number and year), the base date (its time is
    // dropped), warehouse and company (0 or null: any) and material.
    void atualiza_Grid(const Value &p_numero_solicitacao, const Value &p_ano_solicitacao, const QDateTime &p_data_base,
                       const Value &p_codigo_almoxarifado, const Value &p_codigo_empresa,
                       const Value &p_codigo_material);

    // What the record window's button does: creates the window, fills it, shows it
    // modally and releases it.
    static void Mostra(QWidget *parent, const Value &p_numero_solicitacao, const Value &p_ano_solicitacao,
                       const QDateTime &p_data_base, const Value &p_codigo_almoxarifado,
                       const Value &p_codigo_empresa, const Value &p_codigo_material);
};
