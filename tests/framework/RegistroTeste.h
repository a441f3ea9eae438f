/*
 * Builds two small list-and-record registers on the window bases, plus a fixture that runs them
 * against a real table. Both take their SQL from preparaConsultaRegistro() and their record window
 * from one template, so the two differ mainly in the base they stand on. The list window hands its
 * query to the record window, whose editors are bound to it, and the insert, change and delete
 * clicks pass that query along again. The fixture recreates t_registro before each test, and its
 * static helpers reach the table through TestDatabase instead of the attached connection.
 */
#pragma once
#include <QKeyEvent>
#include <QApplication>
// A small register built on the window bases the way a screen of the system
// is: a list window and its record window over t_registro, plus the fixture that
// creates the table, attaches "Data_Base" and scripts the user.
#include "C_DetailGrid2.h"
#include "C_DetailGrid5.h"
#include "C_EntryGrid2.h"
#include "C_EntryGrid5.h"
#include "DBGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TestDatabase.h"
#include "Translations.h"
#include "UpdateSQL.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// ---- the register's windows: what a subclass of the bases writes ----

template <typename Base>
class RegistroDetalheT : public Base {
public:
    TDBEdit *DBEdit1, *DBEdit2;
    TDBMemo *DBMemo1;
    TDBGrid *DBGrid2; // a detail grid, to see the view-only rules reach grids
    // Counts the FormShow() calls, so a test can tell whether and how often the record window was
    // shown.
    int mostrado = 0;

    RegistroDetalheT(QWidget *parent, Query *q, const QString &name) : Base(parent)
    {
        // Base is a template parameter, so inherited names need this->; without it the compiler
        // would not look for them in Base.
        this->setObjectName(name);
        this->setWindowTitle(QStringLiteral("Registro Detalhe"));
        DBEdit1 = new TDBEdit(this->clientArea(), QStringLiteral("DBEdit1"));
        DBEdit1->setDataSource(q, QStringLiteral("codigo"));
        DBEdit2 = new TDBEdit(this->clientArea(), QStringLiteral("DBEdit2"));
        DBEdit2->setDataSource(q, QStringLiteral("descricao"));
        DBMemo1 = new TDBMemo(this->clientArea(), QStringLiteral("DBMemo1"));
        DBMemo1->setDataSource(q, QStringLiteral("observacao"));
        DBGrid2 = new TDBGrid(this->clientArea(), QStringLiteral("DBGrid2"));
        // The casts give the list a single element type; a braced list of different pointer types
        // could not be deduced in a range for.
        for (QWidget *w : {static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(DBEdit2),
                           static_cast<QWidget *>(DBMemo1), static_cast<QWidget *>(DBGrid2)})
            this->clientLayout()->addWidget(w);
        this->AnexaPopupMenu2(DBGrid2);
    }

protected:
    void FormShow() override
    {
        ++mostrado;
        // Set before the base version runs, so that Base::FormShow() already finds DBEdit1 as the
        // first field.
        this->FirstTabField = DBEdit1;
        Base::FormShow();
    }
};
using TF_Registro_Detalhe = RegistroDetalheT<TF_DetailGrid2>;
using TF_Registro_Detalhe5 = RegistroDetalheT<TF_DetailGrid5>;

// Fills in the select and the three write statements for t_registro and links u to q. The update
// and the delete find their row by :old_codigo because codigo can itself be edited: changing 2 to
// 5 has to write 5 where codigo is still 2. The select has no order by, so tests should not count
// on a row order.
inline void preparaConsultaRegistro(Query *q, UpdateSQL *u)
{
    q->setSqlText(QStringLiteral("select codigo, descricao, situacao, observacao from t_registro"));
    u->insertSql = {QStringLiteral("insert into t_registro (codigo, descricao, situacao, observacao)"),
                    QStringLiteral("values (:codigo, :descricao, :situacao, :observacao)")};
    u->modifySql = {QStringLiteral("update t_registro set codigo = :codigo, descricao = :descricao,"),
                    QStringLiteral("  situacao = :situacao, observacao = :observacao where codigo = :old_codigo")};
    u->deleteSql = {QStringLiteral("delete from t_registro where codigo = :old_codigo")};
    q->setUpdateObject(u);
}

