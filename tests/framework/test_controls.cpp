// Data-bound controls against a real table: they follow the current row, write
// on leaving before the exit handler, and showing a row runs no user path.
#include "DataLink.h"
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "QtPrinters.h"
#include "RotinasTela.h"
#include "ScriptedDialogs.h"
#include "TDBCheckBox.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBLookupComboBox.h"
#include "TDBMemo.h"
#include "TDBRadioGroup.h"
#include "TNumEdit.h"
#include "TestDatabase.h"
#include "UpdateSQL.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {
// A window whose first control (a plain edit) takes the focus when it is shown,
// so that entering a bound control is always a real focus change.
struct Window {
    // The members are initialised in the order they are declared, and each initialiser uses the
    // ones before it, so widget must stay first, then layout, then start. Everything built here
    // has widget as its parent and is deleted with it.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    QVBoxLayout *layout = new QVBoxLayout(widget.get());
    // Created before any control a test adds, so it also comes first in the tab order. In a window
    // with one bound control, Tab out of that control wraps round to this edit, which gives the
    // focus somewhere to go.
    QLineEdit *start = [this] {
        auto *e = new QLineEdit(widget.get());
        e->setObjectName("Inicio");
        layout->addWidget(e);
        return e;
    }();

    // The order of the add calls is the tab order: leaveWithTab() on one control brings the focus
    // to the control added after it. The window owns the result, so the pointer is good until the
    // window is destroyed. T needs a constructor taking a parent and an object name.
    template <typename T>
    T *add(const QString &name)
    {
        auto *w = new T(widget.get(), name);
        layout->addWidget(w);
        return w;
    }
    // A widget has the focus only in the active window, so the wait must succeed before a test
    // moves the focus. The ASSERT ends this function alone; the test that called it goes on, with
    // a failure recorded.
    void show()
    {
        widget->show();
        QApplication::setActiveWindow(widget.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    }
};

// Moves the focus to w as Tab would.
void enter(QWidget *w)
{
    // The reason matters: a line edit selects its whole text when it is entered by Tab, so keys
    // typed next replace the text instead of adding to it. A memo does not select, and keys go in
    // at its cursor.
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
}

// The key is handled before keyClick returns. The write, the exit handler and, after a refusal,
// the return of the focus have therefore all happened by the next line of the test.
void leaveWithTab(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Tab);
}

// A click on a check box's or radio button's indicator (the middle of a wide
// button is outside its hit area).
void clickIndicator(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}
}

// Each test gets three known rows, an editable query over them and an empty window. No test posts
// a row: the expectations read the field values of the current row, which already hold what a
// control wrote, and cancel() brings the stored values back.
class ControlsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since a second CREATE TABLE would fail; the rows are put back
    // for each test in SetUp().
    static void SetUpTestSuite()
    {
        TestDatabase::instance().exec(QStringLiteral(
            "CREATE TABLE ctl_linha (id integer PRIMARY KEY, nome varchar(40), codigo integer, flag varchar(1),"
            " tipo varchar(1), abertura timestamp(0), dia date, obs text)"));
    }

    void SetUp() override
    {
        // Row 1 has every column filled. Row 2 has the other flag and type, with null dates and
        // memo. Row 3 is null except for its type 'X', which matches neither of the radio values
        // 'P' and 'T' the tests use.
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM ctl_linha;"
            "INSERT INTO ctl_linha VALUES"
            " (1, 'Alfa', 10, 'S', 'P', '2024-03-05 10:30', '2024-03-05', 'primeira'),"
            " (2, 'Beta', 20, 'N', 'T', NULL, NULL, NULL),"
            " (3, NULL, NULL, NULL, 'X', NULL, NULL, NULL)"));
        // The connection is a plain libpq handle held by the fixture, which must close it itself
        // in TearDown().
        conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        dialogs = &ScriptedDialogs::install();

        q = std::make_unique<Query>(nullptr, QStringLiteral("Q_Linha"));
        // The tests count on first() being 'Alfa' and next() being 'Beta'; without ORDER BY the
        // server may return the rows in any order.
        q->setSql({QStringLiteral("SELECT id, nome, codigo, flag, tipo, abertura, dia, obs FROM ctl_linha"),
                   QStringLiteral("ORDER BY id")});
        // Having an update object is what lets the controls edit this query while it is being
        // browsed; ReadOnlyFollowsFieldQueryAndFlag shows the opposite with a query that has none.
        upd = std::make_unique<UpdateSQL>();
        upd->modifySql = QStringList{QStringLiteral("UPDATE ctl_linha SET nome = :nome, codigo = :codigo,"
                                                    " flag = :flag, tipo = :tipo, abertura = :abertura,"
                                                    " dia = :dia, obs = :obs WHERE id = :OLD_id")};
        // The query gets a raw pointer and the fixture keeps the ownership. TearDown() destroys
        // the query, while upd goes only with the fixture, so the pointer never outlives its
        // object.
        q->setUpdateObject(upd.get());
    }

    void TearDown() override
    {
        dialogs->verifyAllConsumed();
        // The handlers the tests install capture local variables by reference, and those are gone
        // once the test body ends. The handler is therefore removed before destroying the window
        // can cause more events.
        Guard::setHandler({});
        // Taken down in the reverse order of use: the controls are bound to the query, the query
        // works on the database, and the database is attached to the connection, which is closed
        // last.
        win.reset();
        q.reset();
        db.reset();
        PQfinish(conn);
    }

    // Reads the current row as the query holds it now, including a value written but not posted.
    // Handlers call it to record what the field held at the moment they ran.
    QVariant value(const char *field) const { return q->fieldByName(QLatin1String(field)).value(); }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;
    std::unique_ptr<UpdateSQL> upd;
    // Built with the fixture, before SetUp(), so the QApplication must already exist when a test
    // object is created.
    std::unique_ptr<Window> win = std::make_unique<Window>();
    ScriptedDialogs *dialogs = nullptr;
};

