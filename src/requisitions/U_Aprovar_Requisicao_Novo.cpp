/*
 * Shows the items of the list's current requisition and lets an approver approve one item,
 * withdraw its approval or approve them all. Executa opens the window modally, FormShow copies
 * year and month from the header, and AtivaQuery loads the items under the chosen filter. Moving
 * between items refreshes a quota panel, whose period months are kept for the detail windows. The
 * buttons hand the work to the Aprovacao object inside a transaction and then reload, so a typed
 * quantity serves as input and its grid edit is cancelled, not posted. In consultation mode all
 * changes are barred.
 */
#include "U_Aprovar_Requisicao_Novo.h"

#include "DBGrid.h"
#include "Database.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Field.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "ToolStrip.h"
#include "ValidacaoEstoque.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Cota_Consumo.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

namespace {
const QString SemPermissao =
    QStringLiteral("Operação não permitida. O usuário atual não possui permissão de modificar este produto !");
const QString FormatoCota = QStringLiteral("##,##0.00");

// The item list; :FILTRO is replaced as text by the chosen radio button.
const QStringList SqlItens = {
    QStringLiteral("SELECT /*PRG# 1482*/ I.CODIGO_MATERIAL, M.NOME \"Nome Material\", R.ATENDIDA ATENDIDAS,"),
    QStringLiteral("       I.ANO_REQUISICAO, I.NUMERO_REQUISICAO, I.CODIGO_CTE, I.ANO_ORDEM_SERVICO, I.NUMERO_ORDEM_SERVICO,"),
    QStringLiteral("       I.SEQUENCIAL_MATERIAL, I.CODIGO_OBJETO_CUSTO, O.DESCRICAO \"Descrição Objeto Custo\","),
    QStringLiteral("       I.CODIGO_ALMOXARIFADO, A.NOME \"Descricao Almoxarifado\", I.QUANTIDADE_REQUISITADA,"),
    QStringLiteral("       M.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_RETIRADA, I.DATA_ATENDIMENTO, I.ORIGEM,"),
    QStringLiteral("       I.QUANTIDADE_APROVADA, I.CODIGO_LOCAL, I.CODIGO_EQUIPAMENTO, I.VALOR_UNITARIO,"),
    QStringLiteral("       I.REQUISICAO_VALOR, M.CODIGO_FAMILIA, M.CODIGO_GRUPO, F.CONTROLA_COTA_CONSUMO"),
    QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I"),
    // Numbers repeat across years: the year is part of the join.
    QStringLiteral("  JOIN VEXOR_MAT.REQUISICAO R ON R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO"),
    QStringLiteral("                             AND R.ANO_REQUISICAO = I.ANO_REQUISICAO"),
    QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
    QStringLiteral("  LEFT JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
    QStringLiteral("  JOIN VEXOR_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA"),
    QStringLiteral("  LEFT JOIN VEXOR_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO"),
    QStringLiteral(" WHERE I.ANO_REQUISICAO = :ANO_REQUISICAO"),
    QStringLiteral("   AND I.NUMERO_REQUISICAO = :NUMERO_REQUISICAO"),
    QStringLiteral("   :FILTRO"),
    QStringLiteral(" ORDER BY I.CODIGO_MATERIAL"),
};

// A figure of the quota panel that opens its details on a click.
class RotuloClicavel : public QLabel {
public:
    // The label is inert by itself: the owner passes in what a click does, which lets the two
    // figures of the panel share this class and differ in their callback.
    RotuloClicavel(QWidget *pai, const QString &nome, std::function<void()> clique)
        : QLabel(pai), m_clique(std::move(clique))
    {
        setObjectName(nome);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Clique aqui para Visualizar Detalhes"));
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The click counts on release and inside the label, so a user who pressed by mistake can
        // drag away to cancel. The callback goes through Guard, as the tool buttons' clicks do.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            Guard::run(this, m_clique);
    }

private:
    std::function<void()> m_clique;
};

// The parent widget owns the label and deletes it. Fixed captions are created without an object
// name; labels whose text changes get one.
QLabel *rotulo(QWidget *pai, const QString &nome, const QString &texto = {})
{
    auto *l = new QLabel(texto, pai);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}
} // namespace

// Both queries are created before montaGrid binds the grid to one of them. Neither is opened here:
// the scroll handler uses the quota panel, which is built last, and the first load waits for
// FormShow, when mode and user name are set.
TF_Aprovar_Requisicao_Novo::TF_Aprovar_Requisicao_Novo(TF_Requisicao_Novo *lista, QWidget *parent)
    : TF_Single_Form(parent), m_lista(lista)
{
    setObjectName(QStringLiteral("F_Aprovar_Requisicao_Novo"));
    setWindowTitle(QStringLiteral("Aprovar Requisição"));
    resize(980, 560);

    b_aprovar = toolStrip().addButton(QStringLiteral("b_aprovar"), QStringLiteral("&Aprovar"),
                                      QStringLiteral("Aprovar item requisição"));
    b_nao_aprovar = toolStrip().addButton(QStringLiteral("b_nao_aprovar"), QStringLiteral("&Não Aprovar"),
                                          QStringLiteral("Cancela os itens aprovados"));
    b_aprovar_todas = toolStrip().addButton(QStringLiteral("b_aprovar_todas"), QStringLiteral("Ap&rovar Todos"),
                                            QStringLiteral("Aprovar todos os itens"));
    Guard::connect(b_aprovar, &QToolButton::clicked, this, [this] { b_aprovarClick(); });
    Guard::connect(b_nao_aprovar, &QToolButton::clicked, this, [this] { b_nao_aprovarClick(); });
    Guard::connect(b_aprovar_todas, &QToolButton::clicked, this, [this] { b_aprovar_todasClick(); });

    Aprovacao = new AprovacaoRequisicao(this);
    Aprovacao->setObjectName(QStringLiteral("Aprovacao"));

    Q_Item_Requisicao = new Query(this, QStringLiteral("Q_Item_Requisicao"));
    Q_Item_Requisicao->afterScroll = [this](Query &) { Q_Item_RequisicaoAfterScroll(); };
    // Posting and inserting pass through the same guard, so a change made directly in the grid
    // meets the permission check too, not just one made with the buttons.
    Q_Item_Requisicao->beforePost = [this](Query &q) { guardaItem(q); };
    Q_Item_Requisicao->afterInsert = [this](Query &q) { guardaItem(q); };
    Q_CotaConsumo = new Query(this, QStringLiteral("Q_CotaConsumo"));
    Q_CotaConsumo->setSql(ValidacaoEstoque::sqlCotaConsumo());

    QWidget *area = clientArea();
    auto *cabecalho = new QHBoxLayout;
    lblRequisicao = rotulo(area, QStringLiteral("lblRequisicao"));
    lblData = rotulo(area, QStringLiteral("lblData"));
    lblSolicitante = rotulo(area, QStringLiteral("lblSolicitante"));
    cabecalho->addWidget(rotulo(area, {}, QStringLiteral("Requisição")));
    cabecalho->addWidget(lblRequisicao);
    cabecalho->addSpacing(16);
    cabecalho->addWidget(rotulo(area, {}, QStringLiteral("Data")));
    cabecalho->addWidget(lblData);
    cabecalho->addSpacing(16);
    cabecalho->addWidget(rotulo(area, {}, QStringLiteral("Solicitante")));
    cabecalho->addWidget(lblSolicitante, 1);
    clientLayout()->addLayout(cabecalho);

    auto *filtros = new QHBoxLayout;
    filtros->addWidget(rotulo(area, {}, QStringLiteral("Exibir:")));
    RadioButton1 = new QRadioButton(QStringLiteral("Aguardando aprovação / Não aprovadas"), area);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Aprovadas"), area);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Todas"), area);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // "Todas" is the starting filter. Setting it in code does not emit clicked, so AtivaQuery runs
    // for the user's own choices and not during construction.
    RadioButton3->setChecked(true);
    for (QRadioButton *b : {RadioButton1, RadioButton2, RadioButton3}) {
        filtros->addWidget(b);
        Guard::connect(b, &QRadioButton::clicked, this, [this] { AtivaQuery(); });
    }
    filtros->addStretch(1);
    clientLayout()->addLayout(filtros);

    DBGrid1 = new TDBGrid(area, QStringLiteral("DBGrid1"));
    clientLayout()->addWidget(DBGrid1, 1);
    montaGrid();
    montaCota(area);
}

