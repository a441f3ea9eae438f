/*
 * Closes a service order or cancels its closing, and keeps its asset transfer and failure analysis
 * rows. FormShow() puts the caller's MainTable into editing, binds the header, loads the full
 * observation and opens both lists for the order. B_OKClick() picks closing or cancelling and
 * passes the values to gravaComo(), which sets them, calls gravaOrdem() for the transaction and
 * puts them back if it fails. The list rows are edited in two small windows and don't wait for
 * B_OK. Leaving the window drops whatever of the order was not stored.
 */
#include "U_Encerramento_Ordem_Servico.h"

#include "ComponentesTela.h"
#include "DBGrid.h"
#include "DataLink.h"
#include "Dialogs.h"
#include "DireitosUsuario.h"
#include "Errors.h"
#include "FocusKeeper.h"
#include "Guard.h"
#include "PostaSemVerificacao.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "ToolStrip.h"
#include "U_EncerramentoOrdemServicoAnalise.h"
#include "U_EncerramentoOrdemServicoTransferenciaAtivo.h"
#include "UpdateApplier.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using ComponentesTela::botao;
using ComponentesTela::consulta;
using ComponentesTela::grade;

// Captions over groups of grid columns, following the columns' widths.
class Bandas : public QWidget {
public:
    // Lays out a spacer and one label per band, each with its count of columns. The header's
    // signals call ajusta() again when a column is resized or the geometry changes; the direct
    // call at the end sets the first widths.
    Bandas(TDBGrid *grade, const QList<QPair<QString, int>> &bandas, QWidget *pai) : QWidget(pai), m_grade(grade)
    {
        auto *linha = new QHBoxLayout(this);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);
        m_margem = new QWidget(this);
        linha->addWidget(m_margem);
        for (const auto &[titulo, colunas] : bandas) {
            auto *l = new QLabel(titulo, this);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameShape(QFrame::Box);
            linha->addWidget(l);
            m_bandas << qMakePair(l, colunas);
        }
        linha->addStretch(1);
        QHeaderView *h = grade->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] { ajusta(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { ajusta(); });
        ajusta();
    }

private:
    // Columns are used up from left to right, since coluna runs on across the bands. With counts 2
    // and 2 the first caption gets the widths of sections 0 and 1, the second those of 2 and 3.
    // The counts must therefore follow the grid's column order and not add up to more columns than
    // it has.
    void ajusta()
    {
        const int vertical = m_grade->verticalHeader()->isVisible() ? m_grade->verticalHeader()->width() : 0;
        // The spacer is as wide as the row header, if visible, plus the grid's frame, so the first
        // caption begins where the first column does.
        m_margem->setFixedWidth(vertical + m_grade->frameWidth());
        int coluna = 0;
        for (const auto &[rotulo, colunas] : std::as_const(m_bandas)) {
            int largura = 0;
            for (int i = 0; i < colunas; ++i, ++coluna)
                largura += m_grade->horizontalHeader()->sectionSize(coluna);
            // Keeps a label at least one pixel wide when all its columns have width 0.
            rotulo->setFixedWidth(qMax(largura, 1));
        }
    }
    TDBGrid *m_grade;
    QWidget *m_margem;
    QList<QPair<QLabel *, int>> m_bandas;
};

// A stop-time edit: the mask's blanks stay in the text written into the field
// (a plain edit drops them, so _2:15 would read back as 2_:15), and the exit
// handler reads them as zeros.
class TDBEditHora : public TDBEdit {
public:
    using TDBEdit::TDBEdit;

protected:
    void writeValue() override { dataLink()->writeText(displayText()); }
};

// The order's key in the closing window's row.
Value chaveOrdem(const Query *q)
{
    // Without an open query the key is a null Value, so callers need no check of their own before
    // passing it as a parameter.
    return q && q->active() ? q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value() : Value();
}

// Common ending of the checks before posting. It never returns normally: after the message and the
// optional focus it throws Abort, so the post does not go on and no later check runs.
void recusa(QWidget *pai, QWidget *campo, const QString &texto)
{
    Dialogs::error(pai, texto);
    if (campo)
        campo->setFocus();
    throw Abort();
}

// Treats a zero code like a missing one. Null, blanks and " 0 " are empty, while "10" is not; the
// comparison is made on the text, after trimming.
bool vazio(const Field &f)
{
    return f.isNull() || f.asString().trimmed().isEmpty() || f.asString().trimmed() == QLatin1String("0");
}

} // namespace

// ---- creation -------------------------------------------------------------------------

