/*
 * Edits one failure row through three code fields, each with a search button and a description
 * beside it. The three differ only in names and texts, so falha(), local() and causa() describe
 * them while saida() and pesquisa() do the work for whichever one is passed. Leaving a code runs
 * saida(), which looks up the description or refuses the code. The search button runs pesquisa(),
 * which writes the chosen code into the row and then goes through saida() as if it had been typed.
 * Both change the row only while MainTable is being edited.
 */
#include "U_EncerramentoOrdemServicoAnalise.h"

#include "C_PesquisaGlobal5.h"
#include "ComponentesTela.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"

#include <QGridLayout>
#include <QToolButton>

TF_EncerramentoOrdemServicoAnalise::TF_EncerramentoOrdemServicoAnalise(QWidget *parent, Query *analises)
    : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_EncerramentoOrdemServicoAnalise"));
    setWindowTitle(QStringLiteral("Análise de Falhas"));

    auto *area = new QWidget(clientArea());
    auto *grade = new QGridLayout(area);
    int linha = 0;
    // Each call takes the next grid row, because linha is captured by reference and advanced. The
    // code edit is the return value; the button and the description come back through the two
    // reference parameters.
    auto codigo = [&](const ComponentesTela::NomesPesquisa &nomes, QToolButton *&botao, TDBEdit *&texto) {
        const ComponentesTela::LinhaPesquisa l = ComponentesTela::linhaPesquisa(grade, linha++, analises, nomes, 260);
        botao = l.botao;
        texto = l.descricao;
        return l.codigo;
    };
    edtFalha = codigo({QStringLiteral("Falha"), QStringLiteral("edtFalha"), QStringLiteral("ID_FALHAS"),
                       QStringLiteral("btnFalha"), QStringLiteral("txtFalha"), QStringLiteral("DESCRICAO_FALHAS")},
                      btnFalha, txtFalha);
    edtLocal = codigo({QStringLiteral("Local"), QStringLiteral("edtLocal"), QStringLiteral("ID_LOCAL_FALHAS"),
                       QStringLiteral("btnLocal"), QStringLiteral("txtLocal"), QStringLiteral("DESCRICAO_LOCAL")},
                      btnLocal, txtLocal);
    edtCausa = codigo({QStringLiteral("Causa"), QStringLiteral("edtCausa"), QStringLiteral("ID_CAUSA_FALHAS"),
                       QStringLiteral("btnCausa"), QStringLiteral("txtCausa"), QStringLiteral("DESCRICAO_CAUSA")},
                      btnCausa, txtCausa);
    clientLayout()->addWidget(area);
    clientLayout()->addStretch(1);
    FirstTabField = edtFalha;

    edtFalha->OnExit = [this](QWidget *) { edtFalhaExit(); };
    edtLocal->OnExit = [this](QWidget *) { edtLocalExit(); };
    edtCausa->OnExit = [this](QWidget *) { edtCausaExit(); };
    Guard::connect(btnFalha, &QToolButton::clicked, this, [this](bool) { btnFalhaClick(); });
    Guard::connect(btnLocal, &QToolButton::clicked, this, [this](bool) { btnLocalClick(); });
    Guard::connect(btnCausa, &QToolButton::clicked, this, [this](bool) { btnCausaClick(); });
}

TF_EncerramentoOrdemServicoAnalise::Registro TF_EncerramentoOrdemServicoAnalise::falha() const
{
    // The values follow the order of Registro's members: edit, code field, description field,
    // table, key column, message. The code field and the key column share a name here but serve
    // different sides, the edited row and the register.
    return {edtFalha, QStringLiteral("ID_FALHAS"), QStringLiteral("DESCRICAO_FALHAS"), QStringLiteral("VEXOR_MAN.FALHAS"),
            QStringLiteral("ID_FALHAS"), QStringLiteral("Falha não cadastrada no Sistema!")};
}

