/*
 * Approves requisition items, one at a time or all that a user may approve, and withdraws
 * approvals. Locks on the stock and quota rows come first, then the figures are read and checked,
 * then the items and the requisition's header are written. A broken rule comes back as a Recusa
 * for the caller to show, whereas a row changed or deleted by someone else is thrown. Nothing here
 * commits: the caller opens the transaction beforehand and ends it afterwards, and the locks and
 * writes belong to it. The statements are cached as named child queries.
 */
#include "AprovacaoRequisicao.h"

#include "Database.h"
#include "Conflito.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FieldFormat.h"
#include "Query.h"
#include "ValidacaoEstoque.h"

#include <QMap>
#include <QPair>

namespace {
// These two texts serve the approval of a single item, where the material is already known to the
// user. The two functions below name the material, because aprovaTodos checks many in one run.
const QString SemCota = QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! ");
const QString CotaAtingida =
    QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! ");

QString semCotaMaterial(const Value &material)
{
    return QStringLiteral("Atenção! O material (") + material.toString()
           + QStringLiteral(") não possui cota para o Objeto de Custo informado! ");
}
QString cotaAtingidaMaterial(const Value &material)
{
    return QStringLiteral("Atenção! O material (") + material.toString()
           + QStringLiteral(") atingiu a cota de consumo para o Objeto de Custo informado! ");
}

// Five decimals keep a small excess visible: 10.00001 against 10 would look equal with two.
QString quantidadeAcimaDaRequisitada(double aprovada, double requisitada)
{
    const QString f = QStringLiteral(",0.00000");
    return QStringLiteral("Operação não permitida. A quantidade aprovada (") + fieldformat::formatNumber(aprovada, f)
           + QStringLiteral(") é maior que a quantidade requisitada (") + fieldformat::formatNumber(requisitada, f)
           + QStringLiteral(") ! Aprove no máximo a quantidade requisitada.");
}

// Row locks last only as long as their transaction. Without an open one, the figures checked could
// change before the write, and the writes of one approval could not be undone together. An unknown
// alias is refused in the same way.
void exigeTransacao(const QString &alias)
{
    Database *db = Database::byAlias(alias);
    if (!db || !db->inTransaction())
        throw Exception(QStringLiteral("A aprovação precisa de uma transação aberta."));
}
} // namespace

AprovacaoRequisicao::AprovacaoRequisicao(QObject *parent) : QObject(parent), m_estoque(new ValidacaoEstoque(this))
{
}

// Covers the queries already cached as well as those consulta creates later from m_alias. The
// search stops at direct children because m_estoque is a child too and has just received the alias
// through its own setter.
void AprovacaoRequisicao::setDatabaseName(const QString &alias)
{
    m_alias = alias;
    m_estoque->setDatabaseName(alias);
    for (Query *q : findChildren<Query *>(QString(), Qt::FindDirectChildrenOnly))
        q->setDatabaseName(alias);
}

// Creates the query on first use and afterwards finds it by name, so the SQL argument counts only
// in the first call: a name must always come with the same text. The query is returned closed but
// keeps its earlier parameter values, so a caller has to set each of them again. It is owned by
// this object.
Query *AprovacaoRequisicao::consulta(const QString &nome, const QStringList &sql)
{
    Query *q = findChild<Query *>(nome, Qt::FindDirectChildrenOnly);
    if (!q) {
        q = new Query(this, nome);
        q->setDatabaseName(m_alias);
        q->setSql(sql);
    }
    q->close();
    return q;
}

