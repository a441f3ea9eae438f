/*
 * Edits one requisition: the header fields belong to the current row of the list window's query,
 * and the items to a query reopened by the header's year and number. FormShow fills the window,
 * DBEdit2Exit adapts the panels to the movement type, and FormActivate then decides which buttons
 * work from the approval and fulfilment state. Items are added and changed in a separate item
 * window that works on this window's item query, so the rules attached to that query run for its
 * posts too. Deleting or approving an item reaches the database at once in a transaction, while
 * header edits wait for a save. On closing, a header left without items is removed.
 */
#include "U_Requisicao_Novo_Detalhe.h"

#include "BemRequisicao.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "DBGrid.h"
#include "DataLink.h"
#include "Dialogs.h"
#include "Conflito.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "ToolStrip.h"
#include "U_Consulta_Estoque.h"
#include "U_Imprime_Requisicao.h"
#include "U_Item_Requisicao_Novo2.h"
#include "U_Requisicao_Novo.h"
#include "UpdateSQL.h"
#include "ValidacaoEstoque.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QPalette>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <utility>

// Set by the constructor to the window built last; being a QPointer, it becomes null by itself
// when that window is destroyed, so users must test it.
QPointer<TF_Requisicao_Novo_Detalhe> F_Requisicao_Novo_Detalhe;

namespace {

// Compared exactly with the text in ATENDIDA, including case and the accent in the second one, so
// neither may be reworded as if it were a mere caption.
const QString Sim = QStringLiteral("Sim");
const QString Nao = QStringLiteral("Não");

// The object name matters, because montaCabecalho finds its buttons again by name. With NoFocus a
// click leaves the focus where it was, which is why the search handlers move it to the edit
// themselves.
QToolButton *botao(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Writes a looked-up value only when it differs, so refreshing a row is no change.
void poe(Field &f, const Value &v)
{
    // The null state is compared as well as the text, since a null and an empty string can look
    // the same as text and a change from one to the other would be missed.
    if (f.isNull() != v.isNull() || f.asString() != v.toString())
        f.setValue(v);
}

// Does not return: after the message it throws Abort, so callers need no return after it and
// whatever they had left to do is skipped.
void recusa(QWidget *pai, Dialogs::Kind tipo, const QString &texto)
{
    Dialogs::instance().message(pai, tipo, texto, Dialogs::Ok);
    throw Abort();
}

// One line of the header: what the user types, where it goes, and how it is looked up.
struct LinhaCabecalho {
    // Lines that name the same panel share one frame and are shown or hidden together, as the two
    // warehouse lines are.
    const char *painel;      // panel that holds the line (shown by the movement type), or null
    const char *legenda;
    const char *edit;
    const char *campo;
    const char *botao;       // search button, or null
    const char *descricao;   // looked-up description field, or null
    // Zero leaves the width free; otherwise the edit may grow to this value plus 20 pixels, so 80
    // gives a maximum of 100.
    int largura;             // of the code edit
};

// The order here is the order on screen, because a panel is placed when its first line is met. The
// edit and button names are looked up again at the end of montaCabecalho, and a description's edit
// is named DBText_ plus its field, so renaming an entry means changing those lookups as well.
const LinhaCabecalho Linhas[] = {
    {nullptr, "Tipo Movimentação", "DBEdit2", "CODIGO_TIPO_MOVIMENTACAO", "b_movimentacao", "DESCRICAO_TIPO_MOVIMENTACAO", 80},
    {nullptr, "Observações", "DBEdit1", "OBSERVACOES", nullptr, nullptr, 0},
    {"PnlOrdemServicoManutencaoIndustrial", "Ordem Serviço (Man. Ind.)", "DBEdit4", "NUM_OS_MANUTENCAO_INDUSTRIAL",
     "b_pesquisaOrdemServicoManutencaoIndustrial", "DESC_OS_MANUTENCAO_INDUSTRIAL", 100},
    {"PnlOrdemServicoFrotas", "Ordem Serviço (Frotas)", "DBEdit5", "SEQUENCIAL_ORDEM_SERVICO", "b_pesquisaOrdemServicoFrotas",
     "DESC_OS_FROTAS", 100},
    {"PainelCliente", "Cliente", "DBEdit6", "CODIGO_CLIENTE", "SpeedButton6", "RAZAO_SOCIAL_CLIENTE", 80},
    {"PnlAlmoxaridadoDestino", "Almoxarifado Origem", "DBEdtAlmoxOrigem", "CODIGO_ALMOXARIFADO_ORIGEM",
     "b_almoxarifadoOrigem", "NOME_ALMOXARIFADO_ORIGEM", 80},
    {"PnlAlmoxaridadoDestino", "Almoxarifado Destino", "DBEdit3", "CODIGO_ALMOXARIFADO_DESTINO", "SpeedButton1",
     "NOME_ALMOXARIFADO_DESTINO", 80},
    {"pnlBem", "Bem", "edtBem", "CODIGO_BEM", "btnBem", "DESCRICAO_BEM", 80},
    {"pnlDocumentoIntegracao", "Documento Integração", "edtDocumentoIntegracao", "DOCUMENTO_INTEGRACAO", nullptr, nullptr, 0},
};


} // namespace

// The list window must be a valid pointer from the start, since building the header binds its
// edits to that window's query. FirstTabField is set last because DBDateEdit1 exists only after
// montaCabecalho has run.
TF_Requisicao_Novo_Detalhe::TF_Requisicao_Novo_Detalhe(TF_Requisicao_Novo *parent)
    : TF_DetailGrid2(parent), m_lista(parent)
{
    setObjectName(QStringLiteral("F_Requisicao_Novo_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhe Requisição"));
    resize(1100, 640);
    F_Requisicao_Novo_Detalhe = this;

    B_Print = toolStrip().addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprime a requisição"));
    Guard::connect(B_Print, &QToolButton::clicked, this, [this](bool) { B_PrintClick(); });

    auto *cabecalho = new QWidget(clientArea());
    cabecalho->setObjectName(QStringLiteral("Panel_Cabecalho"));
    montaCabecalho(cabecalho);
    clientLayout()->addWidget(cabecalho);
    auto *itens = new QWidget(clientArea());
    itens->setObjectName(QStringLiteral("Panel_Itens"));
    montaItens(itens);
    clientLayout()->addWidget(itens, 1);
    FirstTabField = DBDateEdit1;
}

TF_Requisicao_Novo_Detalhe::~TF_Requisicao_Novo_Detalhe()
{
    if (Q_Item_Requisicao)
        Q_Item_Requisicao->close();
}

// Builds the header from the Linhas table and binds each edit directly to the list's query, so
// typing here changes the list's current row and not a copy. It ends by filling the member
// pointers through the object names and by attaching the exit lookups and the searches.
void TF_Requisicao_Novo_Detalhe::montaCabecalho(QWidget *area)
{
    Query *dados = m_lista->Q_Requisicao;
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);

    auto *topo = new QHBoxLayout;
    layout->addLayout(topo);
    topo->addWidget(new QLabel(QStringLiteral("Requisição:"), area));
    DBText1 = new QLabel(area);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setMinimumWidth(150);
    QFont negrito = DBText1->font();
    negrito.setBold(true);
    DBText1->setFont(negrito);
    topo->addWidget(DBText1);
    topo->addWidget(new QLabel(QStringLiteral("Data"), area));
    DBDateEdit1 = new TDBDateEdit(area, QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setDataSource(dados, QStringLiteral("DATA"));
    topo->addWidget(DBDateEdit1);
    Label3 = new QLabel(QStringLiteral("Funcionário:"), area);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(area);
    Label4->setObjectName(QStringLiteral("Label4"));
    topo->addWidget(Label3);
    topo->addWidget(Label4);
    topo->addStretch(1);

    // Each line sits in its panel; lines without one share a plain frame.
    QHash<QString, QFrame *> paineis;
    // Keeps the grid of each panel by name so that a later line with the same panel is added to it
    // instead of opening a second frame.
    QHash<QString, QGridLayout *> grades;
    // Returns the grid of the named panel and creates the frame the first time the name appears; a
    // null name stands for the shared Panel_Geral. Column 0 has a fixed minimum so that captions
    // line up across separate frames, and column 3 takes the spare width.
    auto painel = [&](const char *nome) -> QGridLayout * {
        const QString n = nome ? QString::fromLatin1(nome) : QStringLiteral("Panel_Geral");
        if (!grades.contains(n)) {
            auto *f = new QFrame(area);
            f->setObjectName(n);
            auto *g = new QGridLayout(f);
            g->setContentsMargins(0, 0, 0, 0);
            g->setHorizontalSpacing(4);
            g->setVerticalSpacing(2);
            g->setColumnMinimumWidth(0, 150);
            g->setColumnStretch(3, 1);
            layout->addWidget(f);
            paineis.insert(n, f);
            grades.insert(n, g);
        }
        return grades.value(n);
    };
    for (const LinhaCabecalho &l : Linhas) {
        QGridLayout *g = painel(l.painel);
        // Read once before anything is added, because the first widget placed in the new row
        // raises the count and the remaining cells would land one row lower.
        const int linha = g->rowCount();
        g->addWidget(new QLabel(QString::fromUtf8(l.legenda), g->parentWidget()), linha, 0);
        auto *e = new TDBEdit(g->parentWidget(), QString::fromLatin1(l.edit));
        e->setDataSource(dados, QString::fromLatin1(l.campo));
        if (l.largura > 0)
            e->setMaximumWidth(l.largura + 20);
        if (l.botao) {
            QToolButton *b = botao(g->parentWidget(), QString::fromLatin1(l.botao), QStringLiteral("..."));
            e->setSearchButton(b);
            auto *caixa = new QHBoxLayout;
            caixa->setSpacing(2);
            caixa->addWidget(e);
            caixa->addWidget(b);
            g->addLayout(caixa, linha, 1);
        } else {
            // Spans columns 1 to 3, which works because the lines without a button have no
            // description either. A line with a description but no button would put both widgets
            // in the same cells.
            g->addWidget(e, linha, 1, 1, 3);
        }
        if (l.descricao) {
            auto *d = new TDBEdit(g->parentWidget(), QStringLiteral("DBText_") + QString::fromLatin1(l.descricao));
            d->setDataSource(dados, QString::fromLatin1(l.descricao));
            // The description comes from a lookup and is not typed: it is read-only and takes no
            // focus, so tabbing goes from one code edit to the next.
            d->setReadOnlyFlag(true);
            d->setFocusPolicy(Qt::NoFocus);
            d->setMinimumWidth(250);
            g->addWidget(d, linha, 2, 1, 2);
        }
    }
    // Returns null when no child has that name, and the pointers are used straight away below, so
    // these names and the Linhas table must change together.
    auto edit = [this](const char *nome) { return findChild<TDBEdit *>(QString::fromLatin1(nome)); };
    auto botaoDe = [this](const char *nome) { return findChild<QToolButton *>(QString::fromLatin1(nome)); };
    DBEdit1 = edit("DBEdit1");
    DBEdit1->setMaxLength(500);
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit4 = edit("DBEdit4");
    DBEdit5 = edit("DBEdit5");
    DBEdit6 = edit("DBEdit6");
    DBEdtAlmoxOrigem = edit("DBEdtAlmoxOrigem");
    edtBem = edit("edtBem");
    edtDocumentoIntegracao = edit("edtDocumentoIntegracao");
    edtDocumentoIntegracao->setMaxLength(30);
    for (TDBEdit *e : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdtAlmoxOrigem, edtBem})
        e->setNumericEntry(true);
    DescricaoTipoMovimentacao = edit("DBText_DESCRICAO_TIPO_MOVIMENTACAO");
    DescOsManutencao = edit("DBText_DESC_OS_MANUTENCAO_INDUSTRIAL");
    DescOsFrotas = edit("DBText_DESC_OS_FROTAS");
    RazaoSocialCliente = edit("DBText_RAZAO_SOCIAL_CLIENTE");
    NomeAlmoxarifadoOrigem = edit("DBText_NOME_ALMOXARIFADO_ORIGEM");
    NomeAlmoxarifadoDestino = edit("DBText_NOME_ALMOXARIFADO_DESTINO");
    DescricaoBem = edit("DBText_DESCRICAO_BEM");
    b_movimentacao = botaoDe("b_movimentacao");
    SpeedButton1 = botaoDe("SpeedButton1");
    b_almoxarifadoOrigem = botaoDe("b_almoxarifadoOrigem");
    b_pesquisaOrdemServicoFrotas = botaoDe("b_pesquisaOrdemServicoFrotas");
    b_pesquisaOrdemServicoManutencaoIndustrial = botaoDe("b_pesquisaOrdemServicoManutencaoIndustrial");
    SpeedButton6 = botaoDe("SpeedButton6");
    btnBem = botaoDe("btnBem");
    // The panel names must match the table as well: QHash gives a null pointer for an unknown key,
    // and FormShow and DBEdit2Exit use these pointers without testing them.
    PnlOrdemServicoManutencaoIndustrial = paineis.value(QStringLiteral("PnlOrdemServicoManutencaoIndustrial"));
    PnlOrdemServicoFrotas = paineis.value(QStringLiteral("PnlOrdemServicoFrotas"));
    PainelCliente = paineis.value(QStringLiteral("PainelCliente"));
    PnlAlmoxaridadoDestino = paineis.value(QStringLiteral("PnlAlmoxaridadoDestino"));
    pnlBem = paineis.value(QStringLiteral("pnlBem"));
    pnlDocumentoIntegracao = paineis.value(QStringLiteral("pnlDocumentoIntegracao"));

