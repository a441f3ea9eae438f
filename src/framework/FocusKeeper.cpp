/*
 * Moves the focus back to a control and marks the time this takes, so focus handlers can tell it
 * from a user's move.
 */
#include "FocusKeeper.h"

#include <QApplication>

#include <QWidget>

namespace {
int g_keeping = 0;
}

void FocusKeeper::keep(QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return;
    // Counted, so a nested keep() does not end the outer one's mark.
    ++g_keeping;
    w->setFocus(Qt::OtherFocusReason);
    --g_keeping;
}

bool FocusKeeper::active()
{
    return g_keeping > 0;
}

bool FocusKeeper::isMove(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void FocusKeeper::leaveAndReturn(QWidget *window)
{
    QWidget *foco = QApplication::focusWidget();
    if (!foco || foco->window() != window)
        return;
    foco->clearFocus();
    // The exit handler may have disabled or hidden the control.
    if (foco->isEnabled() && foco->isVisible())
        foco->setFocus(Qt::OtherFocusReason);
}