class TF_Registro : public TF_EntryGrid2 {
public:
    Query *Q_Registro;
    UpdateSQL *UpdateSQL1;
    TDBGrid *DBGrid1;
    TF_Registro_Detalhe *F_Registro_Detalhe;

    explicit TF_Registro(QWidget *parent = nullptr) : TF_EntryGrid2(parent)
    {
        setObjectName(QStringLiteral("F_Registro"));
        setWindowTitle(QStringLiteral("Registro"));
        Q_Registro = new Query(this, QStringLiteral("Q_Registro"));
        UpdateSQL1 = new UpdateSQL(this);
        UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
        preparaConsultaRegistro(Q_Registro, UpdateSQL1);
        // The click handlers below pass MainTable on, so it must be the same query the grid shows
        // and the record window's editors are bound to.
        MainTable = Q_Registro;
        DBGrid1 = new TDBGrid(clientArea(), QStringLiteral("DBGrid1"));
        DBGrid1->setQuery(Q_Registro);
        DBGrid1->addColumn(QStringLiteral("codigo"), QStringLiteral("Código"));
        DBGrid1->addColumn(QStringLiteral("descricao"), QStringLiteral("Descrição"));
        clientLayout()->addWidget(DBGrid1);
        LigaGrid(DBGrid1);
        // Comes after Q_Registro because the constructor binds the editors to the query it
        // receives.
        F_Registro_Detalhe = new TF_Registro_Detalhe(this, Q_Registro, QStringLiteral("F_Registro_Detalhe"));
        Grid = DBGrid1;
        B_Print->setEnabled(true);
    }
    void B_NovoClick() override { F_Registro_Detalhe->NovoRegistro(MainTable); }
    void B_AlteraClick() override { F_Registro_Detalhe->AlteraRegistro(MainTable); }
    void B_ExcluiClick() override { F_Registro_Detalhe->ExcluiRegistro(MainTable); }
};

// Unlike TF_Registro, it creates no query or update object: MainTable and UPD_MainTable are
// already there when the base constructor returns, and only their SQL is set here. The grid gets
// no columns from this class either.
class TF_Registro5 : public TF_EntryGrid5 {
public:
    TDBGrid *DBGrid1;
    TF_Registro_Detalhe5 *F_Registro_Detalhe5;

    explicit TF_Registro5(QWidget *parent = nullptr) : TF_EntryGrid5(parent)
    {
        setObjectName(QStringLiteral("F_Registro5"));
        setWindowTitle(QStringLiteral("Registro"));
        preparaConsultaRegistro(MainTable, UPD_MainTable);
        // The marker is an SQL comment on a line of its own after the select, so it gives the text
        // a WHERE marker without changing what the statement returns.
        MainTable->setSql(MainTable->sql() << QStringLiteral("/* Clausula WHERE */"));
        DBGrid1 = new TDBGrid(clientArea(), QStringLiteral("DBGrid1"));
        DBGrid1->setQuery(MainTable);
        clientLayout()->addWidget(DBGrid1);
        LigaGrid(DBGrid1);
        F_Registro_Detalhe5 = new TF_Registro_Detalhe5(this, MainTable, QStringLiteral("F_Registro_Detalhe5"));
        Grid = DBGrid1;
    }
    void B_NovoClick() override { F_Registro_Detalhe5->NovoRegistro(MainTable); }
    void B_AlteraClick() override { F_Registro_Detalhe5->AlteraRegistro(MainTable); }
    void B_ExcluiClick() override { F_Registro_Detalhe5->ExcluiRegistro(MainTable); }
};

// ---- fixture ----

class RegistroFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // t_registro_uso is dropped first because its foreign key refers to t_registro. A row in
        // it makes the server refuse to delete the record it points to, which gives tests a real
        // database error. Emptying permissao_usuario clears rights left by an earlier test.
        TestDatabase::instance().exec(QStringLiteral(
            "drop table if exists t_registro_uso; drop table if exists t_registro;"
            "create table t_registro(codigo numeric primary key, descricao varchar(60), situacao char(1),"
            "  observacao varchar(200));"
            "create table t_registro_uso(codigo numeric references t_registro);"
            "insert into t_registro values (1, 'Bomba', 'A', null), (2, 'Motor', 'I', null), (3, 'Correia', 'A', null);"
            "delete from vexor.permissao_usuario;"));
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        dialogs = &ScriptedDialogs::install();
        Translations::setLanguage(1);
    }
    void TearDown() override
    {
        // The handler set by capturaErros() holds this fixture's address, so it is removed before
        // the fixture goes away. The language goes back to 1 for the test that follows.
        Guard::setHandler({});
        Translations::setLanguage(1);
        dialogs->verifyAllConsumed();
        db.reset();
        PQfinish(m_conn);
    }

    // Rights of the session user (the superuser of the tests, "POSTGRES").
    static void direitos(int noInsert, int noUpdate, int noDelete)
    {
        // Emptying the table before the insert leaves one row, so a second call replaces the
        // rights instead of adding to them.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor.permissao_usuario;"
                                                     "insert into vexor.permissao_usuario values ('POSTGRES', %1, %2, %3)")
                                          .arg(noInsert)
                                          .arg(noUpdate)
                                          .arg(noDelete));
    }

    // A value read on a connection of its own (what another session sees).
    static QString valor(const QString &sql)
    {
        return TestDatabase::instance().valor(sql);
    }
    // The condition is pasted after "where", so the default "true" counts the whole table: 3
    // straight after SetUp(). Text that is no number also comes out of toInt() as 0.
    static int conta(const QString &where = QStringLiteral("true"))
    {
        return valor(QStringLiteral("select count(*) from t_registro where ") + where).toInt();
    }

    // Exceptions that reach the application's handler, kept instead of shown.
    void capturaErros()
    {
        Guard::setHandler([this](QObject *, std::exception_ptr e) { erros.push_back(e); });
    }
    QString sqlStateDoErro(int i) const
    {
        // Rethrowing is how the type behind an exception_ptr is recovered. at(i) is inside the try
        // as well, so an index past the last error is reported as "(outra)", just like an
        // exception of another type.
        try {
            std::rethrow_exception(erros.at(i));
        } catch (const EDatabaseError &e) {
            return e.sqlState();
        } catch (...) {
            return QStringLiteral("(outra)");
        }
    }

    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        // A missing child records a failure but null is still returned, since an ASSERT cannot be
        // used in a function that returns a value. Callers that use the result directly, as
        // clica() does, depend on the name being right.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void clica(QWidget *w, const char *name) { child<QToolButton>(w, name)->click(); }
    // Types into a control the way a user does: focus, then keys.
    static void digita(QWidget *control, const QString &texto)
    {
        // In a plain QLineEdit, focus gained by Tab selects the whole text, so the first key typed
        // replaces the old content instead of adding to it.
        control->setFocus(Qt::TabFocusReason);
        // QTest::keyClicks asserts on characters outside ASCII; accented letters
        // go as key events that carry their text, as a keyboard sends them.
        for (const QChar ch : texto) {
            if (ch.unicode() < 128) {
                QTest::keyClick(control, ch.toLatin1());
            } else {
                // sendEvent() delivers at once and does not take ownership, so both events can
                // live on the stack.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(control, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(control, &release);
            }
        }
    }

    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    // Each exception_ptr keeps its exception alive after the handler has returned, which lets
    // sqlStateDoErro() rethrow it later.
    std::vector<std::exception_ptr> erros;

private:
    PGconn *m_conn = nullptr;
};