// The controls are bound while the query is closed and never touched again, so whatever they show
// afterwards comes from the query telling them about open, moves and close.
TEST_F(ControlsTest, ControlsFollowTheCurrentRow)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *flag = win->add<TDBCheckBox>("DBCheckBox1");
    auto *tipo = win->add<TDBRadioGroup>("DBRadioGroup1");
    auto *dia = win->add<TDBDateEdit>("DBDateEdit1");
    auto *abertura = win->add<TDBDateTimeEdit>("DBDateTimeEdit1");
    auto *obs = win->add<TDBMemo>("DBMemo1");
    nome->setDataSource(q.get(), "NOME"); // names without regard to case
    flag->setDataSource(q.get(), "flag");
    flag->setValueChecked("S");
    flag->setValueUnchecked("N");
    // Items and values are matched by position: 'P' in the field checks item 0 and 'T' checks item
    // 1.
    tipo->setItems({"Própria", "Terceiro"});
    tipo->setValues({"P", "T"});
    tipo->setDataSource(q.get(), "tipo");
    dia->setDataSource(q.get(), "dia");
    abertura->setDataSource(q.get(), "abertura");
    obs->setDataSource(q.get(), "obs");

    EXPECT_EQ(nome->text(), "") << "closed query shows nothing";
    q->open();
    EXPECT_EQ(nome->text(), "Alfa");
    // Setting the text of a line edit leaves the cursor at the end, which would scroll a long text
    // to its tail; the control has to move the cursor back to 0.
    EXPECT_EQ(nome->cursorPosition(), 0) << "a long text shows its beginning";
    EXPECT_EQ(flag->checkState(), Qt::Checked);
    EXPECT_EQ(tipo->value(), "P");
    EXPECT_EQ(dia->text(), "05/03/2024");
    EXPECT_EQ(abertura->text(), "05/03/2024 10:30");
    EXPECT_EQ(obs->toPlainText(), "primeira");

    q->next();
    EXPECT_EQ(nome->text(), "Beta");
    EXPECT_EQ(flag->checkState(), Qt::Unchecked);
    EXPECT_EQ(tipo->itemIndex(), 1);
    // The expected value is an invalid QVariant, which is how the date edits report "no date".
    EXPECT_EQ(dia->typedValue(), QVariant()) << "null date is an empty edit";
    EXPECT_EQ(abertura->typedValue(), QVariant());
    EXPECT_EQ(obs->toPlainText(), "");

    q->next();
    EXPECT_EQ(nome->text(), "");
    EXPECT_EQ(flag->checkState(), Qt::Unchecked) << "null is unchecked";
    // Row 3 holds 'X', neither 'P' nor 'T'. The index must fall to -1 and not stay at 1 from row
    // 2.
    EXPECT_EQ(tipo->itemIndex(), -1) << "a value no item stands for checks none";

    q->first();
    EXPECT_EQ(nome->text(), "Alfa");
    EXPECT_EQ(tipo->itemIndex(), 0);
    q->close();
    EXPECT_EQ(nome->text(), "");
    EXPECT_EQ(tipo->itemIndex(), -1);
}

// Moves through the rows and changes fields from code, then checks that no sign of user action
// appeared: no handler, no user signal, no pending change and no write to the query.
TEST_F(ControlsTest, ShowingRowsFromCodeRunsNoUserPath)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *obs = win->add<TDBMemo>("DBMemo1");
    auto *flag = win->add<TDBCheckBox>("DBCheckBox1");
    auto *tipo = win->add<TDBRadioGroup>("DBRadioGroup1");
    auto *dia = win->add<TDBDateEdit>("DBDateEdit1");
    nome->setDataSource(q.get(), "nome");
    obs->setDataSource(q.get(), "obs");
    flag->setDataSource(q.get(), "flag");
    flag->setValueChecked("S");
    flag->setValueUnchecked("N");
    tipo->setItems({"Própria", "Terceiro"});
    tipo->setValues({"P", "T"});
    tipo->setDataSource(q.get(), "tipo");
    dia->setDataSource(q.get(), "dia");

    int userPaths = 0;
    QList<DBControl *> controls{nome, obs, flag, tipo, dia};
    for (DBControl *c : controls) {
        // One counter serves both events of all five controls, as the only good result is zero.
        // The handlers are set before the window is shown and the query opened, so the first
        // display is covered too.
        c->OnChange = [&](QWidget *) { ++userPaths; };
        c->OnExit = [&](QWidget *) { ++userPaths; };
    }
    // Qt emits textEdited for changes made by the user and not for setText(), and clicked for a
    // click and not for setChecked(). A count above zero would mean that showing a row went
    // through the user's path.
    QSignalSpy edited(nome, &QLineEdit::textEdited);
    QSignalSpy clicked(flag, &QAbstractButton::clicked);
    win->show();

    q->open();
    q->next();
    q->last();
    q->first();
    // The query must be in edit state before a field is set from code. The controls then show the
    // new values at once, without a post or a move.
    q->edit();
    q->fieldByName("nome").setValue(QStringLiteral("Gama"));
    q->fieldByName("tipo").setValue(QStringLiteral("T"));
    q->fieldByName("flag").setValue(QStringLiteral("N"));
    q->fieldByName("obs").setValue(QStringLiteral("outra"));
    EXPECT_EQ(nome->text(), "Gama");
    EXPECT_EQ(tipo->value(), "T");
    EXPECT_EQ(flag->checkState(), Qt::Unchecked);
    EXPECT_EQ(obs->toPlainText(), "outra");
    q->cancel();
    EXPECT_EQ(nome->text(), "Alfa");

    EXPECT_EQ(userPaths, 0);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    // A pending change left by merely showing a value would be written the next time the control
    // is left, altering a row nobody edited.
    for (DBControl *c : controls)
        EXPECT_FALSE(c->hasPendingChange()) << c->widget()->objectName().toStdString();
    EXPECT_EQ(q->state(), DataSetState::Browse) << "no control wrote anything";
}

