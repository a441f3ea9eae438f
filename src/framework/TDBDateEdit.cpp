/*
 * Edits a date, or a date with time, as masked text and converts between that text and the field.
 * loadValue formats the field into the mask; typing and the calendar both report through
 * userEdited, and writeValue parses the text with typedValue before choosing the form the field's
 * type needs. m_withTime, fixed at construction, selects mask, format and parsing, so the
 * date-time class adds nothing but that flag.
 */
#include "TDBDateEdit.h"

#include "Errors.h"
#include "Field.h"
#include "Guard.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

TDBDateEdit::TDBDateEdit(QWidget *parent, const QString &name) : TDBDateEdit(false, parent, name) {}

TDBDateEdit::TDBDateEdit(bool withTime, QWidget *parent, const QString &name)
    : QLineEdit(parent), DBControl(this), m_withTime(withTime)
{
    setObjectName(name);
    setInputMask(withTime ? QStringLiteral("99/99/9999 99:99;_") : QStringLiteral("99/99/9999;_"));
    m_calendarAction = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(QStringLiteral("Calendário"));
    connect(m_calendarAction, &QAction::triggered, this, [this] { Guard::run(this, [this] { showCalendar(); }); });
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    // Comes after the calendar action is created, because applyReadOnly uses it. The base
    // constructor cannot reach this override, so the first state is applied here.
    applyReadOnly(effectiveReadOnly());
}

TDBDateTimeEdit::TDBDateTimeEdit(QWidget *parent, const QString &name) : TDBDateEdit(true, parent, name) {}

QString TDBDateEdit::format() const
{
    return m_withTime ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy");
}

void TDBDateEdit::loadValue()
{
    Field *f = field();
    QString text;
    if (f && dataLink()->hasRow() && !f->isNull()) {
        const QVariant v = f->value();
        // A plain date gets " 00:00" in a date-time edit, so the time part of the mask is filled
        // as well.
        if (v.metaType().id() == QMetaType::QDate)
            text = v.toDate().toString(QStringLiteral("dd/MM/yyyy")) + (m_withTime ? QStringLiteral(" 00:00") : QString());
        else
            text = v.toDateTime().toString(format());
    }
    // setText does not emit textEdited, so loading a row is not taken for typing.
    setText(text);
    if (hasFocus())
        selectAll();
}

// Judges emptiness by digits, because an untouched mask still returns its separators ("//"). The
// date is the first 10 characters and the time starts at 11: "05/03/2024 14:30" splits into
// "05/03/2024" and "14:30".
QVariant TDBDateEdit::typedValue() const
{
    const QString t = text();
    bool anyDigit = false;
    for (QChar c : t)
        anyDigit = anyDigit || c.isDigit();
    if (!anyDigit)
        return {};
    const QString datePart = t.left(10);
    const QDate date = QDate::fromString(datePart, QStringLiteral("dd/MM/yyyy"));
    QTime time(0, 0);
    bool ok = date.isValid();
    if (ok && m_withTime) {
        const QString timePart = t.mid(11).trimmed();
        // A lone ":" is an untouched time and leaves midnight; a half-typed one such as "1:" goes
        // to the parser and is refused.
        if (timePart != QStringLiteral(":")) {
            time = QTime::fromString(timePart, QStringLiteral("HH:mm"));
            ok = time.isValid();
        }
    }
    if (!ok)
        throw Exception(QStringLiteral("'%1' não é uma data válida").arg(t.trimmed()));
    if (m_withTime)
        return QDateTime(date, time);
    return date;
}

void TDBDateEdit::writeValue()
{
    // Parsing comes first, so an invalid text throws before anything is written.
    const QVariant v = typedValue();
    Field *f = field();
    // Null takes this path for every field type, so clearing the edit never reaches the text
    // branch below. A date field drops the time: 05/03/2024 14:30 is written as 05/03/2024.
    if (v.isNull() || !f || f->dataType() == FieldType::Date) {
        dataLink()->write(v.isNull() ? QVariant() : QVariant(m_withTime ? v.toDateTime().date() : v.toDate()));
        return;
    }
    if (f->dataType() == FieldType::DateTime) {
        dataLink()->write(m_withTime ? v.toDateTime() : QDateTime(v.toDate(), QTime(0, 0)));
        return;
    }
    dataLink()->writeText(text()); // a text field keeps the typed form
}

void TDBDateEdit::applyReadOnly(bool readOnly)
{
    QLineEdit::setReadOnly(readOnly);
    m_calendarAction->setEnabled(!readOnly);
}

void TDBDateEdit::showCalendar()
{
    // The keyboard can get here while the button is disabled, so read-only is checked again.
    if (effectiveReadOnly())
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    // Closing the popup deletes it, and with it the calendar, the layout and the connections made
    // below.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("CalendarPopup"));
    auto *calendar = new QCalendarWidget(popup);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    QDate current;
    // An unfinished date makes typedValue throw; the calendar then opens on today, as it does for
    // an empty edit.
    try {
        current = typedValue().toDate();
        if (m_withTime)
            current = typedValue().toDateTime().date();
    } catch (const Exception &) {
    }
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    connect(calendar, &QCalendarWidget::activated, popup, [this, popup](const QDate &d) {
        Guard::run(this, [&] { chooseDate(d); });
        popup->close();
    });
    connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate &d) {
        Guard::run(this, [&] { chooseDate(d); });
        popup->close();
    });
    popup->move(mapToGlobal(rect().bottomLeft()));
    popup->show();
    calendar->setFocus();
}

// Replaces the first 10 characters and keeps the rest, so "05/03/2024 14:30" keeps " 14:30".
// setText does not emit textEdited, so the edit is reported by hand.
void TDBDateEdit::chooseDate(const QDate &date)
{
    QString t = date.toString(QStringLiteral("dd/MM/yyyy"));
    if (m_withTime)
        t += text().mid(10);
    setText(t);
    userEdited();
}

void TDBDateEdit::keyPressEvent(QKeyEvent *e)
{
    Guard::run(this, [&] {
        // F4 counts only without modifiers, which leaves combinations such as Alt+F4 to their
        // usual handling.
        const bool open = (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier)
                          || (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier);
        if (open) {
            e->accept();
            showCalendar();
            return;
        }
        QLineEdit::keyPressEvent(e);
    });
}

void TDBDateEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    Guard::run(this, [&] { focusEntered(e); });
}

void TDBDateEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Guard::run(this, [&] { focusLeft(e); });
}
