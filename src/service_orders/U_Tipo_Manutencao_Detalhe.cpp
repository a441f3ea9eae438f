/*
 * Record window of a maintenance type: the shared base makes the common fields, and a radio group
 * for the kind is added below them.
 */
#include "U_Tipo_Manutencao_Detalhe.h"

#include "TDBRadioGroup.h"

#include <QGridLayout>

TF_Tipo_Manutencao_Detalhe::TF_Tipo_Manutencao_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Tipo_Manutencao_Detalhe"),
                                  QStringLiteral("Tipo de Manutenção Detalhe"), QStringLiteral("CODIGO_TIPO_MANUTENCAO"))
{
    DBRadioGroup1 = new TDBRadioGroup(Campos->parentWidget(), QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setTitle(QStringLiteral("Tipo Manutenção"));
    DBRadioGroup1->setItems({QStringLiteral("Corretiva"), QStringLiteral("Preventiva"), QStringLiteral("Preditiva"),
                             QStringLiteral("Outras")});
    // Pairs with the titles by position: the third, "Preditiva", stores "D". Keep both lists in
    // step.
    DBRadioGroup1->setValues({QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("O")});
    DBRadioGroup1->setColumns(4);
    DBRadioGroup1->setDataSource(dados, QStringLiteral("TIPO_MANUTENCAO"));
    // Row 2, across both columns, so the group sits under the base's fields.
    Campos->addWidget(DBRadioGroup1, 2, 0, 1, 2);
    resize(width(), 220);
}
