/*
 * Builds the white strip of flat buttons for a window, and context menus whose items click such
 * buttons. Menus are tied to widgets through two dynamic properties: addItem reads one to find the
 * window where an item's shortcut must be live, and localItemFor reads the other while climbing
 * from the focused control. attachLocal puts an event filter on the control, which asks
 * localItemFor about each key and triggers the item found before the window's own shortcuts can
 * act.
 */
#include "ToolStrip.h"

#include "Guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

QFrame *whiteFrame(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    // A plain child widget does not fill its background, so the white set in the palette below
    // shows only with this on.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

const char *const kLocalMenu = "maintLocalMenu";
const char *const kWindowMenu = "maintWindowMenu";

// Keys of a control's own menu: claimed before the window's shortcuts see them.
class LocalMenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both types carry a QKeyEvent, which the cast below relies on. One press arrives first as
        // ShortcutOverride, where it is only claimed, and then as KeyPress, where the item runs;
        // triggering in both would run it twice.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        QAction *item = MenuItems::localItemFor(w, static_cast<QKeyEvent *>(event));
        if (!item)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // deliver as a key press to the control, not to the window's shortcut
            return true;
        }
        item->trigger();
        return true;
    }
};

} // namespace

ToolStrip::ToolStrip(QWidget *window, QSize buttonSize) : m_window(window), m_buttonSize(buttonSize)
{
    Panel_ToolBar = whiteFrame(window, QStringLiteral("Panel_ToolBar"));
    auto *v = new QVBoxLayout(Panel_ToolBar);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Panel_TopToolBar = whiteFrame(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(3);
    v->addWidget(Panel_TopToolBar);

    ToolBar1 = whiteFrame(Panel_ToolBar, QStringLiteral("ToolBar1"));
    auto *h = new QHBoxLayout(ToolBar1);
    h->setContentsMargins(2, 0, 2, 0);
    h->setSpacing(0);
    // This stretch stays the last item of the layout: it keeps the buttons to the left, and
    // addButton counts on it while no last button is set.
    h->addStretch(1);
    v->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    v->addWidget(Bevel_Panel);
}

QToolButton *ToolStrip::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true); // flat
    // The strip's button width is a minimum: a longer caption widens its button
    // instead of running into the next one.
    b->setFixedHeight(m_buttonSize.height());
    b->setMinimumWidth(m_buttonSize.width());
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *h = static_cast<QHBoxLayout *>(ToolBar1->layout());
    // With two buttons and the stretch, count is 3 and the new button goes in at 2. With a last
    // button set, it takes that button's index and pushes it right. That button must already be in
    // ToolBar1: indexOf gives -1 for a stranger, and the layout then appends after the stretch.
    const int at = m_last ? h->indexOf(m_last) : h->count() - 1; // before the exit button or the stretch
    h->insertWidget(at, b);
    return b;
}

QFrame *ToolStrip::addBottomSeparator(const QString &name)
{
    QFrame *s = whiteFrame(Panel_ToolBar, name);
    s->setFixedHeight(2);
    auto *v = static_cast<QVBoxLayout *>(Panel_ToolBar->layout());
    // Directly under ToolBar1 and so above Bevel_Panel; a second separator would land above the
    // first.
    v->insertWidget(v->indexOf(ToolBar1) + 1, s);
    return s;
}

namespace MenuItems {

QMenu *windowMenu(QWidget *window, const QString &name)
{
    auto *m = new QMenu(window);
    m->setObjectName(name);
    // addItem reads this back to tell a window menu from a local one.
    m->setProperty(kWindowMenu, QVariant::fromValue<QObject *>(window));
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(window, &QWidget::customContextMenuRequested, m, [window, m](const QPoint &pos) {
        m->popup(window->mapToGlobal(pos));
    });
    return m;
}

QMenu *localMenu(QWidget *window, const QString &name)
{
    auto *m = new QMenu(window);
    m->setObjectName(name);
    return m;
}

// The property holds a plain pointer, so the menu must live as long as the control handles keys.
// Each call adds one more connection and filter: attach a control once.
void attachLocal(QWidget *control, QMenu *menu)
{
    control->setProperty(kLocalMenu, QVariant::fromValue<QObject *>(menu));
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint &pos) { menu->popup(control->mapToGlobal(pos)); });
    control->installEventFilter(new LocalMenuKeys(control));
}

QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                 QAbstractButton *clicks)
{
    // Null for a local menu, which lacks the property. Its items then belong to the menu's parent
    // and are not added to the window; their shortcuts are matched by localItemFor instead.
    QWidget *window = qobject_cast<QWidget *>(menu->property(kWindowMenu).value<QObject *>());
    auto *a = new QAction(caption, window ? window : menu->parentWidget());
    a->setObjectName(name);
    a->setShortcut(key);
    menu->addAction(a);
    if (window) {
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
    }
    if (clicks) {
        // Becomes null when the button is destroyed, so an item that outlives its button does
        // nothing.
        QPointer<QAbstractButton> b(clicks);
        Guard::connect(a, &QAction::triggered, a, [b](bool) {
            if (b)
                b->click(); // a disabled button does nothing, as it would when clicked
        });
    }
    return a;
}

QAction *localItemFor(QWidget *focus, const QKeyEvent *event)
{
    if (!event || event->key() == 0)
        return nullptr;
    const QKeySequence pressed(event->keyCombination());
    // Climbs up to and including the window, then stops, so a menu of the window behind a dialog
    // is not reached. The nearest menu wins; if it has no enabled match, the search goes on
    // upwards.
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto *menu = qobject_cast<QMenu *>(w->property(kLocalMenu).value<QObject *>());
        if (!menu)
            continue;
        for (QAction *a : menu->actions())
            if (a->isEnabled() && !a->shortcut().isEmpty() &&
                a->shortcut().matches(pressed) == QKeySequence::ExactMatch)
                return a;
    }
    return nullptr;
}

} // namespace MenuItems