TF_Aprovar_Requisicao_Novo::~TF_Aprovar_Requisicao_Novo() = default;

// Each tuple holds field, title, width in pixels and number format. The approved quantity is the
// one column left open for typing; AtivaQuery closes it again in consultation mode.
void TF_Aprovar_Requisicao_Novo::montaGrid()
{
    DBGrid1->setQuery(Q_Item_Requisicao);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QList<std::tuple<QString, QString, int, QString>> colunas = {
        {QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), 70, QString()},
        {QStringLiteral("Nome Material"), QStringLiteral("Nome"), 260, QString()},
        {QStringLiteral("QUANTIDADE_REQUISITADA"), QStringLiteral("Qtd. Requisitada"), 110, QStringLiteral(",0.00000")},
        {QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Unid."), 45, QString()},
        {QStringLiteral("QUANTIDADE_APROVADA"), QStringLiteral("Qtd. Aprovada"), 110, QStringLiteral(",0.00000")},
        {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Obj. Custo"), 75, QString()},
        {QStringLiteral("Descrição Objeto Custo"), QStringLiteral("Descrição Objeto Custo"), 240, QString()},
    };
    for (const auto &[campo, titulo, largura, formato] : colunas) {
        GridColumn c = GridColumn::of(campo, titulo, largura, formato);
        c.readOnly = campo != QStringLiteral("QUANTIDADE_APROVADA");
        DBGrid1->addColumn(c);
    }
    DBGrid1->setEditing(true);
    // Approved rows in green; the selected row keeps the view's own colours.
    DBGrid1->setRowColors([this](int linha) {
        GridModel::RowColors cores;
        // The colour is worked out for the row being painted, so the value comes from cell(linha,
        // ...) and not from the field, which holds the current row. The field is looked up with
        // findField because the grid may ask while the query has no such field.
        Query *q = Q_Item_Requisicao;
        if (Field *f = q->findField(QStringLiteral("QUANTIDADE_APROVADA")))
            if (q->cell(linha, f->index()).toDouble() > 0)
                cores.text = QColor(0, 128, 0);
        return cores;
    });
}

// The second row holds four caption and value pairs in eight columns: "Cota" in 0 and 1, "Não
// Retirado" in 2 and 3, "Consumido" in 4 and 5, "Saldo" in 6 and 7. Label6 spans seven columns to
// fill the same width above them.
void TF_Aprovar_Requisicao_Novo::montaCota(QWidget *area)
{
    GroupBox1 = new QGroupBox(area);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    Label6 = rotulo(GroupBox1, QStringLiteral("Label6"));
    g->addWidget(rotulo(GroupBox1, {}, QStringLiteral("Objeto de Custo: ")), 0, 0);
    g->addWidget(Label6, 0, 1, 1, 7);
    lblCota = rotulo(GroupBox1, QStringLiteral("lblCota"));
    lblCota->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8 = new RotuloClicavel(GroupBox1, QStringLiteral("Label8"), [this] { Label8Click(); });
    Label9 = new RotuloClicavel(GroupBox1, QStringLiteral("Label9"), [this] { Label9Click(); });
    lblSaldo = rotulo(GroupBox1, QStringLiteral("lblSaldo"));
    lblSaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QList<QPair<QString, QLabel *>> figuras = {{QStringLiteral("Cota"), lblCota},
                                                      {QStringLiteral("Não Retirado"), Label8},
                                                      {QStringLiteral("Consumido"), Label9},
                                                      {QStringLiteral("Saldo"), lblSaldo}};
    int coluna = 0;
    for (const auto &[titulo, valor] : figuras) {
        g->addWidget(rotulo(GroupBox1, {}, titulo), 1, coluna++);
        valor->setMinimumWidth(90);
        g->addWidget(valor, 1, coluna++);
    }
    // Stays hidden until the cursor reaches an item whose family controls a consumption quota.
    GroupBox1->setVisible(false);
    clientLayout()->addWidget(GroupBox1);
}

// The window lives on the stack and is gone when ShowModal returns. Mode and user must be set
// before that call, because loading the items on show already reads them. The name is trimmed and
// put in capitals, so " abc " becomes "ABC"; in consultation it stays empty.
void TF_Aprovar_Requisicao_Novo::Executa(TF_Requisicao_Novo *lista, bool consulta, const QString &usuario)
{
    TF_Aprovar_Requisicao_Novo janela(lista, lista);
    janela.consulta = consulta;
    janela.nome_usuario = consulta ? QString() : usuario.trimmed().toUpper();
    janela.ShowModal();
}

void TF_Aprovar_Requisicao_Novo::FormShow()
{
    TF_Single_Form::FormShow();
    Query *r = m_lista->Q_Requisicao;
    // Year and month come from different fields: the year is part of the requisition's key, the
    // month is taken from its date. Both are kept for the quota query and the detail windows.
    ano = int(r->fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger());
    mes = r->fieldByName(QStringLiteral("DATA")).asDateTime().date().month();
    lblRequisicao->setText(r->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asString());
    lblData->setText(r->fieldByName(QStringLiteral("DATA")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    lblSolicitante->setText(r->fieldByName(QStringLiteral("SOLICITANTE")).asString());
    // The month is padded to two digits, so March 2025 reads "Cota Consumo 03/2025".
    GroupBox1->setTitle(QStringLiteral("Cota Consumo ") + QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))
                        + QStringLiteral("/") + QString::number(ano));
    AtivaQuery();
}

void TF_Aprovar_Requisicao_Novo::FormClose()
{
    TF_Single_Form::FormClose();
    Q_Item_Requisicao->close();
    Q_CotaConsumo->close();
}

// Used for the first load, for a change of filter and after each approval. Because it closes and
// reopens the query, an edit in progress has to be settled by the caller beforehand.
void TF_Aprovar_Requisicao_Novo::AtivaQuery()
{
    WaitCursor espera;
    QString filtro;
    // Items awaiting approval and items refused look the same in the data, an approved quantity of
    // zero or less, so they share one filter. "Todas" leaves the filter text empty.
    if (RadioButton1->isChecked())
        filtro = QStringLiteral("AND I.QUANTIDADE_APROVADA <= 0");
    else if (RadioButton2->isChecked())
        filtro = QStringLiteral("AND I.QUANTIDADE_APROVADA > 0");
    // The replacement is done on a copy, since the shared list must keep its :FILTRO mark for the
    // next load. The filter is a piece of SQL and could not be passed as a parameter.
    QStringList sql = SqlItens;
    sql.replaceInStrings(QStringLiteral(":FILTRO"), filtro);
    Query *q = Q_Item_Requisicao;
    q->close();
    q->setSql(sql);
    Query *r = m_lista->Q_Requisicao;
    q->paramByName(QStringLiteral("ANO_REQUISICAO")).setAsInteger(r->fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger());
    q->paramByName(QStringLiteral("NUMERO_REQUISICAO"))
        .setAsInteger(r->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger());
    q->open();
    // Field and grid column are both set on each load. The field stops changes to the value, and
    // the column stops the grid from offering an editor; applyColumns then brings the column
    // setting into effect.
    q->fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).readOnly = consulta;
    DBGrid1->column(DBGrid1->columnOfField(QStringLiteral("QUANTIDADE_APROVADA"))).readOnly = consulta;
    DBGrid1->applyColumns();
    aplicaRegraBotoes();
}

