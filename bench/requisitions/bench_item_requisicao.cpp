// Times the save of one requisition item with every check on the demo
// database: the item checks in their order (conversion, approval, cost object,
// value, warehouse, stock, block, account, quota, material), the locked stock
// and quota check and the write of the item, as the item window's save runs
// them. Each run prepares a requisition, an employee and group rights for the
// session's user inside its transaction (untimed), times the checks and the
// write, and rolls back, so the database is left as it was.
//
//     bench_item_requisicao CONNINFO [RUNS]
//
// Prints "material M almoxarifado A objeto_custo O empenho E cota 0|1" and one
// "gravacao_ms X" per run.
#include "Database.h"
#include "Query.h"
#include "RegrasItemRequisicao.h"
#include "ValidacaoEstoque.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Gives the first column of the first row as text. No row gives a null QString, while an SQL NULL
// gives an empty one, because PQgetvalue returns "" for it.
QString valor(Database &db, const QString &sql)
{
    ResultPtr r = db.exec(sql);
    return PQntuples(r.get()) ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
}

// A material kept in a warehouse of its company with stock enough, whose group
// has an active account of its own; a quota-controlled one with a quota of this
// year for a cost object when there is one.
const char *Escolha = R"SQL(
select m.codigo_material, e.codigo_almoxarifado, a.codigo_empresa, coalesce(c.codigo_objeto_custo, o.codigo_objeto_custo),
       g.codigo_empenho, case when c.codigo_material is null then 0 else 1 end
  from vexor_mat.material m
  join vexor_mat.familia f on f.codigo_familia = m.codigo_familia
  join vexor_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
  join vexor_ger.empenho p on p.codigo_empenho = g.codigo_empenho and p.ativo = 1
  join vexor_mat.estoque e on e.codigo_material = m.codigo_material and e.ativo = 1
  join vexor_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
  left join vexor_mat.cota_consumo c on c.codigo_material = m.codigo_material and c.codigo_empresa = a.codigo_empresa
        and c.ano = extract(year from localtimestamp)::int and f.controla_cota_consumo = 1
  cross join lateral (select min(codigo_objeto_custo) codigo_objeto_custo from vexor_ger.objeto_custo where ativo = 1) o
 where m.tipo_material = 'M'
   and (f.controla_cota_consumo = 0 or c.codigo_material is not null)
   and vexor_mat_pkg_requisicao_reservado.saldo_disponivel(m.codigo_material, e.codigo_almoxarifado, localtimestamp(0)) > 10
   and not exists (select 1 from vexor_mat.historico_bloqueio_material h where h.codigo_material = m.codigo_material)
 order by (c.codigo_material is null), m.codigo_material, e.codigo_almoxarifado
 limit 1
)SQL";

} // namespace

