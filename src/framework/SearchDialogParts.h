#pragma once
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPushButton>

// Pieces the search dialogs build alike.
namespace SearchDialogParts {

// A push button that Enter in the word field does not click by itself.
inline QPushButton *botao(QWidget *owner, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A menu item whose keys act anywhere in `alvo`.
inline QAction *itemMenu(QMenu *menu, QWidget *alvo, const char *name, const QString &caption,
                         const QList<QKeySequence> &keys)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    a->setShortcuts(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    menu->addAction(a);
    alvo->addAction(a);
    return a;
}

} // namespace SearchDialogParts
