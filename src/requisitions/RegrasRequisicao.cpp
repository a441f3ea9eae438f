/*
 * Builds the insert, update and delete statements that store requisition headers and hooks three
 * handlers onto the list's query. The insert handler fills in number, year, date and movement
 * type. The post handler completes and checks the row, and stops the post by throwing Abort. Both
 * work on the fields of the current record, so a value set at insert can be replaced at post, as
 * company and requisition type are. The list window supplies the choices they share; its record
 * window, when there is one, adds an order check and serves as parent for the messages.
 */
#include "RegrasRequisicao.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"
#include "UpdateSQL.h"
#include "ValidacaoEstoque.h"
#include "Database.h"

#include <QFrame>
#include <QPointer>
#include <QRadioButton>

namespace {

// The columns the update object writes, in the order the insert lists them.
const QStringList ColunasGravadas = {
    QStringLiteral("NUMERO_REQUISICAO"),        QStringLiteral("ANO_REQUISICAO"),
    QStringLiteral("DATA"),                     QStringLiteral("SOLICITANTE"),
    QStringLiteral("AUTORIZANTE"),              QStringLiteral("RETIRANTE"),
    QStringLiteral("DOCUMENTO"),                QStringLiteral("CODIGO_CTE"),
    QStringLiteral("TIPO_REQUISICAO"),          QStringLiteral("USO_INTERNO"),
    QStringLiteral("CODIGO_FUNCIONARIO"),       QStringLiteral("SEQUENCIAL_CONTROLE"),
    QStringLiteral("OBSERVACOES"),              QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"),
    QStringLiteral("CODIGO_EMPRESA"),           QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"),
    QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), QStringLiteral("CODIGO_CLIENTE"),
    QStringLiteral("CODIGO_ALMOXARIFADO_ORIGEM"), QStringLiteral("ID_BEM"),
    QStringLiteral("DOCUMENTO_INTEGRACAO"),
};

Field &campo(Query &q, const QString &nome)
{
    return q.fieldByName(nome);
}

// Treats null, blank text and a numeric zero alike as "not informed", so a code field holding "  "
// or 0 fails a mandatory check just as an empty one does.
bool vazioOuZero(const Field &f)
{
    return f.isNull() || f.asString().trimmed().isEmpty() || f.asFloat() == 0;
}

// Does not return: the Abort thrown after the box leaves the calling handler at once. Callers can
// therefore go on as if the condition held, with no return or else after a refusal.
void recusa(QWidget *pai, Dialogs::Kind tipo, const QString &texto, const QString &titulo = {})
{
    Dialogs::instance().message(pai, tipo, texto, Dialogs::Ok, titulo);
    throw Abort();
}

// A warning box titled "Atenção".
void recusaAtencao(QWidget *pai, const QString &texto)
{
    recusa(pai, Dialogs::Kind::Warning, texto, QStringLiteral("Atenção"));
}

// Messages belong over the window the user is working in: the record window while it is visible,
// otherwise the list. The cast gives both branches of the conditional the same pointer type.
QWidget *janelaDaMensagem(TF_Requisicao_Novo &lista)
{
    TF_Requisicao_Novo_Detalhe *det = lista.F_Requisicao_Novo_Detalhe;
    return det && det->isVisible() ? static_cast<QWidget *>(det) : &lista;
}

} // namespace

