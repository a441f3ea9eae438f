#include "RotinasTela.h"

#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDBRadioGroup.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace {
enum class Kind { ReadOnly, Enable, Container, Other };

Kind kindOf(QWidget *w)
{
    if (qobject_cast<TDBEdit *>(w))
        return Kind::ReadOnly;
    // Plain edit: exactly a QLineEdit (subclasses such as TNumEdit or the date
    // edits are "other edit boxes").
    if (w->metaObject() == &QLineEdit::staticMetaObject)
        return Kind::ReadOnly;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
        || qobject_cast<QAbstractSpinBox *>(w))
        return Kind::Enable;
    if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w) || qobject_cast<QCheckBox *>(w)
        || qobject_cast<QRadioButton *>(w) || qobject_cast<TDBRadioGroup *>(w)
        || qobject_cast<TDBLookupComboBox *>(w) || qobject_cast<QAbstractItemView *>(w))
        return Kind::Enable;
    // Controls whose children are their own parts, never walked into.
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QTabBar *>(w) || (qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QScrollArea *>(w)))
        return Kind::Other;
    return Kind::Container;
}
}

void HabilitaControles(QWidget *container, bool habilita)
{
    if (!container)
        return;
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w->isWindow())
            continue;
        const Kind kind = kindOf(w);
        if (kind == Kind::Container)
            HabilitaControles(w, habilita);
        else if (kind == Kind::ReadOnly) {
            if (auto *e = qobject_cast<TDBEdit *>(w))
                e->setReadOnlyFlag(!habilita);
            else
                static_cast<QLineEdit *>(w)->setReadOnly(!habilita);
        } else if (kind == Kind::Enable)
            w->setEnabled(habilita);
    }
}

QDateEdit *CriaDataFiltro(QWidget *pai, const QString &nome)
{
    auto *d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}
