/*
 * Builds the SQL of the purchase request list, fills in a new request and decides whether one may
 * be saved. Saving goes through verificaGravacao, which runs its groups of rules in a fixed order
 * and stops at the first Recusa; an empty result means the record may be posted. The rules also
 * write to the record they check (unit, approval, account, cost object), so later ones rely on
 * what earlier ones left there. saidaConta and saidaObjetoCusto check the account and the cost
 * object and fill in their descriptions; saidaConta also keeps objetoCustoEditavel up to date.
 */
#include "RegrasSolicitacaoCompra.h"

#include "Errors.h"
#include "Query.h"
#include "Rotinas.h"
#include "UpdateSQL.h"
#include "ValidacaoEstoque.h"

#include <QDate>

namespace {

const QString Tag = QStringLiteral("/*PRG# 2076*/");
// Carried by the statements of saidaConta, saidaObjetoCusto and sqlContasSolicitacao, even when
// saidaConta runs as part of a save; the other statements here carry Tag. Both are plain SQL
// comments and do not change a result.
const QString TagJanela = QStringLiteral("/*PRG #1598*/");

using Kind = Dialogs::Kind;

// Null, invalid and blank text all count as empty, but zero does not: a code of 0 is a value here.
// Use vazioOuZero where 0 also means that nothing was chosen.
bool vazio(const Value &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// Text is tested before the number, so a blank value is settled without being converted. For 0
// this gives true where vazio gives false.
bool vazioOuZero(const Value &v)
{
    return vazio(v) || v.toDouble() == 0;
}

// Builds a refusal. With no field given the message belongs to the record as a whole, as for a
// warehouse of another company; otherwise the name is the column the user has to correct.
Recusa erro(const QString &texto, const QString &campo = {}, Kind tipo = Kind::Error)
{
    return Recusa{tipo, texto, campo, true};
}

// Sets a parameter when the statement has one of that name and otherwise does nothing, so a
// misspelt name raises no error here and the parameter simply stays unset. A name used twice in
// one statement, such as :codigo_empresa in empresaOuMatriz, is set with one call.
void define(Query &q, const QString &nome, const Value &v)
{
    if (Param *p = q.params().find(nome))
        p->setValue(v);
}

// The columns the update object writes, in the order the insert lists them.
const QStringList Colunas = {
    QStringLiteral("ANO_SOLICITACAO"),     QStringLiteral("NUMERO_SOLICITACAO"),
    QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("CODIGO_MATERIAL"),
    QStringLiteral("ANO_PROCESSO"),        QStringLiteral("NUMERO_PROCESSO"),
    QStringLiteral("DATA"),                QStringLiteral("QUANTIDADE"),
    QStringLiteral("PREVISAO_ENTREGA"),    QStringLiteral("APROVADO"),
    QStringLiteral("AUTORIZANTE"),         QStringLiteral("MARCA"),
    QStringLiteral("CODIGO_USUARIO"),      QStringLiteral("TIPO"),
    QStringLiteral("FORMA"),               QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"),
    QStringLiteral("CODIGO_EMPENHO"),      QStringLiteral("OBSERVACAO"),
    QStringLiteral("CODIGO_FUNCIONARIO"),  QStringLiteral("USO_INTERNO"),
    QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("CODIGO_EMPRESA"),
    QStringLiteral("DATA_APROVACAO"),      QStringLiteral("PRIORIDADE"),
    QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
};

// The value a column receives: the cost object follows the budget cost object.
QString valorDe(const QString &coluna)
{
    // DATA becomes ":DATA", while CODIGO_OBJETO_CUSTO becomes ":CODIGO_OBJETO_CUSTO_ORCAMENTO".
    // Both cost object columns are thus written from one field, and a value put into
    // CODIGO_OBJETO_CUSTO alone would not reach the table.
    return coluna == QLatin1String("CODIGO_OBJETO_CUSTO") ? QStringLiteral(":CODIGO_OBJETO_CUSTO_ORCAMENTO")
                                                          : QLatin1Char(':') + coluna;
}

// The company or a company of which it is a branch.
QString empresaOuMatriz(const QString &coluna)
{
    // The column name is pasted into the SQL as text in both places of %1, so pass a fixed name
    // and not user input. The statement that uses the result must also set :codigo_empresa. With
    // company 5 registered as a branch of company 1, rows of 5 and of 1 both match.
    return QStringLiteral("(%1 = :codigo_empresa OR %1 IN (SELECT fi.codigo_empresa FROM vexor_fis.filial fi"
                          " WHERE fi.codigo_empresa_filial = :codigo_empresa))")
        .arg(coluna);
}

// An invalid date gives an empty text, which lets the delivery date message be built even when no
// delivery date was entered.
QString data(const QDateTime &d)
{
    return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

RegrasSolicitacaoCompra::RegrasSolicitacaoCompra(QObject *parent)
    : QObject(parent), m_validacao(new ValidacaoEstoque(this))
{
    setObjectName(QStringLiteral("RegrasSolicitacaoCompra"));
}

// The left joins keep a request in the list when its account, cost object, employee or warehouse
// is missing. The period is half open: to list all of March, data_final must be 1 April at
// midnight, since a request dated exactly data_final is left out. The joined names and
// descriptions are for display and are not among the columns written back.
QStringList RegrasSolicitacaoCompra::sqlSolicitacoes()
{
    return {QStringLiteral("SELECT ") + Tag + QStringLiteral(" S.*, EMP.RAZAO_SOCIAL,"),
            QStringLiteral("       OC.descricao DESC_OBJETO_CUSTO_ORCAMENTO, E.DESCRICAO DESCRICAO_EMPENHO,"),
            QStringLiteral("       FUNC.NOME NOME_FUNCIONARIO, ALM.NOME NOME_ALMOXARIFADO"),
            QStringLiteral("  FROM VEXOR_MAT.V_SOLICITACAO_COMPRA_USUARIO S"),
            QStringLiteral("  LEFT JOIN VEXOR_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = S.CODIGO_EMPRESA"),
            QStringLiteral("  LEFT JOIN VEXOR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO_ORCAMENTO"),
            QStringLiteral("  LEFT JOIN VEXOR_GER.EMPENHO E ON E.CODIGO_EMPENHO = S.CODIGO_EMPENHO"),
            QStringLiteral("  LEFT JOIN VEXOR_RH.FUNCIONARIO FUNC ON FUNC.CODIGO_FUNCIONARIO = S.CODIGO_FUNCIONARIO"),
            QStringLiteral("  LEFT JOIN VEXOR_MAT.ALMOXARIFADO ALM ON ALM.CODIGO_ALMOXARIFADO = S.CODIGO_ALMOXARIFADO"),
            QStringLiteral("/* Clausula WHERE */"),
            QStringLiteral(" WHERE S.CODIGO_EMPRESA = :codigo_empresa"),
            QStringLiteral("   AND S.DATA >= :data_inicial AND S.DATA < :data_final"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral(" ORDER BY S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO")};
}

// All three statements target the table, while the list reads from a view. Insert and update are
// built from Colunas, so a new column is added there once and reaches both.
void RegrasSolicitacaoCompra::configuraAtualizacao(UpdateSQL &u)
{
    // Filled in the order of Colunas, because the insert matches names and values by position.
    QStringList valores;
    for (const QString &c : Colunas)
        valores << valorDe(c);
    u.insertSql = {QStringLiteral("INSERT INTO VEXOR_MAT.SOLICITACAO_COMPRA ") + Tag,
                   QStringLiteral("  (") + Colunas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   QStringLiteral("VALUES"), QStringLiteral("  (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')')};
    QStringList sets;
    for (const QString &c : Colunas)
        if (c != QLatin1String("DATA_APROVACAO")) // set once, when approved at the first save
            sets << QStringLiteral("  %1 = %2").arg(c, valorDe(c));
    // The row is found by the key it had when read, since ANO_SOLICITACAO and NUMERO_SOLICITACAO
    // are themselves in the SET list and the current values may differ.
    u.modifySql = {QStringLiteral("UPDATE VEXOR_MAT.SOLICITACAO_COMPRA ") + Tag + QStringLiteral(" SET"),
                   sets.join(QStringLiteral(",\n")),
                   QStringLiteral("WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO"),
                   QStringLiteral("  AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO")};
    u.deleteSql = {QStringLiteral("DELETE FROM VEXOR_MAT.SOLICITACAO_COMPRA ") + Tag,
                   QStringLiteral("WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO"),
                   QStringLiteral("  AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO")};
}

// Expects a record already being inserted. The employee is looked up by user name without regard
// to case; with no match the cost object and the requester stay empty, and the save is refused
// until a requester is entered.
void RegrasSolicitacaoCompra::insereDefaults(Query &r, const Value &empresaLista)
{
    Query f;
    f.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" codigo_objeto_custo, codigo_funcionario"),
              QStringLiteral("  from VEXOR_RH.Funcionario where UPPER(username) = UPPER(:username)")});
    f.paramByName(QStringLiteral("username")).setAsString(UsuarioAtual());
    f.open();
    if (!f.isEmpty()) {
        r[QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")].setValue(f[QStringLiteral("codigo_objeto_custo")].value());
        r[QStringLiteral("CODIGO_FUNCIONARIO")].setValue(f[QStringLiteral("codigo_funcionario")].value());
    }
    r[QStringLiteral("PRIORIDADE")].setValue(qlonglong(0));
    // The company chosen in the list wins; an empty choice or 0 falls back to the current company.
    // A list value of 3 gives 3, a value of 0 gives EmpresaAtual().
    r[QStringLiteral("CODIGO_EMPRESA")].setValue(vazioOuZero(empresaLista) ? Value(qlonglong(EmpresaAtual()))
                                                                          : Value(qlonglong(empresaLista.toLongLong())));
    r[QStringLiteral("TIPO")].setValue(qlonglong(1));
    // The number is drawn when the insert starts and not when it is saved, so an abandoned request
    // leaves a gap in the numbering.
    r[QStringLiteral("NUMERO_SOLICITACAO")]
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAT.SQ_SOLICITACAO_COMPRA"))));
    // The clock is read once for both the year and the date: two readings around midnight on 31
    // December could give a key of one year and a date of the next. This is the workstation's
    // clock, whereas the approval date comes from the server.
    const QDateTime agora = QDateTime::currentDateTime();
    r[QStringLiteral("ANO_SOLICITACAO")].setValue(qlonglong(agora.date().year()));
    r[QStringLiteral("FORMA")].setValue(qlonglong(1));
    // Rebuilding the time from its parts drops the milliseconds: 14:05:09.731 is stored as
    // 14:05:09.
    r[QStringLiteral("DATA")].setValue(QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(),
                                                                   agora.time().second())));
}

// Tells whether the account and cost object entered on the request are to be checked. Plan 1 with
// type 1 gives false, plan 1 with type 2 gives true, and any other plan gives true whatever the
// type. A type 1 request takes both values from the material's group and the warehouse at the end
// of regras10a14.
bool RegrasSolicitacaoCompra::classificacaoEmUso(int plano, const Value &tipo)
{
    return plano != 1 || tipo.toInt() == 2;
}

// Call it before posting, with the record being inserted or edited. A refusal does not undo what
// earlier rules wrote, so the record may already hold a new unit or approval when it goes back to
// the user. Besides returning a Recusa it can throw Abort, when the user answers no to the
// question about pending orders.
std::optional<Recusa> RegrasSolicitacaoCompra::verificaGravacao(Query &r, const Contexto &ctx)
{
    QDateTime dataServidor;
    int confirmaCompra = 0;
    // dataServidor and confirmaCompra are filled by the last step of regras1a7, so they may be
    // used once it has returned no refusal. The approval below depends on both.
    if (auto x = regras1a7(r, ctx, dataServidor, confirmaCompra))
        return x;

    // The approval is decided once, against what is stored.
    if (r.state() == DataSetState::Edit) {
        // When editing, the stored approval replaces the one in the record, which may have been
        // read before somebody else decided on it. The old key is used because the row is still
        // stored under it. If the row is not found, the record's own value stands.
        Query a;
        a.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" s.aprovado from vexor_mat.solicitacao_compra s"),
                  QStringLiteral(" where s.ano_solicitacao = :ano and s.numero_solicitacao = :numero")});
        define(a, QStringLiteral("ano"), r[QStringLiteral("ANO_SOLICITACAO")].oldValue());
        define(a, QStringLiteral("numero"), r[QStringLiteral("NUMERO_SOLICITACAO")].oldValue());
        a.open();
        if (!a.isEmpty())
            r[QStringLiteral("APROVADO")].setValue(a[QStringLiteral("aprovado")].value());
    }
    // A request that already carries "S" or "P" keeps it; the decision is made when nothing is
    // there yet, as on a new request.
    if (vazio(r[QStringLiteral("APROVADO")].value())) {
        // A material whose identification asks for no confirmation (0) is approved at once, with
        // the server's day at midnight and the current user as approver. Any other value leaves
        // the request pending as "P", with no approver or date set here.
        if (confirmaCompra == 0) {
            r[QStringLiteral("APROVADO")].setValue(QStringLiteral("S"));
            r[QStringLiteral("DATA_APROVACAO")].setValue(QDateTime(dataServidor.date(), QTime(0, 0)));
            r[QStringLiteral("AUTORIZANTE")].setValue(UsuarioAtual());
        } else {
            r[QStringLiteral("APROVADO")].setValue(QStringLiteral("P"));
        }
    }

    // This order matters: regras10a14 may replace the account, saidaConta then checks the one that
    // is there, and regras16a20 last refuses a request still without one. Run earlier, that last
    // test would refuse a type 1 request whose account was about to be filled in.
    if (auto x = regras10a14(r, ctx))
        return x;
    if (!vazio(r[QStringLiteral("CODIGO_EMPENHO")].value()))
        if (auto x = saidaConta(r, ctx.plano))
            return x;
    return regras16a20(r, ctx);
}

