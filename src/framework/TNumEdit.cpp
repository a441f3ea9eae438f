/*
 * A right-aligned number entry that keeps its value as plain text, with the locale's decimal
 * separator and no grouping. setValue writes that text through fixed, and valueOfText reads such
 * text back into a number. While focused, typeKey filters each key so that the text stays a
 * number; without focus, paintEvent draws shownText instead, which may add group separators
 * without touching the text. Leaving the edit checks the range before OnExit runs, and a refusal
 * by either keeps the focus here.
 */
#include "TNumEdit.h"

#include "Dialogs.h"
#include "FocusKeeper.h"
#include "Guard.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <QStyleOptionFrame>

#include <utility>

TNumEdit::TNumEdit(QWidget *parent, const QString &name) : QLineEdit(parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QChar TNumEdit::decimalSeparator()
{
    const QString dp = QLocale().decimalPoint();
    return dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
}

// Keeps ASCII digits and the first decimal separator and drops the rest, so with ',' as separator
// "-1.234,50" gives -1234.5. The sign counts only as the very first character. Text without digits
// gives 0.
double TNumEdit::valueOfText(const QString &text)
{
    const QChar sep = decimalSeparator();
    QString kept;
    bool hasSeparator = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            kept += c;
        else if (c == sep && !hasSeparator) {
            kept += QLatin1Char('.');
            hasSeparator = true;
        }
    }
    if (kept.isEmpty() || kept == QLatin1String("."))
        kept = QStringLiteral("0");
    // The leading zero turns a bare fraction such as ".5" into "0.5".
    const double v = QString(kept).prepend(QLatin1Char('0')).toDouble();
    // More digits than a double holds read as infinity: no number, like other text that is none.
    if (v == 0 || !std::isfinite(v))
        return 0;
    return text.startsWith(QLatin1Char('-')) ? -v : v;
}

QString TNumEdit::fixed(double v) const
{
    if (v == 0)
        v = 0; // no "-0"
    QString s = QString::number(v, 'f', m_decimals);
    // QString::number writes '.' in every locale, so it is swapped for the separator that
    // valueOfText looks for.
    return s.replace(QLatin1Char('.'), decimalSeparator());
}

void TNumEdit::setValue(double value)
{
    setText(fixed(value));
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = qMax(0, decimals);
    // Rewrites the text at the new precision: 1.26 becomes 1.3 with one decimal.
    setValue(value());
}

void TNumEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

bool TNumEdit::outOfRange() const
{
    // Two zero limits mean no range at all. Otherwise both limits are allowed values: with 0 and
    // 100, 100 passes and 100.5 does not.
    if (m_min == 0 && m_max == 0)
        return false;
    const double v = value();
    return v > m_max || v < m_min;
}

QString TNumEdit::shownText() const
{
    double v = value();
    if (v == 0)
        v = 0;
    if (!m_showSeparator)
        return fixed(v);
    QLocale locale;
    // Grouping is forced on in this copy even if the default locale leaves it out, so 1234.5 can
    // show as "1.234,50".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', m_decimals);
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    Guard::run(this, [&] { typeKey(e); });
}

// The key rules. Keys without a character (arrows, Delete, function keys) and the
// keys that windows handle (Enter, Esc, Tab) keep their ordinary meaning.
void TNumEdit::typeKey(QKeyEvent *e)
{
    const QString t = e->text();
    const int key = e->key();
    // Backspace, Enter, Esc, Tab and the clipboard shortcuts may carry a control character as
    // text, so they are named here; the filter below would reject them.
    const bool passOn = t.isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter
                        || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab
                        || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)
                        || e->matches(QKeySequence::Paste);
    if (passOn) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    const QChar sep = decimalSeparator();
    QChar c = t.at(0);
    // Both ',' and '.' stand for the locale's separator, so the keypad's decimal key works in
    // either layout.
    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        c = sep;
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digit && c != QLatin1Char('-') && c != sep) {
        Dialogs::instance().beep();
        return;
    }
    if (c == sep && m_decimals == 0) {
        Dialogs::instance().beep();
        return;
    }
    const QString current = text();
    const int caret = cursorPosition();
    const bool selected = hasSelectedText();
    // An empty text counts as fully selected, because in both cases the typed character starts a
    // new number.
    const bool allSelected = current.isEmpty() || (selected && selectedText().length() == current.length());
    // Nothing but another "-" may be typed in front of the sign; a digit there would give "5-12".
    if (c != QLatin1Char('-') && current.startsWith(QLatin1Char('-')) && caret == 0 && !selected) {
        Dialogs::instance().beep();
        return;
    }
    if (c == QLatin1Char('-')) {
        if (allSelected)
            insert(QStringLiteral("-"));
        else
            switchSign();
        return;
    }
    if (c == sep) {
        typeSeparator(allSelected);
        return;
    }
    const int at = current.indexOf(sep);
    // Once the decimals are full, a digit typed among them pushes the last one out: with 2
    // decimals and the caret after the 3 in "12,34", typing 5 gives "12,35". At the very end there
    // is nothing to push out, so it beeps. A selection is exempt, since the digit replaces it.
    if (at >= 0 && caret > at && !selected && current.length() - at - 1 >= m_decimals) {
        if (caret == current.length()) {
            Dialogs::instance().beep();
            return;
        }
        setText(current.left(current.length() - 1));
        setCursorPosition(caret);
    }
    insert(QString(c));
}