    // Exit lookups.
    const QList<QPair<TDBEdit *, void (TF_Requisicao_Novo_Detalhe::*)()>> saidas = {
        {DBEdit2, &TF_Requisicao_Novo_Detalhe::DBEdit2Exit},
        {DBEdit3, &TF_Requisicao_Novo_Detalhe::DBEdit3Exit},
        {DBEdtAlmoxOrigem, &TF_Requisicao_Novo_Detalhe::DBEdtAlmoxOrigemExit},
        {DBEdit4, &TF_Requisicao_Novo_Detalhe::DBEdit4Exit},
        {DBEdit5, &TF_Requisicao_Novo_Detalhe::DBEdit5Exit},
        {DBEdit6, &TF_Requisicao_Novo_Detalhe::DBEdit6Exit},
        {edtBem, &TF_Requisicao_Novo_Detalhe::edtBemExit},
        {edtDocumentoIntegracao, &TF_Requisicao_Novo_Detalhe::edtBemExit},
    };
    // The method pointer is copied into a capture of its own because a structured binding cannot
    // be captured directly before C++20. The asset and the integration document share edtBemExit,
    // so leaving either one resolves the asset again.
    for (const auto &[e, saida] : saidas)
        e->OnExit = [this, saida = saida](QWidget *) { (this->*saida)(); };

    // Searches.
    const QString almoxarifados =
        QStringLiteral("SELECT /*PRG# 2055*/ Nome \"Nome\", Codigo_Almoxarifado \"Almoxarifado\" FROM VEXOR_MAT.v_Almoxarifado ");
    Guard::connect(b_movimentacao, &QToolButton::clicked, this, [this](bool) { b_movimentacaoClick(); });
    // The name comes first in this SELECT and the code second, hence result column 2. The order
    // and customer searches below list the key first and pass 1, so reordering a SELECT means
    // changing these numbers too.
    Guard::connect(SpeedButton1, &QToolButton::clicked, this,
                   [this, almoxarifados](bool) { pesquisa2(DBEdit3, almoxarifados, 2, 1); });
    Guard::connect(b_almoxarifadoOrigem, &QToolButton::clicked, this,
                   [this, almoxarifados](bool) { pesquisa2(DBEdtAlmoxOrigem, almoxarifados, 2, 1); });
    // Offers only orders without a closing date, newest first. The left join keeps orders whose
    // equipment is not found, which then appear without a description.
    Guard::connect(b_pesquisaOrdemServicoFrotas, &QToolButton::clicked, this, [this](bool) {
        pesquisa2(DBEdit5,
                  QStringLiteral("SELECT /*PRG# 2055*/ OS.SEQUENCIAL_ORDEM_SERVICO \"Odem Serviço\", "
                                 "CAST(E.CODIGO_EQUIPAMENTO||'-'||VEXOR_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO) "
                                 "AS VARCHAR(50)) \"Descrição Equipamento\", OS.DATA_ABERTURA \"Data Abertura\" "
                                 "FROM VEXOR_FRO.ORDEM_SERVICO OS LEFT JOIN VEXOR_FRO.EQUIPAMENTO E "
                                 "ON E.CODIGO_EQUIPAMENTO = OS.CODIGO_EQUIPAMENTO WHERE OS.DATA_ENCERRAMENTO IS NULL "
                                 "ORDER BY OS.DATA_ABERTURA DESC"),
                  1, 2);
    });
    // The company is put into the SQL when the button is clicked, not when the window is built, so
    // the search follows the company selected in the list at that moment.
    Guard::connect(b_pesquisaOrdemServicoManutencaoIndustrial, &QToolButton::clicked, this, [this](bool) {
        pesquisa2(DBEdit4,
                  QStringLiteral("SELECT /*PRG# 2055*/ OS.NUMERO_ORDEM_SERVICO \"Odem Serviço\", OS.DESCRICAO_ORDEM_SERVICO "
                                 "\"Descrição\", I.NUMERO_TAG||' - '||I.DESCRICAO \"Descrição Equipamento\", "
                                 "OS.DATA_ABERTURA \"Data Abertura\" FROM VEXOR_MAN.ORDEM_SERVICO OS "
                                 "LEFT JOIN VEXOR_MAN.OBJETO_INDUSTRIA I ON I.SEQUENCIAL_OBJETO_INDUSTRIA = "
                                 "OS.SEQUENCIAL_OBJETO_INDUSTRIA WHERE OS.DATA_ENCERRAMENTO IS NULL "
                                 "AND OS.CODIGO_EMPRESA = %1 ORDER BY OS.DATA_ABERTURA DESC")
                      .arg(m_lista->empresaSelecionada()),
                  1, 2);
    });
    Guard::connect(SpeedButton6, &QToolButton::clicked, this, [this](bool) {
        pesquisa2(DBEdit6,
                  QStringLiteral("SELECT  Codigo_Cliente \"Código\", razao_social \"Razão Social\",  cgc \"CGC\"  "
                                 "FROM VEXOR_FIN.Cliente order by Razao_social "),
                  1, 2);
    });
    // Joins two sources of assets, active fleet equipment and industrial objects, under one outer
    // SELECT so that a single :wordsearch filters both halves. UNION drops equal rows, but an
    // asset found in both with a plate in the first stays twice, as the second half has an empty
    // plate. Column 2, the code, is what goes into the asset field.
    auto pesquisaBem = [this] {
        pesquisa1(edtBem,
                  {QStringLiteral(" SELECT /*PRG# 5049*/ * "), QStringLiteral("   FROM ( "),
                   QStringLiteral("SELECT substr(E.DESCRICAO,1,40) \"Descrição\", E.CODIGO_BEM \"Código\", EF.NUMERO_PLACA \"Placa\""),
                   QStringLiteral("  FROM VEXOR_FIS.BEM E JOIN VEXOR_FRO.EQUIPAMENTO EF ON EF.ID_BEM = E.ID_BEM"),
                   QStringLiteral(" WHERE EF.ATIVO_INATIVO = 'A'"), QStringLiteral("UNION"),
                   QStringLiteral("SELECT substr(E.DESCRICAO,1,40), E.CODIGO_BEM, ''"),
                   QStringLiteral("  FROM VEXOR_FIS.BEM E JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = E.ID_BEM"),
                   QStringLiteral(" ) T WHERE \"Descrição\" like :wordsearch order by 1")},
                  2);
    };
    Guard::connect(btnBem, &QToolButton::clicked, this, [pesquisaBem](bool) { pesquisaBem(); });
    // The integration document shares the asset's F3 search, whether or not the asset's panel is shown.
    auto *f3 = new QAction(edtDocumentoIntegracao);
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // Limits F3 to the time this edit has the focus. The search then moves the focus to edtBem and
    // writes the asset code there, leaving the document's own text alone.
    f3->setShortcutContext(Qt::WidgetShortcut);
    edtDocumentoIntegracao->addAction(f3);
    Guard::connect(f3, &QAction::triggered, this, [pesquisaBem](bool) { pesquisaBem(); });
}