TF_Encerramento_Ordem_Servico::TF_Encerramento_Ordem_Servico(QWidget *parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Encerramento_Ordem_Servico"));
    setWindowTitle(QStringLiteral("Encerramento Ordem Serviço"));
    setEnterRule({.active = true, .gridColumn = true, .memoKeeps = true});

    // Created without a caption, because FormShow() sets it according to whether the order is
    // closed.
    B_OK = toolStrip().addButton(QStringLiteral("B_OK"), QString(), QStringLiteral("Encerrar / Cancelar Encerramento"));
    B_Sair = toolStrip().addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    toolStrip().setLastButton(B_Sair);
    Guard::connect(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
    Guard::connect(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    // Selecting from DUAL with an outer join yields one row even when no order matches the key.
    // The memo thus has a row to edit, with a null text in that case.
    Q_Observacao = consulta(this, QStringLiteral("Q_Observacao"), {
        QStringLiteral("SELECT OS.OBSERVACAO"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.ORDEM_SERVICO OS ON OS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
    });

    // The descriptions and TAG codes come from the two equipment joins and serve for display and
    // typing. The statements below write only columns of TRANSFERENCIA_ATIVO, so changing a joined
    // field alone stores nothing; the two equipment keys have to be set.
    Q_TransferenciaAtivo = consulta(this, QStringLiteral("Q_TransferenciaAtivo"), {
        QStringLiteral("SELECT T.*,"),
        QStringLiteral("       EQ_R.DESCRICAO DESCRICAO_RETIRADA,"),
        QStringLiteral("       EQ_INST.DESCRICAO DESCRICAO_INSTALADO,"),
        QStringLiteral("       SUBSTR(EQ_R.NUMERO_TAG,1,20) CODIGO_OBJETO_RETIRADA,"),
        QStringLiteral("       SUBSTR(EQ_INST.NUMERO_TAG,1,20) CODIGO_OBJETO_INSTALADO"),
        QStringLiteral("  FROM VEXOR_MAN.TRANSFERENCIA_ATIVO T"),
        QStringLiteral("  JOIN VEXOR_MAN.OBJETO_INDUSTRIA EQ_R ON EQ_R.SEQUENCIAL_OBJETO_INDUSTRIA = T.CODIGO_EQUIPAMENTO_RET"),
        QStringLiteral("  JOIN VEXOR_MAN.OBJETO_INDUSTRIA EQ_INST ON EQ_INST.SEQUENCIAL_OBJETO_INDUSTRIA = T.CODIGO_EQUIPAMENTO_INST"),
        QStringLiteral(" WHERE T.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY T.ID_TRANSFERENCIA_ATIVO"),
    });
    uptTransferenciaAtivo = new UpdateSQL(this);
    uptTransferenciaAtivo->setObjectName(QStringLiteral("uptTransferenciaAtivo"));
    uptTransferenciaAtivo->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.TRANSFERENCIA_ATIVO"),
        QStringLiteral("  (ID_TRANSFERENCIA_ATIVO, CODIGO_EQUIPAMENTO_RET, CODIGO_EQUIPAMENTO_INST, SEQUENCIAL_ORDEM_SERVICO,"),
        QStringLiteral("   OBSERVACAO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ID_TRANSFERENCIA_ATIVO, :CODIGO_EQUIPAMENTO_RET, :CODIGO_EQUIPAMENTO_INST, :SEQUENCIAL_ORDEM_SERVICO,"),
        QStringLiteral("   :OBSERVACAO)"),
    };
    // The row is located by OLD_ID_TRANSFERENCIA_ATIVO while SET writes the current fields, the
    // key among them.
    uptTransferenciaAtivo->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.TRANSFERENCIA_ATIVO SET"),
        QStringLiteral("  ID_TRANSFERENCIA_ATIVO = :ID_TRANSFERENCIA_ATIVO,"),
        QStringLiteral("  CODIGO_EQUIPAMENTO_RET = :CODIGO_EQUIPAMENTO_RET,"),
        QStringLiteral("  CODIGO_EQUIPAMENTO_INST = :CODIGO_EQUIPAMENTO_INST,"),
        QStringLiteral("  SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO,"),
        QStringLiteral("  OBSERVACAO = :OBSERVACAO"),
        QStringLiteral("WHERE ID_TRANSFERENCIA_ATIVO = :OLD_ID_TRANSFERENCIA_ATIVO"),
    };
    uptTransferenciaAtivo->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.TRANSFERENCIA_ATIVO"),
        QStringLiteral("WHERE ID_TRANSFERENCIA_ATIVO = :OLD_ID_TRANSFERENCIA_ATIVO"),
    };
    Q_TransferenciaAtivo->setUpdateObject(uptTransferenciaAtivo);
    // afterInsert fills the keys the user never sees, and beforePost refuses a row without both
    // equipments.
    Q_TransferenciaAtivo->afterInsert = [this](Query &q) { Q_TransferenciaAtivoAfterInsert(q); };
    Q_TransferenciaAtivo->beforePost = [this](Query &q) { Q_TransferenciaAtivoBeforePost(q); };

    // As with the transfers, the three descriptions are joined in for display, and only the codes,
    // the row's key and the order's key are written back.
    Q_AnaliseFalha = consulta(this, QStringLiteral("Q_AnaliseFalha"), {
        QStringLiteral("SELECT T.*,"),
        QStringLiteral("       F.DESCRICAO DESCRICAO_FALHAS,"),
        QStringLiteral("       LF.DESCRICAO DESCRICAO_LOCAL,"),
        QStringLiteral("       CF.DESCRICAO DESCRICAO_CAUSA"),
        QStringLiteral("  FROM VEXOR_MAN.ANALISE_FALHA T"),
        QStringLiteral("  JOIN VEXOR_MAN.FALHAS F ON F.ID_FALHAS = T.ID_FALHAS"),
        QStringLiteral("  JOIN VEXOR_MAN.CAUSA_FALHAS CF ON CF.ID_CAUSA_FALHAS = T.ID_CAUSA_FALHAS"),
        QStringLiteral("  JOIN VEXOR_MAN.LOCAL_FALHAS LF ON LF.ID_LOCAL_FALHAS = T.ID_LOCAL_FALHAS"),
        QStringLiteral(" WHERE T.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY T.ID_ANALISE_FALHA"),
    });
    updAnaliseFalha = new UpdateSQL(this);
    updAnaliseFalha->setObjectName(QStringLiteral("updAnaliseFalha"));
    updAnaliseFalha->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.ANALISE_FALHA"),
        QStringLiteral("  (ID_ANALISE_FALHA, ID_FALHAS, ID_LOCAL_FALHAS, ID_CAUSA_FALHAS, SEQUENCIAL_ORDEM_SERVICO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ID_ANALISE_FALHA, :ID_FALHAS, :ID_LOCAL_FALHAS, :ID_CAUSA_FALHAS, :SEQUENCIAL_ORDEM_SERVICO)"),
    };
    updAnaliseFalha->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.ANALISE_FALHA SET"),
        QStringLiteral("  ID_ANALISE_FALHA = :ID_ANALISE_FALHA,"),
        QStringLiteral("  ID_FALHAS = :ID_FALHAS,"),
        QStringLiteral("  ID_LOCAL_FALHAS = :ID_LOCAL_FALHAS,"),
        QStringLiteral("  ID_CAUSA_FALHAS = :ID_CAUSA_FALHAS,"),
        QStringLiteral("  SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral("WHERE ID_ANALISE_FALHA = :OLD_ID_ANALISE_FALHA"),
    };
    updAnaliseFalha->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.ANALISE_FALHA"),
        QStringLiteral("WHERE ID_ANALISE_FALHA = :OLD_ID_ANALISE_FALHA"),
    };
    Q_AnaliseFalha->setUpdateObject(updAnaliseFalha);
    Q_AnaliseFalha->afterInsert = [this](Query &q) { Q_AnaliseFalhaAfterInsert(q); };
    Q_AnaliseFalha->beforePost = [this](Query &q) { Q_AnaliseFalhaBeforePost(q); };

    // The queries must exist before this point, because montaAbas() binds the grids and the memo
    // to them and the two small windows receive them as well. The BeforePost handlers use the
    // small windows, so these have to be created before a row can be posted.
    montaCabecalho();
    montaAbas();

    // FormCreate: the two small windows live as long as this one.
    F_EncerramentoOrdemServicoTransferenciaAtivo = new TF_EncerramentoOrdemServicoTransferenciaAtivo(this, Q_TransferenciaAtivo);
    F_EncerramentoOrdemServicoAnalise = new TF_EncerramentoOrdemServicoAnalise(this, Q_AnaliseFalha);
}