// Exits with 2 on wrong usage, 1 when the connection fails, a check refuses the item or an error
// is caught, and 0 otherwise. Each pass of the loop is one full cycle of prepare, measure and
// undo.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_item_requisicao CONNINFO [RUNS]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all end up as one run, and
    // "5" gives five.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    int status = 0;
    {
        // db lives in an inner block so that its destructor has run before PQfinish below closes
        // the connection it was given.
        Database db(QStringLiteral("Data_Base"));
        db.attach(conn);
        try {
            db.exec(QStringLiteral("select vexor.set_nls_parameters()"));
            ResultPtr r = db.exec(QString::fromUtf8(Escolha));
            // col below reads row 0 without looking, so an empty choice has to stop here.
            if (PQntuples(r.get()) == 0)
                throw Exception(QStringLiteral("no material fit for the bench in this database"));
            // Captures r by reference, so r must not be reassigned while col is in use. A NULL
            // column arrives as empty text and becomes 0.
            auto col = [&](int c) { return QString::fromUtf8(PQgetvalue(r.get(), 0, c)).toLongLong(); };
            // The numbers follow the select list of Escolha, so a column added or moved there must
            // be moved here too. col(3) is the quota's cost object when the material has a quota,
            // else the lowest active one.
            const qlonglong material = col(0), almox = col(1), empresa = col(2), oc = col(3), conta = col(4), cota = col(5);
            std::printf("material %lld almoxarifado %lld objeto_custo %lld empenho %lld cota %lld\n", material, almox, oc,
                        conta, cota);
            const QString usuario = valor(db, QStringLiteral("select vexor.usuario_atual()"));
            const int ano = QDate::currentDate().year();

            // One object serves all the runs. Its account plan answer is fetched into c.plano
            // before the timer starts, so that call is not in the figure.
            ValidacaoEstoque validacao;
            for (int i = 0; i < runs; ++i) {
                // The transaction has to open before the first insert, or the rollback at the end
                // of the pass would not undo the preparation. PostgreSQL does not roll back
                // nextval, so each run takes a new requisition number and the sequence stays
                // advanced.
                db.startTransaction();
                // The session's user as an employee with the cost object and the rights of the group.
                const QString numero = valor(db, QStringLiteral("select nextval('vexor_mat.sq_numero_requisicao')"));
                // The header goes in before its item. Its year, number, company, type 'A' and
                // midnight date are given again in ContextoItem below, so change both together.
                db.exec(QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante,"
                                       " codigo_empresa, tipo_requisicao) values (%1, %2, date_trunc('day', localtimestamp(0)),"
                                       " vexor.usuario_atual(), %3, 'A')")
                            .arg(ano)
                            .arg(numero)
                            .arg(empresa));
                // The code is the highest one plus one: 500 gives 501, and an empty table gives 1
                // through the coalesce.
                db.exec(QStringLiteral("insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa,"
                                       " codigo_objeto_custo) values ((select coalesce(max(codigo_funcionario), 0) + 1"
                                       " from vexor_rh.funcionario), 'BENCH', vexor.usuario_atual(), %1, %2)")
                            .arg(empresa)
                            .arg(oc));
                // Family and group are taken from the material itself, so the rights fit whatever
                // Escolha picked. When the user already has a conflicting row, that row stays with
                // the rights it had.
                db.exec(QStringLiteral("insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar,"
                                       " autoriza_requisicao) select codigo_familia, codigo_grupo, vexor.usuario_atual(), 1, 1"
                                       " from vexor_mat.material where codigo_material = %1 on conflict do nothing")
                            .arg(material));

                Query item;
                // WHERE 1 = 0 brings the columns without any row. The casts add names that are
                // then fields of the item besides the table's own.
                item.setSql({QStringLiteral("SELECT I.*, CAST(NULL AS VARCHAR(60)) \"Descricao Almoxarifado\","),
                             QStringLiteral("       CAST(NULL AS INTEGER) CODIGO_BEM, CAST(NULL AS VARCHAR(100)) DESCRICAO_BEM,"),
                             QStringLiteral("       CAST(NULL AS NUMERIC) VALOR_SAIDA, CAST(%1 AS SMALLINT) CONTROLA_COTA_CONSUMO")
                                 .arg(cota),
                             QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I WHERE 1 = 0")});
                item.open();
                item.insert();
                item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(material);
                item.fieldByName(QStringLiteral("ANO_REQUISICAO")).setValue(qlonglong(ano));
                item.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).setValue(numero.toLongLong());
                item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(almox);
                item.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(oc);
                // One unit, typed in the material's own unit of measure, stays well under the
                // balance above 10 that Escolha asks for. QUANTIDADE_REQUISITADA is not set here:
                // the insert reads it from the item after verificaItem has run.
                item.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).setValue(1.0);
                item.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).setValue(
                    valor(db, QStringLiteral("select codigo_unidade_medida from vexor_mat.material where codigo_material = %1")
                                  .arg(material)));
                item.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).setValue(0.0);
                item.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(conta);

                ContextoItem c;
                c.ano = qlonglong(ano);
                c.numero = numero.toLongLong();
                c.data = QDateTime(QDate::currentDate(), QTime(0, 0));
                c.empresa = empresa;
                c.tipoRequisicao = QStringLiteral("A");
                c.atendida = QStringLiteral("Não");
                c.empresaSelecionada = double(empresa);
                c.usuario = usuario;
                c.plano = validacao.planoContasUnificado();

                QElapsedTimer t;
                // Starts only now, so the preparing inserts and the unit lookup above stay out of
                // the time.
                t.start();
                // A refusal leaves the loop as RecusaItem, skipping the insert and the rollback.
                // The open transaction then ends with the connection, and PostgreSQL discards it.
                RegrasItemRequisicao::verificaItem(item, c, validacao);
                // Both converted and approved quantities are read back from the item, not from the
                // constants above, so the row holds what the checks left there.
                db.exec(QStringLiteral("insert into vexor_mat.item_requisicao (codigo_material, ano_requisicao, numero_requisicao,"
                                       " codigo_objeto_custo, codigo_almoxarifado, quantidade_requisitada, quantidade_aprovada,"
                                       " quantidade_digitada, codigo_unidade_digitada, codigo_empenho, id_bem)"
                                       " values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, null)"),
                        {material, c.ano, c.numero, oc, almox, item.fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).value(),
                         item.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).value(), 1.0,
                         item.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).value(), conta});
                // Read before the rollback so that undoing is not measured. 2,500,000 ns prints as
                // 2.500.
                const double ms = double(t.nsecsElapsed()) / 1e6;
                // Also clears the way for the next pass, which inserts the same user as an
                // employee again.
                db.rollback();
                std::printf("gravacao_ms %.3f\n", ms);
            }
        } catch (const RecusaItem &e) {
            std::fprintf(stderr, "refused: %s\n", e.what());
            status = 1;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    }
    PQfinish(conn);
    return status;
}
