/*
 * Looks an asset up by its code and copies its id and description into two fields of the caller's
 * row. Both fields are either filled from the same record or cleared together, so an id never
 * stays beside another asset's description.
 */
#include "BemRequisicao.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Field.h"
#include "Query.h"

void atribuiBem(QWidget *janela, const Value &codigo, Field &idBem, Field &descricaoBem)
{
    if (codigo.isNull() || codigo.toDouble() == 0) {
        idBem.clear();
        descricaoBem.clear();
        return;
    }
    Query q;
    // The second branch returns a fixed 'A' as its status, so the inactive check below can refuse
    // fleet equipment but not industrial objects. Just the first row is read.
    q.setSql({QStringLiteral("SELECT E.DESCRICAO, E.ID_BEM, EF.NUMERO_PLACA, EF.ATIVO_INATIVO FROM VEXOR_FIS.BEM E"),
              QStringLiteral("  JOIN VEXOR_FRO.EQUIPAMENTO EF ON EF.ID_BEM = E.ID_BEM WHERE E.CODIGO_BEM = :CODIGO_BEM"),
              QStringLiteral("UNION ALL"),
              QStringLiteral("SELECT E.DESCRICAO, E.ID_BEM, CAST('' AS VARCHAR(10)) NUMERO_PLACA, CAST('A' AS VARCHAR(1)) ATIVO_INATIVO"),
              QStringLiteral("  FROM VEXOR_FIS.BEM E JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = E.ID_BEM"),
              QStringLiteral(" WHERE E.CODIGO_BEM = :CODIGO_BEM")});
    q.paramByName(QStringLiteral("CODIGO_BEM")).setValue(codigo);
    q.open();
    QString erro;
    if (q.isEmpty())
        erro = QStringLiteral("ATENÇÃO: O Bem não foi localizado !");
    else if (q.fieldByName(QStringLiteral("ATIVO_INATIVO")).asString() != QLatin1String("A"))
        erro = QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!");
    // Clearing comes before the throw, so the caller's row keeps no earlier asset.
    if (!erro.isEmpty()) {
        Dialogs::error(janela, erro);
        idBem.clear();
        descricaoBem.clear();
        throw Abort();
    }
    idBem.setValue(q.fieldByName(QStringLiteral("ID_BEM")).value());
    descricaoBem.setValue(q.fieldByName(QStringLiteral("DESCRICAO")).value());
}
