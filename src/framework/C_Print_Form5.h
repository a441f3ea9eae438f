#pragma once
#include "C_Form5.h"

#include <functional>

class QPrintDialog;
class QToolButton;
class Query;
class Report;

// The base of the second-generation print windows: as TF_Print_Form (without
// the right check at show), in three languages, with hidden "E&xportar" and
// "&Envia" buttons for subclasses, and the preview and export operations.
class TF_Print_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    QToolButton *B_Visualiza, *B_Imprime, *B_Exportar, *B_Envia;
    QPrintDialog *PrintDialog1; // on the application's printer, page numbers allowed
    bool BotaoClicado = false;
    std::function<void()> EventoVisualizaFilho, EventoImprimeFilho;

    // For subclasses.
    Query *MainTable = nullptr;
    Report *ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    QString forma_exportar;
    QString caminho;

    virtual void B_VisualizaClick() {}
    virtual void B_ImprimeClick() {}
    virtual void B_ConfiguraClick();

    // Shows the report in a new preview window.
    void Preview(QObject *sender, Report *report);
    // The query's rows to a spreadsheet the way the spreadsheet program would
    // write them (typed cells, widened columns); needs a spreadsheet program.
    void exportar_excel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // The query's rows to an .xlsx file with the built-in writer.
    void exportar_excel2(Query *Q_Registro, const QString &caminho);
    // The report to a PDF file.
    void exportar_pdf(Report *ppRelatorio, const QString &caminho);
    // Asks where and how to export (TF_RelatorioExportar).
    void exportar_relatorio(Query *Q_Registro, Report *ppRelatorio, int NumeroTotalColunas);

    // Opens a spreadsheet file in the spreadsheet program; warns when there is none.
    static void AbrePlanilha(const QString &arquivo);
    // The installed spreadsheet program (empty when there is none).
    static QString ProgramaPlanilha();

private:
    bool confirmaSobrescrever(const QString &arquivo);
};