// FormDestroy: the small windows are children of this one and go with it.
TF_Encerramento_Ordem_Servico::~TF_Encerramento_Ordem_Servico() = default;

// Builds the header without binding its fields: the edits get their data source in
// ligaControles(), when the window is shown with a MainTable.
void TF_Encerramento_Ordem_Servico::montaCabecalho()
{
    pnlTopo = new QFrame(clientArea());
    pnlTopo->setObjectName(QStringLiteral("pnlTopo"));
    auto *topo = new QGridLayout(pnlTopo);
    topo->addWidget(new QLabel(QStringLiteral("Ordem Serviço"), pnlTopo), 0, 0);
    edtNumeroOrdemServico = new TDBEdit(pnlTopo, QStringLiteral("edtNumeroOrdemServico"));
    // The number is for reading only, so it is kept out of the tab order, as is the description
    // below.
    edtNumeroOrdemServico->setFocusPolicy(Qt::NoFocus);
    edtNumeroOrdemServico->setMinimumWidth(100); // the whole zero-padded number
    topo->addWidget(edtNumeroOrdemServico, 0, 1);
    edtDescricaoOrdemServico = new TDBEdit(pnlTopo, QStringLiteral("edtDescricaoOrdemServico"));
    edtDescricaoOrdemServico->setFocusPolicy(Qt::NoFocus);
    edtDescricaoOrdemServico->setMinimumWidth(360);
    topo->addWidget(edtDescricaoOrdemServico, 0, 2);

    grpInterrupcaoSetor = new QGroupBox(QStringLiteral("Interrupção Setor"), pnlTopo);
    grpInterrupcaoSetor->setObjectName(QStringLiteral("grpInterrupcaoSetor"));
    auto *parada = new QHBoxLayout(grpInterrupcaoSetor);
    // Makes both stop-time edits alike, so they share one mask and one way of writing their text.
    auto hora = [&](const QString &legenda, const QString &nome) {
        parada->addWidget(new QLabel(legenda, grpInterrupcaoSetor));
        auto *e = new TDBEditHora(grpInterrupcaoSetor, nome);
        // "!90:00;1;_": the hours' first digit may stay blank, the rest are digits; the
        // separator is part of the text.
        e->setEditMask(QStringLiteral("09:99;_"));
        e->setMaximumWidth(70);
        parada->addWidget(e);
        return e;
    };
    edtParadaTotal = hora(QStringLiteral("Total"), QStringLiteral("edtParadaTotal"));
    edtParadaParcial = hora(QStringLiteral("Parcial"), QStringLiteral("edtParadaParcial"));
    parada->addStretch(1);
    topo->addWidget(grpInterrupcaoSetor, 1, 0, 1, 3);
    clientLayout()->addWidget(pnlTopo);

    edtParadaTotal->OnExit = [this](QWidget *) { edtParadaTotalExit(); };
    edtParadaParcial->OnExit = [this](QWidget *) { edtParadaParcialExit(); };
    // Marks the edit as changed. converteParada() takes the mark away on exit, so each change is
    // converted once and an untouched time is left as stored.
    for (TDBEdit *e : {edtParadaTotal, edtParadaParcial})
        e->OnChange = [this](QWidget *w) { m_horaDigitada.insert(w); };
}