// Checks the material, the warehouse and the company against the database, and sets the unit of
// measure on the way. The approval data is handed back through the last two parameters, which stay
// untouched when a rule refuses.
std::optional<Recusa> RegrasSolicitacaoCompra::regras1a7(Query &r, const Contexto &ctx, QDateTime &dataServidor,
                                                       int &confirmaCompra)
{
    const QString Material = QStringLiteral("CODIGO_MATERIAL");
    const Value material = r[Material].value();
    const Value almoxarifado = r[QStringLiteral("CODIGO_ALMOXARIFADO")].value();
    const Value empresa = r[QStringLiteral("CODIGO_EMPRESA")].value();
    const int tipo = r[QStringLiteral("TIPO")].value().toInt();

    // The inner joins make one query test several things: the material has a stock row in the
    // warehouse, its group is active, and the current user may request purchases in that group.
    // Failing any of them gives the same message. When baixa is not 1 this is skipped, but
    // regras16a20 still asks for the stock row.
    if (ctx.baixa == 1) {
        Query q;
        QStringList sql = {
            QStringLiteral("SELECT ") + Tag + QStringLiteral(" DISTINCT M.CODIGO_FAMILIA, M.CODIGO_GRUPO, M.CODIGO_MATERIAL,"),
            QStringLiteral("       E.CODIGO_ALMOXARIFADO, COALESCE(M.aplicacao_direta,0)aplicacao_direta, M.TIPO_MATERIAL, M.NOME"),
            QStringLiteral("  FROM VEXOR_MAT.ESTOQUE E"),
            QStringLiteral("  JOIN VEXOR_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
            QStringLiteral("  LEFT JOIN VEXOR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
            QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"),
            QStringLiteral("  JOIN VEXOR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
            QStringLiteral("  JOIN VEXOR_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND U.CODIGO_GRUPO = G.CODIGO_GRUPO"),
            QStringLiteral(" WHERE M.CODIGO_MATERIAL = :COD_MATERIAL"),
            QStringLiteral("   AND U.USUARIO = TRIM(VEXOR.USUARIO_ATUAL())"),
            QStringLiteral("   AND G.ATIVO = 1"),
            QStringLiteral("   AND U.SOLICITA_COMPRA = 1")};
        // Type 1 is for stock materials, so those applied directly are left out; a null
        // APLICACAO_DIRETA counts as 0, a stock material.
        if (tipo == 1)
            sql << QStringLiteral(" AND COALESCE(M.APLICACAO_DIRETA,0) = 0");
        sql << QStringLiteral(" AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado") << QStringLiteral(" ORDER BY M.NOME ");
        q.setSql(sql);
        define(q, QStringLiteral("COD_MATERIAL"), material);
        define(q, QStringLiteral("codigo_almoxarifado"), almoxarifado);
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("Material não pertence ao almoxarifado informado, verifique!"), Material,
                        Kind::Information);
    }

    // Compared when both codes are above zero. A missing warehouse passes here and is refused in
    // regras16a20, where no stock row can match it.
    if (almoxarifado.toDouble() > 0 && empresa.toDouble() > 0) {
        Query q;
        q.setSql({QStringLiteral("SELECT ") + Tag + QStringLiteral(" 1 FROM VEXOR_MAT.V_ALMOXARIFADO A"),
                  QStringLiteral(" WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO")});
        define(q, QStringLiteral("CODIGO_EMPRESA"), empresa);
        define(q, QStringLiteral("CODIGO_ALMOXARIFADO"), almoxarifado);
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("O Almoxarifado deve pertencer a Empresa selecionada !"));
    }

    if (MaterialBloqueado(material.toDouble()))
        return erro(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"), Material);

    {
        // The user's right is part of the join, so a material that does not exist and one in a
        // group the user may not request both return no row and share one message.
        Query q;
        q.setSql({QStringLiteral("select ") + Tag
                      + QStringLiteral(" m.nome nome_material, m.codigo_familia, f.nome familia, m.codigo_grupo, g.nome grupo,"),
                  QStringLiteral("       g.ativo grupo_ativo"),
                  QStringLiteral("  from VEXOR_MAT.FAMILIA F, VEXOR_MAT.GRUPO G, VEXOR_MAT.MATERIAL M, VEXOR_MAT.GRUPO_USUARIO U"),
                  QStringLiteral(" where m.codigo_material = :codigo_material"),
                  QStringLiteral("   and f.codigo_familia = m.codigo_familia"),
                  QStringLiteral("   and g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
                  QStringLiteral("   and u.codigo_familia = g.codigo_familia and u.codigo_grupo = g.codigo_grupo"),
                  QStringLiteral("   and U.USUARIO        = TRIM(VEXOR.USUARIO_ATUAL())"),
                  QStringLiteral("   and U.SOLICITA_COMPRA = 1")});
        define(q, QStringLiteral("codigo_material"), material);
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("Material inexistente ou não permitido!"), Material);
        // The group's state is read instead of filtered, so that the message can name the family
        // and the group. With baixa at 1 an inactive group has already been refused above, with
        // the warehouse message.
        if (q[QStringLiteral("grupo_ativo")].asInteger() == 0)
            return erro(QStringLiteral("Não será possível comprar este material, pois o grupo do mesmo está desativado! ")
                            + QLatin1Char('\n') + QStringLiteral("(FAMILIA = ") + q[QStringLiteral("codigo_familia")].asString()
                            + QStringLiteral(" - ") + q[QStringLiteral("familia")].asString() + QStringLiteral("; GRUPO = ")
                            + q[QStringLiteral("codigo_grupo")].asString() + QStringLiteral(" - ")
                            + q[QStringLiteral("grupo")].asString() + QLatin1Char(')'),
                        Material);
    }

    // The limit applies to type 1; type 2 takes both stock and direct application materials. It
    // gives a precise message when the query under baixa, which filters on the same column, did
    // not run.
    if (tipo == 1) {
        const Value direta = BuscaValor(QStringLiteral("VEXOR_MAT.Material"), QStringLiteral("aplicacao_direta"),
                                        QStringLiteral("codigo_material"), material);
        if (direta.toInt() == 1)
            return erro(QStringLiteral("Material imcompatível com o tipo de solicitação\n"
                                       "Para o tipo de soliticação:\n"
                                       "1) ESTOQUE: somente serão aceitos materiais de estoque\n"
                                       "2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta"),
                        Material);
    }

    {
        // The unit is not the user's choice: each save overwrites it with the material's default
        // conversion unit, and a material without one cannot be requested.
        Query q;
        q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" unidade_medida_conversao unidade_medida"),
                  QStringLiteral("  from VEXOR_MAT.Conversao_Unidade where codigo_material = :codigo_material and unidade_default = 1")});
        define(q, QStringLiteral("codigo_material"), material);
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("ATENÇÃO: Este material não possui uma unidade conversão default !"), Material);
        r[QStringLiteral("CODIGO_UNIDADE_MEDIDA")].setValue(q[QStringLiteral("unidade_medida")].value());
    }

    {
        // The inner join means that a material without an identification returns no row, and it is
        // refused like one whose Data_visto is empty. The server's time is fetched in the same
        // query and saves a second trip for the approval date.
        Query q;
        q.setSql({QStringLiteral("select ") + Tag
                      + QStringLiteral(" LOCALTIMESTAMP(0) Data_Aprovacao,COALESCE(I.CONFIRMA,0) CONFIRMA_COMPRA, COALESCE(I.COMPRA,0) EFETUA_COMPRA, M.Data_visto"),
                  QStringLiteral("  from VEXOR_MAT.Material M"),
                  QStringLiteral("  join VEXOR_MAT.Identificacao I on I.Codigo_Identificacao = M.Codigo_Identificacao"),
                  QStringLiteral(" where M.codigo_material = :codigo_material")});
        define(q, QStringLiteral("codigo_material"), material);
        q.open();
        if (q.isEmpty() || q[QStringLiteral("Data_visto")].isNull())
            return erro(QStringLiteral("ATENÇÃO: Este material não está liberado para compra.") + QLatin1Char('\n')
                            + QStringLiteral("Por favor entre em contato com o Departamento de Compras."),
                        Material);
        // COMPRA and CONFIRMA treat null as 0 with opposite effects: a null COMPRA forbids the
        // purchase, while a null CONFIRMA lets the request be approved without confirmation.
        if (q[QStringLiteral("EFETUA_COMPRA")].asInteger() == 0)
            return erro(QStringLiteral(
                            "ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "),
                        Material);
        dataServidor = q[QStringLiteral("Data_Aprovacao")].asDateTime();
        confirmaCompra = int(q[QStringLiteral("CONFIRMA_COMPRA")].asInteger());
    }
    return std::nullopt;
}

