#pragma once
#include "C_DetailGrid2.h"
#include "Value.h"

#include <QStringList>

class TDBEdit;
class QToolButton;

// The shared search dialog over `sql` (with `:wordsearch` when `palavras`), opened
// with the focus on `campo`: column `resultado` of the chosen row, or null.
Value PesquisaTerceiros(QWidget *campo, const QStringList &sql, int resultado = 2, bool palavras = true);

// One service of the register covered by a contractor service. It edits the
// current row of the contractor service window's item query; the defaults and
// checks of an item are that window's (Q_Item_Servico_Terceiro events).
class TF_Item_Servico_Terceiro : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Item_Servico_Terceiro(QWidget *parent);

    TDBEdit *DBEdit1;  // service code
    TDBEdit *DBText1;  // its description
    TDBEdit *DBEdit2;  // the item's key, read-only
    QToolButton *btServico;

    void DBEdit1Exit();
    void btServicoClick();

protected:
    void FormShow() override;

private:
    bool editando() const;
};
