// The attachment round trip the way the purchase request's page does it: the
// file read, stored as a new attachment of a request, read back in binary form
// and written to a file.
//
//     bench_anexos CONNINFO FILE OUTFILE
//
// Attaches to a request of year 2099 made for the run (on the first company and
// material of the database) and removes it and its attachment at the end. Prints
//   store_s=S read_s=R total_s=T bytes=N
#include "AnexosSolicitacao.h"
#include "Database.h"
#include "Errors.h"
#include "Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_anexos CONNINFO FILE OUTFILE\n");
        return 2;
    }
    try {
        Database db(QStringLiteral("Data_Base"));
        db.setParams({QStringLiteral("SERVER NAME=") + QString::fromLocal8Bit(argv[1])});
        db.open();
        db.exec(QStringLiteral(
            "insert into vexor_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, "
            "codigo_material, data, quantidade, aprovado) "
            "select 2099, 990001, (select min(codigo_empresa) from vexor_fis.empresa), "
            "(select min(codigo_material) from vexor_mat.material), localtimestamp(0), 1, 'P' "
            "on conflict do nothing"));

        QElapsedTimer relogio;
        relogio.start();
        // In and out in slices, as the page does: the file is never whole in memory.
        const qlonglong id = ConteudoAnexo::insere(2099, 990001, QStringLiteral("bench.bin"), QString::fromLocal8Bit(argv[2]));
        const double gravacao = relogio.nsecsElapsed() / 1e9;
        relogio.restart();
        qlonglong tamanho = 0;
        {
            QFile saida(QString::fromLocal8Bit(argv[3]));
            if (!saida.open(QIODevice::WriteOnly))
                throw Exception(QStringLiteral("cannot write ") + saida.fileName());
            ConteudoAnexo::le(id, [&](const char *dados, qsizetype n) {
                if (saida.write(dados, n) != n)
                    throw Exception(QStringLiteral("cannot write ") + saida.fileName());
                tamanho += n;
            });
        }
        const double leitura = relogio.nsecsElapsed() / 1e9;
        std::printf("store_s=%.3f read_s=%.3f total_s=%.3f bytes=%lld\n", gravacao, leitura, gravacao + leitura,
                    tamanho);
        db.exec(QStringLiteral("delete from vexor_mat.solicitacao_compra where ano_solicitacao = 2099 "
                               "and numero_solicitacao = 990001"));
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench_anexos: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
