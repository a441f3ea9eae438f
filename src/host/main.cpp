// maintenance-host plays the ERP host: it logs in as a suite user, sets the
// company, writes the hand-over rows (never a password), loads the library,
// hands over its session and opens the workplace modally.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {
using DBSyncFn = void (*)(std::intptr_t, void *, std::intptr_t);
using ExFn = void (*)(std::intptr_t, unsigned char);
using ExitFn = void (*)();

// Sends one statement with its parameters as $1, $2 and so on. They go as text with no declared
// types, so the server infers each type from its place in the SQL. A failure is printed here, but
// the connection stays open: the caller must finish it.
bool exec(PGconn *c, const char *sql, std::initializer_list<QByteArray> params)
{
    std::vector<const char *> values;
    // The pointers borrow the byte arrays of the caller's list, which live until the whole call
    // has ended.
    for (const auto &p : params)
        values.push_back(p.constData());
    PGresult *r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "maintenance-host: %s", PQresultErrorMessage(r));
    // The error text belongs to the result, so it is printed before this frees it.
    PQclear(r);
    return ok;
}

QString libraryPath()
{
    // A path from the environment wins and is not tested here; a wrong one shows up when dlopen
    // fails.
    const QString env = qEnvironmentVariable("MAINT_LIBRARY");
    if (!env.isEmpty())
        return env;
    const QDir here(QCoreApplication::applicationDirPath());
    // Beside the host in the build tree, or where the package puts it.
    const QString soname = QStringLiteral(MAINT_LIB_SONAME);
    for (const QString &candidate : {here.filePath("libmaintenance.so"), here.filePath("../library/libmaintenance.so"),
                                     here.filePath(QStringLiteral(MAINT_LIB_FROM_BIN "/") + soname)})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    return soname;
}

// Takes a picture of the open workplace, then closes it so the host can finish.
void scheduleScreenshot(const QString &file)
{
    // The file name is captured by value because the timer fires 2.5 seconds later, when this
    // function has long returned.
    QTimer::singleShot(2500, [file] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        if (w) {
            w->grab().save(file);
            std::printf("maintenance-host: screenshot of %s written to %s\n", qPrintable(w->objectName()),
                        qPrintable(file));
            w->close();
        } else {
            std::fprintf(stderr, "maintenance-host: no window to take a picture of\n");
        }
    });
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription("Plays the ERP host for the maintenance workplace.");
    cli.addHelpOption();
    cli.addOptions({{"host", "socket folder or host", "host"},
                    {"port", "port", "port", "5432"},
                    {"dbname", "database", "dbname", "maintenance"},
                    {"user", "suite user (login role)", "user", "ADMIN"},
                    {"company", "company code", "company", "1"},
                    {"language", "1 Portuguese, 2 Spanish, 3 English", "language", "1"},
                    {"screenshot", "write a picture of the workplace and close it", "file"}});
    cli.process(app);

    // The password, when the installation uses one, comes from PGPASSWORD or
    // ~/.pgpass through libpq; it is never passed on.
    const QByteArray host = cli.value("host").toUtf8(), port = cli.value("port").toUtf8(),
                     dbname = cli.value("dbname").toUtf8(), user = cli.value("user").toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "application_name", nullptr};
    // libpq skips a null value and falls back to PGHOST or its own default, so an omitted --host
    // still connects.
    const char *values[] = {host.isEmpty() ? nullptr : host.constData(), port.constData(), dbname.constData(),
                            user.constData(), "maintenance-host", nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "maintenance-host: %s", PQerrorMessage(conn));
        // A failed attempt also returns a connection object that must be freed, after its message
        // has been read.
        PQfinish(conn);
        return 1;
    }
    const QByteArray company = cli.value("company").toUtf8();
    const QByteArray serverName = "host=" + host + " port=" + port + " dbname=" + dbname;
    // The company is set first, and a failure there skips the INSERT. LeParametrosSessao picks the
    // rows by their *BDE* prefix and sorts them by n_value, so the numbers 1 to 4 fix the order of
    // the hand-over text.
    if (!exec(conn, "SELECT vexor_pkg_vexor.set_empresa($1)", {company}) ||
        !exec(conn,
              "INSERT INTO vexor.vexor_session (name, c_value, n_value) VALUES "
              "('*BDE*LANGUAGE', $1, 1), ('*BDE*DEFAULT COMPANY', $2, 2), "
              "('*BDE*USER NAME', $3, 3), ('*BDE*SERVER NAME', $4, 4)",
              {cli.value("language").toUtf8(), company, user, serverName})) {
        PQfinish(conn);
        return 1;
    }

    const QByteArray lib = libraryPath().toUtf8();
    // Loading already runs the library's start-up, which uses the QApplication made above instead
    // of creating its own. RTLD_NOW makes an unresolved function fail here and not in the middle
    // of a run.
    void *handle = dlopen(lib.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "maintenance-host: %s\n", dlerror());
        PQfinish(conn);
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(handle, "DBSync"));
    auto abre = reinterpret_cast<ExFn>(dlsym(handle, "Ex_F_Ordem_Servico"));
    auto sair = reinterpret_cast<ExitFn>(dlsym(handle, "LibExit"));
    if (!dbSync || !abre || !sair) {
        std::fprintf(stderr, "maintenance-host: the library lacks its exports\n");
        PQfinish(conn);
        return 1;
    }
    // This must precede abre, which refuses to open a window until a session was taken over. It
    // returns nothing: a failed hand-over is reported by the library itself.
    dbSync(0, conn, 0);
    if (cli.isSet("screenshot"))
        scheduleScreenshot(cli.value("screenshot"));
    abre(0, 1);
    // The order matters: the library destroys its global objects while its code is still loaded
    // and the connection they were given still exists.
    sair();
    dlclose(handle);
    PQfinish(conn);
    return 0;
}
