// The listing report of a grid to PDF at several row counts (seconds per page
// should stay flat), and the .xlsx export of the same rows against writing the
// same cells with libxlsxwriter alone.
//   bench_listagem CONNINFO ROWS OUTDIR
#include "C_Print_Form5.h"
#include "DBGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "U_Listagem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <xlsxwriter.h>

namespace {

// Answers No to every question: the export must not wait for a user.
class NoDialogs : public Dialogs {
public:
    Button message(QWidget *, Kind, const QString &, int, const QString &) override { return No; }
    int execModal(QDialog *) override { return 0; }
    bool inputText(QWidget *, const QString &, const QString &, QString &) override { return false; }
    // An empty name here, like the zero and false from the other prompts, means that no file, form
    // result or text was chosen.
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    void openFile(const QString &) override {}
    void printFile(const QString &) override {}
    void setClipboardText(const QString &) override {}
    void beep() override {}
};

// One row per g, with whole number, text, decimal and timestamp columns, so rawXlsx goes through
// each of its cell branches. For g = 6 the row has valor 9.00, data 00:06 on the first day,
// situacao 'E' and setor 'Setor 6'.
QString sql(int rows)
{
    // Only %1 is a place marker: the modulo signs are followed by a space, so arg() leaves them in
    // the SQL.
    return QStringLiteral("select g as codigo, 'Equipamento ' || g || ' da linha de envase' as nome,"
                          " (g * 1.5)::numeric(14,2) as valor, timestamp '2024-01-01' + g * interval '1 minute' as data,"
                          " case g % 4 when 0 then 'A' when 1 then 'N' when 2 then 'E' else 'P' end as situacao,"
                          " 'Setor ' || (g % 97) as setor"
                          " from generate_series(1, %1) g order by g")
        .arg(rows);
}

// Returns wall seconds and hands back the page count and CPU seconds through the references.
// Building the grid and the report stays outside both clocks; q must already be open.
double listing(Query &q, const QString &pdf, int &pages, double &cpu)
{
    // Declared before rel, so it is destroyed after the report that was built from it.
    TDBGrid grid;
    grid.setQuery(&q);
    grid.addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"), 60);
    grid.addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"), 260);
    grid.addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), 80);
    grid.addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 120);
    grid.addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Sit."), 30);
    grid.addColumn(QStringLiteral("SETOR"), QStringLiteral("Setor"), 90);
    TF_Listagem rel;
    rel.CriaRelatorio(&grid);
    rel.QRLabel1->setCaption(QStringLiteral("Listagem Equipamentos"));
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    rel.QuickRep1->exportPdf(pdf);
    cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    const double s = t.nsecsElapsed() / 1e9;
    // Read once both times are taken, so counting pages costs the figures nothing.
    pages = rel.QuickRep1->pageCount();
    return s;
}

// The same cells as exportar_excel2 writes, straight through libxlsxwriter.
double rawXlsx(Query &q, const QString &path)
{
    QElapsedTimer t;
    t.start();
    // In this mode libxlsxwriter flushes a row when a later one begins, so cells must be written
    // row by row. Swapping the two loops below would lose cells.
    lxw_workbook_options opt{};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Relatório");
    // A date cell holds a plain serial number; without this format it would show as one.
    lxw_format *dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd/mm/yyyy hh:mm:ss");
    const int cols = q.fieldCount();
    for (int c = 0; c < cols; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), q.field(c).displayLabel().toUtf8().constData(), nullptr);
    for (int r = 0; r < q.recordCount(); ++r)
        for (int c = 0; c < cols; ++c) {
            // A null leaves its cell out altogether, rather than writing 0 or an empty text.
            if (q.cellIsNull(r, c))
                continue;
            const Value v = q.cell(r, c);
            switch (q.field(c).dataType()) {
            case FieldType::Integer:
            case FieldType::Float:
                // Row 0 holds the captions, so record 0 goes to sheet row 1.
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case FieldType::DateTime: {
                const QDateTime d = v.toDateTime();
                // Seconds are passed whole; any milliseconds in the value are dropped.
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                double(d.time().second())};
                worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &dt, dateFmt);
                break;
            }
            default:
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    // Closing assembles the file and frees the workbook with its sheet and format, so it belongs
    // inside the timing and nothing may use them afterwards.
    workbook_close(wb);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks the platform plugin in its constructor. It replaces
    // any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_listagem CONNINFO ROWS OUTDIR\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    // Text that is not a number gives 0, and the generated series is then empty.
    const int rows = QString::fromLatin1(argv[2]).toInt();
    const QString out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    Dialogs::install(std::make_unique<NoDialogs>());
    Database db(QStringLiteral("Data_Base"));
    db.attach(conn);
    {
        // The listing at a quarter, half and all of the rows: seconds per page.
        for (int n : {rows / 4, rows / 2, rows}) {
            // A fresh query per size: ROWS = 1000 gives listings of 250, 500 and 1000 rows. They
            // share one PDF name, so the file left at the end is the largest.
            Query q;
            q.setSqlText(sql(n));
            q.open();
            int pages = 0;
            double cpu = 0;
            const double s = listing(q, out + QStringLiteral("/listagem.pdf"), pages, cpu);
            std::printf("listing rows=%d pages=%d seconds=%.3f cpu=%.3f\n", n, pages, s, cpu);
            std::fflush(stdout);
        }
        // Opened once, ahead of the timers, and shared by both writers in all three rounds.
        Query q;
        q.setSqlText(sql(rows));
        q.open();
        TF_Print_Form5 form;
        // The fastest of three rounds is kept, which damps noise from other processes; the start
        // value is larger than any real run.
        double best = 1e9, bestRaw = 1e9;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            form.exportar_excel2(&q, out + QStringLiteral("/export.xlsx"));
            best = std::min(best, t.nsecsElapsed() / 1e9);
            bestRaw = std::min(bestRaw, rawXlsx(q, out + QStringLiteral("/raw.xlsx")));
        }
        std::printf("xlsx rows=%d ours=%.3f raw=%.3f\n", rows, best, bestRaw);
    }
    // The queries and the form went out of scope with the block above. db outlives PQfinish, so it
    // has to let go of the connection first.
    db.detach();
    PQfinish(conn);
    return 0;
}