// Settles the cost object, the quantity and the account. What the user entered is completed and
// checked first; for type 1 the last block then replaces the account and the cost object, so those
// replacements do not go through the checks above it.
std::optional<Recusa> RegrasSolicitacaoCompra::regras10a14(Query &r, const Contexto &ctx)
{
    const QString ObjetoCusto = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
    const QString Conta = QStringLiteral("CODIGO_EMPENHO");
    const bool emUso = classificacaoEmUso(ctx.plano, r[QStringLiteral("TIPO")].value());
    const double empresa = r[QStringLiteral("CODIGO_EMPRESA")].asFloat();

    // An account that works with cost centres needs a cost object, so an empty one is taken from
    // the current user's employee record. An employee without a cost object is refused; with no
    // employee record at all the field stays empty and the later rules decide.
    if (ctx.plano == 1 && emUso && !vazio(r[Conta].value()) && vazio(r[ObjetoCusto].value())) {
        const ValidacaoEstoque::ContaContabil c = m_validacao->leContaContabil(r[Conta].value(), empresa, Tag);
        if (c.encontrada && c.possuiCentroCusto == 1) {
            Query f;
            f.setObjectName(QStringLiteral("Q_Funcionario"));
            f.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" codigo_objeto_custo, codigo_funcionario"),
                      QStringLiteral("  from VEXOR_RH.Funcionario where UPPER(username) = UPPER(:username)")});
            f.paramByName(QStringLiteral("username")).setAsString(UsuarioAtual());
            f.open();
            if (!f.isEmpty() && f[QStringLiteral("codigo_objeto_custo")].isNull())
                return erro(QStringLiteral("ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!"),
                            ObjetoCusto);
            r[ObjetoCusto].setValue(f.isEmpty() ? Value() : f[QStringLiteral("codigo_objeto_custo")].value());
        }
    }

    // The user may use the cost object of their own employee record or one linked to them in
    // Objeto_Custo_Funcionario. It runs after the fill above, so a value taken from the employee
    // record passes through the first condition.
    if (emUso && !vazio(r[ObjetoCusto].value())) {
        Query q;
        q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" 1 from VEXOR_RH.Funcionario F"),
                  QStringLiteral(" where UPPER(F.UserName) = UPPER(:username)"),
                  QStringLiteral("   and (F.codigo_objeto_custo = :objeto_custo"),
                  QStringLiteral("        or exists (select 1 from VEXOR_GER.Objeto_Custo_Funcionario ocf"),
                  QStringLiteral("                    where ocf.codigo_funcionario = F.codigo_funcionario"),
                  QStringLiteral("                      and ocf.codigo_objeto_custo = :objeto_custo))")});
        q.paramByName(QStringLiteral("username")).setAsString(UsuarioAtual());
        define(q, QStringLiteral("objeto_custo"), r[ObjetoCusto].value());
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"),
                        ObjetoCusto);
    }

    // Zero and negative quantities are refused here, so 0 fails and 0.5 passes; the upper bound is
    // left to quantidadeForaDoLimite.
    if (r[QStringLiteral("QUANTIDADE")].asFloat() <= 0)
        return erro(QStringLiteral("A quantidade deve ser maior ZERO !"), QStringLiteral("QUANTIDADE"));
    if (auto x = ValidacaoEstoque::quantidadeForaDoLimite(r[QStringLiteral("QUANTIDADE")].value(), QStringLiteral("QUANTIDADE")))
        return x;

    if (ctx.plano == 1 && emUso) {
        const ValidacaoEstoque::VinculoObjetoCusto v = m_validacao->verificaContaContabil(
            r, ValidacaoEstoque::UsoVinculo::solicitacaoCompra(), r[Conta].value(), empresa, true);
        // When the account has its own list of cost objects, the chosen one must be in that list
        // and active. An empty cost object matches no row in SQL, so it is refused as well.
        if (v.conta.encontrada && v.conta.possuiObjetoCusto >= 1) {
            Query q;
            q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" 1 from VEXOR_GER.OBJETO_CUSTO O"),
                      QStringLiteral(" where O.CODIGO_OBJETO_CUSTO = :objeto_custo and O.ATIVO = 1"),
                      QStringLiteral("   and O.CODIGO_OBJETO_CUSTO in (select co.codigo_objeto_custo"),
                      QStringLiteral("         from vexor_fis.conta_contabil_objeto_custo co"),
                      QStringLiteral("        where co.codigo_conta_contabil = :codigo_conta_contabil)")});
            define(q, QStringLiteral("objeto_custo"), r[ObjetoCusto].value());
            define(q, QStringLiteral("codigo_conta_contabil"), v.conta.codigoContaContabil);
            q.open();
            if (q.isEmpty())
                return erro(QStringLiteral(
                                "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                            ObjetoCusto);
        }
        // An account without cost centres must not carry a cost object, so the field is emptied
        // without a message. This comes after the list check, which needs the value.
        if (v.conta.encontrada && v.conta.possuiCentroCusto == 0 && !vazio(r[ObjetoCusto].value()))
            r[ObjetoCusto].clear();
        // The account must be active, of financial type 1, and tied to a ledger account without
        // children, in the request's company or in the one it is a branch of. An account that
        // merely groups others is therefore refused.
        if (!vazio(r[Conta].value())) {
            Query q;
            q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" 1 from VEXOR_GER.EMPENHO E"),
                      QStringLiteral(" where E.CODIGO_EMPENHO = :codigo_empenho and E.ATIVO = 1"),
                      QStringLiteral("   and E.TIPO_EMPENHO_FINANCEIRO = 1"),
                      QStringLiteral("   and exists (select 1 from VEXOR_FIS.CONTA_CONTABIL CC"),
                      QStringLiteral("                where CC.CONTA = E.CODIGO_EMPENHO"),
                      QStringLiteral("                  and VEXOR_FIS_PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
                      QStringLiteral("                  and ") + empresaOuMatriz(QStringLiteral("CC.CODIGO_EMPRESA")) + QLatin1Char(')')});
            define(q, QStringLiteral("codigo_empenho"), r[Conta].value());
            define(q, QStringLiteral("codigo_empresa"), qlonglong(empresa));
            q.open();
            if (q.isEmpty())
                return erro(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário "
                                           "configurá-la no cadastro de Plano de Contas! "),
                            Conta);
        }
    }

    // A type 1 request takes its account from the material's group and its cost object from the
    // warehouse, whatever was entered and under any plan. When a query finds no row the present
    // value stays; a row holding null empties the field.
    if (r[QStringLiteral("TIPO")].value().toInt() == 1) {
        const Value material = r[QStringLiteral("CODIGO_MATERIAL")].value();
        Query q;
        if (ValorConfiguracao(QStringLiteral("utiliza_grupo_contas")).toInt() == 1) {
            // The group may have an account for the company and another for its head office.
            // PostgreSQL sorts true above false, so the descending order puts the company's own
            // row first: for branch 5 of company 1, with rows for both, the account of 5 is used,
            // and that of 1 only when 5 has none.
            q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" cc.conta"),
                      QStringLiteral("  from vexor_mat.material m"),
                      QStringLiteral("  join vexor_mat.grupo_conta_contabil gc"),
                      QStringLiteral("    on gc.codigo_familia = m.codigo_familia and gc.codigo_grupo = m.codigo_grupo"),
                      QStringLiteral("  join vexor_fis.conta_contabil cc on cc.codigo_conta_contabil = gc.conta_estoque"),
                      QStringLiteral(" where m.codigo_material = :codigo_material"),
                      QStringLiteral("   and ") + empresaOuMatriz(QStringLiteral("gc.codigo_empresa")),
                      QStringLiteral(" order by (gc.codigo_empresa = :codigo_empresa) desc")});
            define(q, QStringLiteral("codigo_empresa"), qlonglong(empresa));
        } else {
            q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" g.conta_contabil conta"),
                      QStringLiteral("  from vexor_mat.material m"),
                      QStringLiteral("  join VEXOR_MAT.GRUPO g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
                      QStringLiteral(" where m.codigo_material = :codigo_material")});
        }
        // Both statements above take the material, so it is set once here; the company belongs to
        // the first one alone.
        define(q, QStringLiteral("codigo_material"), material);
        q.open();
        if (!q.isEmpty())
            r[Conta].setValue(q[QStringLiteral("conta")].value());
        Query almoxarifado;
        almoxarifado.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" codigo_objeto_custo from vexor_mat.v_almoxarifado"),
                             QStringLiteral(" where codigo_almoxarifado = :codigo_almoxarifado")});
        define(almoxarifado, QStringLiteral("codigo_almoxarifado"), r[QStringLiteral("CODIGO_ALMOXARIFADO")].value());
        almoxarifado.open();
        if (!almoxarifado.isEmpty())
            r[ObjetoCusto].setValue(almoxarifado.field(0).value());
    }
    return std::nullopt;
}