void TF_Aprovar_Requisicao_Novo::aplicaRegraBotoes()
{
    Query *q = Q_Item_Requisicao;
    // The requisition counts as attended if either the list's row or the loaded item says so. The
    // item's field is read after checking that there is a row to read.
    bool atendida = m_lista->atendidaAtual() == QStringLiteral("Sim");
    if (!itemVazio())
        atendida = atendida || q->fieldByName(QStringLiteral("ATENDIDAS")).asInteger() == 1;
    // An empty list disables all three buttons, even when it is the filter that leaves it empty.
    const bool habilita = !consulta && !atendida && !itemVazio();
    for (QToolButton *b : {b_aprovar, b_nao_aprovar, b_aprovar_todas})
        b->setEnabled(habilita);
}

bool TF_Aprovar_Requisicao_Novo::itemVazio() const
{
    // A closed query counts as empty. The active test comes first, so isEmpty is not asked of a
    // closed query.
    return !Q_Item_Requisicao->active() || Q_Item_Requisicao->isEmpty();
}

void TF_Aprovar_Requisicao_Novo::Q_Item_RequisicaoAfterScroll()
{
    // Without a quota the query is closed as well as the panel hidden. That also makes
    // mostraDetalhe return early, so no figures of the previous item can be opened.
    if (itemVazio() || Q_Item_Requisicao->fieldByName(QStringLiteral("CONTROLA_COTA_CONSUMO")).asInteger() != 1) {
        Q_CotaConsumo->close();
        GroupBox1->setVisible(false);
        return;
    }
    mostraCota();
}

