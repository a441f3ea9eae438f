/*
 * Checks how edits held in a query's cache reach the database through the statements of an
 * UpdateSQL object. Posting changes only the cache; applyUpdates sends the statements, and
 * commitUpdates then makes the new values the old ones. The save helpers therefore keep one order:
 * start a transaction, apply, commit, and only then commitUpdates, so that a failure leaves the
 * edits pending. The first fixture works with one query on one connection. The second gives two
 * users a connection each and checks that a save based on outdated values is refused.
 */
#include "DataFixture.h"
#include "UpdateSQL.h"

#include <functional>
#include <vector>

namespace {
// One query over a table of three rows, open from the start with its cursor on key 1. The tests
// compare what the cache shows with what the table stores.
class CachedUpdates : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // The table outlives the test that made it, since the tests share one database, so each
        // one starts by replacing it.
        run("drop table if exists t_item");
        run("create table t_item (id int primary key, nome varchar(30) not null, qtd numeric(10,2), obs text)");
        run("insert into t_item values (1, 'um', 1), (2, 'dois', 2), (3, 'três', 3)");
        upd = new UpdateSQL(&q);
        upd->setObjectName("U_Item");
        // Parameters are matched to fields by name without regard to case. SEM_CAMPO matches no
        // field of the select, and the row is then inserted with a null obs.
        upd->insertSql = {"insert into t_item (id, nome, qtd, obs)", "values (:ID, :NOME, :QTD, :SEM_CAMPO)"};
        // The key itself can be edited, so the row is looked up by the value it was read with:
        // changing 1 to 10 must send "set id = 10 where id = 1".
        upd->modifySql = {"update t_item set id = :ID, nome = :Nome, qtd = :qtd", "where id = :OLD_ID"};
        upd->deleteSql = {"delete from t_item where id = :old_id"};
        q.setObjectName("Q_Item");
        q.setSqlText("select id, nome, qtd from t_item order by id");
        q.setUpdateObject(upd);
        q.open();
    }
    // Reads the table through a separate query, so edits still in the cache of q do not appear
    // here.
    QString stored() { return scalar("select string_agg(id || '=' || nome, ',' order by id) from t_item").toString(); }
    // Lists the rows as the cache has them: posted edits are included and removed rows are not.
    QString shown()
    {
        QStringList rows;
        for (int r = 0; r < q.recordCount(); ++r)
            rows << q.cell(r, 0).toString() + '=' + q.cell(r, 1).toString();
        return rows.join(',');
    }
    void save()
    {
        // The transaction makes the statements of one save succeed or fail together.
        db->startTransaction();
        try {
            q.applyUpdates();
            db->commit();
        } catch (...) {
            // Rolled back before the error goes on to the test, so the connection can be used
            // again at once for reading what is stored.
            db->rollback();
            throw;
        }
        // Reached only after a successful commit. Done earlier, a failed commit would leave the
        // cache claiming that its changes were saved.
        q.commitUpdates();
    }
    // Changes key 1 -> 10, deletes 2 and appends 4.
    void changeThree()
    {
        // Relies on the cursor being on key 1, where open leaves it; next then moves to key 2.
        q.edit();
        q["ID"].setAsInteger(10);
        q["nome"].setAsString("dez");
        q.post();
        q.next();
        q.remove();
        q.append();
        q["id"].setAsInteger(4);
        q["nome"].setAsString("quatro");
        q.post();
    }
    Query q;
    UpdateSQL *upd = nullptr;
};

TEST_F(CachedUpdates, ApplyWritesInsertsChangesAndDeletesWithOldValues)
{
    changeThree();
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(stored(), "1=um,2=dois,3=três") << "nothing written before apply";
    q.first();
    // The current value is already 10 here, while the old value stays 1 until the save is
    // complete.
    EXPECT_EQ(q["id"].oldValue(), Value(qlonglong(1)));
    save();
    EXPECT_EQ(stored(), "3=três,4=quatro,10=dez");
    EXPECT_EQ(scalar("select count(*) from t_item where obs is null").toLongLong(), 3);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q["id"].oldValue(), Value(qlonglong(10))) << "old := new after commitUpdates";

    // A second round starts from the committed values.
    q.edit();
    // This update can find its row only if the old key has moved on from 1 to 10.
    q["nome"].setAsString("DEZ");
    q.post();
    save();
    EXPECT_EQ(stored(), "3=três,4=quatro,10=DEZ");
}