void TF_Encerramento_Ordem_Servico::montaAbas()
{
    pgcEncerramento = new QTabWidget(clientArea());
    pgcEncerramento->setObjectName(QStringLiteral("pgcEncerramento"));

    // Adds a page with its button frame on top and hands the frame back through botoes. Captions
    // and grid are added later to the same vertical layout, so the order of those calls is their
    // order on the screen.
    auto aba = [this](const QString &nome, const QString &titulo, QFrame *&botoes, const QString &nomeBotoes) {
        auto *pagina = new QWidget(pgcEncerramento);
        pagina->setObjectName(nome);
        pgcEncerramento->addTab(pagina, titulo);
        auto *l = new QVBoxLayout(pagina);
        l->setContentsMargins(2, 2, 2, 2);
        botoes = new QFrame(pagina);
        botoes->setObjectName(nomeBotoes);
        new QHBoxLayout(botoes);
        botoes->layout()->setContentsMargins(0, 0, 0, 0);
        l->addWidget(botoes);
        return pagina;
    };

    tsTransferenciaAtivo = aba(QStringLiteral("tsTransferenciaAtivo"), QStringLiteral("Transferência Ativo"), pnlBotoes,
                               QStringLiteral("pnlBotoes"));
    adiciona = botao(pnlBotoes, QStringLiteral("adiciona"), QStringLiteral("&Adiciona"));
    modifica = botao(pnlBotoes, QStringLiteral("modifica"), QStringLiteral("&Modifica"));
    exclui = botao(pnlBotoes, QStringLiteral("exclui"), QStringLiteral("&Exclui"));
    for (QToolButton *b : {adiciona, modifica, exclui})
        pnlBotoes->layout()->addWidget(b);
    static_cast<QHBoxLayout *>(pnlBotoes->layout())->addStretch(1);
    grdPrincipal = grade(tsTransferenciaAtivo, QStringLiteral("grdPrincipal"), Q_TransferenciaAtivo,
                         {{QStringLiteral("CODIGO_EQUIPAMENTO_RET"), QStringLiteral("Código")},
                          {QStringLiteral("DESCRICAO_RETIRADA"), QStringLiteral("Descrição")},
                          {QStringLiteral("CODIGO_EQUIPAMENTO_INST"), QStringLiteral("Código")},
                          {QStringLiteral("DESCRICAO_INSTALADO"), QStringLiteral("Descrição")}});
    // The grid is created first because Bandas reads its header, but the captions enter the layout
    // first in order to stand above it. Two bands of 2 cover the four columns; adding or removing
    // a column means changing these counts too.
    tsTransferenciaAtivo->layout()->addWidget(new Bandas(grdPrincipal,
                                                         {{QStringLiteral("Equipamento Retirado"), 2},
                                                          {QStringLiteral("Equipamento Instalado"), 2}},
                                                         tsTransferenciaAtivo));
    tsTransferenciaAtivo->layout()->addWidget(grdPrincipal);

    tsAnaliseFalha = aba(QStringLiteral("tsAnaliseFalha"), QStringLiteral("Análise Falha"), pnlBotoesFalha,
                         QStringLiteral("pnlBotoesFalha"));
    btnAddAnaliseFalha = botao(pnlBotoesFalha, QStringLiteral("btnAddAnaliseFalha"), QStringLiteral("&Adiciona"));
    btnModificaAnaliseFalha = botao(pnlBotoesFalha, QStringLiteral("btnModificaAnaliseFalha"), QStringLiteral("&Modifica"));
    btnExcluiAnaliseFalha = botao(pnlBotoesFalha, QStringLiteral("btnExcluiAnaliseFalha"), QStringLiteral("&Exclui"));
    for (QToolButton *b : {btnAddAnaliseFalha, btnModificaAnaliseFalha, btnExcluiAnaliseFalha})
        pnlBotoesFalha->layout()->addWidget(b);
    static_cast<QHBoxLayout *>(pnlBotoesFalha->layout())->addStretch(1);
    cxGridDBAnaliseFalha = grade(tsAnaliseFalha, QStringLiteral("cxGridDBAnaliseFalha"), Q_AnaliseFalha,
                                 {{QStringLiteral("ID_FALHAS"), QStringLiteral("Código")},
                                  {QStringLiteral("DESCRICAO_FALHAS"), QStringLiteral("Descrição")},
                                  {QStringLiteral("ID_LOCAL_FALHAS"), QStringLiteral("Código")},
                                  {QStringLiteral("DESCRICAO_LOCAL"), QStringLiteral("Descrição")},
                                  {QStringLiteral("ID_CAUSA_FALHAS"), QStringLiteral("Código")},
                                  {QStringLiteral("DESCRICAO_CAUSA"), QStringLiteral("Descrição")}});
    // Three bands of 2 cover the six columns, a code and a description for each register.
    tsAnaliseFalha->layout()->addWidget(new Bandas(cxGridDBAnaliseFalha,
                                                   {{QStringLiteral("Falha"), 2},
                                                    {QStringLiteral("Local Falha"), 2},
                                                    {QStringLiteral("Causa Falha"), 2}},
                                                   tsAnaliseFalha));
    tsAnaliseFalha->layout()->addWidget(cxGridDBAnaliseFalha);
    clientLayout()->addWidget(pgcEncerramento, 1);

    pnlBaixo = new QFrame(clientArea());
    pnlBaixo->setObjectName(QStringLiteral("pnlBaixo"));
    auto *baixo = new QGridLayout(pnlBaixo);
    baixo->addWidget(new QLabel(QStringLiteral("Encerramento"), pnlBaixo), 0, 0);
    // Not bound to a field. FormShow() fills it, and its value reaches the order only when
    // B_OKClick() closes it.
    deDataEncerramento = new QDateTimeEdit(pnlBaixo);
    deDataEncerramento->setObjectName(QStringLiteral("deDataEncerramento"));
    deDataEncerramento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    deDataEncerramento->setCalendarPopup(true);
    DigitaSobreDataSelecionada(deDataEncerramento);
    baixo->addWidget(deDataEncerramento, 0, 1, Qt::AlignLeft);
    baixo->addWidget(new QLabel(QStringLiteral("Observações"), pnlBaixo), 1, 0, Qt::AlignTop);
    mmObservacao = new TDBMemo(pnlBaixo, QStringLiteral("mmObservacao"));
    mmObservacao->setMaxLength(2000);
    // Bound to its own query and not to MainTable, whose row does not carry the whole text. What
    // is typed is copied to the order by copiaObservacao().
    mmObservacao->setDataSource(Q_Observacao, QStringLiteral("OBSERVACAO"));
    baixo->addWidget(mmObservacao, 1, 1);
    clientLayout()->addWidget(pnlBaixo);

    Guard::connect(adiciona, &QToolButton::clicked, this, [this](bool) { adicionaClick(); });
    Guard::connect(modifica, &QToolButton::clicked, this, [this](bool) { modificaClick(); });
    Guard::connect(exclui, &QToolButton::clicked, this, [this](bool) { excluiClick(); });
    // A double click on a row does the same as its Modifica button, here and in the other grid.
    Guard::connect(grdPrincipal, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &) { grdPrincipalDBBandedTableView1DblClick(); });
    Guard::connect(btnAddAnaliseFalha, &QToolButton::clicked, this, [this](bool) { btnAddAnaliseFalhaClick(); });
    Guard::connect(btnModificaAnaliseFalha, &QToolButton::clicked, this, [this](bool) { btnModificaAnaliseFalhaClick(); });
    Guard::connect(btnExcluiAnaliseFalha, &QToolButton::clicked, this, [this](bool) { btnExcluiAnaliseFalhaClick(); });
    Guard::connect(cxGridDBAnaliseFalha, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &) { cxGridDBAnaliseFalhaDblClick(); });
}

