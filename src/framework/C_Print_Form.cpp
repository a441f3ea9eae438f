/*
 * Gives print windows their view and print buttons and lets one handler run at a time. A click
 * goes through ExecutaBotaoImpressao, which takes the focus away, checks the window's BotaoClicado
 * flag and then calls the stored event, by default the subclass's virtual method. Both buttons
 * share the flag, so printing is also refused while a view runs.
 */
#include "C_Print_Form.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Report.h"
#include "Rotinas.h"
#include "ToolStrip.h"

#include <QApplication>
#include <QPrintDialog>
#include <QToolButton>

void ExecutaBotaoImpressao(QWidget *janela, bool &botaoClicado, const std::function<void()> &evento)
{
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == janela)
        f->clearFocus();
    if (botaoClicado)
        throw Abort();
    botaoClicado = true;
    // The destructor clears the flag on every way out, so a handler that throws does not leave the
    // buttons blocked.
    struct Libera {
        bool &flag;
        ~Libera() { flag = false; }
    } libera{botaoClicado};
    if (evento)
        evento();
}

TF_Print_Form::TF_Print_Form(QWidget *parent) : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    ToolStrip &ts = toolStrip();
    B_Visualiza = ts.addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                               QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = ts.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    PrintDialog1 = new QPrintDialog(&Impressora(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    // The subclass's handlers, run through the guard.
    EventoVisualizaFilho = [this] { B_VisualizaClick(); };
    // The event member is read at each click, so a subclass may replace it after construction; the
    // default reaches the override through the virtual call.
    EventoImprimeFilho = [this] { B_ImprimeClick(); };
    Guard::connect(B_Visualiza, &QToolButton::clicked, this,
                   [this](bool) { ExecutaBotaoImpressao(this, BotaoClicado, EventoVisualizaFilho); });
    Guard::connect(B_Imprime, &QToolButton::clicked, this,
                   [this](bool) { ExecutaBotaoImpressao(this, BotaoClicado, EventoImprimeFilho); });
    BotaoClicado = false;
}

void TF_Print_Form::FormShow()
{
    TF_Single_Form::FormShow();
    // The right is looked up under the object name held at show time, so a subclass has to set its
    // own name before the window is shown.
    const bool pode = TemPermissao(QStringLiteral("print"), objectName());
    B_Visualiza->setEnabled(pode);
    B_Imprime->setEnabled(pode);
}

void TF_Print_Form::B_ConfiguraClick()
{
    Dialogs::instance().execModal(PrintDialog1);
}
