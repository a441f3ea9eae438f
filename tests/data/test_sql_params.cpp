/*
 * Covers the reading of SQL text on the client side and the parameters of a Query.
 * SqlParams::parse turns :name into the positions $1, $2 that PostgreSQL expects, and
 * SqlWrite::parse splits a write statement into table, assignments and condition. Both are checked
 * by tables of cases, mostly text where a colon, comma or keyword must not be taken for syntax.
 * Between them, QueryParams runs real queries to show how values are bound and kept.
 */
#include "SqlParams.h"
#include "DataFixture.h"

namespace {
struct ParseCase {
    const char *sql;
    const char *sent;
    // Names stand in order of first appearance and keep their first spelling: :a, :B, :A give a
    // and B, and the third reuses $1.
    QStringList names;
};

class SqlParamsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SqlParamsParse, TurnsNamesIntoPositions)
{
    const ParseCase &c = GetParam();
    const SqlParams p = SqlParams::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(p.sql, QString::fromUtf8(c.sent));
    EXPECT_EQ(p.names, c.names);
}

// A colon starts no parameter inside quotes, comments (nested ones too), dollar-quoted text or an
// E string with an escaped quote, nor in a :: cast, := or an array slice such as [1:2].
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParamsParse,
    ::testing::Values(
        ParseCase{"select * from t where a = :a and b = :B or c = :A", "select * from t where a = $1 and b = $2 or c = $1",
                  {"a", "B"}},
        ParseCase{"select ':x', \"a:b\", x::date from t where y=:y", "select ':x', \"a:b\", x::date from t where y=$1", {"y"}},
        ParseCase{"select 'it''s :no' || :yes", "select 'it''s :no' || $1", {"yes"}},
        ParseCase{"select \"q\"\":no\" from t", "select \"q\"\":no\" from t", {}},
        ParseCase{"-- :c\nselect /* :d /* :e */ :f */ :g", "-- :c\nselect /* :d /* :e */ :f */ $1", {"g"}},
        ParseCase{"x := :v", "x := $1", {"v"}},
        ParseCase{"select $$ :p $$, $t$ :q $t$, :r", "select $$ :p $$, $t$ :q $t$, $1", {"r"}},
        ParseCase{"select E'\\' :s', :t", "select E'\\' :s', $1", {"t"}},
        ParseCase{"select :cod_1, :ação from dual", "select $1, $2 from dual", {"cod_1", "ação"}},
        ParseCase{"select a[1:2], :x::int", "select a[1:2], $1::int", {"x"}},
        ParseCase{"select 1 -- fim :z", "select 1 -- fim :z", {}},
        ParseCase{"select f(:1) m from dual where k = :1", "select f($1) m from dual where k = $1", {"1"}}));

class QueryParams : public DataFixture {};

TEST_F(QueryParams, RepeatedNameIsOneValueAndValuesSurviveNewText)
{
    Query q;
    q.setSql({"select :A + :b as soma,", "       :a as de_novo"});
    // :A and :a are one parameter, so setting "a" to 2 feeds both columns: soma is 2 + 3 = 5 and
    // de_novo is 2.
    ASSERT_EQ(q.params().count(), 2);
    q.paramByName("a").setAsInteger(2);
    q.paramByName("B").setAsInteger(3);
    q.open();
    EXPECT_EQ(q["soma"].asInteger(), 5);
    EXPECT_EQ(q["de_novo"].asInteger(), 2);
    q.close();

    // A marker line replaced by another WHERE keeps the given values.
    q.setSql({"select :a as a, :c as c"});
    // The new text still has a, which keeps its 2; c is new and starts null, and b is gone, so
    // asking for it throws.
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_EQ(q.paramByName("A").value().toLongLong(), 2);
    EXPECT_TRUE(q.paramByName("c").isNull());
    EXPECT_THROW(q.paramByName("b"), Exception);
}

TEST_F(QueryParams, ParameterTextNeverBecomesStatement)
{
    run("create table t_param_safe (id int primary key, nome text)");
    run("insert into t_param_safe values (1, 'a')");
    Query q;
    q.setSqlText("select count(*) from t_param_safe where nome = :nome");
    q.paramByName("nome").setAsString("a' or '1'='1");
    q.open();
    // The whole text is compared with nome as one value and matches nothing; pasted into the
    // statement, its or '1'='1' would have counted the row.
    EXPECT_EQ(q.field(0).asInteger(), 0);
}
}

#include "SqlWrite.h"

namespace {
// What the conflict guard reads from a write statement.
struct WriteCase {
    const char *sql;
    SqlWrite::Kind kind;
    const char *table;
    const char *sets; // column=expression[(parameter)] joined by ';'
    // Text after WHERE, without a closing semicolon; empty when the statement has no WHERE.
    const char *condition;
};

class SqlWriteParse : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SqlWriteParse, FindsTableColumnsAndCondition)
{
    const WriteCase &c = GetParam();
    const SqlWrite w = SqlWrite::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.table, QString::fromUtf8(c.table));
    QStringList sets;
    // The parameter is filled only when it is the entire expression: a = :A gives a=:A(A), while
    // coalesce(:x, 0) gives no parenthesized name.
    for (const SqlWrite::Assignment &a : w.sets)
        sets << a.column + '=' + a.expression + (a.parameter.isEmpty() ? QString() : '(' + a.parameter + ')');
    EXPECT_EQ(sets.join(';'), QString::fromUtf8(c.sets));
    EXPECT_EQ(w.condition, QString::fromUtf8(c.condition));
    if (!w.condition.isEmpty()) {
        // The head keeps the WHERE keyword, so a condition can be put straight after it.
        EXPECT_TRUE(w.head.endsWith(QStringLiteral("WHERE"), Qt::CaseInsensitive)) << w.head.toStdString();
    }
}

// Commas and the word where inside parentheses, strings or comments must not split the statement.
// The form (a, b) = (1, 2) yields no assignments but still gives its table and condition, and an
// insert yields its kind alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlWriteParse,
    ::testing::Values(
        WriteCase{"UPDATE t SET a = :A, b = :b\nWHERE id = :OLD_ID;", SqlWrite::Kind::Update, "t", "a=:A(A);b=:b(b)",
                  "id = :OLD_ID"},
        WriteCase{"update /*PRG# 1*/ s.t /* where */ set x = coalesce(:x, 0), y = f(:a, :b) where (k = 1 or k = 2)",
                  SqlWrite::Kind::Update, "s.t", "x=coalesce(:x, 0);y=f(:a, :b)", "(k = 1 or k = 2)"},
        WriteCase{"UPDATE t SET d = CASE WHEN :d = 'a, where' THEN d ELSE :d END, \"Nome\" = :n WHERE k = :old_k",
                  SqlWrite::Kind::Update, "t", "d=CASE WHEN :d = 'a, where' THEN d ELSE :d END;\"Nome\"=:n(n)",
                  "k = :old_k"},
        WriteCase{"DELETE FROM t WHERE k = :old_k", SqlWrite::Kind::Delete, "t", "", "k = :old_k"},
        WriteCase{"update t set (a, b) = (1, 2) where k = 1", SqlWrite::Kind::Update, "t", "", "k = 1"},
        WriteCase{"UPDATE t SET a = 1", SqlWrite::Kind::Update, "t", "a=1", ""},
        WriteCase{"insert into t (a) values (:a)", SqlWrite::Kind::Insert, "", "", ""},
        WriteCase{"/* inserido para permitir alterar */", SqlWrite::Kind::Other, "", "", ""}));
} // namespace
