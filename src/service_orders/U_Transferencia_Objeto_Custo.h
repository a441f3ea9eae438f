#pragma once
#include "C_Global_Form.h"
#include "Value.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <functional>

class Query;
class QAbstractButton;
class QLabel;
class QGroupBox;
class QToolButton;
class TNumEdit;

// A plain code edit of a window that is not bound to a query: its exit handler
// runs when the focus moves on to another control (not when the window is only
// deactivated), and an exit handler that throws keeps the focus in the edit.
class TEditCodigo : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditCodigo(QWidget *parent = nullptr, const QString &name = {});

    std::function<void(QWidget *sender)> OnExit;

protected:
    void focusOutEvent(QFocusEvent *e) override;
};

// F3 in `edit` clicks `button` (the edit's search button).
void LigaPesquisaF3(QWidget *edit, QAbstractButton *button);

// The equipment exchange of a pre-closing: the order's equipment (A) leaves its
// place for a replacement (B). A goes to the cost object typed in the current
// half and takes B's parent and B's former sub-equipment; B takes A's cost
// object, A's parent and A's former sub-equipment. The recommendations of each
// are updated, or inserted when the equipment has none. All of it in one
// transaction. The order row itself is not touched: the caller pre-closes it.
class TF_Transferencia_Objeto_Custo : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Transferencia_Objeto_Custo(QWidget *parent = nullptr);

    // Set by the caller before showing: the order being pre-closed.
    double xSequencial_Ordem_Servico = 0;
    // True once the transfer was stored; false when cancelled or closed.
    bool OK = false;

    QToolButton *SpeedButton1; // "&Sair": transfers (after confirmation) and closes
    QToolButton *SpeedButton2; // "&Cancela"

    // " Atual ": the order's equipment.
    TEditCodigo *ed_Atual_Equipamento_Atual, *ed_Atual_Objeto_Custo_Atual, *ed_Atual_Objeto_Custo_Novo;
    QToolButton *bt_Atual_Objeto_Custo_Novo;
    QLabel *lb_Atual_Equipamento_Atual, *lb_Atual_Objeto_Custo_Atual, *lb_Atual_Objeto_Custo_Novo;
    // " Novo ": the replacement.
    TEditCodigo *ed_Novo_Equipamento_Novo, *ed_Novo_Objeto_Custo_Atual, *ed_Novo_Objeto_Custo_Novo;
    QToolButton *bt_Novo_Equipamento_Novo;
    QLabel *lb_Novo_Equipamento_Novo, *lb_Novo_Objeto_Custo_Atual, *lb_Novo_Objeto_Custo_Novo;
    // " Recomendações " of each half: numeric codes, 0 for none.
    TNumEdit *ed_Atual_Seguranca, *ed_Atual_Providencia, *ed_Atual_Prioridade, *ed_Atual_Risco;
    TNumEdit *ed_Novo_Seguranca, *ed_Novo_Providencia, *ed_Novo_Prioridade, *ed_Novo_Risco;
    QToolButton *bt_Atual_Seguranca, *bt_Atual_Providencia, *bt_Atual_Prioridade, *bt_Atual_Risco;
    QToolButton *bt_Novo_Seguranca, *bt_Novo_Providencia, *bt_Novo_Prioridade, *bt_Novo_Risco;
    QLabel *lb_Atual_Seguranca, *lb_Atual_Providencia, *lb_Atual_Prioridade, *lb_Atual_Risco;
    QLabel *lb_Novo_Seguranca, *lb_Novo_Providencia, *lb_Novo_Prioridade, *lb_Novo_Risco;

    // Handlers.
    void ed_Atual_Objeto_Custo_NovoExit();
    void bt_Atual_Objeto_Custo_NovoClick();
    void ed_Novo_Equipamento_NovoExit();
    void bt_Novo_Equipamento_NovoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

    // One recommendation code of a half: its register and controls.
    struct Recomendacao {
        QString tabela, colunaCodigo;
        TNumEdit *edit;
        QToolButton *botao;
        QLabel *rotulo;
    };
    // The four of a half, in the order EPI's, action, priority, risk.
    QList<Recomendacao> recomendacoesAtual() const;
    QList<Recomendacao> recomendacoesNovo() const;
    void RecomendacaoExit(const Recomendacao &r);
    void RecomendacaoClick(const Recomendacao &r);

protected:
    void FormShow() override;

private:
    QGroupBox *montaMetade(const QString &nome, const QString &titulo, bool atual);
    void carregaAtual();
    // Fills a half's recommendations from a row of the load query (zero and empty without one).
    void carregaRecomendacoes(const QList<Recomendacao> &r, const Query *q);
    Value pesquisa(QWidget *campo, const QStringList &sql, const std::function<void(Query &)> &parametros = {});
    QList<Recomendacao> m_atual, m_novo;
};