// A user with no row for the group and family is not an approver, just like one whose flag is
// other than 1. aprovaTodos applies the same rule inside its own SQL.
bool AprovacaoRequisicao::aprovador(const Value &grupo, const Value &familia, const QString &usuario)
{
    Query *q = consulta(QStringLiteral("Q_Grupo_Usuario"),
                        {QStringLiteral("SELECT /*PRG# 1482*/ autoriza_requisicao FROM VEXOR_MAT.Grupo_Usuario"),
                         QStringLiteral("WHERE (codigo_grupo = :grupo AND codigo_familia = :familia AND usuario = :usuario )")});
    q->paramByName(QStringLiteral("grupo")).setAsInteger(grupo.toLongLong());
    q->paramByName(QStringLiteral("familia")).setAsInteger(familia.toLongLong());
    q->paramByName(QStringLiteral("usuario")).setAsString(usuario);
    q->open();
    const bool sim = !q->isEmpty() && q->fieldByName(QStringLiteral("autoriza_requisicao")).asInteger() == 1;
    q->close();
    return sim;
}

// Returns nullopt once the approval is written, or the reason for refusing it; a refusal comes
// before any write but leaves the locks in place until the caller ends the transaction. The
// requested quantity is read again after locking instead of being taken from the item passed in.
// The company goes into the lock call only for an item under quota control, the one case in which
// the quota is checked later.
std::optional<Recusa> AprovacaoRequisicao::aprovaItem(const Requisicao &r, const Item &item, double quantidade,
                                                      const QString &usuario)
{
    exigeTransacao(m_alias);
    // Stock row, then quota row: the one order of every path.
    m_estoque->trava(item.material, item.almoxarifado, item.controlaCota ? r.empresa : Value(), item.objetoCusto,
                     r.ano.toInt());
    Query *pedida = consulta(QStringLiteral("Q_Quantidade_Requisitada"),
                             {QStringLiteral("SELECT /*PRG# 1482*/ quantidade_requisitada FROM VEXOR_MAT.ITEM_REQUISICAO"),
                              QStringLiteral(" where ano_requisicao = :ano and numero_requisicao = :numero "),
                              QStringLiteral("   and codigo_material = :material")});
    pedida->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    pedida->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    pedida->paramByName(QStringLiteral("material")).setAsInteger(item.material.toLongLong());
    pedida->open();
    // Gone or changed since the approver read it: refused as such, not measured.
    if (pedida->isEmpty())
        throw registroExcluido();
    const double requisitada = pedida->field(0).asFloat();
    pedida->close();
    // A null quantity in the item passed in skips this comparison. The write still guards that
    // case: gravaItem looks for a null quantity in the row, so a stored 10 is refused there as
    // changed.
    if (!item.requisitada.isNull() && requisitada != item.requisitada.toDouble())
        throw registroAlterado();
    // An approval holds no more than the item reserves: the requested quantity.
    if (quantidade > requisitada)
        return Recusa{Dialogs::Kind::Error, quantidadeAcimaDaRequisitada(quantidade, requisitada),
                      QStringLiteral("QUANTIDADE_APROVADA"), true};
    if (item.controlaCota) {
        // The requisition's own reservation is left out: it is what is being approved.
        const ValidacaoEstoque::CotaConsumo c = m_estoque->travaCota(r.empresa, item.objetoCusto, item.material,
                                                                     item.almoxarifado, r.ano.toInt(), r.mes, r.ano,
                                                                     r.numero);
        if (!c.existe)
            return Recusa{Dialogs::Kind::Error, SemCota, QString(), true};
        // The balance may be used up exactly: with 8 left, approving 8 passes and approving 9 is
        // refused.
        if (c.saldo < quantidade)
            return Recusa{Dialogs::Kind::Error, CotaAtingida, QString(), true};
    }
    // The item goes first: if its row no longer matches, gravaItem throws and the header is not
    // marked as approved.
    gravaItem(QStringLiteral("Q_Aprova_Item"), r, item, quantidade);
    Registra_Autorizante(r, usuario);
    return std::nullopt;
}

// Writes 0, the value by which aprovaTodos recognises an item awaiting approval. No quota is
// consulted, and the header's approver and situation are left as they are.
void AprovacaoRequisicao::retiraAprovacao(const Requisicao &r, const Item &item)
{
    exigeTransacao(m_alias);
    gravaItem(QStringLiteral("Q_Retira_Aprovacao"), r, item, 0.0);
}

