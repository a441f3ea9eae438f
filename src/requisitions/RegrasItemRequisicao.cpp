/*
 * Fills the defaults of a new requisition item, and checks and completes an item row before it is
 * stored. Both entry points work directly on the row's fields: the defaults write them, and the
 * checks read them, write derived values back and let later steps use those values. One-off
 * lookups go through small helpers that share a per-thread connection alias, which each entry
 * point sets before its first query. A refusal travels as an exception, so the first failing check
 * ends the run, and the final check repeats stock and quota under lock.
 */
#include "RegrasItemRequisicao.h"

#include "Errors.h"
#include "Query.h"
#include "ValidacaoEstoque.h"

#include <QDateTime>
#include <initializer_list>
#include <utility>

namespace {

// Compared with the header's attended state to decide whether the requisition is still open, so
// the accent and the capital letter matter.
const QString Nao = QStringLiteral("Não");

using Parametros = std::initializer_list<std::pair<const char *, Value>>;

// Text made of blanks counts as empty, but a zero does not: " " gives true and 0 gives false. Use
// vazioOuZero where a zero code also means that nothing was chosen.
bool vazio(const Value &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

bool vazioOuZero(const Value &v)
{
    return vazio(v) || v.toDouble() == 0;
}

// Returns a reference to the live field, so setting a value through it changes the row being
// edited. Names are read as Latin-1.
Field &campo(Query &q, const char *nome)
{
    return q.fieldByName(QString::fromLatin1(nome));
}

// Connection of the checks' own statements: the validation unit's.
thread_local QString t_alias = QStringLiteral("Data_Base");

// Opens a one-off statement with its parameters; the caller reads its first row.
void abre(Query &q, const QStringList &sql, Parametros params)
{
    // The alias is read at each opening, so an entry point that queried before setting it would
    // use whatever connection the previous call on this thread left behind.
    q.setDatabaseName(t_alias);
    q.setSql(sql);
    // A parameter the SQL text does not contain is skipped. Callers can therefore pass a fixed
    // list while adding clauses conditionally, as step 11 does with the cost object.
    for (const auto &[nome, valor] : params)
        if (Param *p = q.params().find(QString::fromLatin1(nome)))
            p->setValue(valor);
    q.open();
}

// Tells whether at least one row came back; the selected columns are ignored, so a row holding
// null still counts.
bool existe(const QStringList &sql, Parametros params)
{
    Query q;
    abre(q, sql, params);
    return !q.isEmpty();
}

// Never returns, so the checks need no return or else after a refusal, and the code after them can
// rely on the condition having passed.
[[noreturn]] void recusa(Dialogs::Kind tipo, const QString &texto, const QString &foco)
{
    throw RecusaItem(Recusa{tipo, texto, foco, true});
}

[[noreturn]] void erro(const QString &texto, const QString &foco)
{
    recusa(Dialogs::Kind::Error, texto, foco);
}

// Month of the quota period: a date of 15 March gives 3. A missing or invalid date falls back to
// the current month, so the result is within 1 to 12.
int mesDe(const Value &data)
{
    const QDateTime d = data.toDateTime();
    return d.isValid() ? d.date().month() : QDate::currentDate().month();
}

} // namespace

namespace RegrasItemRequisicao {

void padroesNovoItem(Query &item, const ContextoItem &c)
{
    // No validation unit is passed here to supply a connection, so the alias is set back to the
    // default; an earlier verificaItem on this thread may have left another one.
    t_alias = QStringLiteral("Data_Base");
    {
        Query q;
        // A requisition of type F with no employee entered (0) falls through to the lookup by user
        // name.
        if (c.tipoRequisicao == QLatin1String("F") && c.funcionario != 0)
            abre(q,
                 {QStringLiteral("SELECT /*PRG# 2055*/ codigo_objeto_custo FROM VEXOR_RH.Funcionario"),
                  QStringLiteral(" WHERE codigo_funcionario = :codigo_funcionario ")},
                 {{"codigo_funcionario", c.funcionario}});
        else
            abre(q,
                 {QStringLiteral("SELECT /*PRG# 2055*/ codigo_objeto_custo FROM VEXOR_RH.Funcionario"),
                  QStringLiteral(" WHERE username = UPPER(:username) ")},
                 {{"username", c.usuario}});
        // When no employee matches, a null value is written, which replaces any cost object
        // already in the row.
        campo(item, "CODIGO_OBJETO_CUSTO").setValue(q.isEmpty() ? Value() : q.field(0).value());
    }
    campo(item, "ANO_REQUISICAO").setValue(c.ano);
    campo(item, "NUMERO_REQUISICAO").setValue(c.numero);
    // Starts at zero so that the item counts as not yet approved; step 3 of verificaItem raises it
    // when the user is an approver.
    campo(item, "QUANTIDADE_APROVADA").setValue(0.0);
    if (c.transferencia) {
        campo(item, "CODIGO_ALMOXARIFADO").setValue(c.almoxarifadoOrigem);
        campo(item, "Descricao Almoxarifado").setValue(c.nomeAlmoxarifadoOrigem);
    }
    // Without an asset on the requisition the item's asset fields are left untouched instead of
    // being overwritten with blanks.
    if (!vazioOuZero(c.codigoBem)) {
        campo(item, "CODIGO_BEM").setValue(c.codigoBem);
        campo(item, "DESCRICAO_BEM").setValue(c.descricaoBem);
    }
    campo(item, "USUARIO_CRIACAO").setValue(c.usuarioCriacao);
}

// The order of the steps matters, because later ones use fields written by earlier ones: the
// approval, the value, the stock and the quota all need the converted quantity of step 2. Those
// writes go straight into the row, and nothing here undoes them when a later step refuses.
Resultado verificaItem(Query &item, const ContextoItem &c, ValidacaoEstoque &validacao)
{
    Resultado r;
    // Must come before the first lookup, so that these statements run on the same connection as
    // the validation unit's.
    t_alias = validacao.databaseName();
    const Value material = campo(item, "CODIGO_MATERIAL").value();
    const double empresa = c.empresa.toDouble();
    // Any state other than "Não" counts as not open, so "Sim" and "Cancelada" are treated alike:
    // both stock checks are skipped, and step 9 can be waived.
    const bool aberta = c.atendida == Nao;

    // 1. No asset code, no asset.
    if (vazio(campo(item, "CODIGO_BEM").value())) {
        campo(item, "ID_BEM").clear();
        campo(item, "DESCRICAO_BEM").clear();
    }

    // 2. The typed quantity in the material's unit.
    if (std::optional<Recusa> x = ValidacaoEstoque::quantidadeForaDoLimite(campo(item, "QUANTIDADE_DIGITADA").value(),
                                                                          QStringLiteral("QUANTIDADE_DIGITADA")))
        throw RecusaItem(*x);
    {
        Query q;
        abre(q,
             {QStringLiteral("select /*PRG# 2055*/ vexor_mat_pkg_conta_corrente_estoque.quantidade_convertida("
                             ":codigo_material,:quantidade,:codigo_unidade_medida) quantidade_convertida "),
              QStringLiteral("from dual")},
             {{"codigo_material", material},
              {"quantidade", campo(item, "QUANTIDADE_DIGITADA").value()},
              {"codigo_unidade_medida", campo(item, "CODIGO_UNIDADE_DIGITADA").value()}});
        if (q.isEmpty())
            erro(QStringLiteral("Unidade medida inválida para o material informado !"),
                 QStringLiteral("CODIGO_UNIDADE_DIGITADA"));
        // From here on the quantity is in the material's own unit. If the typed unit holds 12 of
        // it, typing 2 stores 24, and 24 is what the later steps compare.
        campo(item, "QUANTIDADE_REQUISITADA").setValue(q.field(0).value());
        // The limit is tested again because the conversion can push an acceptable typed number
        // over it. The focus still goes to the typed quantity, the one the user can correct.
        if (std::optional<Recusa> x = ValidacaoEstoque::quantidadeForaDoLimite(q.field(0).value(),
                                                                              QStringLiteral("QUANTIDADE_DIGITADA")))
            throw RecusaItem(*x);
    }

    // 3. An approver of the material's group approves what he requests.
    {
        Query q;
        abre(q,
             {QStringLiteral("SELECT /*PRG# 2055*/ autoriza_requisicao"), QStringLiteral("FROM VEXOR_MAT.grupo_usuario G,"),
              QStringLiteral("     VEXOR_MAT.material M"), QStringLiteral("WHERE M.codigo_material = :codigo_material"),
              QStringLiteral("  AND G.codigo_grupo = M.codigo_grupo"),
              QStringLiteral("  AND G.codigo_familia = M.codigo_familia"), QStringLiteral("  AND usuario = :usuario")},
             {{"codigo_material", material}, {"usuario", c.usuario}});
        // Copies the converted quantity, so it has to follow step 2. With no permission row, or a
        // value other than 1, the approved quantity stays as it was.
        if (!q.isEmpty() && q.field(0).asInteger() == 1) {
            campo(item, "QUANTIDADE_APROVADA").setValue(campo(item, "QUANTIDADE_REQUISITADA").value());
            r.autoAprovado = true;
        }
    }

    // 4. Cost object: required by the movement type, and one the user may use.
    const Value objetoCusto = campo(item, "CODIGO_OBJETO_CUSTO").value();
    // An empty cost object is refused only when the movement type requires it, and otherwise skips
    // the permission lookup. A filled one must be either linked to the user's employee record or
    // be that employee's own cost object.
    if (vazio(objetoCusto)) {
        if (c.requerObjetoCusto == 1)
            erro(QStringLiteral("Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto de Custo!"),
                 QStringLiteral("CODIGO_OBJETO_CUSTO"));
    } else if (!existe({QStringLiteral("SELECT /*PRG# 2055*/ O.Codigo_Objeto_Custo "),
                        QStringLiteral("  FROM VEXOR_GER.Objeto_Custo_Funcionario O, VEXOR_RH.Funcionario F"),
                        QStringLiteral(" WHERE F.Codigo_Funcionario = O.Codigo_Funcionario "),
                        QStringLiteral("   AND O.Codigo_Objeto_Custo = :Codigo_Objeto_Custo "),
                        QStringLiteral("   AND UPPER(F.UserName) = UPPER(:username) "), QStringLiteral("UNION ALL "),
                        QStringLiteral("SELECT U.codigo_objeto_custo FROM VEXOR_RH.Funcionario U"),
                        QStringLiteral(" WHERE UPPER(U.username) = UPPER(:username) "),
                        QStringLiteral("   AND U.Codigo_Objeto_Custo = :Codigo_Objeto_Custo ")},
                       {{"Codigo_Objeto_Custo", objetoCusto}, {"username", c.usuario}})) {
        erro(QStringLiteral("ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"),
             QStringLiteral("CODIGO_OBJETO_CUSTO"));
    }

    // 5. A conversion that gives nothing is an error, not a refusal.
    const double quantidade = campo(item, "QUANTIDADE_REQUISITADA").asFloat();
    // Past this point the quantity is above zero, so the stock and quota comparisons below never
    // run on an empty or negative request.
    if (quantidade <= 0)
        throw Exception(QStringLiteral("Falha na conversão de unidade ! Verifique a unidade de medida informada."));

    // 6. Value at the requisition's date.
    {
        Query q;
        abre(q,
             {QStringLiteral("select /*PRG# 2055*/ vexor_mat.custo_medio(:codigo_material, :data, :codigo_empresa) custo from dual")},
             {{"codigo_material", material}, {"data", c.data}, {"codigo_empresa", c.empresa}});
        // The value field is optional in the item query. A quantity of 24 at an average cost of
        // 2.50 stores 60.00, and a lookup without a row stores 0.
        if (Field *f = item.findField(QStringLiteral("valor_saida")))
            f->setValue(quantidade * (q.isEmpty() ? 0.0 : q.field(0).asFloat()));
    }

    // 7. A warehouse of the company that keeps the material.
    {
        // Checked against the company selected in the list, whereas the cost, quota and account
        // steps use the requisition's own company.
        const ValidacaoEstoque::NomeAlmoxarifado a = validacao.validaAlmoxarifado(
            material.toDouble(), c.empresaSelecionada, campo(item, "CODIGO_ALMOXARIFADO").asFloat());
        campo(item, "Descricao Almoxarifado").setValue(a.nome);
        // An empty name is the sign of failure. The refusal may be absent, hence the default one,
        // and its field is overwritten so that the focus lands on this row's warehouse.
        if (a.nome.isEmpty()) {
            Recusa x = a.recusa.value_or(Recusa{});
            x.campo = QStringLiteral("CODIGO_ALMOXARIFADO");
            x.interrompe = true;
            throw RecusaItem(x);
        }
    }

    // 8. Stock, while the requisition is open (this requisition's own reservations aside).
    if (aberta) {
        const ValidacaoEstoque::PosicaoEstoque p = validacao.posicaoEstoque(
            material.toDouble(), campo(item, "CODIGO_ALMOXARIFADO").asFloat(), c.ano, c.numero);
        // Asking for exactly what is available passes: 10 of 10 is accepted and 10.5 is refused,
        // unless negative stock is permitted for this position.
        if (quantidade > p.disponivel && !p.permiteNegativo)
            recusa(Dialogs::Kind::Information, ValidacaoEstoque::mensagemEstoqueInsuficiente(p),
                   QStringLiteral("QUANTIDADE_DIGITADA"));
    }

    // 9. Blocked material, except for a correction of an attended requisition.
    if (!(c.permiteAlterar && !aberta)) {
        // The most recent history entry decides: a 'B' followed by a later entry of another type
        // no longer blocks, and a material without history passes.
        Query q;
        abre(q,
             {QStringLiteral("select /*PRG# 2055*/ tipo from vexor_mat.historico_bloqueio_material "),
              QStringLiteral("where data = (select max(data) from vexor_mat.historico_bloqueio_material"),
              QStringLiteral("               where codigo_material = :codigo_material)"),
              QStringLiteral("  and codigo_material = :codigo_material ")},
             {{"codigo_material", material}});
        if (!q.isEmpty() && q.field(0).asString() == QLatin1String("B"))
            erro(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"),
                 QStringLiteral("CODIGO_MATERIAL"));
    }

    // 10. The account exists (none is looked up as 0).
    const Value empenho = campo(item, "CODIGO_EMPENHO").value();
    // An item without an account therefore passes only where an account with code 0 exists in the
    // table.
    if (!existe({QStringLiteral("select /*PRG# 2055*/ 1 from vexor_ger.empenho"),
                 QStringLiteral(" where codigo_empenho = :empenho ")},
                {{"empenho", vazio(empenho) ? Value(qlonglong(0)) : empenho}}))
        erro(QStringLiteral("Empenho inválido !"), QStringLiteral("CODIGO_EMPENHO"));

    // 11. Separate chart: without a group default, the account must be configured
    //     for the material's family and group (and the cost object).
    if (c.plano == 0) {
        // A default account on the material's group is enough to skip the configuration lookup,
        // whichever account the item carries; step 16 still tests that account.
        Query g;
        abre(g,
             {QStringLiteral("select /*PRG# 2055*/ g.codigo_empenho from vexor_mat.grupo g, vexor_mat.familia f, vexor_mat.material m "),
              QStringLiteral(" where f.codigo_familia = g.codigo_familia and m.codigo_familia = f.codigo_familia"),
              QStringLiteral("   and m.codigo_grupo = g.codigo_grupo and m.codigo_material = :material")},
             {{"material", material}});
        if (g.isEmpty() || g.field(0).isNull()) {
            QStringList sql{QStringLiteral("select /*PRG# 2055*/ 1 from vexor_mat.grupo_objeto_empenho g, vexor_mat.material m"),
                            QStringLiteral(" where g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
                            QStringLiteral("   and m.codigo_material = :codigo_material"),
                            QStringLiteral("   and g.codigo_empenho = :codigo_empenho")};
            // Without a cost object the clause is left out, so any configured row for the family,
            // group and account is enough. The parameter is still passed below and abre ignores
            // it.
            if (!vazio(objetoCusto))
                sql << QStringLiteral("   and g.codigo_objeto_custo      = :codigo_objeto_custo ");
            if (!existe(sql, {{"codigo_material", material}, {"codigo_empenho", empenho}, {"codigo_objeto_custo", objetoCusto}}))
                erro(QStringLiteral("Empenho inválido para o material e objeto de custo informado !"),
                     QStringLiteral("CODIGO_EMPENHO"));
        }
    }

    // 12. Asset, when the movement type asks for one: present and not written off,
    //     nor the first asset of the cost object.
    if (c.exigeBem) {
        // Tests the id rather than the typed code. Step 1 has already cleared the id of an item
        // without a code, so an old id cannot satisfy this.
        const Value idBem = campo(item, "ID_BEM").value();
        if (vazio(idBem))
            recusa(Dialogs::Kind::Warning, QStringLiteral("É obrigatório a escolha de um bem.!"), QStringLiteral("CODIGO_BEM"));
        if (existe({QStringLiteral("SELECT /*PRG# 2055*/ 1 FROM VEXOR_FIS.BEM WHERE ID_BEM = :ID_BEM AND DATA_BAIXA IS NOT NULL")},
                   {{"ID_BEM", idBem}}))
            erro(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."),
                 QStringLiteral("CODIGO_BEM"));
        // Only the asset with the lowest id is examined: if the cost object has assets 12 and 30,
        // a write-off date on 30 does not refuse the item.
        if (!vazio(objetoCusto)) {
            Query q;
            abre(q,
                 {QStringLiteral("SELECT /*PRG# 2055*/ DATA_BAIXA FROM VEXOR_FIS.BEM WHERE CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                  QStringLiteral(" ORDER BY ID_BEM LIMIT 1")},
                 {{"CODIGO_OBJETO_CUSTO", objetoCusto}});
            if (!q.isEmpty() && !q.field(0).isNull())
                erro(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já "
                                    "foi baixado. Por favor verifique."),
                     QStringLiteral("CODIGO_OBJETO_CUSTO"));
        }
    }

    // 13. Consumption quota of the cost object (this requisition's own items aside).
    const bool controlaCota = item.findField(QStringLiteral("CONTROLA_COTA_CONSUMO"))
                              && campo(item, "CONTROLA_COTA_CONSUMO").asInteger() == 1;
    // The month comes from the requisition's date but the quota year from its key. The same pair
    // is handed to the locked check at the end, so both look at the same period.
    const int mes = mesDe(c.data);
    if (controlaCota) {
        // The cost object is read from the row, and quota control applies only if the item query
        // has the flag field and it equals 1. A missing quota is refused separately from an
        // exhausted one.
        const ValidacaoEstoque::CotaConsumo cota =
            validacao.cotaConsumo(empresa, campo(item, "CODIGO_OBJETO_CUSTO").asFloat(), material.toDouble(),
                                  c.ano.toInt(), mes, c.ano, c.numero);
        if (!cota.existe)
            erro(QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! "),
                 QStringLiteral("CODIGO_OBJETO_CUSTO"));
        // A balance equal to the request is enough: with 24 left, 24 passes and 25 is refused.
        if (cota.saldo < quantidade)
            erro(QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! "),
                 QStringLiteral("QUANTIDADE_DIGITADA"));
    }

    // 14. Unified chart: the account decides the cost object and must be a visible leaf.
    if (c.plano == 1) {
        // The row itself is handed to this call, so the code below reads the cost object from the
        // field again and does not rely on the copy taken in step 4.
        const ValidacaoEstoque::VinculoObjetoCusto v = validacao.verificaContaContabil(
            item, ValidacaoEstoque::UsoVinculo::itemRequisicao(), empenho, empresa, c.permiteAlterar || aberta);
        if (v.conta.possuiObjetoCusto >= 1) {
            // An empty cost object is looked up as 0, so it is refused unless code 0 is active and
            // linked to this account.
            const Value oc = campo(item, "CODIGO_OBJETO_CUSTO").value();
            if (!existe({QStringLiteral("SELECT /*PRG# 2055*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\" "
                                        "FROM VEXOR_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 "),
                         QStringLiteral("   AND EXISTS (SELECT 1 FROM vexor_fis.conta_contabil_objeto_custo co"),
                         QStringLiteral("                WHERE co.codigo_objeto_custo = O.codigo_objeto_custo"),
                         QStringLiteral("                  AND co.codigo_conta_contabil = :codigo_conta_contabil)"),
                         QStringLiteral("   AND O.codigo_objeto_custo = :codigo_objeto_custo")},
                        {{"codigo_conta_contabil", v.conta.codigoContaContabil},
                         {"codigo_objeto_custo", vazio(oc) ? Value(qlonglong(0)) : oc}}))
                erro(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                     QStringLiteral("CODIGO_OBJETO_CUSTO"));
        }
        // The account decides here: when it has no cost centre, a cost object already accepted by
        // the earlier steps is removed from the row.
        if (v.conta.possuiCentroCusto == 0 && !vazio(campo(item, "CODIGO_OBJETO_CUSTO").value()))
            campo(item, "CODIGO_OBJETO_CUSTO").clear();
        // The account must be active, of financial type 1 and without child accounts. It may
        // belong to the requisition's company or to a company that has it as a branch.
        if (!vazio(empenho)
            && !existe({QStringLiteral("SELECT /*PRG# 2055*/ 1 FROM VEXOR_GER.EMPENHO E, VEXOR_FIS.CONTA_CONTABIL CC"),
                        QStringLiteral(" WHERE E.CODIGO_EMPENHO = CC.CONTA AND E.CODIGO_EMPENHO = :codigo_empenho"),
                        QStringLiteral("   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                        QStringLiteral("   AND (CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN"),
                        QStringLiteral("        (SELECT F.CODIGO_EMPRESA FROM VEXOR_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))"),
                        QStringLiteral("   AND VEXOR_FIS_PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0")},
                       {{"codigo_empenho", empenho}, {"codigo_empresa", c.empresa}}))
            erro(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                "É necessário configurá-la no cadastro de Plano de Contas! "),
                 QStringLiteral("CODIGO_EMPENHO"));
    }

    // 15. Only materials (not services) are requisitioned.
    if (!existe({QStringLiteral("select /*PRG# 1497*/ m.codigo_material from vexor_mat.material m where m.tipo_material = 'M' "
                                "and m.codigo_material = :codigo_material ")},
                {{"codigo_material", material}}))
        erro(QStringLiteral("Código do Material inválido! "), QStringLiteral("CODIGO_MATERIAL"));

    // 16. The account is one the material allows.
    if (!validacao.contaPermitida(empenho, material.toString(), empresa, c.plano))
        recusa(Dialogs::Kind::Warning,
               ValidacaoEstoque::rotuloConta(c.plano) + QLatin1Char(' ') + empenho.toString()
                   + QStringLiteral(" não cadastrado no grupo de família do material ou não permitido para o usuário!"),
               QStringLiteral("CODIGO_EMPENHO"));

    // Last, with the stock row (and the quota row) locked until the item is
    // written and committed: what others saved meanwhile counts.
    ValidacaoEstoque::ItemReserva reserva;
    // Filled at the end because the steps above may have changed the row; the quantity is the
    // converted one, in the material's unit.
    reserva.material = material;
    reserva.almoxarifado = campo(item, "CODIGO_ALMOXARIFADO").value();
    reserva.anoRequisicao = c.ano;
    reserva.numeroRequisicao = c.numero;
    reserva.quantidade = quantidade;
    // Same condition as step 8, so correcting an attended requisition is not held up by stock.
    reserva.verificaEstoque = aberta;
    reserva.controlaCota = controlaCota;
    reserva.empresa = c.empresa;
    // Read again from the field because step 14 may have cleared it; the copy from step 4 could
    // name a cost object the item no longer has.
    reserva.objetoCusto = campo(item, "CODIGO_OBJETO_CUSTO").value();
    reserva.anoCota = c.ano.toInt();
    reserva.mesCota = mes;
    // The outcome of this check replaces the earlier stock and quota readings, which may be out of
    // date by now. Throwing lets the save roll back.
    if (std::optional<Recusa> x = validacao.travaEVerifica(reserva))
        throw RecusaItem(*x);
    // Reached only when no check refused, so the automatic approval flag set in step 3 never gets
    // to the caller for an item that was turned down.
    return r;
}

} // namespace RegrasItemRequisicao
