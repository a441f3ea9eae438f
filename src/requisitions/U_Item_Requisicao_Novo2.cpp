/*
 * Builds and runs the entry window for one item of a requisition, editing the same row that the
 * detail window's item query stands on. Leaving an entry runs its exit rule, which checks the
 * value in the database, writes looked-up and derived fields into the row and refreshes the stock
 * and quota panels; the search buttons write a code and most then run that same rule by hand.
 * FormShow reads the requisition header and sets the modes (employee line, asset panel, account
 * plan) that the later steps rely on, and FormActivate reapplies the locks. Saving runs the
 * pending exits first, then the account and purchase checks, then hands the chosen employee to the
 * detail window and stores the row. A refusal usually ends in an Abort exception, so the steps
 * after it do not run.
 */
#include "U_Item_Requisicao_Novo2.h"

#include "BemRequisicao.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FocusKeeper.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "SolicitacaoDoItem.h"
#include "TDBEdit.h"
#include "TNumEdit.h"
#include "ToolStrip.h"
#include "U_PesquisaMaterial.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"
#include "ValidacaoEstoque.h"
#include "WaitCursor.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

// Set by the constructor to the latest window created. Being a QPointer, it turns null by itself
// when that window is destroyed, so test it before use.
QPointer<TF_Item_Requisicao_Novo2> F_Item_Requisicao_Novo2;

namespace {

// Texts compared with the header's ATENDIDA. The two tests differ: FormShow locks the quantity for
// exactly "Sim", while FormActivate locks the window for whatever is not "Não", so a third text
// falls under the second rule alone.
const QString Sim = QStringLiteral("Sim");
const QString Nao = QStringLiteral("Não");
const QString FormatoPainel = QStringLiteral(",0.000");

// Null, invalid and blank text count as empty, but zero does not: a cost object of 0, which
// edtBemExit can write, passes as filled in.
bool vazio(const Value &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// Without a focus policy, a click leaves the focus where it is, so the entry being edited does not
// run its exit rule before the search has started. The click handlers move the focus themselves.
QToolButton *botao(QWidget *pai, const QString &nome)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A display bound to a field of the row: code writes the field and the text follows it, so users
// cannot type here. A width of 0 sets no minimum.
TDBEdit *texto(QWidget *pai, const QString &nome, Query *dados, const QString &campo, int largura)
{
    auto *e = new TDBEdit(pai, nome);
    e->setDataSource(dados, campo);
    e->setReadOnlyFlag(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (largura > 0)
        e->setMinimumWidth(largura);
    return e;
}

// One line of the entries: caption, code edit with its search button, and the
// looked-up text beside it.
struct LinhaItem {
    // Captions and field names may hold accents and are read as UTF-8; the object names in edit,
    // botao and descricao are read as Latin-1 and must stay plain ASCII.
    const char *legenda;
    const char *edit;
    const char *campo;
    const char *botao;     // or null
    const char *descricao; // or null
    // Read only when descricao is set, so both are null together.
    const char *campoDescricao;
    int largura;           // of the code edit
};

// The order here is the order on screen: the first line takes grid row 1, under the employee in
// row 0. monta finds the widgets again by these object names, and it treats "edtBem" (own panel)
// and "DBEdit5" (caption kept in Label8) specially, so renaming one means changing monta too.
const LinhaItem Linhas[] = {
    {"Material", "DBEdit1", "CODIGO_MATERIAL", "b_material", "NomeMaterial", "Nome Material", 90},
    {"Almoxarifado", "DBEdit4", "CODIGO_ALMOXARIFADO", "b_almoxarifado", "DescricaoAlmoxarifado", "Descricao Almoxarifado", 90},
    {"Bem", "edtBem", "CODIGO_BEM", "b_equipamento", "DescricaoBem", "DESCRICAO_BEM", 90},
    {"Empenho", "DBEdit5", "CODIGO_EMPENHO", "SpeedButton1", "DescricaoEmpenho", "Descricao_Empenho", 90},
    {"Objeto de Custo", "DBEdit3", "CODIGO_OBJETO_CUSTO", "b_objeto_custo", "DescricaoObjetoCusto", "Descrição Objeto Custo", 90},
    {"Quantidade", "DBEdit2", "QUANTIDADE_DIGITADA", nullptr, nullptr, nullptr, 90},
    {"Unid.", "DBEdit11", "CODIGO_UNIDADE_DIGITADA", "b_unidade", nullptr, nullptr, 60},
};

// The two grey italic lines that cover a panel until it can show something.
QFrame *dica(QWidget *painel, const QString &nome, const QString &primeira)
{
    // The filled background is what makes the cover work: the hint shares its grid cell with the
    // figures, and without the fill they would show through the text.
    auto *f = new QFrame(painel);
    f->setObjectName(nome);
    f->setAutoFillBackground(true);
    auto *l = new QVBoxLayout(f);
    auto *t = new QLabel(QStringLiteral("\u201C") + primeira + QStringLiteral("\n") + QStringLiteral("para exibir estas informações")
                             + QStringLiteral("\u201D"),
                         f);
    t->setObjectName(nome + QStringLiteral("_Texto"));
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
    l->addWidget(t);
    return f;
}

// A caption and its figure in a panel; `vermelho` for the available balance.
QLabel *figura(QGridLayout *g, int linha, const QString &legenda, const QString &nome, bool vermelho)
{
    // The layout must already be installed on a widget, since the labels take that widget as their
    // parent.
    QWidget *pai = g->parentWidget();
    g->addWidget(new QLabel(legenda, pai), linha, 0);
    auto *l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    if (vermelho)
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    g->addWidget(l, linha, 1);
    return l;
}

// A missing column and a null both give an empty text, not a zero, so the panel tells "no figure"
// from a real 0.
QString formata(const Query &q, const QString &coluna)
{
    const Field *f = q.findField(coluna);
    return !f || f->isNull() ? QString() : Field::formatValue(f->value(), FieldType::Float, FormatoPainel);
}

// A name the statement does not have is skipped without an error, so a misspelt parameter name
// shows up only as a parameter left unset.
void defineParam(Query &q, const QString &nome, const Value &v)
{
    if (Param *p = q.params().find(nome))
        p->setValue(v);
}

} // namespace

TF_Item_Requisicao_Novo2::TF_Item_Requisicao_Novo2(TF_Requisicao_Novo_Detalhe *detalhe)
    : TF_DetailGrid2(detalhe), m_det(detalhe)
{
    setObjectName(QStringLiteral("F_Item_Requisicao_Novo2"));
    setWindowTitle(QStringLiteral("Itens da Requisição"));
    F_Item_Requisicao_Novo2 = this;
    // The item query belongs to the detail window and is shared, not copied: what is written to a
    // field here is at once the detail window's current row.
    MainTable = m_det->Q_Item_Requisicao;

    validacao = new ValidacaoEstoque(this);
    // Each query is a child of this window, so it is released with it, and it is kept for repeated
    // use: the callers close it, set the parameters and open it again.
    auto consulta = [this](const QString &nome, const QStringList &sql) {
        auto *q = new Query(this, nome);
        q->setSql(sql);
        return q;
    };
    Q_Solicitante = consulta(QStringLiteral("Q_Solicitante"),
                             {QStringLiteral("SELECT /*PRG# 1707*/ codigo_funcionario CODIGO FROM vexor_rh.funcionario"),
                              QStringLiteral(" WHERE UPPER(username) = UPPER(:usuario)")});
    // Takes the newest history entry of the material. A material without history gives no row,
    // which DBEdit1Exit reads as not blocked.
    Q_Verifica = consulta(QStringLiteral("Q_Verifica"),
                          {QStringLiteral("SELECT /*PRG #1497*/ tipo FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL"),
                           QStringLiteral(" WHERE codigo_material = :codigo_material"),
                           QStringLiteral("   AND data = (SELECT MAX(data) FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL"),
                           QStringLiteral("                WHERE codigo_material = :codigo_material)")});
    Q_ObjCusto = consulta(QStringLiteral("Q_ObjCusto"), {QStringLiteral("SELECT /*PRG# 1707*/ E.CODIGO_OBJETO_CUSTO FROM VEXOR_FIS.BEM E"),
                                                         QStringLiteral(" WHERE E.ID_BEM = :ID_BEM")});
    Q_INFORMAR_EQUIPAMENTO = consulta(
        QStringLiteral("Q_INFORMAR_EQUIPAMENTO"),
        {QStringLiteral("SELECT /*PRG# 1707*/ COALESCE(TM.INFORMAR_EQUIPAMENTO,0) INFORMAR_EQUIPAMENTO FROM VEXOR_MAT.TIPO_MOVIMENTACAO TM"),
         QStringLiteral(" WHERE TM.CODIGO_TIPO_MOVIMENTACAO = :CODIGO_TIPO_MOVIMENTACAO")});
    // One row with the figures of the stock panel. The available balance comes from its own
    // database function and is not worked out here as stock minus reserved, so the three figures
    // need not add up.
    Q_PosicaoEstoque = consulta(
        QStringLiteral("Q_PosicaoEstoque"),
        {QStringLiteral("SELECT /*PRG# 1707*/ vexor_mat_pkg_requisicao_reservado.saldo_disponivel(:material,:almoxarifado,"
                        "trunc(LOCALTIMESTAMP(0))) disponivel,"),
         QStringLiteral("       vexor_mat.estoque_atual_almoxarifado (:material,:almoxarifado,trunc(LOCALTIMESTAMP(0))) ESTOQUE_MATERIAL,"),
         QStringLiteral("       vexor_mat.permite_estoque_negativo(:material) PERMITE_ESTOQUE_NEGATIVO,"),
         QStringLiteral("       (SELECT COALESCE(SUM(r.quantidade),0) FROM vexor_mat.requisicao_reservado r"),
         QStringLiteral("         WHERE r.codigo_material = :material AND r.codigo_almoxarifado = :almoxarifado) reservado"),
         QStringLiteral("  FROM Dual")});
    QStringList cota = ValidacaoEstoque::sqlCotaConsumo();
    // Tags the shared quota statement with this program's number. The pattern is case-sensitive
    // and anchored, so it works only while the first line begins with a lower-case "select ";
    // otherwise the statement stays as it is, untagged.
    cota.first().replace(QRegularExpression(QStringLiteral("^select ")), QStringLiteral("select /*PRG# 1707*/ "));
    Q_CotaConsumo = consulta(QStringLiteral("Q_CotaConsumo"), cota);
    // The unit cost is rounded to cents before it is multiplied, so the total agrees with the unit
    // value on screen. A cost of 1.234 becomes 1.23, and 100 units give 123.00, not 123.40.
    Q_CustoMedio = consulta(
        QStringLiteral("Q_CustoMedio"),
        {QStringLiteral("SELECT TMP.*, ROUND(TMP.CUSTO_MEDIO * :QUANTIDADE,2) CUSTO_TOTAL FROM ("),
         QStringLiteral("  SELECT ROUND(VEXOR_MAT.CUSTO_MEDIO(:CODIGO_MATERIAL , TRUNC(LOCALTIMESTAMP(0)) , :CODIGO_EMPRESA) , 2) CUSTO_MEDIO,"),
         QStringLiteral("         M.CODIGO_UNIDADE_MEDIDA"),
         QStringLiteral("    FROM VEXOR_MAT.MATERIAL M WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL) TMP")});

    monta();
}

TF_Item_Requisicao_Novo2::~TF_Item_Requisicao_Novo2() = default;

// Creates the widgets from the Linhas table, then fetches them by name into the members, then
// connects the exits and clicks. The order matters: the connections use the members, which are
// null until they are fetched.
void TF_Item_Requisicao_Novo2::monta()
{
    Query *dados = m_det->Q_Item_Requisicao;
    resize(1000, 430);
    auto *corpo = new QHBoxLayout;
    clientLayout()->addLayout(corpo, 1);

    auto *entradas = new QWidget(clientArea());
    entradas->setObjectName(QStringLiteral("Panel_Entradas"));
    auto *g = new QGridLayout(entradas);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    g->setColumnStretch(2, 1);
    corpo->addWidget(entradas, 1);

    // Employee (requisitions for an employee only).
    Label5 = new QLabel(QStringLiteral("Funcionário"), entradas);
    Label5->setObjectName(QStringLiteral("Label5"));
    Edit1 = new TNumEdit(entradas, QStringLiteral("Edit1"));
    Edit1->setDecimals(0);
    Edit1->setShowSeparator(false);
    Edit1->setMaximumWidth(110);
    b_Funcionario = botao(entradas, QStringLiteral("b_Funcionario"));
    Label6 = new QLabel(QStringLiteral("-"), entradas);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto *caixaF = new QHBoxLayout;
    caixaF->setSpacing(2);
    caixaF->addWidget(Edit1);
    caixaF->addWidget(b_Funcionario);
    g->addWidget(Label5, 0, 0);
    g->addLayout(caixaF, 0, 1);
    g->addWidget(Label6, 0, 2);

    // Row 0 is the employee line. The counter also advances for the asset line, because its panel
    // takes up one row of the outer grid.
    int linha = 1;
    QGridLayout *gBem = nullptr;
    for (const LinhaItem &l : Linhas) {
        QGridLayout *alvo = g;
        // Row within the target grid: the same as the outer row, except for the asset line, which
        // is row 0 of its own panel's grid.
        int r = linha;
        QWidget *pai = entradas;
        if (QLatin1String(l.edit) == QLatin1String("edtBem")) {
            // The asset line lives in its own panel, shown when the movement type asks for it.
            pnlEquipamento = new QFrame(entradas);
            pnlEquipamento->setObjectName(QStringLiteral("pnlEquipamento"));
            gBem = new QGridLayout(pnlEquipamento);
            gBem->setContentsMargins(0, 0, 0, 0);
            gBem->setHorizontalSpacing(4);
            gBem->setColumnStretch(2, 1);
            // The panel spans the three columns, so hiding it removes caption, entry and
            // description together.
            g->addWidget(pnlEquipamento, linha, 0, 1, 3);
            alvo = gBem;
            r = 0;
            pai = pnlEquipamento;
        }
        auto *legenda = new QLabel(QString::fromUtf8(l.legenda), pai);
        if (QLatin1String(l.edit) == QLatin1String("DBEdit5")) {
            legenda->setObjectName(QStringLiteral("Label8"));
            Label8 = legenda;
        }
        legenda->setMinimumWidth(110);
        alvo->addWidget(legenda, r, 0);
        auto *e = new TDBEdit(pai, QString::fromLatin1(l.edit));
        e->setDataSource(dados, QString::fromUtf8(l.campo));
        e->setMaximumWidth(l.largura + 30);
        auto *caixa = new QHBoxLayout;
        caixa->setSpacing(2);
        caixa->addWidget(e);
        if (l.botao) {
            QToolButton *b = botao(pai, QString::fromLatin1(l.botao));
            e->setSearchButton(b);
            caixa->addWidget(b);
        }
        caixa->addStretch();
        alvo->addLayout(caixa, r, 1);
        if (l.descricao)
            alvo->addWidget(texto(pai, QString::fromLatin1(l.descricao), dados, QString::fromUtf8(l.campoDescricao), 260), r, 2);
        ++linha;
    }
    // The loop above creates the entries without knowing which member each belongs to, so they are
    // looked up by object name. A name that no longer matches the table gives a null pointer, used
    // right below.
    auto edit = [this](const char *n) { return findChild<TDBEdit *>(QString::fromLatin1(n)); };
    auto botaoDe = [this](const char *n) { return findChild<QToolButton *>(QString::fromLatin1(n)); };
    DBEdit1 = edit("DBEdit1");
    NomeMaterial = edit("NomeMaterial");
    DBEdit4 = edit("DBEdit4");
    DescricaoAlmoxarifado = edit("DescricaoAlmoxarifado");
    edtBem = edit("edtBem");
    DescricaoBem = edit("DescricaoBem");
    DBEdit5 = edit("DBEdit5");
    DescricaoEmpenho = edit("DescricaoEmpenho");
    DBEdit3 = edit("DBEdit3");
    DescricaoObjetoCusto = edit("DescricaoObjetoCusto");
    DBEdit2 = edit("DBEdit2");
    DBEdit11 = edit("DBEdit11");
    // DBEdit11 is left out because unit codes are text; it gets the upper-case rule below instead.
    for (TDBEdit *e : {DBEdit1, DBEdit4, edtBem, DBEdit5, DBEdit3, DBEdit2})
        e->setNumericEntry(true);
    b_material = botaoDe("b_material");
    b_almoxarifado = botaoDe("b_almoxarifado");
    b_equipamento = botaoDe("b_equipamento");
    SpeedButton1 = botaoDe("SpeedButton1");
    b_objeto_custo = botaoDe("b_objeto_custo");
    b_unidade = botaoDe("b_unidade");
    DBEdit11->setMaxLength(6);
    // textEdited fires for typing but not for setText, so the correction inside does not call
    // itself again. setText moves the cursor to the end, hence the saved position: without it,
    // typing in the middle of a code would jump.
    connect(DBEdit11, &QLineEdit::textEdited, DBEdit11, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = DBEdit11->cursorPosition();
            DBEdit11->setText(t.toUpper());
            DBEdit11->setCursorPosition(pos);
        }
    });

