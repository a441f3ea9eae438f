#include "Guard.h"

#include "Dialogs.h"
#include "Errors.h"

#include <QApplication>
#include <QWidget>

namespace {
QWidget *parentFor(QObject *sender)
{
    if (auto *w = qobject_cast<QWidget *>(sender))
        return w->window();
    return QApplication::activeWindow();
}

// The handler until DBSync installs the error window: the message in an error box.
void plainHandler(QObject *sender, std::exception_ptr e)
{
    QString text;
    try {
        std::rethrow_exception(e);
    } catch (const Abort &) {
        return;
    } catch (const Exception &x) {
        text = x.message();
    } catch (const std::exception &x) {
        text = QString::fromUtf8(x.what());
    } catch (...) {
        text = QStringLiteral("Ocorreu um erro inesperado.");
    }
    Dialogs::instance().message(parentFor(sender), Dialogs::Kind::Error, text, Dialogs::Ok);
}

Guard::Handler &current()
{
    static Guard::Handler h = plainHandler;
    return h;
}
}

void Guard::setHandler(Handler h)
{
    current() = h ? std::move(h) : Handler(plainHandler);
}

const Guard::Handler &Guard::handler()
{
    return current();
}

void Guard::handle(QObject *sender, std::exception_ptr e)
{
    if (!e)
        return;
    try {
        std::rethrow_exception(e);
    } catch (const Abort &) {
        return; // a refusal already showed its message
    } catch (...) {
    }
    const Handler h = current(); // a copy: the handler may replace itself
    try {
        h(sender, e);
    } catch (const Abort &) {
    } catch (...) {
        // The handler itself failed (e.g. the error window could not reach the
        // server): show the original message plainly rather than lose it.
        try {
            plainHandler(sender, e);
        } catch (...) {
            // nothing is left to show it with; never let it cross the event loop
        }
    }
}
