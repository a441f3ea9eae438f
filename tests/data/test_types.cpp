/*
 * Follows values between Qt types and PostgreSQL columns: written as parameters, read back as
 * fields, and checked for type, size and equality. SetUp rebuilds t_types with one column per kind
 * of storage, so each test starts from an empty table. Later tests leave that table for literal
 * selects, to see how a type is settled without a column, how fields are looked up by name, and
 * how a large result is sorted.
 */
#include "DataFixture.h"

namespace {
class Types : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        run("drop table if exists t_types");
        // d names the built-in date by its schema, while odate uses the bare name; the tests
        // expect Date from the first and DateTime from the second, so the bare name must resolve
        // to a type that carries a time.
        run("create table t_types (id int primary key, txt varchar(40), fixo char(3), memo text, "
            "num numeric(12,2), whole numeric(10), big bigint, flt float8, ts timestamp, ts0 timestamp(0), "
            "tstz timestamptz, d pg_catalog.date, odate date, tm time, b bytea, flag bool)");
    }
};

TEST_F(Types, ValuesRoundTripThroughParametersAndFields)
{
    // The length is given because the bytes include zeros, at which a plain C string would end.
    const QByteArray blob("a\0b\xff\x00z\\x", 8);
    const QDateTime ts(QDate(2024, 2, 29), QTime(13, 45, 7, 123));
    Query ins;
    // :d appears twice, so one Date value fills both d and odate.
    ins.setSqlText("insert into t_types values (:id, :txt, :fixo, :memo, :num, :whole, :big, :flt, :ts, :ts0, :tstz, "
                   ":d, :d, :tm, :b, :flag)");
    ins.paramByName("id").setAsInteger(1);
    ins.paramByName("txt").setAsString(QStringLiteral("ação – coração ü"));
    ins.paramByName("fixo").setAsString("ab");
    ins.paramByName("memo").setAsString(QStringLiteral("linha 1\nlinha 2 'aspas' \"duplas\""));
    ins.paramByName("num").setAsFloat(0.1);
    ins.paramByName("whole").setAsFloat(1234567890);
    // This is 2^53 + 1, the first whole number a double cannot hold; any detour through floating
    // point would bring it back as ...992.
    ins.paramByName("big").setAsInteger(9007199254740993LL);
    ins.paramByName("flt").setAsFloat(1.0 / 3.0);
    ins.paramByName("ts").setAsDateTime(ts);
    ins.paramByName("ts0").setAsDateTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    ins.paramByName("tstz").setAsDateTime(ts);
    ins.paramByName("d").setAsDate(QDate(1999, 1, 2));
    ins.paramByName("tm").setValue(QTime(7, 8, 9));
    ins.paramByName("b").setAsBlob(blob);
    ins.paramByName("flag").setValue(true);
    ins.execSql();
    EXPECT_EQ(ins.rowsAffected(), 1);
    ins.paramByName("id").setAsInteger(2);
    // The second row reuses the statement with every parameter but the key cleared, which gives a
    // row of nulls.
    for (Param &p : ins.params())
        if (p.name() != "id")
            p.clear();
    ins.execSql();

    Query q;
    q.setSqlText("select * from t_types order by id");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q["txt"].value(), QStringLiteral("ação – coração ü"));
    // char(3) pads the two letters with a blank, and the field does not trim it.
    EXPECT_EQ(q["fixo"].value(), QStringLiteral("ab "));
    EXPECT_EQ(q["memo"].asString(), QStringLiteral("linha 1\nlinha 2 'aspas' \"duplas\""));
    EXPECT_EQ(q["num"].value(), Value(0.1));
    // numeric(10) has no decimals, so it comes back as an integer although it was set as a float.
    EXPECT_EQ(q["whole"].value(), Value(qlonglong(1234567890)));
    EXPECT_EQ(q["big"].value(), Value(qlonglong(9007199254740993LL)));
    EXPECT_EQ(q["flt"].value(), Value(1.0 / 3.0));
    EXPECT_EQ(q["ts"].value(), Value(ts));
    EXPECT_EQ(q["ts0"].asDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(q["tstz"].value(), Value(ts));
    EXPECT_EQ(q["d"].value(), Value(QDate(1999, 1, 2)));
    EXPECT_EQ(q["odate"].value(), Value(QDate(1999, 1, 2).startOfDay())) << "an Oracle DATE keeps its time";
    EXPECT_EQ(q["tm"].value(), Value(QTime(7, 8, 9)));
    EXPECT_EQ(q["b"].value().toByteArray(), blob);
    EXPECT_EQ(q["flag"].value(), Value(true));
    // Asking the server for the text shows the digits actually stored, free of any conversion on
    // the way back.
    EXPECT_EQ(scalar("select num::text from t_types where id = 1").toString(), "0.10");

    q.next();
    // Column 0 is the key and is not null; cellIsNull counts rows from 0, so 1 is this second
    // record.
    for (int c = 1; c < q.fieldCount(); ++c) {
        EXPECT_TRUE(q.field(c).isNull()) << q.field(c).fieldName().toStdString();
        EXPECT_TRUE(q.cellIsNull(1, c));
    }
    // Typed getters turn null into zero or empty text instead of throwing, so isNull() is what
    // tells the difference.
    EXPECT_EQ(q["num"].asFloat(), 0.0);
    EXPECT_EQ(q["txt"].asString(), QString());
}

