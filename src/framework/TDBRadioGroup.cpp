/*
 * Presents a field as one choice among radio buttons. rebuild creates the buttons with ids equal
 * to their item indexes, and valueOf turns an index into the text that loadValue compares and
 * writeValue stores. The event filter on each button merges their separate focus events into one
 * entry and one exit for the group.
 */
#include "TDBRadioGroup.h"

#include "Field.h"
#include "Guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

#include <utility>

TDBRadioGroup::TDBRadioGroup(QWidget *parent, const QString &name)
    : QGroupBox(parent), DBControl(this), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    setObjectName(name);
    connect(m_group, &QButtonGroup::idClicked, this, [this] { userChose(); });
}

void TDBRadioGroup::setItems(const QStringList &captions)
{
    m_items = captions;
    rebuild();
}

void TDBRadioGroup::setValues(const QStringList &values)
{
    m_values = values;
    // Values do not affect the buttons themselves, so a reset is enough here; captions and columns
    // need a rebuild.
    reset();
}

void TDBRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void TDBRadioGroup::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, so item 3 starts the
    // second column at row 0.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        b->installEventFilter(this);
        // The id is the item index, which lets itemIndex return checkedId directly, -1 when
        // nothing is checked.
        m_group->addButton(b, i);
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        m_buttons << b;
    }
    reset();
}

QString TDBRadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return index < m_values.size() ? m_values[index] : m_items[index];
}

int TDBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

QString TDBRadioGroup::value() const
{
    return valueOf(itemIndex());
}

QRadioButton *TDBRadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void TDBRadioGroup::loadValue()
{
    int index = -1;
    Field *f = field();
    if (f && dataLink()->hasRow() && !f->isNull()) {
        const QString v = f->asString();
        // The comparison is case-sensitive, and the first of several equal values wins.
        for (int i = 0; i < m_items.size() && index < 0; ++i)
            if (valueOf(i) == v)
                index = i;
    }
    if (index >= 0) {
        // setChecked does not emit idClicked, so loading a row does not count as a choice.
        m_buttons[index]->setChecked(true);
        return;
    }
    m_group->setExclusive(false); // an exclusive group cannot uncheck its last button
    for (QRadioButton *b : std::as_const(m_buttons))
        b->setChecked(false);
    m_group->setExclusive(true);
}

void TDBRadioGroup::writeValue()
{
    dataLink()->writeText(value());
}

// The group's buttons take the focus; entering and leaving count for the group
// as a whole, so a move from one button to another is neither.
bool TDBRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut)
        return QGroupBox::eventFilter(watched, event);
    auto *fe = static_cast<QFocusEvent *>(event);
    Guard::run(this, [&] {
        if (type == QEvent::FocusOut) {
            // By the time of FocusOut the application already names the new focus widget. If it
            // lies in this group, m_movingInside makes the FocusIn that follows skip focusEntered;
            // exchange clears the flag so that it serves one move only.
            QWidget *now = QApplication::focusWidget();
            m_movingInside = now && isAncestorOf(now);
            if (!m_movingInside)
                focusLeft(fe);
        } else if (std::exchange(m_movingInside, false)) {
            return;
        } else {
            focusEntered(fe);
        }
    });
    // The buttons still receive the event, so they draw and handle focus as usual.
    return QGroupBox::eventFilter(watched, event);
}
