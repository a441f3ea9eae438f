#pragma once
#include "Dialogs.h"

#include <QString>

class QWidget;

// A rule's refusal as a value: the message with its kind, the record field whose
// control gets the focus, and whether the calling operation stops. Rules without
// widgets return it; the window that called them shows it with mostraRecusa.
struct Recusa {
    Dialogs::Kind tipo = Dialogs::Kind::Error;
    QString mensagem;
    QString campo;           // field name of the record; empty: the focus stays where it is
    bool interrompe = true;  // false: the operation goes on after the message
};

// Shows the message through Dialogs, focuses the enabled data-bound control of
// `janela` bound to the refusal's field, then throws Abort when the refusal
// interrupts.
void mostraRecusa(const Recusa &recusa, QWidget *janela);
