/*
 * Fetches a bytea column piece by piece: one prepared query is run again with a moving start
 * position, and each result goes to the caller's callback before the next is asked for. The first
 * result also gives the total length, which ends the loop. A transaction surrounds all of it and
 * is committed after the last slice.
 */
#include "BytesArmazenados.h"

#include "Database.h"
#include "Errors.h"
#include "PgTypes.h"
#include "Query.h"
#include "RecordTransaction.h"

namespace BytesArmazenados {

void le(const QString &tabela, const QString &coluna, const QString &chave, qlonglong id,
        const Destino &grava, const QString &tag)
{
    Query fatia(nullptr, QStringLiteral("Q_ConteudoAnexo"));
    fatia.setBinaryResults(true);
    fatia.setSql({QStringLiteral("select %1octet_length(a.%2)::bigint tamanho,")
                      .arg(tag.isEmpty() ? QString() : tag + u' ', coluna),
                  QStringLiteral("       substring(a.%1 from :inicio for :tamanho) fatia").arg(coluna),
                  QStringLiteral("  from %1 a").arg(tabela),
                  QStringLiteral(" where a.%1 = :id").arg(chave)});
    fatia.paramByName(QStringLiteral("id")).setAsInteger(id);
    fatia.paramByName(QStringLiteral("tamanho")).setAsInteger(TamanhoFatia);
    Database &db = *fatia.database();
    // All slices from one snapshot: a file deleted meanwhile is not read in part.
    const bool propria = !db.inTransaction();
    // The question whether a transaction is open comes before this line, since this object opens
    // one. PostgreSQL accepts the isolation level only ahead of the transaction's first query, so
    // it is set before any slice is read.
    RecordTransaction transacao(db);
    if (propria)
        db.exec(QStringLiteral("set transaction isolation level repeatable read"));
    qint64 total = -1;
    // substring counts from 1, hence lido + 1. With 8 MiB slices a 20 MiB value is read from 1,
    // 8388609 and 16777217, the last slice being 4 MiB. While total is -1 the length is unknown,
    // so an empty value still takes one query and one callback of size 0.
    for (qint64 lido = 0; total < 0 || lido < total;) {
        fatia.paramByName(QStringLiteral("inicio")).setAsInteger(lido + 1);
        // Each slice goes from the result straight on.
        const ResultPtr r = fatia.execute();
        if (PQntuples(r.get()) == 0)
            throw Exception(QStringLiteral("O anexo não existe mais: outro usuário o excluiu."));
        if (total < 0) {
            if (PQgetisnull(r.get(), 0, 0))
                break;
            total = pgtypes::cellValue(r.get(), 0, 0, pgtypes::Conv::Int).toLongLong();
        }
        const int tamanho = PQgetlength(r.get(), 0, 1);
        // Without this check an empty slice before the end would leave lido unchanged and the loop
        // would never finish.
        if (tamanho == 0 && lido < total)
            throw Exception(QStringLiteral("O anexo mudou durante a leitura."));
        grava(PQgetvalue(r.get(), 0, 1), tamanho);
        lido += tamanho;
    }
    transacao.commit();
}

} // namespace BytesArmazenados