// Follows one edit from the first key to the Tab: the text stays in the control while it is typed,
// goes to the field on leaving, and only then does the exit handler run.
TEST_F(ControlsTest, EditWritesOnLeavingBeforeItsExitHandler)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *next = win->add<TDBEdit>("DBEdit2");
    nome->setDataSource(q.get(), "nome");
    next->setDataSource(q.get(), "codigo");
    q->open();
    win->show();

    QVariant seenByExit;
    QWidget *sender = nullptr;
    int exits = 0, enters = 0;
    // The handler copies the field at the time it runs. Were the write done after it, seenByExit
    // would be "Alfa" even though the field ends up as "Gama".
    nome->OnExit = [&](QWidget *s) {
        ++exits;
        sender = s;
        seenByExit = value("nome");
    };
    next->OnEnter = [&](QWidget *) { ++enters; };

    enter(nome);
    // The keys typed next rely on this selection: without it the text would be "Gama" joined to
    // "Alfa".
    EXPECT_TRUE(nome->hasSelectedText()) << "entering selects the text";
    QTest::keyClicks(nome, "Gama");
    EXPECT_EQ(value("nome"), "Alfa") << "nothing is written while typing";
    EXPECT_EQ(q->state(), DataSetState::Browse);
    leaveWithTab(nome);

    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(sender, nome);
    EXPECT_EQ(seenByExit, "Gama") << "the exit handler sees the written value";
    EXPECT_EQ(q->state(), DataSetState::Edit) << "a browsing editable query is put in edit state";
    EXPECT_EQ(enters, 1);

    // Leaving without a change writes nothing and still runs the handler.
    q->cancel();
    // The cancel above has put the query back to browsing with 'Alfa' stored. Only from there does
    // a state of Browse after the Tab prove that nothing was written.
    enter(nome);
    leaveWithTab(nome);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(q->state(), DataSetState::Browse);

    // Clearing the text writes null.
    enter(nome);
    nome->selectAll();
    QTest::keyClick(nome, Qt::Key_Delete);
    leaveWithTab(nome);
    // An emptied edit gives a null field and not an empty string.
    EXPECT_TRUE(value("nome").isNull());
}

// Two forms of the same number: the display format pads 10 to "00000000010", the focused edit
// shows "10", and after typing 123 and leaving it shows "00000000123". The second half covers an
// input mask.
TEST_F(ControlsTest, EditShowsTheDisplayFormatUntilEntered)
{
    auto *numero = win->add<TDBEdit>("DBEdit1");
    auto *hora = win->add<TDBEdit>("DBEdit2");
    numero->setDataSource(q.get(), "codigo");
    hora->setDataSource(q.get(), "nome");
    // Each 9 takes one digit, the colon is fixed and the character after the semicolon stands for
    // a blank. text() leaves out the blanks but keeps the colon, so "0130" reads as "01:30" and a
    // cleared edit as ":", which is why the field used here is a text one.
    hora->setEditMask("99:99;_");
    q->open();
    q->fieldByName("codigo").displayFormat = QStringLiteral("00000000000");
    // Assigning the format after the open does not by itself make the control show it; moving to
    // the row again does.
    q->first();
    win->show();
    EXPECT_EQ(numero->text(), "00000000010");
    enter(numero);
    EXPECT_EQ(numero->text(), "10") << "the editing text while focused";
    // Entering selected "10", so these keys replace it: the result is 123 and not 10123.
    QTest::keyClicks(numero, "123");
    leaveWithTab(numero);
    EXPECT_EQ(value("codigo").toLongLong(), 123);
    EXPECT_EQ(numero->text(), "00000000123");

    // The mask's literals are part of the text: an empty masked edit writes ":".
    EXPECT_EQ(hora->inputMask(), "99:99;_");
    // The Tab out of numero has already brought the focus here, so this call changes nothing.
    // Further down it is needed, because Tab has moved the focus off this edit.
    hora->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(hora, "0130");
    leaveWithTab(hora);
    EXPECT_EQ(value("nome"), "01:30");
    hora->setFocus(Qt::TabFocusReason);
    hora->selectAll();
    QTest::keyClick(hora, Qt::Key_Delete);
    leaveWithTab(hora);
    EXPECT_EQ(value("nome"), ":");
}

// Switching windows sends the focused edit the same focus events as leaving it does, with another
// reason. The control must tell them apart, or every switch to another window would write
// half-typed text and run the exit handler.
TEST_F(ControlsTest, WindowDeactivationIsNotLeaving)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    nome->setDataSource(q.get(), "nome");
    q->open();
    win->show();
    int exits = 0, enters = 0;
    nome->OnExit = [&](QWidget *) { ++exits; };
    nome->OnEnter = [&](QWidget *) { ++enters; };
    enter(nome);
    EXPECT_EQ(enters, 1);
    QTest::keyClicks(nome, "Gama");

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(win->widget.get());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(nome->text(), "Gama") << "typed text survives the window losing the focus";
    // The text is still only in the control: neither dropped nor written, it waits for the real
    // leaving.
    EXPECT_TRUE(nome->hasPendingChange());
}

