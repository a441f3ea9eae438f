#pragma once
#include <QKeySequence>
#include <QSize>
#include <QString>

class QAbstractButton;
class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolButton;
class QWidget;

// The white strip across the top of every window: Panel_ToolBar holding
// Panel_TopToolBar (a thin white strip), ToolBar1 with the flat buttons and
// Bevel_Panel (the line under it).
class ToolStrip {
public:
    explicit ToolStrip(QWidget *window, QSize buttonSize = QSize(70, 26));

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QFrame *ToolBar1;
    QFrame *Bevel_Panel;

    // A flat tool button at the end of ToolBar1 (before the closing button once
    // one is set), child of the window.
    QToolButton *addButton(const QString &name, const QString &caption, const QString &hint = {});
    // The button that stays last (the exit button); later buttons go before it.
    void setLastButton(QToolButton *b) { m_last = b; }
    // A white strip along the bottom of ToolBar1 (the second window generation has one).
    QFrame *addBottomSeparator(const QString &name);

private:
    QWidget *m_window;
    QSize m_buttonSize;
    QToolButton *m_last = nullptr;
};

// Context menus whose items click a button, so a shortcut does what the button does.
namespace MenuItems {

// The window's context menu; its items' shortcuts work anywhere in the window.
QMenu *windowMenu(QWidget *window, const QString &name);

// A menu attached to one control (a detail grid): its items' shortcuts win over
// the window's while that control has the focus, as a control's own menu does.
QMenu *localMenu(QWidget *window, const QString &name);
void attachLocal(QWidget *control, QMenu *menu);

// An item of `menu` named `name`; triggering it clicks `clicks` (when given).
// Items of a window menu are added to the window, so their shortcuts are live.
QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key = {},
                 QAbstractButton *clicks = nullptr);

// The enabled item of a local menu attached to `focus` (or a parent) whose
// shortcut is this key press; null when none.
QAction *localItemFor(QWidget *focus, const QKeyEvent *event);

} // namespace MenuItems
