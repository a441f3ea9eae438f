/*
 * Lists service orders by opening date, company, situation and one column filter, and starts the
 * work done on them, from the record window to closing, printing and export. A search writes the
 * situations under key 1 of VEXOR.CLAUSULA_IN, reads the rows into memory in the same transaction
 * and gives them to Q_Ordem_Servico after the commit, so the list is replaced whole or not at all.
 * m_situacoes keeps the situations of the last search for reabre. Grid rows and query rows are
 * numbered apart: a grid row goes through sourceRow before a cell is read.
 */
#include "U_Ordem_Servico.h"

#include <QGuiApplication>
#include <QScreen>

#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "PostaSemVerificacao.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "SqlText.h"
#include "TNumEdit.h"
#include "ToolStrip.h"
#include "TrabalhoLongo.h"
#include "U_Encerramento_Ordem_Servico.h"
#include "U_Grafico_Totais_OS.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "U_ROrdemServicoNovo.h"
#include "U_Requisicao_Novo.h"
#include "U_Transferencia_Objeto_Custo.h"
#include "U_Visualiza_Impressao_OS.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// A QPointer turns null by itself when the window is destroyed, whether by WA_DeleteOnClose or at
// the end of a modal ExibirJanela.
QPointer<TF_Ordem_Servico> F_Ordem_Servico;

namespace {

// SqlOrdens leaves this mark where the column filter goes, and B_FiltroClick replaces it with a
// condition or with nothing. Being an SQL comment, it leaves the statement valid when it is not
// replaced. The conditions begin with AND, so they fit only the form built with troca, whose outer
// level already has a WHERE.
const QString kMarcador = QStringLiteral("/*FILTRO*/");
// 0.125 day: the clocks may differ by three hours at most.
constexpr qint64 kToleranciaRelogioMs = 3 * 60 * 60 * 1000;

// Situation of a list row and its text colour.
QColor corSituacao(const QString &s, const QPalette &paleta)
{
    if (s == u"N")
        return Qt::red;
    if (s == u"A")
        return Qt::blue;
    if (s == u"P")
        return QColor(128, 0, 128);
    // Closed orders take the palette's text colour, so they look like ordinary text under any
    // colour scheme.
    if (s == u"E")
        return paleta.color(QPalette::WindowText);
    if (s == u"F")
        return QColor(0, 128, 0);
    return {};
}

// The value list of a search and the reading of its rows as one unit, so a cancelled or
// failed search leaves the list's value list as it was. A transaction already open is
// joined and left to its owner.
class TransacaoDaBusca {
public:
    // Whether this object owns the transaction is settled before one is started. When it finds one
    // open, its commit and its destructor leave the database alone, and the outer owner decides
    // about the value list too.
    explicit TransacaoDaBusca(Database *db) : m_db(db), m_propria(!db->inTransaction())
    {
        if (m_propria)
            m_db->startTransaction();
    }
    ~TransacaoDaBusca()
    {
        if (!m_propria || m_feita)
            return;
        // This may run while another exception is unwinding the stack, where a second one leaving
        // the destructor would end the program.
        try {
            m_db->rollback();
        } catch (...) {
            // The failure on its way out is the one the user needs to see.
        }
    }
    void commit()
    {
        if (m_propria)
            m_db->commit();
        // Set after the commit has returned, so a commit that throws still leads to the rollback
        // in the destructor.
        m_feita = true;
    }

private:
    Database *m_db;
    bool m_propria, m_feita = false;
};

// Reads the rows of q's statement and parameters without touching what q shows. The typed
// value is part of the statement's text: it runs read-only. The rows are ordered in
// memory: 100 000 orders must not spill the sort to disk.
ResultRows leOrdens(Query &q)
{
    // SET LOCAL lasts until the end of the current transaction and has no effect outside one, so
    // callers open a TransacaoDaBusca first. Their writes to the value list must also be finished
    // before this call, since the scope makes what follows read-only.
    SqlText::ReadOnlyScope somenteLeitura(q.database());
    q.database()->exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
    return q.readRows();
}

} // namespace

// ---- statements ------------------------------------------------------------

QStringList TF_Ordem_Servico::SqlOrdens(bool troca)
{
    // The rows come from VEXOR_MAN.ORDEM_SERVICO_LISTA, one kept row per order with the
    // texts of what it refers to, its situation (what VEXOR_MAN.SITUACAO_OS gives) and its
    // labour, recomputed by the server whenever one of them changes: the search is a scan
    // of one table, without joins, sorts for DISTINCT or routines per row.
    static const char *const colunas[] = {
        "SEQUENCIAL_ORDEM_SERVICO", "CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO", "NUMERO_ORDEM_SERVICO",
        "DESCRICAO_ORDEM_SERVICO", "CODIGO_FUNCIONARIO", "USERNAME_FUNCIONARIO", "NOME_FUNCIONARIO",
        "SEQUENCIAL_PROVIDENCIA", "CODIGO_PROVIDENCIA", "DESCRICAO_PROVIDENCIA", "SEQUENCIAL_SEGURANCA",
        "CODIGO_SEGURANCA", "DESCRICAO_SEGURANCA", "SEQUENCIAL_RISCO", "CODIGO_RISCO", "DESCRICAO_RISCO",
        "SEQUENCIAL_PRIORIDADE", "CODIGO_PRIORIDADE", "DESCRICAO_PRIORIDADE", "SEQUENCIAL_PROCEDIMENTO_PADRAO",
        "CODIGO_PROCEDIMENTO_PADRAO", "DESCRICAO_PROCEDIMENTO_PADRAO", "SEQUENCIAL_TIPO_MANUTENCAO",
        "CODIGO_TIPO_MANUTENCAO", "DESCRICAO_TIPO_MANUTENCAO", "SEQUENCIAL_OBJETO_INDUSTRIA",
        "CODIGO_OBJETO_INDUSTRIA", "DESCRICAO_OBJETO_INDUSTRIA", "DATA_ABERTURA", "DATA_ENCERRAMENTO",
        "PROPRIA_TERCEIRO", "DESCRICAO_PROPRIA_TERCEIRO", "INTERNO_EXTERNO", "DESCRICAO_INTERNO_EXTERNO", "OBRA",
        "NORMAL_FIXA", "DESCRICAO_NORMAL_FIXA", "OBRACIVMEC", "OBSERVACAO", "EMPRESTIMO", "DESCRICA_EMPRESTIMO",
        "PRE_ENCERRADO", "USUARIO", "USUARIO_ENCERRA", "USUARIO_PRE_ENCERRA", "DATA_PRE_ENCERRAMENTO", "SITUACAO",
        "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA", "CODIGO_RESPONSAVEL_MANUTENCAO", "CODIGO_RESPONSAVEL2_MANUTENCAO",
        "HR_EXECUCAO_PADRAO", "NOME_RESPONSAVEL_MANUTENCAO", "NOME_RESPONSAVEL2_MANUTENCAO", "FLAG", "ALERTA"};
    // Both forms return the same list. With troca the statement carries the company condition,
    // takes TEMPO as stored and leaves an empty PREVISAO_ENTREGA empty. Without it TEMPO is worked
    // out from the estimated minutes and the opening date stands in for a missing delivery date.
    // B_FiltroClick searches with the troca form.
    QStringList s;
    s << QStringLiteral("SELECT") << QStringLiteral("       TMP.* ,");
    if (!troca)
        s << QStringLiteral("       VEXOR.RETORNA_NUMERO_HORA((TEMPO_ESTIMADO / 60)) TEMPO,");
    // orafce's DECODE takes three pairs at most: five situations need the CASE form.
    s << QStringLiteral("       CASE TMP.SITUACAO WHEN 'A' THEN 'Aberta' WHEN 'N' THEN 'Nova' WHEN 'E' THEN 'Encerrada' "
                        "WHEN 'F' THEN 'Fixa' WHEN 'P' THEN 'Pré-Encerrada' END DESCRICAO_SITUACAO");
    bool primeira = true;
    // Each name is written with a comma after it, which holds because more columns always follow
    // the loop. The last one, TEMPO or TEMPO_ESTIMADO, is the one without a comma, so a new column
    // has to go before it.
    for (const char *c : colunas) {
        s << (primeira ? QStringLiteral("  FROM (SELECT OS.") : QStringLiteral("               OS."))
                 + QLatin1String(c) + QLatin1Char(',');
        primeira = false;
    }
    if (troca)
        s << QStringLiteral("               OS.PREVISAO_ENTREGA,");
    else
        s << QStringLiteral("               NVL(OS.PREVISAO_ENTREGA, OS.DATA_ABERTURA) PREVISAO_ENTREGA,");
    s << QStringLiteral("               OS.TP_MOV_OS_MANUT_INDUSTRIAL,")
      << QStringLiteral("               OS.HORARIO_PARADA_TOTAL,")
      << QStringLiteral("               OS.HORARIO_PARADA_PARCIAL,")
      << QStringLiteral("               OS.DESC_HORARIO_PARADA_TOTAL,")
      << QStringLiteral("               OS.DESC_HORARIO_PARADA_PARCIAL,")
      << QStringLiteral("               OS.MAO_OBRA,");
    if (troca)
        s << QStringLiteral("               OS.TEMPO_ESTIMADO,") << QStringLiteral("               OS.TEMPO");
    else
        s << QStringLiteral("               OS.TEMPO_ESTIMADO");
    // The upper bound is the midnight after Data_Final and is itself excluded. With Data_Final on
    // the 30th, an order opened at 23:59 that day is found and one opened at 00:00 on the 31st is
    // not.
    s << QStringLiteral("          FROM VEXOR_MAN.ORDEM_SERVICO_LISTA OS")
      // TRUNC(OS.DATA_ABERTURA) BETWEEN the two dates (bound at midnight), as a range on
      // the column itself: the index on the date serves short ranges.
      << QStringLiteral("         WHERE OS.DATA_ABERTURA >= :Data_Inicial")
      << QStringLiteral("           AND OS.DATA_ABERTURA < CAST(:Data_Final AS TIMESTAMP) + INTERVAL '1 day'")
      // The situations as an array read once: a filter on the scan.
      << QStringLiteral("           AND OS.SITUACAO = ANY (ARRAY( SELECT CARACTER FROM VEXOR.CLAUSULA_IN WHERE CHAVE = 1 ))")
      << QStringLiteral("       ) TMP");
    if (troca)
        // 0 = every company. Written as an OR rather than DECODE(:EMPRESA, 0, CODIGO_EMPRESA,
        // :EMPRESA) so the planner sees the condition and estimates the rows right.
        s << QStringLiteral("    WHERE (:EMPRESA::integer = 0 OR CODIGO_EMPRESA = :EMPRESA::integer)");
    s << QStringLiteral("     ") + kMarcador << QStringLiteral("  ORDER BY TMP.NUMERO_ORDEM_SERVICO");
    return s;
}

