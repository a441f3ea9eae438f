// Rows read in the server's binary form must give the same values as the text
// form, and bytea must travel both ways as its bytes.
#include "DataFixture.h"
#include "PgTypes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

// Adds a one-value reader to the shared fixture, so that a test can ask for the same expression in
// either result form and compare what comes out.
class BinaryResults : public DataFixture {
protected:
    // Wraps the expression in a select of one row and one column and lets Query decode it. A new
    // Query is made for each call, so the form chosen for one read cannot carry over to the next.
    Value read(const QString &expr, bool binary)
    {
        Query q;
        q.setBinaryResults(binary);
        q.setSqlText(QStringLiteral("select ") + expr + QStringLiteral(" as v"));
        q.open();
        return q.field(0).value();
    }
};

TEST_F(BinaryResults, EveryReadableTypeGivesTheValueOfTheTextForm)
{
    // A moment before 2000-01-01, the day from which PostgreSQL counts binary timestamps: the
    // count is negative and also has a fraction of a second, where a wrong rounding direction
    // would show.
    const QDateTime pouso(QDate(1969, 7, 20), QTime(20, 17, 40, 500));
    // The values sit where decoding tends to break. -9007199254740993 is one past 2^53 and would
    // lose its last digit in a double. Binary numerics come in groups of four decimal digits, so
    // 10000.0001 is the groups 1, 0, 1 with a zero in the middle. A numeric declared without
    // decimals is expected as an integer, one with decimals or with no declared precision as a
    // double, and an infinite timestamp as null.
    const struct {
        const char *expr;
        Value expected;
    } cases[] = {
        {"(-7)::int2", qlonglong(-7)},
        {"123456789::int4", qlonglong(123456789)},
        {"(-9007199254740993)::int8", qlonglong(-9007199254740993LL)},
        {"4000000000::oid", qlonglong(4000000000LL)},
        {"1234.5::numeric(18,5)", 1234.5},
        {"(-0.00012)::numeric(18,5)", -0.00012},
        {"10000.0001::numeric(18,4)", 10000.0001},
        {"0::numeric(18,2)", 0.0},
        {"1234567890::numeric(10)", qlonglong(1234567890)},
        {"(-20000)::numeric(12,0)", qlonglong(-20000)},
        {"98765432109876543210::numeric", 98765432109876543210.0},
        {"0.5::numeric", 0.5},
        {"1.5::float4", 1.5},
        {"(1.0/3.0)::float8", 1.0 / 3.0},
        {"true", true},
        {"false", false},
        {"'1999-01-02'::pg_catalog.date", QDate(1999, 1, 2)},
        {"'1900-03-01'::pg_catalog.date", QDate(1900, 3, 1)},
        {"'2023-12-31 23:59:59'::timestamp(0)", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {"'1969-07-20 20:17:40.5'::timestamp", pouso},
        {"'2024-02-29 13:45:07.123'::timestamptz", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 123))},
        {"'07:08:09.123'::time", QTime(7, 8, 9, 123)},
        {"'ação – coração ü'::varchar(40)", QStringLiteral("ação – coração ü")},
        {"'ab'::char(3)", QStringLiteral("ab ")},
        {"''::text", QString()},
        {"'\\x00ff5c78'::bytea", QByteArray("\x00\xff\\x", 4)},
        {"null::bytea", Value()},
        {"null::int4", Value()},
        {"'infinity'::timestamp", Value()},
    };
    for (const auto &c : cases) {
        const QString expr = QString::fromUtf8(c.expr);
        const Value texto = read(expr, false);
        const Value binario = read(expr, true);
        // Checked against the written value first: comparing only the two forms would let the same
        // mistake in both go by.
        EXPECT_TRUE(pgtypes::equal(binario, c.expected)) << c.expr << ": " << binario.toString().toStdString();
        EXPECT_TRUE(pgtypes::equal(binario, texto)) << c.expr << ": text form gives " << texto.toString().toStdString();
        // The type is compared too, because equal numbers could still arrive as an integer in one
        // form and a double in the other. Cases that expect null are left out of this check.
        if (!pgtypes::isNull(c.expected)) {
            EXPECT_EQ(binario.typeId(), texto.typeId()) << c.expr;
        }
    }
}