// Sets up the item query with its write statements and rules, then the grid that shows it, then
// the buttons and menu entries. Nothing is opened here; abreItens does that once the header's key
// is known.
void TF_Requisicao_Novo_Detalhe::montaItens(QWidget *area)
{
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(4, 2, 4, 4);
    auto *botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    SpeedButton3 = botao(area, QStringLiteral("SpeedButton3"), QStringLiteral("A&diciona"));
    SpeedButton4 = botao(area, QStringLiteral("SpeedButton4"), QStringLiteral("&Modifica"));
    SpeedButton5 = botao(area, QStringLiteral("SpeedButton5"), QStringLiteral("&Exclui"));
    b_estoque = botao(area, QStringLiteral("b_estoque"), QStringLiteral("Es&toque"));
    SpeedButton2 = botao(area, QStringLiteral("SpeedButton2"), QStringLiteral("&Aprovar"));
    for (QToolButton *b : {SpeedButton3, SpeedButton4, SpeedButton5, b_estoque, SpeedButton2}) {
        b->setMinimumWidth(80);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);

    Q_Item_Requisicao = new Query(this, QStringLiteral("Q_Item_Requisicao"));
    // The outer SELECT exists because VALOR_SAIDA uses the alias CUSTO_MEDIO, which the SELECT
    // that defines it cannot refer to: a cost of 2.50 and a requested quantity of 4 give 10.00.
    // Warehouse, cost object, commitment, account and asset are left joins, so an item lacking
    // them is still listed, while material, unit and family must exist. MAX reduces several stock
    // addresses to one and keeps one row per item.
    Q_Item_Requisicao->setSql({
        QStringLiteral("SELECT T.*, T.CUSTO_MEDIO * T.QUANTIDADE_REQUISITADA VALOR_SAIDA FROM ("),
        QStringLiteral("SELECT /*PRG# 2055*/ I.CODIGO_MATERIAL, M.NOME \"Nome Material\", I.ANO_REQUISICAO, I.NUMERO_REQUISICAO,"),
        QStringLiteral("       I.CODIGO_CTE, I.ANO_ORDEM_SERVICO, I.NUMERO_ORDEM_SERVICO, I.SEQUENCIAL_MATERIAL,"),
        QStringLiteral("       I.CODIGO_OBJETO_CUSTO, O.DESCRICAO \"Descrição Objeto Custo\", I.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       A.NOME \"Descricao Almoxarifado\", I.QUANTIDADE_REQUISITADA, M.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       U.DESCRICAO UNIDADE_MEDIDA, I.QUANTIDADE_RETIRADA, I.DATA_ATENDIMENTO, I.ORIGEM,"),
        QStringLiteral("       I.QUANTIDADE_APROVADA, I.CODIGO_LOCAL, I.ID_BEM, EQ.DESCRICAO descricao_bem, EQ.CODIGO_BEM codigo_bem,"),
        QStringLiteral("       I.VALOR_UNITARIO, I.REQUISICAO_VALOR, M.CODIGO_FAMILIA, M.CODIGO_GRUPO, I.QUANTIDADE_DIGITADA,"),
        QStringLiteral("       I.CODIGO_UNIDADE_DIGITADA, M.FORMA_COMPRA, I.CODIGO_EMPENHO, E.DESCRICAO Descricao_Empenho,"),
        QStringLiteral("       R.Codigo_Tipo_Movimentacao, F.CONTROLA_COTA_CONSUMO,"),
        QStringLiteral("       I.QUANTIDADE_DIGITADA_RET - I.QUANTIDADE_TRANSFERIDA RETORNO, I.QUANTIDADE_TRANSFERIDA RECEBIDA,"),
        QStringLiteral("       (SELECT MAX(EA.DESCRICAO) FROM VEXOR_MAT.ESTOQUE ES"),
        QStringLiteral("          JOIN VEXOR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = ES.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("         WHERE ES.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO AND ES.CODIGO_MATERIAL = I.CODIGO_MATERIAL) ENDERECO_ALMOXARIFADO,"),
        QStringLiteral("       C.DESCRICAO, C.CODIGO_CONTA_CONTABIL,"),
        QStringLiteral("       VEXOR_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL , R.DATA, R.CODIGO_EMPRESA ) CUSTO_MEDIO, R.USUARIO_CRIACAO"),
        QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I"),
        QStringLiteral("  JOIN VEXOR_MAT.REQUISICAO R ON R.ANO_REQUISICAO = I.ANO_REQUISICAO AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  JOIN VEXOR_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"),
        QStringLiteral("  JOIN VEXOR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
        QStringLiteral("  LEFT JOIN VEXOR_GER.EMPENHO E ON E.CODIGO_EMPENHO = I.CODIGO_EMPENHO"),
        // An item without an account is listed once, not once per account.
        QStringLiteral("  LEFT JOIN VEXOR_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL"),
        QStringLiteral("  LEFT JOIN VEXOR_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("  LEFT JOIN VEXOR_FIS.BEM EQ ON EQ.ID_BEM = I.ID_BEM"),
        QStringLiteral(" WHERE I.ANO_REQUISICAO = :ANO_REQUISICAO AND I.NUMERO_REQUISICAO = :NUMERO_REQUISICAO"),
        QStringLiteral(") T"),
    });
    // Runs at each opening, so the formats hold again after abreItens closes and reopens the
    // query: five decimals for the quantity, two for the money columns.
    Q_Item_Requisicao->afterOpen = [](Query &q) {
        q.fieldByName(QStringLiteral("quantidade_requisitada")).displayFormat = QStringLiteral(",0.00000");
        q.fieldByName(QStringLiteral("custo_medio")).displayFormat = QStringLiteral(",0.00");
        q.fieldByName(QStringLiteral("valor_saida")).displayFormat = QStringLiteral(",0.00");
    };
    // The item query joins many tables, so the statements that write are given by hand and touch
    // ITEM_REQUISICAO alone. Columns brought in by the joins, such as the material's name, are
    // shown but not written.
    UpdateSQL1 = new UpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    UpdateSQL1->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAT.ITEM_REQUISICAO"),
        QStringLiteral("  (CODIGO_MATERIAL, ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_OBJETO_CUSTO, CODIGO_ALMOXARIFADO,"),
        QStringLiteral("   QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA,"),
        QStringLiteral("   CODIGO_EMPENHO, ID_BEM)"),
        QStringLiteral("VALUES (:CODIGO_MATERIAL, :ANO_REQUISICAO, :NUMERO_REQUISICAO, :CODIGO_OBJETO_CUSTO, :CODIGO_ALMOXARIFADO,"),
        QStringLiteral("   :QUANTIDADE_REQUISITADA, :QUANTIDADE_APROVADA, :QUANTIDADE_DIGITADA, :CODIGO_UNIDADE_DIGITADA,"),
        QStringLiteral("   :CODIGO_EMPENHO, :ID_BEM)"),
    };
    // The row is found by its OLD_ key values, and the material is not among the columns set, so
    // an update cannot turn an item into another material. Such a change takes a delete and a new
    // item.
    UpdateSQL1->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAT.ITEM_REQUISICAO SET"),
        QStringLiteral("  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,"),
        QStringLiteral("  QUANTIDADE_REQUISITADA = :QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA = :QUANTIDADE_APROVADA,"),
        QStringLiteral("  QUANTIDADE_DIGITADA = :QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA = :CODIGO_UNIDADE_DIGITADA,"),
        QStringLiteral("  CODIGO_EMPENHO = :CODIGO_EMPENHO, ID_BEM = :ID_BEM"),
        QStringLiteral("WHERE CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL AND ANO_REQUISICAO = :OLD_ANO_REQUISICAO"),
        QStringLiteral("  AND NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
    };
    // Year, number and material together identify the item, without a separate item number, so
    // these statements rely on a material appearing once in a requisition.
    UpdateSQL1->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAT.ITEM_REQUISICAO"),
        QStringLiteral("WHERE CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL AND ANO_REQUISICAO = :OLD_ANO_REQUISICAO"),
        QStringLiteral("  AND NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
    };
    Q_Item_Requisicao->setUpdateObject(UpdateSQL1);
    DataLink::setAutoEdit(Q_Item_Requisicao, false);
    m_validacao = new ValidacaoEstoque(this);
    // These handlers belong to the query and not to a button, so they also run for inserts and
    // posts made by the item window and for the post inside the approval.
    Q_Item_Requisicao->afterInsert = [this](Query &q) { Q_Item_RequisicaoAfterInsert(q); };
    Q_Item_Requisicao->beforePost = [this](Query &q) { Q_Item_RequisicaoBeforePost(q); };

    // Holds the family and group of one material. abreFamiliaGrupo fills it for the current item,
    // and permissaoGrupo then reads its two keys from it.
    Q_Familia_Grupo = new Query(this, QStringLiteral("Q_Familia_Grupo"));
    Q_Familia_Grupo->setSql({QStringLiteral("select codigo_material, codigo_familia, codigo_grupo from vexor_mat.material"),
                             QStringLiteral(" where codigo_material = :codigo_material")});

    DBGrid1 = new TDBGrid(area, QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Q_Item_Requisicao);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // DBEdit2Exit looks up endereco_almoxarifado and recebida in the grid by field name and uses
    // the position found, so both must stay in this list even though they show only for some
    // transfers.
    const QList<std::tuple<QString, QString, int>> colunas = {
        {QStringLiteral("codigo_material"), QStringLiteral("Material"), 70},
        {QStringLiteral("Nome Material"), QStringLiteral("Nome"), 240},
        {QStringLiteral("quantidade_digitada"), QStringLiteral("Quantidade"), 90},
        {QStringLiteral("codigo_unidade_digitada"), QStringLiteral("Und"), 45},
        {QStringLiteral("quantidade_retirada"), QStringLiteral("Qtd Retirada"), 90},
        {QStringLiteral("custo_medio"), QStringLiteral("Unitário"), 90},
        {QStringLiteral("valor_saida"), QStringLiteral("Total"), 100},
        {QStringLiteral("codigo_almoxarifado"), QStringLiteral("Almoxarifado"), 0},
        {QStringLiteral("endereco_almoxarifado"), QStringLiteral("Endereço"), 120},
        {QStringLiteral("recebida"), QStringLiteral("Recebida"), 0},
        {QStringLiteral("retorno"), QStringLiteral("Retorno"), 0},
        {QStringLiteral("codigo_objeto_custo"), QStringLiteral("Objeto Custo"), 0},
        {QStringLiteral("codigo_conta_contabil"), QStringLiteral("Conta Contábil"), 0},
        {QStringLiteral("descricao"), QStringLiteral("Descrição"), 200},
    };
    for (const auto &[campo, titulo, largura] : colunas) {
        GridColumn c = GridColumn::of(campo, titulo, largura);
        c.readOnly = true;
        // What was asked stands out on the info-tip colour.
        if (campo == QLatin1String("quantidade_digitada") || campo == QLatin1String("codigo_unidade_digitada"))
            c.background = QPalette().color(QPalette::ToolTipBase);
        DBGrid1->addColumn(c);
    }
    // The sum is taken over the computed line values, so two items of 10.00 and 5.50 show 15.50 in
    // the footer.
    DBGrid1->addFooterSummary({QStringLiteral("valor_saida"), SummaryKind::Sum, QStringLiteral(",0.00"), {}});
    DBGrid1->addFooterSummary({QStringLiteral("codigo_material"), SummaryKind::Count, QStringLiteral("Itens: 0"), {}});
    layout->addWidget(DBGrid1, 1);
    AnexaPopupMenu2(DBGrid1);
    Guard::connect(DBGrid1, &TDBGrid::titleClicked, this, [this](int coluna, const QString &) { OrdenaConsulta(DBGrid1, coluna); });
    // A double click opens the stock consultation rather than the item, so it changes no data and
    // works on a locked requisition too.
    Guard::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { b_estoqueClick(); });

    Guard::connect(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(); });
    Guard::connect(SpeedButton4, &QToolButton::clicked, this, [this](bool) { SpeedButton4Click(); });
    Guard::connect(SpeedButton5, &QToolButton::clicked, this, [this](bool) { SpeedButton5Click(); });
    Guard::connect(b_estoque, &QToolButton::clicked, this, [this](bool) { b_estoqueClick(); });
    Guard::connect(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
    // The menu entries run the same methods as the buttons. A menu entry may still be active while
    // its button is disabled, which is why those methods test the button's state first.
    Guard::connect(Adiciona1, &QAction::triggered, this, [this](bool) { SpeedButton3Click(); });
    Guard::connect(Modifica1, &QAction::triggered, this, [this](bool) { SpeedButton4Click(); });
    Guard::connect(Exclui1, &QAction::triggered, this, [this](bool) { SpeedButton5Click(); });
}

