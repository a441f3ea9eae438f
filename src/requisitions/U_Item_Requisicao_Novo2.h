#pragma once
#include "C_DetailGrid2.h"
#include "RegrasItemRequisicao.h"
#include "Value.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class Field;
class Query;
class TDBEdit;
class TNumEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;
class TF_Requisicao_Novo;
class TF_Requisicao_Novo_Detalhe;
class ValidacaoEstoque;

// One item of a material requisition: which material, from which warehouse, for
// which cost object and account, in which quantity and unit (and for which
// asset when the movement type asks). It edits the current row of the
// requisition record window's Q_Item_Requisicao, whose events carry the item
// defaults and save checks; beside the entries it keeps the stock position of
// the material in the warehouse and the cost object's consumption quota current.
class TF_Item_Requisicao_Novo2 : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Item_Requisicao_Novo2(TF_Requisicao_Novo_Detalhe *detalhe);
    ~TF_Item_Requisicao_Novo2() override;

    // Entries, in tab order, with their search buttons and looked-up texts.
    QLabel *Label5, *Label6; // "Funcionário" and the employee's name ("-" when none)
    TNumEdit *Edit1;
    QToolButton *b_Funcionario;
    TDBEdit *DBEdit1, *NomeMaterial;
    QToolButton *b_material;
    TDBEdit *DBEdit4, *DescricaoAlmoxarifado, *EnderecoAlmoxarifado;
    QToolButton *b_almoxarifado;
    QFrame *pnlEquipamento;
    TDBEdit *edtBem, *DescricaoBem;
    QToolButton *b_equipamento;
    QLabel *Label8; // "Empenho" or "Conta Contábil"
    TDBEdit *DBEdit5, *DescricaoEmpenho;
    QToolButton *SpeedButton1;
    TDBEdit *DBEdit3, *DescricaoObjetoCusto;
    QToolButton *b_objeto_custo;
    TDBEdit *DBEdit2, *DBEdit11;
    QToolButton *b_unidade;
    TDBEdit *QuantidadePrincipal, *UnidadeMedida, *CustoMedio, *ValorTotal, *Usuario;

    // The live panels and the hints that cover them while they cannot show anything.
    QGroupBox *GB_PosicaoEstoque, *GB_CotaConsumo;
    QLabel *lblEstoqueFisico, *lblReservado, *lblDisponivel;
    QLabel *lblCota, *lblRequisitado, *lblConsumido, *lblSaldo;
    QFrame *pnlDicaEstoque, *pnlDicaCota;

    // Own queries.
    Query *Q_Solicitante, *Q_Verifica, *Q_ObjCusto, *Q_INFORMAR_EQUIPAMENTO, *Q_PosicaoEstoque, *Q_CotaConsumo,
        *Q_CustoMedio;
    ValidacaoEstoque *validacao; // holds Q_ContaContabil

    // State.
    int ano = 0, mes = 0;
    double controla_cota_consumo = 0;
    int plano_contas_unificado = 0;
    bool setouAlmoxarifado = false;
    Value codigoAlmoxarifado, codigoAlmoxarifadoAnt;

    // What the item checks read besides the row.
    ContextoItem contexto() const;

    // Handlers.
    void Edit1Enter();
    void Edit1Exit();
    void b_FuncionarioClick();
    void AtualizaFuncionario();
    void DBEdit1Exit();
    void b_materialClick();
    void DBEdit4Exit();
    void b_almoxarifadoClick();
    void edtBemExit();
    void b_equipamentoClick();
    void DBEdit3Exit();
    void b_objeto_custoClick();
    void DBEdit5Exit();
    void SpeedButton1Click();
    void DBEdit2Exit();
    void DBEdit11Exit();
    void b_unidadeClick();
    void B_GravaClick() override;
    void B_NovoClick() override;
    void Grava() override;

    // Panels and derived values.
    void AtualizaPosicaoEstoque();
    void AtualizaCota();
    void AtualizaCotaVisivel();
    void AtualizaEnderecoAlmoxarifado();
    void AtualizaCustoMedio();

    // The warehouse rules as this window applies them.
    void verificaAlmoxarifado(double empresa, double material);
    QString ValidaAlmoxarifado(double material, double empresa, double almoxarifado);
    void verifica_conta_contabil(const Value &codigoEmpenho);

    // The show step; also run without showing the window when the record
    // window approves an item.
    void FormShow() override;

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    void monta();
    QWidget *montaPaineis(QWidget *pai);
    bool editando() const;
    bool inserindo() const;
    Field &campo(const QString &nome) const;
    Field &cabecalho(const QString &nome) const;
    QString atendida() const;
    bool permiteAlterar() const;
    double empresaSelecionada() const;
    double empresaRequisicao() const;
    void pesquisa2(TDBEdit *edit, const QStringList &sql, int resultado, int campoPadrao);
    void pesquisa1(TDBEdit *edit, const QStringList &sql, int resultado, bool palavras);
    void mostraRecusaDe(const std::optional<Recusa> &r);
    void habilita(QWidget *w, bool sim);
    void Solicita_Compra();
    void limpaMaterial(bool almoxarifadoTambem);

    void aplicaVinculo(std::optional<bool> editavel);

    TF_Requisicao_Novo_Detalhe *m_det;
    bool m_qtdHabilitada = true;
    bool m_saidaExecutada = false;
    double m_funcionarioMostrado = 0; // the employee entry's value when shown
    std::optional<bool> m_ocEditavel; // the account's binding: cost object editable or fixed
};

// The item window while it lives; null before and after.
extern QPointer<TF_Item_Requisicao_Novo2> F_Item_Requisicao_Novo2;
