/*
 * Keeps the one listing handler in a function-local static, built on first use, so setHandler
 * works even during static initialisation.
 */
#include "ListagemHook.h"

namespace {
ListagemHook::Handler &current()
{
    static ListagemHook::Handler h;
    return h;
}
}

void ListagemHook::setHandler(Handler h)
{
    current() = std::move(h);
}

const ListagemHook::Handler &ListagemHook::handler()
{
    return current();
}

void ListagemHook::imprime(const ListagemPedido &pedido)
{
    if (current())
        current()(pedido);
}
