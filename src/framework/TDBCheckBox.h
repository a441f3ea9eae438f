#pragma once
#include "DBControl.h"

#include <QCheckBox>

// Data-bound check box. Checked when the field holds ValueChecked, unchecked when
// it holds ValueUnchecked or is null; any other value shows the partial state.
// Either value may list alternatives separated by ';' ("S;s"); the first one is
// the one written. Values are compared without regard to case. A boolean field
// uses true/false. A click writes the value at once, then OnChange runs.
class TDBCheckBox : public QCheckBox, public DBControl {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr, const QString &name = {});

    void setValueChecked(const QString &v);
    void setValueUnchecked(const QString &v);
    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }

protected:
    void loadValue() override;
    void writeValue() override;
    void applyReadOnly(bool readOnly) override { m_readOnly = readOnly; }

    void nextCheckState() override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    static bool matches(const QString &list, const QString &value);
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
};