// Typing "abc" into the integer field: Tab moves the focus to the next edit, the write throws, and
// the focus goes back. Neither control's exit handler may run on the way.
TEST_F(ControlsTest, RefusedValueKeepsTheFocusAndSkipsTheExitHandler)
{
    auto *codigo = win->add<TDBEdit>("DBEdit1");
    auto *next = win->add<TDBEdit>("DBEdit2");
    codigo->setDataSource(q.get(), "codigo");
    next->setDataSource(q.get(), "nome");
    q->open();
    win->show();
    QStringList reported;
    // The error is raised inside an event, where the test cannot catch it, so it arrives here as
    // an exception_ptr and is thrown again to read its message. An exception that is not an
    // Exception would pass through this handler.
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            reported << x.message();
        }
    });
    int exits = 0, nextExits = 0;
    codigo->OnExit = [&](QWidget *) { ++exits; };
    next->OnExit = [&](QWidget *) { ++nextExits; };

    enter(codigo);
    QTest::keyClicks(codigo, "abc");
    leaveWithTab(codigo);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("abc")) << reported[0].toStdString();
    EXPECT_TRUE(codigo->hasFocus());
    EXPECT_EQ(codigo->text(), "abc") << "the user's text stays";
    // The refused text is selected again, so the user can type straight over it.
    EXPECT_EQ(codigo->selectedText(), "abc");
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(nextExits, 0) << "the control that briefly got the focus runs nothing";

    codigo->selectAll();
    QTest::keyClicks(codigo, "42");
    leaveWithTab(codigo);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(value("codigo").toLongLong(), 42);
    // Exactly one exit for two attempts: the refused one did not count, the accepted one did.
    EXPECT_EQ(exits, 1);
}

// Here the value is good and it is the handler that refuses. The write stands, but the focus still
// returns to the edit. No Guard handler is installed, so the default reporting runs, and it must
// show nothing for Abort.
TEST_F(ControlsTest, ThrowingExitHandlerKeepsTheFocusAndAbortIsSilent)
{
    auto *tag = win->add<TDBEdit>("DBEdit9");
    auto *next = win->add<TDBEdit>("DBEdit10");
    tag->setDataSource(q.get(), "nome");
    next->setDataSource(q.get(), "codigo");
    q->open();
    win->show();
    tag->OnExit = [](QWidget *s) {
        Dialogs::warning(s, QStringLiteral("Equipamento inválido ou não cadastrado!"));
        throw Abort();
    };
    // The message must be announced before the Tab, because the handler shows it while the key is
    // still being handled.
    dialogs->expectMessage(Dialogs::Kind::Warning, "Equipamento inválido ou não cadastrado!", Dialogs::Ok, Dialogs::Ok);
    enter(tag);
    QTest::keyClicks(tag, "XYZ");
    leaveWithTab(tag);
    EXPECT_TRUE(tag->hasFocus());
    EXPECT_EQ(value("nome"), "XYZ") << "the value was written before the handler ran";
    EXPECT_EQ(dialogs->messages().size(), 1) << "Abort shows nothing more";
}

// Plays the steps of a caller that records with the focus still in an edit: detach the handler,
// write the typed text, take the focus away, then run the handler by hand. The handler must run
// once, not a second time from the loss of focus.
TEST_F(ControlsTest, RecordWindowRunsTheDetachedExitHandlerOnce)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *next = win->add<TDBEdit>("DBEdit2");
    nome->setDataSource(q.get(), "nome");
    next->setDataSource(q.get(), "codigo");
    q->open();
    q->edit();
    win->show();
    int exits = 0;
    nome->OnExit = [&](QWidget *) { ++exits; };
    enter(nome);
    QTest::keyClicks(nome, "Delta");

    // Starts from the focused widget, as a caller that does not know the controls by name would.
    DBControl *c = DBControl::of(QApplication::focusWidget());
    ASSERT_EQ(c, nome);
    // The exchange takes the handler out and leaves OnExit empty in one step, so the clearFocus()
    // below finds nothing to run and exits stays at 0.
    auto handler = std::exchange(c->OnExit, nullptr);
    // Writes the typed text without any change of focus, so the field is current before the
    // handler looks at it.
    c->updateRecord();
    EXPECT_EQ(value("nome"), "Delta");
    QApplication::focusWidget()->clearFocus();
    EXPECT_EQ(exits, 0);
    // Called with the control's own widget, the same sender it would have received on a normal
    // exit.
    handler(c->widget());
    c->OnExit = handler;
    EXPECT_EQ(exits, 1);
    enter(nome);
    leaveWithTab(nome);
    EXPECT_EQ(exits, 2) << "the handler is attached again";
}

// A whole query is asked to collect what was typed, with the focus still in the memo. Only
// controls with a pending change take part.
TEST_F(ControlsTest, PendingTypedTextIsWrittenOnRequest)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *obs = win->add<TDBMemo>("DBMemo1");
    nome->setDataSource(q.get(), "nome");
    obs->setDataSource(q.get(), "obs");
    q->open();
    win->show();
    enter(obs);
    // Entering a memo selects nothing and its cursor is at the start, so the keys go before
    // "primeira" and give "mais primeira".
    QTest::keyClicks(obs, "mais ");
    DataLink::updateRecord(q.get());
    EXPECT_EQ(value("obs"), "mais primeira");
    EXPECT_EQ(value("nome"), "Alfa") << "an untouched control writes nothing";
}

// Two changes to one row meet: "Gama" typed but not yet written, and 77 set by code in another
// field. Both must survive until the row is cancelled.
TEST_F(ControlsTest, CodeWritingOneFieldKeepsTextTypedIntoAnother)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *codigo = win->add<TDBEdit>("DBEdit2");
    nome->setDataSource(q.get(), "nome");
    codigo->setDataSource(q.get(), "codigo");
    q->open();
    win->show();
    enter(nome);
    nome->selectAll();
    QTest::keyClicks(nome, "Gama");
    // A rule of the window (a timer, another control's handler) writes the code meanwhile.
    q->edit();
    q->fieldByName(QStringLiteral("codigo")).setValue(77);
    // The write to this field makes its control show 77. Refreshing nome as well would have put
    // "Alfa" back over the typed "Gama".
    EXPECT_EQ(codigo->text(), "77");
    EXPECT_EQ(nome->text(), "Gama");
    leaveWithTab(nome);
    EXPECT_EQ(value("nome"), "Gama");
    EXPECT_EQ(value("codigo"), 77);
    // Cancelling shows the stored row again in every control.
    q->cancel();
    EXPECT_EQ(nome->text(), "Alfa");
    EXPECT_EQ(codigo->text(), "10");
}