// Reads the quota for the item's cost object and material in the requisition's company, year and
// month, then works out the months it covers. The query is closed first so that it runs again with
// the new parameters.
void TF_Aprovar_Requisicao_Novo::mostraCota()
{
    Query *i = Q_Item_Requisicao;
    Query *c = Q_CotaConsumo;
    c->close();
    c->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(m_lista->Q_Requisicao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    c->paramByName(QStringLiteral("ano")).setAsInteger(ano);
    c->paramByName(QStringLiteral("mes")).setAsFloat(mes);
    c->paramByName(QStringLiteral("codigo_objeto_custo")).setAsInteger(i->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger());
    c->paramByName(QStringLiteral("codigo_material")).setAsInteger(i->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger());
    c->open();

    mes_final = mes;
    const QString tipo = c->isEmpty() ? QString() : c->fieldByName(QStringLiteral("tipo_cota")).asString().trimmed();
    // The period starts at the first month of its block and ends at the requisition's month. For
    // month 8, "M" starts at 8, "B" at 7, "T" at 8 - 7 % 3 = 7, "S" at 7 and "A" at 1. For month
    // 5, "B" starts at 5, "T" at 4 and "S" at 1.
    if (tipo == QStringLiteral("M"))
        mes_inicial = mes;
    else if (tipo == QStringLiteral("B"))
        mes_inicial = mes % 2 == 1 ? mes : mes - 1;
    else if (tipo == QStringLiteral("T"))
        mes_inicial = mes - (mes - 1) % 3;
    else if (tipo == QStringLiteral("S"))
        mes_inicial = mes <= 6 ? 1 : 7;
    else if (tipo == QStringLiteral("A"))
        mes_inicial = 1;

    // A missing quota row or a null figure gives blank text, which keeps "no figure" apart from a
    // real 0,00.
    auto texto = [&](const QString &campo) {
        if (c->isEmpty())
            return QString();
        const Field &f = c->fieldByName(campo);
        return f.isNull() ? QString() : Field::formatValue(f.value(), FieldType::Float, FormatoCota);
    };
    lblCota->setText(texto(QStringLiteral("cota")));
    Label8->setText(texto(QStringLiteral("requisitado")));
    Label9->setText(texto(QStringLiteral("consumido")));
    lblSaldo->setText(texto(QStringLiteral("saldo")));
    Label6->setText(i->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asString() + QStringLiteral(" - ")
                    + i->fieldByName(QStringLiteral("Descrição Objeto Custo")).asString());
    GroupBox1->setVisible(true);
}

// Opens the movements behind one figure of the panel. It needs an open quota row, and relies on
// mostraCota having set the period months for the current item.
void TF_Aprovar_Requisicao_Novo::mostraDetalhe(bool consumido)
{
    if (!Q_CotaConsumo->active() || Q_CotaConsumo->isEmpty())
        return;
    const Value figura =
        Q_CotaConsumo->fieldByName(consumido ? QStringLiteral("consumido") : QStringLiteral("requisitado")).value();
    TF_Requisicao_Novo_Cota_Consumo::Cota cota;
    cota.codigoEmpresa = m_lista->Q_Requisicao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
    cota.ano = ano;
    cota.codigoObjetoCusto = Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger();
    cota.codigoMaterial = Q_Item_Requisicao->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger();
    cota.mesInicial = mes_inicial;
    cota.mesFinal = mes_final;
    TF_Requisicao_Novo_Cota_Consumo::Mostra(
        this, figura,
        consumido ? TF_Requisicao_Novo_Cota_Consumo::Detalhe::Consumido : TF_Requisicao_Novo_Cota_Consumo::Detalhe::NaoRetirado,
        cota);
}

// Label8 shows the "requisitado" figure under the caption "Não Retirado", so it opens the details
// of quantities not yet withdrawn.
void TF_Aprovar_Requisicao_Novo::Label8Click()
{
    mostraDetalhe(false);
}

void TF_Aprovar_Requisicao_Novo::Label9Click()
{
    mostraDetalhe(true);
}

// Bundles the header's identity for the Aprovacao object. Key and company come from the list's
// current row, while the month is the one FormShow derived from the date.
AprovacaoRequisicao::Requisicao TF_Aprovar_Requisicao_Novo::requisicao() const
{
    Query *r = m_lista->Q_Requisicao;
    AprovacaoRequisicao::Requisicao req;
    req.ano = r->fieldByName(QStringLiteral("ANO_REQUISICAO")).value();
    req.numero = r->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value();
    req.empresa = r->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    req.mes = mes;
    return req;
}

AprovacaoRequisicao::Item TF_Aprovar_Requisicao_Novo::itemAtual() const
{
    Query *q = Q_Item_Requisicao;
    AprovacaoRequisicao::Item item;
    item.material = q->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value();
    item.objetoCusto = q->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    item.almoxarifado = q->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    item.controlaCota = q->fieldByName(QStringLiteral("CONTROLA_COTA_CONSUMO")).asInteger() == 1;
    // The two quantities are the values as loaded, not as typed. A quantity the user has just
    // entered travels separately, as an argument of aprovaItem, so the item still describes the
    // stored state.
    item.requisitada = q->fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).oldValue();
    item.aprovada = q->fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).oldValue();
    return item;
}