// The "where" carries the values the approver saw, compared null-aware so that an item without a
// cost object still matches. The last condition also accepts a row that already holds the quantity
// being written. If the approver saw 0 and another user has since approved 5, writing 5 goes
// through and writing 3 is refused. The caller gets a normal return only if exactly one row was
// updated.
void AprovacaoRequisicao::gravaItem(const QString &nome, const Requisicao &r, const Item &item, const Value &quantidade)
{
    // Only the item as the approver saw it: another user's change or deletion since
    // refuses the write instead of being approved over.
    Query *q = consulta(nome, {QStringLiteral("update /*PRG# 1482*/ VEXOR_MAT.ITEM_REQUISICAO "),
                               QStringLiteral("   set quantidade_aprovada = :quantidade "),
                               QStringLiteral(" where ano_requisicao = :ano and numero_requisicao = :numero "),
                               QStringLiteral("   and codigo_material = :material"),
                               QStringLiteral("   and quantidade_requisitada IS NOT DISTINCT FROM :requisitada"),
                               QStringLiteral("   and codigo_objeto_custo IS NOT DISTINCT FROM :objeto"),
                               QStringLiteral("   and (quantidade_aprovada IS NOT DISTINCT FROM :aprovada"),
                               QStringLiteral("        or quantidade_aprovada = :quantidade)")});
    q->paramByName(QStringLiteral("quantidade")).setAsFloat(quantidade.toDouble());
    q->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    q->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    q->paramByName(QStringLiteral("material")).setAsInteger(item.material.toLongLong());
    q->paramByName(QStringLiteral("requisitada")).setValue(item.requisitada);
    q->paramByName(QStringLiteral("objeto")).setValue(item.objetoCusto);
    q->paramByName(QStringLiteral("aprovada")).setValue(item.aprovada);
    q->execSql();
    if (q->rowsAffected() == 1)
        return;
    // The update cannot tell why it matched nothing, so the row is looked up by its key alone,
    // just to choose between the two exceptions.
    Query *existe = consulta(QStringLiteral("Q_Item_Existe"),
                             {QStringLiteral("select /*PRG# 1482*/ 1 from VEXOR_MAT.ITEM_REQUISICAO "),
                              QStringLiteral(" where ano_requisicao = :ano and numero_requisicao = :numero "),
                              QStringLiteral("   and codigo_material = :material")});
    existe->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    existe->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    existe->paramByName(QStringLiteral("material")).setAsInteger(item.material.toLongLong());
    existe->open();
    const bool achou = !existe->isEmpty();
    existe->close();
    if (achou)
        throw registroAlterado();
    throw registroExcluido();
}

