#pragma once
#include "C_Global_Form.h"
#include "Value.h"

class Query;
class TDBGrid;

// The requisitions behind a consumption-quota figure of the approval window:
// what was issued against the quota ("Consumido") or what is still reserved
// and not withdrawn ("Não Retirado"), for one company, cost object and
// material in the months of the quota's period. Read-only.
class TF_Requisicao_Novo_Cota_Consumo : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Requisicao_Novo_Cota_Consumo(QWidget *parent = nullptr);
    ~TF_Requisicao_Novo_Cota_Consumo() override;

    // The quota and its period (months mesInicial..mesFinal of ano).
    struct Cota {
        qlonglong codigoEmpresa = 0;
        int ano = 0;
        qlonglong codigoObjetoCusto = 0;
        qlonglong codigoMaterial = 0;
        int mesInicial = 1;
        int mesFinal = 1;
    };
    enum class Detalhe { NaoRetirado, Consumido };

    Query *Q_Consumido, *Q_NaoRetirado;
    TDBGrid *DBGrid1;

    // Points the grid at the chosen list and opens it for the quota.
    void Abre(Detalhe detalhe, const Cota &cota);
    // The query the grid shows.
    Query *consulta() const;

    // What the quota labels do: nothing when the figure is null; otherwise
    // the window is created, opened, shown modally and released. True when shown.
    static bool Mostra(QWidget *parent, const Value &figura, Detalhe detalhe, const Cota &cota);

protected:
    void FormClose() override;
};
