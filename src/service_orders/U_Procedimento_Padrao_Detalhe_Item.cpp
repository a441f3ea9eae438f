/*
 * Builds the window that edits one step, with its key, order and description bound to the query
 * handed in. It keeps no data of its own: what is typed goes into the caller's query, so that
 * query's handlers fill in the keys of a new row and refuse a blank field.
 */
#include "U_Procedimento_Padrao_Detalhe_Item.h"

#include "TDBEdit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

TF_Procedimento_Padrao_Detalhe_Item::TF_Procedimento_Padrao_Detalhe_Item(QWidget *parent, Query *etapas)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Procedimento_Padrao_Detalhe_Item"));
    setWindowTitle(QStringLiteral("Etapas Procedimento"));
    resize(560, 180);

    auto *area = new QWidget(clientArea());
    auto *campos = new QGridLayout(area);
    auto linha = [&](QLabel *&rotulo, const char *nomeRotulo, const QString &texto, TDBEdit *&edit,
                     const char *nomeEdit, const QString &campo, int n) {
        rotulo = new QLabel(texto, area);
        rotulo->setObjectName(QString::fromLatin1(nomeRotulo));
        edit = new TDBEdit(area, QString::fromLatin1(nomeEdit));
        edit->setDataSource(etapas, campo);
        rotulo->setBuddy(edit);
        campos->addWidget(rotulo, n, 0);
        campos->addWidget(edit, n, 1);
    };
    linha(Label1, "Label1", QStringLiteral("Código"), DBEdit1, "DBEdit1", QStringLiteral("SEQUENCIAL_PROC_PADRAO_ITEM"), 0);
    linha(Label2, "Label2", QStringLiteral("Ordem"), DBEdit2, "DBEdit2", QStringLiteral("ORDEM"), 1);
    linha(Label3, "Label3", QStringLiteral("Descrição"), DBEdit3, "DBEdit3", QStringLiteral("DESCRICAO"), 2);
    // The key is drawn from a sequence when the row is inserted, so it is shown but can be neither
    // typed nor reached with Tab.
    DBEdit1->setReadOnlyFlag(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit2->setMaxLength(10);
    DBEdit3->setMaxLength(2000);
    campos->setColumnStretch(1, 1);
    clientLayout()->addWidget(area, 1);
}

void TF_Procedimento_Padrao_Detalhe_Item::FormShow()
{
    // Set before the base runs, so that its FormShow already finds Ordem as the first field;
    // DBEdit1 takes no focus.
    FirstTabField = DBEdit2;
    TF_DetailGrid2::FormShow();
}
