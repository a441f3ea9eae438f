/*
 * Edits one transfer row: the equipment removed, the equipment installed and a note. The user
 * works with TAG numbers, but the row is tied to the equipment by its numeric key, so saida()
 * turns a TAG into description and key together. retirado() and instalado() name the fields of
 * each side, and saida() and pesquisa() serve both. A search choice is written as a TAG and then
 * passes through saida(), so typed and chosen equipment are checked the same way.
 */
#include "U_EncerramentoOrdemServicoTransferenciaAtivo.h"

#include "C_PesquisaGlobal5.h"
#include "ComponentesTela.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "TDBMemo.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TF_EncerramentoOrdemServicoTransferenciaAtivo::TF_EncerramentoOrdemServicoTransferenciaAtivo(QWidget *parent,
                                                                                             Query *transferencias)
    : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_EncerramentoOrdemServicoTransferenciaAtivo"));
    setWindowTitle(QStringLiteral("Transferência Ativo"));

    auto *area = new QWidget(clientArea());
    auto *grade = new QGridLayout(area);
    int linha = 0;
    // Builds one equipment line and moves linha on to the next grid row. The button and the
    // description are handed back through the reference parameters, the TAG edit as the result.
    auto equipamento = [&](const ComponentesTela::NomesPesquisa &nomes, QToolButton *&botao, TDBEdit *&texto) {
        const ComponentesTela::LinhaPesquisa l =
            ComponentesTela::linhaPesquisa(grade, linha++, transferencias, nomes, 260);
        l.codigo->setMaxLength(30);
        botao = l.botao;
        texto = l.descricao;
        return l.codigo;
    };
    edtRetirado = equipamento({QStringLiteral("Equipamento Retirado"), QStringLiteral("edtRetirado"),
                               QStringLiteral("CODIGO_OBJETO_RETIRADA"), QStringLiteral("btnRetirado"),
                               QStringLiteral("txtRetirado"), QStringLiteral("DESCRICAO_RETIRADA")},
                              btnRetirado, txtRetirado);
    edtInstalado = equipamento({QStringLiteral("Equipamento Instalado"), QStringLiteral("edtInstalado"),
                                QStringLiteral("CODIGO_OBJETO_INSTALADO"), QStringLiteral("btnInstalado"),
                                QStringLiteral("txtInstalado"), QStringLiteral("DESCRICAO_INSTALADO")},
                               btnInstalado, txtInstalado);
    // The two equipment lines used rows 0 and 1, so linha is now 2. The label stands in column 0
    // and the memo spans columns 1 to 3 of that row.
    grade->addWidget(new QLabel(QStringLiteral("Observação"), area), linha, 0, Qt::AlignTop);
    edtObs = new TDBMemo(area, QStringLiteral("edtObs"));
    edtObs->setDataSource(transferencias, QStringLiteral("OBSERVACAO"));
    edtObs->setMaxLength(2000);
    grade->addWidget(edtObs, linha, 1, 1, 3);
    clientLayout()->addWidget(area);
    FirstTabField = edtRetirado;

    edtRetirado->OnExit = [this](QWidget *) { edtRetiradoExit(); };
    edtInstalado->OnExit = [this](QWidget *) { edtInstaladoExit(); };
    Guard::connect(btnRetirado, &QToolButton::clicked, this, [this](bool) { btnRetiradoClick(); });
    Guard::connect(btnInstalado, &QToolButton::clicked, this, [this](bool) { btnInstaladoClick(); });
}

TF_EncerramentoOrdemServicoTransferenciaAtivo::Lado TF_EncerramentoOrdemServicoTransferenciaAtivo::retirado() const
{
    // In the order of Lado's members: edit, TAG field, description field, key field. Only the last
    // is a column of the transfer table; the TAG and the description come from the joined
    // equipment.
    return {edtRetirado, QStringLiteral("CODIGO_OBJETO_RETIRADA"), QStringLiteral("DESCRICAO_RETIRADA"),
            QStringLiteral("CODIGO_EQUIPAMENTO_RET")};
}

TF_EncerramentoOrdemServicoTransferenciaAtivo::Lado TF_EncerramentoOrdemServicoTransferenciaAtivo::instalado() const
{
    return {edtInstalado, QStringLiteral("CODIGO_OBJETO_INSTALADO"), QStringLiteral("DESCRICAO_INSTALADO"),
            QStringLiteral("CODIGO_EQUIPAMENTO_INST")};
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::saida(const Lado &l)
{
    // A row that is not being edited is left alone, so merely passing through the field changes
    // nothing.
    if (!MainTable || !MainTable->isEditing())
        return;
    Field &tag = MainTable->fieldByName(l.campoTag);
    Field &descricao = MainTable->fieldByName(l.campoDescricao);
    Field &chave = MainTable->fieldByName(l.campoChave);
    // The key is cleared along with the description. Otherwise the row would still point to the
    // former equipment while showing an empty TAG. The closing window's BeforePost handler then
    // refuses the row for the missing key.
    if (tag.asString().isEmpty()) {
        descricao.setValue(Value());
        chave.setValue(Value());
        return;
    }
    // One lookup brings both the description and the key, so the two come from the same equipment
    // row. Only rows with ESTADO = 'A' are found.
    const std::optional<Params> equipamento =
        BuscaRegistro(QStringLiteral("VEXOR_MAN.OBJETO_INDUSTRIA"), QStringLiteral("Descricao, sequencial_objeto_industria"),
                      QStringLiteral("NUMERO_TAG"), tag.asString(), QStringLiteral("ESTADO = 'A'"));
    // An unknown TAG empties all three fields, the TAG included, so no part of a former choice is
    // left. The focus returns to the edit before Abort ends the exit.
    if (!equipamento) {
        Dialogs::warning(this, QStringLiteral("Equipamento não cadastrado no Sistema!"));
        descricao.setValue(Value());
        chave.setValue(Value());
        tag.setValue(Value());
        l.edit->setFocus();
        throw Abort();
    }
    Params registro = *equipamento;
    descricao.setValue(registro.byName(QStringLiteral("Descricao")).asString());
    // The key is stored as a 64-bit integer. This is the value the insert and update statements
    // write, and the one checked before the row is posted.
    chave.setValue(registro.byName(QStringLiteral("sequencial_objeto_industria")).value().toLongLong());
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::pesquisa(const Lado &l)
{
    l.edit->setFocus();
    // The list is limited to the same ESTADO = 'A' rows that saida() looks up, so a chosen
    // equipment is not refused for its state afterwards.
    const Value escolhido = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT Descricao \"Descrição\", Numero_TAG \"Número TAG\", Codigo_CTE \"Código CTE\""
                       " FROM VEXOR_MAN.OBJETO_INDUSTRIA WHERE ESTADO = 'A'"),
        2, 2, 3, pgWordSearch);
    // Leaves the row as it was when nothing was chosen or when there is no row in editing to
    // receive the choice.
    if (escolhido.isNull() || !MainTable || !MainTable->isEditing())
        return;
    // The chosen value is the TAG. It is written to the field first because saida() reads it from
    // there to find the description and the key.
    MainTable->fieldByName(l.campoTag).setAsString(escolhido.toString());
    l.edit->reset();
    saida(l);
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::edtRetiradoExit()
{
    saida(retirado());
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::edtInstaladoExit()
{
    saida(instalado());
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::btnRetiradoClick()
{
    pesquisa(retirado());
}

void TF_EncerramentoOrdemServicoTransferenciaAtivo::btnInstaladoClick()
{
    pesquisa(instalado());
}
