#pragma once
#include "C_Form5.h"

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;
class Report;
class ReportDocument;
class ReportViewer;
class TNumEdit;

// The report preview: page buttons, the page number edit with its keys, the
// zoom choice and the status, printing and closing.
class TF_Preview : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    ReportViewer *ppViewer1;
    QToolButton *B_PrimeiraPagina, *B_PaginaAnterior, *B_ProximaPagina, *B_UltimaPagina, *B_Imprime;
    TNumEdit *NumEdit1;
    QLabel *L_Status;
    QComboBox *CB_Zoom;
    bool Executed = false;

    // Shows the report modally; a report whose device is the printer is printed
    // without showing the window.
    void Execute(Report *report);
    Report *report() const { return m_report; }

    virtual void B_ImprimeClick();
    // Generates the pages (the first time the page edit gets the focus).
    void GeraPaginas();
    void IrParaPagina(int pagina);

protected:
    void FormShow() override;
    bool FormKeyPress(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aplicaZoom();
    bool teclaPagina(QKeyEvent *event);

    Report *m_report = nullptr;
    std::shared_ptr<ReportDocument> m_documento; // the pages, made before the window shows
};

// Shows a report in a new preview window and releases it (also on failure).
void VisualizaRelatorio(Report *report, QWidget *parent = nullptr);