// ---- creation ----------------------------------------------------------------

TF_Ordem_Servico::TF_Ordem_Servico(QWidget *parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Ordem_Servico"));
    setWindowTitle(QStringLiteral("Ordem Serviço"));
    // Without a window manager (a bare X server) maximising does nothing, so the
    // window also takes the screen's size itself.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        resize(tela->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);

    Q_Ordem_Servico = new Query(this, QStringLiteral("Q_Ordem_Servico"));
    Q_Ordem_Servico->setSql(SqlOrdens(false));
    UpdateSQL_Ordem_Servico = new UpdateSQL(this);
    UpdateSQL_Ordem_Servico->setObjectName(QStringLiteral("UpdateSQL_Ordem_Servico"));
    Q_Ordem_Servico->setUpdateObject(UpdateSQL_Ordem_Servico);

    // This query is not opened here. It keeps the search statement with the filter mark still in
    // it, and B_FiltroClick copies that text for each search, so the filter of one search cannot
    // remain in the next.
    Q_Troca = new Query(this, QStringLiteral("Q_Troca"));
    Q_Troca->setSql(SqlOrdens(true));

    // Offers the companies for which permissao_empresa gives 1, plus a row with code 0. That code
    // meets the ":EMPRESA = 0" branch of the search statement and so stands for every company.
    Q_Empresa = new Query(this, QStringLiteral("Q_Empresa"));
    Q_Empresa->setSql({QStringLiteral("select * from("), QStringLiteral("select codigo_empresa,"),
                       QStringLiteral("       '( '||to_char(codigo_empresa,'09')||' ) '||razao_social razao_social"),
                       QStringLiteral("from vexor_fis.empresa"),
                       QStringLiteral("where vexor.permissao_empresa(empresa.codigo_empresa) = 1  "),
                       QStringLiteral("UNION ALL"), QStringLiteral("select 0,"),
                       QStringLiteral("       '( 0 ) < Todas > ' razao_social"), QStringLiteral("from dual"),
                       QString(),
                       // PostgreSQL 15 wants a name for the sub-select.
                       QStringLiteral(") EMPRESAS order by razao_social")});

    Q_Anexos = new Query(this, QStringLiteral("Q_Anexos"));
    // Whether the equipment has files: their names only, never their bytes.
    Q_Anexos->setSql({QStringLiteral("SELECT AEP.NOME_ARQUIVO"),
                      QStringLiteral("FROM   VEXOR_MAN.ORDEM_SERVICO OS,"),
                      QStringLiteral("       VEXOR_MAN.ANEXO_EQUIPAMENTO AEP"),
                      QStringLiteral("WHERE  OS.Sequencial_Ordem_Servico        = :ORDEM_SERVICO"),
                      QStringLiteral("  AND  AEP.SEQUENCIAL_OBJETO_INDUSTRIA    = :OBJETO_INDUSTRIA")});
    Q_Anexos->paramByName(QStringLiteral("ORDEM_SERVICO")).setDataType(FieldType::Float);
    Q_Anexos->paramByName(QStringLiteral("OBJETO_INDUSTRIA")).setDataType(FieldType::Float);

    Q_Ordem_Servico->beforeOpen = [this](Query &q) { Q_Ordem_ServicoBeforeOpen(q); };
    Q_Ordem_Servico->afterOpen = [this](Query &q) { Q_Ordem_ServicoAfterOpen(q); };
    Q_Ordem_Servico->afterScroll = [this](Query &q) { Q_Ordem_ServicoAfterScroll(q); };
    Q_Ordem_Servico->beforeDelete = [this](Query &q) { Q_Ordem_ServicoBeforeDelete(q); };
    // The statements of the update object, the new-order defaults and the save
    // checks define the order record and come with the record window.
    ConfiguraQueryOrdemServico(Q_Ordem_Servico, UpdateSQL_Ordem_Servico, this);

    // Tool strip: the base's filter button is the search.
    B_Filtro->setText(QStringLiteral("&Localizar"));
    B_Filtro->setToolTip(QStringLiteral("Localiza Dados"));
    B_Print->setVisible(false);
    ToolStrip &ts = toolStrip();
    b_PreEncerrar = ts.addButton(QStringLiteral("b_PreEncerrar"), QStringLiteral("&Pré-Encerramento"));
    b_Encerrar = ts.addButton(QStringLiteral("b_Encerrar"), QStringLiteral("En&cerramento"));
    B_Grafico = ts.addButton(QStringLiteral("B_Grafico"), QStringLiteral("Totais"),
                             QStringLiteral("Totais de ordens de serviço"));
    B_ImprimirOS = ts.addButton(QStringLiteral("B_ImprimirOS"), QStringLiteral("&Imprime O.S."),
                                QStringLiteral("Imprime relatório de conferência"));
    btnRequisicao = ts.addButton(QStringLiteral("btnRequisicao"), QStringLiteral("&Requisição"),
                                 QStringLiteral("Abrir Requisição de Materiais"));
    Guard::connect(b_PreEncerrar, &QToolButton::clicked, this, [this](bool) { b_PreEncerrarClick(); });
    Guard::connect(b_Encerrar, &QToolButton::clicked, this, [this](bool) { b_EncerrarClick(); });
    Guard::connect(B_Grafico, &QToolButton::clicked, this, [this](bool) { B_GraficoClick(); });
    Guard::connect(B_ImprimirOS, &QToolButton::clicked, this, [this](bool) { B_ImprimirOSClick(); });
    Guard::connect(btnRequisicao, &QToolButton::clicked, this, [this](bool) { btnRequisicaoClick(); });

    // Menu: "Exibir" (F3) searches; the base's filter and print items are hidden.
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);
    Exibir1 = MenuItems::addItem(PopupMenu1, QStringLiteral("Exibir1"), QStringLiteral("Exibir"),
                                 QKeySequence(Qt::Key_F3));
    Guard::connect(Exibir1, &QAction::triggered, this, [this](bool) { B_FiltroClick(); });

    auto *topo = new QFrame(clientArea());
    topo->setObjectName(QStringLiteral("Panel_Filtro"));
    // montaFiltros connects ComboCampo to ComboCampoChange, which reads the grid that montaGrid
    // creates only afterwards. This order works because the combo stays empty, and so raises no
    // change, until FormShow fills it.
    montaFiltros(topo);
    montaGrid();
    auto *rodape = new QFrame(clientArea());
    rodape->setObjectName(QStringLiteral("Panel_Rodape"));
    montaRodape(rodape);
    clientLayout()->addWidget(topo);
    clientLayout()->addWidget(grdTableOrdemServico, 1);
    clientLayout()->addWidget(rodape);

    // New and open orders at the first showing.
    ApagaClausulaIn(1);
    for (const QString &situacao : std::as_const(m_situacoes))
        GravaClausulaIn(1, situacao);
    // The server's date is used rather than the computer's. The range runs from 30 days ago to
    // today with both ends included, 31 days in all.
    const QDate hoje = DataHoraServidor().date();
    deValor1->setDate(hoje.addDays(-30));
    deValor2->setDate(hoje);

    MainTable = Q_Ordem_Servico;
    F_Ordem_Servico_Detalhe = new TF_Ordem_Servico_Detalhe(this);
}

