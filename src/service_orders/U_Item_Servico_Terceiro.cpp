/*
 * Enters one service of a contractor service, either by typing its code or by choosing it in the
 * shared search dialog. The edits are created without a data source and FormShow binds them to
 * MainTable, so the caller must set that query first. A typed and a chosen code both end in
 * DBEdit1Exit, which looks the code up and keeps the description in the row in step with it.
 * PesquisaTerceiros is a free function that loads a statement into the dialog and returns one
 * column of the chosen row.
 */
#include "U_Item_Servico_Terceiro.h"

#include "C_PesquisaGlobal.h"
#include "ComponentesTela.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

Value PesquisaTerceiros(QWidget *campo, const QStringList &sql, int resultado, bool palavras)
{
    campo->setFocus();
    // The dialog is one shared object: the statement of its last user is cleared, and the result
    // column and word search are set on every call so nothing carries over.
    F_PesquisaGlobal->Query->clearSql();
    for (const QString &linha : sql)
        F_PesquisaGlobal->Query->addSql(linha);
    F_PesquisaGlobal->ResultField = resultado;
    F_PesquisaGlobal->WordSearch = palavras;
    return F_PesquisaGlobal->Open();
}

TF_Item_Servico_Terceiro::TF_Item_Servico_Terceiro(QWidget *parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Item_Servico_Terceiro"));
    setWindowTitle(QStringLiteral("Item Serviço Terceiro"));

    auto *area = new QWidget(clientArea());
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(4, 4, 4, 4);
    clientLayout()->addWidget(area);
    clientLayout()->addStretch();

    grid->addWidget(new QLabel(QStringLiteral("Código"), area), 0, 0);
    DBEdit2 = ComponentesTela::descricao(area, QStringLiteral("DBEdit2"), nullptr, QStringLiteral("SEQUENCIAL_ITEM_SERVICO"), 0);
    grid->addWidget(DBEdit2, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Serviço"), area), 1, 0);
    DBEdit1 = ComponentesTela::edit(area, QStringLiteral("DBEdit1"), nullptr, QStringLiteral("Codigo_Servico"));
    btServico = ComponentesTela::botaoPesquisa(area, QStringLiteral("btServico"));
    DBEdit1->setSearchButton(btServico);
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(DBEdit1);
    caixa->addWidget(btServico);
    grid->addLayout(caixa, 1, 1);
    DBText1 = ComponentesTela::descricao(area, QStringLiteral("DBText1"), nullptr, QStringLiteral("Descricao"), 300);
    grid->addWidget(DBText1, 1, 2);

    DBEdit1->OnExit = [this](QWidget *) { DBEdit1Exit(); };
    Guard::connect(btServico, &QToolButton::clicked, this, [this](bool) { btServicoClick(); });
}

void TF_Item_Servico_Terceiro::FormShow()
{
    // The controls follow the item query of the contractor service window.
    for (TDBEdit *e : {DBEdit1, DBText1, DBEdit2})
        if (e->dataSet() != MainTable)
            e->setDataSource(MainTable, e->dataField());
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
}

bool TF_Item_Servico_Terceiro::editando() const
{
    return MainTable && MainTable->isEditing();
}

void TF_Item_Servico_Terceiro::DBEdit1Exit()
{
    if (!editando())
        return;
    Field &codigo = MainTable->fieldByName(QStringLiteral("Codigo_Servico"));
    Field &descricao = MainTable->fieldByName(QStringLiteral("Descricao"));
    // An empty code is accepted and only takes the description with it; an unknown one is refused
    // below.
    if (codigo.asString().trimmed().isEmpty()) {
        descricao.clear();
        return;
    }
    const Value achado = BuscaValor(QStringLiteral("VEXOR_MAN.SERVICO"), QStringLiteral("Descricao"),
                                    QStringLiteral("Codigo_Servico"), codigo.asString());
    if (achado.isNull()) {
        Dialogs::warning(this, QStringLiteral("Serviço inválido ou não cadastrado!"));
        descricao.clear();
        DBEdit1->setFocus();
        // The typed code stays in the row so the user can correct it. The exception stops whatever
        // made the edit lose the focus, or the rest of btServicoClick.
        throw Abort();
    }
    descricao.setValue(achado);
}

void TF_Item_Servico_Terceiro::btServicoClick()
{
    // The default resultado of 2 returns the code, the second column selected.
    const Value escolhido = PesquisaTerceiros(
        DBEdit1,
        {QStringLiteral("SELECT descricao \"Descrição\", codigo_servico \"Código\","),
         QStringLiteral("       CASE tipo WHEN 'M' THEN 'Mecânico' WHEN 'E' THEN 'Elétrico' WHEN 'U' THEN 'Usinagem'"),
         QStringLiteral("                 WHEN 'L' THEN 'Lubrificação' WHEN 'C' THEN 'Caldeiraria'"),
         QStringLiteral("                 WHEN 'P' THEN 'Pintura/Pedreiros' WHEN 'I' THEN 'Instrumentação'"),
         QStringLiteral("                 ELSE 'Tipo' END \"Tipo\""),
         QStringLiteral("  FROM VEXOR_MAN.SERVICO"), QStringLiteral(" WHERE Descricao like :wordsearch")});
    if (!editando() || escolhido.isNull())
        return;
    MainTable->fieldByName(QStringLiteral("Codigo_Servico")).setAsString(escolhido.toString());
    DBEdit1->reset();
    // Choosing in the dialog does not run the exit handler for the new code, so it is called here
    // to fill in the description.
    DBEdit1Exit();
}
