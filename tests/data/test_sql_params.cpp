#include "SqlParams.h"
#include "DataFixture.h"

namespace {
struct ParseCase {
    const char *sql;
    const char *sent;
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
    ASSERT_EQ(q.params().count(), 2);
    q.paramByName("a").setAsInteger(2);
    q.paramByName("B").setAsInteger(3);
    q.open();
    EXPECT_EQ(q["soma"].asInteger(), 5);
    EXPECT_EQ(q["de_novo"].asInteger(), 2);
    q.close();

    // A marker line replaced by another WHERE keeps the given values.
    q.setSql({"select :a as a, :c as c"});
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
    EXPECT_EQ(q.field(0).asInteger(), 0);
}
}