// Changes one condition at a time and restores it before the next, so each expectation has a
// single cause: closed query, auto-edit off while browsing, the control's own flag, a read-only
// field, and a query without an update object.
TEST_F(ControlsTest, ReadOnlyFollowsFieldQueryAndFlag)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    nome->setDataSource(q.get(), "nome");
    EXPECT_TRUE(nome->isReadOnly()) << "closed query";
    q->open();
    EXPECT_FALSE(nome->isReadOnly()) << "browsing an editable query (auto-edit)";

    // Auto-edit belongs to the query, not to one control. With it off, only an explicit edit()
    // makes the control writable, and cancel() makes it read-only again.
    DataLink::setAutoEdit(q.get(), false);
    EXPECT_TRUE(nome->isReadOnly());
    q->edit();
    EXPECT_FALSE(nome->isReadOnly()) << "in edit state";
    q->cancel();
    EXPECT_TRUE(nome->isReadOnly());
    DataLink::setAutoEdit(q.get(), true);

    nome->setReadOnlyFlag(true);
    EXPECT_TRUE(nome->isReadOnly());
    nome->setReadOnlyFlag(false);

    q->fieldByName("nome").readOnly = true;
    // The move to the next row makes the control look at the field's readOnly value again.
    q->next();
    EXPECT_TRUE(nome->isReadOnly()) << "read-only field";

    Query plain(nullptr, QStringLiteral("Q_Plain"));
    plain.setSqlText(QStringLiteral("SELECT 'x'::varchar AS texto"));
    plain.open();
    // Binding again moves the control from one query to the other: it shows the new value at once
    // and takes its read-only state from the new query.
    nome->setDataSource(&plain, "texto");
    EXPECT_TRUE(nome->isReadOnly()) << "a query without an update object is not editable while browsing";
    EXPECT_EQ(nome->text(), "x");
}

// The same key is sent with no button, with an enabled one and with a disabled one. The counter
// goes 0, 1 and stays at 1, and the focus never leaves the edit.
TEST_F(ControlsTest, F3ClicksTheSearchButton)
{
    auto *codigo = win->add<TDBEdit>("DBEdit3");
    auto *button = new QToolButton(win->widget.get());
    button->setObjectName("btForne");
    codigo->setDataSource(q.get(), "codigo");
    q->open();
    win->show();
    int clicks = 0;
    QObject::connect(button, &QToolButton::clicked, [&] { ++clicks; });

    enter(codigo);
    QTest::keyClick(codigo, Qt::Key_F3);
    EXPECT_EQ(clicks, 0) << "no button assigned";
    codigo->setSearchButton(button);
    QTest::keyClick(codigo, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    QTest::keyClick(codigo, Qt::Key_F3);
    EXPECT_EQ(clicks, 1) << "a disabled search button is not clicked";
    EXPECT_TRUE(codigo->hasFocus());
}

TEST_F(ControlsTest, CheckBoxReadsAndWritesItsValues)
{
    // Each case gives the two configured values, the value in the field and the state expected.
    // The table fixes these rules: letter case does not matter ('s' matches 'S'), a semicolon
    // separates alternatives ("S;X" accepts 'X'), a value matching neither side is partially
    // checked, and null is unchecked.
    struct Case {
        const char *checked, *unchecked, *stored;
        Qt::CheckState state;
    } cases[] = {
        {"S", "N", "S", Qt::Checked},         {"S", "N", "N", Qt::Unchecked},
        {"1", "0", "1", Qt::Checked},         {"1", "0", "0", Qt::Unchecked},
        {"S", "N", "s", Qt::Checked},         {"S;X", "N", "X", Qt::Checked},
        {"S", "N", "Z", Qt::PartiallyChecked}, {"S", "N", nullptr, Qt::Unchecked},
    };
    auto *flag = win->add<TDBCheckBox>("DBCheckBox1");
    flag->setDataSource(q.get(), "flag");
    q->open();
    q->edit();
    for (const Case &c : cases) {
        flag->setValueChecked(c.checked);
        flag->setValueUnchecked(c.unchecked);
        // A null pointer in the table becomes an invalid QVariant, which sets the field to null.
        q->fieldByName("flag").setValue(c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant());
        EXPECT_EQ(flag->checkState(), c.state) << c.checked << "/" << c.unchecked << " " << (c.stored ? c.stored : "null");
    }
    q->cancel();

    flag->setValueChecked("1");
    flag->setValueUnchecked("0");
    win->show();
    QVariant seen;
    // The handler reads the field, so seen proves the order: it would hold the old 'S' if OnChange
    // ran before the write.
    flag->OnChange = [&](QWidget *) { seen = value("flag"); };
    ASSERT_EQ(flag->checkState(), Qt::PartiallyChecked) << "row 1 holds S, neither 1 nor 0";
    // The first click goes from partially checked to checked and writes "1"; the second goes to
    // unchecked and writes "0". Neither waits for the box to be left.
    clickIndicator(flag);
    EXPECT_EQ(value("flag"), "1") << "a click writes at once";
    EXPECT_EQ(seen, "1") << "OnChange runs after the write";
    clickIndicator(flag);
    EXPECT_EQ(value("flag"), "0");
    EXPECT_EQ(q->state(), DataSetState::Edit);

    q->cancel();
    flag->setReadOnlyFlag(true);
    // The query was cancelled back to browsing first, and a write would have put it in edit state;
    // the state alone therefore shows that the click did nothing.
    clickIndicator(flag);
    EXPECT_EQ(q->state(), DataSetState::Browse) << "a read-only check box ignores the click";
}

// Clicks, focus and display of a control made of several buttons. The focus is on a button, never
// needed on the group itself, so the group has to treat its buttons as one control.
TEST_F(ControlsTest, RadioGroupWritesTheItemValue)
{
    auto *tipo = win->add<TDBRadioGroup>("DBRadioGroup2");
    auto *next = win->add<TDBEdit>("DBEdit1");
    tipo->setTitle(" Tipo ");
    tipo->setItems({"Própria", "Terceiro"});
    tipo->setValues({"P", "T"});
    tipo->setDataSource(q.get(), "tipo");
    next->setDataSource(q.get(), "nome");
    q->open();
    win->show();
    QVariant seenByChange;
    int exits = 0, enters = 0;
    tipo->OnChange = [&](QWidget *) { seenByChange = value("tipo"); };
    tipo->OnExit = [&](QWidget *) { ++exits; };
    tipo->OnEnter = [&](QWidget *) { ++enters; };

    ASSERT_EQ(tipo->itemIndex(), 0);
    // An inner button leads to the group that owns it; that is how code starting from the focused
    // widget finds the bound control.
    EXPECT_EQ(DBControl::of(tipo->button(1)), tipo);
    // One click does three things: it enters the group, checks item 1 and writes its value 'T'
    // before OnChange runs.
    clickIndicator(tipo->button(1));
    EXPECT_EQ(value("tipo"), "T");
    EXPECT_EQ(seenByChange, "T");
    EXPECT_EQ(enters, 1);
    // Moving between the buttons is neither leaving nor entering the group.
    tipo->button(0)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits, 1);

    // Without values the captions are the values.
    tipo->setItems({"P", "T"});
    tipo->setValues({});
    // The field still holds 'T' from the click, which is now the caption of item 1.
    EXPECT_EQ(tipo->itemIndex(), 1);
    q->fieldByName("tipo").setValue(QStringLiteral("P"));
    EXPECT_EQ(tipo->itemIndex(), 0);
}