    // Address of the material in the warehouse, under the warehouse line.
    g->addWidget(new QLabel(QStringLiteral("Endereço"), entradas), linha, 0);
    EnderecoAlmoxarifado = texto(entradas, QStringLiteral("EnderecoAlmoxarifado"), dados, QStringLiteral("ENDERECO_ALMOXARIFADO"), 0);
    g->addWidget(EnderecoAlmoxarifado, linha++, 1, 1, 2);

    // Derived values.
    g->addWidget(new QLabel(QStringLiteral("Quantidade Principal"), entradas), linha, 0);
    QuantidadePrincipal = texto(entradas, QStringLiteral("QuantidadePrincipal"), dados, QStringLiteral("QUANTIDADE_REQUISITADA"), 0);
    UnidadeMedida = texto(entradas, QStringLiteral("UnidadeMedida"), dados, QStringLiteral("CODIGO_UNIDADE_MEDIDA"), 0);
    QuantidadePrincipal->setMaximumWidth(150);
    UnidadeMedida->setMaximumWidth(60);
    auto *qp = new QHBoxLayout;
    qp->addWidget(QuantidadePrincipal);
    qp->addWidget(UnidadeMedida);
    qp->addStretch();
    g->addLayout(qp, linha++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Valor Unitário"), entradas), linha, 0);
    CustoMedio = texto(entradas, QStringLiteral("CustoMedio"), dados, QStringLiteral("CUSTO_MEDIO"), 0);
    g->addWidget(CustoMedio, linha++, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor Total"), entradas), linha, 0);
    ValorTotal = texto(entradas, QStringLiteral("ValorTotal"), dados, QStringLiteral("VALOR_SAIDA"), 0);
    g->addWidget(ValorTotal, linha++, 1);
    g->addWidget(new QLabel(QStringLiteral("Usuário"), entradas), linha, 0);
    Usuario = texto(entradas, QStringLiteral("Usuario"), dados, QStringLiteral("USUARIO_CRIACAO"), 0);
    g->addWidget(Usuario, linha++, 1);
    // The seven table lines fill rows 1 to 7, the address and derived values rows 8 to 12, so the
    // spare height goes to the empty row 13 and the lines stay together at the top.
    g->setRowStretch(linha, 1);

    corpo->addWidget(montaPaineis(clientArea()));

    // Exit rules, searches.
    Edit1->OnEnter = [this](QWidget *) { Edit1Enter(); };
    Edit1->OnExit = [this](QWidget *) { Edit1Exit(); };
    // Exit rule of each data-bound entry. The search handlers and save call the same methods, so a
    // rule placed in one holds for typed and for searched values.
    const QList<QPair<TDBEdit *, void (TF_Item_Requisicao_Novo2::*)()>> saidas = {
        {DBEdit1, &TF_Item_Requisicao_Novo2::DBEdit1Exit},  {DBEdit4, &TF_Item_Requisicao_Novo2::DBEdit4Exit},
        {edtBem, &TF_Item_Requisicao_Novo2::edtBemExit},    {DBEdit5, &TF_Item_Requisicao_Novo2::DBEdit5Exit},
        {DBEdit3, &TF_Item_Requisicao_Novo2::DBEdit3Exit},  {DBEdit2, &TF_Item_Requisicao_Novo2::DBEdit2Exit},
        {DBEdit11, &TF_Item_Requisicao_Novo2::DBEdit11Exit},
    };
    // The init-capture gives the lambda its own copy of the method pointer; a structured binding
    // cannot be captured by plain name in C++17.
    for (const auto &[e, saida] : saidas)
        e->OnExit = [this, saida = saida](QWidget *) { (this->*saida)(); };
    const QList<QPair<QToolButton *, void (TF_Item_Requisicao_Novo2::*)()>> botoes = {
        {b_Funcionario, &TF_Item_Requisicao_Novo2::b_FuncionarioClick},
        {b_material, &TF_Item_Requisicao_Novo2::b_materialClick},
        {b_almoxarifado, &TF_Item_Requisicao_Novo2::b_almoxarifadoClick},
        {b_equipamento, &TF_Item_Requisicao_Novo2::b_equipamentoClick},
        {SpeedButton1, &TF_Item_Requisicao_Novo2::SpeedButton1Click},
        {b_objeto_custo, &TF_Item_Requisicao_Novo2::b_objeto_custoClick},
        {b_unidade, &TF_Item_Requisicao_Novo2::b_unidadeClick},
    };
    // Several of these handlers throw Abort to stop half-way. Qt does not support exceptions
    // leaving a slot, which is why they are connected through Guard and not by a plain connect.
    for (const auto &[b, clique] : botoes)
        Guard::connect(b, &QToolButton::clicked, this, [this, clique = clique](bool) { (this->*clique)(); });
    // F3 in the employee entry (the data-bound ones take it from their search button).
    auto *f3 = new QAction(Edit1);
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // Limits F3 to the moments when Edit1 has the focus, so it does not compete with the F3 of the
    // other entries. The action clicks the button, and a disabled button ignores the click, so a
    // locked employee stays locked.
    f3->setShortcutContext(Qt::WidgetShortcut);
    Edit1->addAction(f3);
    connect(f3, &QAction::triggered, b_Funcionario, &QToolButton::click);

    // The header changes only through this window's save; the item's own
    // approval writes the authoriser inside the same transaction.
    OnCommit = [this](bool excluindo) {
        // Deleting an item leaves the header's authoriser alone. On other commits this runs within
        // the transaction, so an exception here undoes the item as well.
        if (!excluindo)
            m_det->gravaAutorizanteDoItem();
    };
}

// Each panel stacks its figures and a hint in the same grid cell. The hint is added last and so
// lies on top until AtualizaPosicaoEstoque or AtualizaCota hides it.
QWidget *TF_Item_Requisicao_Novo2::montaPaineis(QWidget *pai)
{
    auto *coluna = new QWidget(pai);
    coluna->setObjectName(QStringLiteral("Panel_Paineis"));
    coluna->setMinimumWidth(280);
    auto *l = new QVBoxLayout(coluna);
    l->setContentsMargins(4, 4, 4, 4);

    // gb and pnlDica are references to the window's members, which are set here; the grid returned
    // is the one that figura fills with captions and values.
    auto monta = [&](QGroupBox *&gb, const QString &nome, const QString &titulo, QFrame *&pnlDica, const QString &dicaNome,
                     const QString &primeira) {
        gb = new QGroupBox(titulo, coluna);
        gb->setObjectName(nome);
        auto *pilha = new QGridLayout(gb);
        auto *figuras = new QWidget(gb);
        figuras->setObjectName(nome + QStringLiteral("_Figuras"));
        auto *gf = new QGridLayout(figuras);
        gf->setContentsMargins(2, 2, 2, 2);
        pilha->addWidget(figuras, 0, 0);
        pnlDica = dica(gb, dicaNome, primeira);
        pilha->addWidget(pnlDica, 0, 0);
        l->addWidget(gb);
        return gf;
    };
    QGridLayout *ge = monta(GB_PosicaoEstoque, QStringLiteral("GB_PosicaoEstoque"), QStringLiteral("Posição de Estoque"),
                            pnlDicaEstoque, QStringLiteral("pnlDicaEstoque"), QStringLiteral("Digite Material e Almoxarifado"));
    lblEstoqueFisico = figura(ge, 0, QStringLiteral("Estoque Físico"), QStringLiteral("lblEstoqueFisico"), false);
    lblReservado = figura(ge, 1, QStringLiteral("Reservado"), QStringLiteral("lblReservado"), false);
    lblDisponivel = figura(ge, 2, QStringLiteral("Disponível"), QStringLiteral("lblDisponivel"), true);
    QGridLayout *gc = monta(GB_CotaConsumo, QStringLiteral("GB_CotaConsumo"), QStringLiteral("Cota Consumo"), pnlDicaCota,
                            QStringLiteral("pnlDicaCota"), QStringLiteral("Digite Material e Objeto de Custo"));
    lblCota = figura(gc, 0, QStringLiteral("Cota"), QStringLiteral("lblCota"), false);
    lblRequisitado = figura(gc, 1, QStringLiteral("Não Retirado"), QStringLiteral("lblRequisitado"), false);
    lblConsumido = figura(gc, 2, QStringLiteral("Consumido"), QStringLiteral("lblConsumido"), false);
    lblSaldo = figura(gc, 3, QStringLiteral("Disponível"), QStringLiteral("lblSaldo"), true);
    l->addStretch(1);
    return coluna;
}

// ------------------------------------------------------------------ helpers

bool TF_Item_Requisicao_Novo2::editando() const
{
    // Guards the writes: the exit rules return early when this is false, so walking through a row
    // that is only being viewed changes nothing in it.
    return MainTable && MainTable->isEditing();
}

bool TF_Item_Requisicao_Novo2::inserindo() const
{
    return MainTable && MainTable->state() == DataSetState::Insert;
}

// Unlike editando, this does not test MainTable, so it needs an item query. It hands out a
// writable field although the method is const.
Field &TF_Item_Requisicao_Novo2::campo(const QString &nome) const
{
    return MainTable->fieldByName(nome);
}

// Reads the current row of the requisition list, so the values are right only while the list stays
// on the requisition that this item belongs to.
Field &TF_Item_Requisicao_Novo2::cabecalho(const QString &nome) const
{
    return m_det->lista()->Q_Requisicao->fieldByName(nome);
}

QString TF_Item_Requisicao_Novo2::atendida() const
{
    return cabecalho(QStringLiteral("ATENDIDA")).asString();
}

bool TF_Item_Requisicao_Novo2::permiteAlterar() const
{
    return m_det->lista()->permiteAlterarRequisicao();
}

// Not the same as empresaRequisicao, and the two must not be swapped. This one, from the list
// window, is used for the material search, the warehouse check and the average cost; the header's
// company is used for the default warehouse, the account and the quota.
double TF_Item_Requisicao_Novo2::empresaSelecionada() const
{
    return m_det->lista()->empresaSelecionada();
}

double TF_Item_Requisicao_Novo2::empresaRequisicao() const
{
    return cabecalho(QStringLiteral("CODIGO_EMPRESA")).asFloat();
}

void TF_Item_Requisicao_Novo2::mostraRecusaDe(const std::optional<Recusa> &r)
{
    if (r)
        mostraRecusa(*r, this);
}

// For a data-bound entry, enabling also removes the read-only mark. That would undo the lock
// aplicaVinculo puts on the cost object, so code that enables it has to apply that lock again, as
// FormActivate does.
void TF_Item_Requisicao_Novo2::habilita(QWidget *w, bool sim)
{
    w->setEnabled(sim);
    if (auto *e = qobject_cast<TDBEdit *>(w))
        e->setReadOnlyFlag(!sim);
}

// Adds to the detail window's context what only this window knows. isHidden is used, not
// isVisible, because isVisible is also false while the window itself is not on screen, which would
// drop the employee and the asset requirement.
ContextoItem TF_Item_Requisicao_Novo2::contexto() const
{
    ContextoItem c = m_det->contextoItem();
    c.funcionario = Label5->isHidden() ? 0 : Edit1->value();
    c.exigeBem = !pnlEquipamento->isHidden();
    c.plano = plano_contas_unificado;
    return c;
}

// Searches, writes the chosen code into the field behind the entry and runs its exit rule, since
// writing a field from code does not. resultado is the 1-based column that is returned: for a list
// of name and code, 2 gives the code. A null result means nothing was chosen and leaves the row
// alone.
void TF_Item_Requisicao_Novo2::pesquisa2(TDBEdit *edit, const QStringList &sql, int resultado, int campoPadrao)
{
    edit->setFocus();
    const Value escolhido = F_PesquisaGlobal2->Open(sql.join(QLatin1Char('\n')), resultado, campoPadrao, 1, pgWordSearch);
    // The state is tested after the dialog as well, because the row can be written only while it
    // is being edited.
    if (escolhido.isNull() || !editando())
        return;
    campo(edit->dataField()).setValue(escolhido);
    edit->reset();
    if (edit->OnExit)
        edit->OnExit(edit);
}

// Works like pesquisa2 with the other search dialog, but does not run the exit rule.
// b_equipamentoClick calls it itself; after a unit search the conversion waits until DBEdit11,
// which has been given the focus, is left or the item is saved.
void TF_Item_Requisicao_Novo2::pesquisa1(TDBEdit *edit, const QStringList &sql, int resultado, bool palavras)
{
    edit->setFocus();
    // The dialog is a shared object, so statement, result column and search mode are set anew
    // before each opening; otherwise those of the previous search would remain.
    F_PesquisaGlobal->Query->setSql(sql);
    F_PesquisaGlobal->ResultField = resultado;
    F_PesquisaGlobal->WordSearch = palavras;
    const Value escolhido = F_PesquisaGlobal->Open();
    if (escolhido.isNull() || !editando())
        return;
    campo(edit->dataField()).setValue(escolhido);
    edit->reset();
}

// ------------------------------------------------------------------ show, activate, close

void TF_Item_Requisicao_Novo2::FormShow()
{
    // Unset means that no account has fixed or freed the cost object yet. Without the reset, the
    // lock of the item shown before would be applied to this one by FormActivate.
    m_ocEditavel.reset();
    const QDateTime data = cabecalho(QStringLiteral("DATA")).asDateTime();
    // ano and mes choose the quota period read by AtualizaCota, so they must be set before the
    // panels are refreshed below. The year comes from the requisition's number, the month from its
    // date, or the current month when there is no date.
    ano = int(cabecalho(QStringLiteral("ANO_REQUISICAO")).asInteger());
    mes = data.isValid() ? data.date().month() : QDate::currentDate().month();
    GB_CotaConsumo->setTitle(QStringLiteral("Cota Consumo ") + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))
                             + QStringLiteral("/") + QString::number(ano));
    const bool novo = inserindo();
    // An existing item shows the quota panel according to the flag stored in its row; for a new
    // one the decision waits for the material, in DBEdit1Exit.
    if (!novo && MainTable->isEditing())
        GB_CotaConsumo->setVisible(campo(QStringLiteral("CONTROLA_COTA_CONSUMO")).asInteger() == 1);

