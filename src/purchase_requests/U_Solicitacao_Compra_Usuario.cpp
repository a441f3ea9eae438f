/*
 * Builds the purchase request dataset, its company query and the record window, and routes the
 * dataset's events. An insert goes through MainTableAfterInsert to the rules object, which fills
 * the new row; a post goes through MainTableBeforePost to the record window, so a save of this
 * dataset needs that window to exist.
 */
#include "U_Solicitacao_Compra_Usuario.h"

#include "Query.h"
#include "RegrasSolicitacaoCompra.h"
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "UpdateSQL.h"

TF_Solicitacao_Compra_Usuario::TF_Solicitacao_Compra_Usuario(QWidget *parent) : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Solicitação de Compra"));
    Regras = new RegrasSolicitacaoCompra(this);
    MainTable->setSql(RegrasSolicitacaoCompra::sqlSolicitacoes());
    RegrasSolicitacaoCompra::configuraAtualizacao(*UPD_MainTable);
    MainTable->afterInsert = [this](Query &) { MainTableAfterInsert(); };
    MainTable->beforePost = [this](Query &) { MainTableBeforePost(); };

    Q_Empresa = new Query(this, QStringLiteral("Q_Empresa"));
    Q_Empresa->setSql({QStringLiteral("select /*PRG# 2076*/ codigo_empresa, descricao from ("),
                       QStringLiteral("  select 0 codigo_empresa, '<Todos>' descricao"),
                       QStringLiteral("  union all"),
                       QStringLiteral("  select e.codigo_empresa, '(' || to_char(e.codigo_empresa, 'FM09') || ') ' || e.razao_social"),
                       QStringLiteral("    from vexor_fis.empresa e where vexor.permissao_empresa(e.codigo_empresa) = 1) t"),
                       QStringLiteral(" order by descricao")});

    // Created last, so that the dataset, the rules and the company query it can reach through its
    // parent pointer already exist.
    F_Detalhe_Solicitacao_Compra_Usuario = new TF_Detalhe_Solicitacao_Compra_Usuario(this);
}

TF_Solicitacao_Compra_Usuario::~TF_Solicitacao_Compra_Usuario()
{
    // The record window goes first: it reads this window's dataset while it closes.
    delete F_Detalhe_Solicitacao_Compra_Usuario;
}

void TF_Solicitacao_Compra_Usuario::AbreEmpresas()
{
    // Closed first, so that a second call reads the companies again.
    Q_Empresa->close();
    Q_Empresa->open();
}

void TF_Solicitacao_Compra_Usuario::MainTableAfterInsert()
{
    const Value empresa = Q_Empresa->active() && !Q_Empresa->isEmpty()
                              ? Q_Empresa->fieldByName(QStringLiteral("codigo_empresa")).value()
                              : Value();
    Regras->insereDefaults(*MainTable, empresa);
}

void TF_Solicitacao_Compra_Usuario::MainTableBeforePost()
{
    F_Detalhe_Solicitacao_Compra_Usuario->VerificaGravacao();
}
