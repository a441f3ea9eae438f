#pragma once
#include <QLineEdit>
#include <functional>

// Single-line edit for numbers (not data-bound).
// - Value is read from the text: its digits and its first decimal separator (the
//   locale's), negative when the text begins with "-"; setting Value writes it in
//   fixed notation with Decimals places.
// - Entering it shows the number in fixed notation with all of it selected (also
//   when entered with a click); without the focus it is drawn with thousands
//   separators (ShowSeparator), grey when disabled, placed by Alignment.
// - Keys: "," and "." are the decimal separator; only digits, "-", the separator,
//   backspace and copy/cut/paste are taken, anything else beeps. "-" switches the
//   sign unless all the text is selected. Decimal places are limited to Decimals.
// - Leaving it with a value outside [MinValue, MaxValue] (a range is set when
//   either is not 0) runs OnOutOfRange (or beeps), selects the text and keeps the
//   focus; otherwise OnExit runs.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
public:
    explicit TNumEdit(QWidget *parent = nullptr, const QString &name = {});

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    double value() const { return valueOfText(text()); }
    void setValue(double value);
    double minValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double maxValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }
    bool outOfRange() const;

    std::function<void(QWidget *sender)> OnOutOfRange;
    std::function<void(QWidget *sender)> OnEnter;
    std::function<void(QWidget *sender)> OnExit;

    // The text drawn while the control does not have the focus.
    QString shownText() const;
    // Value of a text by the rule above.
    static double valueOfText(const QString &text);
    static QChar decimalSeparator();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void typeKey(QKeyEvent *e);
    void switchSign();
    void typeSeparator(bool allSelected);
    QString fixed(double v) const;
    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_min = 0, m_max = 0;
    bool m_enteredByClick = false;
    bool m_entered = false; // holds its window's focus (kept while the window is inactive)
};
