/*
 * Builds a list window's buttons, click handlers and menu in one pass. The window type is a
 * template parameter, so any class with toolStrip() and the buttons, menu items and click methods
 * under these names fits, without a common base. The order matters: the click connections and the
 * menu items use the button pointers, so the buttons must be stored first.
 */
#pragma once
#include "Guard.h"
#include "ToolStrip.h"

#include <QAction>
#include <QKeySequence>
#include <QToolButton>

// The tool strip and window menu that both list window bases build: New,
// Change, Delete, Filter, the base's own buttons, Print (disabled until a
// subclass prints) and Exit, each with its menu item and key.
template <class Janela, class Extras>
void MontaBarraLista(Janela *w, Extras botoesProprios)
{
    ToolStrip &ts = w->toolStrip();
    w->B_Novo = ts.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    w->B_Altera = ts.addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    w->B_Exclui = ts.addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    w->B_Filtro = ts.addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    // Runs between Filtro and Print, so the base's own buttons are added at that point. The
    // callback must store and connect them itself: nothing below touches them.
    botoesProprios(ts);
    w->B_Print = ts.addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprime relatório de conferência"));
    w->B_Print->setEnabled(false);
    w->B_Sair = ts.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    ts.setLastButton(w->B_Sair);

    // With w as context, Qt drops the connection when the window is destroyed. The calls go
    // through w, so a click method that is virtual reaches the subclass's override.
    Guard::connect(w->B_Novo, &QToolButton::clicked, w, [w](bool) { w->B_NovoClick(); });
    Guard::connect(w->B_Altera, &QToolButton::clicked, w, [w](bool) { w->B_AlteraClick(); });
    Guard::connect(w->B_Exclui, &QToolButton::clicked, w, [w](bool) { w->B_ExcluiClick(); });
    Guard::connect(w->B_Filtro, &QToolButton::clicked, w, [w](bool) { w->B_FiltroClick(); });
    Guard::connect(w->B_Print, &QToolButton::clicked, w, [w](bool) { w->B_PrintClick(); });
    Guard::connect(w->B_Sair, &QToolButton::clicked, w, [w](bool) { w->B_SairClick(); });

    w->PopupMenu1 = MenuItems::windowMenu(w, QStringLiteral("PopupMenu1"));
    // Each item is handed its button as the last argument; no triggered handler is connected here,
    // unlike the record window's items.
    w->Novo1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                  QKeySequence(Qt::Key_Insert), w->B_Novo);
    w->Altera1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                                    QKeySequence(Qt::ALT | Qt::Key_Return), w->B_Altera);
    w->Exclui1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                    QKeySequence(Qt::CTRL | Qt::Key_Delete), w->B_Exclui);
    w->Filtro1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F), w->B_Filtro);
    w->Imprime1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                     QKeySequence(Qt::CTRL | Qt::Key_P), w->B_Print);
    w->Sair1 = MenuItems::addItem(w->PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                  QKeySequence(Qt::ALT | Qt::Key_F4), w->B_Sair);
}
