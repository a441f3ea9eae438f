/*
 * Keeps a single Dialogs object for the whole program and creates the Qt one on first use, unless
 * another was installed before.
 */
#include "Dialogs.h"

#include "QtDialogs.h"

#include <QDialog>

#include <utility>

namespace {
std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> d;
    return d;
}
}

Dialogs &Dialogs::instance()
{
    auto &d = current();
    if (!d)
        d = std::make_unique<QtDialogs>();
    return *d;
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> d)
{
    // Installing null makes the next instance() call create a QtDialogs again.
    return std::exchange(current(), std::move(d));
}

void Dialogs::showProgress(QDialog *window)
{
    window->show();
}
