/*
 * Switches a container's controls between editable and not, and prepares date edits for typing
 * over a selected date. Every direct child that is not a window gets a kind first, and the kind
 * decides whether it turns read-only, is disabled, is left alone or is entered by recursion. The
 * date part is an event filter that sees key presses before the edit does and carries one section
 * index from one key to the next.
 */
#include "RotinasTela.h"

#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDBRadioGroup.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <utility>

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
    // Text edits are scroll areas too, so they must be matched before the scroll area test below,
    // which would leave them untouched.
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
    // Labels and other unmatched widgets also end here: their own state is not changed, only their
    // children are visited.
    return Kind::Container;
}
}

void HabilitaControles(QWidget *container, bool habilita)
{
    if (!container)
        return;
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        // A dialog parented to this container is a window of its own and keeps its state.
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
    DigitaSobreDataSelecionada(d);
    return d;
}

namespace {
class DigitacaoSobreSelecao : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *edit = static_cast<QDateTimeEdit *>(watched);
        const QString texto = static_cast<QKeyEvent *>(event)->text();
        const QLineEdit *linha = edit->findChild<QLineEdit *>();
        // Any key press clears the remembered section, so a separator is swallowed only directly
        // after a digit.
        const int secaoDoDigito = std::exchange(m_secaoDoDigito, -1);
        if (texto.isEmpty() || !texto.at(0).isPrint() || !linha)
            return false;
        if (texto.at(0).isDigit()) {
            if (linha->hasSelectedText() && linha->selectedText() == linha->text())
                edit->setSelectedSection(edit->sectionAt(0));
            // Taken before the edit handles the digit. With dd/MM/yyyy, typing "01" stores section
            // 0 and the edit moves to 1, so a following "/" is dropped; after a lone "1" the
            // section is still 0 and "/" goes through.
            m_secaoDoDigito = edit->currentSectionIndex();
            return false;
        }
        // A separator typed after a part that filled up and moved on by itself:
        // already where the user wants to be.
        return secaoDoDigito >= 0 && edit->currentSectionIndex() != secaoDoDigito;
    }

private:
    int m_secaoDoDigito = -1; // the part the last digit went into
};
}

void DigitaSobreDataSelecionada(QDateTimeEdit *edit)
{
    // The edit owns the filter, so both go away together.
    edit->installEventFilter(new DigitacaoSobreSelecao(edit));
}
