/*
 * Moves values between a widget and its field and decides when a focus change counts as entering
 * or leaving. Link signals lead to refresh, user changes set m_modified, and updateRecord writes
 * them back. The counters m_loading and m_writing keep these two directions from triggering each
 * other.
 */
#include "DBControl.h"

#include "FocusKeeper.h"
#include "Guard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

// A hidden control no longer holds its window's focus: the next showing enters it anew.
class DBControlHideWatcher : public QObject {
public:
    // The widget is the watcher's parent and deletes it.
    DBControlHideWatcher(QWidget *self, DBControl *control) : QObject(self), m_control(control) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            m_control->m_entered = false;
        return false;
    }

private:
    DBControl *m_control;
};

DBControl::DBControl(QWidget *self) : m_self(self), m_link(new DataLink(self))
{
    self->installEventFilter(new DBControlHideWatcher(self, this));
    m_link->updateData = [this] { updateRecord(); };
    QObject::connect(m_link, &DataLink::dataChanged, self, [this] { refresh(); });
    QObject::connect(m_link, &DataLink::editingChanged, self, [this] { refreshReadOnly(); });
}

DBControl::~DBControl()
{
    // The callback captures this, so it is cleared before the object goes away.
    m_link->updateData = nullptr;
}

void DBControl::setDataSource(Query *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

void DBControl::setReadOnlyFlag(bool on)
{
    m_readOnlyFlag = on;
    refreshReadOnly();
}

void DBControl::refreshReadOnly()
{
    applyReadOnly(effectiveReadOnly());
}

void DBControl::refresh()
{
    if (m_writing)
        return; // the control's own write: keep showing what the user typed until it succeeded
    // While the counter is above zero, userEdited and userChose ignore the change signals that
    // loadValue may cause.
    ++m_loading;
    try {
        m_modified = false;
        loadValue();
    } catch (...) {
        --m_loading;
        throw;
    }
    --m_loading;
}

void DBControl::reset()
{
    refresh();
}

void DBControl::updateRecord()
{
    if (!m_modified)
        return;
    ++m_writing;
    try {
        writeValue();
    } catch (...) {
        // m_modified stays true after a refusal, so the pending value is kept and can be written
        // again.
        --m_writing;
        throw;
    }
    // Has to come before refresh, which does nothing while a write is running.
    --m_writing;
    m_modified = false;
    refresh();
}

void DBControl::userEdited()
{
    if (loading())
        return;
    m_modified = true;
    if (OnChange)
        Guard::run(m_self, [this] { OnChange(m_self); });
}

void DBControl::userChose()
{
    if (loading())
        return;
    if (effectiveReadOnly()) {
        refresh();
        return;
    }
    m_modified = true;
    Guard::run(m_self, [this] {
        try {
            updateRecord();
        } catch (...) {
            // A refused choice is dropped and the field's value shown again before the error goes
            // to the guard.
            refresh();
            throw;
        }
        if (OnChange)
            OnChange(m_self);
    });
}

void DBControl::focusEntered(QFocusEvent *e)
{
    if (FocusKeeper::active())
        return;
    // A refresh would discard a pending change, so it is skipped when there is one.
    if (!m_modified)
        refresh(); // the editing text may differ from the display text
    const bool entry =
        FocusKeeper::isMove(e->reason()) || (e->reason() == Qt::ActiveWindowFocusReason && !m_entered);
    if (!entry)
        return; // back from a popup or from another window
    m_entered = true;
    enteredControl();
}

void DBControl::focusLeft(QFocusEvent *e)
{
    if (FocusKeeper::active() || !FocusKeeper::isMove(e->reason()))
        return;
    m_entered = false;
    leftControl();
}

void DBControl::enteredControl()
{
    if (OnEnter)
        Guard::run(m_self, [this] { OnEnter(m_self); });
}

void DBControl::leftControl()
{
    Guard::run(m_self, [this] {
        try {
            updateRecord();
        } catch (...) {
            selectContents();
            // focusLeft has already cleared the flag; since the focus stays, the control counts as
            // entered again.
            m_entered = true;
            FocusKeeper::keep(m_self);
            throw;
        }
        if (OnExit) {
            try {
                OnExit(m_self);
            } catch (...) {
                m_entered = true;
                FocusKeeper::keep(m_self);
                throw;
            }
        }
        // OnExit may have changed the value or brought the focus back, and then the editing text
        // must remain.
        if (!m_modified && !m_self->hasFocus())
            refresh(); // show the display text again
    });
}

DBControl *DBControl::of(QWidget *w)
{
    // The window itself is still tested, but the search never goes on to its parent.
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *c = dynamic_cast<DBControl *>(w))
            return c;
    return nullptr;
}