// The statements bind by column name, so a column added to ColunasGravadas enters both the insert
// and the update without further change. ID_REQUISICAO is kept out of that list and added to the
// insert alone, which leaves it untouched by updates.
void ConfiguraQueryRequisicao(Query *q, UpdateSQL *u, TF_Requisicao_Novo *lista)
{
    QStringList valores;
    for (const QString &c : ColunasGravadas)
        valores << QLatin1Char(':') + c;
    // The key shown in the list is the key stored: the insert writes it too.
    u->insertSql = {QStringLiteral("INSERT INTO VEXOR_MAT.REQUISICAO"),
                    QStringLiteral("  (") + ColunasGravadas.join(QStringLiteral(", ")) + QStringLiteral(", ID_REQUISICAO)"),
                    QStringLiteral("VALUES"),
                    QStringLiteral("  (") + valores.join(QStringLiteral(", ")) + QStringLiteral(", :ID_REQUISICAO)")};
    QStringList sets;
    // arg() replaces both occurrences of %1, so DATA becomes "DATA = :DATA".
    for (const QString &c : ColunasGravadas)
        sets << QStringLiteral("  %1 = :%1").arg(c);
    // The row is found by the OLD_ values of number and year, since the SET part also writes these
    // two columns and the new values might not match the stored row.
    u->modifySql = QStringList{QStringLiteral("UPDATE VEXOR_MAT.REQUISICAO SET")} + QStringList{sets.join(QStringLiteral(",\n"))}
                   + QStringList{QStringLiteral("WHERE NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
                                 QStringLiteral("  AND ANO_REQUISICAO = :OLD_ANO_REQUISICAO")};
    u->deleteSql = {QStringLiteral("DELETE FROM VEXOR_MAT.REQUISICAO"),
                    QStringLiteral("WHERE NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
                    QStringLiteral("  AND ANO_REQUISICAO = :OLD_ANO_REQUISICAO")};
    q->setUpdateObject(u);
    // The query may outlive the window. A QPointer turns null when the window is destroyed, and
    // the handlers then do nothing instead of using a dangling pointer.
    QPointer<TF_Requisicao_Novo> dono(lista);
    q->afterInsert = [dono](Query &q) {
        if (dono)
            Q_RequisicaoAfterInsert(q, *dono);
    };
    q->beforePost = [dono](Query &q) {
        if (dono)
            Q_RequisicaoBeforePost(q, *dono);
    };
    q->afterEdit = [dono](Query &q) {
        if (dono)
            Q_RequisicaoAfterEdit(q, *dono);
    };
}

// Runs once the new row exists in memory. Both sequence values are drawn here, before the post, so
// cancelling the new requisition leaves a gap in the numbering.
void Q_RequisicaoAfterInsert(Query &q, TF_Requisicao_Novo &lista)
{
    campo(q, QStringLiteral("ID_REQUISICAO"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("vexor_mat.sq_id_requisicao"))));
    // ATENDIDA, like the "Requisição" text and the movement type's description below, is not among
    // the written columns: it just makes the new row look complete in the list.
    campo(q, QStringLiteral("ATENDIDA")).setValue(QStringLiteral("Não"));
    const qlonglong numero = qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAT.SQ_NUMERO_REQUISICAO")));
    campo(q, QStringLiteral("NUMERO_REQUISICAO")).setValue(numero);
    // Today's date is read once, so that year, list text and DATA agree even if midnight passes
    // while the defaults are being filled in.
    const QDate hoje = QDate::currentDate();
    campo(q, QStringLiteral("ANO_REQUISICAO")).setValue(qlonglong(hoje.year()));
    // The list's "Requisição" text as the list statement writes it (TO_CHAR leaves a blank for the
    // sign); the printout of a requisition made in this session reads it.
    campo(q, QStringLiteral("Requisição"))
        .setValue(QString::number(hoje.year()) + QStringLiteral(" /  ")
                  + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')));
    campo(q, QStringLiteral("SOLICITANTE")).setValue(UsuarioAtual());
    campo(q, QStringLiteral("DATA")).setValue(QDateTime(hoje, QTime(0, 0)));
    campo(q, QStringLiteral("TIPO_REQUISICAO")).setValue(lista.rbReqMat->isChecked() ? QStringLiteral("A") : QStringLiteral("F"));

    // Zero stands for "no preference", whether the query finds no row, finds a null or fails, and
    // it lets the company's default through further down.
    qlonglong padraoUsuario = 0;
    try {
        Query p;
        p.setSql({QStringLiteral(" Select TIPO_MOV_REQUISICAO_DEFAULT from vexor.usuario_preferencias t, vexor_rh.funcionario f "
                                 "WHERE f.id_entidade = t.id_entidade AND f.username = TRIM(VEXOR.USUARIO_ATUAL()) ")});
        p.open();
        if (!p.isEmpty() && !p.field(0).isNull())
            padraoUsuario = p.field(0).asInteger();
    } catch (const std::exception &) {
        // The preference is optional: without it the company's default applies.
    }

    const int empresaSel = lista.empresaSelecionada();
    Query e;
    e.setSql({QStringLiteral(" Select requisicao_saida from vexor_mat.parametro_materiais "),
              QStringLiteral("  where codigo_empresa = :codigo_empresa  ")});
    e.paramByName(QStringLiteral("codigo_empresa")).setValue(qlonglong(empresaSel != 0 ? empresaSel : EmpresaAtual()));
    e.open();
    // A company without a parameter row gives a null value, so the movement type starts empty and
    // must be chosen before the post, which refuses a type it cannot find.
    const Value padraoEmpresa = e.isEmpty() ? Value() : e.field(0).value();
    Field &tipo = campo(q, QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"));
    if (padraoUsuario != 0)
        tipo.setValue(padraoUsuario);
    else
        tipo.setValue(padraoEmpresa);

    Query t;
    t.setSql({QStringLiteral("SELECT requer_objeto_custo, operacao, descricao"),
              QStringLiteral("  FROM VEXOR_MAT.TIPO_MOVIMENTACAO T"),
              QStringLiteral(" WHERE T.Codigo_Tipo_Movimentacao = :codigo")});
    t.paramByName(QStringLiteral("codigo")).setValue(tipo.value());
    t.open();
    if (!t.isEmpty()) {
        campo(q, QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO")).setValue(t.fieldByName(QStringLiteral("descricao")).value());
        campo(q, QStringLiteral("REQUER_OBJETO_CUSTO")).setValue(t.fieldByName(QStringLiteral("requer_objeto_custo")).value());
    }
    campo(q, QStringLiteral("CODIGO_EMPRESA")).setValue(qlonglong(empresaSel));

    // A movement type handed over for a service order takes precedence over the user's and the
    // company's defaults. The order number put beside it is not a stored column; the post handler
    // uses it to look up SEQUENCIAL_ORDEM_SERVICO.
    if (lista.vCodigoTipoMovimentacaoOS != 0) {
        tipo.setValue(lista.vCodigoTipoMovimentacaoOS);
        campo(q, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setValue(lista.vOrdemServico);
    }
}

// The order of steps matters: values taken from the windows are written into the record first
// where later checks depend on them, and row locks come last, so that a refused post has not taken
// them. Each refusal leaves by Abort, but fields already changed by then keep their new values in
// the record.
void Q_RequisicaoBeforePost(Query &q, TF_Requisicao_Novo &lista)
{
    QWidget *pai = janelaDaMensagem(lista);
    const Field &destino = campo(q, QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"));
    if (q.state() == DataSetState::Edit && destino.asString() != destino.oldValue().toString()) {
        Query itens;
        itens.setSql({QStringLiteral(" Select count(*) Registros "), QStringLiteral("   from vexor_mat.item_requisicao "),
                      QStringLiteral("  where ano_requisicao = :ano_requisicao "),
                      QStringLiteral("    and numero_requisicao = :numero_requisicao ")});
        // The items are counted under the old year and number, because those are the keys they are
        // stored with even if the header's key was edited. A count(*) gives one row in any case,
        // so field(0) can be read without an isEmpty test.
        itens.paramByName(QStringLiteral("ano_requisicao")).setValue(campo(q, QStringLiteral("ANO_REQUISICAO")).oldValue());
        itens.paramByName(QStringLiteral("numero_requisicao")).setValue(campo(q, QStringLiteral("NUMERO_REQUISICAO")).oldValue());
        itens.open();
        if (itens.field(0).asInteger() > 0)
            recusaAtencao(pai, QStringLiteral("O Almoxarifado destino não pode ser modificado, pois existem itens nesta "
                                              "Requisição.\nPara alterar o Almoxarifado Destino é necessário excluir os Itens"));
    }

    // isHidden() tells whether the button itself was hidden, while isVisible() would also be false
    // whenever its window is not on screen. A button that is checked but hidden therefore counts
    // as "A".
    campo(q, QStringLiteral("TIPO_REQUISICAO"))
        .setValue(!lista.rbReqMatFunc->isHidden() && lista.rbReqMatFunc->isChecked() ? QStringLiteral("F")
                                                                                    : QStringLiteral("A"));

    // For a transfer, both warehouses are required before they are compared. Two empty fields thus
    // get the "mandatory" message and not the one about equal warehouses.
    if (campo(q, QStringLiteral("CLASSIFICACAO")).asString() == QLatin1String("T")) {
        const Field &origem = campo(q, QStringLiteral("CODIGO_ALMOXARIFADO_ORIGEM"));
        if (vazioOuZero(origem))
            recusaAtencao(pai, QStringLiteral("Para Requisições com o Tipo de Movimentação Configurado como Transferência "
                                              "é Obrigatório Informar o Almoxarifado Origem.\n Por favor verifique!"));
        if (vazioOuZero(destino))
            recusaAtencao(pai, QStringLiteral("Para Requisições com o Tipo de Movimentação Configurado como Transferência "
                                              "é Obrigatório Informar o Almoxarifado Destino.\n Por favor verifique!"));
        if (origem.asInteger() == destino.asInteger())
            recusaAtencao(pai, QStringLiteral("O Almoxarifado origem não pode ser o mesmo do Almoxaridado destino.\n Por "
                                              "favor verifique!"));
    }

    Field &funcionario = campo(q, QStringLiteral("CODIGO_FUNCIONARIO"));
    // Fills in the employee for new rows alone; an existing requisition without one stays that
    // way. An unknown user name gives null and does not stop the post.
    if (q.state() == DataSetState::Insert && vazioOuZero(funcionario)) {
        Query f;
        f.setSql({QStringLiteral("SELECT CODIGO_FUNCIONARIO "), QStringLiteral("  FROM VEXOR_RH.FUNCIONARIO "),
                  QStringLiteral(" WHERE USERNAME = :NOME_USUARIO ")});
        f.paramByName(QStringLiteral("NOME_USUARIO")).setValue(lista.usuario);
        f.open();
        funcionario.setValue(f.isEmpty() ? Value() : f.field(0).value());
    }

    // The list's selected company replaces the record's on edits as well as inserts. This is how
    // an edit can move a requisition to another company, which the locking step at the end looks
    // for.
    const int empresa = lista.empresaSelecionada();
    campo(q, QStringLiteral("CODIGO_EMPRESA")).setValue(qlonglong(empresa));

    // The movement type is read again from its table, so the checks do not rest on what the record
    // carries. A null code matches no row in SQL and is refused as not registered.
    Query t;
    t.setSql({QStringLiteral(" SELECT /*PRG# 2054*/ t.codigo_tipo_movimentacao, t.operacao, t.classificacao, "
                             "t.informar_documento_integracao "),
              QStringLiteral("   FROM vexor_mat.tipo_movimentacao t "),
              QStringLiteral("  WHERE t.codigo_tipo_movimentacao = :codigo_tipo_movimentacao ")});
    t.paramByName(QStringLiteral("codigo_tipo_movimentacao")).setValue(campo(q, QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).value());
    t.open();
    if (t.isEmpty())
        recusa(pai, Dialogs::Kind::Error, QStringLiteral("Tipo Movimentação não cadastrada ! "));
    if (t.fieldByName(QStringLiteral("operacao")).asString() != QLatin1String("S"))
        recusa(pai, Dialogs::Kind::Error,
               QStringLiteral("ATENÇÃO: Deve ser informada um tipo de movimentação de operação = \"Saída\" ! "));
    const QString classificacao = t.fieldByName(QStringLiteral("classificacao")).asString();
    if (classificacao != QLatin1String("R") && classificacao != QLatin1String("T"))
        recusa(pai, Dialogs::Kind::Error,
               QStringLiteral("ATENÇÃO: Deve ser informada um tipo de movimentação com classificação = \"Requisição\" ou "
                              "\"Transferência\" ! "));
    Field &documento = campo(q, QStringLiteral("DOCUMENTO_INTEGRACAO"));
    // The flag works both ways: with 1 a document is mandatory, and with another value a document
    // left from an earlier movement type is cleared.
    if (t.fieldByName(QStringLiteral("informar_documento_integracao")).asInteger() == 1) {
        if (documento.asString().trimmed().isEmpty())
            recusa(pai, Dialogs::Kind::Error, QStringLiteral("ATENÇÃO: Deve ser informado o Documento Integração! "));
    } else if (!documento.isNull()) {
        documento.clear();
    }

    // SEQUENCIAL_ORDEM_SERVICO is the stored link to the order. It is dropped when the movement
    // type asks for no order; otherwise it must have a value by the end of this block.
    Field &sequencial = campo(q, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    if (campo(q, QStringLiteral("INFORMAR_ORDEM_SERVICO")).asInteger() != 1) {
        sequencial.clear();
        campo(q, QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).clear();
        campo(q, QStringLiteral("DESC_OS_FROTAS")).clear();
    } else {
        // For type "I" the user gives an order number, which is turned into the key within the
        // selected company. A number not found there gives null and ends in the refusal below.
        // Other types keep the key already in the record.
        if (campo(q, QStringLiteral("ORDEM_SERVICO")).asString() == QLatin1String("I")) {
            const Field &numero = campo(q, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
            const Value chave = numero.isNull() ? Value()
                                                : BuscaValor(QStringLiteral("VEXOR_MAN.ORDEM_SERVICO"),
                                                             QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"),
                                                             QStringLiteral("NUMERO_ORDEM_SERVICO"), numero.value(),
                                                             QStringLiteral("CODIGO_EMPRESA = %1").arg(empresa));
            sequencial.setValue(chave);
            if (chave.isNull())
                campo(q, QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).clear();
        }
        if (sequencial.isNull())
            recusaAtencao(pai, QStringLiteral("Atenção!\nOrdem de Serviço não Informada!\nInforme a Ordem de Serviço, ou "
                                              "escolha uma Movimentação que não exija esta informação!"));
    }

    TF_Requisicao_Novo_Detalhe *det = lista.F_Requisicao_Novo_Detalhe;
    // This check depends on the panel being shown, not on the movement type's flags. It throws by
    // itself instead of calling recusa, because the focus has to move to the order field between
    // the message and the Abort.
    if (det && !det->PnlOrdemServicoManutencaoIndustrial->isHidden()) {
        if (vazioOuZero(campo(q, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")))) {
            Dialogs::warning(pai, QStringLiteral("É necessário informar a Ordem de Serviço de Manutenção Industrial!"));
            if (det->DBEdit4->isVisible() && det->DBEdit4->isEnabled())
                det->DBEdit4->setFocus();
            throw Abort();
        }
    }

    // A date in another month or another company moves the items to other
    // quotas: their stock and quota rows are locked before the header row, in
    // the one order of every path, and the server checks the quotas at commit.
    const Field &data = campo(q, QStringLiteral("DATA"));
    const Database *db = q.database();
    // Row locks last until the transaction ends, so they are taken just when one is open. Month
    // and year are compared separately: 15/03/2025 to 20/03/2025 takes no locks, while 15/03/2025
    // to 15/03/2026 does although the month is the same.
    if (q.state() == DataSetState::Edit && db && db->inTransaction()
        && (data.asDateTime().date().month() != data.oldValue().toDateTime().date().month()
            || data.asDateTime().date().year() != data.oldValue().toDateTime().date().year()
            || qlonglong(empresa) != campo(q, QStringLiteral("CODIGO_EMPRESA")).oldValue().toLongLong())) {
        ValidacaoEstoque validacao;
        validacao.setDatabaseName(q.databaseName());
        // The old year and number are passed because the stored items still carry them at this
        // point.
        validacao.travaRequisicao(campo(q, QStringLiteral("ANO_REQUISICAO")).oldValue(),
                                  campo(q, QStringLiteral("NUMERO_REQUISICAO")).oldValue());
    }
}

void Q_RequisicaoAfterEdit(Query &, TF_Requisicao_Novo &lista)
{
    if (TF_Requisicao_Novo_Detalhe *det = lista.F_Requisicao_Novo_Detalhe)
        det->DBEdit2Exit();
}
