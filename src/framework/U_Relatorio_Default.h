#pragma once
#include "Report.h"

#include <QWidget>

// The base of the listing reports: a form (never shown) holding an A4 portrait
// report with the company logo and the title in the page header, a column
// header and a detail band filled at run time, and a footer with the branding,
// the printing date and time and the page number.
class TF_Relatorio_Default : public QWidget {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default(QWidget *parent = nullptr);
    ~TF_Relatorio_Default() override;

    Report *QuickRep1;
    ReportBand *PageHeaderBand1, *ColumnHeaderBand1, *DetailBand1, *PageFooterBand1;
    ReportImage *QRImage1;   // the company's logo
    ReportLabel *QRLabel1;   // the report's title
    ReportLine *QRShape1;    // line under the header
    ReportLabel *QRLabel2;   // branding
    ReportLabel *QRLabel5;   // "Emissão:"
    ReportSysData *QRSysData1;
    ReportLabel *QRLabel6;   // "Página:"
    ReportSysData *QRSysData2;
    bool LogoCarregado = false;

    // Adds one column (the next one to the right of the column header's items):
    // a bold title and a data field of the same left and width. The page turns
    // to landscape when the column does not fit a portrait page; a column that
    // does not fit a landscape page either is left out (returns nullptr).
    ReportField *AdicionaColuna(const QString &titulo, double largura, const QString &campo, Qt::Alignment alinhamentoTitulo,
                        Qt::Alignment alinhamentoDado);

    // Landscape, with the "Emissão:" and "Página:" labels and values moved right.
    void ViraPaisagem();
    int ColunasImpressas() const { return m_colunas; }

protected:
    // Loads the logo once per report (failures leave it empty).
    void CarregaLogo();

private:
    int m_colunas = 0;
};