// Digits are typed without separators, as the edits supply them. Two controls share the field
// abertura, a date edit and a date-time edit, so what one writes must appear in the other.
TEST_F(ControlsTest, DateEditsTakeEmptyAsNullAndRefuseBadDates)
{
    auto *dia = win->add<TDBDateEdit>("DBDateEdit1");
    auto *abertura = win->add<TDBDateEdit>("wwDBDateTimePicker1");
    auto *quando = win->add<TDBDateTimeEdit>("DBDateTimeEdit1");
    auto *next = win->add<TDBEdit>("DBEdit1");
    dia->setDataSource(q.get(), "dia");
    abertura->setDataSource(q.get(), "abertura");
    quando->setDataSource(q.get(), "abertura");
    next->setDataSource(q.get(), "nome");
    q->open();
    win->show();

    // A date edit on a date-time field writes the date at midnight.
    enter(abertura);
    QTest::keyClicks(abertura, "07042024");
    leaveWithTab(abertura);
    EXPECT_EQ(value("abertura").toDateTime(), QDateTime(QDate(2024, 4, 7), QTime(0, 0)));
    EXPECT_EQ(quando->text(), "07/04/2024 00:00");

    enter(quando);
    // Twelve digits fill day, month, year, hour and minute: 08/04/2024 15:45.
    QTest::keyClicks(quando, "080420241545");
    leaveWithTab(quando);
    EXPECT_EQ(value("abertura").toDateTime(), QDateTime(QDate(2024, 4, 8), QTime(15, 45)));

    enter(dia);
    QTest::keyClicks(dia, "31122023");
    leaveWithTab(dia);
    EXPECT_EQ(value("dia").toDate(), QDate(2023, 12, 31));

    // Emptying the edit writes null.
    enter(dia);
    dia->selectAll();
    QTest::keyClick(dia, Qt::Key_Delete);
    leaveWithTab(dia);
    EXPECT_TRUE(value("dia").isNull());

    // The calendar (F4) types the chosen date; it is written on leaving.
    enter(dia);
    QTest::keyClick(dia, Qt::Key_F4);
    // The calendar is a child of the edit, so it can be found from it once F4 has opened it.
    auto *calendar = dia->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    // Emits the signal a user's choice would cause. Choosing only fills in the text, so the date
    // stays unwritten and can still be changed before leaving.
    emit calendar->activated(QDate(2024, 1, 15));
    EXPECT_EQ(dia->text(), "15/01/2024");
    EXPECT_TRUE(value("dia").isNull()) << "not written before leaving";
    leaveWithTab(dia);
    EXPECT_EQ(value("dia").toDate(), QDate(2024, 1, 15));

    // No Guard handler is set here, so the refusal is reported in an error dialog, which must be
    // announced before the Tab. The 31st of February fits the mask but is not a date, so it is
    // caught on leaving and not while typing.
    dialogs->expectMessage(Dialogs::Kind::Error, "'31/02/2024' não é uma data válida", Dialogs::Ok);
    enter(dia);
    QTest::keyClicks(dia, "31022024");
    leaveWithTab(dia);
    EXPECT_TRUE(dia->hasFocus()) << "a bad date keeps the focus";
    EXPECT_EQ(dia->text(), "31/02/2024");
    EXPECT_EQ(value("dia").toDate(), QDate(2024, 1, 15)) << "the field keeps its value";
}