// Works in two passes so that a quota refusal leaves no item half way: the first only calculates,
// and the writes start once every item has passed. In the result, recusa explains a refusal;
// otherwise restantes says how many items are still at 0.
AprovacaoRequisicao::ResultadoTodos AprovacaoRequisicao::aprovaTodos(const Requisicao &r, const QString &usuario)
{
    exigeTransacao(m_alias);
    ResultadoTodos resultado;

    // Takes only items at 0 whose material belongs to a family and group the user may authorise.
    // The others are left alone without a refusal and show up later in restantes.
    Query *itens = consulta(
        QStringLiteral("Q_Aprovar_Itens"),
        {QStringLiteral("SELECT /*PRG# 1482*/ I.CODIGO_MATERIAL, I.CODIGO_OBJETO_CUSTO, I.QUANTIDADE_REQUISITADA,"),
         QStringLiteral("       F.CONTROLA_COTA_CONSUMO"),
         QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I"),
         QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
         QStringLiteral("  JOIN VEXOR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
         QStringLiteral(" WHERE I.ANO_REQUISICAO = :ANO AND I.NUMERO_REQUISICAO = :NUMERO"),
         QStringLiteral("   AND I.QUANTIDADE_APROVADA = 0"),
         QStringLiteral("   AND EXISTS (SELECT 1 FROM VEXOR_MAT.GRUPO_USUARIO G"),
         QStringLiteral("                WHERE G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
         QStringLiteral("                  AND G.USUARIO = :USUARIO AND G.AUTORIZA_REQUISICAO = 1)"),
         QStringLiteral(" ORDER BY I.CODIGO_MATERIAL")});
    itens->paramByName(QStringLiteral("ANO")).setAsInteger(r.ano.toLongLong());
    itens->paramByName(QStringLiteral("NUMERO")).setAsInteger(r.numero.toLongLong());
    itens->paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    // These rows are read before the locks are taken. A quantity changed in between is caught by
    // the update of the second pass, which repeats it in its "where".
    itens->open();

    // First pass: every quota holds what this run takes from it. The stock and
    // quota rows of the requisition are locked first, in the one order, and read
    // after the lock: a figure read before waiting would miss what the other
    // approver committed.
    // One statement each, so the quota routines are planned once per run.
    const QStringList itensDaCota = {
        QStringLiteral("   AND (C.CODIGO_OBJETO_CUSTO, C.CODIGO_MATERIAL) IN ("),
        QStringLiteral("       SELECT I.CODIGO_OBJETO_CUSTO, I.CODIGO_MATERIAL"),
        QStringLiteral("         FROM VEXOR_MAT.ITEM_REQUISICAO I"),
        QStringLiteral("         JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("         JOIN VEXOR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
        QStringLiteral("        WHERE I.ANO_REQUISICAO = :ANO AND I.NUMERO_REQUISICAO = :NUMERO"),
        QStringLiteral("          AND I.QUANTIDADE_APROVADA = 0 AND F.CONTROLA_COTA_CONSUMO = 1)")};
    Query *saldos = consulta(
        QStringLiteral("Q_Saldo_Cotas"),
        QStringList{QStringLiteral("SELECT /*PRG# 1482*/ C.CODIGO_OBJETO_CUSTO, C.CODIGO_MATERIAL,"),
                    QStringLiteral("       VEXOR_MAT_PKG_COTA_CONSUMO.SALDO_DISPONIVEL(C.CODIGO_EMPRESA, C.CODIGO_OBJETO_CUSTO,"),
                    QStringLiteral("           C.CODIGO_MATERIAL, C.ANO, :MES, :ANO, :NUMERO) SALDO"),
                    QStringLiteral("  FROM VEXOR_MAT.COTA_CONSUMO C"),
                    QStringLiteral(" WHERE C.CODIGO_EMPRESA = :EMPRESA AND C.ANO = :ANO")}
            + itensDaCota);
    saldos->paramByName(QStringLiteral("EMPRESA")).setAsInteger(r.empresa.toLongLong());
    saldos->paramByName(QStringLiteral("ANO")).setAsInteger(r.ano.toLongLong());
    saldos->paramByName(QStringLiteral("NUMERO")).setAsInteger(r.numero.toLongLong());
    saldos->paramByName(QStringLiteral("MES")).setAsFloat(r.mes);
    m_estoque->travaRequisicao(r.ano, r.numero);
    saldos->open();
    QMap<QPair<qlonglong, qlonglong>, double> saldo;
    for (saldos->first(); !saldos->eof(); saldos->next())
        saldo.insert(qMakePair(saldos->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toLongLong(),
                               saldos->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value().toLongLong()),
                     saldos->fieldByName(QStringLiteral("SALDO")).asFloat());
    saldos->close();

    for (itens->first(); !itens->eof(); itens->next()) {
        // An item whose family has no quota control needs no balance, but the second pass still
        // approves it.
        if (itens->fieldByName(QStringLiteral("CONTROLA_COTA_CONSUMO")).asInteger() != 1)
            continue;
        const Value material = itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
        const Value objeto = itens->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
        const double quantidade = itens->fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).asFloat();
        const auto chave = qMakePair(objeto.toLongLong(), material.toLongLong());
        // Tested before the balance is read, because operator[] on a QMap inserts a missing key
        // with 0, and a material without a quota would then be reported as having used it up.
        if (!saldo.contains(chave)) {
            resultado.recusa = Recusa{Dialogs::Kind::Error, semCotaMaterial(material), QString(), true};
            return resultado;
        }
        if (saldo[chave] < quantidade) {
            resultado.recusa = Recusa{Dialogs::Kind::Error, cotaAtingidaMaterial(material), QString(), true};
            return resultado;
        }
        // What this item takes is gone for the next item of the same quota.
        saldo[chave] -= quantidade;
    }

    // Second pass: the writes.
    Query *aprova = consulta(QStringLiteral("Q_Aprova_Todos"),
                             {QStringLiteral("update /*PRG# 1482*/ VEXOR_MAT.ITEM_REQUISICAO "),
                              QStringLiteral("  set quantidade_aprovada = ITEM_REQUISICAO.quantidade_requisitada "),
                              QStringLiteral(" where ano_requisicao = :ano and numero_requisicao = :numero "),
                              QStringLiteral("   and codigo_material = :material"),
                              // As the quota check above counted it.
                              QStringLiteral("   and quantidade_aprovada = 0 and quantidade_requisitada = :requisitada")});
    aprova->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    aprova->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    // Goes back to the first row of the same result, so exactly the items that were checked are
    // written. Year and number stay bound; only material and quantity change per row.
    for (itens->first(); !itens->eof(); itens->next()) {
        aprova->paramByName(QStringLiteral("material"))
            .setAsInteger(itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value().toLongLong());
        aprova->paramByName(QStringLiteral("requisitada")).setValue(itens->fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).value());
        aprova->execSql();
        // An item approved, changed or deleted since it was read matches no row. Earlier items of
        // this loop are already written by then, so the caller has to roll back to undo them.
        if (aprova->rowsAffected() != 1)
            throw registroAlterado();
    }
    itens->close();

    // Counts all items of the requisition, not just those this user may approve. With five items,
    // of which this run approved three and two belong to another group, restantes is 2 and the
    // header stays as it was.
    Query *conta = consulta(QStringLiteral("Q_Itens_Nao_Aprovados"),
                            {QStringLiteral("SELECT /*PRG# 1482*/ COUNT(*) \"QUANTIDADE\" FROM VEXOR_MAT.Item_Requisicao"),
                             QStringLiteral("WHERE (numero_requisicao = :numero AND ano_requisicao = :ano AND quantidade_aprovada = 0 )")});
    conta->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    conta->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    conta->open();
    resultado.restantes = int(conta->fieldByName(QStringLiteral("QUANTIDADE")).asInteger());
    conta->close();
    // Also true when the run found nothing to write but no item is left at 0; the header then
    // takes this user as well.
    if (resultado.restantes == 0)
        Registra_Autorizante(r, usuario);
    return resultado;
}

// Replaces any approver recorded before, so the last one stays. It runs in the caller's
// transaction, and a rollback takes it back together with the items.
void AprovacaoRequisicao::Registra_Autorizante(const Requisicao &r, const QString &usuario)
{
    Query *q = consulta(QStringLiteral("Registra_Autorizante"),
                        {QStringLiteral("update /*PRG# 1482*/ vexor_mat.requisicao "),
                         QStringLiteral("   set autorizante = :usuario "),
                         QStringLiteral("      ,situacao = 'A' "),
                         QStringLiteral(" WHERE requisicao.numero_requisicao = :numero "),
                         QStringLiteral("   AND requisicao.ano_requisicao = :ano ")});
    q->paramByName(QStringLiteral("usuario")).setAsString(usuario);
    q->paramByName(QStringLiteral("numero")).setAsInteger(r.numero.toLongLong());
    q->paramByName(QStringLiteral("ano")).setAsInteger(r.ano.toLongLong());
    q->execSql();
}
