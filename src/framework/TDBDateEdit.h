#pragma once
#include "DBControl.h"

#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;

// Data-bound date edit, typed as "dd/mm/yyyy" through a mask; an empty edit is
// null. F4, Alt+Down or the button at its right open a calendar. The typed date
// is written when the focus leaves (a date field gets the date; a date-time field
// gets the date at midnight, so editing drops the time); a text that is no date
// is refused with "'<text>' não é uma data válida" and the focus stays.
class TDBDateEdit : public QLineEdit, public DBControl {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr, const QString &name = {});

    // The typed value: null when empty; throws Exception when it is no valid date.
    QVariant typedValue() const;
    void showCalendar();

protected:
    TDBDateEdit(bool withTime, QWidget *parent, const QString &name);

    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override;
    void selectContents() override { selectAll(); }

    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QString format() const;
    void chooseDate(const QDate &date);
    bool m_withTime;
    QAction *m_calendarAction;
};

// The same with the time: "dd/mm/yyyy hh:mm"; an empty time is midnight.
class TDBDateTimeEdit : public TDBDateEdit {
    Q_OBJECT
public:
    explicit TDBDateTimeEdit(QWidget *parent = nullptr, const QString &name = {});
};