// Typing over a selected date replaces it, however the date was selected and
// whether the separators are typed or not.
TEST_F(ControlsTest, TypingOverASelectedDateReplacesIt)
{
    auto *dia = win->add<TDBDateEdit>("DBDateEdit1");
    auto *quando = win->add<TDBDateTimeEdit>("DBDateTimeEdit1");
    dia->setDataSource(q.get(), "dia");
    quando->setDataSource(q.get(), "abertura");
    q->open();
    win->show();
    // Each way of selecting is tried with and without typed separators: "03/03/2002" and
    // "04042003" must both land on the right places, a typed slash not taking the place of a
    // digit.
    struct Caso {
        TDBDateEdit *edit;
        bool ctrlA; // else the selection entering the edit made
        const char *digitado, *esperado;
    } casos[] = {
        {dia, true, "01/01/2000", "01/01/2000"},
        {dia, true, "02022001", "02/02/2001"},
        {dia, false, "03/03/2002", "03/03/2002"},
        {dia, false, "04042003", "04/04/2003"},
        {quando, true, "05/05/2004 10:30", "05/05/2004 10:30"},
        {quando, false, "060620051145", "06/06/2005 11:45"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        // The stored date on a row being browsed: the first key puts it in editing.
        if (q->state() != DataSetState::Browse)
            q->cancel();
        // Checks the starting point: the cancel above has dropped the date written by the previous
        // case, so each case types over the stored date of row 1.
        ASSERT_EQ(c.edit->text(), c.edit == dia ? "05/03/2024" : "05/03/2024 10:30");
        enter(c.edit);
        if (c.ctrlA)
            QTest::keyClick(c.edit, Qt::Key_A, Qt::ControlModifier);
        else
            c.edit->selectAll();
        QTest::keyClicks(c.edit, c.digitado);
        EXPECT_EQ(c.edit->text(), c.esperado);
        leaveWithTab(c.edit);
    }
    // The last case is not cancelled, so its date and time are still in the field.
    EXPECT_EQ(value("abertura").toDateTime(), QDateTime(QDate(2005, 6, 6), QTime(11, 45)));

    // The date filters of the list windows: typing over the whole date starts at its day.
    auto *filtro = CriaDataFiltro(win->widget.get(), QStringLiteral("DataInicial"));
    win->layout->addWidget(filtro);
    // The window is already visible, and a child added to a visible window stays hidden until it
    // is shown.
    filtro->show();
    // The cases also fix the order of the parts: "03/04/2002" is the 3rd of April, and "5/6/2003"
    // shows that one-digit parts are accepted.
    struct CasoFiltro {
        bool ctrlA;
        const char *digitado;
        QDate esperada;
    } filtros[] = {
        {true, "01/01/2000", QDate(2000, 1, 1)},
        {true, "02022001", QDate(2001, 2, 2)},
        {false, "03/04/2002", QDate(2002, 4, 3)},
        {true, "5/6/2003", QDate(2003, 6, 5)},
    };
    for (const CasoFiltro &c : filtros) {
        SCOPED_TRACE(c.digitado);
        // Set again for each case, so typing always starts over the same full date and not over
        // the previous result.
        filtro->setDate(QDate(2026, 12, 18));
        enter(filtro);
        if (c.ctrlA)
            QTest::keyClick(filtro, Qt::Key_A, Qt::ControlModifier);
        else
            filtro->selectAll();
        QTest::keyClicks(filtro, c.digitado);
        EXPECT_EQ(filtro->date(), c.esperada) << filtro->text().toStdString();
    }
}

// The combo depends on two queries: lookup fills the list, and the current row of q chooses the
// item by its key. Either may open first; here the list comes second and the item for key 10 is
// chosen when it arrives.
TEST_F(ControlsTest, LookupComboShowsTheListAndWritesTheKey)
{
    Query lookup(nullptr, QStringLiteral("Q_Codigos"));
    // The list comes from constants in the statement, so it needs no table of its own.
    lookup.setSqlText(QStringLiteral(
        "SELECT codigo, descricao FROM (VALUES (10, 'Dez'), (20, 'Vinte'), (30, 'Trinta')) v(codigo, descricao)"
        " ORDER BY codigo"));
    auto *combo = win->add<TDBLookupComboBox>("DBLookupComboBox1");
    combo->setDataSource(q.get(), "codigo");
    combo->setListSource(&lookup, "codigo", "descricao");
    q->open();
    EXPECT_EQ(combo->count(), 0);
    lookup.open();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Dez");
    q->next();
    EXPECT_EQ(combo->currentText(), "Vinte");
    q->next();
    EXPECT_EQ(combo->currentIndex(), -1) << "null key shows nothing";
    q->first();

    win->show();
    QVariant seen;
    combo->OnChange = [&](QWidget *) { seen = value("codigo"); };
    enter(combo);
    // Down on a closed combo picks the next item, from 10 to 20. The key, not the caption, is
    // written at once, before OnChange and without leaving the combo.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "Vinte");
    EXPECT_EQ(value("codigo").toLongLong(), 20);
    EXPECT_EQ(seen.toLongLong(), 20);
    EXPECT_EQ(q->state(), DataSetState::Edit);
}

// A NUL character (pasted, say) cannot be stored: the text is refused whole, with a
// message, in an edit, a memo and a grid cell alike; nothing shortened is stored.
TEST_F(ControlsTest, TextWithANulCharacterIsRefusedNotShortened)
{
    auto *nome = win->add<TDBEdit>("DBEdit1");
    auto *obs = win->add<TDBMemo>("DBMemo1");
    nome->setDataSource(q.get(), "nome");
    obs->setDataSource(q.get(), "obs");
    q->open();
    win->show();
    QStringList reported;
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            reported << x.message();
        }
    });
    const QString recusa = QStringLiteral("O texto tem um caractere nulo (código 0), que o banco de dados não guarda: "
                                          "ele não foi aceito. Retire esse caractere e digite o texto de novo.");
    const QString antes = value("nome").toString();
    enter(nome);
    // setText() counts as a change made by code and emits no textEdited, so the signal is emitted
    // by hand to make the edit treat the text as typed. Without it nothing would be pending and
    // the Tab would write nothing.
    nome->setText(QStringLiteral("antes") + QChar(u'\0') + QStringLiteral("depois"));
    emit nome->textEdited(nome->text());
    leaveWithTab(nome);
    EXPECT_EQ(reported, QStringList{recusa});
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(value("nome").toString(), antes) << "nothing shortened reached the field";

    reported.clear();
    // Called directly, outside any event, so the exception reaches the test itself and not the
    // Guard handler.
    EXPECT_THROW(obs->dataLink()->writeText(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), Exception);
    EXPECT_THROW(DataLink::refuseNul(QStringLiteral("x") + QChar(u'\0')), Exception);
    // The length is given because the constructor would otherwise stop at the zero byte and the
    // check would see only "a".
    EXPECT_NO_THROW(DataLink::refuseNul(QByteArray("a\0b", 3))) << "bytes may hold any value";
    EXPECT_NO_THROW(DataLink::refuseNul(QStringLiteral("sem nulo")));
}