// ---- showing ----------------------------------------------------------------------------

void TF_Encerramento_Ordem_Servico::ligaControles()
{
    // Runs at each showing. An edit already bound to the present MainTable is left alone; a
    // different MainTable gets all four bound again.
    const QList<QPair<TDBEdit *, QString>> campos = {
        {edtNumeroOrdemServico, QStringLiteral("NUMERO_ORDEM_SERVICO")},
        {edtDescricaoOrdemServico, QStringLiteral("DESCRICAO_ORDEM_SERVICO")},
        {edtParadaTotal, QStringLiteral("DESC_HORARIO_PARADA_TOTAL")},
        {edtParadaParcial, QStringLiteral("DESC_HORARIO_PARADA_PARCIAL")},
    };
    for (const auto &[e, campo] : campos)
        if (e->dataSet() != MainTable)
            e->setDataSource(MainTable, campo);
}

void TF_Encerramento_Ordem_Servico::FormShow()
{
    // A mark left from an earlier showing would make the first exit convert a time that was not
    // typed in this one.
    m_horaDigitada.clear();
    ligaControles();
    // The order stays in editing while the window is open, because the stop times and the
    // observation are written straight into its row. MainTable must already be set and stand on
    // the order.
    if (!MainTable->isEditing())
        MainTable->edit();
    // Decides the caption, the date shown and which controls are enabled. B_OKClick() goes by
    // DATA_ENCERRAMENTO instead; closing an order writes both fields together.
    const bool encerrada = MainTable->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("E");
    if (encerrada) {
        B_OK->setText(QStringLiteral("Cancela &Encerramento"));
        deDataEncerramento->setDateTime(MainTable->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).asDateTime());
    } else {
        B_OK->setText(QStringLiteral("&Encerra Ordem Serviço"));
        // The milliseconds are cut off, as the edit shows whole seconds: 14:05:09.730 becomes
        // 14:05:09.000.
        QDateTime agora = QDateTime::currentDateTime();
        agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
        deDataEncerramento->setDateTime(agora);
    }
    // A closed order is locked panel by panel. The grids and the tool strip lie outside these
    // panels, so its rows can still be seen and B_OK can still cancel the closing.
    for (QWidget *painel : {static_cast<QWidget *>(pnlTopo), static_cast<QWidget *>(pnlBaixo),
                            static_cast<QWidget *>(pnlBotoes), static_cast<QWidget *>(pnlBotoesFalha),
                            static_cast<QWidget *>(grpInterrupcaoSetor)})
        HabilitaControles(painel, !encerrada);
    // The order's number and request are shown, never typed here.
    edtNumeroOrdemServico->setReadOnlyFlag(true);
    edtDescricaoOrdemServico->setReadOnlyFlag(true);
    if (!encerrada) {
        // New and deleted rows follow the user's rights, as a list window's buttons do.
        const DireitosUsuario direitos = DireitosUsuario::le();
        // Applied after the loop above, which would otherwise undo it. For a closed order this is
        // skipped, so a user's rights don't bring the buttons back.
        adiciona->setEnabled(!direitos.NO_Insert);
        btnAddAnaliseFalha->setEnabled(!direitos.NO_Insert);
        exclui->setEnabled(!direitos.NO_Delete);
        btnExcluiAnaliseFalha->setEnabled(!direitos.NO_Delete);
    }
    // Both loads take the order's key from MainTable, so the observation and the lists belong to
    // the row it stands on now.
    carregaObservacao();
    abreListas();
    // Only an open order gets the focus here, since the stop times are disabled for a closed one.
    if (!encerrada)
        edtParadaTotal->setFocus(Qt::OtherFocusReason);
}

