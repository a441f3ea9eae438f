/*
 * Edits a field's text in a multi-line box. Loading and writing pass the text unshortened; the
 * length limit acts on the way in, where keyPressEvent and insertFromMimeData both ask room() how
 * much still fits.
 */
#include "TDBMemo.h"

#include "Guard.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <climits>

TDBMemo::TDBMemo(QWidget *parent, const QString &name) : QPlainTextEdit(parent), DBControl(this)
{
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { userEdited(); });
    applyReadOnly(effectiveReadOnly());
}

void TDBMemo::loadValue()
{
    setPlainText(dataLink()->editText());
}

void TDBMemo::writeValue()
{
    dataLink()->writeText(toPlainText());
}

void TDBMemo::applyReadOnly(bool readOnly)
{
    QPlainTextEdit::setReadOnly(readOnly);
}

// Characters the user may still add (selected text is replaced, so it counts as room).
int TDBMemo::room() const
{
    if (m_maxLength <= 0)
        return INT_MAX;
    // With a limit of 10, 8 characters present and 3 of them selected, 5 may be added.
    const int length = toPlainText().length() - textCursor().selectedText().length();
    // A loaded text may exceed the limit: 12 characters against 10 would give -2, and left() with
    // a negative count returns the whole paste.
    return qMax(0, m_maxLength - length);
}

void TDBMemo::keyPressEvent(QKeyEvent *e)
{
    Guard::run(this, [&] {
        const QString t = e->text();
        // Enter is named because its text is a control character, yet it adds a line break.
        // Backspace is not printable and passes.
        const bool adds = !t.isEmpty() && (t.at(0).isPrint() || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
        if (adds && !effectiveReadOnly() && room() < 1) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    });
}

void TDBMemo::insertFromMimeData(const QMimeData *source)
{
    if (m_maxLength <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(source->text().left(room()));
}

void TDBMemo::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    Guard::run(this, [&] { focusEntered(e); });
}

void TDBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    Guard::run(this, [&] { focusLeft(e); });
}