// The stored text of 300 characters is longer than the limit of 250. The limit may stop typing,
// but it must not shorten what is already stored, neither when shown nor when the memo is left.
TEST_F(ControlsTest, MemoNeverCutsALongText)
{
    const QString longText = QString(300, QLatin1Char('a'));
    TestDatabase::instance().exec(QStringLiteral("UPDATE ctl_linha SET obs = repeat('a', 300) WHERE id = 1"));
    auto *obs = win->add<TDBMemo>("DBMemo1");
    auto *next = win->add<TDBEdit>("DBEdit1");
    obs->setMaxLength(250);
    obs->setDataSource(q.get(), "obs");
    next->setDataSource(q.get(), "nome");
    q->open();
    win->show();
    EXPECT_EQ(obs->toPlainText(), longText);
    enter(obs);
    obs->moveCursor(QTextCursor::End);
    QTest::keyClicks(obs, "b");
    EXPECT_EQ(obs->toPlainText(), longText) << "typing beyond the limit is refused";
    leaveWithTab(obs);
    EXPECT_EQ(value("obs"), longText);
    // The refused key left no pending change, so leaving wrote nothing and the query is still
    // being browsed.
    EXPECT_EQ(q->state(), DataSetState::Browse);

    // A limit of 0 means no limit: the same long text now accepts more.
    obs->setMaxLength(0);
    enter(obs);
    obs->moveCursor(QTextCursor::End);
    QTest::keyClick(obs, Qt::Key_Return);
    QTest::keyClicks(obs, "fim");
    leaveWithTab(obs);
    EXPECT_EQ(value("obs"), longText + "\nfim") << "Enter is a line break in a memo";
}

// Needs no fixture or database: the bound controls are created without a data source, and the
// window is never shown. The controls sit several levels down, in a tab page inside a panel, so
// the function has to go through the whole tree.
TEST(HabilitaControles, ReadOnlyForEditsDisabledForTheRestAtAnyDepth)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new QFrame(&window);
    layout->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    auto *tabs = new QTabWidget(panel);
    inner->addWidget(tabs);
    // Has no parent until addTab() places it inside the tab widget, which then owns it.
    auto *page = new QWidget;
    tabs->addTab(page, "Página");
    auto *pageLayout = new QVBoxLayout(page);

    auto *plainEdit = new QLineEdit(page);
    auto *dbEdit = new TDBEdit(page, "DBEdit1");
    auto *numEdit = new TNumEdit(page, "NumEdit1");
    auto *memo = new TDBMemo(page, "DBMemo1");
    auto *date = new TDBDateEdit(page, "DBDateEdit1");
    auto *push = new QPushButton("OK", page);
    auto *tool = new QToolButton(page);
    auto *check = new QCheckBox(page);
    auto *dbCheck = new TDBCheckBox(page, "DBCheckBox1");
    auto *radio = new TDBRadioGroup(page, "DBRadioGroup1");
    radio->setItems({"A", "B"});
    auto *lookup = new TDBLookupComboBox(page, "DBLookupComboBox1");
    auto *grid = new QTableView(page);
    auto *label = new QLabel("Rótulo", panel);
    auto *combo = new QComboBox(panel);
    for (QWidget *w : QList<QWidget *>{plainEdit, dbEdit, numEdit, memo, date, push, tool, check, dbCheck, radio,
                                       lookup, grid})
        pageLayout->addWidget(w);
    inner->addWidget(label);
    inner->addWidget(combo);

    HabilitaControles(&window, false);
    EXPECT_TRUE(plainEdit->isReadOnly());
    EXPECT_TRUE(plainEdit->isEnabled());
    // The flag is checked and not isReadOnly(), because an edit without an open query can be
    // read-only for that reason alone.
    EXPECT_TRUE(dbEdit->readOnlyFlag());
    EXPECT_TRUE(dbEdit->isEnabled());
    // Number, memo and date edits are disabled like the buttons; only the plain line edit and
    // TDBEdit are made read-only and stay enabled.
    for (QWidget *w : QList<QWidget *>{numEdit, memo, date, push, tool, check, dbCheck, radio, lookup, grid})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(combo->isEnabled()) << "plain combos keep their state";
    // The containers must stay enabled: in Qt, disabling a parent disables everything inside it,
    // which would take the read-only edits and the label along.
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(tabs->isEnabled());

    // The second call must undo the first completely, for the read-only edits as well as for the
    // disabled controls.
    HabilitaControles(&window, true);
    EXPECT_FALSE(plainEdit->isReadOnly());
    EXPECT_FALSE(dbEdit->readOnlyFlag());
    for (QWidget *w : QList<QWidget *>{numEdit, memo, date, push, tool, check, dbCheck, radio, lookup, grid})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
}