    const bool doFuncionario = cabecalho(QStringLiteral("TIPO_REQUISICAO")).asString() == QLatin1String("F");
    for (QWidget *w : std::initializer_list<QWidget *>{Label5, Edit1, Label6, b_Funcionario})
        w->setVisible(doFuncionario);
    // Called directly for its effect on the controls: it enables or locks the employee entry, and
    // the condition below depends on that.
    Edit1Enter();
    // The entry shows the requisition's employee, the user's own too; it is empty only without one.
    const Value doCabecalho = cabecalho(QStringLiteral("CODIGO_FUNCIONARIO")).value();
    // Three cases. A header without an employee leaves the entry empty; a header with the user's
    // own code, say 57, shows 57 and its name; a header with someone else's code was filled and
    // locked by Edit1Enter already, and only the name is still to be read.
    if (Edit1->isEnabled() && b_Funcionario->isEnabled() && (!doFuncionario || doCabecalho.toDouble() == 0)) {
        Edit1->clear();
        Label6->setText(QStringLiteral("-"));
    } else {
        if (Edit1->isEnabled())
            Edit1->setValue(doCabecalho.toDouble());
        // Besides the name, this writes the employee's cost object into an item being edited on an
        // employee's requisition, so it has to come before the cost object's description is looked
        // up below.
        Edit1Exit();
    }
    // Kept as the starting point for AtualizaFuncionario, which passes on a code only if it
    // differs from this one. It must be taken after the entry has been filled.
    m_funcionarioMostrado = Edit1->value();
    // Drops an employee still pending from an earlier item, so it cannot reach the header with
    // this one.
    m_det->funcionarioDoItem(Value());

