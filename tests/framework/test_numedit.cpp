// TNumEdit: the key rules as a table of typed sequences, reading the value,
// drawing without the focus, and the range check on leaving.
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TNumEdit.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Brazilian number format: "," decimal, "." thousands.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        dialogs = &ScriptedDialogs::install();
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window); // takes the focus when the window shows
        edit = new TNumEdit(&window, QStringLiteral("NumEdit1"));
        layout->addWidget(other);
        layout->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        dialogs->verifyAllConsumed();
        QLocale::setDefault(QLocale::c());
    }
    // Types keys into the focused edit; "<" is Backspace.
    void type(const QString &keys)
    {
        for (QChar c : keys) {
            if (c == QLatin1Char('<'))
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClick(edit, c.toLatin1());
        }
    }

    QWidget window;
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    ScriptedDialogs *dialogs = nullptr;
};

struct KeyCase {
    int decimals;
    const char *text;
    int caret; // -1: all the text selected
    const char *keys;
    const char *expected;
    int beeps;
    int caretAfter; // -1: not checked
};

const KeyCase kKeyCases[] = {
    {2, "0,00", -1, "1234", "1234", 0, -1},
    {2, "0,00", -1, "12,5", "12,5", 0, -1},
    {2, "0,00", -1, "12.5", "12,5", 0, -1},           // "." is the decimal separator too
    {2, "0,00", -1, "1a2b", "12", 2, -1},             // letters beep
    {2, "0,00", -1, "1 +", "1", 2, -1},               // so do blanks and other signs
    {0, "0", -1, "12,3", "123", 1, -1},               // no separator without decimals
    {0, "0", -1, "12.3", "123", 1, -1},
    {2, "-15", 0, "3", "-15", 1, 0},                  // nothing in front of the minus
    {2, "-15", 0, "-", "15", 0, 0},                   // except the minus: the sign switches
    {2, "15", 1, "-", "-15", 0, 2},                   // caret stays on the same digit
    {2, "-15", 2, "-", "15", 0, 1},
    {2, "15", 1, "-0", "-105", 0, 3},
    {2, "0,00", 2, "-", "0,00", 0, 2},                // zero stays unsigned
    {2, "12,34", -1, "-5", "-5", 0, -1},              // all selected: "-" replaces the text
    {2, "12,34", 1, ",", "12,34", 0, 3},              // separator present: the caret jumps behind it
    {2, "12,34", 3, "9", "12,93", 0, 4},              // decimals full, caret inside: last one dropped
    {2, "12,34", 5, "5", "12,34", 1, 5},              // decimals full, caret at the end: beep
    {2, "12,34", 5, "<", "12,3", 0, -1},              // backspace still works
    {2, "1,5", 3, "78", "1,57", 1, -1},
    {2, "12345", 2, ",", "12,34", 0, 3},              // cut to Decimals characters behind the caret
    {3, "12345", 1, ",", "1,234", 0, 2},
    {2, "", 0, "-7,25", "-7,25", 0, -1},
    {2, "0,00", -1, ",5", ",5", 0, -1},
};
}

TEST_F(NumEditTest, KeyRules)
{
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(::testing::Message() << "decimals " << c.decimals << ", text \"" << c.text << "\", caret "
                                          << c.caret << ", keys \"" << c.keys << "\"");
        other->setFocus();
        edit->setDecimals(c.decimals);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::fromUtf8(c.text));
        if (c.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        const int beepsBefore = dialogs->beeps();
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(dialogs->beeps() - beepsBefore, c.beeps);
        if (c.caretAfter >= 0)
            EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
    }
}

TEST_F(NumEditTest, ValueFromAndToText)
{
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56}, {"-1.234,56", -1234.56}, {"", 0},  {"abc", 0},  {"12,3,4", 12.34},
        {"-", 0},              {",5", 0.5},             {"7,", 7}, {"-0,00", 0}, {"0012", 12},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TNumEdit::valueOfText(QString::fromUtf8(c.text)), c.value) << c.text;

    edit->setDecimals(3);
    edit->setValue(-1234.5);
    EXPECT_EQ(edit->text(), "-1234,500");
    EXPECT_DOUBLE_EQ(edit->value(), -1234.5);
    edit->setValue(0);
    EXPECT_EQ(edit->text(), "0,000");
    edit->setDecimals(0);
    edit->setValue(2.6);
    EXPECT_EQ(edit->text(), "3");
}

TEST_F(NumEditTest, DrawnWithSeparatorsWithoutTheFocus)
{
    TNumEdit fresh;
    EXPECT_EQ(fresh.decimals(), 2);
    EXPECT_TRUE(fresh.showSeparator());
    EXPECT_EQ(fresh.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(fresh.value(), 0);
    EXPECT_EQ(fresh.text(), "0,00");

    edit->setValue(1234567.891);
    EXPECT_EQ(edit->shownText(), "1.234.567,89");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->shownText(), "1234567,89");
    edit->setShowSeparator(true);
    edit->setDecimals(0);
    EXPECT_EQ(edit->shownText(), "1.234.568");
    edit->setValue(-5);
    EXPECT_EQ(edit->shownText(), "-5");
    edit->setProperty("Value", 12.6);
    EXPECT_EQ(edit->property("Value").toDouble(), 13) << "Decimals 0 rounds what is written";
    // Drawing itself must not fail in either state.
    edit->setEnabled(false);
    EXPECT_FALSE(edit->grab().isNull());
}

TEST_F(NumEditTest, EnteringSelectsAllInFixedNotation)
{
    edit->setValue(1234.5);
    edit->setText("1234,5");
    other->setFocus();
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");

    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1234,50") << "a click that gives the focus selects everything";
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText()) << "a click in a focused edit places the caret";
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus)
{
    edit->setMinValue(1);
    edit->setMaxValue(10);
    int outOfRange = 0, exits = 0;
    edit->OnExit = [&](QWidget *) { ++exits; };

    edit->setFocus(Qt::TabFocusReason);
    type("12");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "12");
    EXPECT_EQ(dialogs->beeps(), 1) << "without a handler it beeps";
    EXPECT_EQ(exits, 0);

    edit->OnOutOfRange = [&](QWidget *sender) {
        EXPECT_EQ(sender, edit);
        ++outOfRange;
    };
    type("0");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange, 1);

    edit->selectAll();
    type("5");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_DOUBLE_EQ(edit->value(), 5);

    // Without a range any value leaves.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    edit->setFocus(Qt::TabFocusReason);
    type("99999");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
}
