// The printed service order (layout A, the one with most per order) of many orders to PDF, the
// way the user gets it: "&Imprime O.S." fills value list 1, the form opens in
// the preview (the pages are generated once) and the preview's print button
// writes them. Also the form printed straight to the device (TipoImpressao
// "Printer": two passes, the first counts the pages for "Página N de M").
//
//     bench_impressao_os CONNINFO OUTDIR N...
//
// The orders are the first N of a fixed pseudo-random order of all orders, so
// each smaller set is part of the larger ones. Per N prints
//   preview n=N pages=P open_s=O generate_s=X print_s=Y cpu_s=C
//   qtwriter n=N pages=P s=X cpu_s=C   (the same pages through QPdfWriter, not in cpu_s)
//   direct n=N pages=P s=X cpu_s=C
#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "Report.h"
#include "ReportViewer.h"
#include "U_Preview.h"
#include "U_ROrdemServicoNovo.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QPrinter>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The user of the preview: shows it (its show handler generates the pages),
// prints the pages to a PDF file and closes it.
class Usuario : public Dialogs {
public:
    QString pdf;
    int paginas = 0;
    QElapsedTimer relogio; // started when the printout is asked for
    double abrir = 0, gerar = 0, imprimir = 0;
    double imprimirQt = 0, cpuImprimirQt = 0;
    QPrinter *impressora = nullptr; // set to PDF output, made once

    int execModal(QDialog *w) override
    {
        auto *preview = qobject_cast<TF_Preview *>(w);
        if (!preview)
            return 0;
        abrir = relogio.nsecsElapsed() / 1e9; // queries and layout, before the preview opens
        QElapsedTimer t;
        t.start();
        w->show();
        QCoreApplication::processEvents();
        gerar = t.nsecsElapsed() / 1e9;
        t.restart();
        // The print dialog's "print to file": a printer writing a PDF file.
        impressora->setOutputFileName(pdf);
        preview->ppViewer1->document()->print(*impressora);
        imprimir = t.nsecsElapsed() / 1e9;
        // The same pages through Qt's PDF writer, for comparison.
        const double c = cpu();
        t.restart();
        {
            QPdfWriter escritor(QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral("_qt.pdf")));
            preview->ppViewer1->document()->print(escritor);
        }
        imprimirQt = t.nsecsElapsed() / 1e9;
        cpuImprimirQt = cpu() - c;
        paginas = preview->ppViewer1->pageCount();
        w->close();
        return 1;
    }
    Button message(QWidget *, Kind, const QString &t, int, const QString &) override
    {
        std::fprintf(stderr, "mensagem: %s\n", t.toUtf8().constData());
        return Ok;
    }
    bool inputText(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    void openFile(const QString &) override {}
    void printFile(const QString &) override {}
    void setClipboardText(const QString &) override {}
    void beep() override {}
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_impressao_os CONNINFO OUTDIR N...\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    const QString pasta = QString::fromLocal8Bit(argv[2]);
    int arg = 3;
    auto *usuario = new Usuario;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    usuario->impressora = &impressora;
    Dialogs::install(std::unique_ptr<Dialogs>(usuario));
    int status = 0;
    {
        Database db(QStringLiteral("Data_Base"));
        db.attach(conn);
        db.exec(QStringLiteral("select vexor.set_nls_parameters()"));
        db.exec(QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        try {
            for (; arg < argc; ++arg) {
                const int n = atoi(argv[arg]);
                db.exec(QStringLiteral("DELETE FROM VEXOR.CLAUSULA_IN WHERE CHAVE = 1"));
                db.exec(QStringLiteral("INSERT INTO VEXOR.CLAUSULA_IN (CHAVE, NUMERO)"
                                       " SELECT 1, SEQUENCIAL_ORDEM_SERVICO FROM VEXOR_MAN.ORDEM_SERVICO"
                                       " ORDER BY md5(SEQUENCIAL_ORDEM_SERVICO::text) LIMIT %1")
                            .arg(n));

                TF_ROrdemServicoNovo relatorio;
                usuario->pdf = pasta + QStringLiteral("/os_%1.pdf").arg(n);
                usuario->paginas = 0;
                double c0 = cpu();
                usuario->relogio.start();
                relatorio.RelatorioLayoutA(Report::Device::Screen);
                std::printf("preview n=%d pages=%d open_s=%.3f generate_s=%.3f print_s=%.3f cpu_s=%.3f\n", n,
                            usuario->paginas, usuario->abrir, usuario->gerar, usuario->imprimir,
                            cpu() - c0 - usuario->cpuImprimirQt);
                std::printf("qtwriter n=%d pages=%d s=%.3f cpu_s=%.3f\n", n, usuario->paginas, usuario->imprimirQt,
                            usuario->cpuImprimirQt);

                // Straight to the device: the main query open, the report written twice over.
                Report *r = relatorio.ppRelatorio;
                Query *q = relatorio.qryRelatorio;
                q->open();
                c0 = cpu();
                QElapsedTimer t;
                t.start();
                r->exportPdf(pasta + QStringLiteral("/os_direto_%1.pdf").arg(n));
                const double s = t.nsecsElapsed() / 1e9;
                std::printf("direct n=%d pages=%d s=%.3f cpu_s=%.3f\n", n, usuario->paginas, s, cpu() - c0);
                q->close();
                std::fflush(stdout);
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
