#pragma once
#include "DBControl.h"

#include <QPlainTextEdit>

// Data-bound memo. Shows the whole text of the field, however long (never cut);
// writes it when the focus leaves, then runs OnExit. Enter inserts a line break;
// Tab moves to the next control. A maximum length only limits what the user
// types or pastes, never a text that came from the row.
class TDBMemo : public QPlainTextEdit, public DBControl {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr, const QString &name = {});

    void setMaxLength(int length) { m_maxLength = length; } // 0 = no limit
    int maxLength() const { return m_maxLength; }

protected:
    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override;
    void selectContents() override { selectAll(); }

    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    int room() const;
    int m_maxLength = 0;
};
