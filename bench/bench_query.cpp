// Opens one statement through Query and reads every cell once, as a grid that
// scrolls through all rows would; prints the seconds taken.
#include "Database.h"
#include "Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_query CONNINFO SQL\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    Database db(QStringLiteral("Data_Base"));
    db.attach(conn);
    Query q;
    q.setSqlText(QString::fromUtf8(argv[2]));
    QElapsedTimer t;
    t.start();
    q.open();
    const qint64 opened = t.nsecsElapsed();
    qint64 touched = 0;
    for (int r = 0; r < q.recordCount(); ++r)
        for (int c = 0; c < q.fieldCount(); ++c)
            touched += q.cell(r, c).isNull() ? 0 : 1;
    const qint64 total = t.nsecsElapsed();
    std::printf("rows=%d cols=%d open_s=%.3f read_all_s=%.3f nonnull=%lld\n", q.recordCount(), q.fieldCount(),
                opened / 1e9, total / 1e9, static_cast<long long>(touched));
    q.close();
    db.detach();
    PQfinish(conn);
    return 0;
}
