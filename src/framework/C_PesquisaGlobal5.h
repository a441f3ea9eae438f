#pragma once
#include "C_PesquisaGlobal2.h"

// As the second search dialog, with an initial order, its own operator list and
// the automatic choice of a single match.
class TF_PesquisaGlobal5 : public TF_PesquisaColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    QPushButton *B_Localiza;

    // As TF_PesquisaGlobal2::Open; OrderField: a column name to order by at
    // opening, or empty.
    Value Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
               const QString &OrderField = {});

    void B_LocalizaClick() { PesquisaPalavra(); }

protected:
    QPushButton *botaoPesquisa() const override { return B_Localiza; }
    void depoisDaPesquisa() override;
    void preparaPalavra(pgStyle style, int defaultField) override;
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