TF_Ordem_Servico::~TF_Ordem_Servico()
{
    // The timer stops first so that no refresh starts while the windows go. The record window is
    // deleted while this window is still whole; left to the base destructors, it would go only
    // after the members of this class were gone.
    Timer1->stop();
    delete F_Ordem_Servico_Detalhe;
    F_Ordem_Servico_Detalhe = nullptr;
}

void TF_Ordem_Servico::montaFiltros(QWidget *painel)
{
    // Two rows, so the window fits a 1366-pixel screen.
    auto *linhas = new QVBoxLayout(painel);
    linhas->setContentsMargins(4, 4, 4, 4);
    linhas->setSpacing(2);
    auto *linha = new QHBoxLayout;
    linhas->addLayout(linha);

    auto *situacoes = new QFrame(painel);
    situacoes->setObjectName(QStringLiteral("gbSituacao"));
    auto *gs = new QHBoxLayout(situacoes);
    gs->setContentsMargins(0, 0, 0, 0);
    auto caixa = [&](const char *nome, const QString &texto, bool marcada) {
        auto *c = new QCheckBox(texto, situacoes);
        c->setObjectName(QString::fromLatin1(nome));
        c->setChecked(marcada);
        gs->addWidget(c);
        return c;
    };
    cbNovas = caixa("cbNovas", QStringLiteral("Novas"), true);
    cbAbertas = caixa("cbAbertas", QStringLiteral("Abertas"), true);
    cbPreEncerradas = caixa("cbPreEncerradas", QStringLiteral("Pré-Encerradas"), false);
    cbEncerradas = caixa("cbEncerradas", QStringLiteral("Encerradas"), false);
    cbFixas = caixa("cbFixas", QStringLiteral("Fixas"), false);
    linha->addWidget(situacoes);

    auto rotulo = [&](const QString &texto) { linha->addWidget(new QLabel(texto, painel)); };
    rotulo(QStringLiteral("Empresa"));
    DBLookupComboBox1 = new QComboBox(painel);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumContentsLength(30);
    linha->addWidget(DBLookupComboBox1);

    linha->addStretch(1);
    // The lambdas rotulo and data capture linha by reference, so after this assignment they add
    // their widgets to the second row. Moving a call across this line moves its widget to the
    // other row.
    linha = new QHBoxLayout;
    linhas->addLayout(linha);
    rotulo(QStringLiteral("Data Abertura"));
    auto data = [&](const char *nome) {
        QDateEdit *d = CriaDataFiltro(painel, QString::fromLatin1(nome));
        linha->addWidget(d);
        return d;
    };
    deValor1 = data("deValor1");
    deValor2 = data("deValor2");

    rotulo(QStringLiteral("Filtro"));
    ComboCampo = new QComboBox(painel);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->setSizeAdjustPolicy(QComboBox::AdjustToContents); // column names are read whole
    linha->addWidget(ComboCampo);
    edValor = new QLineEdit(painel);
    edValor->setObjectName(QStringLiteral("edValor"));
    // Starts hidden while neValor starts shown; ComboCampoChange then shows the one that suits the
    // type of the chosen column.
    edValor->setVisible(false);
    // Typed in capitals: the column is compared in capitals.
    connect(edValor, &QLineEdit::textEdited, edValor, [this](const QString &t) {
        // setText puts the cursor at the end, so its place is restored for typing in the middle of
        // the text. setText does not raise textEdited, so the handler does not call itself.
        const QString maiusculo = t.toUpper();
        if (maiusculo != t) {
            const int cursor = edValor->cursorPosition();
            edValor->setText(maiusculo);
            edValor->setCursorPosition(cursor);
        }
    });
    linha->addWidget(edValor);
    neValor = new TNumEdit(painel, QStringLiteral("neValor"));
    neValor->setDecimals(0);
    neValor->setShowSeparator(false);
    neValor->setValue(0);
    linha->addWidget(neValor);
    Guard::connect(ComboCampo, &QComboBox::currentIndexChanged, this, [this](int) { ComboCampoChange(); });

    cbAtualiza = new QCheckBox(QStringLiteral("Atualizar a cada"), painel);
    cbAtualiza->setObjectName(QStringLiteral("cbAtualiza"));
    linha->addWidget(cbAtualiza);
    Tempo = new QSpinBox(painel);
    Tempo->setObjectName(QStringLiteral("Tempo"));
    // From one second to one day. The handlers multiply by 1000, and 86400 seconds become 86 400
    // 000 milliseconds, which still fits an int.
    Tempo->setRange(1, 86400);
    Tempo->setValue(60);
    linha->addWidget(Tempo);
    rotulo(QStringLiteral("segundos"));
    linha->addStretch(1);

    // Created before the connections below because TempoChange and cbAtualizaClick use it. Tempo
    // got its 60 before it was connected, so the same interval is set here by hand.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60 * 1000);
    Guard::connect(cbAtualiza, &QCheckBox::clicked, this, [this](bool) { cbAtualizaClick(); });
    Guard::connect(Tempo, &QSpinBox::valueChanged, this, [this](int) { TempoChange(); });
    Guard::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TF_Ordem_Servico::montaGrid()
{
    grdTableOrdemServico = new TDBGrid(clientArea(), QStringLiteral("grdTableOrdemServico"));
    TDBGrid *g = grdTableOrdemServico;
    g->setQuery(Q_Ordem_Servico);
    g->setReadOnly(true);

    // The mark is toggled by this window (alternaMarca), so it stays out of the
    // order's cached changes and the record checks.
    GridColumn marca;
    marca.fieldName = QStringLiteral("FLAG");
    marca.caption = QStringLiteral("...");
    marca.checkBox = true;
    marca.checkedValue = 1;
    marca.uncheckedValue = 0;
    marca.readOnly = true;
    marca.width = 24;
    g->addColumn(marca);
    GridColumn numero;
    numero.fieldName = QStringLiteral("NUMERO_ORDEM_SERVICO");
    numero.caption = QStringLiteral("Ordem Serviço");
    numero.displayFormat = QStringLiteral("00000000000");
    numero.width = 100; // the whole zero-padded number
    g->addColumn(numero);
    const QList<QPair<const char *, QString>> colunas = {
        {"DESCRICAO_ORDEM_SERVICO", QStringLiteral("Descrição Ordem Serviço")},
        {"DATA_ABERTURA", QStringLiteral("Data Abertura")},
        {"DATA_ENCERRAMENTO", QStringLiteral("Data Encerramento")},
        {"DATA_PRE_ENCERRAMENTO", QStringLiteral("Pré-Encerramento")},
        {"ALERTA", QStringLiteral("Alerta")},
        {"PREVISAO_ENTREGA", QStringLiteral("Previsão Entrega")},
        {"CODIGO_FUNCIONARIO", QStringLiteral("Funcionário")},
        {"NOME_FUNCIONARIO", QStringLiteral("Nome Funcionário")},
        {"CODIGO_RISCO", QStringLiteral("Risco")},
        {"DESCRICAO_RISCO", QStringLiteral("Descrição Risco")},
        {"CODIGO_TIPO_MANUTENCAO", QStringLiteral("Tipo Manutenção")},
        {"DESCRICAO_TIPO_MANUTENCAO", QStringLiteral("Descrição Tipo Manutenção")},
        {"CODIGO_PRIORIDADE", QStringLiteral("Prioridade")},
        {"DESCRICAO_PRIORIDADE", QStringLiteral("Descrição Prioridade")},
        {"CODIGO_SEGURANCA", QStringLiteral("EPI's")},
        {"DESCRICAO_SEGURANCA", QStringLiteral("Descrição EPI's")},
        {"CODIGO_PROVIDENCIA", QStringLiteral("Providência")},
        {"DESCRICAO_PROVIDENCIA", QStringLiteral("Descrição Providência")},
        {"CODIGO_PROCEDIMENTO_PADRAO", QStringLiteral("Procedimento")},
        {"CODIGO_OBJETO_INDUSTRIA", QStringLiteral("Objeto Indústria")},
        {"DESCRICAO_OBJETO_INDUSTRIA", QStringLiteral("Descrição Objeto Indústria")},
        {"CODIGO_OBJETO_CUSTO", QStringLiteral("Objeto Custo")},
        {"DESCRICAO_OBJETO_CUSTO", QStringLiteral("Descrição Objeto Custo")},
        {"OBRA", QStringLiteral("Obra")},
        {"OBRACIVMEC", QStringLiteral("CV")},
        {"DESCRICAO_SITUACAO", QStringLiteral("Situação")},
        {"USUARIO", QStringLiteral("Usuário Abertura")},
        {"USUARIO_ENCERRA", QStringLiteral("Usuário Encerramento")},
        {"USUARIO_PRE_ENCERRA", QStringLiteral("Usuário Pré-Encerramento")},
    };
    // What users read first gets room: the order's text, dates with their time, names.
    const QHash<QString, int> larguras = {
        {QStringLiteral("DESCRICAO_ORDEM_SERVICO"), 260}, {QStringLiteral("DATA_ABERTURA"), 135},
        {QStringLiteral("DATA_ENCERRAMENTO"), 135},       {QStringLiteral("DATA_PRE_ENCERRAMENTO"), 135},
        {QStringLiteral("PREVISAO_ENTREGA"), 135},        {QStringLiteral("NOME_FUNCIONARIO"), 180},
    };
    for (const auto &[campo, titulo] : colunas) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(campo);
        c.caption = titulo;
        c.readOnly = true;
        c.width = larguras.value(c.fieldName, 0);
        g->addColumn(c);
    }
    GridColumn propria;
    propria.fieldName = QStringLiteral("PROPRIA_TERCEIRO");
    propria.visible = false;
    propria.caption = QString(); // no caption
    g->addColumn(propria);
    GridColumn situacao;
    situacao.fieldName = QStringLiteral("SITUACAO");
    situacao.caption = QStringLiteral("Situação");
    situacao.visible = false;
    g->addColumn(situacao);
    GridColumn maoObra;
    maoObra.fieldName = QStringLiteral("MAO_OBRA");
    maoObra.caption = QStringLiteral("Mão de Obra");
    maoObra.width = 250;
    g->addColumn(maoObra);
    GridColumn tempo;
    tempo.fieldName = QStringLiteral("TEMPO_ESTIMADO");
    tempo.caption = QStringLiteral("Tempo Estimado");
    tempo.getText = [](const Value &v) { return TempoEstimadoTexto(v); };
    tempo.alignment = Qt::AlignRight | Qt::AlignVCenter;
    g->addColumn(tempo);

    TDBGrid::FooterSummary total;
    total.fieldName = QStringLiteral("NUMERO_ORDEM_SERVICO");
    total.kind = SummaryKind::Count;
    g->addFooterSummary(total);

    // The selected row: white on dark blue whatever its situation.
    QPalette p = g->palette();
    p.setColor(QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    g->setPalette(p);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setRowColors([this](int linha) {
        GridModel::RowColors cores;
        Query *q = Q_Ordem_Servico;
        if (!q->active())
            return cores;
        // The callback is given a row of the query, not of the grid: it is compared with
        // currentRow and passed to cell without sourceRow. The selected row returns early, so its
        // situation does not colour it.
        if (linha == q->currentRow()) {
            cores.text = Qt::white;
            cores.background = QColor(10, 36, 106);
            return cores;
        }
        if (const Field *f = q->findField(QStringLiteral("SITUACAO")))
            cores.text = corSituacao(q->cell(linha, f->index()).toString(), palette());
        return cores;
    });

    // Double click changes (or shows); a title click sorts the list in place (ascending,
    // then descending); a space on the mark column flips it; other keys locate.
    Guard::connect(g, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &) { grdTableOrdemServicoDblClick(); });
    Guard::connect(g, &TDBGrid::titleClicked, this, [this](int coluna, const QString &campo) {
        Field *f = Q_Ordem_Servico->active() ? Q_Ordem_Servico->findField(campo) : nullptr;
        if (!f)
            return;
        // A click on the column sorted last turns the direction round, and a click on another
        // column starts ascending.
        m_ordemAscendente = coluna == m_ordemColuna ? !m_ordemAscendente : true;
        m_ordemColuna = coluna;
        WaitCursor espera;
        Q_Ordem_Servico->sortBy(f->index(), m_ordemAscendente);
    });
    Guard::connect(g, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && i.column() == colunaMarca())
            alternaMarca(i.row());
    });
    Guard::connect(g, &TDBGrid::keyTyped, this, [this](QChar tecla) {
        TDBGrid *grid = grdTableOrdemServico;
        // A space on the mark column ends here even when no cell is current, so it is not taken as
        // text to locate.
        if (tecla == u' ' && grid->selectedColumn() == colunaMarca()) {
            if (grid->currentIndex().isValid())
                alternaMarca(grid->currentIndex().row());
            return;
        }
        LocalizaNoGrid(grid, tecla);
    });
}

