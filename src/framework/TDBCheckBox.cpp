/*
 * Shows a field as a check state and turns clicks back into field values. loadValue maps the field
 * to checked, unchecked or partial; a click goes through nextCheckState and then userChose, and
 * writeValue stores the result. A boolean field bypasses the two value lists, which otherwise
 * decide both directions.
 */
#include "TDBCheckBox.h"

#include "Field.h"
#include "Guard.h"

TDBCheckBox::TDBCheckBox(QWidget *parent, const QString &name) : QCheckBox(parent), DBControl(this)
{
    setObjectName(name);
    connect(this, &QAbstractButton::clicked, this, [this] { userChose(); });
    applyReadOnly(effectiveReadOnly());
}

void TDBCheckBox::setValueChecked(const QString &v)
{
    m_checked = v;
    reset();
}

void TDBCheckBox::setValueUnchecked(const QString &v)
{
    m_unchecked = v;
    reset();
}

// Entries are compared whole and untrimmed, so "S; N" holds "S" and " N". An empty list still
// splits into one empty entry, which matches an empty text.
bool TDBCheckBox::matches(const QString &list, const QString &value)
{
    const QStringList options = list.split(QLatin1Char(';'));
    for (const QString &o : options)
        if (o.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TDBCheckBox::loadValue()
{
    Field *f = field();
    Qt::CheckState state = Qt::Unchecked;
    if (f && dataLink()->hasRow() && !f->isNull()) {
        if (f->dataType() == FieldType::Boolean)
            state = f->asBoolean() ? Qt::Checked : Qt::Unchecked;
        else if (matches(m_checked, f->asString()))
            state = Qt::Checked;
        else if (!matches(m_unchecked, f->asString()))
            state = Qt::PartiallyChecked;
    }
    // Tristate stays on only while a value from neither list is shown.
    setTristate(state == Qt::PartiallyChecked);
    setCheckState(state);
}

void TDBCheckBox::writeValue()
{
    Field *f = field();
    const bool on = checkState() == Qt::Checked;
    if (f && f->dataType() == FieldType::Boolean) {
        dataLink()->write(on);
        return;
    }
    // The first entry is the one stored: "S;s" writes "S".
    dataLink()->writeText((on ? m_checked : m_unchecked).section(QLatin1Char(';'), 0, 0));
}

// A click toggles between checked and unchecked only; read-only ignores it.
void TDBCheckBox::nextCheckState()
{
    if (m_readOnly)
        return;
    // From the partial state this is false, so the first click checks the box.
    const bool wasChecked = checkState() == Qt::Checked; // read before leaving the partial state
    setTristate(false);
    setCheckState(wasChecked ? Qt::Unchecked : Qt::Checked);
}

void TDBCheckBox::focusInEvent(QFocusEvent *e)
{
    QCheckBox::focusInEvent(e);
    Guard::run(this, [&] { focusEntered(e); });
}

void TDBCheckBox::focusOutEvent(QFocusEvent *e)
{
    QCheckBox::focusOutEvent(e);
    Guard::run(this, [&] { focusLeft(e); });
}
