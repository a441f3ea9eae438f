#include "U_Item_Servico_Terceiro.h"

#include "C_PesquisaGlobal.h"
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
    DBEdit2 = new TDBEdit(area, QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(nullptr, QStringLiteral("SEQUENCIAL_ITEM_SERVICO"));
    DBEdit2->setReadOnlyFlag(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(DBEdit2, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Serviço"), area), 1, 0);
    DBEdit1 = new TDBEdit(area, QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(nullptr, QStringLiteral("Codigo_Servico"));
    btServico = new QToolButton(area);
    btServico->setObjectName(QStringLiteral("btServico"));
    btServico->setText(QStringLiteral("..."));
    btServico->setToolTip(QStringLiteral("Pesquisa (F3)"));
    btServico->setFocusPolicy(Qt::NoFocus);
    DBEdit1->setSearchButton(btServico);
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(DBEdit1);
    caixa->addWidget(btServico);
    grid->addLayout(caixa, 1, 1);
    DBText1 = new TDBEdit(area, QStringLiteral("DBText1"));
    DBText1->setDataSource(nullptr, QStringLiteral("Descricao"));
    DBText1->setReadOnlyFlag(true);
    DBText1->setFocusPolicy(Qt::NoFocus);
    DBText1->setMinimumWidth(300);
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
        throw Abort();
    }
    descricao.setValue(achado);
}

void TF_Item_Servico_Terceiro::btServicoClick()
{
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
    DBEdit1Exit();
}
