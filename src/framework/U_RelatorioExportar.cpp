/*
 * Asks for a format and a path and then exports: Excel from Q_Registro, PDF from ppRelatorio.
 * Whoever opens the window must set the source of the chosen format before the user saves. The
 * search button of the base form serves as the save button, and a TF_Print_Form5 is held for its
 * export methods.
 */
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    // Created without a parent, so the unique_ptr is its only owner.
    m_print = std::make_unique<TF_Print_Form5>();

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();

    auto *painel = new QWidget(clientArea());
    painel->setObjectName(QStringLiteral("Panel1"));
    auto *linha = new QHBoxLayout(painel);
    cxComboFormaExportar = new QComboBox(painel);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // B_LocalizaClick compares the chosen text with "PDF" and treats every other entry as Excel,
    // so a new format needs its own branch there.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    Label1 = new QLabel(QStringLiteral("Caminho"), painel);
    Label1->setObjectName(QStringLiteral("Label1"));
    caminho = new QLineEdit(painel);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setMinimumWidth(320);
    Label1->setBuddy(caminho);
    b_arquivo = new QToolButton(painel);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setText(QStringLiteral("..."));
    linha->addWidget(cxComboFormaExportar);
    linha->addWidget(Label1);
    linha->addWidget(caminho, 1);
    linha->addWidget(b_arquivo);
    clientLayout()->addWidget(painel);
    clientLayout()->addStretch(1);

    Guard::connect(b_arquivo, &QToolButton::clicked, this, [this](bool) { b_arquivoClick(); });
}

// Defined here because the header only declares TF_Print_Form5, and unique_ptr needs the complete
// type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Each showing starts with Excel again, while a path entered earlier is left as it was.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick()
{
    const QString arquivo = Dialogs::instance().saveFileName(
        this, QStringLiteral("Salvar"), QStringLiteral("Excel (*.xlsx);;PDF (*.pdf);;Todos (*.*)"), QStringLiteral("xlsx"));
    // A cancelled dialog returns an empty name, and the path already typed is kept.
    if (!arquivo.isEmpty())
        caminho->setText(arquivo);
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick(); // the focus leaves the controls
    if (caminho->text().isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        // Ends the click after the message, so no export starts without a path; the focus is
        // already on the field to fill in.
        throw Abort();
    }
    if (cxComboFormaExportar->currentText() == QStringLiteral("PDF"))
        m_print->exportar_pdf(ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    else
        m_print->exportar_excel2(Q_Registro, caminho->text());
}
