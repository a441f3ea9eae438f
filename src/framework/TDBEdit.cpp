/*
 * Connects a line edit to a field through text: loadValue shows the field and writeValue sends the
 * typed text back. Before each load applyMask adapts the input mask and validator to the bound
 * field, so both follow a change of field, mask or numeric mode.
 */
#include "TDBEdit.h"

#include "Field.h"
#include "Guard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

TDBEdit::TDBEdit(QWidget *parent, const QString &name) : QLineEdit(parent), DBControl(this)
{
    setObjectName(name);
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    applyReadOnly(effectiveReadOnly());
}

void TDBEdit::setEditMask(const QString &mask)
{
    m_editMask = mask;
    reset();
}

void TDBEdit::setNumericEntry(bool on)
{
    m_numericEntry = on;
    reset();
}

// The edit's own mask wins over the field's. Any mask switches the numeric validator off, since
// the mask already rules what can be typed.
void TDBEdit::applyMask()
{
    QString mask = m_editMask;
    Field *f = field();
    if (mask.isEmpty() && f)
        mask = f->editMask;
    if (inputMask() != mask)
        setInputMask(mask);
    const bool numero = m_numericEntry && mask.isEmpty() && f && f->isNumeric();
    if (!numero) {
        if (validator())
            setValidator(nullptr);
        return;
    }
    // Letters never reach the field: an integer takes digits, a decimal its separators too.
    const QString padrao = f->dataType() == FieldType::Integer ? QStringLiteral("[-+]?[0-9]*")
                                                                : QStringLiteral("[-+]?[0-9.]*,?[0-9]*");
    // The validator is replaced only when the pattern changes. The decimal pattern takes
    // "1.234,50" but not a second comma, as in "1,2,3".
    auto *atual = qobject_cast<const QRegularExpressionValidator *>(validator());
    if (!atual || atual->regularExpression().pattern() != padrao)
        setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), this));
}

void TDBEdit::loadValue()
{
    // The mask goes first, because the text set next is fitted to it.
    applyMask();
    const bool editing = hasFocus() && !effectiveReadOnly();
    setText(editing ? dataLink()->editText() : dataLink()->displayText());
    if (hasFocus())
        selectAll();
    else
        setCursorPosition(0); // a text longer than the field shows its beginning
}

void TDBEdit::writeValue()
{
    dataLink()->writeText(text());
}

void TDBEdit::applyReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
}

void TDBEdit::keyPressEvent(QKeyEvent *e)
{
    Guard::run(this, [&] {
        // m_searchButton is a QPointer and turns null when the button is destroyed, so F3 then
        // acts as an ordinary key.
        if (e->key() == Qt::Key_F3 && e->modifiers() == Qt::NoModifier && m_searchButton) {
            e->accept();
            m_searchButton->click();
            return;
        }
        QLineEdit::keyPressEvent(e);
    });
}

void TDBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    Guard::run(this, [&] { focusEntered(e); });
}

void TDBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Guard::run(this, [&] { focusLeft(e); });
}