// ------------------------------------------------------------------ helpers

bool TF_Requisicao_Novo_Detalhe::editando() const
{
    // False while there is no MainTable. The lookups and searches ask this before they write a
    // header field, so in a window that is only viewing they leave the row as it is.
    return MainTable && MainTable->isEditing();
}

Field &TF_Requisicao_Novo_Detalhe::campo(const QString &nome) const
{
    // Gives the live field of the list's current row, not a copy: a setValue through it is an edit
    // of that row, so callers that write make sure the row is being edited.
    return m_lista->Q_Requisicao->fieldByName(nome);
}

// Locked means fulfilled and also approved, by either the situation or an authoriser. ATENDIDA
// "Sim" with SITUACAO "A" is locked, and so is "Sim" with any name in AUTORIZANTE; "Sim" with
// another situation and a blank authoriser is not, nor is "Não" with "A". Without a current row
// the answer is false, so a window with nothing loaded is not treated as locked.
bool TF_Requisicao_Novo_Detalhe::bloqueada() const
{
    const Query *q = m_lista->Q_Requisicao;
    if (!q->active() || q->currentRow() < 0)
        return false;
    return campo(QStringLiteral("ATENDIDA")).asString() == Sim
           && (campo(QStringLiteral("SITUACAO")).asString() == QLatin1String("A")
               || !campo(QStringLiteral("AUTORIZANTE")).asString().trimmed().isEmpty());
}

// Reloads the items from the database for the header's current key. A new header that has no
// number yet binds null, which equals nothing in SQL, so the grid is simply empty.
void TF_Requisicao_Novo_Detalhe::abreItens()
{
    Query *q = Q_Item_Requisicao;
    q->close();
    q->paramByName(QStringLiteral("ANO_REQUISICAO")).setValue(campo(QStringLiteral("ANO_REQUISICAO")).value());
    q->paramByName(QStringLiteral("NUMERO_REQUISICAO")).setValue(campo(QStringLiteral("NUMERO_REQUISICAO")).value());
    q->open();
}

// ------------------------------------------------------------------ showing

void TF_Requisicao_Novo_Detalhe::FormShow()
{
    // The base class goes first because what follows adjusts the state it leaves; the test on
    // B_Novo further down, for instance, builds on it.
    TF_DetailGrid2::FormShow();
    mostraFuncionario();
    DBText1->setText(campo(QStringLiteral("ANO_REQUISICAO")).asString() + QStringLiteral(" / ")
                     + campo(QStringLiteral("NUMERO_REQUISICAO")).asString());
    abreItens();
    // Applies the stored movement type to the panels as if the user had just left the field. If
    // the row is not being edited, this changes only what is visible and writes nothing.
    DBEdit2Exit();

    if (!bloqueada()) {
        // A new requisition has no items, so adding is the one item action that makes sense.
        // SpeedButton3Click turns the other buttons on once the item window has been through.
        if (MainTable && MainTable->state() == DataSetState::Insert) {
            SpeedButton3->setEnabled(true);
            SpeedButton4->setEnabled(false);
            SpeedButton5->setEnabled(false);
            b_estoque->setEnabled(false);
        }
    } else {
        SpeedButton3->setEnabled(false);
        // Even a locked requisition can be modified by a user with the special permission, and
        // deletion has a permission of its own; adding stays off for both.
        SpeedButton4->setEnabled(m_lista->permiteAlterarRequisicao());
        const bool exclui = m_lista->excluirRequisicao() == 1;
        SpeedButton5->setEnabled(exclui);
        Exclui1->setEnabled(exclui);
    }
    // Reads the copies of the type's settings kept in the header row, whereas DBEdit2Exit has just
    // used the movement type table. As this runs afterwards, the header's copies decide the order,
    // asset and document panels on opening. "F" and "I" exclude each other, so at most one order
    // panel is shown.
    const bool frotas = campo(QStringLiteral("INFORMAR_ORDEM_SERVICO")).asInteger() == 1
                        && campo(QStringLiteral("ORDEM_SERVICO")).asString() == QLatin1String("F");
    const bool industrial = campo(QStringLiteral("INFORMAR_ORDEM_SERVICO")).asInteger() == 1
                            && campo(QStringLiteral("ORDEM_SERVICO")).asString() == QLatin1String("I");
    PnlOrdemServicoFrotas->setVisible(frotas);
    PnlOrdemServicoFrotas->setEnabled(frotas);
    PnlOrdemServicoManutencaoIndustrial->setVisible(industrial);
    PnlOrdemServicoManutencaoIndustrial->setEnabled(industrial);

    // Looks for enabled triggers on REQUISICAO whose names start with WF$. One or more hide the
    // approve button and zero shows it. The count returns a row even when nothing matches, so
    // field(0) can be read without testing for an empty result.
    Query gatilhos;
    gatilhos.setSql({QStringLiteral("select /*PRG# 2055*/ count(*) contador "), QStringLiteral("  from all_triggers "),
                     QStringLiteral(" where table_owner = 'VEXOR_MAT' "), QStringLiteral("   and table_name = 'REQUISICAO' "),
                     QStringLiteral("   and trigger_name like 'WF$%'  "), QStringLiteral("   and status = 'ENABLED' ")});
    gatilhos.open();
    SpeedButton2->setVisible(gatilhos.field(0).asInteger() < 1);

    const bool bem = campo(QStringLiteral("INFORMAR_EQUIPAMENTO")).asInteger() == 1;
    pnlBem->setVisible(bem);
    pnlBem->setEnabled(bem);
    const bool documento = campo(QStringLiteral("INFORMAR_DOCUMENTO_INTEGRACAO")).asInteger() == 1;
    pnlDocumentoIntegracao->setVisible(documento);
    pnlDocumentoIntegracao->setEnabled(documento);

    // A movement type preset in the list window fixes both the type and the industrial order:
    // their edits become read-only and take the button colour to show it, and their searches are
    // disabled. With 0 the edits get their normal look back.
    const bool daOrdem = m_lista->vCodigoTipoMovimentacaoOS != 0;
    // Combined with the present state so that this can only switch the button off; a button the
    // base class has already disabled is not brought back.
    B_Novo->setEnabled(!daOrdem && B_Novo->isEnabled());
    Novo1->setEnabled(B_Novo->isEnabled());
    for (TDBEdit *e : {DBEdit4, DBEdit2}) {
        e->setReadOnlyFlag(daOrdem);
        e->setBackgroundRole(daOrdem ? QPalette::Button : QPalette::Base);
        e->setAutoFillBackground(daOrdem);
    }
    if (daOrdem) {
        b_movimentacao->setEnabled(false);
        b_pesquisaOrdemServicoManutencaoIndustrial->setEnabled(false);
    }
}

// Hides both labels first, so each early return leaves none of the previous requisition's employee
// on screen. The name is read from the employee table by the code in the header.
void TF_Requisicao_Novo_Detalhe::mostraFuncionario()
{
    Label3->hide();
    Label4->hide();
    // Uses isHidden and not isVisible, because isVisible is also false whenever the list window
    // itself is not on screen, whatever was decided for this radio button.
    if (m_lista->rbReqMatFunc->isHidden() || !m_lista->rbReqMatFunc->isChecked())
        return;
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ Nome, Codigo_Funcionario FROM VEXOR_RH.FUNCIONARIO"),
              QStringLiteral(" WHERE Codigo_Funcionario = :CODIGO_FUNCIONARIO")});
    q.paramByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(campo(QStringLiteral("CODIGO_FUNCIONARIO")).value());
    q.open();
    Label4->setText(q.fieldByName(QStringLiteral("Codigo_Funcionario")).asString() + QStringLiteral("-")
                    + q.fieldByName(QStringLiteral("Nome")).asString());
    Label3->show();
    Label4->show();
}

// Asks the database and not the grid, so an approval given elsewhere since the items were read is
// noticed. One item with a quantity above zero is enough, and a null quantity counts as zero.
bool TF_Requisicao_Novo_Detalhe::temItemAprovado()
{
    Query q;
    q.setSql({QStringLiteral("SELECT 1 FROM VEXOR_MAT.ITEM_REQUISICAO I                   "),
              QStringLiteral(" WHERE I.ANO_REQUISICAO = :ANO_REQUISICAO                  "),
              QStringLiteral("   AND I.NUMERO_REQUISICAO = :NUMERO_REQUISICAO            "),
              QStringLiteral("   AND NVL(I.QUANTIDADE_APROVADA,0) > 0                    ")});
    q.paramByName(QStringLiteral("ANO_REQUISICAO")).setValue(campo(QStringLiteral("ANO_REQUISICAO")).value());
    q.paramByName(QStringLiteral("NUMERO_REQUISICAO")).setValue(campo(QStringLiteral("NUMERO_REQUISICAO")).value());
    q.open();
    return !q.isEmpty();
}