// Reads the whole observation again at each showing and starts with no change noted, so an order
// whose text is not touched is saved without checking or rewriting it.
void TF_Encerramento_Ordem_Servico::carregaObservacao()
{
    m_observacaoAlterada = false;
    Q_Observacao->close();
    Q_Observacao->paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem(MainTable));
    Q_Observacao->open();
    // Kept as read from the database. gravaOrdem() compares it with the stored text before
    // overwriting, which is how a change made meanwhile by someone else is noticed.
    m_observacaoLida = Q_Observacao->fieldByName(QStringLiteral("OBSERVACAO")).value();
    // Attached after open(), once the text has been read, so that what follows is the user's
    // typing.
    Q_Observacao->fieldByName(QStringLiteral("OBSERVACAO")).onChange = [this](Field &) { copiaObservacao(); };
    // Put into editing so that the memo accepts text. This query is not posted here; gravaOrdem()
    // takes its field and writes it with a statement of its own.
    Q_Observacao->edit();
}

// Passes each change of the memo on to the order's row and notes that the text has to be stored.
// When the order is not in editing, neither happens.
void TF_Encerramento_Ordem_Servico::copiaObservacao()
{
    if (!MainTable || !MainTable->isEditing())
        return;
    m_observacaoAlterada = true;
    MainTable->fieldByName(QStringLiteral("OBSERVACAO"))
        .setValue(Q_Observacao->fieldByName(QStringLiteral("OBSERVACAO")).value());
}

// Closes each list before giving it the order's key and opening it again, so rows of an order
// shown earlier don't remain.
void TF_Encerramento_Ordem_Servico::abreListas()
{
    const Value chave = chaveOrdem(MainTable);
    for (Query *q : {Q_TransferenciaAtivo, Q_AnaliseFalha}) {
        q->close();
        q->paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chave);
        q->open();
    }
}

// ---- stop times --------------------------------------------------------------------------

QString TF_Encerramento_Ordem_Servico::CompletaHora(const QString &texto)
{
    // Each blank of the mask becomes a zero in its own place: "_2:15" gives "02:15", "1_:3_" gives
    // "10:30" and "__:__" gives "00:00". A text without blanks comes back unchanged.
    QString t = texto;
    t.replace(QLatin1Char('_'), QLatin1Char('0'));
    return t;
}

// Turns a typed stop time into two fields of the order: the completed text in the edit's own field
// and the number of hours in campoHoras. The mark is removed in the first test, so it is used up
// even when one of the later tests ends the method.
void TF_Encerramento_Ordem_Servico::converteParada(TDBEdit *edit, const QString &campoHoras)
{
    // Only what the user typed: the mask shows two digits of hours, so a stored time
    // of 100 hours or more would be cut by merely passing through the field.
    if (!m_horaDigitada.remove(edit) || !MainTable || !MainTable->isEditing() || edit->effectiveReadOnly())
        return;
    // The shown text still holds the blanks of the mask; the field has them dropped.
    const QString texto = CompletaHora(edit->displayText());
    Field &campoTexto = MainTable->fieldByName(edit->dataField());
    // Written only when it differs, which happens for instance when blanks became zeros. The edit
    // is then reset to drop the text with blanks.
    if (campoTexto.asString() != texto) {
        campoTexto.setAsString(texto);
        edit->reset();
    }
    const double horas = TextoParaHoras(texto);
    // The number is set only when it differs from the stored one, so retyping the same time leaves
    // the field untouched. With 0 typed over a null, both sides are 0 and the field stays null.
    Field &campo = MainTable->fieldByName(campoHoras);
    // An empty stored time counts as 0, as the record's own conversion has it.
    if (horas != (campo.isNull() ? 0.0 : campo.asFloat()))
        campo.setValue(horas);
}

void TF_Encerramento_Ordem_Servico::edtParadaTotalExit()
{
    converteParada(edtParadaTotal, QStringLiteral("HORARIO_PARADA_TOTAL"));
}

void TF_Encerramento_Ordem_Servico::edtParadaParcialExit()
{
    converteParada(edtParadaParcial, QStringLiteral("HORARIO_PARADA_PARCIAL"));
}

// ---- closing -------------------------------------------------------------------------------