// Permission depends on the item's material group and family, so the answer can differ from one
// row to the next and is asked again for each item.
bool TF_Aprovar_Requisicao_Novo::aprovadorDoItem()
{
    Query *q = Q_Item_Requisicao;
    return Aprovacao->aprovador(q->fieldByName(QStringLiteral("CODIGO_GRUPO")).value(),
                                q->fieldByName(QStringLiteral("CODIGO_FAMILIA")).value(), nome_usuario);
}

// A typed approved quantity is kept only for an approver of the item's group.
void TF_Aprovar_Requisicao_Novo::guardaItem(Query &q)
{
    // Consultation mode is tested first and refuses without looking up a permission.
    if (!consulta && aprovadorDoItem())
        return;
    Dialogs::error(this, SemPermissao);
    // The row gets its loaded values back before the throw. Abort then stops the post or insert
    // that called this guard.
    q.cancel();
    DBGrid1->setFocus();
    throw Abort();
}

// The radio buttons are left alone, so an item just approved drops out of the list while
// "Aguardando aprovação" is selected.
void TF_Aprovar_Requisicao_Novo::recarrega()
{
    DBGrid1->setFocus();
    AtivaQuery();
}

void TF_Aprovar_Requisicao_Novo::Registra_Autorizante()
{
    Aprovacao->Registra_Autorizante(requisicao(), nome_usuario);
}

