#pragma once
#include <Qt>

class QWidget;

// Exit rules of the controls: a control that refuses to be left (a value the field
// does not take, a number out of range, an exit handler that throws) takes the
// focus back while the focus is leaving it.
namespace FocusKeeper {
// Gives the focus back to w at once. The focus events this causes (the other
// control losing it again, w getting it back) run no enter or exit handler.
void keep(QWidget *w);
// True while keep() is moving the focus back.
bool active();
// A move of the focus between controls of a window, as opposed to the window
// being deactivated or a popup (menu, calendar, combo list) opening.
bool isMove(Qt::FocusReason reason);
// Leaves the focused control of `window` and gives it the focus back, so its exit
// handler has run before a button acts on what it holds (a click or a button's
// shortcut does not move the focus).
void leaveAndReturn(QWidget *window);
}