void TF_Ordem_Servico::montaRodape(QWidget *painel)
{
    auto *linha = new QHBoxLayout(painel);
    linha->setContentsMargins(4, 2, 4, 2);
    auto botao = [&](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, painel);
        b->setObjectName(QString::fromLatin1(nome));
        linha->addWidget(b);
        return b;
    };
    btnMarcarTodos = botao("btnMarcarTodos", QStringLiteral("Selecionar Todos"));
    btnDesmarcarTodos = botao("btnDesmarcarTodos", QStringLiteral("Desmarcar Todos"));
    btnInverterTodos = botao("btnInverterTodos", QStringLiteral("Inverter Seleção"));
    btnExportaExcel = botao("btnExportaExcel", QStringLiteral("Exportar para Excel"));
    linha->addStretch(1);
    Guard::connect(btnMarcarTodos, &QPushButton::clicked, this, [this](bool) { btnMarcarTodosClick(); });
    Guard::connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this](bool) { btnDesmarcarTodosClick(); });
    Guard::connect(btnInverterTodos, &QPushButton::clicked, this, [this](bool) { btnInverterTodosClick(); });
    Guard::connect(btnExportaExcel, &QPushButton::clicked, this, [this](bool) { btnExportaExcelClick(); });
}

// ---- showing -------------------------------------------------------------------

