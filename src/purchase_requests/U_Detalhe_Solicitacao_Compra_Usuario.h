#pragma once
#include "C_DetailGrid5.h"
#include "Recusa.h"
#include "Value.h"

#include <optional>

class Field;
class QGroupBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class RegrasSolicitacaoCompra;
class TF_Solicitacao_Compra_Usuario;
class PaginaAnexos;

// The record window of one purchase request: completes and saves the current
// row of the purchase request list's dataset, with the lookups of its codes,
// the material's stock, consumption and pending purchases, and the request's
// attachments. The purchase request list creates it and owns it.
class TF_Detalhe_Solicitacao_Compra_Usuario : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Detalhe_Solicitacao_Compra_Usuario(TF_Solicitacao_Compra_Usuario *parent);

    // Opens the window modally on a new request of MTable, prefilled.
    void CriaSolicitacao(Query *MTable, double CodigoSolicitante, double CodigoObjetoCusto, double Quantidade,
                         double CodigoMaterial);

    // The save checks, with this window's state (the dataset's beforePost).
    void VerificaGravacao();

    int plano_contas_unificado = 0;
    int Utiliza_Baixa_Solicit_Compra = 0;

    QTabWidget *PageControl1;
    QWidget *TabGeral, *TabAnexos;
    TDBEdit *DBEdit1, *DBEdit7, *DBEdit8, *DBEdit2, *DBEdit3, *DBEdit5, *DBEdit11, *DBEdit13, *edtOrdemServico,
        *DBEdit12, *DBEdit14;
    TDBRadioGroup *AdrockDBRadioGroup1;
    TDBDateEdit *AdrockDBDateTimeEdit1, *AdrockDBDateTimeEdit2;
    TDBMemo *DBMemo1, *DBMemo2;
    TDBCheckBox *DBCheckBox1;
    QToolButton *b_Empresa, *SpeedButton6, *b_usuario, *B_Almoxarifado, *btnOrdemServico, *SpeedButton4, *SpeedButton5;
    QLabel *txtOrdemServico, *LabelConta;
    QGroupBox *GroupBoxClassificacao, *GroupBoxEstoque;
    // "Atual", "Mínimo", "Máximo", "Mês atual", "Mês anterior", "Consumo Médio",
    // "Solicitações Pendentes", "Ordens Pendentes", "Preço da última compra".
    QLabel *lblEstoqueAtual, *lblEstoqueMinimo, *lblEstoqueMaximo, *lblConsumoMesAtual, *lblConsumoMesAnterior,
        *lblConsumoMedio, *lblSolicitacoesPendentes, *lblOrdensPendentes, *lblPrecoUltimaCompra;
    QToolButton *btnSolicitacoesPendentes;
    PaginaAnexos *Anexos = nullptr;

    // Exits and buttons.
    void AdrockDBRadioGroup1Click();
    void DBEdit1Exit();
    void b_EmpresaClick();
    void DBEdit13Exit();
    void B_AlmoxarifadoClick();
    void DBEdit2Exit();
    void SpeedButton6Click();
    void DBEdit11Exit();
    void b_usuarioClick();
    void DBEdit14Exit();
    void SpeedButton5Click();
    void DBEdit12Exit();
    void SpeedButton4Click();
    void edtOrdemServicoExit();
    void btnOrdemServicoClick();
    void btnSolicitacoesPendentesClick();
    void AtualizaInformacoesEstoque(double CodigoMaterial);

    void B_NovoClick() override;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void montaGeral(QWidget *pagina);
    void montaEstoque(QWidget *pagina);
    void ajustaClassificacao();
    void aplicaVinculo(const std::optional<bool> &editavel);
    void ajustaOrdemServico(bool limpa);
    // The locks of a stored request: type, number and year; what purchasing took
    // over; everything once approved.
    void bloqueiaGravada();
    void mostra(const std::optional<Recusa> &r);
    Field &campo(const QString &nome) const;
    Value pesquisa(TDBEdit *edit, const QString &sql, int coluna = 2);
    bool inserindo() const;
    // `Quantidade` in the material's stock unit, as a quantity of its purchase unit
    // (null when the purchase unit has no factor).
    static Value quantidadeDeCompra(double CodigoMaterial, double Quantidade);

    TF_Solicitacao_Compra_Usuario *m_lista;
    RegrasSolicitacaoCompra *m_regras;
};
