/*
 * Lists the rows of the accounting inconsistency table in a read-only grid and prints them. One
 * query feeds both the grid and the report; the constructor only prepares it, so the caller must
 * open it before showing the window. Company and period are fixed at construction and copied to
 * the report's captions just before printing.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "DBGrid.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "ToolStrip.h"
#include "U_RelatorioInconsistencia.h"
#include "WaitCursor.h"

#include <QBoxLayout>
#include <QToolButton>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    setWindowTitle("Inconsistências Contábeis");
    resize(900, 480);

    Q_Inconsistencia = new Query(this, "Q_Inconsistencia");
    // i.* keeps the whole descricao_erro, while the grid shows descricao, its first 250
    // characters: an error of 400 characters loses the last 150 on screen.
    Q_Inconsistencia->setSql({"select i.*,",
                              "       substr(i.descricao_erro, 1, 250) descricao",
                              "  from vexor_fis.inconsistencia_contabilizacao i",
                              "order by i.data,",
                              "         i.especie"});

    B_Imprime = toolStrip().addButton("B_Imprime", "&Imprime", "Imprimir o relatório");
    Guard::connect(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });

    cxGrid1 = new TDBGrid(clientArea(), "cxGrid1");
    cxGrid1->setQuery(Q_Inconsistencia);
    cxGrid1->setReadOnly(true);
    cxGrid1->addColumn("CODIGO_EMPRESA", "Empresa", 70);
    cxGrid1->addColumn("DATA", "Data", 90);
    cxGrid1->addColumn("CHAVE", "Chave", 120);
    cxGrid1->addColumn("ESPECIE", "Espécie", 80);
    cxGrid1->addColumn("DOCUMENTO", "Documento", 110);
    cxGrid1->addColumn("DESCRICAO", "Descrição", 400);
    cxGrid1->addFooterSummary({"CODIGO_EMPRESA", SummaryKind::Count, "Total:,0", {}});
    clientLayout()->addWidget(cxGrid1);

    Relatorio = new TRelatorioInconsistencia(this, Q_Inconsistencia);
    // The captions are filled at print time, so a change to the two strings after construction
    // still reaches the paper.
    Relatorio->beforePrint = [this](Report &) { RelatorioBeforePrint(); };

    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // Capital MM is the month in Qt's formats; mm would give minutes. The period starts and ends
    // on this same day.
    const QString hoje = DataHoraServidor().date().toString("dd/MM/yyyy");
    sPeriodoContabil = hoje + " a " + hoje;
}

// Straight to the printer, as the accountants expect.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    WaitCursor espera;
    Relatorio->printToPrinter();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    Relatorio->L_Empresa->setCaption(sEmpresaContabil);
    Relatorio->L_Periodo->setCaption(sPeriodoContabil);
}
