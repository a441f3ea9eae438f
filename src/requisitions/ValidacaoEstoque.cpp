/*
 * Runs the stock, warehouse, account and quota checks behind a material requisition item, and
 * hands a failed check back as a Recusa for the caller to show instead of raising it. Statements
 * run on named Query children that consulta creates once and reuses, all on the alias kept in
 * m_alias. The early checks read without locking. travaEVerifica and travaCota take a lock through
 * trava before they read the figures, and so need a transaction already open on that alias. The
 * account checks also write to the record they are given, so they can leave it in edit mode.
 */
#include "ValidacaoEstoque.h"

#include "Database.h"
#include "FieldFormat.h"
#include "Query.h"

#include <cmath>

namespace {

const QString kTag = QStringLiteral("/*PRG# 1707*/");

// Blank means null, invalid or only spaces. A zero is not blank: the text "0" passes as a filled
// value.
bool vazio(const Value &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// Codes in messages and in written conditions: plain decimal digits.
QString codigo(double v)
{
    // The cast keeps large codes readable, because QString::number on a double gives six
    // significant digits: 1234567 would come out as "1.23457e+06" instead of "1234567". Any
    // fraction is cut off.
    return QString::number(qlonglong(v));
}

// A code as a whole number for a condition written by code; nothing when the
// value is not one (no text of the record ever reaches the statement).
std::optional<qlonglong> inteiro(const Value &v)
{
    // Accepts a number written with a comma or a point as long as it has no fraction: "12,0" gives
    // 12, while "12,5", "abc" and a blank give nothing.
    if (vazio(v))
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // The round trip through qlonglong drops the fraction, so 12.5 becomes 12, differs from the
    // original and is refused rather than silently rounded.
    if (!ok || d != double(qlonglong(d)))
        return std::nullopt;
    return qlonglong(d);
}

// A parameter that the statement lacks is skipped without an error. contaPermitida depends on
// this, since its SQL names :codigo_empresa only for plan 1. The cost is that a misspelt name also
// goes unnoticed here.
void define(Query &q, const QString &nome, const Value &v)
{
    if (Param *p = q.params().find(nome))
        p->setValue(v);
}

double numero(const Query &q, const QString &campo)
{
    return q.fieldByName(campo).asFloat();
}

// The company or a company of which it is a branch.
const QString kEmpresaOuMatriz = QStringLiteral(
    "(cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN "
    "(SELECT f.codigo_empresa FROM vexor_fis.filial f WHERE f.codigo_empresa_filial = :codigo_empresa))");

} // namespace

ValidacaoEstoque::ValidacaoEstoque(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ValidacaoEstoque"));
}

// Queries that already exist are moved to the new alias here, and later ones take m_alias when
// consulta creates them. The two must agree, because trava looks for the open transaction under
// m_alias while its statement runs on the query's own alias.
void ValidacaoEstoque::setDatabaseName(const QString &alias)
{
    m_alias = alias;
    for (Query *q : findChildren<Query *>(QString(), Qt::FindDirectChildrenOnly))
        q->setDatabaseName(alias);
}

// The name is the key of the cache: the first call creates the query as a child of this object,
// which owns it, and later calls get the same one back. Two statements that must be open together
// therefore need different names. Parameter values are not reset here, so callers set them on
// every call.
Query *ValidacaoEstoque::consulta(const QString &nome, const QStringList &sql)
{
    Query *q = findChild<Query *>(nome, Qt::FindDirectChildrenOnly);
    if (!q) {
        q = new Query(this, nome);
        q->setDatabaseName(m_alias);
    }
    // Closing comes first so that the statement and its parameters can change. It also ends any
    // result a previous caller left open under this name, as leContaContabil does with
    // Q_ContaContabil.
    q->close();
    // The text is assigned only when it differs, which matters for names whose SQL varies between
    // calls, such as Q_ContaPermitida with the plan and Q_ContaContabil with the tag.
    if (q->sql() != sql)
        q->setSql(sql);
    return q;
}

// A missing configuration row and a null column both count as plan 0. The rest of the class
// compares the result with 1 and 0, and restricaoObjetoCusto adds no condition for other values.
int ValidacaoEstoque::planoContasUnificado()
{
    Query *q = consulta(QStringLiteral("Q_PlanoContas"),
                        {QStringLiteral("SELECT plano_contas_unificado FROM VEXOR.CONFIG_VEXOR")});
    q->open();
    const int plano = q->isEmpty() || q->field(0).isNull() ? 0 : int(q->field(0).asInteger());
    q->close();
    return plano;
}

QString ValidacaoEstoque::rotuloConta(int plano)
{
    // Only plan 1 speaks of accounts; every other value gets the second label. The text goes
    // straight into the messages of validaContaContabil.
    return plano == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
}

// Default warehouse -------------------------------------------------------------

ValidacaoEstoque::AlmoxarifadoPadrao ValidacaoEstoque::almoxarifadoPadrao(double empresa, double material)
{
    // Tries three sources in turn and stops at the first code found: the material's own warehouse,
    // then a warehouse of the company with active stock of it, then the company's central one. If
    // the material names warehouse 7 of another company, and active stock exists in 9 and 12 of
    // this one, the result is 9.
    AlmoxarifadoPadrao r;
    // The material's own warehouse counts only if it belongs to the company and has an active
    // stock row for the material; otherwise the join returns nothing and the search goes on.
    Query *proprio = consulta(
        QStringLiteral("Q_AlmoxarifadoMaterial"),
        {QStringLiteral("select m.codigo_almoxarifado"),
         QStringLiteral("  from vexor_mat.material m, vexor_mat.estoque e, vexor_mat.almoxarifado a"),
         QStringLiteral(" where m.codigo_material = :codigo_material"),
         QStringLiteral("   and e.codigo_almoxarifado = m.codigo_almoxarifado"),
         QStringLiteral("   and m.codigo_almoxarifado = a.codigo_almoxarifado"),
         QStringLiteral("   and e.codigo_material = m.codigo_material"),
         QStringLiteral("   and a.codigo_empresa = :codigo_empresa"), QStringLiteral("   and e.ativo = 1")});
    define(*proprio, QStringLiteral("codigo_material"), material);
    define(*proprio, QStringLiteral("codigo_empresa"), empresa);
    proprio->open();
    if (!proprio->isEmpty() && !proprio->field(0).isNull())
        r.codigo = proprio->field(0).asInteger();
    proprio->close();

    if (r.codigo.isNull()) {
        // Several may qualify: the lowest code, so the choice is the same every time.
        Query *primeiro = consulta(
            QStringLiteral("Q_AlmoxarifadoEstoque"),
            {QStringLiteral("select a.codigo_almoxarifado"),
             QStringLiteral("  from vexor_mat.estoque e, vexor_mat.almoxarifado a"),
             QStringLiteral(" where a.codigo_almoxarifado = e.codigo_almoxarifado"),
             QStringLiteral("   and e.codigo_material =  :codigo_material"), QStringLiteral("   and e.ativo = 1"),
             QStringLiteral("   and a.codigo_empresa = :codigo_empresa"),
             QStringLiteral(" order by a.codigo_almoxarifado")});
        define(*primeiro, QStringLiteral("codigo_material"), material);
        define(*primeiro, QStringLiteral("codigo_empresa"), empresa);
        primeiro->open();
        if (!primeiro->isEmpty())
            r.codigo = primeiro->field(0).asInteger();
        primeiro->close();
    }
    if (r.codigo.isNull()) {
        // This last source does not look at the material at all, so the code it gives may have no
        // stock row for it. validaAlmoxarifado would refuse such a pair, because it joins with the
        // stock table.
        Query *central = consulta(QStringLiteral("Q_AlmoxarifadoCentral"),
                                  {QStringLiteral("select codigo_almoxarifado from vexor_mat.almoxarifado"),
                                   QStringLiteral(" where codigo_empresa = :codigo_empresa and central = 1"),
                                   QStringLiteral(" order by codigo_almoxarifado")});
        define(*central, QStringLiteral("codigo_empresa"), empresa);
        central->open();
        if (!central->isEmpty())
            r.codigo = central->field(0).asInteger();
        central->close();
    }
    // With no code there is nothing to name, so the refusal returns before the name lookup. It
    // points at the warehouse field, while the one for a missing name below points at the
    // material.
    if (r.codigo.isNull()) {
        r.recusa = Recusa{Dialogs::Kind::Error,
                          QStringLiteral("Este material não possui almoxarifado cadastrado para a empresa ") +
                              codigo(empresa) + QStringLiteral("!"),
                          QStringLiteral("CODIGO_ALMOXARIFADO"), false};
        return r;
    }
    Query *nome = consulta(QStringLiteral("Q_NomeAlmoxarifado"),
                           {QStringLiteral("select nome from vexor_mat.almoxarifado"),
                            QStringLiteral(" where codigo_almoxarifado = :codigo_almoxarifado")});
    define(*nome, QStringLiteral("codigo_almoxarifado"), r.codigo);
    nome->open();
    if (nome->isEmpty()) {
        // The code is cleared again so that a result with a refusal does not also carry a usable
        // warehouse.
        r.codigo = Value();
        r.recusa = Recusa{Dialogs::Kind::Error, QStringLiteral("Este material não possui almoxarifado cadastrado!"),
                          QStringLiteral("CODIGO_MATERIAL"), true};
    } else {
        r.nome = nome->field(0).asString();
    }
    nome->close();
    return r;
}

// Warehouse validation --------------------------------------------------------------

ValidacaoEstoque::NomeAlmoxarifado ValidacaoEstoque::validaAlmoxarifado(double material, double empresa,
                                                                        double almoxarifado)
{
    // The inner join returns a row only when the warehouse belongs to the company and has a stock
    // row for the material. An empty result cannot tell which of the two failed, so the first
    // message names both. A row that exists but is inactive gets its own message.
    Query *q = consulta(QStringLiteral("Q_ValidaAlmoxarifado"),
                        {QStringLiteral("SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo"),
                         QStringLiteral("  FROM VEXOR_MAT.v_Almoxarifado A, vexor_mat.estoque E"),
                         QStringLiteral(" WHERE codigo_empresa = :codigo_empresa"),
                         QStringLiteral("   AND A.codigo_almoxarifado = E.codigo_almoxarifado"),
                         QStringLiteral("   AND E.codigo_material = :codigo_material"),
                         QStringLiteral("   AND A.codigo_almoxarifado = :codigo_almoxarifado")});
    define(*q, QStringLiteral("codigo_empresa"), empresa);
    define(*q, QStringLiteral("codigo_material"), material);
    define(*q, QStringLiteral("codigo_almoxarifado"), almoxarifado);
    q->open();
    NomeAlmoxarifado r;
    // Emptiness is tested before "ativo" is read, since without a row that field has no value to
    // judge.
    if (q->isEmpty()) {
        r.recusa = Recusa{Dialogs::Kind::Error,
                          QStringLiteral("ATENÇÃO: O almoxarifado ") + codigo(almoxarifado) +
                              QStringLiteral(" não pertence a empresa ") + codigo(empresa) +
                              QStringLiteral(", ou não pertence ao material ") + codigo(material) +
                              QStringLiteral("! Por favor, verifique! "),
                          QStringLiteral("CODIGO_ALMOXARIFADO"), false};
    } else if (q->fieldByName(QStringLiteral("ativo")).asInteger() == 0) {
        r.recusa = Recusa{Dialogs::Kind::Error,
                          QStringLiteral("Operação não permitida! Almoxarifado ") + codigo(almoxarifado) +
                              QStringLiteral(" desativado para o Material ") + codigo(material) +
                              QStringLiteral("! Verifique o cadastro de Materiais!"),
                          QStringLiteral("CODIGO_ALMOXARIFADO"), false};
    } else {
        r.nome = q->fieldByName(QStringLiteral("nome")).asString();
    }
    q->close();
    return r;
}

// Stock figures --------------------------------------------------------------------

ValidacaoEstoque::PosicaoEstoque ValidacaoEstoque::posicaoEstoque(double material, double almoxarifado,
                                                                  const Value &anoRequisicao,
                                                                  const Value &numeroRequisicao)
{
    // Asks for all four figures in one row, dated today with the time cut off. The year and number
    // of the requisition go only to saldo_disponivel, not to the reserved total, so the available
    // figure can depend on which requisition is asking.
    Query *q = consulta(
        QStringLiteral("Q_EstoqueDisponivel"),
        {QStringLiteral("SELECT /*PRG# 2055*/ "
                        "vexor_mat_pkg_requisicao_reservado.saldo_disponivel(:material,:almoxarifado,"
                        "trunc(LOCALTIMESTAMP(0)),:ano_requisicao, :numero_requisicao) ESTOQUE_DISPONIVEL, "),
         QStringLiteral("       vexor_mat.estoque_atual_almoxarifado (:material,:almoxarifado,"
                        "trunc(LOCALTIMESTAMP(0))) ESTOQUE_MATERIAL, "),
         QStringLiteral("       vexor_mat.permite_estoque_negativo(:material) PERMITE_ESTOQUE_NEGATIVO, "),
         QStringLiteral("       vexor_mat_pkg_requisicao_reservado.reservado(:material,:almoxarifado) RESERVADO "),
         QStringLiteral("  FROM Dual")});
    q->paramByName(QStringLiteral("material")).setAsFloat(material);
    q->paramByName(QStringLiteral("almoxarifado")).setAsFloat(almoxarifado);
    q->paramByName(QStringLiteral("ano_requisicao")).setValue(anoRequisicao);
    q->paramByName(QStringLiteral("numero_requisicao")).setValue(numeroRequisicao);
    // Year and number may be null when no requisition is given, and a null carries no numeric type
    // of its own, so the type is declared explicitly.
    q->paramByName(QStringLiteral("ano_requisicao")).setDataType(FieldType::Float);
    q->paramByName(QStringLiteral("numero_requisicao")).setDataType(FieldType::Float);
    q->open();
    PosicaoEstoque p;
    p.disponivel = numero(*q, QStringLiteral("ESTOQUE_DISPONIVEL"));
    p.estoque = numero(*q, QStringLiteral("ESTOQUE_MATERIAL"));
    p.permiteNegativo = q->fieldByName(QStringLiteral("PERMITE_ESTOQUE_NEGATIVO")).asInteger() != 0;
    p.reservado = numero(*q, QStringLiteral("RESERVADO"));
    q->close();
    return p;
}

// The reserved amount shown is stock minus available, not p.reservado, so the three figures in the
// message add up: stock 10 and available 4 show 6 reserved, even if the reserved total read from
// the database is different.
QString ValidacaoEstoque::mensagemEstoqueInsuficiente(const PosicaoEstoque &p)
{
    const QString f = QStringLiteral(",0.000");
    return QStringLiteral("Quantidade de estoque insuficiente! (Saldo Estoque: ") +
           fieldformat::formatNumber(p.estoque, f) + QStringLiteral("; Reservado: ") +
           fieldformat::formatNumber(p.estoque - p.disponivel, f) + QStringLiteral("; Disponível: ") +
           fieldformat::formatNumber(p.disponivel, f) + QStringLiteral(")");
}

// An early check made before any quantity is known: it refuses only when nothing at all is
// available. With 0.5 available it passes, and an item of 3 is refused later by travaEVerifica. It
// takes no lock, so its answer can be out of date by the time the item is saved.
std::optional<Recusa> ValidacaoEstoque::verificaDisponibilidade(const Value &material, const Value &almoxarifado)
{
    const auto m = inteiro(material);
    const auto a = inteiro(almoxarifado);
    // Without both codes there is no position to look up, so the check lets the record pass
    // instead of refusing it.
    if (!m || !a)
        return std::nullopt;
    const PosicaoEstoque p = posicaoEstoque(double(*m), double(*a));
    if (p.disponivel <= 0 && !p.permiteNegativo)
        return Recusa{Dialogs::Kind::Information, mensagemEstoqueInsuficiente(p), QStringLiteral("CODIGO_MATERIAL"),
                      true};
    return std::nullopt;
}

ValidacaoEstoque::CotaConsumo ValidacaoEstoque::cotaConsumo(double empresa, double objetoCusto, double material,
                                                            int ano, int mes, const Value &anoRequisicao,
                                                            const Value &numeroRequisicao)
{
    // The four figures are calculated by database functions for the quota row of this company,
    // year, cost object and material. The requisition's year and number go to the requested and
    // balance figures only; quota and consumption do not take them.
    Query *q = consulta(
        QStringLiteral("Q_SaldoCota"),
        {QStringLiteral("select /*PRG# 1707*/ c.codigo_material,"),
         QStringLiteral("       vexor_mat_pkg_cota_consumo.cota(c.codigo_empresa, c.codigo_objeto_custo, "
                        "c.codigo_material, c.ano, :mes) cota,"),
         QStringLiteral("       vexor_mat_pkg_cota_consumo.requisitado(c.codigo_empresa, c.codigo_objeto_custo, "
                        "c.codigo_material, c.ano, :mes, :ano_requisicao, :numero_requisicao) requisitado,"),
         QStringLiteral("       vexor_mat_pkg_cota_consumo.consumido(c.codigo_empresa, c.codigo_objeto_custo, "
                        "c.codigo_material, c.ano, :mes) consumido,"),
         QStringLiteral("       vexor_mat_pkg_cota_consumo.saldo_disponivel(c.codigo_empresa, c.codigo_objeto_custo, "
                        "c.codigo_material, c.ano, :mes, :ano_requisicao, :numero_requisicao) saldo"),
         QStringLiteral("  from vexor_mat.cota_consumo c"), QStringLiteral(" where c.codigo_empresa = :codigo_empresa"),
         QStringLiteral("   and c.ano = :ano"), QStringLiteral("   and c.codigo_objeto_custo = :codigo_objeto_custo"),
         QStringLiteral("   and c.codigo_material = :codigo_material")});
    q->paramByName(QStringLiteral("mes")).setAsFloat(mes);
    q->paramByName(QStringLiteral("ano")).setAsInteger(ano);
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q->paramByName(QStringLiteral("codigo_objeto_custo")).setAsFloat(objetoCusto);
    q->paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    q->paramByName(QStringLiteral("ano_requisicao")).setValue(anoRequisicao);
    q->paramByName(QStringLiteral("numero_requisicao")).setValue(numeroRequisicao);
    q->paramByName(QStringLiteral("ano_requisicao")).setDataType(FieldType::Float);
    q->paramByName(QStringLiteral("numero_requisicao")).setDataType(FieldType::Float);
    q->open();
    CotaConsumo c;
    // "existe" separates a material without a quota row from one whose quota is zero or used up.
    // travaEVerifica gives each a different message, so a balance of 0 alone must not be read as a
    // missing quota.
    if (!q->isEmpty()) {
        c.existe = true;
        c.cota = numero(*q, QStringLiteral("cota"));
        c.requisitado = numero(*q, QStringLiteral("requisitado"));
        c.consumido = numero(*q, QStringLiteral("consumido"));
        c.saldo = numero(*q, QStringLiteral("saldo"));
    }
    q->close();
    return c;
}

// Account to cost object ------------------------------------------------------------

ValidacaoEstoque::UsoVinculo ValidacaoEstoque::UsoVinculo::itemRequisicao()
{
    // The fourth value is false: when the user may not change the record and the account leaves
    // the cost object open, verificaContaContabil does not touch the editable flag, which keeps
    // its initial state.
    return {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Descrição Objeto Custo"), Value(), false,
            QStringLiteral("/*PRG# 1707*/")};
}

ValidacaoEstoque::UsoVinculo ValidacaoEstoque::UsoVinculo::solicitacaoCompra()
{
    // Here the fourth value is true, so in that same case the cost object is explicitly locked.
    // The field names differ too, because this use writes to another record layout.
    return {QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"), QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"),
            QString(), true, QStringLiteral("/*PRG #1598*/")};
}