TEST_F(CachedUpdates, CancelUpdatesRestoresTheRowsAsRead)
{
    changeThree();
    // Record numbers start at 1 and skip the removed row: the cache holds 10, 3 and 4, so number 2
    // is key 3.
    q.setRecNo(2);
    q.remove(); // row 3, after the deletion of 2
    EXPECT_EQ(shown(), "10=dez,4=quatro");
    q.cancelUpdates();
    EXPECT_EQ(shown(), "1=um,2=dois,3=três");
    EXPECT_FALSE(q.updatesPending());
    // With nothing pending, apply must send nothing, even without a transaction around it.
    q.applyUpdates();
    EXPECT_EQ(stored(), "1=um,2=dois,3=três");
}

TEST_F(CachedUpdates, ModifyOrDeleteThatFindsNoRowRaises)
{
    q.edit();
    q["nome"].setAsString("outro");
    q.post();
    // The row disappears behind the query's back, so the update affects no row. That alone is not
    // an error for the server; it has to be noticed from the result.
    run("delete from t_item where id = 1");
    try {
        save();
        FAIL() << "saved";
    } catch (const ERecordChanged &e) {
        EXPECT_TRUE(e.message().startsWith("Registro excluído por outro usuário.")) << e.message().toStdString();
    }
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q["nome"].asString(), "outro");

    // Drops the edit of the missing row 1, so the next save carries nothing but the deletion of
    // row 3.
    q.cancelUpdates();
    q.last();
    q.remove();
    run("delete from t_item where id = 3");
    EXPECT_THROW(save(), EDatabaseError);
}

// The failing row is fixed and saved again; the first attempt left nothing behind.
TEST_F(CachedUpdates, FailedApplyRollsBackAndKeepsTheCache)
{
    // The change of row 1 is valid by itself and the insert of key 2 is not. The table must show
    // neither afterwards, while the cache keeps both.
    q.edit();
    q["nome"].setAsString("UM");
    q.post();
    q.append();
    q["id"].setAsInteger(2); // duplicate key
    q["nome"].setAsString("novo");
    q.post();
    try {
        save();
        FAIL() << "saved";
    } catch (const EDatabaseError &e) {
        // 23505 is the PostgreSQL state for a unique violation.
        EXPECT_EQ(e.sqlState(), "23505");
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(), "1=um,2=dois,3=três");
    EXPECT_EQ(shown(), "1=UM,2=dois,3=três,2=novo");
    EXPECT_TRUE(q.updatesPending());

    // The cursor is still on the appended row, so changing its key from 2 to 5 repairs the insert
    // that failed.
    q.edit();
    q["id"].setAsInteger(5);
    q.post();
    save();
    EXPECT_EQ(stored(), "1=UM,2=dois,3=três,5=novo");

    // Without a transaction of the caller, apply is still all or nothing.
    q.first();
    q.edit();
    q["nome"].setAsString("UM!");
    q.post();
    q.append();
    q["id"].setAsInteger(6); // nome missing: not null
    q.post();
    // No transaction is open at this point, so apply has to protect itself: "UM!" must not stay
    // stored when the insert after it fails for its missing nome.
    EXPECT_THROW(q.applyUpdates(), EDatabaseError);
    EXPECT_EQ(stored(), "1=UM,2=dois,3=três,5=novo");
}

TEST_F(CachedUpdates, MissingStatementIsAClearError)
{
    // Only the deletion loses its statement. The error must name both the operation and the update
    // object, since a program can have many such objects.
    upd->deleteSql.clear();
    q.remove();
    try {
        q.applyUpdates();
        FAIL() << "applied";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("exclusão")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("U_Item"));
    }
}