TEST_F(Types, FieldTypesAndSizesComeFromTheColumns)
{
    Query q;
    q.setSqlText("select * from t_types");
    q.open();
    struct Expect {
        const char *name;
        FieldType type;
        // Declared length for varchar and char, number of decimals for numeric, and 0 where the
        // column sets neither.
        int size;
    };
    const Expect expected[] = {{"id", FieldType::Integer, 0},     {"txt", FieldType::String, 40},
                               {"fixo", FieldType::String, 3},    {"memo", FieldType::String, 0},
                               {"num", FieldType::Float, 2},      {"whole", FieldType::Integer, 0},
                               {"big", FieldType::Integer, 0},    {"flt", FieldType::Float, 0},
                               {"ts", FieldType::DateTime, 0},    {"tstz", FieldType::DateTime, 0},
                               {"d", FieldType::Date, 0},         {"odate", FieldType::DateTime, 0},
                               {"tm", FieldType::Time, 0},
                               {"b", FieldType::Blob, 0},         {"flag", FieldType::Boolean, 0}};
    // The table has no rows here, so type and size must come from the column descriptions alone.
    for (const Expect &e : expected) {
        const Field &f = q[e.name];
        EXPECT_EQ(f.dataType(), e.type) << e.name;
        EXPECT_EQ(f.size(), e.size) << e.name;
    }
}

// `select :x` has no context: the value's own type decides what comes back.
TEST_F(Types, UntypedContextKeepsTheValueType)
{
    const QByteArray blob("\0\x01\x02", 3);
    const QDateTime ts(QDate(2020, 5, 6), QTime(7, 8, 9));
    const Value values[] = {Value(qlonglong(42)), Value(2.5),   Value(QDate(2021, 3, 4)), Value(ts),
                            Value(true),          Value(QStringLiteral("ação")), Value(blob), Value()};
    for (const Value &v : values) {
        Query q;
        q.setSqlText("select :x as x");
        q.paramByName("x").setValue(v);
        q.open();
        EXPECT_EQ(q["x"].value(), v) << v.typeName();
    }
    Query sum;
    sum.setSqlText("select :a + :b as soma");
    // An integer and a float meet in one expression: 2 + 0.5 must give 2.5, not a sum rounded to
    // the integer's type.
    sum.paramByName("a").setAsInteger(2);
    sum.paramByName("b").setAsFloat(0.5);
    sum.open();
    EXPECT_EQ(sum["soma"].value(), Value(2.5));
}