    // Material and warehouse can be chosen only while the item is being created; an existing item
    // keeps them.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, b_material, DBEdit4, b_almoxarifado})
        habilita(w, novo);
    // The default cost object of a new item is shown with its name.
    if (novo && !vazio(campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).value())
        && vazio(campo(QStringLiteral("Descrição Objeto Custo")).value()))
        campo(QStringLiteral("Descrição Objeto Custo"))
            .setValue(BuscaValor(QStringLiteral("VEXOR_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_OBJETO_CUSTO"), campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).value()));
    if (!novo) {
        AtualizaPosicaoEstoque();
        AtualizaCota();
    }
    // The first entry the user can fill in: the employee if shown and free, else the material,
    // else the cost object, which is where an existing item starts.
    FirstTabField = !Edit1->isHidden() && Edit1->isEnabled() ? static_cast<QWidget *>(Edit1)
                    : DBEdit1->isEnabled()                    ? static_cast<QWidget *>(DBEdit1)
                                                              : static_cast<QWidget *>(DBEdit3);

    Q_INFORMAR_EQUIPAMENTO->close();
    defineParam(*Q_INFORMAR_EQUIPAMENTO, QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"),
                cabecalho(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).value());
    Q_INFORMAR_EQUIPAMENTO->open();
    // A movement type without a row counts as not asking for the asset. contexto reads this
    // visibility as the requirement, so hiding or showing the panel also changes what the item is
    // checked for.
    pnlEquipamento->setVisible(!Q_INFORMAR_EQUIPAMENTO->isEmpty() && Q_INFORMAR_EQUIPAMENTO->field(0).asInteger() == 1);

    // Without a configuration row the separate chart of commitments applies.
    plano_contas_unificado = validacao->planoContasUnificado();
    // With an existing item nobody leaves the account entry before the first change, so the lock
    // that its account puts on the cost object is worked out here.
    if (!novo && MainTable->isEditing() && plano_contas_unificado == 1)
        verifica_conta_contabil(campo(QStringLiteral("CODIGO_EMPENHO")).value());
    Label8->setText(ValidacaoEstoque::rotuloConta(plano_contas_unificado));

    // Remembered because FormActivate enables the controls wholesale and has to lock the quantity
    // and the unit again.
    m_qtdHabilitada = atendida() != Sim;
    if (!m_qtdHabilitada)
        for (QWidget *w : std::initializer_list<QWidget *>{DBEdit2, DBEdit11, b_unidade})
            habilita(w, false);

    TF_DetailGrid2::FormShow();

    if (novo) {
        // The panel for a destination warehouse marks a transfer, whose source warehouse is not
        // chosen per item. This follows the base class's FormShow so that the lock has the last
        // word.
        const bool transferencia = !m_det->PnlAlmoxaridadoDestino->isHidden();
        habilita(DBEdit4, !transferencia);
        b_almoxarifado->setEnabled(!transferencia);
    }
}

// Runs on each activation, also when the user comes back from another window, so it sets the whole
// state of the controls anew instead of relying on what FormShow left.
void TF_Item_Requisicao_Novo2::FormActivate()
{
    TF_DetailGrid2::FormActivate();
    if (NO_Update && !inserindo())
        return; // view-only: the framework has locked what changes data
    // Whatever is not "Não" locks the window. The close button is enabled again at once, as the
    // wholesale lock takes it too.
    if (atendida() != Nao) {
        HabilitaControles(this, false);
        B_Sair->setEnabled(true);
        Novo1->setEnabled(false);
        B_Novo->setEnabled(false);
        B_Grava->setEnabled(false);
        Grava1->setEnabled(false);
        PopupMenu1->setEnabled(false);
        // A correction right reopens just the account and the cost object with their searches,
        // plus saving; material, warehouse and quantity stay as they were attended.
        if (permiteAlterar()) {
            for (QWidget *w : std::initializer_list<QWidget *>{DBEdit5, SpeedButton1, DBEdit3, b_objeto_custo})
                habilita(w, true);
            B_Grava->setEnabled(true);
            Grava1->setEnabled(true);
            PopupMenu1->setEnabled(true);
        }
    } else {
        // This unlocks too much, so the lines that follow put back each restriction: looked-up
        // texts, material and warehouse of existing items, the warehouse of a transfer, the
        // quantity, and the cost object fixed by its account.
        HabilitaControles(this, true);
        // Looked-up texts stay shown only.
        for (TDBEdit *e : {NomeMaterial, DescricaoAlmoxarifado, DescricaoBem, DescricaoEmpenho, DescricaoObjetoCusto,
                           EnderecoAlmoxarifado, QuantidadePrincipal, UnidadeMedida, CustoMedio, ValorTotal, Usuario})
            e->setReadOnlyFlag(true);
        const bool novo = inserindo();
        for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, b_material})
            habilita(w, novo);
        const bool almox = novo && m_det->PnlAlmoxaridadoDestino->isHidden();
        habilita(DBEdit4, almox);
        b_almoxarifado->setEnabled(almox);
        if (!m_qtdHabilitada)
            for (QWidget *w : std::initializer_list<QWidget *>{DBEdit2, DBEdit11, b_unidade})
                habilita(w, false);
        // A cost object the account fixes stays fixed.
        if (m_ocEditavel && !*m_ocEditavel) {
            DBEdit3->setReadOnlyFlag(true);
            b_objeto_custo->setEnabled(false);
        }
        PopupMenu1->setEnabled(true);
    }
    if (!Edit1->isHidden() && Edit1->isEnabled())
        Edit1->setFocus();
    else if (DBEdit1->isEnabled())
        DBEdit1->setFocus();
    else
        DBEdit3->setFocus();
}

// True lets the window close without the base class's question. That holds for a closed
// requisition the user cannot correct, where there is nothing to save; an open or correctable one
// goes through the usual check.
bool TF_Item_Requisicao_Novo2::FormCloseQuery()
{
    if (atendida() != Nao) {
        bool corrige = false;
        try {
            corrige = permiteAlterar();
        } catch (const EDatabaseError &) {
            // Without the server nothing can be corrected; the window must still close.
        }
        if (!corrige)
            return true;
    }
    return TF_DetailGrid2::FormCloseQuery();
}

// ------------------------------------------------------------------ employee

void TF_Item_Requisicao_Novo2::Edit1Enter()
{
    // Compares the header's employee with the user's own. With 57 in the header and 57 as the
    // user's code, or none in the header, the entry is free; with 57 against 12 it shows 57 and is
    // locked, so the items of one requisition do not get different employees.
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ CODIGO_FUNCIONARIO FROM VEXOR_RH.FUNCIONARIO WHERE USERNAME = :USUARIO")});
    defineParam(q, QStringLiteral("USUARIO"), m_det->lista()->usuario);
    q.open();
    // A user without an employee record counts as 0, so any employee already in the header then
    // belongs to someone else and locks the entry.
    const double proprio = q.isEmpty() ? 0 : q.field(0).asFloat();
    const double daRequisicao = cabecalho(QStringLiteral("CODIGO_FUNCIONARIO")).asFloat();
    if (daRequisicao != 0 && daRequisicao != proprio) {
        Edit1->setValue(daRequisicao);
        Edit1->setEnabled(false);
        b_Funcionario->setEnabled(false);
    } else {
        Edit1->setEnabled(true);
        b_Funcionario->setEnabled(true);
    }
}

void TF_Item_Requisicao_Novo2::Edit1Exit()
{
    const double codigo = Edit1->value();
    if (codigo == 0 || !editando())
        return;
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ NOME, ID_ENTIDADE, CODIGO_OBJETO_CUSTO FROM VEXOR_RH.FUNCIONARIO"),
              QStringLiteral(" WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO")});
    defineParam(q, QStringLiteral("CODIGO_FUNCIONARIO"), codigo);
    q.open();
    // An unknown code is reported but does not refuse the exit: name and cost object simply keep
    // their previous values.
    if (q.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Funcionário Inexistente !"));
        return;
    }
    Label6->setText(q.fieldByName(QStringLiteral("NOME")).asString());
    // On an employee's requisition the item is charged to the employee's own cost object, so
    // changing the employee overwrites the one entered before.
    if (cabecalho(QStringLiteral("TIPO_REQUISICAO")).asString() == QLatin1String("F")) {
        campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
        campo(QStringLiteral("Descrição Objeto Custo"))
            .setValue(BuscaValor(QStringLiteral("VEXOR_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_OBJETO_CUSTO"), q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value()));
    }
}

