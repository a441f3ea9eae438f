// Runs the requisition list's statement (the materials view that "&Localiza"
// opens) through Query for the last 60 days of the company with the most
// requisitions in them, every situation checked and every movement type, and
// reads every cell once as the grid would; each run after the first is what a
// user sees on the second and later searches of a session. Writes the same
// statement with its parameters as literals to SQLFILE so psql can run it.
//
//     bench_requisicoes CONNINFO SQLFILE [RUNS]
//
// Prints "empresa N", "rows N", "itens N", "movimentos N" and one "lista_ms X" per run.
#include "Database.h"
#include "Query.h"
#include "U_Requisicao_Novo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {

QString valor(Database &db, const QString &sql)
{
    ResultPtr r = db.exec(sql);
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

QString literal(const QDateTime &d)
{
    return QStringLiteral("TIMESTAMP '%1'").arg(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_requisicoes CONNINFO SQLFILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 1;
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    int status = 0;
    {
        Database db(QStringLiteral("Data_Base"));
        db.attach(conn);
        try {
            db.exec(QStringLiteral("select vexor.set_nls_parameters()"));
            const QDate hoje = QDate::fromString(valor(db, QStringLiteral("select current_date")), Qt::ISODate);
            const QDateTime inicio(hoje.addDays(-60), QTime(0, 0)), fim(hoje, QTime(23, 59, 59));
            const QString empresa = valor(db, QStringLiteral("select codigo_empresa from vexor_mat.requisicao "
                                                             "where data >= current_date - 60 group by 1 "
                                                             "order by count(*) desc, 1 limit 1"));
            std::printf("empresa %s\n", qPrintable(empresa));
            std::printf("movimentos %s\n",
                        qPrintable(valor(db, QStringLiteral("select count(*) from vexor_mat.conta_corrente_estoque"))));

            Query q(nullptr, QStringLiteral("Q_Requisicao"));
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.setSql(TF_Requisicao_Novo::SqlLista(false));
            auto liga = [&] {
                q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa.toLongLong());
                q.paramByName(QStringLiteral("ATENDIDA")).setValue(qlonglong(2));
                q.paramByName(QStringLiteral("CANCELADA")).setValue(qlonglong(1));
                q.paramByName(QStringLiteral("EXPIRADA")).setValue(qlonglong(1));
                q.paramByName(QStringLiteral("DATA_INICIAL")).setValue(inicio);
                q.paramByName(QStringLiteral("DATA_FINAL")).setValue(fim);
                q.paramByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setAsString(QStringLiteral("0"));
            };
            qlonglong celulas = 0;
            for (int i = 0; i < runs; ++i) {
                q.close();
                liga();
                QElapsedTimer t;
                t.start();
                q.open();
                for (int r = 0; r < q.recordCount(); ++r)
                    for (int c = 0; c < q.fieldCount(); ++c)
                        celulas += q.cell(r, c).isNull() ? 0 : 1;
                std::printf("lista_ms %.1f\n", t.nsecsElapsed() / 1e6);
            }
            std::printf("rows %d\n", q.recordCount());
            std::printf("itens %s\n",
                        qPrintable(valor(db, QStringLiteral("select count(*) from vexor_mat.item_requisicao i "
                                                            "join vexor_mat.requisicao r using (ano_requisicao, numero_requisicao) "
                                                            "where r.codigo_empresa = %1 and r.data between '%2' and '%3'")
                                                 .arg(empresa, inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate)))));

            QString sql = q.sql().join('\n');
            const QList<QPair<QString, QString>> literais = {
                {QStringLiteral("CODIGO_EMPRESA"), empresa},
                {QStringLiteral("ATENDIDA"), QStringLiteral("2")},
                {QStringLiteral("CANCELADA"), QStringLiteral("1")},
                {QStringLiteral("EXPIRADA"), QStringLiteral("1")},
                {QStringLiteral("DATA_INICIAL"), literal(inicio)},
                {QStringLiteral("DATA_FINAL"), literal(fim)},
                {QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QStringLiteral("'0'")},
            };
            for (const auto &[nome, lit] : literais)
                sql.replace(QRegularExpression(QStringLiteral("(?<!:):%1\\b").arg(nome),
                                               QRegularExpression::CaseInsensitiveOption),
                            lit);
            QFile f(QString::fromLocal8Bit(argv[2]));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write("SELECT vexor.set_nls_parameters();\n\\o /dev/null\n\\timing on\n");
                // Twice: the second run is the one timed, as for Query, after the new
                // session has read the catalog once.
                f.write(sql.toUtf8() + ";\n");
                f.write(sql.toUtf8() + ";\n");
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        db.detach();
    }
    PQfinish(conn);
    return status;
}