// Works in stages where a later one overrides an earlier one: locked or not, then the fulfilment
// check while editing, then any approved item, and at the end the base class. The order is
// therefore part of the rule, and a new condition has to go where it should win.
void TF_Requisicao_Novo_Detalhe::FormActivate()
{
    if (bloqueada()) {
        SpeedButton3->setEnabled(false);
        // Without the permission the whole window is disabled; the print and exit buttons are
        // turned on again at the end of this method.
        if (m_lista->permiteAlterarRequisicao())
            SpeedButton4->setEnabled(true);
        else
            HabilitaControles(this, false);
        // The list mixes tool buttons and menu actions, which share no base class with setEnabled.
        // Both have an "enabled" property, so it is set by name through QObject.
        for (QObject *o : std::initializer_list<QObject *>{B_Novo, Novo1, B_Grava, Grava1})
            o->setProperty("enabled", false);
    } else {
        // Adding needs a requisition that is neither in situation "A" nor carries an authoriser; a
        // name made only of blanks counts as none.
        SpeedButton3->setEnabled(campo(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")
                                 && campo(QStringLiteral("AUTORIZANTE")).asString().trimmed().isEmpty());
        for (QObject *o : std::initializer_list<QObject *>{SpeedButton4, B_Novo, Novo1, B_Grava, Grava1})
            o->setProperty("enabled", true);
        if (m_lista->vCodigoTipoMovimentacaoOS != 0) {
            B_Novo->setEnabled(false);
            Novo1->setEnabled(false);
        }
        // The stored user names are compared in upper case, and a user who is not found has no
        // permission. A requisition with ATENDIDA "Sim" and a flag of 0 shows the message and
        // disables the date and the add and delete controls; "Não" leaves them enabled whatever
        // the flag.
        if (MainTable && MainTable->state() == DataSetState::Edit) {
            Query q;
            q.setSql({QStringLiteral("Select EXCLUIR_REQUISICAO from vexor_rh.funcionario where username = :p_username")});
            q.paramByName(QStringLiteral("p_username")).setValue(m_lista->usuario.toUpper());
            q.open();
            const bool excluir = !q.isEmpty() && q.field(0).asInteger() != 0;
            const bool libera = campo(QStringLiteral("ATENDIDA")).asString() != Sim || excluir;
            if (!libera)
                Dialogs::error(this, QStringLiteral("Esta requisição já foi atendida"));
            for (QObject *o : std::initializer_list<QObject *>{DBDateEdit1, SpeedButton3, SpeedButton5, Adiciona1, Exclui1})
                o->setProperty("enabled", libera);
        }
    }
    // Overrides the buttons enabled above once an item is approved: adding stops, and modifying
    // and deleting depend on their own permissions. A header still being inserted is skipped, as
    // none of its items can be stored yet.
    if (MainTable && MainTable->state() != DataSetState::Insert && temItemAprovado()) {
        SpeedButton3->setEnabled(false);
        SpeedButton4->setEnabled(m_lista->permiteAlterarRequisicaoContabil());
        SpeedButton5->setEnabled(m_lista->excluirRequisicao() == 1);
        b_estoque->setEnabled(false);
    }
    // Last, so a view-only opening still disables what would change data.
    TF_DetailGrid2::FormActivate();
    // Printing changes nothing, so it is enabled again after both the locking above and the base
    // class have had their say.
    B_Print->setEnabled(true);
    // Leaving is always possible, however locked the requisition is: "&Sair" and Esc.
    B_Sair->setEnabled(true);
    Sair1->setEnabled(true);
}

// True lets the window close. With no row there is nothing to keep; a new header is cancelled; a
// stored header without items is deleted; one with items and ATENDIDA "Não" gets the base class's
// question; the others close directly.
bool TF_Requisicao_Novo_Detalhe::FormCloseQuery()
{
    Query *q = MainTable;
    if (!q || !q->active() || q->currentRow() < 0)
        return true;
    // A requisition without items is never kept.
    if (q->state() == DataSetState::Insert) {
        // A header still in this state was never stored, because SpeedButton3Click saves it and
        // moves it to edit before the first item, so cancelling it loses no items.
        q->cancel();
        return true;
    }
    // Starts as false so that a failed count is treated like a requisition with items. Only a
    // query that really came back empty leads to the delete below.
    bool semItens = false;
    try {
        abreItens();
        semItens = Q_Item_Requisicao->isEmpty();
    } catch (const EDatabaseError &) {
        // The server is gone: the items cannot be counted, and the header stays as
        // stored. Leaving must not fail over that; the usual question follows.
    }
    if (semItens) {
        try {
            // The open edit and the pending changes are dropped first, so that applyUpdates sends
            // the delete and not the header's unsaved edits as well. The cached changes are
            // confirmed only after the transaction has committed.
            if (q->isEditing())
                q->cancel();
            q->cancelUpdates();
            RecordTransaction transacao(*q->database());
            q->remove();
            q->applyUpdates();
            transacao.commit();
            q->commitUpdates();
            m_lista->localiza();
        } catch (...) {
            // Leaving the window never fails over the empty header: it stays for the next time.
            try {
                // Drops the delete that failed, so it does not stay pending in the list's query
                // and go out with a later save.
                q->cancelUpdates();
            } catch (...) {
            }
        }
        return true;
    }
    if (campo(QStringLiteral("ATENDIDA")).asString() == Nao)
        return TF_DetailGrid2::FormCloseQuery();
    // Reached when ATENDIDA is anything other than "Não"; such a requisition closes without the
    // question about saving.
    return true;
}

// ------------------------------------------------------------------ movement type and lookups

void TF_Requisicao_Novo_Detalhe::DBEdit2Exit()
{
    // Called when the edit is left, and also by FormShow and the movement search. It therefore has
    // two parts: the panels follow the type in any case, while header fields are written only if
    // the row is being edited.
    Query *q = m_lista->Q_Requisicao;
    if (!q->active() || q->currentRow() < 0)
        return;
    Query t;
    t.setSql({QStringLiteral("SELECT requer_objeto_custo, operacao, descricao, classificacao, informar_ordem_servico,"),
              QStringLiteral("       ordem_servico, Gerar_Nota_Saida, gerar_titulo_receber, exige_recepcao_transferencia,"),
              QStringLiteral("       informar_equipamento, informar_documento_integracao"),
              QStringLiteral("  FROM VEXOR_MAT.TIPO_MOVIMENTACAO T"),
              QStringLiteral(" WHERE T.Codigo_Tipo_Movimentacao = :codigo")});
    t.paramByName(QStringLiteral("codigo")).setValue(campo(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).value());
    t.open();
    // An unknown or empty type gives null for each column. The comparisons with 1, "T", "F" and
    // "I" below then fail, so the optional panels disappear without a branch of their own.
    auto valor = [&](const char *c) { return t.isEmpty() ? Value() : t.fieldByName(QString::fromLatin1(c)).value(); };
    auto inteiro = [&](const char *c) { return valor(c).toInt(); };
    const bool edita = q->isEditing();
    if (edita) {
        // Copies the type's settings into the header row, where FormShow and contextoItem read
        // them later. poe leaves equal values alone, so merely passing through the field does not
        // mark the row as changed.
        poe(campo(QStringLiteral("DESCRICAO_TIPO_MOVIMENTACAO")), valor("descricao"));
        poe(campo(QStringLiteral("REQUER_OBJETO_CUSTO")), valor("requer_objeto_custo"));
        poe(campo(QStringLiteral("CLASSIFICACAO")), valor("classificacao"));
        poe(campo(QStringLiteral("INFORMAR_ORDEM_SERVICO")), valor("informar_ordem_servico"));
        poe(campo(QStringLiteral("ORDEM_SERVICO")), valor("ordem_servico"));
        poe(campo(QStringLiteral("INFORMAR_EQUIPAMENTO")), valor("informar_equipamento"));
        poe(campo(QStringLiteral("INFORMAR_DOCUMENTO_INTEGRACAO")), valor("informar_documento_integracao"));
    }
    // The customer is asked for when the type produces a receivable or an outgoing invoice; either
    // one is enough.
    const bool cliente = inteiro("gerar_titulo_receber") == 1 || inteiro("Gerar_Nota_Saida") == 1;
    PainelCliente->setVisible(cliente);
    PainelCliente->setEnabled(cliente);

    const bool transferencia = valor("classificacao").toString() == QLatin1String("T");
    // The reception flag counts only for transfers: classification "T" with flag "1" shows the
    // address and received columns, while another classification hides them even if the flag is
    // "1".
    const bool recepcao = transferencia && valor("exige_recepcao_transferencia").toString() == QLatin1String("1");
    for (const char *c : {"endereco_almoxarifado", "recebida"}) {
        const int coluna = DBGrid1->columnOfField(QString::fromLatin1(c));
        DBGrid1->column(coluna).visible = recepcao;
    }
    DBGrid1->applyColumns();
    PnlAlmoxaridadoDestino->setVisible(transferencia);
    // The destination panel is hidden for other types, so a destination typed under an earlier
    // choice is cleared; otherwise it would be saved without the user seeing it. The origin is not
    // touched.
    if (!transferencia && edita) {
        poe(campo(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO")), Value());
        poe(campo(QStringLiteral("NOME_ALMOXARIFADO_DESTINO")), Value());
    }

    const bool informa = inteiro("informar_ordem_servico") == 1;
    const QString ordem = valor("ordem_servico").toString();
    if (informa && ordem == QLatin1String("F")) {
        PnlOrdemServicoFrotas->setVisible(true);
        PnlOrdemServicoFrotas->setEnabled(true);
        // Choosing a fleet order discards the industrial order's number and description, so the
        // header does not keep both kinds. A sequence already present is looked up again to
        // refresh its description.
        if (edita) {
            poe(campo(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")), Value());
            poe(campo(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")), Value());
            if (!campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).isNull())
                DBEdit5Exit();
        }
        // Takes the focus only when the edit can really receive it, as this method also runs while
        // the window is still being shown.
        if (DBEdit5->isVisible() && DBEdit5->isEnabled())
            DBEdit5->setFocus();
    } else {
        PnlOrdemServicoFrotas->setVisible(false);
        PnlOrdemServicoFrotas->setEnabled(false);
        if (edita)
            poe(campo(QStringLiteral("DESC_OS_FROTAS")), Value());
    }
    if (informa && ordem == QLatin1String("I")) {
        PnlOrdemServicoManutencaoIndustrial->setVisible(true);
        PnlOrdemServicoManutencaoIndustrial->setEnabled(true);
        if (edita) {
            // The order's key follows its number when the row is saved.
            if (campo(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).isNull())
                poe(campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")), Value());
            // The fleet description goes, since the industrial order now applies. The industrial
            // lookup below runs only with a number present and refreshes its description.
            poe(campo(QStringLiteral("DESC_OS_FROTAS")), Value());
            if (!campo(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).isNull())
                DBEdit4Exit();
        }
    } else {
        PnlOrdemServicoManutencaoIndustrial->setVisible(false);
        PnlOrdemServicoManutencaoIndustrial->setEnabled(false);
    }
    const bool bem = inteiro("informar_equipamento") == 1;
    pnlBem->setVisible(bem);
    pnlBem->setEnabled(bem);
    const bool documento = inteiro("informar_documento_integracao") == 1;
    pnlDocumentoIntegracao->setVisible(documento);
    pnlDocumentoIntegracao->setEnabled(documento);
}

void TF_Requisicao_Novo_Detalhe::b_movimentacaoClick()
{
    // The focus goes to the edit before the search opens, because the search button itself takes
    // none; afterwards the user is on the field that was filled.
    DBEdit2->setFocus();
    F_PesquisaGlobal->Query->clearSql();
    F_PesquisaGlobal->Query->addSql(QStringLiteral("select /*PRG# 2055*/ Descricao \"Descrição\", codigo_tipo_movimentacao "
                                                   "\"Código\" from vexor_mat.tipo_movimentacao "));
    // Limits the choice to outgoing types of classification "R" or "T". The search window is
    // shared, so the SQL, the result column and the word search flag are all set again before each
    // opening.
    F_PesquisaGlobal->Query->addSql(QStringLiteral(" WHERE ((classificacao = 'R')or(classificacao = 'T')) and operacao = 'S' "
                                                   "and Descricao like :wordsearch  "));
    F_PesquisaGlobal->Query->addSql(QStringLiteral(" order by Descricao "));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const Value escolhido = F_PesquisaGlobal->Open();
    // A cancelled search returns null. A choice made while the header is not being edited is
    // dropped too, so looking around in a locked requisition writes nothing.
    if (escolhido.isNull() || !editando())
        return;
    campo(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setValue(escolhido);
    DBEdit2->reset();
    // Called by hand because a value written from code is not the user leaving the edit, and the
    // description and panels would otherwise still belong to the old type.
    DBEdit2Exit();
}

// Runs a search whose SQL is passed directly and puts the chosen value into the field the edit is
// bound to. The edit's own exit handler then runs as if the value had been typed, so typed and
// searched codes go through the same lookup. Nothing is written when the search is cancelled or
// the header is not being edited.
void TF_Requisicao_Novo_Detalhe::pesquisa2(TDBEdit *edit, const QString &sql, int resultado, int campoPadrao)
{
    edit->setFocus();
    const Value escolhido = F_PesquisaGlobal2->Open(sql, resultado, campoPadrao, 1, pgWordSearch);
    if (escolhido.isNull() || !editando())
        return;
    campo(edit->dataField()).setValue(escolhido);
    edit->reset();
    // OnExit may be empty, as for the observations edit, and calling an empty function object
    // would throw.
    if (edit->OnExit)
        edit->OnExit(edit);
}

// Same path as pesquisa2 but through the other shared search window, for SQL that contains
// :wordsearch. Its query, result column and word flag keep the values of the last search, so all
// three are set here.
void TF_Requisicao_Novo_Detalhe::pesquisa1(TDBEdit *edit, const QStringList &sql, int resultado)
{
    edit->setFocus();
    F_PesquisaGlobal->Query->setSql(sql);
    F_PesquisaGlobal->ResultField = resultado;
    F_PesquisaGlobal->WordSearch = true;
    const Value escolhido = F_PesquisaGlobal->Open();
    if (escolhido.isNull() || !editando())
        return;
    campo(edit->dataField()).setValue(escolhido);
    edit->reset();
    if (edit->OnExit)
        edit->OnExit(edit);
}

// Replaces a warehouse code by its name, or refuses it. With zeroIsento an empty or zero code is
// accepted without a lookup, as for the destination. Without it, as for the origin, an empty code
// ends in the refusal and a 0 is looked up like any other code. Outside editing it does nothing.
void TF_Requisicao_Novo_Detalhe::buscaAlmoxarifado(const QString &codigo, const QString &nome, bool zeroIsento)
{
    if (!editando())
        return;
    Field &c = campo(codigo);
    if (zeroIsento && (c.isNull() || c.asFloat() == 0))
        return;
    const Value encontrado = c.isNull() ? Value()
                                        : BuscaValor(QStringLiteral("VEXOR_MAT.v_Almoxarifado"), QStringLiteral("Nome"),
                                                     QStringLiteral("Codigo_Almoxarifado"), c.value());
    if (encontrado.isNull()) {
        Dialogs::information(this, QStringLiteral("Almoxarifado não cadastrado ou inativo no Sistema!"));
        // Code and name are both cleared before the Abort, so the header keeps neither the refused
        // code nor the name of the previous warehouse. The exception also stops whatever was
        // running the lookup.
        c.clear();
        campo(nome).clear();
        throw Abort();
    }
    campo(nome).setValue(encontrado);
}

void TF_Requisicao_Novo_Detalhe::DBEdit3Exit()
{
    buscaAlmoxarifado(QStringLiteral("CODIGO_ALMOXARIFADO_DESTINO"), QStringLiteral("NOME_ALMOXARIFADO_DESTINO"), true);
}

// No exemption here: leaving the origin empty brings up the refusal message.
void TF_Requisicao_Novo_Detalhe::DBEdtAlmoxOrigemExit()
{
    buscaAlmoxarifado(QStringLiteral("CODIGO_ALMOXARIFADO_ORIGEM"), QStringLiteral("NOME_ALMOXARIFADO_ORIGEM"), false);
}

// Fills the equipment description of the fleet order. An order that is not found clears both the
// number and the description without a message, unlike the industrial order, which warns and
// aborts.
void TF_Requisicao_Novo_Detalhe::DBEdit5Exit()
{
    if (!editando())
        return;
    Field &sequencial = campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    Query q;
    q.setSql({QStringLiteral(" SELECT  /*PRG# 2055*/ OS.SEQUENCIAL_ORDEM_SERVICO, "),
              QStringLiteral("        CAST(E.CODIGO_EQUIPAMENTO||'-'||VEXOR_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO) AS VARCHAR) DESCRICAO_EQUIPAMENTO,"),
              QStringLiteral("        OS.DATA_ABERTURA"),
              QStringLiteral("   FROM VEXOR_FRO.ORDEM_SERVICO OS"),
              QStringLiteral("   LEFT JOIN VEXOR_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = OS.CODIGO_EQUIPAMENTO"),
              QStringLiteral("  WHERE OS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
              QStringLiteral("  ORDER BY OS.DATA_ABERTURA DESC")});
    // An empty field is looked up as 0 instead of null; if no order has that number, the branch
    // below clears the old description.
    q.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(sequencial.isNull() ? Value(qlonglong(0)) : sequencial.value());
    q.open();
    if (q.isEmpty()) {
        campo(QStringLiteral("DESC_OS_FROTAS")).clear();
        sequencial.clear();
        return;
    }
    poe(campo(QStringLiteral("DESC_OS_FROTAS")), q.fieldByName(QStringLiteral("DESCRICAO_EQUIPAMENTO")).value());
}

// Fills the description of the industrial order. A blank number is allowed and only clears the
// description; a number that is not found for the company is refused.
void TF_Requisicao_Novo_Detalhe::DBEdit4Exit()
{
    if (!editando())
        return;
    const Field &numero = campo(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
    if (numero.asString().trimmed().isEmpty()) {
        campo(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).clear();
        return;
    }
    // Order numbers repeat across companies: the requisition's company tells them apart.
    const Value descricao = BuscaValor(QStringLiteral("VEXOR_MAN.ORDEM_SERVICO"), QStringLiteral("DESCRICAO_ORDEM_SERVICO"),
                                       QStringLiteral("NUMERO_ORDEM_SERVICO"), numero.value(),
                                       QStringLiteral("CODIGO_EMPRESA = %1").arg(m_lista->empresaSelecionada()));
    if (descricao.isNull()) {
        Dialogs::warning(this, QStringLiteral("Ordem de Serviço inválida ou não cadastrada!"));
        campo(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).clear();
        // The number itself stays in the field and the focus returns to it, so the user can
        // correct what was typed; Abort stops the action that caused the exit.
        DBEdit4->setFocus();
        throw Abort();
    }
    poe(campo(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")), descricao);
}

void TF_Requisicao_Novo_Detalhe::DBEdit6Exit()
{
    if (!editando())
        return;
    const Field &cliente = campo(QStringLiteral("CODIGO_CLIENTE"));
    // An empty code gives an empty name without a query. An unknown code leaves the name null and
    // raises no message, so a blank name is the only sign of a wrong customer here.
    campo(QStringLiteral("RAZAO_SOCIAL_CLIENTE"))
        .setValue(cliente.isNull() ? Value(QString())
                                   : BuscaValor(QStringLiteral("VEXOR_FIN.Cliente"), QStringLiteral("Razao_Social"),
                                                QStringLiteral("CODIGO_CLIENTE"), cliente.value()));
}

void TF_Requisicao_Novo_Detalhe::edtBemExit()
{
    if (!editando())
        return;
    // The asset code is taken from the header field whichever of the two edits was left, and the
    // asset's id and description fields are passed along for the result.
    atribuiBem(this, campo(QStringLiteral("CODIGO_BEM")).value(), campo(QStringLiteral("ID_BEM")),
               campo(QStringLiteral("DESCRICAO_BEM")));
}

// ------------------------------------------------------------------ new requisition

void TF_Requisicao_Novo_Detalhe::B_NovoClick()
{
    TF_DetailGrid2::B_NovoClick();
    // The previous requisition may have been locked, in which case FormActivate disabled the whole
    // window, so the controls are enabled again for the new one. The order, asset and document
    // panels then stay hidden until DBEdit2Exit finds a movement type that needs them.
    HabilitaControles(this, true);
    PnlOrdemServicoFrotas->hide();
    PnlOrdemServicoManutencaoIndustrial->hide();
    for (QFrame *p : {pnlBem, pnlDocumentoIntegracao}) {
        p->hide();
        p->setEnabled(false);
    }
}

// ------------------------------------------------------------------ items

void TF_Requisicao_Novo_Detalhe::abreFamiliaGrupo()
{
    // Must run for the current item before permissaoGrupo, which takes the family and group from
    // this query; otherwise the permission of the previously handled material would be checked.
    Q_Familia_Grupo->close();
    Q_Familia_Grupo->paramByName(QStringLiteral("codigo_material"))
        .setValue(Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    Q_Familia_Grupo->open();
}

// Judges by the copy in this window, which is enough to decide on modifying; deletion asks
// aprovacaoGravada instead. A quantity of 0.5 rounds to 0 and is not approved, while 0.6 rounds to
// 1 and is.
bool TF_Requisicao_Novo_Detalhe::itemAprovado() const
{
    // Rounded half to even, as the approved quantity always was.
    return std::nearbyint(Q_Item_Requisicao->fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat()) != 0;
}

// Reads the item's approval and the requisition's authoriser from the database in one query, so
// the two belong to the same moment.
TF_Requisicao_Novo_Detalhe::AprovacaoGravada TF_Requisicao_Novo_Detalhe::aprovacaoGravada()
{
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ I.QUANTIDADE_APROVADA, R.AUTORIZANTE"),
              QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I"),
              QStringLiteral("  JOIN VEXOR_MAT.REQUISICAO R ON R.ANO_REQUISICAO = I.ANO_REQUISICAO"),
              QStringLiteral("                             AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO"),
              QStringLiteral(" WHERE I.ANO_REQUISICAO = :ano AND I.NUMERO_REQUISICAO = :numero"),
              QStringLiteral("   AND I.CODIGO_MATERIAL = :material")});
    Query *itens = Q_Item_Requisicao;
    // The old values are the key the row had when it was read, so the stored item is found even if
    // the copy in the window has been edited.
    q.paramByName(QStringLiteral("ano")).setValue(itens->fieldByName(QStringLiteral("ANO_REQUISICAO")).oldValue());
    q.paramByName(QStringLiteral("numero")).setValue(itens->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).oldValue());
    q.paramByName(QStringLiteral("material")).setValue(itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).oldValue());
    q.open();
    // No row means the item or its requisition was deleted in the meantime; that is reported as an
    // error and not mistaken for an item without approval.
    if (q.isEmpty())
        throw registroExcluido();
    // Rounded half to even, as the approved quantity always was.
    return {std::nearbyint(q.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat()) != 0,
            q.fieldByName(QStringLiteral("AUTORIZANTE")).asString()};
}

// Reads one permission column for the user, in the family and group of the current item. The
// column name goes into the SQL text because names cannot be bound, so callers must pass fixed
// names and no typed text. Without a row it returns null, which the callers' test for 1 treats as
// no permission.
Value TF_Requisicao_Novo_Detalhe::permissaoGrupo(const QString &coluna)
{
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ %1 FROM VEXOR_MAT.Grupo_Usuario").arg(coluna),
              QStringLiteral("WHERE (codigo_grupo = :grupo AND codigo_familia = :familia AND usuario = :usuario )")});
    q.paramByName(QStringLiteral("grupo")).setValue(Q_Familia_Grupo->fieldByName(QStringLiteral("codigo_grupo")).value());
    q.paramByName(QStringLiteral("familia")).setValue(Q_Familia_Grupo->fieldByName(QStringLiteral("codigo_familia")).value());
    q.paramByName(QStringLiteral("usuario")).setValue(m_lista->usuario);
    q.open();
    return q.isEmpty() ? Value() : q.field(0).value();
}

// Saves the header if it is being edited, then opens the item window on a new item. The test on
// the button comes first because the menu entry leads here too.
void TF_Requisicao_Novo_Detalhe::SpeedButton3Click()
{
    if (!SpeedButton3->isEnabled())
        recusa(this, Dialogs::Kind::Error,
               QStringLiteral("Não é possível adicionar novo item pois essa requisição pode estar aprovada ou atendida!"));
    if (editando()) {
        // The header exists before its first item.
        Grava();
        // The header goes straight back to edit after the save, so the user can go on typing and
        // the lookups keep working. The items are then reopened with the key the saved header has.
        MainTable->edit();
        abreItens();
    }
    abreJanelaItem(true);
    DBGrid1->setEnabled(true);
    // FormShow switched these off for a requisition without items; after the item window there may
    // be one to work on.
    for (QToolButton *b : {SpeedButton4, SpeedButton5, b_estoque})
        b->setEnabled(true);
}

// Goes through the checks in order of strength: the button, an approved item, then the general
// permission to change requisitions, and last the permission for the material's group. Each
// refusal leaves the item as it was.
void TF_Requisicao_Novo_Detalhe::SpeedButton4Click()
{
    if (!SpeedButton4->isEnabled())
        recusa(this, Dialogs::Kind::Error,
               QStringLiteral("Não é possível modificar o item pois essa requisição pode estar aprovada ou atendida!"));
    if (!Q_Item_Requisicao->active() || Q_Item_Requisicao->isEmpty())
        return;
    abreFamiliaGrupo();
    if (itemAprovado()) {
        const bool autorizante = campo(QStringLiteral("AUTORIZANTE")).asString().toUpper() == m_lista->usuario.toUpper();
        // An approved item is refused only when all three hold: the user is not the authoriser,
        // lacks the general permission, and ATENDIDA is not "Não". With "Não", another user still
        // goes on to the checks below.
        if (!autorizante && !m_lista->permiteAlterarRequisicao() && campo(QStringLiteral("ATENDIDA")).asString() != Nao) {
            Dialogs::error(this, QStringLiteral("Este material já foi aprovado, impossível alterá-lo !"));
            DBGrid1->setFocus();
            return;
        }
    }
    // A null or zero material code marks a row that is not a real item, so there is nothing to
    // open.
    if (Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat() == 0)
        return;
    // The general permission replaces the group check and leaves the quantity open for editing.
    if (m_lista->permiteAlterarRequisicao()) {
        abreJanelaItem(false);
        return;
    }
    if (permissaoGrupo(QStringLiteral("requisitar")).toInt() != 1) {
        Dialogs::error(this, QStringLiteral("Operação não permitida. O usuário atual não possui permissão de modificar este produto !"));
        return;
    }
    // In situation "A" the window opens with its DBEdit2 disabled; in any other situation that
    // edit is open.
    abreJanelaItem(false, campo(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"));
}

// Opens the item window for a new or an existing item. The unique_ptr destroys the window on
// return and also when an exception such as Abort passes through.
void TF_Requisicao_Novo_Detalhe::abreJanelaItem(bool novo, bool quantidade)
{
    std::unique_ptr<TF_Item_Requisicao_Novo2> janela(new TF_Item_Requisicao_Novo2(this));
    janela->setouAlmoxarifado = false;
    janela->codigoAlmoxarifado = Value();
    janela->DBEdit2->setEnabled(quantidade);
    // Both calls receive this window's own item query, so the insert defaults and the check before
    // posting that montaItens attached apply to what the item window does.
    if (novo)
        janela->NovoRegistro(Q_Item_Requisicao);
    else
        janela->AlteraRegistro(Q_Item_Requisicao);
}

// Collects what the item rules need to know about the header, so that they do not depend on this
// window. A column missing from the list's query gives a null value instead of an error. The chart
// of accounts is not filled in; the caller adds it when needed.
ContextoItem TF_Requisicao_Novo_Detalhe::contextoItem() const
{
    auto valor = [this](const char *nome) {
        const Field *f = m_lista->Q_Requisicao->findField(QString::fromLatin1(nome));
        return f ? f->value() : Value();
    };
    ContextoItem c;
    c.ano = valor("ANO_REQUISICAO");
    c.numero = valor("NUMERO_REQUISICAO");
    c.data = valor("DATA");
    c.empresa = valor("CODIGO_EMPRESA");
    c.tipoRequisicao = valor("TIPO_REQUISICAO").toString();
    c.requerObjetoCusto = valor("REQUER_OBJETO_CUSTO").toInt();
    c.atendida = valor("ATENDIDA").toString();
    c.usuarioCriacao = valor("USUARIO_CRIACAO");
    c.codigoBem = valor("CODIGO_BEM");
    c.descricaoBem = valor("DESCRICAO_BEM");
    c.almoxarifadoOrigem = valor("CODIGO_ALMOXARIFADO_ORIGEM");
    c.nomeAlmoxarifadoOrigem = valor("NOME_ALMOXARIFADO_ORIGEM");
    // A transfer is recognised by the warehouse panel that DBEdit2Exit shows or hides. isHidden
    // reflects that decision even while the window itself is not on screen.
    c.transferencia = !PnlAlmoxaridadoDestino->isHidden();
    c.empresaSelecionada = m_lista->empresaSelecionada();
    c.permiteAlterar = m_lista->permiteAlterarRequisicao();
    c.usuario = m_lista->usuario;
    return c;
}

void TF_Requisicao_Novo_Detalhe::Q_Item_RequisicaoAfterInsert(Query &q)
{
    // An open item window is preferred as the source, since it has its own state for the item;
    // otherwise the header alone supplies the defaults.
    const ContextoItem c = F_Item_Requisicao_Novo2 ? F_Item_Requisicao_Novo2->contexto() : contextoItem();
    RegrasItemRequisicao::padroesNovoItem(q, c);
}

void TF_Requisicao_Novo_Detalhe::Q_Item_RequisicaoBeforePost(Query &q)
{
    // Cleared before the check, so that if verificaItem throws, the approval result of an earlier
    // item does not remain and get written to the header.
    m_itemAutoAprovado = false;
    ContextoItem c;
    if (F_Item_Requisicao_Novo2) {
        c = F_Item_Requisicao_Novo2->contexto();
    } else {
        c = contextoItem();
        // Only needed in this branch, because contextoItem leaves the chart of accounts out.
        c.plano = m_validacao->planoContasUnificado();
    }
    m_itemAutoAprovado = RegrasItemRequisicao::verificaItem(q, c, *m_validacao).autoAprovado;
}

// Carries an item's effect over to the header: the user as authoriser if the item approved itself,
// and the employee if the item named another one. With employee 10 in the header and 12 from the
// item, 12 is written; with 10 in both and no approval nothing happens. It opens no transaction
// itself, and must be followed by confirmaAutorizanteDoItem or desfazAutorizanteDoItem.
void TF_Requisicao_Novo_Detalhe::gravaAutorizanteDoItem()
{
    const bool funcionario = !m_funcionarioDoItem.isNull()
                             && campo(QStringLiteral("CODIGO_FUNCIONARIO")).value() != m_funcionarioDoItem;
    if (!m_itemAutoAprovado && !funcionario)
        return;
    Query *req = m_lista->Q_Requisicao;
    // Both values are remembered and the flag is set before the first write, so that a failure
    // halfway can still be undone by desfazAutorizanteDoItem.
    m_autorizanteAntes = campo(QStringLiteral("AUTORIZANTE")).value();
    m_funcionarioAntes = campo(QStringLiteral("CODIGO_FUNCIONARIO")).value();
    m_autorizanteEscrito = true;
    if (!req->isEditing())
        req->edit();
    if (m_itemAutoAprovado)
        campo(QStringLiteral("AUTORIZANTE")).setValue(m_lista->usuario.toUpper());
    if (funcionario)
        campo(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(m_funcionarioDoItem);
    req->post();
    // Sends the change but leaves it unconfirmed in the query's cache; commitUpdates waits for
    // confirmaAutorizanteDoItem, so that a rollback can still be followed by cancelUpdates.
    req->applyUpdates();
}

// To be called after the item save has succeeded. It forgets the item's pending results, confirms
// the header's cached change and puts the header back into edit.
void TF_Requisicao_Novo_Detalhe::confirmaAutorizanteDoItem()
{
    m_itemAutoAprovado = false;
    m_funcionarioDoItem = Value();
    // Reads the flag and clears it in one step, so a second call, or a call when nothing was
    // written, does not touch the header.
    if (!std::exchange(m_autorizanteEscrito, false))
        return;
    Query *req = m_lista->Q_Requisicao;
    req->commitUpdates();
    if (!req->isEditing())
        req->edit();
}

// The counterpart for a failed item save: it takes the header back to the values from before the
// write. The employee chosen for the item is kept, unlike after a confirmation, so another attempt
// at saving can still use it.
void TF_Requisicao_Novo_Detalhe::desfazAutorizanteDoItem()
{
    m_itemAutoAprovado = false;
    if (!std::exchange(m_autorizanteEscrito, false))
        return;
    Query *req = m_lista->Q_Requisicao;
    // An edit still open is cancelled before the cached changes are dropped. Then the row is put
    // back into edit, provided there is one, because the two values below can only be restored in
    // that state.
    if (req->isEditing())
        req->cancel();
    req->cancelUpdates();
    if (!req->isEditing() && req->currentRow() >= 0)
        req->edit();
    // Once the cache is dropped the row may hold other values than it had just before the write,
    // so authoriser and employee are set back, each only where it differs.
    Field &a = campo(QStringLiteral("AUTORIZANTE"));
    if (a.isNull() != m_autorizanteAntes.isNull() || a.asString() != m_autorizanteAntes.toString())
        a.setValue(m_autorizanteAntes);
    Field &f = campo(QStringLiteral("CODIGO_FUNCIONARIO"));
    if (f.value() != m_funcionarioAntes)
        f.setValue(m_funcionarioAntes);
}

// On failure the database is rolled back first, then the cached change is dropped so that a
// removed item reappears in the grid, and the error goes on to the caller. The cache is confirmed
// only after the commit, so grid and database stay in agreement.
void TF_Requisicao_Novo_Detalhe::gravaItensJa()
{
    // Item changes reach the database at once, each on its own.
    RecordTransaction transacao(*Q_Item_Requisicao->database());
    try {
        Q_Item_Requisicao->applyUpdates();
        transacao.commit();
    } catch (...) {
        transacao.rollback();
        Q_Item_Requisicao->cancelUpdates();
        throw;
    }
    Q_Item_Requisicao->commitUpdates();
}

// Deletes the current item after checking the stored approval, the user's confirmation and the
// permission for the material's group, and writes the deletion at once through gravaItensJa.
void TF_Requisicao_Novo_Detalhe::SpeedButton5Click()
{
    if (!SpeedButton5->isEnabled())
        recusa(this, Dialogs::Kind::Error,
               QStringLiteral("Não é possível excluir o item pois essa requisição pode estar aprovada ou atendida!"));
    Query *itens = Q_Item_Requisicao;
    if (!itens->active() || itens->isEmpty())
        return;
    abreFamiliaGrupo();
    // Its destructor returns the focus to the grid on each way out from here, including the early
    // returns and exceptions.
    struct Foco {
        QWidget *g;
        ~Foco() { g->setFocus(); }
    } foco{DBGrid1};
    // The stored item and requisition decide, not the copy this window read: an
    // approval given since is not deleted by someone other than its authoriser.
    const AprovacaoGravada gravada = aprovacaoGravada();
    if (gravada.aprovado) {
        const bool autorizante = gravada.autorizante.toUpper() == m_lista->usuario.toUpper();
        if (!autorizante) {
            // Someone other than the authoriser needs the deletion permission, and this branch
            // ends the method either way. The authoriser falls through to the ordinary checks,
            // like anyone deleting an item without approval.
            if (m_lista->excluirRequisicao() != 0) {
                itens->remove();
                gravaItensJa();
            } else {
                Dialogs::error(this, QStringLiteral("Este material já foi aprovado, e só poderá ser excluído pelo seu autorizante !"));
            }
            return;
        }
    }
    if (itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat() == 0)
        return;
    // The list is tested again after the answer, because removing needs a current row at that
    // moment and not at the time the question was put.
    if (Dialogs::confirm(this, QStringLiteral("Deseja realmente excluir o registro ?")) != Dialogs::Yes || itens->isEmpty())
        return;
    if (permissaoGrupo(QStringLiteral("requisitar")).toInt() != 1) {
        Dialogs::error(this, QStringLiteral("Operação não permitida. O usuário atual não possui permissão de excluir este produto !"));
        return;
    }
    itens->remove();
    gravaItensJa();
}

// Inside the approval's transaction: the stock row and then the quota row stay
// locked until commit (the item save locks them again in that order), so no
// other approval or item can take the balance this one is checked against.
std::optional<QString> TF_Requisicao_Novo_Detalhe::checaCota(double aprovada)
{
    // Returns the refusal text, or nullopt when the quota allows the quantity. It shows no message
    // itself, since a dialog here would keep the rows locked until the user answered.
    Query *itens = Q_Item_Requisicao;
    ValidacaoEstoque validacao;
    const Value ano = campo(QStringLiteral("ANO_REQUISICAO")).value();
    // The year comes from the requisition's number and the month from its date: a requisition of
    // 2024 dated 15 March is checked for year 2024, month 3. The requisition's own key is passed
    // as well.
    const ValidacaoEstoque::CotaConsumo c = validacao.travaCota(
        campo(QStringLiteral("CODIGO_EMPRESA")).value(), itens->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(),
        itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value(),
        itens->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value(), ano.toInt(),
        campo(QStringLiteral("DATA")).asDateTime().date().month(), ano, campo(QStringLiteral("NUMERO_REQUISICAO")).value());
    // Reached only for families that control quotas, so a missing quota is a refusal and not a
    // free pass.
    if (!c.existe)
        return QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! ");
    // An exact fit is allowed: with a balance of 10, approving 10 passes and 10.5 is refused.
    if (c.saldo < aprovada)
        return QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! ");
    return std::nullopt;
}

// Approves the current item with its full requested quantity and records the user as the
// requisition's authoriser. Both are stored together or not at all. Refusals are collected inside
// the transaction and shown only after it has ended.
void TF_Requisicao_Novo_Detalhe::SpeedButton2Click()
{
    Query *itens = Q_Item_Requisicao;
    if (!itens->active() || itens->isEmpty()) {
        Dialogs::error(this, QStringLiteral("Operação não permitida. não existe requisição para ser aprovada. !"));
        DBGrid1->setFocus();
        return;
    }
    abreFamiliaGrupo();
    if (itens->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat() == 0)
        return;
    // Approving has a permission column of its own, separate from the one for requesting; a
    // missing row refuses it as well.
    if (permissaoGrupo(QStringLiteral("autoriza_requisicao")).toInt() != 1) {
        Dialogs::error(this, QStringLiteral("Operação não permitida. O usuário atual não possui permissão de aprovar este produto !"));
        DBGrid1->setFocus();
        return;
    }
    // The item window's own state (asset panel, chart of accounts) for the item checks.
    std::unique_ptr<TF_Item_Requisicao_Novo2> janela(new TF_Item_Requisicao_Novo2(this));
    // Called directly because the window is needed only for its state and is not opened for the
    // user. It lives until this method returns, so it is still there when the post below runs the
    // item check.
    janela->FormShow();

    const bool cota = itens->fieldByName(QStringLiteral("CONTROLA_COTA_CONSUMO")).asInteger() == 1;
    // The item, its checks and its requisition's authoriser in one transaction.
    Query *req = MainTable ? MainTable : m_lista->Q_Requisicao;
    // Kept because the authoriser is written to the header row within the transaction, and a
    // rollback in the database does not restore the field in this window.
    const Value autorizanteAntes = campo(QStringLiteral("AUTORIZANTE")).value();
    std::optional<QString> recusaCota;
    std::optional<Recusa> recusaItem;
    {
        RecordTransaction transacao(*itens->database());
        try {
            itens->edit();
            itens->fieldByName(QStringLiteral("QUANTIDADE_APROVADA"))
                .setValue(itens->fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).value());
            // Checked before the post and inside the transaction, so the rows it locks stay locked
            // until the approval is committed. A refusal leaves through Abort to share the
            // clean-up below with the other failures.
            if (cota)
                recusaCota = checaCota(itens->fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat());
            if (recusaCota)
                throw Abort();
            // The post runs Q_Item_RequisicaoBeforePost, so an approval must satisfy the same item
            // rules as an ordinary save.
            itens->post();
            itens->applyUpdates();
            if (!req->isEditing())
                req->edit();
            campo(QStringLiteral("AUTORIZANTE")).setValue(m_lista->usuario.toUpper());
            req->post();
            req->applyUpdates();
            transacao.commit();
        } catch (...) {
            // The database is rolled back first, which frees the locks, and then the item's local
            // changes are dropped. In the header only the authoriser is put back and the row stays
            // in edit, so the user can continue.
            transacao.rollback();
            if (itens->isEditing())
                itens->cancel();
            itens->cancelUpdates();
            if (!req->isEditing())
                req->edit();
            campo(QStringLiteral("AUTORIZANTE")).setValue(autorizanteAntes);
            try {
                // Throws the current exception again to sort it by type after the common clean-up.
                // An item refusal is kept for later, the Abort raised for the quota is absorbed,
                // and any other exception, including an Abort from elsewhere, goes on to the
                // caller.
                throw;
            } catch (const RecusaItem &r) {
                recusaItem = r.recusa;
            } catch (const Abort &) {
                if (!recusaCota)
                    throw;
            }
        }
    }
    // The check before posting may have set this flag, but the authoriser has been dealt with
    // here, so a later item save must not write it again.
    m_itemAutoAprovado = false;
    // Shown once nothing is locked any more.
    if (recusaCota)
        recusa(this, Dialogs::Kind::Error, *recusaCota);
    // recusa throws, so this point is reached only when the quota did not object. The message
    // comes after the clean-up, and nothing has been approved.
    if (recusaItem) {
        mostraRecusa(*recusaItem, this);
        return;
    }
    // Both caches are confirmed only now, after the commit has succeeded, and the header returns
    // to edit so that the user can continue with it.
    itens->commitUpdates();
    req->commitUpdates();
    req->edit();
    Dialogs::information(this, QStringLiteral("Item Aprovado!"));
    DBGrid1->setFocus();
}

void TF_Requisicao_Novo_Detalhe::b_estoqueClick()
{
    // An empty requisition is allowed: the consultation then opens with a null material instead of
    // the current item's.
    const bool temItem = Q_Item_Requisicao->active() && !Q_Item_Requisicao->isEmpty();
    TF_Consulta_Estoque::Executa(this, temItem ? Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()
                                               : Value());
}

void TF_Requisicao_Novo_Detalhe::B_PrintClick()
{
    Query *req = MainTable ? MainTable : m_lista->Q_Requisicao;
    // The same test as in mostraFuncionario, so the printed requisition follows the employee mode
    // that the window shows.
    const bool funcionarios = !m_lista->rbReqMatFunc->isHidden() && m_lista->rbReqMatFunc->isChecked();
    TF_Imprime_Requisicao::Imprime(this, req, Q_Item_Requisicao, funcionarios);
}