void TF_Item_Requisicao_Novo2::b_FuncionarioClick()
{
    if (!b_Funcionario->isEnabled())
        return;
    Edit1->setFocus();
    const Value escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT /*PRG# 1707*/ NOME \"Nome\", CODIGO_FUNCIONARIO \"Funcionário\" FROM VEXOR_RH.FUNCIONARIO"), 2, 1, 1,
        pgWordSearch);
    if (escolhido.isNull())
        return;
    // Setting the number from code does not run the exit rule, so it is called by hand to bring
    // the name and the cost object.
    Edit1->setValue(escolhido.toDouble());
    Edit1Exit();
}

// An empty Value tells the detail window to leave the header's employee alone. If the window
// opened with 57 and still shows 57, nothing is passed; if the user typed 88, 88 is. Call it
// before the save, which is when the pending choice is used.
void TF_Item_Requisicao_Novo2::AtualizaFuncionario()
{
    // Only an employee the user chose reaches the header, and only with the item's save.
    const bool escolhido = !Edit1->isHidden() && Edit1->value() != 0 && Edit1->value() != m_funcionarioMostrado;
    m_det->funcionarioDoItem(escolhido ? Value(qlonglong(Edit1->value())) : Value());
}

// ------------------------------------------------------------------ material and warehouse

void TF_Item_Requisicao_Novo2::limpaMaterial(bool almoxarifadoTambem)
{
    campo(QStringLiteral("CODIGO_MATERIAL")).clear();
    DBEdit1->reset();
    if (almoxarifadoTambem && DBEdit4->isEnabled()) {
        campo(QStringLiteral("CODIGO_ALMOXARIFADO")).clear();
        DBEdit4->reset();
    }
}

// The steps build on each other: the blocked check comes before anything is written, the default
// warehouse before the availability check that needs it, and the quota flag before the panels. An
// Abort in an early step therefore leaves the later values untouched.
void TF_Item_Requisicao_Novo2::DBEdit1Exit()
{
    if (DBEdit1->text().trimmed().isEmpty() || !editando())
        return;
    // Copied once, because step 5 may clear the field. Step 6 goes on with this copy, while the
    // panels read the field and so show their hint again after a refusal.
    const Value material = campo(QStringLiteral("CODIGO_MATERIAL")).value();

    // 1. Blocked.
    Q_Verifica->close();
    defineParam(*Q_Verifica, QStringLiteral("codigo_material"), material);
    Q_Verifica->open();
    if (!Q_Verifica->isEmpty() && Q_Verifica->field(0).asString() == QLatin1String("B")) {
        Dialogs::instance().message(this, Dialogs::Kind::Warning,
                                    QStringLiteral("Não é possível realizar esta operação com um Material Bloqueado"), Dialogs::Ok,
                                    QStringLiteral("Material Bloqueado"));
        // Only the material is cleared; a warehouse chosen earlier is still good for the next one.
        limpaMaterial(false);
        throw Abort(); // the entry keeps the focus
    }

    // 2. Material data and the default warehouse.
    {
        Query q;
        q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ m.nome, m.codigo_unidade_medida, m.forma_compra,"),
                  QStringLiteral("       m.codigo_familia, m.codigo_grupo, f.controla_cota_consumo"),
                  QStringLiteral("  FROM vexor_mat.material m, vexor_mat.familia f"),
                  QStringLiteral(" WHERE m.codigo_material = :codigo_material and m.codigo_familia = f.codigo_familia"),
                  QStringLiteral("   and m.tipo_material = 'M'")});
        defineParam(q, QStringLiteral("codigo_material"), material);
        q.open();
        // Unknown codes and materials of a type other than 'M' give no row. The texts then become
        // null and family and group 0, so nothing of the previous material stays in the item.
        const bool achou = !q.isEmpty();
        auto valor = [&](const char *c) { return achou ? q.fieldByName(QString::fromLatin1(c)).value() : Value(); };
        campo(QStringLiteral("Nome Material")).setValue(valor("nome"));
        campo(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setValue(valor("codigo_unidade_medida"));
        campo(QStringLiteral("FORMA_COMPRA")).setValue(valor("forma_compra"));
        campo(QStringLiteral("CODIGO_FAMILIA")).setValue(achou ? valor("codigo_familia") : Value(qlonglong(0)));
        campo(QStringLiteral("CODIGO_GRUPO")).setValue(achou ? valor("codigo_grupo") : Value(qlonglong(0)));
        // A default is looked up only when there is no warehouse yet, which keeps one chosen by
        // the user, brought by the material search or carried over from the previous item.
        if (vazio(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value()))
            verificaAlmoxarifado(empresaRequisicao(), material.toDouble());
        // Held twice on purpose: AtualizaCotaVisivel reads the member now, and FormShow reads the
        // field when the item is opened again.
        controla_cota_consumo = achou ? q.fieldByName(QStringLiteral("controla_cota_consumo")).asFloat() : 0;
        campo(QStringLiteral("CONTROLA_COTA_CONSUMO")).setValue(controla_cota_consumo);
    }

    // 3. Something to take (new items only; nothing to check without a warehouse).
    if (inserindo()) {
        std::optional<Recusa> r = validacao->verificaDisponibilidade(material, campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
        if (r) {
            r->campo.clear(); // the material entry keeps the focus as the exit is refused
            mostraRecusa(*r, this);
        }
    }

    // 4. Default unit: the smallest of the material's units.
    if (inserindo() && vazio(campo(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).value())) {
        // Units come from the material itself (factor 1), its products and its equivalences,
        // sorted by factor. With factors 1, 12 and 0.5 the unit of 0.5 is proposed; equal factors
        // are settled by the unit code.
        Query q;
        q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ V.CODIGO_UNIDADE_MEDIDA FROM ("),
                  QStringLiteral("  SELECT M.CODIGO_UNIDADE_MEDIDA, 1::numeric FATOR FROM VEXOR_MAT.MATERIAL M"),
                  QStringLiteral("    JOIN VEXOR_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"),
                  QStringLiteral("   WHERE M.CODIGO_MATERIAL = :codigo_material"),
                  QStringLiteral("  UNION"),
                  QStringLiteral("  SELECT P.CODIGO_UNIDADE_MEDIDA, P.QUANTIDADE_CAIXA FROM VEXOR_VEN.PRODUTO P"),
                  QStringLiteral("    JOIN VEXOR_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA"),
                  QStringLiteral("   WHERE P.CODIGO_MATERIAL = :codigo_material"),
                  QStringLiteral("  UNION"),
                  QStringLiteral("  SELECT E.CODIGO_UNIDADE_MEDIDA, E.FATOR_CONVERSAO FROM VEXOR_MAT.UNIDADE_EQUIVALENTE E"),
                  QStringLiteral("    JOIN VEXOR_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = E.CODIGO_UNIDADE_MEDIDA"),
                  QStringLiteral("   WHERE E.CODIGO_MATERIAL = :codigo_material) V"),
                  QStringLiteral(" ORDER BY V.FATOR, V.CODIGO_UNIDADE_MEDIDA")});
        defineParam(q, QStringLiteral("codigo_material"), material);
        q.open();
        if (!q.isEmpty())
            campo(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).setValue(q.field(0).value());
    }

    // 5. The right to requisition the material's group; the steps go on.
    {
        Query q;
        q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ COALESCE(requisitar,0) requisitar FROM VEXOR_MAT.grupo_usuario G, VEXOR_MAT.material M"),
                  QStringLiteral(" WHERE M.codigo_material = :codigo_material AND G.codigo_grupo = M.codigo_grupo"),
                  QStringLiteral("   AND G.codigo_familia = M.codigo_familia AND usuario = :usuario")});
        defineParam(q, QStringLiteral("codigo_material"), material);
        defineParam(q, QStringLiteral("usuario"), m_det->lista()->usuario);
        q.open();
        // No permission row is treated like a permission of 0. The material is cleared and the
        // focus held, but no Abort is thrown, so the remaining steps still bring the panels into
        // line with the empty field.
        if (q.isEmpty() || q.field(0).asInteger() != 1) {
            Dialogs::error(this, QStringLiteral("O usuário não possui permissão de requisitar este produto !"));
            campo(QStringLiteral("CODIGO_MATERIAL")).clear();
            DBEdit1->reset();
            FocusKeeper::keep(DBEdit1);
        }
    }

    // 6. The group's own account, fixed when there is one.
    {
        Query q;
        q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ G.CODIGO_EMPENHO, E.DESCRICAO, COUNT(1) quantidade"),
                  QStringLiteral("  FROM VEXOR_MAT.GRUPO G, VEXOR_MAT.FAMILIA F, VEXOR_MAT.MATERIAL M, VEXOR_GER.EMPENHO E"),
                  QStringLiteral(" WHERE F.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO"),
                  QStringLiteral("   AND M.CODIGO_FAMILIA = F.CODIGO_FAMILIA AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :codigo_material"),
                  QStringLiteral(" GROUP BY G.CODIGO_EMPENHO, E.DESCRICAO")});
        defineParam(q, QStringLiteral("codigo_material"), material);
        q.open();
        // The account is fixed when the first row stands for exactly one match. A group without an
        // account, or with one missing from EMPENHO, gives no row and leaves the account to the
        // user.
        const bool fixa = !q.isEmpty() && q.fieldByName(QStringLiteral("quantidade")).asInteger() == 1;
        if (fixa) {
            campo(QStringLiteral("CODIGO_EMPENHO")).setValue(q.field(0).value());
            campo(QStringLiteral("Descricao_Empenho")).setValue(q.field(1).value());
        }
        // Both branches must be handled: after a material with a fixed account, one without it has
        // to free the entry again.
        habilita(DBEdit5, !fixa);
        SpeedButton1->setEnabled(!fixa);
    }

    // 7, 8. Panels and derived values.
    AtualizaPosicaoEstoque();
    // Depends on controla_cota_consumo from step 2. The cost comes last and uses the quantity
    // already in the row, so changing the material of an item with a quantity also renews its
    // total.
    AtualizaCotaVisivel();
    AtualizaEnderecoAlmoxarifado();
    AtualizaCustoMedio();
}

