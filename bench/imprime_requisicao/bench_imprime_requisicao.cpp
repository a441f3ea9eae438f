// The printed requisition of many items to PDF, the way the user gets it:
// "&Imprime" reads the requisition and its items, the preview's showing
// generates the pages once and its print writes them. Also the report written
// straight to a PDF file.
//
//     bench_imprime_requisicao CONNINFO OUTDIR [wN] N...
//
// wN: a printout of N items first, reported as "warmup": the first printout of
// a process also loads the fonts and the PDF writer, which later ones reuse.
// The requisitions (N items each, materials with a priced entry so every line
// has an average cost) are made inside a transaction that is rolled back at the
// end: the database is left as it was. Per N prints
//   preview n=N pages=P open_s=O generate_s=X print_s=Y cpu_s=C open_cpu=.. generate_cpu=.. print_cpu=..
//   qtwriter n=N pages=P s=X cpu_s=C   (the same pages through QPdfWriter, not in cpu_s)
//   direct n=N pages=P s=X cpu_s=C
// (process CPU seconds per step beside the wall seconds: on a busy machine the
// CPU figures show where the work is).
#include "Database.h"
#include "Dialogs.h"
#include "Report.h"
#include "ReportViewer.h"
#include "U_Imprime_Requisicao.h"
#include "U_Preview.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

constexpr int kAno = 2099;
constexpr qlonglong kBase = 990000; // requisition numbers and material codes of the bench

// The user of the preview: shows it (its show handler generates the pages),
// prints the pages to a PDF file and closes it.
class Usuario : public Dialogs {
public:
    QString pdf;
    QElapsedTimer relogio; // started when "&Imprime" is pressed
    double cpuInicio = 0; // process CPU when "&Imprime" is pressed
    int paginas = 0;
    double abrir = 0, gerar = 0, imprimir = 0;
    double cpuAbrir = 0, cpuGerar = 0, cpuImprimir = 0;
    double imprimirQt = 0, cpuImprimirQt = 0;

    QPrinter *impressora = nullptr; // set to PDF output, made once

