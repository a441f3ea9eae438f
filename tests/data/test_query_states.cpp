/*
 * Exercises the life of a Query over a three-row table: its states, events, navigation, in-memory
 * edits and the signals it sends. SetUp hooks the event members to a shared log, and take() hands
 * that log over and empties it, so a test sees just what happened since the last call. Rows are
 * addressed in two ways throughout: recNo counts from 1, while cell() and the signal arguments
 * count from 0.
 */
#include "DataFixture.h"

#include <QSignalSpy>

namespace {
class QueryStates : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        run("drop table if exists t_state");
        run("create table t_state (id int primary key, nome varchar(20))");
        run("insert into t_state values (1, 'um'), (2, 'dois'), (3, 'três')");
        q = std::make_unique<Query>(nullptr, "Q_Estado");
        q->setSqlText("select id, nome from t_state order by id");
        // Every event writes its name and the state it sees.
        const std::pair<Query::Event Query::*, const char *> events[] = {
            {&Query::beforeOpen, "beforeOpen"},     {&Query::afterOpen, "afterOpen"},
            {&Query::beforeClose, "beforeClose"},   {&Query::afterClose, "afterClose"},
            {&Query::beforeScroll, "beforeScroll"}, {&Query::afterScroll, "afterScroll"},
            {&Query::beforeInsert, "beforeInsert"}, {&Query::afterInsert, "afterInsert"},
            {&Query::beforeEdit, "beforeEdit"},     {&Query::afterEdit, "afterEdit"},
            {&Query::beforePost, "beforePost"},     {&Query::afterPost, "afterPost"},
            {&Query::beforeCancel, "beforeCancel"}, {&Query::afterCancel, "afterCancel"},
            {&Query::beforeDelete, "beforeDelete"}, {&Query::afterDelete, "afterDelete"},
            {&Query::onNewRecord, "onNewRecord"}};
        for (const auto &[member, name] : events) {
            // The name is copied into a QString that the lambda captures by value, because the
            // loop variables are gone when the event fires.
            const QString n = QString::fromLatin1(name);
            (*q).*member = [this, n](Query &) { log << n; };
        }
    }
    // Returns the events logged so far and starts a fresh list; without the clear, each step would
    // be compared with the events of all steps before it.
    QStringList take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
    std::unique_ptr<Query> q;
    QStringList log;
};

TEST_F(QueryStates, EventsComeInTheUsualOrder)
{
    struct Step {
        const char *what;
        std::function<void(Query &)> action;
        QStringList events;
        DataSetState state;
    };
    // The steps share one query, so their order matters: each starts in the state and on the row
    // the previous one left. The scroll events nest inside an append, with beforeScroll after
    // beforeInsert and afterScroll last. In "edit and move" first() posts the pending edit before
    // it scrolls, hence the post pair ahead of the scroll pair.
    const Step steps[] = {
        {"open", [](Query &x) { x.open(); }, {"beforeOpen", "afterOpen", "afterScroll"}, DataSetState::Browse},
        {"next", [](Query &x) { x.next(); }, {"beforeScroll", "afterScroll"}, DataSetState::Browse},
        {"edit", [](Query &x) { x.edit(); }, {"beforeEdit", "afterEdit"}, DataSetState::Edit},
        {"post", [](Query &x) { x["nome"].setAsString("DOIS"); x.post(); }, {"beforePost", "afterPost"},
         DataSetState::Browse},
        {"append", [](Query &x) { x.append(); },
         {"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}, DataSetState::Insert},
        {"cancel", [](Query &x) { x.cancel(); }, {"beforeCancel", "afterCancel"}, DataSetState::Browse},
        {"remove", [](Query &x) { x.remove(); }, {"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"},
         DataSetState::Browse},
        {"edit and move", [](Query &x) { x.edit(); x["nome"].setAsString("x"); x.first(); },
         {"beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeScroll", "afterScroll"}, DataSetState::Browse},
        {"close", [](Query &x) { x.close(); }, {"beforeClose", "afterClose"}, DataSetState::Inactive},
    };
    for (const Step &s : steps) {
        s.action(*q);
        EXPECT_EQ(take(), s.events) << s.what;
        EXPECT_EQ(q->state(), s.state) << s.what;
    }
}

TEST_F(QueryStates, NavigationWalksEveryRowOnce)
{
    q->open();
    EXPECT_TRUE(q->bof());
    QStringList names;
    while (!q->eof()) {
        names << q->field(1).asString();
        q->next();
    }
    EXPECT_EQ(names, QStringList({"um", "dois", "três"}));
    // The next() that raised eof did not leave the last row, so recNo is still 3 and prior() goes
    // to 2.
    EXPECT_EQ(q->recNo(), 3);
    q->prior();
    EXPECT_EQ(q->recNo(), 2);
    q->last();
    // last() reports eof at once, with no further next() needed.
    EXPECT_TRUE(q->eof());
    q->first();
    // Already on the first row, prior() moves nowhere and recNo stays 1.
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);

    // Column name and value both differ in case from the table, and the match has to fold the
    // accented letter too.
    EXPECT_TRUE(q->locate("NOME", {"TRÊS"}, int(LocateOption::CaseInsensitive)));
    EXPECT_EQ(q->recNo(), 3);
    // Columns are separated by semicolons and take one value each; PartialKey lets "do" match the
    // start of "dois".
    EXPECT_TRUE(q->locate("id;nome", {2, "do"}, int(LocateOption::PartialKey)));
    EXPECT_EQ(q->recNo(), 2);
    // A search that finds nothing returns false and leaves the current row alone.
    EXPECT_FALSE(q->locate("nome", {"quatro"}));
    EXPECT_EQ(q->recNo(), 2);

    // With no rows bof and eof hold together, recNo is 0 and a field reads as null.
    Query empty;
    empty.setSqlText("select * from t_state where false");
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.field(0).isNull());
}