// Lists materials of type 'M' whose latest block entry is not 'B'; those without history count as
// 'D' and are listed. The stock checks here come before DBEdit1Exit, so a material without balance
// is refused before its data is looked up.
void TF_Item_Requisicao_Novo2::b_materialClick()
{
    if (!DBEdit1->isEnabled() || !editando())
        return;
    DBEdit1->setFocus();
    TF_PesquisaMaterial pesquisa(this);
    pesquisa.CodigoEmpresa = int(empresaSelecionada());
    const Value escolhido = pesquisa.Open(
        QStringLiteral("SELECT /*PRG# 1707*/ M.Codigo_Material \"Material\", M.Nome \"Nome\" FROM VEXOR_MAT.Material M"
                       " WHERE M.TIPO_MATERIAL = 'M'"
                       " AND 'B' <> COALESCE((SELECT H.TIPO FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
                       " WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL ORDER BY H.DATA DESC LIMIT 1), 'D')"),
        1, 2, 1, pgWordSearch);
    if (escolhido.isNull())
        return;
    campo(QStringLiteral("CODIGO_MATERIAL")).setValue(escolhido);
    // The search can return the warehouse together with the material. It is taken only where the
    // user may choose one, so a transfer keeps its own.
    if (DBEdit4->isEnabled() && !pesquisa.CodigoAlmoxarifado.isEmpty())
        campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(pesquisa.CodigoAlmoxarifado);
    DBEdit1->reset();
    DBEdit4->reset();
    if (pesquisa.EstoqueVazio()) {
        Dialogs::error(this, QStringLiteral("Não existe materiais disponível para esse Almoxarifado, por favor, Verifique!"));
        // The warehouse goes too, because this search may just have written it along with the
        // refused material.
        limpaMaterial(true);
        DBEdit1->setFocus();
        throw Abort();
    }
    if (pesquisa.QuantidadeMaterial <= 0) {
        Dialogs::error(this, QStringLiteral("Material sem saldo em Estoque, por favor, Verifique!"));
        limpaMaterial(true);
        DBEdit1->setFocus();
        throw Abort();
    }
    // Writing the fields did not run the exit rules. The material goes first, since the warehouse
    // is checked against it; DBEdit4Exit then adds the warehouse's name.
    DBEdit1Exit();
    if (DBEdit4->isEnabled())
        DBEdit4Exit();
}

void TF_Item_Requisicao_Novo2::verificaAlmoxarifado(double empresa, double material)
{
    // B_NovoClick sets the flag when it carries the warehouse of the previous item over; from then
    // on that choice replaces the default lookup.
    if (setouAlmoxarifado)
        return;
    const ValidacaoEstoque::AlmoxarifadoPadrao p = validacao->almoxarifadoPadrao(empresa, material);
    codigoAlmoxarifado = p.codigo;
    if (!p.codigo.isNull()) {
        campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(p.codigo);
        campo(QStringLiteral("Descricao Almoxarifado")).setValue(p.nome);
        DBEdit4->reset();
    }
    // Without a warehouse the message is shown and the exit goes on.
    if (p.recusa) {
        // Works on a copy without a field name, so the message does not move the focus to the
        // warehouse while the user is leaving the material.
        Recusa r = *p.recusa;
        r.campo.clear();
        mostraRecusa(r, this);
    }
}

// The refusal is marked as not interrupting, so the method still returns and the caller decides:
// DBEdit4Exit takes an empty name as an invalid warehouse and stops there.
QString TF_Item_Requisicao_Novo2::ValidaAlmoxarifado(double material, double empresa, double almoxarifado)
{
    const ValidacaoEstoque::NomeAlmoxarifado n = validacao->validaAlmoxarifado(material, empresa, almoxarifado);
    if (n.recusa) {
        Recusa r = *n.recusa;
        r.interrompe = false;
        r.campo.clear();
        mostraRecusa(r, this);
    }
    return n.nome;
}

