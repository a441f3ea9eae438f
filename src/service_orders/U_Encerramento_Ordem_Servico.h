#pragma once
#include "C_Global_Form.h"
#include "Value.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class Query;
class UpdateSQL;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TF_EncerramentoOrdemServicoAnalise;
class TF_EncerramentoOrdemServicoTransferenciaAtivo;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QTabWidget;
class QToolButton;

// Closing of a service order, or cancelling the closing of a closed one. The
// window edits the current row of the order list's query (MainTable, set by the
// caller): the stop times, the observations and, with B_OK, the closing date and
// user. That row is stored at once by B_OK without the record checks, never over
// another user's newer change; "&Sair" discards what was changed in it. The
// failure analysis and asset transfer rows of the order are listed here and
// stored one by one through their own small record windows.
class TF_Encerramento_Ordem_Servico : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Encerramento_Ordem_Servico(QWidget *parent = nullptr);
    ~TF_Encerramento_Ordem_Servico() override;

    // The order list's query; the window closes its current row.
    Query *MainTable = nullptr;

    QToolButton *B_OK, *B_Sair;
    QFrame *pnlTopo, *pnlBaixo;
    QGroupBox *grpInterrupcaoSetor; // "Interrupção Setor"
    TDBEdit *edtNumeroOrdemServico, *edtDescricaoOrdemServico; // shown only
    TDBEdit *edtParadaTotal, *edtParadaParcial;                // "HH:MM"
    QDateTimeEdit *deDataEncerramento;                         // not bound to the row
    TDBMemo *mmObservacao;

    QTabWidget *pgcEncerramento;
    QWidget *tsTransferenciaAtivo, *tsAnaliseFalha;
    QFrame *pnlBotoes, *pnlBotoesFalha;
    TDBGrid *grdPrincipal, *cxGridDBAnaliseFalha;
    QToolButton *adiciona, *modifica, *exclui;
    QToolButton *btnAddAnaliseFalha, *btnModificaAnaliseFalha, *btnExcluiAnaliseFalha;

    Query *Q_TransferenciaAtivo, *Q_AnaliseFalha;
    UpdateSQL *uptTransferenciaAtivo, *updAnaliseFalha;
    // The order's observations as stored: the list reads them shortened.
    Query *Q_Observacao;

    TF_EncerramentoOrdemServicoTransferenciaAtivo *F_EncerramentoOrdemServicoTransferenciaAtivo;
    TF_EncerramentoOrdemServicoAnalise *F_EncerramentoOrdemServicoAnalise;

    // Handlers.
    void B_OKClick();
    void B_SairClick() override;
    void edtParadaTotalExit();
    void edtParadaParcialExit();
    void adicionaClick();
    void modificaClick();
    void excluiClick();
    void grdPrincipalDBBandedTableView1DblClick();
    void btnAddAnaliseFalhaClick();
    void btnModificaAnaliseFalhaClick();
    void btnExcluiAnaliseFalhaClick();
    void cxGridDBAnaliseFalhaDblClick();
    void Q_AnaliseFalhaAfterInsert(Query &q);
    void Q_TransferenciaAtivoAfterInsert(Query &q);
    void Q_AnaliseFalhaBeforePost(Query &q);
    void Q_TransferenciaAtivoBeforePost(Query &q);

    // A stop time as typed, its blanks read as zeros ("_1:3_" -> "01:30").
    static QString CompletaHora(const QString &texto);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void montaCabecalho();
    void montaAbas();
    void ligaControles();
    void carregaObservacao();
    void copiaObservacao();
    void abreListas();
    void converteParada(TDBEdit *edit, const QString &campoHoras);
    // Posts the order row with its record checks switched off and stores it at
    // once; on failure the row stays in editing with the user's values.
    void gravaOrdem();
    // Sets the fields B_OK is about (closing date, user, situation) and stores the
    // row; when that fails they get their earlier values back.
    void gravaComo(const QList<QPair<QString, Value>> &valores);
    void descartaAlteracoes();
    bool m_observacaoAlterada = false;
    Value m_observacaoLida; // the whole observation as stored when shown or last saved
    QSet<QWidget *> m_horaDigitada; // stop-time edits typed into since they were last left
};
