#pragma once
#include "DBControl.h"

#include <QLineEdit>
#include <QPointer>

class QAbstractButton;

// Data-bound single-line edit. Shows the field's display text, and its editing
// text while it has the focus and can be edited; writes the typed text into the
// field when the focus leaves it (an empty text writes null), then runs OnExit.
// Read-only when its field is read-only, its row cannot be edited, or
// setReadOnlyFlag(true). F3 clicks the search button a window assigned.
class TDBEdit : public QLineEdit, public DBControl {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr, const QString &name = {});

    // The button that F3 clicks (a field's search button); none by default.
    void setSearchButton(QAbstractButton *button) { m_searchButton = button; }
    QAbstractButton *searchButton() const { return m_searchButton; }

    // Optional edit mask in Qt's input-mask form ("99:99;_"); without one the
    // field's editMask is used when it has one.
    void setEditMask(const QString &mask);
    QString editMask() const { return m_editMask; }

    // A code or quantity entry: without a mask, only what a number of the bound
    // field's type can hold is typed (digits and a sign; separators for decimals).
    void setNumericEntry(bool on);

protected:
    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override;
    void selectContents() override { selectAll(); }

    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void applyMask();
    QPointer<QAbstractButton> m_searchButton;
    QString m_editMask;
    bool m_numericEntry = false;
};
