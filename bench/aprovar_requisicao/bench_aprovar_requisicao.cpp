// "Ap&rovar Todos" on one requisition of N items, every one of a
// quota-controlled family with a quota of its own (period types M, B, T, S, A
// in turn): the quota rows locked and read, the approved quantities written,
// the count of what is left and the requisition marked approved, in one
// transaction, committed.
//
//     bench_aprovar_requisicao CONNINFO N RUNS
//
// Writes its materials, quotas and requisition (year 2099) and commits them:
// run it on a copy of the demo database. Prints per run
//   run n=N s=X cpu_s=C restantes=R
#include "AprovacaoRequisicao.h"
#include "Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {
double cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

constexpr int kAno = 2099;
constexpr qlonglong kBase = 980000; // material codes, family and requisition number of the bench

void criaMundo(Database &db, int itens)
{
    const QString sql = QStringLiteral(R"SQL(
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (%1, 'BENCH COTAS', 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (%1, 1, 'BENCH COTAS');
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao)
  values (%1, 1, 'POSTGRES', 1, 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo, tipo_material)
  select %1 + g, 'MATERIAL DE BANCADA ' || g, (select min(codigo_unidade_medida) from vexor_mat.unidade_medida),
         %1, 1, 'M'
    from generate_series(1, %2) g;
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
  select 1, (select min(codigo_objeto_custo) from vexor_ger.objeto_custo where codigo_empresa = 1), %1 + g, %3,
         substr('MBTSA', 1 + g % 5, 1), 1000
    from generate_series(1, %2) g;
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa, atendida)
  values (%3, %1, make_date(%3, 6, 15), 'POSTGRES', 1, 0);
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
    codigo_objeto_custo, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada)
  select %3, %1, m.codigo_material,
         (select min(codigo_almoxarifado) from vexor_mat.almoxarifado where codigo_empresa = 1),
         (select min(codigo_objeto_custo) from vexor_ger.objeto_custo where codigo_empresa = 1),
         1 + m.codigo_material % 7, m.codigo_unidade_medida, 1 + m.codigo_material % 7
    from vexor_mat.material m where m.codigo_familia = %1;
analyze vexor_mat.cota_consumo; analyze vexor_mat.item_requisicao; analyze vexor_mat.requisicao_reservado;
)SQL");
    for (const QString &s : sql.arg(kBase).arg(itens).arg(kAno).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            db.exec(s);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_aprovar_requisicao CONNINFO N RUNS\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    const int itens = atoi(argv[2]);
    const int vezes = atoi(argv[3]);
    int status = 0;
    {
        Database db(QStringLiteral("Data_Base"));
        db.attach(conn);
        try {
            db.exec(QStringLiteral("select vexor.set_nls_parameters()"));
            db.exec(QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
            criaMundo(db, itens);
            AprovacaoRequisicao aprovacao;
            const AprovacaoRequisicao::Requisicao r{kAno, kBase, 1, 6};
            for (int i = 0; i < vezes; ++i) {
                db.exec(QStringLiteral("update vexor_mat.item_requisicao set quantidade_aprovada = 0"
                                       " where ano_requisicao = %1 and numero_requisicao = %2")
                            .arg(kAno)
                            .arg(kBase));
                QElapsedTimer t;
                t.start();
                const double c0 = cpu();
                db.startTransaction();
                const AprovacaoRequisicao::ResultadoTodos resultado = aprovacao.aprovaTodos(r, QStringLiteral("POSTGRES"));
                db.commit();
                std::printf("run n=%d s=%.4f cpu_s=%.4f restantes=%d%s\n", itens, t.nsecsElapsed() / 1e9, cpu() - c0,
                            resultado.restantes, resultado.recusa ? " recusa" : "");
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    }
    PQfinish(conn);
    return status;
}