ValidacaoEstoque::ContaContabil ValidacaoEstoque::leContaContabil(const Value &codigoEmpenho, double empresa,
                                                                  const QString &tag)
{
    // Counts the cost objects linked to the account and gives a code only when there is exactly
    // one. An account linked to object 45 alone yields count 1 and code 45; one linked to three
    // yields count 3 and a null code, and the left join then leaves the description null as well.
    Query *q = consulta(
        QStringLiteral("Q_ContaContabil"),
        {QStringLiteral("SELECT ") + tag + QStringLiteral(" tmp.*, o.descricao"),
         QStringLiteral("  FROM (SELECT e.codigo_empenho, c.possui_centro_custo,"),
         QStringLiteral("               (SELECT count(*) FROM vexor_fis.conta_contabil_objeto_custo co"),
         QStringLiteral("                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) possui_objeto_custo,"),
         QStringLiteral("               (SELECT CASE WHEN count(*) = 1 THEN max(co.codigo_objeto_custo) END"),
         QStringLiteral("                  FROM vexor_fis.conta_contabil_objeto_custo co"),
         QStringLiteral("                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) codigo_objeto_custo,"),
         QStringLiteral("               c.codigo_conta_contabil, c.conta, (c.codigo_empresa = :codigo_empresa) propria"),
         QStringLiteral("          FROM vexor_ger.empenho e, vexor_fis.conta_contabil c"),
         QStringLiteral("         WHERE e.codigo_empenho = c.conta"),
         QStringLiteral("           AND e.codigo_empenho = :codigo_empenho"),
         QStringLiteral("           AND ((c.codigo_empresa = :codigo_empresa) OR c.codigo_empresa IN"),
         QStringLiteral("                (SELECT e.codigo_empresa FROM vexor_fis.filial e"),
         QStringLiteral("                  WHERE e.codigo_empresa_filial = :codigo_empresa))"),
         QStringLiteral("       ) tmp"),
         QStringLiteral("  LEFT JOIN vexor_ger.objeto_custo o ON tmp.codigo_objeto_custo = o.codigo_objeto_custo"),
         QStringLiteral(" ORDER BY tmp.propria DESC, tmp.codigo_conta_contabil")});
    // A blank code is sent as the number 0, so that the comparison with the numeric column still
    // gets a number instead of empty text.
    define(*q, QStringLiteral("codigo_empenho"), vazio(codigoEmpenho) ? Value(qlonglong(0)) : codigoEmpenho);
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q->open(); // stays open: the caller's save checks read its current row
    ContaContabil c;
    // Only the first row is used. The ordering puts the company's own account before one of a
    // parent company, and the lowest account code first within each, so the choice is repeatable
    // when both have the same account.
    if (!q->isEmpty()) {
        c.encontrada = true;
        c.codigoEmpenho = q->fieldByName(QStringLiteral("codigo_empenho")).value();
        c.possuiCentroCusto = int(q->fieldByName(QStringLiteral("possui_centro_custo")).asInteger());
        c.possuiObjetoCusto = int(q->fieldByName(QStringLiteral("possui_objeto_custo")).asInteger());
        c.codigoObjetoCusto = q->fieldByName(QStringLiteral("codigo_objeto_custo")).value();
        c.codigoContaContabil = q->fieldByName(QStringLiteral("codigo_conta_contabil")).value();
        c.conta = q->fieldByName(QStringLiteral("conta")).value();
        c.descricao = q->fieldByName(QStringLiteral("descricao")).value();
    }
    return c;
}