// The approval can start with the grid still in edit, holding a quantity not yet posted. Each way
// out of this method cancels that edit, and all but a refusal by the approval rules also reload
// the list.
void TF_Aprovar_Requisicao_Novo::b_aprovarClick()
{
    Query *q = Q_Item_Requisicao;
    if (itemVazio()) {
        recarrega();
        return;
    }
    if (!aprovadorDoItem()) {
        if (q->isEditing())
            q->cancel();
        Dialogs::error(this, SemPermissao);
        recarrega();
        return;
    }
    Field &aprovada = q->fieldByName(QStringLiteral("QUANTIDADE_APROVADA"));
    double quantidade = aprovada.asFloat();
    // Nothing typed (or nothing sensible): the whole requested quantity.
    if (quantidade <= 0) {
        // A field can be set while the row is in edit, so edit mode is entered first if typing has
        // not done so. With 12.5 requested, an approved quantity of 0 becomes 12.5, while a typed
        // 4 stays 4.
        if (!q->isEditing())
            q->edit();
        aprovada.setValue(q->fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).value());
        quantidade = aprovada.asFloat();
    }
    {
        // The block limits the transaction to the approval itself; the success message and the
        // reload come after it has ended.
        RecordTransaction transacao(*q->database());
        const std::optional<Recusa> recusa = Aprovacao->aprovaItem(requisicao(), itemAtual(), quantidade, nome_usuario);
        if (recusa) {
            // The rollback comes before the message, so the transaction is not held open while the
            // user reads it. The list is not reloaded here, which leaves the cursor on the refused
            // item.
            transacao.rollback();
            if (q->isEditing())
                q->cancel();
            mostraRecusa(*recusa, this);
            return;
        }
        transacao.commit();
    }
    // The quantity has already gone through aprovaItem, so the local edit is dropped. Posting it
    // would send the same change a second time.
    if (q->isEditing())
        q->cancel();
    Dialogs::information(this, QStringLiteral("Item Aprovado!"));
    recarrega();
}

