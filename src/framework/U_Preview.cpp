/*
 * Shows a report's pages in a window or sends them straight to the printer. Execute takes that
 * decision and, for the window, generates the pages before opening it. FormShow then loads them
 * into ppViewer1 through GeraPaginas, which the Executed flag limits to one run per showing.
 * Buttons and keys move the viewer, and its pageChanged signal keeps the page edit in step.
 */
#include "U_Preview.h"

#include "Guard.h"
#include "Report.h"
#include "ReportViewer.h"
#include "TNumEdit.h"
#include "ToolStrip.h"
#include "TrabalhoLongo.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>

TF_Preview::TF_Preview(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 700);

    ToolStrip &ts = toolStrip();
    B_Imprime = ts.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_PrimeiraPagina = ts.addButton(QStringLiteral("B_PrimeiraPagina"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    B_PaginaAnterior = ts.addButton(QStringLiteral("B_PaginaAnterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    B_ProximaPagina = ts.addButton(QStringLiteral("B_ProximaPagina"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    B_UltimaPagina = ts.addButton(QStringLiteral("B_UltimaPagina"), QStringLiteral(">|"), QStringLiteral("Última página"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    auto *barra = new QWidget(clientArea());
    barra->setObjectName(QStringLiteral("Panel_Navegacao"));
    auto *linha = new QHBoxLayout(barra);
    linha->setContentsMargins(4, 2, 4, 2);
    NumEdit1 = new TNumEdit(barra, QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(false);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    CB_Zoom = new QComboBox(barra);
    CB_Zoom->setObjectName(QStringLiteral("CB_Zoom"));
    CB_Zoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                       QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%")});
    L_Status = new QLabel(barra);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    linha->addWidget(NumEdit1);
    linha->addWidget(CB_Zoom);
    linha->addWidget(L_Status, 1);
    clientLayout()->addWidget(barra);
    ppViewer1 = new ReportViewer(clientArea(), QStringLiteral("ppViewer1"));
    clientLayout()->addWidget(ppViewer1, 1);

    Guard::connect(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    Guard::connect(B_PrimeiraPagina, &QToolButton::clicked, this, [this](bool) { IrParaPagina(1); });
    Guard::connect(B_PaginaAnterior, &QToolButton::clicked, this, [this](bool) { IrParaPagina(ppViewer1->currentPage() - 1); });
    Guard::connect(B_ProximaPagina, &QToolButton::clicked, this, [this](bool) { IrParaPagina(ppViewer1->currentPage() + 1); });
    // The pages must be loaded before pageCount is read, because the argument is evaluated before
    // IrParaPagina makes its own call to GeraPaginas.
    Guard::connect(B_UltimaPagina, &QToolButton::clicked, this, [this](bool) {
        GeraPaginas();
        IrParaPagina(ppViewer1->pageCount());
    });
    // The focus goes back to the page edit because the navigation keys work only while it has the
    // focus.
    Guard::connect(CB_Zoom, &QComboBox::currentIndexChanged, this, [this](int) {
        aplicaZoom();
        NumEdit1->setFocus();
    });
    connect(ppViewer1, &ReportViewer::statusChanged, L_Status, &QLabel::setText);
    connect(ppViewer1, &ReportViewer::pageChanged, NumEdit1, [this](int p) { NumEdit1->setValue(p); });
    NumEdit1->installEventFilter(this);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(Report *report)
{
    // Kept as a plain pointer and read again by GeraPaginas and B_ImprimeClick, so the report must
    // live as long as the window is in use.
    m_report = report;
    if (report && report->device == Report::Device::Printer) {
        WaitCursor espera;
        TrabalhoLongo trabalho(parentWidget(), QStringLiteral("Imprimir relatório"));
        if (report->showPrintDialog)
            report->printWithDialog(this);
        else
            report->printToPrinter();
        return;
    }
    // The pages are made before the window opens, so a long run can be watched and
    // stopped and a stopped one opens nothing.
    if (report) {
        // These two end with the block, before ShowModal, so neither the wait cursor nor the
        // long-work object is still there when the window opens.
        WaitCursor espera;
        TrabalhoLongo trabalho(parentWidget(), QStringLiteral("Gerar relatório"));
        m_documento = report->generate();
    }
    ShowModal();
}

void TF_Preview::FormShow()
{
    TF_Single_Form5::FormShow();
    // Reset so that a later showing loads its own pages instead of keeping the previous ones.
    Executed = false;
    if (m_report && !m_report->title.isEmpty())
        setWindowTitle(m_report->title);
    // With the signal held back the zoom is applied once, by the direct call below. That call is
    // also needed when the index already was 0, as no signal would come then.
    const QSignalBlocker bloqueio(CB_Zoom);
    CB_Zoom->setCurrentIndex(0);
    aplicaZoom();
    NumEdit1->setFocus();
    // Without a window system the focus may never arrive; the pages are needed anyway.
    GeraPaginas();
}

void TF_Preview::GeraPaginas()
{
    if (Executed)
        return;
    // Set before the work starts, so a focus event or a key that arrives meanwhile does not start
    // it a second time. A window without a report also counts as done.
    Executed = true;
    if (!m_report)
        return;
    WaitCursor espera;
    // generate() runs here only when Execute left no document.
    ppViewer1->setDocument(m_documento ? m_documento : m_report->generate());
}

void TF_Preview::IrParaPagina(int pagina)
{
    GeraPaginas();
    ppViewer1->setPage(pagina);
    ppViewer1->toTop();
    // Shows the page the viewer ended on, not the number asked for: the "<" button on page 1 asks
    // for page 0.
    NumEdit1->setValue(ppViewer1->currentPage());
}

void TF_Preview::aplicaZoom()
{
    // The texts must match the items added in the constructor. Anything else is read as a
    // percentage, so "75%" becomes 75, and a text that is not a number would give 0.
    const QString z = CB_Zoom->currentText();
    if (z == QStringLiteral("Largura da Página"))
        ppViewer1->setZoom(ReportViewer::ZoomMode::PageWidth);
    else if (z == QStringLiteral("Página Inteira"))
        ppViewer1->setZoom(ReportViewer::ZoomMode::WholePage);
    else if (z == QStringLiteral("Tamanho Normal"))
        ppViewer1->setZoom(ReportViewer::ZoomMode::Percent, 100);
    else
        ppViewer1->setZoom(ReportViewer::ZoomMode::Percent, QString(z).remove(QLatin1Char('%')).toInt());
}

void TF_Preview::B_ImprimeClick()
{
    GeraPaginas();
    // Null when there was no report to load, and then there is nothing to print.
    const auto &doc = ppViewer1->document();
    if (!doc)
        return;
    // The document on screen is printed without generating it again. The dialog is skipped only
    // when the report turns it off.
    if (!m_report || m_report->showPrintDialog) {
        doc->printWithDialog(this);
    } else {
        WaitCursor espera;
        doc->print(Impressora());
    }
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched and still goes on to the base class, so the edit receives its
    // focus as usual.
    if (watched == NumEdit1 && event->type() == QEvent::FocusIn && !Executed)
        Guard::run(this, [this] { GeraPaginas(); });
    return TF_Single_Form5::eventFilter(watched, event);
}

bool TF_Preview::FormKeyPress(QKeyEvent *event)
{
    // Keys that teclaPagina does not use, such as digits, fall through to the base form.
    if (QApplication::focusWidget() == NumEdit1 && teclaPagina(event))
        return true;
    return TF_Single_Form5::FormKeyPress(event);
}

// The page edit's keys move through the report.
bool TF_Preview::teclaPagina(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    ReportViewer *v = ppViewer1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        IrParaPagina(int(NumEdit1->value()));
        // Selected so that the next number typed replaces this one.
        NumEdit1->selectAll();
        return true;
    case Qt::Key_PageUp:
        // Inside a page the key scrolls 10 steps. At the top it turns to the previous page and
        // lands at its bottom, so reading backwards goes on without a gap; on page 1 it only
        // scrolls.
        if (v->atTop() && v->currentPage() > 1) {
            v->priorPage();
            v->toBottom();
        } else {
            v->scrollSteps(-10);
        }
        return true;
    case Qt::Key_PageDown:
        // The mirror of PageUp: from the bottom of a page to the top of the next, and on the last
        // page just a scroll.
        if (v->atBottom() && v->currentPage() < v->pageCount()) {
            v->nextPage();
            v->toTop();
        } else {
            v->scrollSteps(10);
        }
        return true;
    case Qt::Key_Home:
        if (ctrl)
            IrParaPagina(1);
        else
            v->toTop();
        return true;
    case Qt::Key_End:
        if (ctrl)
            IrParaPagina(v->pageCount());
        else
            v->toBottom();
        return true;
    case Qt::Key_Up: v->scrollSteps(-1); return true;
    case Qt::Key_Down: v->scrollSteps(1); return true;
    // Taken from the edit: the arrows move the page sideways, not the text cursor.
    case Qt::Key_Left: v->scrollHorizontalSteps(-1); return true;
    case Qt::Key_Right: v->scrollHorizontalSteps(1); return true;
    default: return false;
    }
}

void VisualizaRelatorio(Report *report, QWidget *parent)
{
    // Owns the window only, which is destroyed when Execute returns or throws; the report is not
    // deleted here.
    auto preview = std::make_unique<TF_Preview>(parent);
    preview->Execute(report);
}