// The last rules look at the record as it will be written, after the account and cost object have
// been settled. The question to the user comes at the very end, so that nobody confirms a request
// that would then be refused.
std::optional<Recusa> RegrasSolicitacaoCompra::regras16a20(Query &r, const Contexto &ctx)
{
    const QDateTime dataSolicitacao = r[QStringLiteral("DATA")].asDateTime();
    const QDateTime entrega = r[QStringLiteral("PREVISAO_ENTREGA")].isNull() ? QDateTime()
                                                                            : r[QStringLiteral("PREVISAO_ENTREGA")].asDateTime();
    // Days are compared without the time: a request of 10 March at 14:00 may be delivered on 10
    // March, but not on the 9th. A missing delivery date is refused with the same message, its
    // place in the text left empty.
    if (!entrega.isValid() || entrega.date() < dataSolicitacao.date())
        return erro(QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega (%2).")
                        .arg(data(dataSolicitacao), data(entrega)),
                    QStringLiteral("PREVISAO_ENTREGA"), Kind::Warning);

    // Asked when the account is in use for this plan and type, so a type 1 request under plan 1
    // passes without one. The setting chooses the word shown to the user and does not change the
    // rule.
    if (classificacaoEmUso(ctx.plano, r[QStringLiteral("TIPO")].value()) && vazio(r[QStringLiteral("CODIGO_EMPENHO")].value()))
        return erro(ValorConfiguracao(QStringLiteral("plano_contas_unificado")).toInt() != 0
                        ? QStringLiteral("É necessário informar a Conta contábil!")
                        : QStringLiteral("É necessário informar o Empenho !"),
                    QStringLiteral("CODIGO_EMPENHO"));

    if (vazio(r[QStringLiteral("CODIGO_FUNCIONARIO")].value()))
        return erro(QStringLiteral("Precisa digitar Solicitante !"), QStringLiteral("CODIGO_FUNCIONARIO"));

    {
        // Applies whatever ctx.baixa says, and also catches an empty warehouse, because comparing
        // with null finds no row.
        Query q;
        q.setSql({QStringLiteral("SELECT ") + Tag + QStringLiteral(" 1 FROM VEXOR_MAT.ESTOQUE E"),
                  QStringLiteral(" WHERE E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado AND E.CODIGO_MATERIAL = :codigo_material")});
        define(q, QStringLiteral("codigo_almoxarifado"), r[QStringLiteral("CODIGO_ALMOXARIFADO")].value());
        define(q, QStringLiteral("codigo_material"), r[QStringLiteral("CODIGO_MATERIAL")].value());
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"),
                        QStringLiteral("CODIGO_ALMOXARIFADO"));
    }

    // The entry's exit only warns: a closed or unknown order is refused here.
    if (r[QStringLiteral("TIPO")].value().toInt() == 2 && !vazio(r[QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")].value())) {
        // The order must have neither closing date, so one that is only pre-closed is refused too.
        // A request of type 2 without an order number is not checked.
        Query q;
        q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" 1 from vexor_man.ordem_servico os"),
                  QStringLiteral(" where os.sequencial_ordem_servico = :os"),
                  QStringLiteral("   and os.data_pre_encerramento IS NULL and os.data_encerramento IS NULL")});
        define(q, QStringLiteral("os"), r[QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")].value());
        q.open();
        if (q.isEmpty())
            return erro(QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    }

    // The company's name is cleared on leaving its entry without the right, but
    // nothing else would stop the request from being written for it.
    {
        // The right is decided by a database function, and any answer other than 1 refuses the
        // request.
        Query q;
        q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" vexor.permissao_empresa(:codigo_empresa) permitida")});
        define(q, QStringLiteral("codigo_empresa"), r[QStringLiteral("CODIGO_EMPRESA")].value());
        q.open();
        if (q.field(0).asInteger() != 1)
            return erro(QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
                        QStringLiteral("CODIGO_EMPRESA"));
    }

    // The pending totals arrive as formatted text, so zero is recognised by its two written forms,
    // with a comma or a point. Anything else, such as "12,00" or an empty text, counts as pending
    // and leads to the question.
    auto zero = [](const QString &t) { return t == QLatin1String("0,00") || t == QLatin1String("0.00"); };
    if (r.state() == DataSetState::Insert && (!zero(ctx.solicitacoesPendentes) || !zero(ctx.ordensPendentes))) {
        // Without a confirma function nobody can agree, so the answer counts as no.
        const bool sim = ctx.confirma && ctx.confirma(QStringLiteral(
                             "Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente deseja continuar? "));
        // The user has just answered the question, so the save ends by exception instead of with a
        // Recusa, which would bring up another message. Callers must let Abort through or handle
        // it as a quiet cancel.
        if (!sim)
            throw Abort();
    }
    return std::nullopt;
}