// Adds or removes the leading "-" and keeps the caret on the same digit; zero
// stays unsigned.
void TNumEdit::switchSign()
{
    const QString current = text();
    const int caret = cursorPosition();
    if (current.startsWith(QLatin1Char('-'))) {
        // setText moves the caret to the end, so it is put back one place to the left: "-12" with
        // the caret at 2 becomes "12" with the caret at 1.
        setText(current.mid(1));
        setCursorPosition(qMax(0, caret - 1));
    } else if (value() != 0) {
        setText(QLatin1Char('-') + current);
        setCursorPosition(caret + 1);
    }
}

// With a separator already typed the caret only jumps behind it; otherwise the
// text is first cut to Decimals characters behind the caret.
void TNumEdit::typeSeparator(bool allSelected)
{
    const QChar sep = decimalSeparator();
    if (allSelected) {
        insert(QString(sep));
        return;
    }
    QString current = text();
    int caret = cursorPosition();
    const int at = current.indexOf(sep);
    if (at >= 0) {
        setCursorPosition(at + 1);
        return;
    }
    if (hasSelectedText()) {
        // The selection is taken out first, as if the separator had replaced it, and the caret
        // moves to where it began.
        caret = selectionStart();
        current.remove(caret, selectedText().length());
    }
    // With 2 decimals and the caret at 2 in "12345", the text is cut to "1234" and becomes
    // "12,34".
    setText(current.left(caret + m_decimals));
    setCursorPosition(caret);
    insert(QString(sep));
}

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    Guard::run(this, [&] {
        if (FocusKeeper::active())
            return;
        // Coming back to the window counts as an entry only if the edit was not already entered,
        // so switching windows does not run OnEnter again or lose the caret.
        const bool entry =
            FocusKeeper::isMove(e->reason()) || (e->reason() == Qt::ActiveWindowFocusReason && !m_entered);
        if (entry) {
            m_entered = true;
            setText(fixed(value()));
            selectAll();
            // Read by the mousePressEvent that follows a focus gained by click.
            m_enteredByClick = e->reason() == Qt::MouseFocusReason;
            if (OnEnter)
                OnEnter(this);
        }
    });
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Guard::run(this, [&] {
        if (FocusKeeper::active() || !FocusKeeper::isMove(e->reason()))
            return;
        // Cleared on a real departure and set again when the range check holds the user here,
        // because the edit then was never left.
        m_entered = false;
        if (outOfRange()) {
            m_entered = true;
            selectAll();
            FocusKeeper::keep(this);
            if (OnOutOfRange)
                OnOutOfRange(this);
            else
                Dialogs::instance().beep();
            return;
        }
        if (OnExit) {
            // An exception from OnExit vetoes the departure: the focus is kept, and the exception
            // goes on to Guard::run.
            try {
                OnExit(this);
            } catch (...) {
                FocusKeeper::keep(this);
                throw;
            }
        }
    });
    // The unfocused look is drawn differently, so the edit must be repainted.
    update();
}

void TNumEdit::hideEvent(QHideEvent *e)
{
    // A hidden edit is no longer entered, so the next window activation that focuses it counts as
    // a new entry.
    m_entered = false;
    QLineEdit::hideEvent(e);
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    // The click that gave the focus would place the caret: select all again.
    QLineEdit::mousePressEvent(e);
    // The flag is cleared by this one press, so the next click places the caret normally.
    if (std::exchange(m_enteredByClick, false))
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    // The focused edit needs the ordinary painting for its caret and selection.
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    // The active colour group is used whether or not the window is active, so figures do not
    // change colour when it loses activation.
    p.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::Text) : QColor(Qt::gray));
    // visualAlignment turns the logical alignment into left or right for the layout direction.
    p.drawText(r, int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::AlignVCenter, shownText());
}
