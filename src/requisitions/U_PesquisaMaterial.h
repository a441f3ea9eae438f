#pragma once
#include "C_PesquisaGlobal2.h"

#include <QString>

class QGroupBox;

// The material search of the requisition item window: the word-search dialog
// with, beside the materials found, the available balance of the highlighted
// material in each warehouse of a company, so that the user picks a material
// and a warehouse at once. The caller sets CodigoEmpresa (0: the session's
// company), calls Open and, when a material came back, reads the warehouse,
// the whole available quantity and EstoqueVazio().
class TF_PesquisaMaterial : public TF_PesquisaGlobal2 {
    Q_OBJECT
public:
    explicit TF_PesquisaMaterial(QWidget *parent = nullptr);

    int CodigoEmpresa = 0;                 // set by the caller
    QString CodigoAlmoxarifado, CodigoMaterial; // set on OK
    int QuantidadeMaterial = 0;            // set on OK: available stock, whole (halves to even)

    QGroupBox *GroupBox1;                  // "Estoque Disponível"
    ::Query *Q_Estoque;
    TDBGrid *DBGrid2;                      // over Q_Estoque

    // The stock list of the chosen material was empty on OK (or nothing was chosen).
    bool EstoqueVazio() const { return m_estoqueVazio; }

    // The available quantity as handed back: nearest whole number, halves to
    // the even one, kept within the range of an int.
    static int QuantidadeInteira(double disponivel);

    void done(int r) override;

private:
    // Q_Estoque follows the highlighted material.
    void atualizaEstoque();
    QString materialDestacado() const;
    bool m_estoqueVazio = true;
};
