/*
 * Fills a combo from the rows of a lookup query and ties the chosen entry to a field by key. Each
 * entry shows the list field and carries its key as item data; loadValue searches those keys for
 * the field's value, and writeValue sends the current one back. Changes in the lookup query
 * rebuild the list and then reset the control, so the shown entry is worked out again from the
 * field.
 */
#include "TDBLookupComboBox.h"

#include "Field.h"
#include "Guard.h"
#include "Query.h"

#include <QKeyEvent>
#include <QWheelEvent>

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent, const QString &name) : QComboBox(parent), DBControl(this)
{
    setObjectName(name);
    setEditable(false);
    // activated comes from a user's choice, not from setCurrentIndex, so loading a row does not
    // write it back.
    connect(this, &QComboBox::activated, this, [this] { userChose(); });
    applyReadOnly(effectiveReadOnly());
}

void TDBLookupComboBox::setListSource(Query *lookup, const QString &keyField, const QString &listField)
{
    // Without this a former lookup query would go on rebuilding the list after being replaced.
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    m_lookup = lookup;
    m_keyField = keyField;
    m_listField = listField;
    if (lookup) {
        auto again = [this] { Guard::run(this, [this] { rebuildList(); }); };
        m_lookupConnections << connect(lookup, &Query::layoutChanged, this, again)
                            << connect(lookup, &Query::rowChanged, this, again)
                            << connect(lookup, &Query::rowInserted, this, again)
                            << connect(lookup, &Query::rowRemoved, this, again);
    }
    rebuildList();
}

// Reads the lookup rows directly (no navigation of the lookup query).
void TDBLookupComboBox::rebuildList()
{
    // Clearing and filling move the current index by themselves (the first entry added becomes
    // current), so signals stay blocked until the control has been reset.
    const QSignalBlocker block(this);
    clear();
    Query *q = m_lookup;
    if (q && q->active()) {
        Field *key = q->findField(m_keyField);
        // Of several list fields separated by ';' only the first is shown: "NAME;CITY" lists NAME.
        Field *list = q->findField(m_listField.section(QLatin1Char(';'), 0, 0));
        if (key && list) {
            const int rows = q->recordCount();
            for (int r = 0; r < rows; ++r) {
                const Value k = q->cell(r, key->index());
                const Value shown = q->cell(r, list->index());
                addItem(Field::formatValue(shown, list->dataType(), list->displayFormat), k);
            }
        }
    }
    // Also runs when the lookup is closed or a field is not found, which leaves an empty list and
    // no entry shown.
    reset();
}

// Compares as numbers when both sides convert, so a text "007" matches the integer 7; otherwise
// the texts must be equal, case included. Null matches nothing, not even another null.
static bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

void TDBLookupComboBox::loadValue()
{
    int index = -1;
    Field *f = field();
    if (f && dataLink()->hasRow() && !f->isNull()) {
        const QVariant v = f->value();
        for (int i = 0; i < count() && index < 0; ++i)
            if (sameKey(itemData(i), v))
                index = i;
    }
    setCurrentIndex(index);
}

void TDBLookupComboBox::writeValue()
{
    const QVariant key = keyValue();
    Field *f = field();
    // A key of the same type as the field's current value, or a null one, is written unchanged.
    // Any other goes as text, leaving the conversion to the field.
    if (key.isNull() || (f && key.metaType() == f->value().metaType()))
        dataLink()->write(key);
    else
        dataLink()->writeText(key.toString());
}

QVariant TDBLookupComboBox::keyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void TDBLookupComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    Guard::run(this, [&] {
        // Tab and Backtab must still work, or the focus could not leave a read-only combo by
        // keyboard. Other keys are ignored, so the parent widget may handle them.
        if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
            e->ignore();
            return;
        }
        QComboBox::keyPressEvent(e);
    });
}

void TDBLookupComboBox::wheelEvent(QWheelEvent *e)
{
    // Ignoring the event passes the wheel on, so a surrounding scroll area can still scroll.
    if (m_readOnly) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void TDBLookupComboBox::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    Guard::run(this, [&] { focusEntered(e); });
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    Guard::run(this, [&] { focusLeft(e); });
}
