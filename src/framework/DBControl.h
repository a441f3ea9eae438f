#pragma once
#include "DataLink.h"

#include <QString>
#include <functional>

class QWidget;
class QFocusEvent;
class Query;
class Field;

// What every data-bound control shares (edit, memo, check box, radio group, date
// edits, lookup combo): its data link, its enter/exit/change handlers and the rule
// for leaving it.
//
// - The control shows the field of the current row and follows navigation;
//   showing a value from the row runs no handler and writes nothing.
// - What the user changes is written into the field when the focus leaves the
//   control (check box, radio group and lookup combo write at once on the
//   user's choice); then OnExit runs. A value the field refuses is shown as an
//   error and the focus stays in the control; OnExit does not run. An OnExit
//   that throws also keeps the focus in the control (Abort is silent).
// - Handlers run inside the guard, with the control as sender.
// - Window deactivation and popups are not "leaving" and run nothing; getting
//   the focus back after them is no entry. The first focus of a shown window is.
//
// A record window that must run the focused control's exit handler itself does:
//     auto handler = std::exchange(c->OnExit, nullptr);
//     c->updateRecord();          // throws when the field refuses the value
//     ...take the focus away...   // no handler runs now
//     if (handler) handler(c->widget());
//     c->OnExit = handler;
class DBControl {
public:
    virtual ~DBControl();

    // Binds the control to a field of a query (the query may still be closed).
    void setDataSource(Query *dataSet, const QString &fieldName);
    Query *dataSet() const { return m_link->dataSet(); }
    QString dataField() const { return m_link->fieldName(); }
    Field *field() const { return m_link->field(); }
    DataLink *dataLink() const { return m_link; }

    std::function<void(QWidget *sender)> OnEnter;
    std::function<void(QWidget *sender)> OnExit;
    // The user changed the value: text controls on every edit (the field is
    // written later, on leaving); check box, radio group and lookup combo after
    // the value was written.
    std::function<void(QWidget *sender)> OnChange;

    // The control's own ReadOnly setting (HabilitaControles, view-only windows).
    // effectiveReadOnly(): this flag, a read-only field, or a row that cannot be
    // edited (edits also show it through QLineEdit/QPlainTextEdit::isReadOnly).
    void setReadOnlyFlag(bool on);
    bool readOnlyFlag() const { return m_readOnlyFlag; }
    bool effectiveReadOnly() const { return m_readOnlyFlag || !m_link->canModify(); }

    // The user changed the value and it is not written yet.
    bool hasPendingChange() const { return m_modified; }
    // Writes a pending user change into the field now (a browsing query is put
    // in edit state first). Throws when the field refuses the value. Runs no handler.
    void updateRecord();
    // Shows the field's value again, dropping a pending user change.
    void reset();

    QWidget *widget() const { return m_self; }
    // The data-bound control w is or belongs to (a radio button of a radio
    // group, the inner editor of a control); null when none.
    static DBControl *of(QWidget *w);

protected:
    explicit DBControl(QWidget *self);

    // Shows the field's value (or nothing without a row). Must not run OnChange.
    virtual void loadValue() = 0;
    // Writes the shown value into the field through dataLink().
    virtual void writeValue() = 0;
    virtual void applyReadOnly(bool readOnly) = 0;
    // Selects the contents when the focus is kept after a refused value.
    virtual void selectContents() {}

    void setModified(bool on) { m_modified = on; }
    // A user change: marks it and runs OnChange.
    void userEdited();
    // A user choice in a control that writes at once: writes, then OnChange.
    // When the row cannot take it, the field's value is shown again.
    void userChose();
    bool loading() const { return m_loading > 0; }

    // Called by the control's focus event overrides (after the base handling).
    void focusEntered(QFocusEvent *e);
    void focusLeft(QFocusEvent *e);
    // For composite controls: the focus left the control as a whole / came into it.
    void enteredControl();
    void leftControl();

private:
    void refresh();
    void refreshReadOnly();
    QWidget *m_self;
    DataLink *m_link;
    bool m_readOnlyFlag = false;
    bool m_modified = false;
    bool m_entered = false; // the control holds its window's focus (kept while the window is inactive)
    int m_loading = 0;
    int m_writing = 0;
    friend class DBControlHideWatcher;
};