// Lists the accounts a request may use for a material's group, with a MENSAGEM column telling
// where they come from. The caller sets :codigo_familia, :codigo_grupo and :codigo_empresa, and
// with comCodigo also :codigo_empenho, which narrows the result to that one account.
QString RegrasSolicitacaoCompra::sqlContasSolicitacao(bool comCodigo)
{
    // This text refers to the alias E and is used three times. Inside the "not exists" below, the
    // inner query declares its own E, so there it tests the configured accounts and not the outer
    // row.
    const QString folha = QStringLiteral("exists (select 1 from VEXOR_FIS.CONTA_CONTABIL CC where CC.CONTA = E.CODIGO_EMPENHO"
                                         " and VEXOR_FIS_PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0 and ")
                          + empresaOuMatriz(QStringLiteral("CC.CODIGO_EMPRESA")) + QLatin1Char(')');
    // A group's accounts come from two places, the rows of GRUPO_OBJETO_EMPENHO and the group's
    // own column. The union drops one found in both.
    const QString configuradas = QStringLiteral(
        "select goe.codigo_empenho from VEXOR_MAT.GRUPO_OBJETO_EMPENHO goe"
        " where goe.codigo_familia = :codigo_familia and goe.codigo_grupo = :codigo_grupo"
        " union select g.codigo_empenho from VEXOR_MAT.GRUPO g"
        " where g.codigo_familia = :codigo_familia and g.codigo_grupo = :codigo_grupo and g.codigo_empenho is not null");
    // The two halves exclude each other. A group with at least one usable configured account
    // yields just those, marked '1'; a group with none yields every active financial account valid
    // for the company, marked '0'. The first half does not test ATIVO; saidaConta refuses an
    // inactive account before it uses this list.
    QString sql = QStringLiteral("select ") + TagJanela + QStringLiteral(" * from (")
                  + QStringLiteral("select E.CODIGO_EMPENHO \"CÓDIGO\", E.DESCRICAO \"DESCRIÇÃO\", '1' MENSAGEM"
                                   " from VEXOR_GER.EMPENHO E where E.CODIGO_EMPENHO in (")
                  + configuradas + QStringLiteral(") and ") + folha
                  + QStringLiteral(" union all select E.CODIGO_EMPENHO, E.DESCRICAO, '0' from VEXOR_GER.EMPENHO E"
                                   " where E.ATIVO = 1 and E.TIPO_EMPENHO_FINANCEIRO = 1 and ")
                  + folha + QStringLiteral(" and not exists (select 1 from VEXOR_GER.EMPENHO E where E.CODIGO_EMPENHO in (")
                  + configuradas + QStringLiteral(") and ") + folha + QStringLiteral(")) T");
    // The filter stands outside the union, so the choice between the halves is still made on the
    // whole configuration and not on the one account asked for.
    if (comCodigo)
        sql += QStringLiteral(" where T.\"CÓDIGO\" = :codigo_empenho");
    return sql + QStringLiteral(" order by 3 desc, 2");
}