TF_EncerramentoOrdemServicoAnalise::Registro TF_EncerramentoOrdemServicoAnalise::local() const
{
    return {edtLocal,
            QStringLiteral("ID_LOCAL_FALHAS"),
            QStringLiteral("DESCRICAO_LOCAL"),
            QStringLiteral("VEXOR_MAN.LOCAL_FALHAS"),
            QStringLiteral("ID_LOCAL_FALHAS"),
            QStringLiteral("Local da Falha não cadastrada no Sistema!")};
}

TF_EncerramentoOrdemServicoAnalise::Registro TF_EncerramentoOrdemServicoAnalise::causa() const
{
    return {edtCausa,
            QStringLiteral("ID_CAUSA_FALHAS"),
            QStringLiteral("DESCRICAO_CAUSA"),
            QStringLiteral("VEXOR_MAN.CAUSA_FALHAS"),
            QStringLiteral("ID_CAUSA_FALHAS"),
            QStringLiteral("Causa da Falha não cadastrada no Sistema!")};
}

void TF_EncerramentoOrdemServicoAnalise::saida(const Registro &r)
{
    // Outside editing the exit does nothing, so moving through the fields neither queries the
    // register nor warns.
    if (!MainTable || !MainTable->isEditing())
        return;
    const Field &id = MainTable->fieldByName(r.campo);
    Field &descricao = MainTable->fieldByName(r.campoDescricao);
    // A null or zero code means nothing was chosen: the old description is cleared without a
    // warning. Whether the code may stay empty is decided later, when the closing window's
    // BeforePost handler checks the row.
    if (id.isNull() || id.asFloat() == 0) {
        descricao.setValue(Value());
        return;
    }
    // Only active rows may be chosen; a row already stored with one that was
    // deactivated later is still listed.
    const Value texto = BuscaValor(r.tabela, QStringLiteral("DESCRICAO"), r.chave, id.value(), QStringLiteral("ATIVO = 1"));
    // No active row has this code. The description is cleared so that it can't belong to another
    // code, while the refused code stays in the row for the user to correct.
    if (texto.isNull()) {
        Dialogs::warning(this, r.mensagem);
        descricao.setValue(Value());
        r.edit->setFocus();
        // Thrown last, once the message was shown and the focus set, so that whatever was to
        // follow the exit does not go on.
        throw Abort();
    }
    descricao.setValue(texto);
}

void TF_EncerramentoOrdemServicoAnalise::pesquisa(const Registro &r)
{
    r.edit->setFocus();
    // Both %1 become the key column and %2 the table. For falha() this gives SELECT ID_FALHAS ...
    // FROM VEXOR_MAN.FALHAS WHERE ATIVO = 1 ORDER BY ID_FALHAS, the same active rows that saida()
    // accepts.
    const Value escolhido = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT %1 \"Código\", DESCRICAO \"Descrição\" FROM %2 WHERE ATIVO = 1 ORDER BY %1")
            .arg(r.chave, r.tabela),
        1, 2, 3, pgWordSearch);
    if (escolhido.isNull() || !MainTable || !MainTable->isEditing())
        return;
    // The choice goes into the field and not just the edit, because saida() reads the field. The
    // edit is reset before the lookup, so it no longer holds an older text.
    MainTable->fieldByName(r.campo).setValue(escolhido);
    r.edit->reset();
    saida(r);
}

void TF_EncerramentoOrdemServicoAnalise::edtFalhaExit()
{
    saida(falha());
}

void TF_EncerramentoOrdemServicoAnalise::edtLocalExit()
{
    saida(local());
}

void TF_EncerramentoOrdemServicoAnalise::edtCausaExit()
{
    saida(causa());
}

void TF_EncerramentoOrdemServicoAnalise::btnFalhaClick()
{
    pesquisa(falha());
}

void TF_EncerramentoOrdemServicoAnalise::btnLocalClick()
{
    pesquisa(local());
}

void TF_EncerramentoOrdemServicoAnalise::btnCausaClick()
{
    pesquisa(causa());
}