// Unlike an approval, this has no use for a typed quantity, so a pending edit is cancelled before
// the permission check. No message follows; the reloaded list shows the result.
void TF_Aprovar_Requisicao_Novo::b_nao_aprovarClick()
{
    Query *q = Q_Item_Requisicao;
    if (itemVazio()) {
        recarrega();
        return;
    }
    if (q->isEditing())
        q->cancel();
    if (!aprovadorDoItem()) {
        Dialogs::error(this, SemPermissao);
        recarrega();
        return;
    }
    {
        RecordTransaction transacao(*q->database());
        Aprovacao->retiraAprovacao(requisicao(), itemAtual());
        transacao.commit();
    }
    recarrega();
}

// There is no permission check on the current row here, because one requisition can mix material
// groups. aprovaTodos receives the user and reports how many items were left out.
void TF_Aprovar_Requisicao_Novo::b_aprovar_todasClick()
{
    Query *q = Q_Item_Requisicao;
    if (q->isEditing())
        q->cancel();
    // Declared outside the block so that the result outlives the transaction and the wait cursor.
    // The message boxes below then appear with the normal cursor and nothing pending.
    AprovacaoRequisicao::ResultadoTodos resultado;
    {
        WaitCursor espera;
        RecordTransaction transacao(*q->database());
        resultado = Aprovacao->aprovaTodos(requisicao(), nome_usuario);
        // A refusal undoes the whole batch, including items handled before it. Items left out for
        // lack of permission are no refusal: the others are committed.
        if (resultado.recusa)
            transacao.rollback();
        else
            transacao.commit();
    }
    if (resultado.recusa) {
        mostraRecusa(*resultado.recusa, this);
        return;
    }
    // With 3 items left out, the message says 3 were not approved, and by then the rest is already
    // stored. The list is reloaded after this outcome as well as after a complete approval.
    if (resultado.restantes != 0) {
        QApplication::beep();
        Dialogs::error(this, QStringLiteral("Não foram aprovados ") + QString::number(resultado.restantes)
                                 + QStringLiteral(" iten(s). Pois o usuário especificado não possui permissão !"));
    } else {
        Dialogs::information(this, QStringLiteral("Aprovação concluída !"));
    }
    recarrega();
}
