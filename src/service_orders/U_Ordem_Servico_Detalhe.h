#pragma once
#include "C_DetailGrid2.h"
#include "Value.h"

#include <QMap>
#include <QSet>

class Query;
class UpdateSQL;
class TDBEdit;
class TDBDateEdit;
class TDBRadioGroup;
class TDBCheckBox;
class TDBMemo;
class TDBGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TF_Servico_Terceiro;

// Gives the order query of the list window what defines an order record:
//  - the insert, modify and delete statements of its update object, with the
//    check that nobody changed the row since it was read (ERecordChanged);
//    texts the list reads shortened are never written back shortened;
//  - the defaults of a new order (q->afterInsert = Q_Ordem_ServicoAfterInsert);
//  - the checks before it is stored (q->beforePost = Q_Ordem_ServicoBeforePost).
// `owner` is the list window: its company choice "DBLookupComboBox1" names the
// company of a new order, and its record window "F_Ordem_Servico_Detalhe", when on
// screen, makes the record checks run. Saves that must skip the checks (pre-closing,
// closing) swap q->beforePost out and back themselves.
void ConfiguraQueryOrdemServico(Query *q, UpdateSQL *u, QWidget *owner);

// The two events on their own.
void Q_Ordem_ServicoAfterInsert(Query &q, QWidget *owner);
void Q_Ordem_ServicoBeforePost(Query &q, QWidget *owner);

// The service order record window: edits the current row of the list window's
// order query (header controls), and lists what belongs to the order in tabs
// (bulletin hours, contractor services, observations, verification items,
// requisitions and returns, direct application, labour edited in place).
class TF_Ordem_Servico_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // parent: the list window that owns this window.
    explicit TF_Ordem_Servico_Detalhe(QWidget *parent);
    ~TF_Ordem_Servico_Detalhe() override;

    // Header, bound to the list window's current order.
    TDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8, *DBEdit9,
        *DBEdit10, *DBEdit11, *DBEdit12, *DBEdit13, *DBEdit14;
    TDBDateEdit *wwDBDateTimePicker1, *wwDBDateTimePicker2;
    TDBRadioGroup *DBRadioGroup1, *DBRadioGroup2, *DBRadioGroup3;
    TDBCheckBox *DBCheckBox1;
    // Search buttons (F3 in their field clicks them).
    QToolButton *btForne, *btObjeto_Industria, *btObjeto_Custo, *btTipo_Manutencao, *btRisco, *btSeguranca,
        *btProvidencia, *btPrioridade, *btProcedimento, *SpeedButton5, *b_responsavel, *b_responsavel2;
    // Register buttons.
    QToolButton *SpeedButton1, *SpeedButton3, *SpeedButton4, *SpeedButton6, *SpeedButton8, *SpeedButton10;

    // Tabs.
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7, *TabSheet8;
    TDBGrid *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4, *DBGrid5, *DBGrid6, *grdMaoObra;
    TDBMemo *DBMemo1;
    QToolButton *adiciona, *modifica, *exclui;
    QToolButton *b_adiciona, *b_modifica, *b_exclui;

    Query *Q_Item_Ordem_Servico, *Q_Servico_Terceiro, *Q_Observacao, *Q_Verificacao, *Q_ItemRequisicao,
        *Q_AplicacaoDireta, *Q_MaoObra, *Q_DescMaoObra;
    UpdateSQL *UPD_MaoObra;
    UpdateSQL *UPD_Servico_Terceiro;
    // The contractor service window, created and released with this one.
    TF_Servico_Terceiro *F_Servico_Terceiro;
    // The order's request and observation texts as stored (the list reads them shortened).
    Query *Q_Texto_Ordem_Servico;

    // Handlers.
    void B_GravaClick() override;
    void Grava() override;
    bool FormCloseQuery() override;
    void DBEdit3Exit();
    void DBEdit4Exit();
    void DBEdit5Exit();
    void DBEdit6Exit();
    void DBEdit7Exit();
    void DBEdit8Exit();
    void DBEdit9Exit();
    void DBEdit10Exit();
    void DBEdit11Exit();
    void DBEdit12Exit();
    void DBEdit13Exit();
    void DBEdit14Exit();
    void DBRadioGroup1Change();
    void DBRadioGroup2Change();
    void DBRadioGroup2Exit();
    void PageControl1Change();
    void CarregaMaoObra();
    void adicionaClick();
    void modificaClick();
    void excluiClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void grdMaoObraExit();

    // "HH:MM" text of a labour total or time of day.
    static QString HorasMinutos(const Value &tempo);
    // Hours-and-minutes number of the bulletin lists as shown: 1.3 -> "01:30".
    static QString HorasGetText(const Value &v);

protected:
    void FormShow() override;

private:
    void montaCabecalho(QWidget *area);
    void montaAbas(QWidget *area);
    bool editando() const;
    void pesquisa(TDBEdit *campo, const QStringList &sql, bool comoTexto, void (TF_Ordem_Servico_Detalhe::*saida)());
    void buscaCodigo(const QString &campoCodigo, const QString &tabela, const QString &chave,
                     const QString &campoDescricao, const QString &campoSequencial);
    void buscaNome(const QString &campoCodigo, const QString &campoNome);
    void padraoEquipamento(const QString &campoCodigo, const QString &alias, const QString &tabela,
                           const QString &juncao, void (TF_Ordem_Servico_Detalhe::*saida)());
    void abreListas();
    void visibilidadeTerceiros();
    void gravaOrdemAntesDeSubRegistro(bool defineChave);
    void carregaTextos();
    void copiaTexto(const QString &campo);
    void gravaMaoObra();
    Value chaveOrdem() const;
    QSet<QString> m_textoAlterado; // texts the user changed in this window since it was shown or saved
    QWidget *m_cabecalho = nullptr; // the header with the order's own data-bound edits
    QMap<QString, Value> m_textoLido; // the whole texts as stored when shown or last saved
    void verificaTextos();
    void escreveCelulaMaoObra();
    bool maoObraDigitada() const;
};
