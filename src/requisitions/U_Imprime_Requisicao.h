#pragma once
#include "U_Relatorio_Default.h"

class Query;

// The printed requisition: the requisition's number as the title (and the
// employee for employees' requisitions) on every page, its date, requester and
// attendance over the column titles on every page, one line per item with the
// typed and the stock-unit quantities and the value, and the item count at the
// end. The header comes from the current row of a requisition query, the lines
// from an item query (those of the requisition windows, or the report's own
// queries read by key).
class TF_Imprime_Requisicao : public TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Imprime_Requisicao(QWidget *parent = nullptr);
    ~TF_Imprime_Requisicao() override;

    ReportBand *SummaryBand1;
    ReportLabel *QRLabel17; // "Funcionário:"
    ReportLabel *QRLabel18; // the employee's name
    ReportLabel *QRLabel19; // "Total de Itens :"
    ReportLabel *QRExpr1;   // the count of item lines

    // The report's own queries, for a requisition read by key.
    Query *Q_Requisicao, *Q_Item_Requisicao;

    // requisicao: its current row gives "Requisição", DATA, SOLICITANTE,
    // ATENDIDA (text) and CODIGO_FUNCIONARIO; itens: one line per row, in its
    // order. funcionarios: the requisition is an employee's (the list shows the
    // employees' view); the employee line shows only then.
    void Prepara(Query *requisicao, Query *itens, bool funcionarios);
    // Opens the report's own queries for requisition (ano, numero) and prepares
    // the report with them; an employee's requisition (TIPO_REQUISICAO 'F')
    // shows the employee. False when the requisition does not exist.
    bool CarregaRequisicao(int ano, qlonglong numero);

    int ItensImpressos() const { return m_itens; }

    // What "&Imprime" of the requisition record window does: previews the
    // report, owned by `dono`, only when the requisition has items; the report
    // is released afterwards, also on failure. True when previewed.
    static bool Imprime(QWidget *dono, Query *requisicao, Query *itens, bool funcionarios);
    // The same for a requisition read by key.
    static bool Imprime(QWidget *dono, int ano, qlonglong numero);

private:
    void montaCabecalho();
    void montaDetalhe();
    int m_itens = 0;
    QList<ReportField *> m_camposCabecalho;
};