void TF_Encerramento_Ordem_Servico::gravaOrdem()
{
    // Stores the order as one unit: its row and, if changed, its observation are committed
    // together or not at all. On failure the error goes on to gravaComo(), which puts the closing
    // fields back.
    Query *q = MainTable;
    // Text still waiting in the memo is written first, because its change handler copies it into
    // the order and sets m_observacaoAlterada. The order's own waiting edits follow, and both come
    // before the post, which would otherwise miss them.
    DataLink::updateRecord(Q_Observacao);
    DataLink::updateRecord(q);
    // Declared outside the try block so that the handler can roll it back.
    RecordTransaction transacao(*q->database());
    try {
        // The row has to be posted before applyUpdates(), which sends posted changes to the
        // database.
        postaSemVerificacao(q);
        // The list reads the observation shortened: the whole text this window showed
        // must still be the stored one before it is written.
        if (m_observacaoAlterada)
            checkStoredRow(*q->database(), QStringLiteral("VEXOR_MAN.ORDEM_SERVICO"),
                           {{QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), chaveOrdem(q)}},
                           {{QStringLiteral("OBSERVACAO"), m_observacaoLida}});
        // Refused, like any save of the order, when another user changed it since it was read.
        q->applyUpdates();
        // Comes after applyUpdates() so that the whole text is the last one written to OBSERVACAO,
        // and inside the same transaction so that it is undone with the rest.
        if (m_observacaoAlterada) {
            // The whole text as typed: the list's row holds it only shortened.
            Query texto;
            texto.setSql({QStringLiteral("UPDATE VEXOR_MAN.ORDEM_SERVICO SET OBSERVACAO = :OBSERVACAO"),
                          QStringLiteral(" WHERE SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO")});
            texto.paramByName(QStringLiteral("OBSERVACAO"))
                .setValue(Q_Observacao->fieldByName(QStringLiteral("OBSERVACAO")).value());
            texto.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem(q));
            texto.execSql();
        }
        transacao.commit();
    } catch (...) {
        // The database is undone before the row is put back into editing. The test of currentRow()
        // avoids editing when the query stands on no row.
        transacao.rollback();
        // The user's entries stay on the screen, in editing.
        if (!q->isEditing() && q->currentRow() >= 0)
            q->edit();
        // Passed on so that the caller knows nothing was stored.
        throw;
    }
    // Only after the commit. Done earlier, the pending changes would be forgotten although a
    // rollback could still follow, and a second try would have nothing to send.
    q->commitUpdates();
    // The text just stored becomes the one to compare with, so another save from this window is
    // not refused because of its own earlier change.
    if (m_observacaoAlterada)
        m_observacaoLida = Q_Observacao->fieldByName(QStringLiteral("OBSERVACAO")).value();
    m_observacaoAlterada = false;
}

void TF_Encerramento_Ordem_Servico::B_OKClick()
{
    // Comes before the order is read or the question asked, so the field being edited is finished
    // first; a stop time, for example, is converted in its exit handler.
    FocusKeeper::leaveAndReturn(this);
    Query *q = MainTable;
    // A null closing date means the order is open and is to be closed now. Any other value leads
    // to the question about cancelling.
    if (q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).isNull()) {
        if (Dialogs::confirm(this, QStringLiteral("Confirma encerramento dessa Ordem Serviço?"), Dialogs::Ok | Dialogs::Cancel)
            != Dialogs::Ok)
            return;
        const QString usuario = UsuarioAtual();
        // The date is the one in the edit, which the user may have changed, and not the time of
        // the click. Date, user and state go in one call, so they are stored or put back together.
        gravaComo({{QStringLiteral("DATA_ENCERRAMENTO"), deDataEncerramento->dateTime()},
                   {QStringLiteral("USUARIO_ENCERRA"), usuario},
                   {QStringLiteral("SITUACAO"), QStringLiteral("E")}});
        // Reached only when the save succeeded. gravaComo() throws otherwise, and the window stays
        // open with the user's entries.
        close();
        return;
    }
    // Anything but Yes leaves the order closed and the window open.
    if (Dialogs::confirm(this, QStringLiteral("Ordem Serviço já Encerrada! Deseja Cancelar Encerramento?")) != Dialogs::Yes)
        return;
    Query situacao;
    situacao.setSql({QStringLiteral("Select vexor_man.situacao_os(:OS) situacao from dual ")});
    situacao.paramByName(QStringLiteral("OS")).setValue(chaveOrdem(q));
    situacao.open();
    if (!situacao.isEmpty())
        gravaComo({{QStringLiteral("DATA_ENCERRAMENTO"), Value()}});
    close();
}

// Sets the given fields and saves the order, remembering what they held before. Callers can rely
// on two outcomes: all values stored, or an exception with these fields as they were.
void TF_Encerramento_Ordem_Servico::gravaComo(const QList<QPair<QString, Value>> &valores)
{
    Query *q = MainTable;
    if (!q->isEditing())
        q->edit();
    QList<QPair<QString, Value>> antes;
    for (const auto &[campo, valor] : valores) {
        Field &f = q->fieldByName(campo);
        // The old value is taken before the new one is set. For an open order the list then holds
        // its null date, which is what a failed closing has to return to.
        antes << qMakePair(campo, f.value());
        f.setValue(valor);
    }
    try {
        // Lives only inside the try block, so it is gone before the handler puts the values back
        // and the error travels on.
        WaitCursor espera;
        gravaOrdem();
    } catch (...) {
        // Not stored: the order is again what it was before B_OK, with the user's entries,
        // so B_OK asks the same question next time.
        for (const auto &[campo, valor] : antes)
            q->fieldByName(campo).setValue(valor);
        // Thrown again so that B_OKClick() does not reach close().
        throw;
    }
}

void TF_Encerramento_Ordem_Servico::B_SairClick()
{
    // Nothing is dropped or asked here, because that belongs to FormClose().
    close();
}

// Undoes what B_OK did not store, in the order and in the observation. The two lists are not
// touched, since their rows are stored on their own. After a successful save there is nothing left
// to undo.
void TF_Encerramento_Ordem_Servico::descartaAlteracoes()
{
    if (!MainTable || !MainTable->active())
        return;
    // The edit in progress is cancelled first, then changes that were posted but not applied. One
    // without the other could leave part of the entries in the caller's list.
    if (MainTable->isEditing())
        MainTable->cancel();
    if (MainTable->updatesPending())
        MainTable->cancelUpdates();
    // Cancelled after MainTable, so if this raises a change of the text, copiaObservacao() finds
    // the order out of editing and copies nothing.
    if (Q_Observacao->isEditing())
        Q_Observacao->cancel();
    m_observacaoAlterada = false;
}

void TF_Encerramento_Ordem_Servico::FormClose()
{
    // However the window is left, what was not stored by B_OK is dropped.
    descartaAlteracoes();
}

