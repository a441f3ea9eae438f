#pragma once
#include "DBControl.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// Data-bound radio group: a titled box of radio buttons, one per item. Item i
// stands for Values[i] (the item's caption when Values has no entry for it). The
// button whose value equals the field is checked; none when no value matches.
// A click writes the value at once, then OnChange runs; OnExit runs when the
// focus leaves the group as a whole.
class TDBRadioGroup : public QGroupBox, public DBControl {
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr, const QString &name = {});

    void setItems(const QStringList &captions);
    void setValues(const QStringList &values);
    QStringList items() const { return m_items; }
    QStringList values() const { return m_values; }
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // The checked item (-1 when none) and its value (empty when none).
    int itemIndex() const;
    QString value() const;
    QRadioButton *button(int index) const;

protected:
    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool) override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString valueOf(int index) const;
    void rebuild();
    QStringList m_items, m_values;
    int m_columns = 1;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    QList<QRadioButton *> m_buttons;
    bool m_movingInside = false;
};