bool TF_Ordem_Servico::RelogiosDivergem(const QDateTime &servidor, const QDateTime &local)
{
    // Each side is tested on its own and a difference of exactly three hours passes. With the
    // server at 12:00, a local 09:00 is accepted and 08:59 is not, because 09:00 is later than
    // 08:59.
    return servidor.addMSecs(-kToleranciaRelogioMs) > local || servidor.addMSecs(kToleranciaRelogioMs) < local;
}

void TF_Ordem_Servico::ExibirJanela(bool modal)
{
    // Both clocks are read before the flag is looked at; a failure here leaves
    // the window to its caller.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        // The window outlives this call and deletes itself when closed. In this mode the clocks
        // are read but not compared.
        setAttribute(Qt::WA_DeleteOnClose);
        showMaximized();
        return;
    }
    // The window goes in every case, also when showing it fails.
    struct Destroi {
        // Deletes this object whichever way the function is left, by return or by exception. No
        // member may be used after the end of the modal showing, and the caller's pointer is dead
        // once a modal call has come this far.
        TF_Ordem_Servico *w;
        ~Destroi() { delete w; }
    } destroi{this};
    if (RelogiosDivergem(servidor, local)) {
        Dialogs::instance().message(this, Dialogs::Kind::Warning,
                                    QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                    Dialogs::Ok);
        return;
    }
    ShowModal();
}

void TF_Ordem_Servico::FormShow()
{
    TF_EntryGrid2::FormShow();

    {
        // Filling the combo would otherwise run ComboCampoChange for the first item added, before
        // the list is complete.
        const QSignalBlocker bloqueio(ComboCampo);
        ComboCampo->clear();
        // One item per grid column, hidden ones included and in the same order. ComboCampoChange
        // and campoDoFiltro rely on this, since they use the combo's index as the grid's column
        // number.
        for (int c = 0; c < grdTableOrdemServico->columnCount(); ++c)
            ComboCampo->addItem(grdTableOrdemServico->column(c).caption);
    }
    // Column 0 is the mark, so the filter starts on column 1, the order number. setCurrentIndex
    // raises a signal only when the index changes, hence the direct call that follows it.
    ComboCampo->setCurrentIndex(ComboCampo->count() > 1 ? 1 : 0);
    ComboCampoChange();
    if (neValor->isVisible())
        neValor->setFocus();

    preencheEmpresas();
}

