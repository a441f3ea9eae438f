#pragma once
#include "Report.h"

class Query;

// The printed list of the accounting inconsistencies (A4 portrait): title,
// company and period, one line per inconsistency, printing date and page.
// The window fills L_Empresa and L_Periodo before it prints.
class TRelatorioInconsistencia : public Report {
    Q_OBJECT
public:
    TRelatorioInconsistencia(QObject *parent, Query *dados);

    ReportLabel *L_Empresa; // value after "Empresa:"
    ReportLabel *L_Periodo; // value after "Período:"
};