// Two users read the same row; the second save must not overwrite the first.
class ConflictCheck : public DataFixture {
protected:
    // Adds a second Database on a connection of its own, so that the two users have separate
    // sessions and see each other's work only after a commit.
    void SetUp() override
    {
        DataFixture::SetUp();
        run("drop table if exists t_conf");
        // The insert statement of the tests never sets criado, so its default shows whether values
        // filled in by the server come back into the row.
        run("create table t_conf (id int primary key, nome varchar(30), valor numeric(10,2), "
            "criado text default 'servidor')");
        run("insert into t_conf (id, nome, valor) values (1, 'um', 10), (2, 'dois', 20)");
        otherConn = TestDatabase::instance().connect();
        other = std::make_unique<Database>(QStringLiteral("Outro"));
        other->attach(otherConn);
    }
    void TearDown() override
    {
        // An attached connection is not closed by its Database, so the fixture closes it, and only
        // after the Database has let go of it.
        other.reset();
        PQfinish(otherConn);
        DataFixture::TearDown();
    }
    // A record window's query on one connection.
    struct User {
        // Opens at once: what this user has read is fixed at construction, and changes saved later
        // by the other user are not in it. The update writes both nome and valor whichever was
        // edited, so an outdated valor would go back to the table along with a new nome.
        User(const QString &alias)
        {
            u.insertSql = {"insert into t_conf (id, nome, valor) values (:id, :nome, :valor)"};
            u.modifySql = {"update t_conf set nome = :nome, valor = :valor where id = :old_id"};
            u.deleteSql = {"delete from t_conf where id = :old_id"};
            q.setDatabaseName(alias);
            q.setSqlText("select c.id, c.nome, c.valor, c.criado, c.valor * 2 as dobro from t_conf c order by c.id");
            q.setUpdateObject(&u);
            q.open();
        }
        void set(int id, const char *field, const Value &v)
        {
            // A failed assertion here leaves only this helper; the test that called it continues.
            ASSERT_TRUE(q.locate("id", {id}));
            q.edit();
            q[field].setValue(v);
            q.post();
        }
        void save()
        {
            // Taken from the query and not from the fixture, so each user's transaction runs on
            // that user's own connection.
            Database &d = *q.database();
            d.startTransaction();
            try {
                q.applyUpdates();
                d.commit();
            } catch (...) {
                d.rollback();
                throw;
            }
            q.commitUpdates();
        }
        // Declared before q and therefore destroyed after it, since q holds a pointer to it.
        UpdateSQL u;
        Query q;
    };
    PGconn *otherConn = nullptr;
    std::unique_ptr<Database> other;
};

TEST_F(ConflictCheck, ChangedOrDeletedRowRaisesAndKeepsTheUsersValues)
{
    // Both read the table before either one saves, which is what makes A's copy outdated below.
    User a("Data_Base"), b("Outro");
    b.set(1, "valor", 11.0);
    b.save();
    b.q.locate("id", {2});
    b.q.remove();
    b.save();

    // A edits only nome, but its row still has valor 10 while the table has 11.
    a.set(1, "nome", QStringLiteral("alterado por A"));
    try {
        a.save();
        FAIL() << "overwrote the other user's row";
    } catch (const ERecordChanged &e) {
        EXPECT_TRUE(e.message().startsWith("Registro alterado por outro usuário.")) << e.message().toStdString();
        EXPECT_TRUE(e.detail().contains("valor"));
    }
    EXPECT_EQ(a.q["nome"].asString(), "alterado por A");
    EXPECT_TRUE(a.q.updatesPending());
    EXPECT_EQ(scalar("select nome || ' ' || valor from t_conf where id = 1").toString(), "um 11.00");

    // A's cache still contains row 2, which B deleted. Without dropping the first edit, the save
    // would fail on row 1 and not test this case.
    a.q.cancelUpdates();
    a.set(2, "nome", QStringLiteral("de novo"));
    EXPECT_THROW(a.save(), ERecordChanged);
    EXPECT_EQ(scalar("select count(*) from t_conf").toLongLong(), 1);
}

// The values the server stored (rounding, defaults) become the row as read, so
// a second save in the same window is no conflict.
TEST_F(ConflictCheck, OwnSavesInARowAreNoConflict)
{
    User a("Data_Base");
    // The column keeps two decimals, so 2.345 is stored as 2.35. If the row kept 2.345, the next
    // save would see a difference from the table and refuse the user's own work.
    a.set(1, "valor", 2.345);
    a.save();
    EXPECT_EQ(a.q["valor"].value(), Value(2.35));
    a.set(1, "nome", QStringLiteral("segunda"));
    a.save();

    // Neither valor nor criado is given: the first stays null and the second comes from the column
    // default, and both must be right in the cache for the next save to pass.
    a.q.append();
    a.q["id"].setAsInteger(3);
    a.q["nome"].setAsString("três");
    a.q.post();
    a.save();
    EXPECT_EQ(a.q["criado"].asString(), "servidor");
    a.set(3, "valor", 30.0);
    a.save();
    EXPECT_EQ(scalar("select string_agg(nome || ':' || coalesce(valor, 0), ',' order by id) from t_conf").toString(),
              "segunda:2.35,dois:20.00,três:30.00");
}