TEST_F(BinaryResults, ByteaComesAsItsBytesNotAsHexText)
{
    // Format 1 is binary and 0 is text in libpq. The three bytes 00 ff 41 have length 3 as they
    // are, and 8 as text: the two characters of the prefix plus two hex digits for each byte.
    const struct {
        bool binary;
        int format, length;
    } cases[] = {{true, 1, 3}, {false, 0, 8}}; // text: "\\x00ff41"
    for (const auto &c : cases) {
        Query q;
        q.setBinaryResults(c.binary);
        q.setSqlText(QStringLiteral("select '\\x00ff41'::bytea as b"));
        // execute hands over the raw result, so format and length are seen as the server sent
        // them, before any field is decoded.
        const ResultPtr r = q.execute();
        EXPECT_EQ(PQfformat(r.get(), 0), c.format) << c.binary;
        EXPECT_EQ(PQgetlength(r.get(), 0, 0), c.length) << c.binary;
    }
}

TEST_F(BinaryResults, ATypeNotReadableInBinaryIsRefusedAndTheQueryStaysClosed)
{
    Query q;
    q.setBinaryResults(true);
    // The first column is readable and the second is not, so the message has to name the column at
    // fault and not merely the first one.
    q.setSqlText(QStringLiteral("select 1 as n, interval '1 day' as prazo"));
    try {
        q.open();
        FAIL() << "an interval was read in binary form";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("prazo"))) << e.message().toStdString();
    }
    EXPECT_FALSE(q.active());
    // The same object is used again on purpose: after the refusal a change of form and a new open
    // must be enough.
    q.setBinaryResults(false);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("prazo")).asString(), QStringLiteral("1 day"));
}

TEST_F(BinaryResults, AFiftyMegabyteFileGoesInAndComesBackByteForByte)
{
    run("create table t_arquivo (id int primary key, conteudo bytea)");
    // The buffer starts uninitialized and is filled in 32-bit words. 52428800 bytes divide evenly
    // by 4, so no byte stays unset; a size that is not a multiple of 4 would leave a tail. The
    // fixed seed makes each run use the same bytes.
    QByteArray arquivo(50 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gerador(20261215);
    gerador.fillRange(reinterpret_cast<quint32 *>(arquivo.data()), arquivo.size() / 4);
    // Bytes that an escaped text form would have to treat specially.
    arquivo.replace(0, 6, QByteArray("\0\\x'\n\r", 6));
    // Hashed here and again by the server, which checks the stored bytes without relying on the
    // binary read tested further down.
    const QByteArray md5 = QCryptographicHash::hash(arquivo, QCryptographicHash::Md5).toHex();

    Query ins;
    ins.setSqlText(QStringLiteral("insert into t_arquivo values (1, :conteudo)"));
    ins.paramByName(QStringLiteral("conteudo")).setAsBlob(arquivo);
    ins.execSql();
    EXPECT_EQ(scalar(QStringLiteral("select octet_length(conteudo) from t_arquivo")), Value(qlonglong(arquivo.size())));
    EXPECT_EQ(scalar(QStringLiteral("select md5(conteudo) from t_arquivo")), Value(QString::fromLatin1(md5)));

    Query q;
    q.setBinaryResults(true);
    q.setSqlText(QStringLiteral("select id, conteudo from t_arquivo where id = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    const QByteArray lido = q.fieldByName(QStringLiteral("conteudo")).value().toByteArray();
    ASSERT_EQ(lido.size(), arquivo.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print both fifty-megabyte values
    // on a failure.
    EXPECT_TRUE(lido == arquivo);
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).value(), Value(qlonglong(1)));
}

} // namespace