// ---- failure analysis and asset transfer rows ------------------------------------------------

void TF_Encerramento_Ordem_Servico::Q_AnaliseFalhaAfterInsert(Query &q)
{
    // Ties the new row to the order shown. Without this key the list, which selects by it, would
    // not find the row again.
    q.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem(MainTable));
    // The number is taken when the row is started and not when it is saved, so the key is there
    // before the user enters anything.
    q.fieldByName(QStringLiteral("ID_ANALISE_FALHA"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAN.SQ_ANALISE_FALHA"))));
}

void TF_Encerramento_Ordem_Servico::Q_TransferenciaAtivoAfterInsert(Query &q)
{
    // The transfer row gets the order's key and its own number in the same way, each table with
    // its own sequence.
    q.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem(MainTable));
    q.fieldByName(QStringLiteral("ID_TRANSFERENCIA_ATIVO"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAN.SQ_TRANSFERENCIA_ATIVO"))));
}

// The lists join their registers without outer joins: a row missing one of them
// would be stored but never listed again, so it could be neither seen nor deleted.
void TF_Encerramento_Ordem_Servico::Q_AnaliseFalhaBeforePost(Query &q)
{
    TF_EncerramentoOrdemServicoAnalise *w = F_EncerramentoOrdemServicoAnalise;
    // The message belongs over the small window when that is where the user is typing, otherwise
    // over this one.
    QWidget *pai = w->isVisible() ? static_cast<QWidget *>(w) : this;
    // Checked in the order of the fields on the screen. The first one missing stops the post, so
    // the user gets one message at a time with the focus on the field it names.
    if (vazio(q.fieldByName(QStringLiteral("ID_FALHAS"))))
        recusa(pai, w->edtFalha, QStringLiteral("É obrigatório informar a Falha!"));
    if (vazio(q.fieldByName(QStringLiteral("ID_LOCAL_FALHAS"))))
        recusa(pai, w->edtLocal, QStringLiteral("É obrigatório informar o Local da Falha!"));
    if (vazio(q.fieldByName(QStringLiteral("ID_CAUSA_FALHAS"))))
        recusa(pai, w->edtCausa, QStringLiteral("É obrigatório informar a Causa da Falha!"));
}

void TF_Encerramento_Ordem_Servico::Q_TransferenciaAtivoBeforePost(Query &q)
{
    TF_EncerramentoOrdemServicoTransferenciaAtivo *w = F_EncerramentoOrdemServicoTransferenciaAtivo;
    // Same choice of parent for the message as in the failure analysis.
    QWidget *pai = w->isVisible() ? static_cast<QWidget *>(w) : this;
    // The equipment key is tested and not the TAG, because the key is what gets stored. It is
    // filled when the TAG edit is left and cleared with an empty or unknown TAG, so the focus goes
    // to that edit.
    if (vazio(q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO_RET"))))
        recusa(pai, w->edtRetirado, QStringLiteral("É obrigatório informar o Equipamento Retirado!"));
    if (vazio(q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO_INST"))))
        recusa(pai, w->edtInstalado, QStringLiteral("É obrigatório informar o Equipamento Instalado!"));
}

void TF_Encerramento_Ordem_Servico::adicionaClick()
{
    // The small window works directly on this window's query, so the new row gets its keys from
    // the AfterInsert handler above and appears in the grid.
    F_EncerramentoOrdemServicoTransferenciaAtivo->NovoRegistro(Q_TransferenciaAtivo);
}

void TF_Encerramento_Ordem_Servico::modificaClick()
{
    // Does nothing when the list is closed or empty, as there is no current row to change.
    if (Q_TransferenciaAtivo->active() && !Q_TransferenciaAtivo->isEmpty())
        F_EncerramentoOrdemServicoTransferenciaAtivo->AlteraRegistro(Q_TransferenciaAtivo);
}

void TF_Encerramento_Ordem_Servico::grdPrincipalDBBandedTableView1DblClick()
{
    // Goes through the button's handler so that an empty list is caught here as well.
    modificaClick();
}

void TF_Encerramento_Ordem_Servico::excluiClick()
{
    // Needs a current row, just like changing one.
    if (Q_TransferenciaAtivo->active() && !Q_TransferenciaAtivo->isEmpty())
        F_EncerramentoOrdemServicoTransferenciaAtivo->ExcluiRegistro(Q_TransferenciaAtivo, true);
}

void TF_Encerramento_Ordem_Servico::btnAddAnaliseFalhaClick()
{
    // Starts a failure row in its small window; the keys come from Q_AnaliseFalhaAfterInsert().
    F_EncerramentoOrdemServicoAnalise->NovoRegistro(Q_AnaliseFalha);
}

void TF_Encerramento_Ordem_Servico::btnModificaAnaliseFalhaClick()
{
    // The same test as for transfers: without a current row the window is not opened.
    if (Q_AnaliseFalha->active() && !Q_AnaliseFalha->isEmpty())
        F_EncerramentoOrdemServicoAnalise->AlteraRegistro(Q_AnaliseFalha);
}

void TF_Encerramento_Ordem_Servico::cxGridDBAnaliseFalhaDblClick()
{
    btnModificaAnaliseFalhaClick();
}

void TF_Encerramento_Ordem_Servico::btnExcluiAnaliseFalhaClick()
{
    // An empty list has no row to delete, so the click is ignored.
    if (Q_AnaliseFalha->active() && !Q_AnaliseFalha->isEmpty())
        F_EncerramentoOrdemServicoAnalise->ExcluiRegistro(Q_AnaliseFalha, true);
}