// A text the query reads shortened is written only when the user changed it; then a
// change another user stored since must refuse the save, and otherwise must not.
TEST_F(ConflictCheck, TextReadThroughAnExpressionIsGuardedWhenWritten)
{
    run("create table t_texto (id int primary key, nome varchar(30), texto text)");
    run("insert into t_texto values (1, 'um', 'abcdefghij')");
    struct Leitor {
        explicit Leitor(const QString &alias)
        {
            u.setObjectName("U_Texto");
            // The query reads only five characters, "abcde" of "abcdefghij". When the parameter
            // equals the old value the column is set to itself, which keeps the remaining
            // characters; writing the parameter every time would cut the text short.
            u.modifySql = {"update t_texto set nome = :nome,",
                           "  texto = CASE WHEN CAST(:texto AS VARCHAR) IS NOT DISTINCT FROM CAST(:old_texto AS VARCHAR)",
                           "               THEN texto ELSE :texto END",
                           " where id = :old_id"};
            // The guard has to compare like with like: the full stored text never equals the
            // shortened one, so the same shortening is applied to the column.
            u.setConflictExpression("texto", "SUBSTR(texto, 1, 5)");
            q.setDatabaseName(alias);
            q.setSqlText("select t.id, t.nome, substr(t.texto, 1, 5) texto from t_texto t");
            q.setUpdateObject(&u);
            q.open();
        }
        // Works on the current row without a search, because the table has a single row.
        void muda(const char *campo, const QString &v)
        {
            q.edit();
            q[campo].setAsString(v);
            q.post();
        }
        void grava()
        {
            Database &d = *q.database();
            d.startTransaction();
            try {
                q.applyUpdates();
                d.commit();
            } catch (...) {
                d.rollback();
                throw;
            }
            q.commitUpdates();
        }
        UpdateSQL u;
        Query q;
    };
    Leitor a("Data_Base"), b("Outro");
    b.muda("texto", "de B");
    b.grava();

    // A's old text is "abcde" and the shortened stored one is now "de B", so the save must be
    // refused.
    a.muda("texto", "de A");
    EXPECT_THROW(a.grava(), ERecordChanged) << "A's save overwrote B's text";
    EXPECT_EQ(scalar("select texto from t_texto").toString(), "de B");

    // A change of another column only keeps B's text and is no conflict.
    a.q.cancelUpdates();
    // A still has "abcde" as read, but leaves it alone. The CASE then keeps the stored text, so
    // the difference is harmless and must not count as a conflict.
    a.muda("nome", "nome de A");
    a.grava();
    EXPECT_EQ(scalar("select nome || '/' || texto from t_texto").toString(), "nome de A/de B");
    EXPECT_EQ(a.q["texto"].asString(), "de B") << "the row holds what is stored after the save";

    // Now A has read B's text: its own change goes through, and again.
    a.muda("texto", "de A");
    a.grava();
    // Six characters, one more than the query reads: the whole text must be stored, not its first
    // five characters.
    a.muda("texto", "de A 2");
    a.grava();
    EXPECT_EQ(scalar("select texto from t_texto").toString(), "de A 2");
}

