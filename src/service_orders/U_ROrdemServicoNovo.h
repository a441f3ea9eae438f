#pragma once
#include "C_Print_Form5.h"
#include "Report.h"

#include <QString>

class Query;

// The printed service order: the orders of value list 1 (VEXOR.CLAUSULA_IN,
// key 1), each starting a new page, in order-number order, in the layout the
// installation chose with LAYOUT_OS: A (the order with its equipment, history,
// bulletin hours, material, steps, components and lubrications), B (the crew
// form with failure analysis and asset transfers) or C (the crew form with the
// quality release). Never shown itself: it holds the three reports and their
// queries and shows or prints them through the preview. Created for one print.
class TF_ROrdemServicoNovo : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_ROrdemServicoNovo(QWidget *parent = nullptr);
    ~TF_ROrdemServicoNovo() override;

    enum class Layout { A, B, C };
    // "LAYOUT_B" and "LAYOUT_C" in any case choose B and C; anything else is A.
    static Layout LayoutDoTexto(const QString &texto);

    // Main queries: the orders of the value list with what the forms print.
    Query *qryRelatorio, *Q_RelatorioLayoutB, *Q_RelatorioLayoutC;
    // Layout A, reopened for each order.
    Query *qryComposicao, *qryCaracteristica, *qryObservacoesBIS, *qryResumoHoras, *qryResumoItemRequisicao,
        *qryProcedimentos, *Q_Componentes, *qryLubrificacoes;
    Query *qryFerramentas, *qryUltimaIntervencao, *qryProximaPreventiva;
    // Layout B, reopened for each order.
    Query *Q_Falhas, *Q_ControlePatrimonio;

    // Layout A is the base's ppRelatorio.
    Report *ppReportLayoutB, *ppReportLayoutC;

    // Layout A: page header and footer, and the parts filled per order.
    ReportImage *ppLogoEmpresaSintetico;
    ReportLabel *pplblNomeUsuarioSintetico;
    ReportMemo *ppMemoFerramentas, *ppMemoObservacoesBIS;
    ReportLabel *lblUltimaIntervencao, *lblOSUltima, *lblDataUltima;
    ReportLabel *lblProximaPreventiva, *lblDataProxima;
    ReportField *ppDBTextDataEncerramento;
    ReportSubReport *ppSubRptComposicao, *ppSubRptCaracteristica, *ppSubRptResumoHoras,
        *ppSubRptResumoItemRequisicao, *ppSubRptEtapas, *ppSubRptComponentes, *ppSubRptLubrificacoes;
    // Layouts B and C: the title, and B's failure and asset areas.
    ReportLabel *ppLblTituloB = nullptr, *ppLblTituloC = nullptr;
    ReportSubReport *ppSubRptFalhas = nullptr, *ppSubRptControlePatrimonio = nullptr;

    // Reads LAYOUT_OS and runs the chosen layout on the screen or the printer.
    void executarRelatorioOrdemServico(Report::Device TipoImpressao);
    // Each: opens its main query (a warning and nothing else when it is empty),
    // shows or prints the report through a new preview, closes the query.
    void RelatorioLayoutA(Report::Device TipoImpressao);
    void RelatorioLayoutB(Report::Device TipoImpressao);
    void RelatorioLayoutC(Report::Device TipoImpressao);
    // The layout the last executarRelatorioOrdemServico chose.
    Layout layoutEscolhido() const { return m_layout; }

    // Page header of every layout: the company's logo and the user (layout A).
    void ppHeaderBand1BeforePrint();
    // Start of each order in layout A: tools, last intervention, next preventive,
    // the sub-lists reopened and shown or hidden.
    void ppGroupHeaderBand1BeforePrint();
    // Start of each order in layouts B and C: failure analysis and asset transfers.
    void ppGroupHeaderBand3BeforePrint();

    static const QString MensagemSemDados;

private:
    void criaQueries();
    void montaLayoutA();
    void montaLayoutB(Report *r, Query *principal, bool layoutB);
    void executa(Report *relatorio, Query *principal, Report::Device tipo, ReportLabel *titulo);

    Layout m_layout = Layout::A;
    QString m_textoLayout;
    bool m_cabecalhoCarregado = false;
};
