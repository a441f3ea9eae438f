/*
 * Checks both directions between typed values and the text a user reads or types.
 * Field::formatValue is driven by a table of cases through one parameterized test, and
 * fieldformat::parse by a single test that takes accepted inputs first and refused ones after.
 * Masks are written with a comma for thousands and a dot for decimals, while the expected text
 * follows Brazilian use: 1234.5 under #,##0.00 reads 1.234,50.
 */
#include "FieldFormat.h"
#include "Errors.h"
#include "Field.h"

#include <gtest/gtest.h>

namespace {
struct FormatCase {
    // A default-constructed Value is null, and the last case expects it to show as empty text even
    // under a numeric mask.
    Value value;
    FieldType type;
    // An empty mask asks for the default text of the type; a DateTime at exactly midnight then
    // shows its date alone.
    const char *format;
    const char *text;
};

class FieldFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FieldFormatting, ShowsValuesTheWayUsersRead)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(Field::formatValue(c.value, c.type, QString::fromUtf8(c.format)), QString::fromUtf8(c.text));
}

// Month 3 and minute 7 differ on purpose of the masks: mm gives 03 in dd/mm/yyyy but 07 right
// after hh.
const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));

// Semicolons split a mask into sections: -3.0 takes the second, whose parentheses replace the
// minus sign, and 0.0 takes the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldFormatting,
    ::testing::Values(FormatCase{1234.5, FieldType::Float, "#,##0.00", "1.234,50"},
                      FormatCase{-1234567.555, FieldType::Float, "#,##0.00", "-1.234.567,56"},
                      FormatCase{0.5, FieldType::Float, "#,##0.00", "0,50"},
                      FormatCase{-3.0, FieldType::Float, "#,##0.00;(#,##0.00)", "(3,00)"},
                      FormatCase{0.0, FieldType::Float, "#,##0.00;-#,##0.00;Zero", "Zero"},
                      FormatCase{qlonglong(7), FieldType::Integer, "000", "007"},
                      FormatCase{2.5, FieldType::Float, "0.### 'kg'", "2,5 kg"},
                      FormatCase{12.0, FieldType::Float, "R$ #,##0.00", "R$ 12,00"},
                      FormatCase{when, FieldType::DateTime, "dd/mm/yyyy hh:nn", "05/03/2024 14:07"},
                      FormatCase{when, FieldType::DateTime, "hh:mm:ss", "14:07:09"},
                      FormatCase{QDate(2024, 3, 5), FieldType::Date, "dd 'de' mmmm 'de' yyyy", "05 de março de 2024"},
                      FormatCase{when, FieldType::DateTime, "", "05/03/2024 14:07:09"},
                      FormatCase{QDateTime(QDate(2024, 3, 5), QTime(0, 0)), FieldType::DateTime, "", "05/03/2024"},
                      FormatCase{12.5, FieldType::Float, "", "12,5"},
                      FormatCase{Value(), FieldType::Float, "#,##0.00", ""}));

TEST(FieldText, UserTextBecomesTheFieldsType)
{
    using fieldformat::parse;
    EXPECT_EQ(parse("12,5", FieldType::Float, "F"), Value(12.5));
    EXPECT_EQ(parse("1.234,56", FieldType::Float, "F"), Value(1234.56));
    // With no comma present the dot is the decimal point, so this is not 325.
    EXPECT_EQ(parse("3.25", FieldType::Float, "F"), Value(3.25));
    EXPECT_EQ(parse(" 42 ", FieldType::Integer, "F"), Value(qlonglong(42)));
    EXPECT_EQ(parse("05/03/2024", FieldType::Date, "F"), Value(QDate(2024, 3, 5)));
    EXPECT_EQ(parse("05/03/2024 08:30", FieldType::DateTime, "F"), Value(QDateTime(QDate(2024, 3, 5), QTime(8, 30))));
    EXPECT_EQ(parse("S", FieldType::Boolean, "F"), Value(true));
    // Blank text means null, neither zero nor an error.
    EXPECT_TRUE(parse("  ", FieldType::Integer, "F").isNull());
    const std::pair<const char *, FieldType> bad[] = {{"abc", FieldType::Integer}, {"1,2,3", FieldType::Float},
                                                      {"31/02/2024", FieldType::Date}, {"talvez", FieldType::Boolean}};
    for (const auto &[text, type] : bad) {
        try {
            parse(text, type, "VALOR");
            // ADD_FAILURE records the miss and lets the loop reach the remaining inputs.
            ADD_FAILURE() << text;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(text) && e.message().contains("VALOR")) << e.message().toStdString();
        }
    }
}
}