// Where the statement fixes the type, an integer still finds a text key, and
// inside a transaction the trial of types leaves the transaction usable.
TEST_F(Types, ContextDecidesTheTypeOfTypedParameters)
{
    run("insert into t_types (id, txt, num) values (5, '5', 7.25)");
    db->startTransaction();
    Query q;
    q.setSqlText("select id from t_types where txt = :n and num = :v and id = :id");
    // The types are crossed deliberately: an integer meets the varchar column and a string meets
    // the integer key, and the row must still be found.
    q.paramByName("n").setAsInteger(5);
    q.paramByName("v").setAsFloat(7.25);
    q.paramByName("id").setAsString("5");
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, so this count succeeds only if the trial left no such error behind.
    EXPECT_EQ(scalar("select count(*) from t_types").toLongLong(), 1);
    db->rollback();
}

TEST_F(Types, FieldsAreFoundWithoutRegardToCase)
{
    Query q(nullptr, "Q_Campos");
    q.setSqlText("select 1 as \"MixedCase\", 2 as lower_one, 3 as UPPER_UNQUOTED");
    q.open();
    EXPECT_EQ(q.field(0).fieldName(), "MixedCase");
    // The server folds an unquoted alias to lower case, while the quoted one above keeps its
    // capitals.
    EXPECT_EQ(q.field(2).fieldName(), "upper_unquoted");
    EXPECT_EQ(q["mixedcase"].asInteger(), 1);
    EXPECT_EQ(q.fieldByName("LOWER_ONE").asInteger(), 2);
    EXPECT_EQ(q["Upper_Unquoted"].asInteger(), 3);
    // findField answers a missing name with a null pointer; fieldByName throws instead, naming
    // both the field and the query.
    EXPECT_EQ(q.findField("nada"), nullptr);

    // Settings a window gives its fields survive reopening.
    q["mixedcase"].setDisplayLabel("Misto");
    // The mask is set before the close and read after the second open, where the value 2 must
    // still show as 002.
    q["LOWER_ONE"].displayFormat = "000";
    q.close();
    q.open();
    EXPECT_EQ(q["MixedCase"].displayLabel(), "Misto");
    EXPECT_EQ(q["lower_one"].displayText(), "002");
    try {
        q.fieldByName("NADA");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("NADA"));
        EXPECT_TRUE(e.message().contains("Q_Campos"));
    }
}

TEST_F(Types, BigResultIsReadOnDemandAndSorts)
{
    Query q;
    q.setSqlText("select g as id, 'nome ' || (g % 97) as nome, (g * 1.5)::numeric(12,2) as valor "
                 "from generate_series(1, 20000) g");
    q.open();
    ASSERT_EQ(q.recordCount(), 20000);
    // cell() counts from 0: row 19999 holds id 20000, and row 9 is g = 10, whose valor is 10 * 1.5
    // = 15.
    EXPECT_EQ(q.cell(19999, 0), Value(qlonglong(20000)));
    EXPECT_EQ(q.cell(9, 2), Value(15.0));
    q.setRecNo(100);
    // Sorts by column 2, valor, descending. It grows with id, so 19900 rows come ahead of id 100,
    // and the record that was number 100 becomes number 19901.
    q.sortBy(2, false);
    EXPECT_EQ(q.cell(0, 0), Value(qlonglong(20000)));
    EXPECT_EQ(q["id"].asInteger(), 100); // the current row stays the same record
    EXPECT_EQ(q.recNo(), 19901);
    q.sortBy(1, true);
    // g % 97 leaves only 97 different names over 20000 rows, so neighbours are often equal and the
    // check allows ties. The order is that of text, not of the numbers within it.
    for (int r = 1; r < q.recordCount(); ++r)
        ASSERT_LE(q.cell(r - 1, 1).toString(), q.cell(r, 1).toString());
}
}
