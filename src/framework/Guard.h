#pragma once
#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// No exception ever crosses the Qt event loop: every handler Qt calls runs
// inside guarded(). Abort is silent; anything else goes to the application's
// exception handler (a plain message until DBSync installs F_Erro->Translate).
namespace Guard {
using Handler = std::function<void(QObject *sender, std::exception_ptr)>;

void setHandler(Handler h); // empty resets to the plain handler
const Handler &handler();
void handle(QObject *sender, std::exception_ptr e);

template <typename F>
void run(QObject *sender, F &&f)
{
    try {
        f();
    } catch (...) {
        handle(sender, std::current_exception());
    }
}

// connect(sender, signal, context, guarded handler). A handler that takes no
// arguments also fits signals with arguments it cannot name (QTimer::timeout's
// private one).
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection connect(Sender *sender, Signal signal, QObject *context, F f)
{
    return QObject::connect(sender, signal, context, [sender, f = std::move(f)](auto &&...args) {
        run(sender, [&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    });
}
}
