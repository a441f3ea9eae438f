// Opens the service order list offscreen on a database with demo orders and
// times "&Localizar" (B_FiltroClick) with all five situations, every company and
// four years of opening dates, until the grid shows the rows; then a title-click
// sort and a scroll to the last row. Writes the statement it ran, with its value
// list and parameters as literals, to SQLFILE so psql can run the same.
//
//     bench_ordem_servico CONNINFO SQLFILE [RUNS]
//
// Then the same search over the last 30 days. Prints "rows N", one "filtro_ms X" per run,
// "rows30 N", one "filtro30_ms X" per run, "ordena_ms X" and "rola_ms X".
#include "DBGrid.h"
#include "Database.h"
#include "Query.h"
#include "U_Ordem_Servico.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {

QString literalData(const QDate &d)
{
    return QStringLiteral("TIMESTAMP '%1 00:00:00'").arg(d.toString(QStringLiteral("yyyy-MM-dd")));
}

void repinta(TDBGrid *g)
{
    QCoreApplication::processEvents();
    g->viewport()->repaint();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_ordem_servico CONNINFO SQLFILE [RUNS]\n");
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
        db.exec(QStringLiteral("select vexor.set_nls_parameters()"));
        try {
            auto *w = new TF_Ordem_Servico;
            w->resize(1280, 800);
            w->show();
            QCoreApplication::processEvents();
            for (QCheckBox *c : {w->cbNovas, w->cbAbertas, w->cbPreEncerradas, w->cbEncerradas, w->cbFixas})
                c->setChecked(true);
            w->DBLookupComboBox1->setCurrentIndex(w->DBLookupComboBox1->findData(qlonglong(0)));
            w->deValor1->setDate(w->deValor2->date().addYears(-4));
            TDBGrid *g = w->grdTableOrdemServico;
            Query *q = w->Q_Ordem_Servico;

            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                w->B_FiltroClick();
                repinta(g);
                std::printf("filtro_ms %.1f\n", t.nsecsElapsed() / 1e6);
            }
            std::printf("rows %d\n", g->gridModel()->rowCount());

            // The daily search: the last 30 days, every situation and company.
            const QDate inicio = w->deValor1->date();
            w->deValor1->setDate(w->deValor2->date().addDays(-30));
            w->B_FiltroClick(); // warms the plan of the shorter range
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                w->B_FiltroClick();
                repinta(g);
                std::printf("filtro30_ms %.1f\n", t.nsecsElapsed() / 1e6);
            }
            std::printf("rows30 %d\n", g->gridModel()->rowCount());
            w->deValor1->setDate(inicio);
            w->B_FiltroClick();

            QElapsedTimer t;
            t.start();
            const int coluna = g->columnOfField(QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
            emit g->titleClicked(coluna, QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
            repinta(g);
            std::printf("ordena_ms %.1f\n", t.nsecsElapsed() / 1e6);
            t.restart();
            g->scrollToBottom();
            q->last();
            repinta(g);
            std::printf("rola_ms %.1f\n", t.nsecsElapsed() / 1e6);

            // The same statement for psql: its session gets the same value list.
            QString sql = q->sqlText();
            sql.replace(QRegularExpression(QStringLiteral(":Data_Inicial\\b"), QRegularExpression::CaseInsensitiveOption),
                        literalData(w->deValor1->date()));
            sql.replace(QRegularExpression(QStringLiteral(":Data_Final\\b"), QRegularExpression::CaseInsensitiveOption),
                        literalData(w->deValor2->date()));
            sql.replace(QRegularExpression(QStringLiteral(":EMPRESA\\b"), QRegularExpression::CaseInsensitiveOption),
                        QStringLiteral("0"));
            QFile f(QString::fromLocal8Bit(argv[2]));
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write("INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');\n");
                // The list's own session setting for its search (the sort stays in memory).
                f.write("SET work_mem = '256MB';\n");
                f.write("\\o /dev/null\n\\timing on\n");
                f.write(sql.toUtf8() + ";\n");
            }
            // And its plan, for where the time goes.
            QFile e(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".explain"));
            if (e.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                e.write("INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, CARACTER) VALUES (1, 'N'), (1, 'A'), (1, 'E'), (1, 'F'), (1, 'P');\n");
                e.write("SET work_mem = '256MB';\n");
                e.write("EXPLAIN (ANALYZE, BUFFERS) " + sql.toUtf8() + ";\n");
            }
            delete w;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        db.detach();
    }
    PQfinish(conn);
    return status;
}