    int execModal(QDialog *w) override
    {
        auto *preview = qobject_cast<TF_Preview *>(w);
        if (!preview)
            return 0;
        abrir = relogio.nsecsElapsed() / 1e9;
        double c = cpu();
        cpuAbrir = c - cpuInicio;
        QElapsedTimer t;
        t.start();
        w->show();
        QCoreApplication::processEvents();
        gerar = t.nsecsElapsed() / 1e9;
        cpuGerar = cpu() - c;
        c = cpu();
        t.restart();
        // The print dialog's "print to file": a printer writing a PDF file.
        impressora->setOutputFileName(pdf);
        preview->ppViewer1->document()->print(*impressora);
        imprimir = t.nsecsElapsed() / 1e9;
        cpuImprimir = cpu() - c;
        // The same pages through Qt's PDF writer, for comparison.
        c = cpu();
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

// `quantos` materials made from the demo's ones (name, unit, group), each with one priced entry.
void criaMateriais(Database &db, int quantos)
{
    db.exec(QStringLiteral(
        "insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,"
        "                                tipo_material)"
        " select %1 + g, left(m.nome || ' LOTE ' || g, 100), m.codigo_unidade_medida, m.codigo_familia, m.codigo_grupo, 'M'"
        "   from generate_series(1, %2) g"
        "   cross join lateral (select * from vexor_mat.material mm where mm.tipo_material = 'M'"
        "                        order by mm.codigo_material"
        "                        offset (g %% (select count(*) from vexor_mat.material c where c.tipo_material = 'M'))"
        "                        limit 1) m")
                .arg(kBase)
                .arg(quantos)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    db.exec(QStringLiteral(
        "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao,"
        "                                              especie, quantidade, valor_unitario)"
        " select %1 + g, (select min(codigo_almoxarifado) from vexor_mat.almoxarifado where codigo_empresa = 1),"
        "        localtimestamp(0) - interval '30 days', 'E', 'INV', 100, 1 + (g %% 97) * 0.37"
        "   from generate_series(1, %2) g")
                .arg(kBase)
                .arg(quantos)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

// A requisition of company 1 with the first `itens` of those materials.
void criaRequisicao(Database &db, int itens)
{
    db.exec(QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante,"
                           "                                  codigo_empresa, atendida)"
                           " values (%1, %2, localtimestamp(0), 'ALMOXARIFE', 1, 0)")
                .arg(kAno)
                .arg(kBase + itens));
    db.exec(QStringLiteral(
        "insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,"
        "    codigo_objeto_custo, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada)"
        " select %1, %2, m.codigo_material,"
        "        (select min(codigo_almoxarifado) from vexor_mat.almoxarifado where codigo_empresa = 1),"
        "        (select min(codigo_objeto_custo) from vexor_ger.objeto_custo where codigo_empresa = 1),"
        "        1 + m.codigo_material %% 7, m.codigo_unidade_medida, 1 + m.codigo_material %% 7"
        "   from vexor_mat.material m where m.codigo_material between %3 + 1 and %3 + %4")
                .arg(kAno)
                .arg(kBase + itens)
                .arg(kBase)
                .arg(itens)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_imprime_requisicao CONNINFO OUTDIR N...\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    const QString pasta = QString::fromLocal8Bit(argv[2]);
    QList<int> tamanhos;
    int aquecimento = 0;
    for (int arg = 3; arg < argc; ++arg) {
        if (argv[arg][0] == 'w')
            aquecimento = atoi(argv[arg] + 1);
        else
            tamanhos << atoi(argv[arg]);
    }
    if (aquecimento > 0)
        tamanhos.prepend(aquecimento);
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
        db.startTransaction();
        try {
            const int maior = *std::max_element(tamanhos.begin(), tamanhos.end());
            criaMateriais(db, maior);
            for (int n : tamanhos)
                criaRequisicao(db, n);
            db.exec(QStringLiteral("analyze vexor_mat.item_requisicao"));
            for (int i = 0; i < tamanhos.size(); ++i) {
                const int n = tamanhos[i];
                usuario->pdf = pasta + QStringLiteral("/requisicao_%1.pdf").arg(n);
                usuario->paginas = 0;
                const bool aquece = aquecimento > 0 && i == 0;
                double c0 = cpu();
                usuario->cpuInicio = c0;
                usuario->relogio.start();
                if (!TF_Imprime_Requisicao::Imprime(nullptr, kAno, kBase + n))
                    throw std::runtime_error("requisição sem itens");
                std::printf("%s n=%d pages=%d open_s=%.3f generate_s=%.3f print_s=%.3f cpu_s=%.3f open_cpu=%.3f"
                            " generate_cpu=%.3f print_cpu=%.3f\n",
                            aquece ? "warmup" : "preview", n, usuario->paginas, usuario->abrir, usuario->gerar,
                            usuario->imprimir, cpu() - c0 - usuario->cpuImprimirQt, usuario->cpuAbrir, usuario->cpuGerar, usuario->cpuImprimir);
                if (aquece)
                    continue;
                std::printf("qtwriter n=%d pages=%d s=%.3f cpu_s=%.3f\n", n, usuario->paginas, usuario->imprimirQt,
                            usuario->cpuImprimirQt);

                TF_Imprime_Requisicao relatorio;
                relatorio.CarregaRequisicao(kAno, kBase + n);
                c0 = cpu();
                QElapsedTimer t;
                t.start();
                const QString direto = pasta + QStringLiteral("/requisicao_direto_%1.pdf").arg(n);
                relatorio.QuickRep1->exportPdf(direto);
                const double s = t.nsecsElapsed() / 1e9;
                std::printf("direct n=%d pages=%d s=%.3f cpu_s=%.3f\n", n, relatorio.QuickRep1->pageCount(), s,
                            cpu() - c0);
                std::fflush(stdout);
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
        db.rollback();
        db.detach();
    }
    PQfinish(conn);
    return status;
}