// Checks the account of a type 2 request and fills in its description; other types and an empty
// account pass straight through. Under plan 0 it goes on to suggest a cost object, under plan 1 it
// tests the account against the material's group, and other plans end after the basic checks.
std::optional<Recusa> RegrasSolicitacaoCompra::saidaConta(Query &r, int plano)
{
    const QString Conta = QStringLiteral("CODIGO_EMPENHO");
    const QString Material = QStringLiteral("CODIGO_MATERIAL");
    if (vazio(r[Conta].value()) || r[QStringLiteral("TIPO")].value().toInt() != 2)
        return std::nullopt;
    // The fields below are written to, so the record must be in an editing state first; one
    // already being inserted or edited is left as it is.
    if (!r.isEditing())
        r.edit();
    // The account is judged by the material's group, so without a material it cannot be accepted
    // and is emptied; the refusal points at the material, which has to be entered first.
    if (vazio(r[Material].value())) {
        r[Conta].clear();
        return erro(plano != 0 ? QStringLiteral("Material deve ser informado antes de selecionar  a Conta contábil !")
                               : QStringLiteral("Material deve ser informado antes de selecionar o empenho !"),
                    Material, Kind::Warning);
    }
    const double empresa = r[QStringLiteral("CODIGO_EMPRESA")].asFloat();
    {
        Query q;
        q.setSql({QStringLiteral("select ") + TagJanela + QStringLiteral(" Codigo_Empenho, ativo, descricao"),
                  QStringLiteral("  from VEXOR_GER.Empenho where codigo_empenho = :codigo_empenho")});
        define(q, QStringLiteral("codigo_empenho"), r[Conta].value());
        q.open();
        // The unknown code stays in the field so that the user can correct it, while the
        // description, which would belong to an earlier account, is removed.
        if (q.isEmpty()) {
            r[QStringLiteral("DESCRICAO_EMPENHO")].clear();
            return erro(plano == 1 ? QStringLiteral("Conta contábil inexistente !") : QStringLiteral("Empenho Inexistente !"),
                        Conta);
        }
        if (q[QStringLiteral("ativo")].asInteger() != 1)
            return erro(QStringLiteral("Empenho Desativado!!"), Conta, Kind::Warning);
        r[QStringLiteral("DESCRICAO_EMPENHO")].setValue(q[QStringLiteral("descricao")].value());
    }
    // The flag outlives the call and tells whether the cost object may be edited with this
    // account. Plan 1 alone updates it; under other plans it keeps its previous value.
    if (plano == 1)
        objetoCustoEditavel = m_validacao
                                  ->verificaContaContabil(r, ValidacaoEstoque::UsoVinculo::solicitacaoCompra(),
                                                          r[Conta].value(), empresa, true)
                                  .objetoCustoEditavel;
    // The cost object configured for this group and account replaces the one in the record. With
    // "nulls last", rows holding null, 30 and 12 give 12, the lowest code; if null is all there
    // is, the record keeps its own. The new value then goes through saidaObjetoCusto for its
    // description and active state.
    if (plano == 0) {
        Query q;
        q.setObjectName(QStringLiteral("Q_Checagem3"));
        q.setSql({QStringLiteral("select ") + TagJanela + QStringLiteral(" goe.codigo_objeto_custo"),
                  QStringLiteral("  from VEXOR_MAT.GRUPO_OBJETO_EMPENHO goe, VEXOR_MAT.MATERIAL m"),
                  QStringLiteral(" where m.codigo_material = :codigo_material"),
                  QStringLiteral("   and goe.codigo_familia = m.codigo_familia and goe.codigo_grupo = m.codigo_grupo"),
                  QStringLiteral("   and goe.codigo_empenho = :codigo_empenho"),
                  QStringLiteral(" order by goe.codigo_objeto_custo nulls last")});
        define(q, QStringLiteral("codigo_material"), r[Material].value());
        define(q, QStringLiteral("codigo_empenho"), r[Conta].value());
        q.open();
        if (!q.isEmpty() && !q[QStringLiteral("codigo_objeto_custo")].isNull()) {
            r[QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")].setValue(q[QStringLiteral("codigo_objeto_custo")].value());
            return saidaObjetoCusto(r, plano);
        }
        return std::nullopt;
    }
    if (plano != 1)
        return std::nullopt;

    // The family and group drive the list of accounts, while the two names are read for the
    // refusal message at the end.
    Query fg;
    fg.setSql({QStringLiteral("select ") + TagJanela + QStringLiteral(" m.codigo_familia, m.codigo_grupo, m.nome, g.nome grupo"),
               QStringLiteral("  from VEXOR_MAT.MATERIAL m join VEXOR_MAT.GRUPO g"),
               QStringLiteral("    on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
               QStringLiteral(" where m.codigo_material = :codigo_material")});
    define(fg, QStringLiteral("codigo_material"), r[Material].value());
    fg.open();
    if (fg.isEmpty())
        return erro(QStringLiteral("Material não Existente !"), Material);
    // Runs the list for this material's group and the request's company, either for the entered
    // account alone or in full. The caller owns the opened query.
    auto lista = [&](bool comCodigo) {
        auto q = std::make_unique<Query>();
        q->setObjectName(QStringLiteral("Q_Verifica_conta_contabil"));
        q->setSqlText(sqlContasSolicitacao(comCodigo));
        define(*q, QStringLiteral("codigo_familia"), fg[QStringLiteral("codigo_familia")].value());
        define(*q, QStringLiteral("codigo_grupo"), fg[QStringLiteral("codigo_grupo")].value());
        define(*q, QStringLiteral("codigo_empresa"), qlonglong(empresa));
        if (comCodigo)
            define(*q, QStringLiteral("codigo_empenho"), r[Conta].value());
        q->open();
        return q;
    };
    // A row here means that the account is among those allowed, which ends the check; the rest
    // only works out which message to show.
    if (!lista(true)->isEmpty())
        return std::nullopt;
    // The full list explains the refusal. No rows: there is no usable account at all. A first row
    // marked "0": the group has nothing configured, so the account fails for the company. Marked
    // "1": the group has its own accounts and this is not one of them. The first row is enough, as
    // both marks do not occur in one result.
    auto todas = lista(false);
    QString aviso;
    if (todas->isEmpty())
        aviso = QStringLiteral("Código conta contábil informado não existe");
    else if (todas->fieldByName(QStringLiteral("MENSAGEM")).asString() == QLatin1String("0"))
        aviso = QStringLiteral("Conta contábil inválida para esta empresa");
    else
        aviso = QStringLiteral("Conta contábil inválida para o material informado (Material: ")
                + fg[QStringLiteral("nome")].asString() + QStringLiteral(").") + QLatin1Char('\n')
                + QStringLiteral("Só serão permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro "
                                 "do grupo deste material(Grupo: ")
                + fg[QStringLiteral("grupo")].asString() + QStringLiteral(").");
    r[QStringLiteral("DESCRICAO_EMPENHO")].clear();
    return erro(aviso, Conta, Kind::Warning);
}

// Checks that the cost object exists and is active, then copies its description into the record.
// An empty one is accepted here, and so is any under plan 1 with type 1, where the value comes
// from the warehouse.
std::optional<Recusa> RegrasSolicitacaoCompra::saidaObjetoCusto(Query &r, int plano)
{
    const QString ObjetoCusto = QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO");
    if (vazio(r[ObjetoCusto].value()) || !classificacaoEmUso(plano, r[QStringLiteral("TIPO")].value()))
        return std::nullopt;
    Query q;
    q.setSql({QStringLiteral("select ") + TagJanela + QStringLiteral(" Codigo_Objeto_Custo, ativo, descricao"),
              QStringLiteral("  from VEXOR_GER.Objeto_Custo where codigo_objeto_custo = :codigo")});
    define(q, QStringLiteral("codigo"), r[ObjetoCusto].value());
    q.open();
    // Editing starts before either branch below writes the description; a record already being
    // edited or inserted is not touched.
    if (!r.isEditing())
        r.edit();
    if (q.isEmpty()) {
        r[QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")].clear();
        return erro(QStringLiteral("Objeto de Custo Inexistente !"), ObjetoCusto);
    }
    // An inactive cost object is refused with a warning, and the record keeps both its code and
    // its earlier description.
    if (q[QStringLiteral("ativo")].asInteger() != 1)
        return erro(QStringLiteral("Objeto de Custo não esta Ativo!!"), ObjetoCusto, Kind::Warning);
    r[QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")].setValue(q[QStringLiteral("descricao")].value());
    return std::nullopt;
}