ValidacaoEstoque::VinculoObjetoCusto ValidacaoEstoque::verificaContaContabil(Query &registro, const UsoVinculo &uso,
                                                                             const Value &codigoEmpenho,
                                                                             double empresa, bool podeAlterar)
{
    // Decides who fills in the cost object. An account with possuiCentroCusto 1 and one linked
    // object fills it and locks it. With a cost centre but 0 or 3 linked objects, the current
    // value stays and the user may choose. An account that is not found, or has no cost centre,
    // clears both fields and locks them.
    VinculoObjetoCusto v;
    v.conta = leContaContabil(codigoEmpenho, empresa, uso.tag);
    // The field writes below need a record in edit mode. This runs before the case is known, so
    // the record enters edit mode even when no field is then changed.
    if (!registro.isEditing())
        registro.edit();
    const ContaContabil &c = v.conta;
    if (c.encontrada && c.possuiCentroCusto == 1 && c.possuiObjetoCusto == 1) {
        registro.fieldByName(uso.campoObjetoCusto).setValue(c.codigoObjetoCusto);
        registro.fieldByName(uso.campoDescricaoObjetoCusto).setValue(c.descricao);
        v.objetoCustoEditavel = false;
    } else if (c.encontrada && c.possuiCentroCusto != 0) {
        // Nothing is written in this case, so a cost object already in the record survives a
        // change of account. Whether it is valid for the new account is not checked here.
        if (podeAlterar)
            v.objetoCustoEditavel = true;
        else if (uso.bloqueiaSemAlteracao)
            v.objetoCustoEditavel = false;
    } else {
        // A cost object left over from an earlier account would no longer match this one, so code
        // and description are emptied together.
        registro.fieldByName(uso.campoObjetoCusto).clear();
        registro.fieldByName(uso.campoDescricaoObjetoCusto).setValue(uso.descricaoLimpa);
        v.objetoCustoEditavel = false;
    }
    return v;
}