void TF_Item_Requisicao_Novo2::DBEdit4Exit()
{
    if (!editando())
        return;
    if (vazio(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value())) {
        campo(QStringLiteral("Descricao Almoxarifado")).clear();
        return;
    }
    const QString nome = ValidaAlmoxarifado(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat(), empresaSelecionada(),
                                            campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    // An empty name is stored as null, so the description of the previous warehouse does not
    // remain beside a code that was not accepted.
    campo(QStringLiteral("Descricao Almoxarifado")).setValue(nome.isEmpty() ? Value() : Value(nome));
    if (nome.isEmpty())
        return;
    AtualizaPosicaoEstoque();
    AtualizaEnderecoAlmoxarifado();
}

void TF_Item_Requisicao_Novo2::b_almoxarifadoClick()
{
    // The list holds only warehouses where this material has an active stock record, so without a
    // material there is nothing to search by.
    if (vazio(campo(QStringLiteral("CODIGO_MATERIAL")).value())) {
        Dialogs::warning(this, QStringLiteral("É Necessário Informar o Material!"));
        throw Abort();
    }
    if (!DBEdit4->isEnabled())
        return;
    // The codes are written into the statement's text. Converting them to whole numbers first
    // means that digits, and no other text, end up in it.
    const QString empresa = QString::number(qlonglong(empresaSelecionada()));
    const QString material = QString::number(qlonglong(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat()));
    pesquisa2(DBEdit4,
              {QStringLiteral("SELECT /*PRG# 1707*/ A.Nome \"Nome\", A.Codigo_Almoxarifado \"Almoxarifado\""),
               QStringLiteral("  FROM VEXOR_MAT.v_Almoxarifado A JOIN vexor_mat.estoque E ON E.codigo_almoxarifado = A.codigo_almoxarifado"),
               QStringLiteral(" WHERE A.codigo_empresa = ") + empresa + QStringLiteral(" AND E.ativo = 1 AND E.codigo_material = ")
                   + material},
              2, 1);
}

// ------------------------------------------------------------------ asset and cost object

void TF_Item_Requisicao_Novo2::edtBemExit()
{
    if (!editando())
        return;
    // Has to come first: the cost object query below goes by ID_BEM, not by the code typed.
    atribuiBem(this, campo(QStringLiteral("CODIGO_BEM")).value(), campo(QStringLiteral("ID_BEM")),
               campo(QStringLiteral("DESCRICAO_BEM")));
    Q_ObjCusto->close();
    defineParam(*Q_ObjCusto, QStringLiteral("ID_BEM"), campo(QStringLiteral("ID_BEM")).value());
    Q_ObjCusto->open();
    // An asset without a cost object gives 0. The field is overwritten in both cases, so the cost
    // object of the asset entered before does not stay in the item.
    const Value oc = Q_ObjCusto->isEmpty() || Q_ObjCusto->field(0).isNull() ? Value(qlonglong(0)) : Q_ObjCusto->field(0).value();
    campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(oc);
    DBEdit3->reset();
    // The cost object was set by code, so its rule is run here for the description, the active
    // check and the quota.
    DBEdit3Exit();
}

// Offers two kinds of assets in one list: active equipment with its plate, and industry objects,
// for which an empty text of the same type fills the plate column so that the two halves of the
// union match.
void TF_Item_Requisicao_Novo2::b_equipamentoClick()
{
    pesquisa1(edtBem,
              {QStringLiteral(" SELECT /*PRG# 5049*/ * "), QStringLiteral("   FROM ( "),
               QStringLiteral("SELECT substr(E.DESCRICAO,1,40) \"Descrição\", E.CODIGO_BEM \"Código\", EF.NUMERO_PLACA \"Placa\""),
               QStringLiteral("  FROM VEXOR_FIS.BEM E JOIN VEXOR_FRO.EQUIPAMENTO EF ON EF.ID_BEM = E.ID_BEM"),
               QStringLiteral(" WHERE EF.ATIVO_INATIVO = 'A'"), QStringLiteral("UNION ALL"),
               QStringLiteral("SELECT substr(E.DESCRICAO,1,40), E.CODIGO_BEM, CAST('' AS VARCHAR(10))"),
               QStringLiteral("  FROM VEXOR_FIS.BEM E JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = E.ID_BEM"),
               QStringLiteral(" ) T WHERE \"Descrição\" like :wordsearch order by 1")},
              2, true);
    // pesquisa1 does not run the rule. This also runs after a cancelled search, when it just
    // derives the values again from the code already in the row.
    if (editando())
        edtBemExit();
}

void TF_Item_Requisicao_Novo2::DBEdit3Exit()
{
    if (!editando())
        return;
    const Value oc = campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    campo(QStringLiteral("Descrição Objeto Custo"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                             QStringLiteral("CODIGO_OBJETO_CUSTO"), oc));
    // An empty entry may be left and only loses its description; the active check applies once
    // there is a code.
    if (!DBEdit3->text().trimmed().isEmpty()) {
        const Value ativo = BuscaValor(QStringLiteral("VEXOR_GER.OBJETO_CUSTO"), QStringLiteral("ATIVO"),
                                       QStringLiteral("CODIGO_OBJETO_CUSTO"), oc);
        // A code that does not exist gives null and is refused with the same message as an
        // inactive one.
        if (ativo.isNull() || ativo.toInt() == 0) {
            Dialogs::warning(this, QStringLiteral("Objeto de Custo não esta Ativo!!"));
            // A refused exit keeps the focus; a cost object the user cannot type sends it to the asset.
            if (DBEdit3->isReadOnly() && !edtBem->isHidden()) {
                FocusKeeper::keep(edtBem);
                return;
            }
            throw Abort();
        }
    }
    // Reached only with a cost object that was accepted or left empty, as the quota depends on
    // material and cost object together.
    AtualizaCotaVisivel();
}

void TF_Item_Requisicao_Novo2::b_objeto_custoClick()
{
    if (!b_objeto_custo->isEnabled())
        return;
    DBEdit3->setFocus();
    ValidacaoEstoque::ContaContabil conta;
    // Only the unified plan ties cost objects to accounts. In the other case conta stays at its
    // defaults and is passed on that way.
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(campo(QStringLiteral("CODIGO_EMPENHO")).value());
        conta = validacao->leContaContabil(campo(QStringLiteral("CODIGO_EMPENHO")).value(), empresaRequisicao(),
                                           ValidacaoEstoque::UsoVinculo::itemRequisicao().tag);
    }
    // The name goes into a quoted SQL text, so each quote is doubled: a'b becomes A''B. Upper case
    // matches the UPPER on the other side of the comparison.
    const QString usuario = m_det->lista()->usuario.toUpper().replace(QLatin1Char('\''), QStringLiteral("''"));
    // Active cost objects from two sources: those linked to the user's employee record and the one
    // in the record itself.
    QStringList sql{
        QStringLiteral("SELECT /*PRG# 1707*/ T.\"Descrição\", T.\"Objeto de Custo\" FROM ("),
        QStringLiteral("  SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Objeto de Custo\""),
        QStringLiteral("    FROM VEXOR_GER.OBJETO_CUSTO O, VEXOR_GER.Objeto_Custo_Funcionario OF, VEXOR_RH.FUNCIONARIO F"),
        QStringLiteral("   WHERE O.CODIGO_OBJETO_CUSTO = OF.CODIGO_OBJETO_CUSTO AND OF.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO"),
        QStringLiteral("     AND O.ATIVO = 1 AND UPPER(F.USERNAME) = '") + usuario + QStringLiteral("'"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT O.DESCRICAO, O.CODIGO_OBJETO_CUSTO FROM VEXOR_GER.OBJETO_CUSTO O, VEXOR_RH.FUNCIONARIO F"),
        QStringLiteral("   WHERE O.CODIGO_OBJETO_CUSTO = F.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"),
        QStringLiteral("     AND UPPER(F.USERNAME) = '") + usuario + QStringLiteral("') T"),
    };
    // The restriction becomes the WHERE of the outer query, so it can refer only to T and its two
    // quoted columns, not to the tables inside.
    const QString restricao = ValidacaoEstoque::restricaoObjetoCusto(plano_contas_unificado, conta,
                                                                     campo(QStringLiteral("CODIGO_MATERIAL")).value(),
                                                                     campo(QStringLiteral("CODIGO_EMPENHO")).value());
    if (!restricao.isEmpty())
        sql << QStringLiteral(" WHERE ") + restricao;
    pesquisa2(DBEdit3, sql, 2, 1);
}

// ------------------------------------------------------------------ account

void TF_Item_Requisicao_Novo2::verifica_conta_contabil(const Value &codigoEmpenho)
{
    // The last argument says whether the item may still be changed: the requisition is not
    // attended, or the user has the right to correct it. DBEdit5Exit and B_GravaClick pass the
    // same condition, so keep the three alike.
    const ValidacaoEstoque::VinculoObjetoCusto v = validacao->verificaContaContabil(
        *MainTable, ValidacaoEstoque::UsoVinculo::itemRequisicao(), codigoEmpenho, empresaRequisicao(),
        permiteAlterar() || atendida() == Nao);
    aplicaVinculo(v.objetoCustoEditavel);
}

// An unset value means that the account says nothing about the cost object, and the present state
// stays. Otherwise the answer is also remembered for FormActivate, which would unlock the entry
// again on the next activation.
void TF_Item_Requisicao_Novo2::aplicaVinculo(std::optional<bool> editavel)
{
    if (editavel) {
        m_ocEditavel = editavel;
        // A fixed cost object is made read-only, not disabled, so it can still take the focus.
        DBEdit3->setEnabled(true);
        DBEdit3->setReadOnlyFlag(!*editavel);
        b_objeto_custo->setEnabled(*editavel);
    }
    DBEdit3->reset();
}

void TF_Item_Requisicao_Novo2::DBEdit5Exit()
{
    if (!editando())
        return;
    const ValidacaoEstoque::ValidacaoConta v = validacao->validaContaContabil(
        *MainTable, empresaRequisicao(), plano_contas_unificado, permiteAlterar() || atendida() == Nao);
    // Applied before the refusal is shown: showing it can end the method, and the cost object's
    // lock would then not match the account.
    if (v.vinculo)
        aplicaVinculo(v.vinculo->objetoCustoEditavel);
    if (v.recusa) {
        Recusa r = *v.recusa;
        r.campo.clear(); // the refused exit keeps the focus in the entry
        mostraRecusa(r, this);
    }
}

void TF_Item_Requisicao_Novo2::SpeedButton1Click()
{
    if (!SpeedButton1->isEnabled())
        return;
    const QString material = QString::number(qlonglong(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat()));
    const QString empresa = QString::number(qlonglong(empresaRequisicao()));
    // The placeholders are replaced as plain text, so a longer name in the statement that starts
    // with ":material" would be hit as well. Keep that in mind when adding parameters to the
    // account list.
    QString sql = ValidacaoEstoque::sqlListaContas(plano_contas_unificado).join(QLatin1Char('\n'));
    // The search dialog takes a statement without parameters: the codes are numbers written by code.
    sql.replace(QStringLiteral(":material"), material).replace(QStringLiteral(":codigo_empresa"), empresa);
    DBEdit5->setFocus();
    const Value escolhido = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    if (escolhido.isNull() || !editando())
        return;
    campo(QStringLiteral("CODIGO_EMPENHO")).setValue(escolhido);
    DBEdit5->reset();
    DBEdit5Exit();
}

// ------------------------------------------------------------------ quantity and unit

void TF_Item_Requisicao_Novo2::DBEdit2Exit()
{
    // Nothing to convert before the material is known.
    if (!editando() || vazio(campo(QStringLiteral("CODIGO_MATERIAL")).value()))
        return;
    // The database converts the typed quantity and unit into the stock unit. The result,
    // QUANTIDADE_REQUISITADA, is what the cost and the purchase check work with, not the figure
    // typed.
    Query q;
    q.setSql({QStringLiteral("select /*PRG# 1707*/ vexor_mat_pkg_conta_corrente_estoque.quantidade_convertida(:codigo_material,"
                             ":quantidade,:codigo_unidade_medida) quantidade_convertida from dual")});
    defineParam(q, QStringLiteral("codigo_material"), campo(QStringLiteral("CODIGO_MATERIAL")).value());
    defineParam(q, QStringLiteral("quantidade"), campo(QStringLiteral("QUANTIDADE_DIGITADA")).value());
    defineParam(q, QStringLiteral("codigo_unidade_medida"), campo(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).value());
    q.open();
    if (q.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Unidade medida inválida para o material informado !"));
        throw Abort(); // the entry being left keeps the focus
    }
    campo(QStringLiteral("QUANTIDADE_REQUISITADA")).setValue(q.field(0).value());
    // Must follow the line above, as the total is calculated from the converted quantity in the
    // row.
    AtualizaCustoMedio();
}

void TF_Item_Requisicao_Novo2::DBEdit11Exit()
{
    if (!editando() || vazio(campo(QStringLiteral("CODIGO_MATERIAL")).value()))
        return;
    // The unit is one of the inputs of the conversion, so changing it recalculates the quantity
    // and the value just as a new quantity does.
    DBEdit2Exit();
}

// Offers the units that DBEdit1Exit also draws its default from: the material's own, its products'
// and its equivalences. UNION drops a unit found in more than one of them.
void TF_Item_Requisicao_Novo2::b_unidadeClick()
{
    if (!b_unidade->isEnabled())
        return;
    const QString material = QString::number(qlonglong(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat()));
    pesquisa1(DBEdit11,
              {QStringLiteral("SELECT /*PRG# 1707*/ DISTINCT u.descricao \"Descrição\", v.codigo_unidade_medida \"Código\" FROM ("),
               QStringLiteral("  SELECT m.codigo_unidade_medida FROM vexor_mat.material m WHERE m.codigo_material = ") + material,
               QStringLiteral("  UNION SELECT p.codigo_unidade_medida FROM vexor_ven.produto p WHERE p.codigo_material = ") + material,
               QStringLiteral("  UNION SELECT e.codigo_unidade_medida FROM vexor_mat.unidade_equivalente e WHERE e.codigo_material = ")
                   + material,
               QStringLiteral(") v JOIN vexor_mat.unidade_medida u ON u.codigo_unidade_medida = v.codigo_unidade_medida")},
              2, false);
}

// ------------------------------------------------------------------ panels

void TF_Item_Requisicao_Novo2::AtualizaPosicaoEstoque()
{
    const Value material = campo(QStringLiteral("CODIGO_MATERIAL")).value();
    const Value almox = campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    // Closed before the test, so an incomplete item leaves the query inactive, and B_NovoClick,
    // which reopens only active queries, then skips it.
    Q_PosicaoEstoque->close();
    if (vazio(material) || vazio(almox)) {
        // The labels are emptied as well as covered, so no figures of another material remain
        // underneath.
        pnlDicaEstoque->show();
        for (QLabel *l : {lblEstoqueFisico, lblReservado, lblDisponivel})
            l->clear();
        return;
    }
    defineParam(*Q_PosicaoEstoque, QStringLiteral("material"), material);
    defineParam(*Q_PosicaoEstoque, QStringLiteral("almoxarifado"), almox);
    Q_PosicaoEstoque->open();
    lblEstoqueFisico->setText(formata(*Q_PosicaoEstoque, QStringLiteral("ESTOQUE_MATERIAL")));
    lblReservado->setText(formata(*Q_PosicaoEstoque, QStringLiteral("RESERVADO")));
    lblDisponivel->setText(formata(*Q_PosicaoEstoque, QStringLiteral("DISPONIVEL")));
    pnlDicaEstoque->hide();
}

void TF_Item_Requisicao_Novo2::AtualizaCota()
{
    const Value material = campo(QStringLiteral("CODIGO_MATERIAL")).value();
    const Value oc = campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    Q_CotaConsumo->close();
    // Cleared first, because a period without a quota row gives no figures: the panel then shows
    // blanks and not the values of the previous item.
    for (QLabel *l : {lblCota, lblRequisitado, lblConsumido, lblSaldo})
        l->clear();
    if (vazio(material) || vazio(oc)) {
        pnlDicaCota->show();
        return;
    }
    defineParam(*Q_CotaConsumo, QStringLiteral("codigo_empresa"), empresaRequisicao());
    defineParam(*Q_CotaConsumo, QStringLiteral("ano"), ano);
    defineParam(*Q_CotaConsumo, QStringLiteral("mes"), mes);
    defineParam(*Q_CotaConsumo, QStringLiteral("codigo_material"), material);
    defineParam(*Q_CotaConsumo, QStringLiteral("codigo_objeto_custo"), oc);
    Q_CotaConsumo->open();
    if (!Q_CotaConsumo->isEmpty()) {
        lblCota->setText(formata(*Q_CotaConsumo, QStringLiteral("cota")));
        lblRequisitado->setText(formata(*Q_CotaConsumo, QStringLiteral("requisitado")));
        lblConsumido->setText(formata(*Q_CotaConsumo, QStringLiteral("consumido")));
        lblSaldo->setText(formata(*Q_CotaConsumo, QStringLiteral("saldo")));
    }
    // The hint goes away even when no row was found, since material and cost object are both known
    // by now.
    pnlDicaCota->hide();
}

void TF_Item_Requisicao_Novo2::AtualizaCotaVisivel()
{
    // Only a material whose family controls the quota shows the panel. The query is not run for
    // the others.
    if (controla_cota_consumo != 1) {
        GB_CotaConsumo->hide();
        return;
    }
    GB_CotaConsumo->show();
    AtualizaCota();
}

void TF_Item_Requisicao_Novo2::AtualizaEnderecoAlmoxarifado()
{
    Query q;
    q.setSql({QStringLiteral("SELECT EA.DESCRICAO FROM VEXOR_MAT.ESTOQUE E, VEXOR_MAT.ENDERECO_ALMOXARIFADO EA"),
              QStringLiteral(" WHERE EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
              QStringLiteral("   AND E.CODIGO_MATERIAL = :MATERIAL AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO")});
    defineParam(q, QStringLiteral("MATERIAL"), campo(QStringLiteral("CODIGO_MATERIAL")).value());
    defineParam(q, QStringLiteral("CODIGO_ALMOXARIFADO"), campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.open();
    // No stock record, or one without an address, gives an empty text, which also overwrites the
    // address of the previous material or warehouse.
    campo(QStringLiteral("ENDERECO_ALMOXARIFADO")).setValue(q.isEmpty() ? Value(QString()) : q.field(0).value());
}

// Shows the cost without changing a row that is only being viewed: the two fields are written just
// while editing. VALOR_SAIDA comes from the converted quantity, so call this after
// QUANTIDADE_REQUISITADA has been set.
void TF_Item_Requisicao_Novo2::AtualizaCustoMedio()
{
    Q_CustoMedio->close();
    defineParam(*Q_CustoMedio, QStringLiteral("CODIGO_MATERIAL"), campo(QStringLiteral("CODIGO_MATERIAL")).value());
    defineParam(*Q_CustoMedio, QStringLiteral("CODIGO_EMPRESA"), empresaSelecionada());
    defineParam(*Q_CustoMedio, QStringLiteral("QUANTIDADE"), campo(QStringLiteral("QUANTIDADE_REQUISITADA")).value());
    Q_CustoMedio->open();
    if (editando() && !Q_CustoMedio->isEmpty()) {
        campo(QStringLiteral("CUSTO_MEDIO")).setValue(Q_CustoMedio->fieldByName(QStringLiteral("CUSTO_MEDIO")).value());
        campo(QStringLiteral("VALOR_SAIDA")).setValue(Q_CustoMedio->fieldByName(QStringLiteral("CUSTO_TOTAL")).value());
    }
}

// ------------------------------------------------------------------ save

void TF_Item_Requisicao_Novo2::Grava()
{
    // The authoriser prepared for the header is undone if the save fails, whatever the exception,
    // so that the detail window does not keep a value the database has rolled back.
    try {
        // Save and save-and-new have run the focused field's exit already.
        if (std::exchange(m_saidaExecutada, false))
            TRecordWindow::Grava();
        else
            TF_DetailGrid2::Grava();
    } catch (const RecusaItem &r) {
        // The transaction is rolled back and nothing is locked any more.
        m_det->desfazAutorizanteDoItem();
        // Shown only after the undo, so no transaction stays open while the message waits for the
        // user.
        mostraRecusa(r.recusa, this);
    } catch (...) {
        m_det->desfazAutorizanteDoItem();
        throw;
    }
    m_det->confirmaAutorizanteDoItem();
}

// Returns only if the stock covers the quantity. In the other cases it ends in Abort and the item
// is not saved, whether the user declines, no purchase window is available or a purchase request
// was opened. With 15 requested and 10 in stock, the question and the request are for 5.
void TF_Item_Requisicao_Novo2::Solicita_Compra()
{
    DBEdit1->setFocus();
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 1707*/ vexor_mat.estoque_atual_almoxarifado(:material,:almoxarifado,"
                             "trunc(LOCALTIMESTAMP(0))) ESTOQUE FROM Dual")});
    defineParam(q, QStringLiteral("material"), campo(QStringLiteral("CODIGO_MATERIAL")).value());
    defineParam(q, QStringLiteral("almoxarifado"), campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.open();
    const double estoque = q.isEmpty() ? 0 : q.field(0).asFloat();
    const double requisitada = campo(QStringLiteral("QUANTIDADE_REQUISITADA")).asFloat();
    // An equal quantity passes: 10 requested with 10 in stock needs no purchase.
    if (!(requisitada > estoque))
        return;
    // Used for the question alone, which shows no decimals; the request further down receives the
    // unformatted difference.
    const QString formato = QStringLiteral("###,###,##0");
    const double falta = requisitada - estoque;
    const QString pergunta = QStringLiteral("A quantidade disponível em estoque é ")
                             + Field::formatValue(estoque, FieldType::Float, formato)
                             + QStringLiteral(". Deseja solicitar a compra de ")
                             + Field::formatValue(falta, FieldType::Float, formato) + QLatin1Char(' ')
                             + campo(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString() + QStringLiteral(" deste material ?");
    if (Dialogs::confirm(this, pergunta) != Dialogs::Yes)
        throw Abort();
    // The opener is a function that may not be set. It is tested before the call, and without it
    // the user is told why the item is not saved.
    if (!AbreSolicitacaoDoItem()) {
        Dialogs::information(this, QStringLiteral("O item não foi gravado: a solicitação de compra não pode ser feita por "
                                                  "esta tela. Reduza a quantidade ao estoque disponível ou peça a compra "
                                                  "ao setor de compras."));
        throw Abort();
    }
    Q_Solicitante->close();
    defineParam(*Q_Solicitante, QStringLiteral("usuario"), m_det->lista()->usuario);
    Q_Solicitante->open();
    SolicitacaoDoItem s;
    // A user without an employee record is passed as requester 0.
    s.solicitante = Q_Solicitante->isEmpty() ? Value(qlonglong(0)) : Q_Solicitante->field(0).value();
    s.objetoCusto = campo(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    s.quantidade = falta;
    s.material = campo(QStringLiteral("CODIGO_MATERIAL")).value();
    s.empresa = qlonglong(empresaRequisicao());
    AbreSolicitacaoDoItem()(this, s);
    Dialogs::information(this, QStringLiteral("O item não foi gravado: a quantidade em falta segue pela solicitação de "
                                              "compra. Para requisitar o que há em estoque, ajuste a quantidade e grave "
                                              "novamente."));
    throw Abort();
}

void TF_Item_Requisicao_Novo2::B_GravaClick()
{
    // Runs the exit rule of the focused entry, which a click on the button would otherwise leave
    // pending. If that rule aborts, the mark below is not set and nothing is saved.
    executaOnExit(true);
    m_saidaExecutada = true;
    if (editando()) {
        const ValidacaoEstoque::ValidacaoConta v = validacao->validaContaContabil(
            *MainTable, empresaRequisicao(), plano_contas_unificado, permiteAlterar() || atendida() == Nao);
        // Unlike in DBEdit5Exit, the refusal keeps its field name, because here the focus may be
        // far from the entry at fault.
        if (v.recusa)
            mostraRecusa(*v.recusa, this);
        // Only new items bought under 'PC' are compared with the stock, and this comes before the
        // save because it can abort it.
        if (inserindo() && campo(QStringLiteral("FORMA_COMPRA")).asString() == QLatin1String("PC"))
            Solicita_Compra();
    }
    AtualizaFuncionario();
    Grava();
    // Not reached if an exception left one of the steps above, so the window stays open with the
    // item as typed.
    close();
}

void TF_Item_Requisicao_Novo2::B_NovoClick()
{
    executaOnExit(true);
    m_saidaExecutada = true;
    // Opened again with the same parameters, to read the figures as they are now.
    if (Q_PosicaoEstoque->active()) {
        Q_PosicaoEstoque->close();
        Q_PosicaoEstoque->open();
    }
    if (Q_CotaConsumo->active()) {
        Q_CotaConsumo->close();
        Q_CotaConsumo->open();
    }
    AtualizaFuncionario();
    // The same purchase check as in B_GravaClick; its Abort stops the method before the base class
    // saves and starts the next item.
    if (inserindo() && campo(QStringLiteral("FORMA_COMPRA")).asString() == QLatin1String("PC"))
        Solicita_Compra();
    Edit1Enter();
    // Read before the base class moves to the new row, where the field no longer holds the
    // previous item's warehouse.
    codigoAlmoxarifadoAnt = campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    TF_DetailGrid2::B_NovoClick();
    // Set only after the base class has succeeded; it keeps the material's exit rule from looking
    // up a default in place of the warehouse carried over.
    setouAlmoxarifado = true;
    codigoAlmoxarifado = codigoAlmoxarifadoAnt;
    campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(codigoAlmoxarifado);
    campo(QStringLiteral("Descricao Almoxarifado"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_MAT.ALMOXARIFADO"), QStringLiteral("NOME"),
                             QStringLiteral("CODIGO_ALMOXARIFADO"), codigoAlmoxarifado));
    DBEdit4->reset();
    // If the item just saved was an existing one, its material was locked, and the new item needs
    // it free. The warehouse is freed only outside a transfer.
    habilita(DBEdit1, true);
    if (m_det->PnlAlmoxaridadoDestino->isHidden()) {
        b_material->setEnabled(true);
        b_almoxarifado->setEnabled(true);
        habilita(DBEdit4, true);
    }
    // The new row has a warehouse but no material yet, so this normally clears the figures of the
    // previous item and brings the hint back.
    AtualizaPosicaoEstoque();
    DBEdit1->setFocus();
}
