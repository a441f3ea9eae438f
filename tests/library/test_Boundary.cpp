// The host boundary as a host sees it: load the library after the application
// object exists, hand over a session, open the workplace, unload.
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
QWidget *janela(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == nome)
            return w;
    return nullptr;
}

int linhasSessao(PGconn *c)
{
    PGresult *r = PQexec(c, "select count(*) from vexor.vexor_session where name like '*BDE*%'");
    const int n = atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    return n;
}
}

// The host hands over a session that is not open: the error is shown, and opening
// the workplace then refuses plainly instead of opening windows on it.
TEST(HostBoundary, FailedSyncIsShownAndTheWorkplaceRefusesToOpen)
{
    void *lib = dlopen(MAINT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(std::intptr_t, void *, std::intptr_t)>(dlsym(lib, "DBSync"));
    auto abre = reinterpret_cast<void (*)(std::intptr_t, unsigned char)>(dlsym(lib, "Ex_F_Ordem_Servico"));
    ASSERT_TRUE(dbSync && abre);

    // Every message the library shows is answered, and its text kept.
    QStringList mostrados;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            mostrados << box->text();
            if (!box->buttons().isEmpty())
                box->buttons().first()->click();
            return;
        }
        if (auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
            mostrados << memo->toPlainText();
        if (auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1")))
            ok->click();
        else
            w->close();
    });
    fecha.start(20);

    PGconn *morta = PQconnectdb("host=/nao/existe dbname=nenhum connect_timeout=1");
    ASSERT_NE(PQstatus(morta), CONNECTION_OK);
    dbSync(0, morta, 0);
    EXPECT_FALSE(mostrados.isEmpty()) << "the failed hand-over was not shown";

    mostrados.clear();
    abre(0, 0);
    EXPECT_EQ(janela("F_Ordem_Servico"), nullptr);
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados[0].contains(QStringLiteral("não pode ser aberto"))) << mostrados[0].toStdString();
    fecha.stop();
    PQfinish(morta);
}

TEST(HostBoundary, LoadSyncOpenAndExit)
{
    void *lib = dlopen(MAINT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // Start-up at load made the five globals.
    for (const char *nome : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_Erro"})
        EXPECT_NE(janela(nome), nullptr) << nome;

    auto dbSync = reinterpret_cast<void (*)(std::intptr_t, void *, std::intptr_t)>(dlsym(lib, "DBSync"));
    auto abre = reinterpret_cast<void (*)(std::intptr_t, unsigned char)>(dlsym(lib, "Ex_F_Ordem_Servico"));
    auto sair = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && abre && sair);

    PGconn *host = TestDatabase::instance().connect();
    PQclear(PQexec(host, "insert into vexor.vexor_session (name, c_value, n_value) values "
                         "('*BDE*LANGUAGE', '3', 1), ('*BDE*DEFAULT COMPANY', '1', 2), ('outro', 'x', 3)"));
    dbSync(0, host, 0);
    // The library read and deleted its rows, and left the host's own.
    EXPECT_EQ(linhasSessao(host), 0);
    PGresult *r = PQexec(host, "select count(*) from vexor.vexor_session");
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "1");
    PQclear(r);

    // Not modal: returns at once with the window open.
    abre(0, 0);
    QWidget *lista = janela("F_Ordem_Servico");
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(lista->isVisible());
    lista->close();
    QApplication::processEvents();

    sair();
    EXPECT_EQ(janela("F_Erro"), nullptr);
    // The host's session is still the host's.
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    r = PQexec(host, "select 1");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    PQclear(r);
    PQfinish(host);
}
