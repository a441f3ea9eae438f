/*
 * Sets a second listing form's title and calls the base's CarregaLogo from the page header too.
 */
#include "U_Relatorio_Default5.h"

TF_Relatorio_Default5::TF_Relatorio_Default5(QWidget *parent) : TF_Relatorio_Default(parent)
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    QuickRep1->title = QStringLiteral("Visualização");
    PageHeaderBand1->beforePrint = [this](ReportBand &) { CarregaLogo(); };
}