TEST_F(QueryStates, FieldsAreWrittenOnlyWhileEditing)
{
    q->open();
    try {
        q->fieldByName("nome").setAsString("x");
        FAIL() << "written in browse";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("modo de edição")) << e.message().toStdString();
    }
    q->edit();
    // readOnly refuses the write even though the query is now in Edit state.
    q->fieldByName("id").readOnly = true;
    EXPECT_THROW(q->fieldByName("id").setAsInteger(9), Exception);
    q->fieldByName("nome").setAsString("");
    EXPECT_TRUE(q->fieldByName("nome").isNull()) << "empty text is null, as users expect";
}

TEST_F(QueryStates, RefusedPostKeepsTheRowInEditingWithItsValues)
{
    // Two letters are too short for this hook, so "ab" is refused; throwing from beforePost is how
    // an event vetoes the post.
    q->beforePost = [](Query &x) {
        if (x["nome"].asString().size() < 3)
            throw Exception("Nome curto");
    };
    q->open();
    q->edit();
    (*q)["nome"].setAsString("ab");
    EXPECT_THROW(q->post(), Exception);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ((*q)["nome"].asString(), "ab");
    EXPECT_EQ((*q)["nome"].oldValue(), QStringLiteral("um"));
    // next() tries to post first, the hook throws again, and so the move never happens and recNo
    // stays 1.
    EXPECT_THROW(q->next(), Exception) << "moving posts the edit first";
    EXPECT_EQ(q->recNo(), 1);
    q->cancel();
    EXPECT_EQ((*q)["nome"].asString(), "um");
}

// Without an update object edits live in memory only.
TEST_F(QueryStates, MemoryEditsNeverReachTheDatabase)
{
    q->open();
    q->insert(); // before row 1
    (*q)["id"].setAsInteger(0);
    (*q)["nome"].setAsString("zero");
    q->post();
    q->last();
    q->edit();
    (*q)["nome"].setAsString("TRÊS");
    q->post();
    // After the insert at the top the rows are zero, um, dois, TRÊS, so record 3 is "dois".
    q->setRecNo(3);
    q->remove();
    QStringList names;
    for (int r = 0; r < q->recordCount(); ++r)
        names << q->cell(r, 1).toString();
    EXPECT_EQ(names, QStringList({"zero", "um", "TRÊS"}));
    EXPECT_FALSE(q->updatesPending());
    // The removal left "TRÊS" current, and its old value is the posted text, not the "três" first
    // read: a post in memory renews the old values.
    EXPECT_EQ(q->field(1).oldValue(), QStringLiteral("TRÊS"));
    EXPECT_EQ(scalar("select string_agg(nome, ',' order by id) from t_state").toString(), "um,dois,três");
}

TEST_F(QueryStates, SignalsTellGridsWhatChanged)
{
    // The spies are attached before open() so that the signals of the opening are counted.
    QSignalSpy layout(q.get(), &Query::layoutChanged), current(q.get(), &Query::currentChanged),
        row(q.get(), &Query::rowChanged), inserted(q.get(), &Query::rowInserted), removed(q.get(), &Query::rowRemoved);
    q->open();
    EXPECT_EQ(layout.count(), 1);
    // While controls are disabled the walk sends no currentChanged; enableControls() then sends a
    // single one for the final row, index 2 for the third record.
    q->disableControls();
    while (!q->eof())
        q->next();
    EXPECT_EQ(current.count(), 1) << "only the open";
    q->enableControls();
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(current.last().at(0).toInt(), 2);
    q->append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.last().at(0).toInt(), 3);
    (*q)["nome"].setAsString("quatro");
    EXPECT_EQ(q->cell(3, 1), QStringLiteral("quatro")) << "a grid sees the edited row";
    EXPECT_GE(row.count(), 1);
    // Cancelling an appended row takes it out again, which grids learn from rowRemoved, and the
    // count returns to 3.
    q->cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(q->recordCount(), 3);
}
}
