/*
 * Puts OK and Cancel on the tool strip and sends their clicks to B_OKClick and B_CancelaClick.
 * Both are virtual, so a subclass override runs instead of the plain accept or reject that ends
 * the dialog here.
 */
#include "C_Filter.h"

#include "Guard.h"
#include "ToolStrip.h"

#include <QToolButton>

TFilter::TFilter(QWidget *parent) : BaseWindow(parent, QSize(67, 25))
{
    setObjectName(QStringLiteral("Filter"));
    setEnterRule({.active = true, .gridColumn = true, .memoKeeps = true});
    B_OK = toolStrip().addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = toolStrip().addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    Guard::connect(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    Guard::connect(B_Cancela, &QToolButton::clicked, this, [this](bool) { B_CancelaClick(); });
}

void TFilter::B_OKClick()
{
    accept();
}

void TFilter::B_CancelaClick()
{
    reject();
}