void TF_Ordem_Servico::preencheEmpresas()
{
    Q_Empresa->close();
    Q_Empresa->open();
    const QSignalBlocker bloqueio(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    Field &codigo = Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    Field &nome = Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL"));
    for (int r = 0; r < Q_Empresa->recordCount(); ++r)
        DBLookupComboBox1->addItem(Q_Empresa->cell(r, nome.index()).toString(),
                                   Q_Empresa->cell(r, codigo.index()).toLongLong());
    // When the current company is not among those listed, findData gives -1 and nothing is
    // selected. B_FiltroClick then finds no valid data in the combo and searches with 0, the same
    // as the row for all companies.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(qlonglong(EmpresaAtual())));
}

// ---- the list query ---------------------------------------------------------------

void TF_Ordem_Servico::Q_Ordem_ServicoBeforeOpen(Query &q)
{
    // Midnight of each day: whole days are compared with the truncated opening date.
    q.paramByName(QStringLiteral("Data_Inicial")).setAsDateTime(deValor1->date().startOfDay());
    q.paramByName(QStringLiteral("Data_Final")).setAsDateTime(deValor2->date().startOfDay());
}

void TF_Ordem_Servico::Q_Ordem_ServicoAfterOpen(Query &q)
{
    q.fieldByName(QStringLiteral("Numero_Ordem_Servico")).displayFormat = QStringLiteral("00000000000");
}

bool TF_Ordem_Servico::PermitePreEncerramento(const QString &situacao)
{
    // A pre-closed order is let through because the same button cancels the pre-closing. Open and
    // fixed orders pass as well.
    return situacao != u"E" && situacao != u"N";
}

bool TF_Ordem_Servico::PermiteEncerramento(const QString &situacao)
{
    // Closing comes after pre-closing, so an open order does not qualify. A closed one does,
    // because the closing window also cancels a closing.
    return situacao == u"P" || situacao == u"E";
}

void TF_Ordem_Servico::Q_Ordem_ServicoAfterScroll(Query &)
{
    atualizaBotoesSituacao();
}

void TF_Ordem_Servico::atualizaBotoesSituacao()
{
    // Scrolling reaches this through afterScroll. It is also called directly after a search, after
    // a pre-closing and after changes to the marks: those can alter the situation without moving
    // the row, leave no row at all, or run while SemGravacao holds the scroll handler back.
    Query *q = Q_Ordem_Servico;
    const bool linha = q->active() && q->currentRow() >= 0;
    const QString situacao = linha ? q->fieldByName(QStringLiteral("SITUACAO")).asString() : QString();
    b_Encerrar->setEnabled(PermiteEncerramento(situacao));
    b_PreEncerrar->setEnabled(PermitePreEncerramento(situacao));
}

void TF_Ordem_Servico::Q_Ordem_ServicoBeforeDelete(Query &q)
{
    // Both refusals show their message first and then throw, which stops the deletion before it is
    // made. The closing date is tested first because it is already in the row, while the second
    // test asks the server.
    if (!q.fieldByName(QStringLiteral("Data_Encerramento")).isNull()) {
        Dialogs::warning(this, QStringLiteral("Ordem de Serviço Encerrada!"));
        throw Abort();
    }
    if (OS_Preventiva()) {
        Dialogs::error(this, QStringLiteral("Ordem de Serviço de Preventiva! "));
        throw Abort();
    }
}

bool TF_Ordem_Servico::OS_Preventiva()
{
    // Tells whether the current order came from preventive maintenance: one row in PREVENTIVA_OS
    // is enough. It reads the key from the list's current row, so there has to be one.
    Query q;
    q.setSql({QStringLiteral("SELECT SEQUENCIAL_PREVENTIVA_OS"), QStringLiteral("  FROM VEXOR_MAN.PREVENTIVA_OS"),
              QStringLiteral(" WHERE SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO")});
    q.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"))
        .setValue(Q_Ordem_Servico->fieldByName(QStringLiteral("Sequencial_Ordem_Servico")).value());
    q.open();
    return !q.isEmpty();
}

// ---- search -------------------------------------------------------------------------

QString TF_Ordem_Servico::CondicaoFiltroTexto(const QString &expressao, const QString &valor)
{
    // The value must already be in capitals, as edValor makes it, because only the column goes
    // through UPPER. For MOTOR on the description this gives AND
    // UPPER(TMP.DESCRICAO_ORDEM_SERVICO) LIKE '%MOTOR%', with the leading space that separates it
    // from the text before the mark.
    return QStringLiteral(" AND UPPER(") + expressao + QStringLiteral(") LIKE ")
        + SqlText::literal(QLatin1Char('%') + valor + QLatin1Char('%'));
}

QString TF_Ordem_Servico::CondicaoFiltroNumero(const QString &expressao, double valor)
{
    // Fifteen significant digits write an order number in full. With the default of six, 1234567
    // would become 1.23457e+06 and the comparison would miss the order.
    return QStringLiteral(" AND ") + expressao + QStringLiteral(" = ") + QString::number(valor, 'g', 15);
}

// The column of the filter as the search's outer level sees it: the situation's
// text is computed beside TMP, so its expression stands in for its name.
QString TF_Ordem_Servico::campoDoFiltro() const
{
    const int c = ComboCampo->currentIndex();
    // An empty result tells B_FiltroClick to leave the column filter out.
    if (c < 0 || c >= grdTableOrdemServico->columnCount())
        return {};
    const QString campo = grdTableOrdemServico->fieldName(c);
    // A WHERE cannot use a name given in the SELECT list of its own level. This CASE has to keep
    // the texts of the one in SqlOrdens, or the filter would compare with something other than
    // what the list shows. Typing ENC finds both Encerrada and Pré-Encerrada.
    if (campo.compare(QLatin1String("DESCRICAO_SITUACAO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CASE TMP.SITUACAO WHEN 'A' THEN 'Aberta' WHEN 'N' THEN 'Nova' WHEN 'E' THEN 'Encerrada' "
                              "WHEN 'F' THEN 'Fixa' WHEN 'P' THEN 'Pré-Encerrada' END");
    if (campo.compare(QLatin1String("TEMPO"), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("TMP.") + campo;
}

void TF_Ordem_Servico::B_FiltroClick()
{
    WaitCursor espera;
    TrabalhoLongo trabalho(this, QStringLiteral("Localizar ordens de serviço"));
    // The value list and the rows change together: a cancelled or failed search leaves the
    // list, its statement, its situations and its value list as they were.
    TransacaoDaBusca transacao(Q_Troca->database());
    QString filtro;
    // Key 1 is shared: imprimirOrdemServico leaves order numbers of its own there. It is therefore
    // emptied before the ticked situations are written.
    ApagaClausulaIn(1);
    const QList<QPair<QCheckBox *, QString>> situacoes = {{cbNovas, QStringLiteral("N")},
                                                          {cbAbertas, QStringLiteral("A")},
                                                          {cbEncerradas, QStringLiteral("E")},
                                                          {cbFixas, QStringLiteral("F")},
                                                          {cbPreEncerradas, QStringLiteral("P")}};
    QStringList marcadas;
    for (const auto &[caixa, codigo] : situacoes)
        if (caixa->isChecked())
            marcadas << codigo;
    // Without a situation the list is empty anyway: the column filter is left out.
    if (!marcadas.isEmpty()) {
        for (const QString &codigo : std::as_const(marcadas))
            GravaClausulaIn(1, codigo);
        const QString campo = campoDoFiltro();
        if (!campo.isEmpty()) {
            // isHidden looks at the edit's own state, which ComboCampoChange sets; isVisible would
            // also be false whenever the window itself is not on the screen. In neValor a 0 counts
            // as no filter, the value it is given at each change of column.
            if (!edValor->isHidden() && !edValor->text().isEmpty())
                filtro = CondicaoFiltroTexto(campo, edValor->text());
            else if (!neValor->isHidden() && neValor->value() != 0)
                filtro = CondicaoFiltroNumero(campo, neValor->value());
        }
    }
    // The search runs on a query of its own, so Q_Ordem_Servico goes on showing its rows while the
    // server works and keeps them if the search throws.
    Query nova;
    nova.setSql(Q_Troca->sql());
    SubstituiNoSQL(&nova, kMarcador, filtro);
    const QVariant empresa = DBLookupComboBox1->currentData();
    nova.paramByName(QStringLiteral("empresa")).setAsInteger(empresa.isValid() ? empresa.toLongLong() : 0);
    // The BeforeOpen handler belongs to Q_Ordem_Servico, so this query gets its dates here, as
    // midnights in the same way.
    nova.paramByName(QStringLiteral("data_inicial")).setAsDateTime(deValor1->date().startOfDay());
    nova.paramByName(QStringLiteral("data_final")).setAsDateTime(deValor2->date().startOfDay());
    ResultRows linhas = leOrdens(nova);
    transacao.commit();

    // Changed only after the commit: if the search had failed, reabre would still have the
    // situations that match the rows on the screen.
    m_situacoes = marcadas;
    Q_Ordem_Servico->close();
    Q_Ordem_Servico->setSql(nova.sql());
    // The list takes over the statement with its filter and its parameter values as well as the
    // rows, because reabre later reads again from Q_Ordem_Servico itself.
    for (const Param &p : nova.params())
        Q_Ordem_Servico->paramByName(p.name()) = p;
    // Opens with the rows already in memory, so the search is not run a second time.
    Q_Ordem_Servico->open(std::move(linhas));
    atualizaBotoesSituacao();
}

void TF_Ordem_Servico::ComboCampoChange()
{
    const int c = ComboCampo->currentIndex();
    Field *f = c >= 0 && c < grdTableOrdemServico->columnCount() ? grdTableOrdemServico->gridModel()->field(c) : nullptr;
    // A column that is neither number nor text, such as a date, or one without a field leaves both
    // edits hidden, and the search then has no column filter. Both values are emptied at each
    // change so that one typed for the previous column is not applied to the new one.
    const FieldType tipo = f ? f->dataType() : FieldType::Unknown;
    const bool numero = tipo == FieldType::Integer || tipo == FieldType::Float;
    const bool texto = tipo == FieldType::String || tipo == FieldType::Memo;
    neValor->setVisible(numero);
    edValor->setVisible(texto);
    neValor->setValue(0);
    edValor->clear();
}

void TF_Ordem_Servico::reabre()
{
    WaitCursor espera;
    TrabalhoLongo trabalho(this, QStringLiteral("Localizar ordens de serviço"));
    TransacaoDaBusca transacao(Q_Ordem_Servico->database());
    // The same situations as the last search, whatever a printout left under key 1.
    ApagaClausulaIn(1);
    for (const QString &situacao : std::as_const(m_situacoes))
        GravaClausulaIn(1, situacao);
    // Runs the statement of the last search, with its company and column filter. What has been
    // typed or ticked since then does not count until the user searches again, which is the
    // difference from B_FiltroClick.
    ResultRows linhas = leOrdens(*Q_Ordem_Servico);
    // The rows are complete and the value list is stored before the old rows are closed, so a
    // failed refresh leaves the list as it was.
    transacao.commit();
    Q_Ordem_Servico->close();
    Q_Ordem_Servico->open(std::move(linhas));
    atualizaBotoesSituacao();
}

// ---- automatic refresh ----------------------------------------------------------------

void TF_Ordem_Servico::cbAtualizaClick()
{
    Timer1->setInterval(Tempo->value() * 1000);
    Timer1->stop();
    if (cbAtualiza->isChecked()) {
        // Started before the search, so the automatic refresh goes on even when this first search
        // throws. A tick that falls during a long search is dropped by Timer1Timer.
        Timer1->start();
        B_FiltroClick();
    }
}

void TF_Ordem_Servico::TempoChange()
{
    // On a running timer this begins a new count with the new interval; a stopped timer stays
    // stopped.
    Timer1->setInterval(Tempo->value() * 1000);
}

void TF_Ordem_Servico::Timer1Timer()
{
    // Never under an open record window or dialog, nor under long work that lets events run.
    if (QApplication::activeWindow() != this || TrabalhoLongo::emAndamento())
        return;
    // A tick that was skipped is not made up for; the next one simply tries again. reabre is used
    // so that a filter still being typed does not take effect by itself.
    reabre();
}

// ---- record operations ---------------------------------------------------------------

void TF_Ordem_Servico::B_NovoClick()
{
    F_Ordem_Servico_Detalhe->NovoRegistro(Q_Ordem_Servico);
}

void TF_Ordem_Servico::B_AlteraClick()
{
    TF_EntryGrid2::B_AlteraClick();
    // Double clicks arrive here too. When the Altera button is disabled the order still opens, but
    // only for viewing.
    if (B_Altera->isEnabled())
        F_Ordem_Servico_Detalhe->AlteraRegistro(Q_Ordem_Servico);
    else
        F_Ordem_Servico_Detalhe->ConsultaRegistro(Q_Ordem_Servico);
}

void TF_Ordem_Servico::grdTableOrdemServicoDblClick()
{
    B_AlteraClick();
}

void TF_Ordem_Servico::B_ExcluiClick()
{
    TF_EntryGrid2::B_ExcluiClick();
    F_Ordem_Servico_Detalhe->ExcluiRegistro(Q_Ordem_Servico);
}

void TF_Ordem_Servico::GravaSemValidacao()
{
    // Stores the current row, which the caller has put in editing and filled. The row is posted
    // without its checks, sent to the server in a transaction, and its pending changes are settled
    // only after the commit.
    Query *q = Q_Ordem_Servico;
    postaSemVerificacao(q);
    RecordTransaction transacao(*q->database());
    try {
        q->applyUpdates();
        transacao.commit();
    } catch (...) {
        transacao.rollback();
        // Nothing reached the server: the row shows the stored values again.
        q->cancelUpdates();
        // Passed on so that the caller stops: b_PreEncerrarClick must not go on to ask for a
        // situation that was not changed.
        throw;
    }
    // This comes after the commit because it gives up the earlier values that cancelUpdates needs
    // in the failure branch above.
    q->commitUpdates();
}

// ---- pre-closing -----------------------------------------------------------------------

bool TF_Ordem_Servico::transfereEquipamento(const Value &sequencial)
{
    TF_Transferencia_Objeto_Custo transferencia(this);
    transferencia.xSequencial_Ordem_Servico = sequencial.toDouble();
    transferencia.ShowModal();
    return transferencia.OK;
}

void TF_Ordem_Servico::b_PreEncerrarClick()
{
    Query *q = Q_Ordem_Servico;
    if (OS_Preventiva()) {
        Dialogs::error(this, QStringLiteral("Ordem de Serviço de Preventiva! "));
        return;
    }
    if (q->fieldByName(QStringLiteral("Sequencial_Tipo_Manutencao")).isNull()) {
        Dialogs::error(this, QStringLiteral("Ordem de Serviço não possui Tipo de Manutenção! "));
        return;
    }
    // Kept apart from the row because it is needed again after the transfer window and after the
    // first store.
    const Value sequencial = q->fieldByName(QStringLiteral("Sequencial_Ordem_Servico")).value();
    // A completed transfer also counts as the user's consent to pre-close, so the question further
    // down is asked only when none was made. The transfer is offered before it is known whether
    // the order is about to be pre-closed or the pre-closing cancelled.
    bool transferiu = false;
    if (Dialogs::confirm(this, QStringLiteral("Deseja fazer transferência de equipamento?")) == Dialogs::Yes)
        transferiu = transfereEquipamento(sequencial);

    const Field &preEncerrado = q->fieldByName(QStringLiteral("Pre_Encerrado"));
    // Null and "0" both mean that the order is not pre-closed; any other text leads to the
    // cancelling.
    if (!preEncerrado.isNull() && preEncerrado.asString() != u"0") {
        if (Dialogs::confirm(this, QStringLiteral("Ordem Serviço pré-encerrada!\nDeseja cancelar o pré-encerramento?"))
            != Dialogs::Yes)
            return;
        // Cancelling takes two stores. The first clears the flag; the server then works out the
        // situation that results from it, and the second puts that situation in the row. If the
        // first one throws, the second is not reached.
        q->edit();
        q->fieldByName(QStringLiteral("Pre_Encerrado")).setValue(QStringLiteral("0"));
        GravaSemValidacao();
        // Read after the change is stored: before it the server still says "P".
        Query s;
        s.setSql({QStringLiteral("Select vexor_man.situacao_os(:OS) situacao from dual ")});
        s.paramByName(QStringLiteral("OS")).setValue(sequencial);
        s.open();
        if (!s.isEmpty()) {
            // The first store posted the row, so it has to be put in editing again before another
            // field is set.
            q->edit();
            q->fieldByName(QStringLiteral("SITUACAO")).setValue(s.fieldByName(QStringLiteral("situacao")).value());
            GravaSemValidacao();
        }
        atualizaBotoesSituacao();
        return;
    }

    if (!transferiu
        && Dialogs::confirm(this, QStringLiteral("Pré-Encerrar Ordem Serviço? ")) != Dialogs::Yes)
        return;
    // User and time are read before edit, so a failure in either does not leave the row in
    // editing.
    const QString usuario = UsuarioAtual();
    const QDateTime agora = DataHoraServidor();
    q->edit();
    q->fieldByName(QStringLiteral("Pre_Encerrado")).setValue(QStringLiteral("1"));
    // Written along with the flag so that the row's colour and the buttons follow at once, without
    // a new search.
    q->fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("P"));
    q->fieldByName(QStringLiteral("USUARIO_PRE_ENCERRA")).setValue(usuario);
    q->fieldByName(QStringLiteral("DATA_PRE_ENCERRAMENTO")).setValue(agora);
    GravaSemValidacao();
    atualizaBotoesSituacao();
}

// ---- closing ---------------------------------------------------------------------------

void TF_Ordem_Servico::b_EncerrarClick()
{
    {
        // The closing window works directly on the list's current row. The block destroys it
        // before B_FiltroClick replaces the rows it was using. The search runs however the window
        // was left, and with the filters as they are now.
        TF_Encerramento_Ordem_Servico encerramento(this);
        encerramento.MainTable = Q_Ordem_Servico;
        encerramento.ShowModal();
    }
    // The list shows the order's new situation.
    B_FiltroClick();
}

// ---- totals and printout -------------------------------------------------------------------

void TF_Ordem_Servico::PercorreOrdensDaGrade(const std::function<bool(int)> &acao)
{
    // Hands acao the query row of each grid row, in the order shown, until it returns false.
    // Orders the grid does not show are not visited, so totals and printouts cover what the user
    // sees. Cells are read by row number and the current row does not move during the walk.
    Query *q = Q_Ordem_Servico;
    if (!q->active())
        return;
    // The rows are read where they are (the grid maps its rows to the query's):
    // an order number may repeat, so looking rows up by number could read another order.
    GridModel *m = grdTableOrdemServico->gridModel();
    const int linhas = m->rowCount();
    for (int r = 0; r < linhas; ++r)
        if (!acao(m->sourceRow(r)))
            break;
    // Afterwards the first order shown becomes the current one, whichever was current before. An
    // empty grid has no row 0 to map.
    if (m->rowCount() > 0)
        q->setCurrentRow(m->sourceRow(0));
}

void TF_Ordem_Servico::B_GraficoClick()
{
    {
        WaitCursor espera;
        ApagaClausulaIn(2);
        Query *q = Q_Ordem_Servico;
        // The -1 occurs only when the query is closed, and then the walk below returns without
        // calling the lambda that would use it.
        const int sequencial = q->active() ? q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index() : -1;
        QList<double> ordens;
        PercorreOrdensDaGrade([&](int linha) {
            ordens << q->cell(linha, sequencial).toDouble();
            return true;
        });
        // The chart reads key 2, so the situations of the last search under key 1 are left alone.
        // With no order shown, an empty list is passed.
        GravaClausulaIn(2, ordens);
    }
    auto grafico = std::make_unique<TF_Grafico_Totais_OS>(this);
    grafico->ShowModal();
}

void TF_Ordem_Servico::B_ImprimirOSClick()
{
    imprimirOrdemServico();
}

void TF_Ordem_Servico::imprimirOrdemServico()
{
    Query *q = Q_Ordem_Servico;
    // Becomes true when at least one marked order has been written to the value list; it is what
    // separates a report with data from the warning below.
    bool imprimir = false;
    Value ordemComAnexos, objetoComAnexos;
    {
        WaitCursor espera;
        // From here on key 1 holds order numbers in place of situations. The next search or
        // refresh writes the situations there again.
        ApagaClausulaIn(1);
        if (q->active()) {
            const int marca = q->fieldByName(QStringLiteral("FLAG")).index();
            const int sequencial = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
            const int objeto = q->fieldByName(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).index();
            PercorreOrdensDaGrade([&](int linha) {
                if (q->cell(linha, marca).toInt() != 1)
                    return true;
                Q_Anexos->close();
                Q_Anexos->paramByName(QStringLiteral("ORDEM_SERVICO")).setValue(q->cell(linha, sequencial));
                Q_Anexos->paramByName(QStringLiteral("OBJETO_INDUSTRIA")).setValue(q->cell(linha, objeto));
                Q_Anexos->open();
                // A row whose file name is empty does not count as an attachment.
                const bool anexos = !Q_Anexos->isEmpty()
                    && !Q_Anexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().isEmpty();
                Q_Anexos->close();
                // The first marked order whose equipment has files ends the walk, and its window
                // opens instead of the report. With marks on three orders and files on the second,
                // the first is already in the value list and the third is not looked at.
                if (anexos) {
                    ordemComAnexos = q->cell(linha, sequencial);
                    objetoComAnexos = q->cell(linha, objeto);
                    return false;
                }
                GravaClausulaIn(1, q->cell(linha, sequencial).toDouble());
                imprimir = true;
                return true;
            });
        }
    }
    // These values stay unassigned when no marked order had files, and the report is then run for
    // the orders collected.
    if (ordemComAnexos.isValid() && !ordemComAnexos.isNull()) {
        auto janela = std::make_unique<TF_Visualiza_Impressao_OS>(this);
        janela->ListaOrdens = this;
        janela->OrdemServico = ordemComAnexos;
        janela->ObjetoIndustria = objetoComAnexos;
        janela->ShowModal();
        return;
    }
    if (!imprimir) {
        Dialogs::warning(this, TF_ROrdemServicoNovo::MensagemSemDados);
        throw Abort();
    }
    auto relatorio = std::make_unique<TF_ROrdemServicoNovo>(this);
    relatorio->executarRelatorioOrdemServico(Report::Device::Screen);
}

// ---- requisitions -----------------------------------------------------------------------

void TF_Ordem_Servico::btnRequisicaoClick()
{
    Query *q = Q_Ordem_Servico;
    if (!q->active() || q->currentRow() < 0)
        return;
    TF_Requisicao_Novo::OrdemServico os;
    os.tipoMovimentacao = q->fieldByName(QStringLiteral("TP_MOV_OS_MANUT_INDUSTRIAL")).value();
    os.sequencial = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
    os.numero = q->fieldByName(QStringLiteral("NUMERO_ORDEM_SERVICO")).value();
    // The dates come from the edits as they stand now, which can differ from those of the last
    // search; the other values come from the current row.
    os.dataInicial = deValor1->date();
    os.dataFinal = deValor2->date();
    os.empresa = q->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    TF_Requisicao_Novo::AbreRequisicaoDaOrdem(this, os);
}

// ---- marks and export ---------------------------------------------------------------------

int TF_Ordem_Servico::colunaMarca() const
{
    return grdTableOrdemServico->columnOfField(QStringLiteral("FLAG"));
}

// The mark lives only in the list: it is written with neither the update
// object nor the record checks, so it never becomes a change to store.
void TF_Ordem_Servico::gravaMarca(int linhaFonte, int valor)
{
    // Callers must hold a SemGravacao around this call, or post would run the record checks and
    // leave the mark behind as a change to store. edit works on the current row, so the row asked
    // for is made current first if it is not already.
    Query *q = Q_Ordem_Servico;
    if (q->currentRow() != linhaFonte)
        q->setCurrentRow(linhaFonte);
    q->edit();
    q->fieldByName(QStringLiteral("FLAG")).setValue(valor);
    q->post();
}

namespace {
// Takes the update object and the before-post handler away from a query for a scope.
struct SemGravacao {
    Query *q;
    UpdateSQL *u;
    Query::Event antesGravar, aposRolar;
    // The scroll handler goes as well, so that going through many rows does not update the buttons
    // at each step; the callers do that once afterwards. The update object is saved in the
    // initialiser list, before the body takes it off the query.
    explicit SemGravacao(Query *query)
        : q(query), u(query->updateObject()), antesGravar(std::exchange(query->beforePost, nullptr)),
          aposRolar(std::exchange(query->afterScroll, nullptr))
    {
        q->setUpdateObject(nullptr);
    }
    // Runs on an exception too, so a failed mark cannot leave the query without its checks or its
    // update object.
    ~SemGravacao()
    {
        q->setUpdateObject(u);
        q->beforePost = std::move(antesGravar);
        q->afterScroll = std::move(aposRolar);
    }
};
}

void TF_Ordem_Servico::alternaMarca(int linhaGrid)
{
    Query *q = Q_Ordem_Servico;
    const int fonte = grdTableOrdemServico->gridModel()->sourceRow(linhaGrid);
    // A row in editing is left alone: setting the mark ends in post, which would also post the
    // user's other changes, and without their checks.
    if (!q->active() || fonte < 0 || q->isEditing())
        return;
    const int coluna = q->fieldByName(QStringLiteral("FLAG")).index();
    const int atual = q->cell(fonte, coluna).toInt();
    {
        SemGravacao sem(q);
        // Any value other than 1 counts as unmarked and becomes 1.
        gravaMarca(fonte, atual == 1 ? 0 : 1);
    }
    atualizaBotoesSituacao();
}

void TF_Ordem_Servico::marca(const std::function<int(int)> &f)
{
    Query *q = Q_Ordem_Servico;
    if (!q->active())
        return;
    GridModel *m = grdTableOrdemServico->gridModel();
    const int coluna = q->fieldByName(QStringLiteral("FLAG")).index();
    {
        SemGravacao sem(q);
        // Keeps the grid from following each of the row changes below.
        q->disableControls();
        // Declared after sem and so destroyed before it: the controls are switched on again, also
        // after an exception, while the scroll handler is still away.
        struct Reativa {
            Query *q;
            ~Reativa() { q->enableControls(); }
        } reativa{q};
        const int linhas = m->rowCount();
        // Goes by the rows of the grid, so orders it does not show keep their marks. f receives
        // the present mark and returns the new one, and only a row whose mark differs is posted:
        // with 100 orders shown and 90 already marked, marking all makes 10 posts.
        for (int r = 0; r < linhas; ++r) {
            const int fonte = m->sourceRow(r);
            const int atual = q->cell(fonte, coluna).toInt();
            const int novo = f(atual);
            if (novo != atual)
                gravaMarca(fonte, novo);
        }
    }
    // The loop leaves the last changed row current, so the list goes back to its first row. The
    // handlers are in place again by now.
    if (m->rowCount() > 0)
        q->setCurrentRow(m->sourceRow(0));
    atualizaBotoesSituacao();
}

void TF_Ordem_Servico::btnMarcarTodosClick()
{
    marca([](int) { return 1; });
}

void TF_Ordem_Servico::btnDesmarcarTodosClick()
{
    marca([](int) { return 0; });
}

void TF_Ordem_Servico::btnInverterTodosClick()
{
    marca([](int atual) { return atual == 1 ? 0 : 1; });
}

void TF_Ordem_Servico::btnExportaExcelClick()
{
    Query *q = Q_Ordem_Servico;
    // One mark anywhere among the query's rows limits the export to the marked orders; without any
    // mark the whole grid is exported. The search for a mark stops at the first one found.
    bool algumaMarcada = false;
    int coluna = -1;
    if (q->active()) {
        coluna = q->fieldByName(QStringLiteral("FLAG")).index();
        for (int r = 0; r < q->recordCount() && !algumaMarcada; ++r)
            algumaMarcada = q->cell(r, coluna).toInt() == 1;
    }
    if (!algumaMarcada) {
        ExportaGridExcel(grdTableOrdemServico);
        return;
    }
    TDBGrid *g = grdTableOrdemServico;
    // The grid keeps the filter and calls it later, so the filter holds a guarded pointer and lets
    // no row through once the query is gone. As with the row colours, it is given rows of the
    // query.
    QPointer<Query> consulta = q;
    g->setRowFilter([consulta, coluna](int linha) { return consulta && consulta->cell(linha, coluna).toInt() == 1; });
    // Takes the filter off also when the export throws; otherwise the grid would go on showing
    // only the marked orders.
    struct Limpa {
        TDBGrid *g;
        ~Limpa() { g->clearRowFilter(); }
    } limpa{g};
    ExportaGridExcel(g);
}

QString TF_Ordem_Servico::TempoEstimadoTexto(const Value &minutos)
{
    // An order without labour has no minutes: the cell stays empty.
    if (minutos.isNull() || !minutos.isValid())
        return {};
    // Rounded to whole minutes before it is split, so 89.6 becomes 90 and reads 01:30 and the
    // minutes never reach 60. The two digits are a minimum: 125 gives 02:05 and 6000 gives 100:00.
    const qlonglong total = qRound64(minutos.toDouble());
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}