// Account validation and list --------------------------------------------------------

QStringList ValidacaoEstoque::sqlListaContas(int plano)
{
    // Joins three sources: accounts linked to the material's group, every active account when the
    // group permits them all, and the group's own default account when it does not. UNION ALL
    // keeps repeats, so an account that is both linked and the default appears twice. The caller
    // binds :material, and for plan 1 :codigo_empresa as well.
    QStringList s{
        QStringLiteral("SELECT /*PRG# 1707*/ X.\"Descrição\", X.\"Código\""),
        QStringLiteral("  FROM (SELECT DISTINCT E.Descricao \"Descrição\", Ge.CODIGO_EMPENHO \"Código\""),
        QStringLiteral("          FROM VEXOR_MAT.GRUPO_OBJETO_EMPENHO Ge, VEXOR_GER.EMPENHO E,"),
        QStringLiteral("               vexor_mat.material m, vexor_mat.grupo G"),
        QStringLiteral("         WHERE Ge.CODIGO_EMPENHO = E.CODIGO_EMPENHO"),
        QStringLiteral("           AND ge.codigo_grupo = m.codigo_grupo"),
        QStringLiteral("           AND m.codigo_grupo  = g.codigo_grupo"),
        QStringLiteral("           AND m.codigo_familia = ge.codigo_familia"),
        QStringLiteral("           AND G.permite_todas_contas_consumo = 0"),
        QStringLiteral("           AND e.ativo = 1 and e.tipo_empenho_financeiro = 1"),
        QStringLiteral("           AND m.codigo_material = :material"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT DISTINCT P.Descricao, P.CODIGO_EMPENHO"),
        QStringLiteral("          FROM vexor_mat.grupo g, vexor_mat.material m, vexor_ger.empenho p"),
        QStringLiteral("         WHERE g.codigo_familia = m.codigo_familia"),
        QStringLiteral("           AND g.permite_todas_contas_consumo = 1"),
        QStringLiteral("           AND g.codigo_grupo = m.codigo_grupo"),
        QStringLiteral("           AND p.ativo = 1"),
        QStringLiteral("           AND m.codigo_material = :material"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT DISTINCT P.Descricao, P.CODIGO_EMPENHO"),
        QStringLiteral("          FROM vexor_mat.grupo g, vexor_mat.material m, vexor_ger.empenho p"),
        QStringLiteral("         WHERE g.codigo_familia = m.codigo_familia"),
        QStringLiteral("           AND g.permite_todas_contas_consumo = 0"),
        QStringLiteral("           AND g.codigo_grupo = m.codigo_grupo"),
        QStringLiteral("           AND g.codigo_empenho = p.codigo_empenho"),
        QStringLiteral("           AND p.ativo = 1"),
        QStringLiteral("           AND m.codigo_material = :material) X"),
    };
    // Under plan 1 the code must also exist as an account of the company or its parent, and must
    // have no child accounts, so that only the lowest level can be chosen. An account present in
    // both companies gives two rows.
    if (plano == 1) {
        s << QStringLiteral("  JOIN vexor_fis.conta_contabil cc ON x.\"Código\" = cc.conta")
          << QStringLiteral(" WHERE ") + kEmpresaOuMatriz
          << QStringLiteral("   AND vexor_fis_pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0");
    }
    return s;
}

// Wraps the text of sqlListaContas in an outer query, so what is accepted here and what the list
// offers follow the same rules. A change to the list changes this check too.
bool ValidacaoEstoque::contaPermitida(const Value &codigoEmpenho, const Value &material, double empresa, int plano)
{
    // A blank account or material counts as not allowed, and no statement is run.
    if (vazio(codigoEmpenho) || vazio(material))
        return false;
    QStringList sql{QStringLiteral("SELECT /*PRG# 1707*/ 1 FROM (")};
    // One match is enough, so LIMIT 1 also makes the repeated rows of the list harmless.
    sql << sqlListaContas(plano) << QStringLiteral(") L WHERE L.\"Código\" = :codigo_empenho LIMIT 1");
    Query *q = consulta(QStringLiteral("Q_ContaPermitida"), sql);
    define(*q, QStringLiteral("material"), material);
    define(*q, QStringLiteral("codigo_empresa"), empresa);
    define(*q, QStringLiteral("codigo_empenho"), codigoEmpenho);
    q->open();
    const bool achou = !q->isEmpty();
    q->close();
    return achou;
}

ValidacaoEstoque::ValidacaoConta ValidacaoEstoque::validaContaContabil(Query &registro, double empresa, int plano,
                                                                       bool podeAlterar)
{
    // The steps run in a fixed order: refresh the description, refuse a blank account, refuse a
    // deactivated one, apply the cost object rule for plan 1, then check that the material's group
    // allows the account. The first three work without the material; only the last reads it from
    // the record.
    ValidacaoConta r;
    const QString rotulo = rotuloConta(plano);
    const QString campoConta = QStringLiteral("CODIGO_EMPENHO");
    const Value conta = registro.fieldByName(campoConta).value();

    Query *descricao = consulta(QStringLiteral("Q_DescricaoEmpenho"),
                                {QStringLiteral("SELECT /*PRG# 1707*/ descricao, ativo FROM vexor_ger.empenho"),
                                 QStringLiteral(" WHERE codigo_empenho = :codigo_empenho")});
    std::optional<qlonglong> codigoConta = inteiro(conta);
    // Text that is not a whole number is looked up as 0, and "existe" then ignores whatever row
    // comes back because codigoConta is empty. The description therefore ends up null instead of
    // showing that of account 0.
    define(*descricao, QStringLiteral("codigo_empenho"), codigoConta ? Value(*codigoConta) : Value(qlonglong(0)));
    descricao->open();
    const bool existe = codigoConta && !descricao->isEmpty();
    const Value texto = existe ? descricao->fieldByName(QStringLiteral("descricao")).value() : Value();
    const bool desativado = existe && descricao->fieldByName(QStringLiteral("ativo")).asInteger() == 0;
    descricao->close();
    // The description is optional in the record, so findField is used and a missing field is
    // skipped. It is refreshed before any refusal, so a wrong code does not keep the text of the
    // previous account beside it.
    if (Field *f = registro.findField(QStringLiteral("Descricao_Empenho"))) {
        if (!registro.isEditing())
            registro.edit();
        f->setValue(texto);
    }

    if (vazio(conta)) {
        r.recusa = Recusa{Dialogs::Kind::Warning, QStringLiteral("Informar ") + rotulo + QStringLiteral("!"),
                          campoConta, true};
        return r;
    }
    // An unknown code is not "deactivated": the list check below refuses it.
    if (desativado) {
        r.recusa = Recusa{Dialogs::Kind::Warning, rotulo + QStringLiteral(" Desativado!!"), campoConta, true};
        return r;
    }
    // This runs before the permission check, so the cost object may already have been filled or
    // cleared when the account is refused below. The result can then hold both a link and a
    // refusal. For other plans r.vinculo stays as it was created.
    if (plano == 1)
        r.vinculo = verificaContaContabil(registro, UsoVinculo::itemRequisicao(), conta, empresa, podeAlterar);
    const Value material = registro.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
    // Codes that are not whole numbers are refused here without a query, with the same message as
    // an account outside the material's group.
    if (!codigoConta || !contaPermitida(Value(*codigoConta), material, empresa, plano)) {
        r.recusa = Recusa{Dialogs::Kind::Warning,
                          rotulo + QStringLiteral(" não cadastrado no grupo de família do material, não visível no "
                                                  "módulo financeiro ou não permitido para o usuário!"),
                          campoConta, true};
    }
    return r;
}

QString ValidacaoEstoque::restricaoObjetoCusto(int plano, const ContaContabil &conta, const Value &material,
                                               const Value &codigoEmpenho)
{
    // Returns a condition for a query that has an alias T with a column "Objeto de Custo"; an
    // empty result means no restriction. Under plan 1 a condition is needed only with several
    // linked objects: with 3 objects and account 120 the list is limited to the links of 120. With
    // one object, verificaContaContabil has already filled it in when a cost centre is set to 1.
    if (plano == 1) {
        const auto contaContabil = inteiro(conta.codigoContaContabil);
        if (conta.possuiObjetoCusto > 1 && contaContabil)
            return QStringLiteral("exists (select 1 from vexor_fis.conta_contabil_objeto_custo co"
                                  " where co.codigo_objeto_custo = T.\"Objeto de Custo\""
                                  " and co.codigo_conta_contabil = %1)")
                .arg(*contaContabil);
        return {};
    }
    if (plano != 0)
        return {};
    // Both values are written into the text rather than bound, so they must pass through inteiro
    // first; only plain digits can reach the statement.
    const auto m = inteiro(material);
    const auto e = inteiro(codigoEmpenho);
    // A condition that is never true leaves the list empty. Returning an empty text here would do
    // the opposite and offer every cost object.
    if (!m || !e)
        return QStringLiteral("1 = 0");
    return QStringLiteral("EXISTS (SELECT 1 FROM vexor_mat.grupo_objeto_empenho g, vexor_mat.material m"
                          " WHERE g.codigo_objeto_custo = t.\"Objeto de Custo\""
                          " AND g.codigo_familia = m.codigo_familia AND g.codigo_grupo = m.codigo_grupo"
                          " AND m.codigo_material = %1 AND g.codigo_empenho = %2)")
        .arg(*m)
        .arg(*e);
}

// Lock and check ----------------------------------------------------------------------

std::optional<Recusa> ValidacaoEstoque::travaEVerifica(const ItemReserva &item)
{
    // The lock comes before any figure is read. With 10 available and two saves of 6 at the same
    // time, reading first would let both see 10 and pass. The company is passed only when a quota
    // is controlled; otherwise it goes as null.
    trava(item.material, item.almoxarifado, item.controlaCota ? item.empresa : Value(), item.objetoCusto,
          item.anoCota);

    if (item.verificaEstoque) {
        const PosicaoEstoque p = posicaoEstoque(item.material.toDouble(), item.almoxarifado.toDouble(),
                                                item.anoRequisicao, item.numeroRequisicao);
        // Taking exactly what is available is allowed: with 10 available, 10 passes and 10.5 is
        // refused, unless the material permits negative stock.
        if (item.quantidade > p.disponivel && !p.permiteNegativo)
            return Recusa{Dialogs::Kind::Information, mensagemEstoqueInsuficiente(p),
                          QStringLiteral("QUANTIDADE_DIGITADA"), true};
    }

    if (item.controlaCota) {
        // Stock is checked first, so an item that fails both checks reports the stock problem.
        // travaCota repeats the lock call with the same codes, because it can also be used on its
        // own.
        const CotaConsumo c = travaCota(item.empresa, item.objetoCusto, item.material, item.almoxarifado,
                                        item.anoCota, item.mesCota, item.anoRequisicao, item.numeroRequisicao);
        if (!c.existe)
            return Recusa{Dialogs::Kind::Error,
                          QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! "),
                          QStringLiteral("CODIGO_OBJETO_CUSTO"), true};
        // The whole remaining balance may be used: with a balance of 5, a quantity of 5 passes and
        // 6 is refused. No exception for negative stock applies here.
        if (c.saldo < item.quantidade)
            return Recusa{
                Dialogs::Kind::Error,
                QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! "),
                QStringLiteral("QUANTIDADE_DIGITADA"), true};
    }
    return std::nullopt;
}

// The limit is on the size of the number, so a large negative quantity is refused too.
// 9,999,999,999,999 passes and 10,000,000,000,000 does not. Checking here gives a message on the
// field instead of a database overflow error.
std::optional<Recusa> ValidacaoEstoque::quantidadeForaDoLimite(const Value &quantidade, const QString &campo)
{
    // numeric(18,5): thirteen whole digits.
    if (std::fabs(quantidade.toDouble()) < 1e13)
        return std::nullopt;
    return Recusa{Dialogs::Kind::Error,
                  QStringLiteral("A quantidade informada é maior que a permitida (9.999.999.999.999,99999)."), campo, true};
}

QStringList ValidacaoEstoque::sqlCotaConsumo()
{
    // Only returns the text; the caller binds month, year, company, cost object and material.
    // Unlike the statement in cotaConsumo it passes no requisition to the functions, and it also
    // returns tipo_cota.
    return {
        QStringLiteral("select c.codigo_material, c.tipo_cota,"),
        QStringLiteral("       vexor_mat_pkg_cota_consumo.cota(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, :mes) cota,"),
        QStringLiteral("       vexor_mat_pkg_cota_consumo.requisitado(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, :mes) requisitado,"),
        QStringLiteral("       vexor_mat_pkg_cota_consumo.consumido(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, :mes) consumido,"),
        QStringLiteral("       vexor_mat_pkg_cota_consumo.saldo_disponivel(c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano, :mes) saldo"),
        QStringLiteral("  from vexor_mat.cota_consumo c"),
        QStringLiteral(" where c.codigo_empresa = :codigo_empresa and c.ano = :ano"),
        QStringLiteral("   and c.codigo_objeto_custo = :codigo_objeto_custo and c.codigo_material = :codigo_material"),
    };
}

ValidacaoEstoque::CotaConsumo ValidacaoEstoque::travaCota(const Value &empresa, const Value &objetoCusto,
                                                          const Value &material, const Value &almoxarifado, int ano,
                                                          int mes, const Value &anoRequisicao,
                                                          const Value &numeroRequisicao)
{
    // The lock is taken before the existence test, so both the test and the figures are read under
    // it. The warehouse serves only this lock; the quota itself does not depend on it.
    trava(material, almoxarifado, empresa, objetoCusto, ano);
    Query *cota = consulta(QStringLiteral("Q_ExisteCota"),
                           {QStringLiteral("SELECT /*PRG# 2055*/ 1 FROM vexor_mat.cota_consumo c"),
                            QStringLiteral(" WHERE c.codigo_empresa = :codigo_empresa"),
                            QStringLiteral("   AND c.ano = :ano"),
                            QStringLiteral("   AND c.codigo_objeto_custo = :codigo_objeto_custo"),
                            QStringLiteral("   AND c.codigo_material = :codigo_material")});
    define(*cota, QStringLiteral("codigo_empresa"), empresa);
    define(*cota, QStringLiteral("ano"), qlonglong(ano));
    // A blank cost object is compared as 0, a number the column can be tested against, and
    // normally leads to the result without a quota.
    define(*cota, QStringLiteral("codigo_objeto_custo"), vazio(objetoCusto) ? Value(qlonglong(0)) : objetoCusto);
    define(*cota, QStringLiteral("codigo_material"), material);
    cota->open();
    const bool existe = !cota->isEmpty();
    cota->close();
    // Without a quota row the figures are not calculated, and the empty result tells the caller
    // through "existe" that none was found.
    if (!existe)
        return {};
    return cotaConsumo(empresa.toDouble(), objetoCusto.toDouble(), material.toDouble(), ano, mes, anoRequisicao,
                       numeroRequisicao);
}

void ValidacaoEstoque::trava(const Value &material, const Value &almoxarifado, const Value &empresa,
                             const Value &objetoCusto, int ano)
{
    Database *db = Database::byAlias(m_alias);
    // The check and the write that follows it must belong to one transaction, or another save
    // could come in between. A missing transaction is a mistake in the calling code, not in the
    // user's data, so it raises an exception instead of returning a Recusa.
    if (!db || !db->inTransaction())
        throw Exception(QStringLiteral("A verificação de estoque e cota precisa de uma transação aberta."));
    // The database function takes arrays, so each code is sent as an array of one element. The
    // casts give the parameters a type even when the value is null.
    Query *q = consulta(
        QStringLiteral("Q_TravaEstoqueCota"),
        {QStringLiteral("SELECT /*PRG# 2055*/ vexor_mat.trava_estoque_cota("),
         QStringLiteral("  ARRAY[CAST(:material AS bigint)], ARRAY[CAST(:almoxarifado AS bigint)],"),
         QStringLiteral("  ARRAY[CAST(:empresa AS bigint)], ARRAY[CAST(:objeto_custo AS bigint)],"),
         QStringLiteral("  ARRAY[CAST(:ano AS integer)]) FROM Dual")});
    // Blank or fractional codes become null, so they do not make the bigint cast fail.
    const auto codigoOuNulo = [](const Value &v) {
        const auto n = inteiro(v);
        return n ? Value(*n) : Value();
    };
    define(*q, QStringLiteral("material"), codigoOuNulo(material));
    define(*q, QStringLiteral("almoxarifado"), codigoOuNulo(almoxarifado));
    define(*q, QStringLiteral("empresa"), codigoOuNulo(empresa));
    define(*q, QStringLiteral("objeto_custo"), codigoOuNulo(objetoCusto));
    // A year of zero or below means that no quota year applies, and is sent as null.
    define(*q, QStringLiteral("ano"), ano > 0 ? Value(qlonglong(ano)) : Value());
    // Opening the query is what runs the function. Its result is not needed, so it is closed at
    // once.
    q->open();
    q->close();
}

void ValidacaoEstoque::travaRequisicao(const Value &anoRequisicao, const Value &numeroRequisicao)
{
    // Follows the same rule as trava, but locks by requisition instead of by material and quota.
    // No method here calls it, so a caller that needs it must do so itself, inside its own
    // transaction.
    Database *db = Database::byAlias(m_alias);
    if (!db || !db->inTransaction())
        throw Exception(QStringLiteral("A verificação de estoque e cota precisa de uma transação aberta."));
    Query *q = consulta(QStringLiteral("Q_TravaRequisicao"),
                        {QStringLiteral("SELECT /*PRG# 2055*/ vexor_mat.trava_requisicao("),
                         QStringLiteral("  CAST(:ano AS bigint), CAST(:numero AS bigint)) FROM Dual")});
    // Year and number are passed as they are, without the conversion to null that trava applies,
    // so text that is not a number would fail in the cast.
    define(*q, QStringLiteral("ano"), anoRequisicao);
    define(*q, QStringLiteral("numero"), numeroRequisicao);
    q->open();
    q->close();
}
