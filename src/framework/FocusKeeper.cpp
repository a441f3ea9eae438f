#include "FocusKeeper.h"

#include <QWidget>

namespace {
int g_keeping = 0;
}

void FocusKeeper::keep(QWidget *w)
{
    if (!w || !w->isVisible() || !w->isEnabled())
        return;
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