// A column set from an expression is compared through the field of its name; one
// the query never read cannot be compared and is a programming error, not a silent write.
TEST_F(ConflictCheck, AColumnWrittenWithoutAFieldReadIsRefused)
{
    User a("Data_Base");
    a.u.setObjectName("U_Conf");
    a.u.modifySql = {"update t_conf set nome = :nome, criado = 'x' || :dobro where id = :old_id"};
    // The constructor already opened the full select. The replacement leaves out criado, which the
    // statement above writes, so the guard has no old value for that column.
    a.q.close();
    a.q.setSqlText("select c.id, c.nome, c.valor * 2 as dobro from t_conf c order by c.id");
    a.q.open();
    a.set(1, "nome", QStringLiteral("x"));
    try {
        a.save();
        FAIL() << "a column was written unguarded";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("U_Conf")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("criado", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_EQ(scalar("select nome from t_conf where id = 1").toString(), "um");
}

// The guard rides on the statement: what each user may overwrite, case by case.
TEST_F(ConflictCheck, WhatASaveMayOverwrite)
{
    // In each case both users read, B saves, and A then tries to save. A null gravado means that
    // row 1 must be gone afterwards.
    struct Caso {
        const char *nome;
        std::function<void(User &)> outro; // B's change, saved before A's
        std::function<void(User &)> meu;   // A's change on the row A read before
        bool recusa;
        const char *gravado; // nome valor of row 1 afterwards
    };
    // The first case shows why unchanged columns matter: A's statement would write valor 10 back
    // over B's 11. The last one shows the limit of the guard: a change to row 2 does not block the
    // deletion of row 1.
    const std::vector<Caso> casos = {
        {"B changed a column A writes unchanged", [](User &b) { b.set(1, "valor", 11.0); },
         [](User &a) { a.set(1, "nome", QStringLiteral("A")); }, true, "um 11.00"},
        // Two raises of one figure to the same value are two edits, one of them lost.
        {"both wrote the same value", [](User &b) { b.set(1, "valor", 12.0); },
         [](User &a) { a.set(1, "valor", 12.0); }, true, "um 12.00"},
        {"A posted the row unchanged: nothing to write",
         [](User &b) { b.set(1, "valor", 13.0); },
         [](User &a) { a.set(1, "nome", QStringLiteral("um")); }, false, "um 13.00"},
        {"A deletes a row B changed", [](User &b) { b.set(1, "nome", QStringLiteral("B")); },
         [](User &a) {
             a.q.locate("id", {1});
             a.q.remove();
         },
         true, "B 10.00"},
        {"A deletes a row B left alone", [](User &b) { b.set(2, "nome", QStringLiteral("B")); },
         [](User &a) {
             a.q.locate("id", {1});
             a.q.remove();
         },
         false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one table, so the rows are put back before the users open their queries.
        run("delete from t_conf");
        run("insert into t_conf (id, nome, valor) values (1, 'um', 10), (2, 'dois', 20)");
        User a("Data_Base"), b("Outro");
        // B changes and saves before A edits, but A has already read the rows; opening A later
        // would remove the conflict.
        c.outro(b);
        b.save();
        c.meu(a);
        if (c.recusa) {
            EXPECT_THROW(a.save(), ERecordChanged);
            EXPECT_TRUE(a.q.updatesPending()) << "the user's change stays to be saved again";
        } else {
            EXPECT_NO_THROW(a.save());
        }
        // After a deletion the select returns no row, and the value is then expected to be null.
        const Value linha = scalar("select nome || ' ' || valor from t_conf where id = 1");
        if (c.gravado)
            EXPECT_EQ(linha.toString(), c.gravado);
        else
            EXPECT_TRUE(linha.isNull());
    }
}

// Without the guard (an explicit choice) the last save wins: what the guard prevents.
TEST_F(ConflictCheck, AnUnguardedObjectLosesTheOtherUsersChange)
{
    User a("Data_Base"), b("Outro");
    a.u.setUnguarded(QStringLiteral("teste"));
    EXPECT_FALSE(a.u.guarded());
    b.set(1, "valor", 11.0);
    b.save();
    // The update also writes the valor that A read, so B's 11 goes back to 10 without an error.
    a.set(1, "nome", QStringLiteral("A"));
    a.save();
    EXPECT_EQ(scalar("select nome || ' ' || valor from t_conf where id = 1").toString(), "A 10.00");
}

// A check that refuses the post leaves the row as it was before the post began:
// what the checks computed on the way does not stick to the next attempt.
TEST_F(ConflictCheck, ARefusedPostLeavesTheRowAsBefore)
{
    User a("Data_Base");
    bool recusa = true;
    // Runs inside post, before the row is accepted. It captures recusa by reference, so the same
    // hook refuses the first attempt and lets the second one through.
    a.q.beforePost = [&](Query &q) {
        q["valor"].setValue(99.0); // computed by the check
        if (recusa)
            throw Abort();
    };
    ASSERT_TRUE(a.q.locate("id", {1}));
    a.q.edit();
    a.q["nome"].setAsString("digitado");
    // The state to return to is the one at the start of post, not at the start of edit: nome was
    // typed before it and stays, while valor was set during it and goes back to 10.
    EXPECT_THROW(a.q.post(), Abort);
    EXPECT_TRUE(a.q.isEditing());
    EXPECT_EQ(a.q["nome"].asString(), "digitado") << "what the user typed stays";
    EXPECT_EQ(a.q["valor"].asFloat(), 10.0) << "what the refused check computed is gone";
    recusa = false;
    a.q.post();
    EXPECT_EQ(a.q["valor"].asFloat(), 99.0);
}
}
