/*
 * Runs the record window of a purchase request: it builds the controls in code, binds them to the
 * list's dataset, looks up and checks each code as its entry is left, and hands the save checks to
 * the rules object shared with the list window. A code typed or picked from a search list ends in
 * the same exit method, which fills the description fields of the record. Showing the window first
 * opens the controls again and then applies the locks that the record's state and the
 * configuration call for. The stock labels are more than display, since the save receives the
 * pending quantities as their text. Refusals are shown to the user and may end the running step
 * with Abort.
 */
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"

#include "C_PesquisaGlobal5.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "RegrasSolicitacaoCompra.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "TDBCheckBox.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TDBRadioGroup.h"
#include "U_Solicitacao_Compra_Usuario.h"
#include "ValidacaoEstoque.h"
#include "WaitCursor.h"

#if __has_include("AnexosSolicitacao.h")
#include "AnexosSolicitacao.h"
// Set only when the header is found, so the window also builds without the attachment page. Each
// use of Anexos, in the constructor, FormShow and FormClose, has to stay under this symbol.
#define TEM_ANEXOS 1
#endif
#if __has_include("U_SolicitacoesPendentes.h")
#include "U_SolicitacoesPendentes.h"
#define TEM_PENDENTES 1
#endif

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace {

// An SQL comment placed after "select", so it has no effect on what a statement returns.
const QString Tag = QStringLiteral("/*PRG #1598*/");
using Kind = Dialogs::Kind;

// Blank text counts as empty, but a zero does not: "0" gives false here. Callers for which code 0
// means "none", such as the service order and the purchasing process number, therefore test for
// zero as well.
bool vazio(const Value &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// A code of the record as digits for a lookup list written by code (never the
// typed text itself).
QString numero(const Value &v)
{
    // The search list takes plain SQL text without parameters, so codes have to be written into
    // the statement. Going through a number leaves digits only; a null or blank code becomes "0",
    // and the list then filters on code 0 instead of ending in broken SQL.
    return QString::number(vazio(v) ? 0 : qlonglong(v.toDouble()));
}

// NoFocus keeps the focus in the edit beside the button when it is clicked. Otherwise the click
// would leave the edit and run its exit check on a half-typed code before the search list opens.
QToolButton *botao(QWidget *pai, const QString &nome)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Returns the first column of the first row. An empty Value can mean either no row or a null
// column, and callers treat both as "not found". A parameter that the statement does not contain
// is skipped silently, so a misspelt name shows up only as a wrong result.
Value primeiro(const QStringList &sql, const QList<QPair<QString, Value>> &params)
{
    Query q;
    q.setSql(sql);
    for (const auto &[nome, valor] : params)
        if (Param *p = q.params().find(nome))
            p->setValue(valor);
    q.open();
    return q.isEmpty() ? Value() : q.field(0).value();
}

// Written with a point, while the quantities read from the database are formatted for the user's
// locale. That is why the test for a zero pending quantity accepts both "0,00" and "0.00".
const QString Zero = QStringLiteral("0.00");

// One code line of the header: caption, edit, field, search button and the
// looked-up description beside it.
struct LinhaCodigo {
    // The caption is read as UTF-8 because it may hold accents; the other members are plain names.
    // A null botao gives a line without a search button, and a null descricao leaves the third
    // grid column free for another widget. For example, the DBEdit2 line produces the objects
    // Label_DBEdit2, DBEdit2, SpeedButton6 and DBText_MATERIAL.
    const char *legenda;
    const char *edit;
    const char *campo;
    const char *botao;
    const char *descricao;
};

// The lines appear on the page in this order. The edit and button names are also lookup keys:
// montaGeral finds the controls by them afterwards and compares three of them to add extra
// widgets, so a renamed entry has to be changed there too.
const LinhaCodigo LinhasGeral[] = {
    {"Empresa", "DBEdit1", "CODIGO_EMPRESA", "b_Empresa", "RAZAO_SOCIAL"},
    {"Material", "DBEdit2", "CODIGO_MATERIAL", "SpeedButton6", "MATERIAL"},
    {"Qtde", "DBEdit3", "QUANTIDADE", nullptr, "UNIDADE_MEDIDA"},
    {"Marca", "DBEdit5", "MARCA", nullptr, nullptr},
    {"Solicitante", "DBEdit11", "CODIGO_FUNCIONARIO", "b_usuario", "NOME_FUNCIONARIO"},
    {"Almoxarifado", "DBEdit13", "CODIGO_ALMOXARIFADO", "B_Almoxarifado", "NOME_ALMOXARIFADO"},
    {"Ordem Serviço", "edtOrdemServico", "SEQUENCIAL_ORDEM_SERVICO", "btnOrdemServico", nullptr},
};

// These two lines go into the group box that is hidden when the classification is not in use. The
// caption "Empenho" is only a starting text, as FormShow replaces it to suit the chart of
// accounts.
const LinhaCodigo LinhasClassificacao[] = {
    {"Objeto Custo", "DBEdit12", "CODIGO_OBJETO_CUSTO_ORCAMENTO", "SpeedButton4", "DESC_OBJETO_CUSTO_ORCAMENTO"},
    {"Empenho", "DBEdit14", "CODIGO_EMPENHO", "SpeedButton5", "DESCRICAO_EMPENHO"},
};

} // namespace

// The window works on the list's own dataset and rules object, so what is typed here is the list's
// current record. The pages are created first, then their content, and the first tab field last,
// because the radio group it points to exists only after montaGeral.
TF_Detalhe_Solicitacao_Compra_Usuario::TF_Detalhe_Solicitacao_Compra_Usuario(TF_Solicitacao_Compra_Usuario *parent)
    : TF_DetailGrid5(parent), m_lista(parent), m_regras(parent->Regras)
{
    setObjectName(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"));
    setWindowTitle(QStringLiteral("Detalhe Solicitação de Compra"));
    // Has to be set before montaGeral, which binds each data control to this dataset as it creates
    // it.
    MainTable = parent->MainTable;
    resize(900, 660);

    PageControl1 = new QTabWidget(clientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabGeral = new QWidget(PageControl1);
    TabGeral->setObjectName(QStringLiteral("TabGeral"));
    TabAnexos = new QWidget(PageControl1);
    TabAnexos->setObjectName(QStringLiteral("TabAnexos"));
    PageControl1->addTab(TabGeral, QStringLiteral("Geral"));
    PageControl1->addTab(TabAnexos, QStringLiteral("Anexos"));
    clientLayout()->addWidget(PageControl1, 1);
    montaGeral(TabGeral);
    auto *anexos = new QVBoxLayout(TabAnexos);
    anexos->setContentsMargins(2, 2, 2, 2);
#ifdef TEM_ANEXOS
    Anexos = new PaginaAnexos(TabAnexos);
    anexos->addWidget(Anexos);
    // The key is read from the record at each call and not stored, so the page gets the number and
    // year the record holds at that moment, including any that came with a save.
    Anexos->chaveSolicitacao = [this] {
        return std::make_pair(campo(QStringLiteral("ANO_SOLICITACAO")).value(),
                              campo(QStringLiteral("NUMERO_SOLICITACAO")).value());
    };
    Anexos->salvaSolicitacao = [this] {
        // A new or changed request is saved first and stays open for changes.
        if (!MainTable->isEditing() && !MainTable->updatesPending())
            return true;
        // One try covers both the pending exit and the save. An Abort from either becomes false,
        // which tells the attachment page that there is no stored request to attach to, and the
        // exception does not travel on into that page.
        try {
            ExecutaOnExit();
            Grava();
        } catch (const Abort &) {
            return false;
        }
        // The record has to be back in the Edit state before the locks are applied:
        // bloqueiaGravada returns early in any other state and would close only the type.
        MainTable->edit();
        // Saved now: the locks of a stored request apply (an approved one cannot change any more).
        bloqueiaGravada();
        return true;
    };
#endif
    FirstTabField = AdrockDBRadioGroup1;
}

// Builds the "Geral" page from the top down: type and number, the code lines from LinhasGeral, the
// memos, the classification box and the stock box. Only then are the members filled by object name
// and the handlers connected. montaEstoque has to run before the connections, because it creates
// btnSolicitacoesPendentes, and after the page has its layout, because it adds its box to it.
void TF_Detalhe_Solicitacao_Compra_Usuario::montaGeral(QWidget *pagina)
{
    Query *dados = MainTable;
    auto *coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    g->setColumnMinimumWidth(0, 110);
    g->setColumnStretch(2, 1);
    coluna->addLayout(g);

    // Appends one line to the given grid, at the row after the last used one, and returns that row
    // so the caller can put more into it. On the main grid the type line takes row 0, so the first
    // code line lands in row 1.
    auto linhaCodigo = [&](QGridLayout *grade, QWidget *dono, const LinhaCodigo &l) {
        const int linha = grade->rowCount();
        auto *rotulo = new QLabel(QString::fromUtf8(l.legenda), dono);
        rotulo->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(l.edit));
        grade->addWidget(rotulo, linha, 0);
        auto *e = new TDBEdit(dono, QString::fromLatin1(l.edit));
        e->setDataSource(dados, QString::fromLatin1(l.campo));
        e->setMaximumWidth(110);
        auto *caixa = new QHBoxLayout;
        caixa->setSpacing(2);
        caixa->addWidget(e);
        if (l.botao) {
            QToolButton *b = botao(dono, QString::fromLatin1(l.botao));
            e->setSearchButton(b);
            caixa->addWidget(b);
        }
        grade->addLayout(caixa, linha, 1);
        if (l.descricao) {
            // The DBText_ prefix is a contract with FormShow, which finds the description edits by
            // it to make them read-only again after the general unlock. A description named
            // otherwise would become typeable.
            auto *d = new TDBEdit(dono, QStringLiteral("DBText_") + QString::fromLatin1(l.descricao));
            d->setDataSource(dados, QString::fromLatin1(l.descricao));
            d->setReadOnlyFlag(true);
            d->setFocusPolicy(Qt::NoFocus);
            grade->addWidget(d, linha, 2);
        }
        return linha;
    };

    // Type and number first: they say what kind of request this is.
    AdrockDBRadioGroup1 = new TDBRadioGroup(pagina, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->setTitle(QStringLiteral("Tipo Solicitação"));
    AdrockDBRadioGroup1->setItems({QStringLiteral("Estoque"), QStringLiteral("Aplicação Direta")});
    // These are the values stored in TIPO, in the order of the items: 1 for stock and 2 for direct
    // application. The other methods compare TIPO with these numbers.
    AdrockDBRadioGroup1->setValues({QStringLiteral("1"), QStringLiteral("2")});
    AdrockDBRadioGroup1->setColumns(2);
    AdrockDBRadioGroup1->setDataSource(dados, QStringLiteral("TIPO"));
    auto *topo = new QHBoxLayout;
    topo->addWidget(AdrockDBRadioGroup1);
    topo->addWidget(new QLabel(QStringLiteral("Solicitação"), pagina));
    DBEdit7 = new TDBEdit(pagina, QStringLiteral("DBEdit7"));
    DBEdit7->setDataSource(dados, QStringLiteral("NUMERO_SOLICITACAO"));
    DBEdit7->setMaximumWidth(90);
    DBEdit8 = new TDBEdit(pagina, QStringLiteral("DBEdit8"));
    DBEdit8->setDataSource(dados, QStringLiteral("ANO_SOLICITACAO"));
    DBEdit8->setMaximumWidth(60);
    topo->addWidget(DBEdit7);
    topo->addWidget(DBEdit8);
    topo->addWidget(new QLabel(QStringLiteral("Data"), pagina));
    AdrockDBDateTimeEdit1 = new TDBDateEdit(pagina, QStringLiteral("AdrockDBDateTimeEdit1"));
    AdrockDBDateTimeEdit1->setDataSource(dados, QStringLiteral("DATA"));
    topo->addWidget(AdrockDBDateTimeEdit1);
    topo->addStretch(1);
    g->addLayout(topo, 0, 0, 1, 3);

    for (const LinhaCodigo &l : LinhasGeral) {
        const int linha = linhaCodigo(g, pagina, l);
        const QString edit = QString::fromLatin1(l.edit);
        if (edit == QLatin1String("DBEdit3")) {
            // Delivery date on the quantity's line.
            auto *caixa = new QHBoxLayout;
            // The unit is already in the third column, so it is taken out of the grid and put in a
            // row layout together with the delivery date. This relies on the DBEdit3 entry naming
            // a description; without one there would be no item at this position to take the
            // widget from.
            auto *unidade = g->itemAtPosition(linha, 2)->widget();
            g->removeWidget(unidade);
            caixa->addWidget(unidade);
            caixa->addWidget(new QLabel(QStringLiteral("Prev. Entrega"), pagina));
            AdrockDBDateTimeEdit2 = new TDBDateEdit(pagina, QStringLiteral("AdrockDBDateTimeEdit2"));
            AdrockDBDateTimeEdit2->setDataSource(dados, QStringLiteral("PREVISAO_ENTREGA"));
            caixa->addWidget(AdrockDBDateTimeEdit2);
            caixa->addStretch(1);
            g->addLayout(caixa, linha, 2);
        } else if (edit == QLatin1String("DBEdit5")) {
            DBCheckBox1 = new TDBCheckBox(pagina, QStringLiteral("DBCheckBox1"));
            DBCheckBox1->setText(QStringLiteral("Prioridade Compra?"));
            DBCheckBox1->setValueChecked(QStringLiteral("1"));
            DBCheckBox1->setValueUnchecked(QStringLiteral("0"));
            DBCheckBox1->setDataSource(dados, QStringLiteral("PRIORIDADE"));
            g->addWidget(DBCheckBox1, linha, 2);
        } else if (edit == QLatin1String("edtOrdemServico")) {
            txtOrdemServico = new QLabel(pagina);
            txtOrdemServico->setObjectName(QStringLiteral("txtOrdemServico"));
            g->addWidget(txtOrdemServico, linha, 2);
        }
    }
    // Appends a memo below the rows already in the grid, spanning the edit and description
    // columns. The maximum limits what can be typed, so it should not exceed what the field can
    // store.
    auto memo = [&](const QString &nome, const QString &legenda, const QString &f, int max) {
        const int linha = g->rowCount();
        g->addWidget(new QLabel(legenda, pagina), linha, 0, Qt::AlignTop);
        auto *m = new TDBMemo(pagina, nome);
        m->setDataSource(dados, f);
        m->setMaxLength(max);
        m->setFixedHeight(44);
        g->addWidget(m, linha, 1, 1, 2);
        return m;
    };
    DBMemo1 = memo(QStringLiteral("DBMemo1"), QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"), 1024);
    DBMemo2 = memo(QStringLiteral("DBMemo2"), QStringLiteral("Uso Interno"), QStringLiteral("USO_INTERNO"), 250);

    GroupBoxClassificacao = new QGroupBox(QStringLiteral("Classificação Consumo"), pagina);
    GroupBoxClassificacao->setObjectName(QStringLiteral("GroupBoxClassificacao"));
    auto *gc = new QGridLayout(GroupBoxClassificacao);
    gc->setColumnMinimumWidth(0, 100);
    gc->setColumnStretch(2, 1);
    for (const LinhaCodigo &l : LinhasClassificacao)
        linhaCodigo(gc, GroupBoxClassificacao, l);
    // Found by the name linhaCodigo built from the edit's name. The label is kept because FormShow
    // changes its text with the configured chart of accounts.
    LabelConta = findChild<QLabel *>(QStringLiteral("Label_DBEdit14"));
    coluna->addWidget(GroupBoxClassificacao);
    montaEstoque(pagina);
    coluna->addStretch(1);

    // Lookup by object name works only once both line tables have been turned into controls. A
    // name that is not found gives a null pointer, and the calls just below use the edits without
    // testing them.
    auto edit = [this](const char *nome) { return findChild<TDBEdit *>(QString::fromLatin1(nome)); };
    auto botaoDe = [this](const char *nome) { return findChild<QToolButton *>(QString::fromLatin1(nome)); };
    DBEdit1 = edit("DBEdit1");
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit5 = edit("DBEdit5");
    DBEdit5->setMaxLength(60);
    DBEdit11 = edit("DBEdit11");
    DBEdit13 = edit("DBEdit13");
    edtOrdemServico = edit("edtOrdemServico");
    DBEdit12 = edit("DBEdit12");
    DBEdit14 = edit("DBEdit14");
    // Only the code and quantity entries take numeric input. DBEdit5 is left out because the brand
    // is free text.
    for (TDBEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit11, DBEdit13, edtOrdemServico, DBEdit12, DBEdit14})
        e->setNumericEntry(true);
    b_Empresa = botaoDe("b_Empresa");
    SpeedButton6 = botaoDe("SpeedButton6");
    b_usuario = botaoDe("b_usuario");
    B_Almoxarifado = botaoDe("B_Almoxarifado");
    btnOrdemServico = botaoDe("btnOrdemServico");
    SpeedButton4 = botaoDe("SpeedButton4");
    SpeedButton5 = botaoDe("SpeedButton5");

    // Leaving one of these edits runs the check for its code. The search buttons call the same
    // methods after a choice, so a rule added to an exit covers both ways of entering a code. The
    // quantity and the brand have no exit of their own.
    auto saida = [](TDBEdit *e, auto handler) { e->OnExit = [handler](QWidget *) { handler(); }; };
    saida(DBEdit1, [this] { DBEdit1Exit(); });
    saida(DBEdit2, [this] { DBEdit2Exit(); });
    saida(DBEdit11, [this] { DBEdit11Exit(); });
    saida(DBEdit13, [this] { DBEdit13Exit(); });
    saida(edtOrdemServico, [this] { edtOrdemServicoExit(); });
    saida(DBEdit12, [this] { DBEdit12Exit(); });
    saida(DBEdit14, [this] { DBEdit14Exit(); });
    AdrockDBRadioGroup1->OnChange = [this](QWidget *) { AdrockDBRadioGroup1Click(); };
    auto clique = [this](QToolButton *b, auto handler) {
        Guard::connect(b, &QToolButton::clicked, this, [handler](bool) { handler(); });
    };
    clique(b_Empresa, [this] { b_EmpresaClick(); });
    clique(SpeedButton6, [this] { SpeedButton6Click(); });
    clique(b_usuario, [this] { b_usuarioClick(); });
    clique(B_Almoxarifado, [this] { B_AlmoxarifadoClick(); });
    clique(btnOrdemServico, [this] { btnOrdemServicoClick(); });
    clique(SpeedButton4, [this] { SpeedButton4Click(); });
    clique(SpeedButton5, [this] { SpeedButton5Click(); });
    clique(btnSolicitacoesPendentes, [this] { btnSolicitacoesPendentesClick(); });
}

// Builds three groups of captions and values. Each entry carries the address of the label member
// it fills, so one helper can create all nine labels. It returns the group's grid, which lets the
// button of the pending requests sit beside the first value of the last group.
void TF_Detalhe_Solicitacao_Compra_Usuario::montaEstoque(QWidget *pagina)
{
    GroupBoxEstoque = new QGroupBox(pagina);
    GroupBoxEstoque->setObjectName(QStringLiteral("GroupBoxEstoque"));
    auto *h = new QHBoxLayout(GroupBoxEstoque);
    auto grupo = [&](const QString &titulo, const QList<QPair<QString, QLabel **>> &valores) {
        auto *box = new QGroupBox(titulo, GroupBoxEstoque);
        auto *f = new QGridLayout(box);
        int linha = 0;
        for (const auto &[legenda, destino] : valores) {
            f->addWidget(new QLabel(legenda, box), linha, 0);
            *destino = new QLabel(Zero, box);
            (*destino)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*destino)->setMinimumWidth(80);
            f->addWidget(*destino, linha, 1);
            ++linha;
        }
        h->addWidget(box);
        return f;
    };
    grupo(QStringLiteral("Estoque"), {{QStringLiteral("Atual"), &lblEstoqueAtual},
                                      {QStringLiteral("Mínimo"), &lblEstoqueMinimo},
                                      {QStringLiteral("Máximo"), &lblEstoqueMaximo}});
    grupo(QStringLiteral("Consumo"), {{QStringLiteral("Mês atual"), &lblConsumoMesAtual},
                                      {QStringLiteral("Mês anterior"), &lblConsumoMesAnterior},
                                      {QStringLiteral("Consumo Médio"), &lblConsumoMedio}});
    QGridLayout *p = grupo(QStringLiteral("Solicitações e Compras Pendentes"),
                           {{QStringLiteral("Solicitações Pendentes"), &lblSolicitacoesPendentes},
                            {QStringLiteral("Ordens Pendentes"), &lblOrdensPendentes},
                            {QStringLiteral("Preço da última compra"), &lblPrecoUltimaCompra}});
    btnSolicitacoesPendentes = botao(GroupBoxEstoque, QStringLiteral("btnSolicitacoesPendentes"));
    btnSolicitacoesPendentes->setToolTip(QStringLiteral("Solicitações Pendentes"));
    p->addWidget(btnSolicitacoesPendentes, 0, 2);
    // Hidden until AtualizaInformacoesEstoque finds a pending quantity for the material.
    btnSolicitacoesPendentes->setVisible(false);
    // This list and the one with the names are matched by index, so an entry added to one needs
    // its partner at the same place in the other. Labels are created without names, and this is
    // where they get them.
    const QList<QLabel *> rotulos = {lblEstoqueAtual,      lblEstoqueMinimo,   lblEstoqueMaximo,
                                     lblConsumoMesAtual,   lblConsumoMesAnterior, lblConsumoMedio,
                                     lblSolicitacoesPendentes, lblOrdensPendentes, lblPrecoUltimaCompra};
    const char *nomes[] = {"lblEstoqueAtual",      "lblEstoqueMinimo",   "lblEstoqueMaximo",
                           "lblConsumoMesAtual",   "lblConsumoMesAnterior", "lblConsumoMedio",
                           "lblSolicitacoesPendentes", "lblOrdensPendentes", "lblPrecoUltimaCompra"};
    for (int i = 0; i < rotulos.size(); ++i)
        rotulos[i]->setObjectName(QString::fromLatin1(nomes[i]));
    pagina->layout()->addWidget(GroupBoxEstoque);
}

// Reads MainTable at each call, so after CriaSolicitacao switches to another dataset every field
// access follows it. Callers write the same field names in upper and lower case, so the lookup has
// to ignore case.
Field &TF_Detalhe_Solicitacao_Compra_Usuario::campo(const QString &nome) const
{
    return MainTable->fieldByName(nome);
}

bool TF_Detalhe_Solicitacao_Compra_Usuario::inserindo() const
{
    return MainTable && MainTable->state() == DataSetState::Insert;
}

// An empty optional means the rule accepted the record and nothing is shown. With a refusal the
// call may not return, so a step that must happen either way belongs before it.
void TF_Detalhe_Solicitacao_Compra_Usuario::mostra(const std::optional<Recusa> &r)
{
    if (r)
        mostraRecusa(*r, this);
}

// Lets the user pick a row and writes the chosen code into the edit's field. The result is null
// when nothing was chosen, in which case the record is untouched and callers skip the exit.
// Otherwise they run it, and as most exits first look at the edit's text, the control has to be
// showing the new value by then.
Value TF_Detalhe_Solicitacao_Compra_Usuario::pesquisa(TDBEdit *edit, const QString &sql, int coluna)
{
    edit->setFocus();
    const Value escolhido = F_PesquisaGlobal5->Open(sql, 1, coluna, 3, pgWordSearch);
    if (escolhido.isNull())
        return {};
    // The field can be written only while the record is being edited, so a record that is merely
    // displayed is switched to editing first. This happens after the choice, so closing the list
    // without one leaves the record's state alone.
    if (!MainTable->isEditing())
        MainTable->edit();
    edit->field()->setValue(escolhido);
    return escolhido;
}

// ---------------------------------------------------------------- opening

void TF_Detalhe_Solicitacao_Compra_Usuario::CriaSolicitacao(Query *MTable, double CodigoSolicitante,
                                                             double CodigoObjetoCusto, double Quantidade,
                                                             double CodigoMaterial)
{
    // Opens the window on a new request that another part of the program has already worked out.
    // The dataset given replaces the list's, and FormShow later moves the controls to it. The
    // insert has to come before the field values, and the quantity comes last, converted from the
    // stock unit to the purchase unit.
    MainTable = MTable;
    if (!MainTable->active())
        MainTable->open();
    leDireitos();
    restauraObjetosSalvos();
    SaveObjectsNow = false;
    MainTable->insert();
    campo(QStringLiteral("codigo_material")).setValue(qlonglong(CodigoMaterial));
    campo(QStringLiteral("codigo_objeto_custo_orcamento")).setValue(qlonglong(CodigoObjetoCusto));
    // A user without an employee record has no requester to offer: the user chooses one.
    if (CodigoSolicitante != 0)
        campo(QStringLiteral("codigo_funcionario")).setValue(qlonglong(CodigoSolicitante));
    else
        campo(QStringLiteral("codigo_funcionario")).clear();
    // The names are filled here as well as the codes, because setting a field in code does not
    // pass through the exit that would normally look its description up.
    campo(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_GER.Objeto_Custo"), QStringLiteral("descricao"),
                             QStringLiteral("codigo_objeto_custo"), qlonglong(CodigoObjetoCusto))
                      .toString());
    campo(QStringLiteral("NOME_FUNCIONARIO"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_RH.FUNCIONARIO"), QStringLiteral("nome"),
                             QStringLiteral("codigo_funcionario"), qlonglong(CodigoSolicitante))
                      .toString());
    Query m;
    m.setObjectName(QStringLiteral("Q_Pesquisa_Material"));
    m.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" m.nome material, f.nome familia, g.nome grupo,"),
              QStringLiteral("       u.descricao unidade_medida"),
              QStringLiteral("  from VEXOR_MAT.MATERIAL m"),
              QStringLiteral("  join VEXOR_MAT.FAMILIA f on f.codigo_familia = m.codigo_familia"),
              QStringLiteral("  join VEXOR_MAT.GRUPO g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
              // The request's quantity is in the purchase unit (the default conversion unit), shown beside it.
              QStringLiteral("  left join VEXOR_MAT.CONVERSAO_UNIDADE c on c.codigo_material = m.codigo_material and c.unidade_default = 1"),
              QStringLiteral("  left join VEXOR_MAT.UNIDADE_MEDIDA u"),
              QStringLiteral("    on u.codigo_unidade_medida = coalesce(c.unidade_medida_conversao, m.codigo_unidade_medida)"),
              QStringLiteral("  left join VEXOR_MAT.IDENTIFICACAO i on i.codigo_identificacao = m.codigo_identificacao"),
              QStringLiteral(" where m.codigo_material = :codigo_material")});
    m.paramByName(QStringLiteral("codigo_material")).setValue(qlonglong(CodigoMaterial));
    m.open();
    // If the material is not found, the four descriptions are emptied, so none of them can show
    // text of another material.
    for (const char *c : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA"})
        campo(QString::fromLatin1(c)).setValue(m.isEmpty() ? Value() : m.fieldByName(QString::fromLatin1(c)).value());
    campo(QStringLiteral("quantidade")).setValue(quantidadeDeCompra(CodigoMaterial, Quantidade));
    abreModal();
}

// Has three outcomes. Without a default conversion unit the quantity comes back unchanged; with a
// unit but no positive factor the result is empty; otherwise the quantity is divided by the
// factor. With a factor of 12, a shortfall of 30 stock units becomes 2.5 purchase units.
Value TF_Detalhe_Solicitacao_Compra_Usuario::quantidadeDeCompra(double CodigoMaterial, double Quantidade)
{
    // The shortfall is in the material's stock unit; the request is stored in its purchase unit,
    // converted as the requisition item converts a typed unit, else by the purchase unit's own factor.
    Query q;
    q.setObjectName(QStringLiteral("Q_Unidade_Compra"));
    q.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" c.unidade_medida_conversao,"),
              QStringLiteral("       coalesce((select vexor_mat_pkg_conta_corrente_estoque.quantidade_convertida(c.codigo_material,"),
              QStringLiteral("                 1, c.unidade_medida_conversao)), c.fator_conversao) fator"),
              QStringLiteral("  from VEXOR_MAT.CONVERSAO_UNIDADE c"),
              QStringLiteral(" where c.codigo_material = :codigo_material and c.unidade_default = 1")});
    q.paramByName(QStringLiteral("codigo_material")).setValue(qlonglong(CodigoMaterial));
    q.open();
    if (q.isEmpty())
        return Quantidade; // no purchase unit: the save says so
    // The factor says how many stock units make one purchase unit: the database function converts
    // a quantity of 1, and fator_conversao is used only when it gives null. The negated comparison
    // also turns away a value that is not a number, which a test for "less than or equal to zero"
    // would let through.
    const double fator = q.fieldByName(QStringLiteral("fator")).asFloat();
    if (!(fator > 0))
        return {}; // a purchase unit without a factor: the user types the quantity
    // Rounds to five decimals. For 10 stock units and a factor of 12, 0.833333... is scaled to
    // 83333.33, rounded to 83333 and stored as 0.83333.
    return std::round(Quantidade / fator * 100000.0) / 100000.0;
}

// Prepares the window for the record it is about to show, and the order matters. Everything is
// bound and opened first, then the stock labels are read, then the locks are applied, and the
// layout follows the type and configuration. A lock placed before the general unlock would be
// undone by it.
void TF_Detalhe_Solicitacao_Compra_Usuario::FormShow()
{
    WaitCursor espera;
    // The controls follow the dataset this opening edits.
    for (QWidget *w : findChildren<QWidget *>()) {
        // Only controls that have a field and point to another dataset are bound again. The widget
        // comparison skips inner parts that merely belong to a data control, and the window test
        // leaves out child windows with bindings of their own.
        DBControl *c = DBControl::of(w);
        if (c && c->widget() == w && c->dataSet() != MainTable && !c->dataField().isEmpty() && w->window() == this)
            c->setDataSource(MainTable, c->dataField());
    }
    PageControl1->setCurrentWidget(TabGeral);
    plano_contas_unificado = ValorConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    Utiliza_Baixa_Solicit_Compra = ValorConfiguracao(QStringLiteral("Utiliza_Baixa_Solicit_Compra")).toInt();

    // Undoes the locks of the record shown before. Without this, opening an approved request would
    // leave both tabs and the save buttons disabled for the next one.
    HabilitaControles(TabGeral, true);
    HabilitaControles(TabAnexos, true);
    for (QWidget *w : std::initializer_list<QWidget *>{SpeedButton6, DBEdit1, b_Empresa, B_Grava, B_Novo, DBEdit2,
                                                        DBEdit3, DBEdit12, SpeedButton4})
        w->setEnabled(true);
    Novo1->setEnabled(true);
    Grava1->setEnabled(true);
    for (TDBEdit *e : {DBEdit1, DBEdit2, DBEdit3, DBEdit7, DBEdit8})
        e->setReadOnlyFlag(false);
    for (QWidget *w : findChildren<QWidget *>(QRegularExpression(QStringLiteral("^DBText_"))))
        if (auto *e = qobject_cast<TDBEdit *>(w))
            e->setReadOnlyFlag(true);
    GroupBoxClassificacao->setVisible(true);

    // Only users whose employee record carries a 1 here may change the account by hand. The names
    // are compared in upper case, so the case of the login does not matter. DBEdit2Exit can still
    // set the account for other users, since it writes to the field and not through the control.
    const Value altera = primeiro({QStringLiteral("select ") + Tag + QStringLiteral(" f.alterar_empenho_solicit_compra \"Empenho\""),
                                   QStringLiteral("  from vexor_rh.funcionario f where UPPER(f.Username) = UPPER(:username)")},
                                  {{QStringLiteral("username"), UsuarioAtual()}});
    DBEdit14->setReadOnlyFlag(altera.toInt() != 1);
    DBEdit14->setEnabled(altera.toInt() == 1);
    SpeedButton5->setEnabled(altera.toInt() == 1);

    AtualizaInformacoesEstoque(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    // Zero is treated like an empty service order, so the label stays blank for both.
    const Value os = campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
    txtOrdemServico->setText(!vazio(os) && os.toDouble() != 0 ? campo(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString()
                                                               : QString());

    if (inserindo()) {
        AdrockDBRadioGroup1->setEnabled(true);
        FirstTabField = AdrockDBRadioGroup1;
        // A refusal here has been said; the rest of the show step (date lock, layout) still runs.
        for (void (TF_Detalhe_Solicitacao_Compra_Usuario::*saida)() :
             {&TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit, &TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit}) {
            // Each exit has its own try, so a refused company does not stop the requester's name
            // from being looked up. They run here because the defaults of a new request come as
            // codes that no one typed, so no edit has been left yet.
            try {
                (this->*saida)();
            } catch (const Abort &) {
            }
        }
    } else {
        // Of this check only the answer about the cost object entry is used; nothing is refused
        // while a stored request is being opened. It has to come before bloqueiaGravada: an
        // "editable" answer enables DBEdit12 and its button, which would open them again on an
        // approved request.
        if (plano_contas_unificado == 1)
            aplicaVinculo(m_regras->validacao()
                              .verificaContaContabil(*MainTable, ValidacaoEstoque::UsoVinculo::solicitacaoCompra(),
                                                     campo(QStringLiteral("CODIGO_EMPENHO")).value(),
                                                     campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                                                     campo(QStringLiteral("APROVADO")).asString() != QLatin1String("S"))
                              .objetoCustoEditavel);
        // bloqueiaGravada disables the type of a stored request, so the tab order starts at the
        // date instead.
        FirstTabField = AdrockDBDateTimeEdit1;
        bloqueiaGravada();
    }
    const bool dataLivre = ValorConfiguracao(QStringLiteral("DATA_SOLICITACAO_COMPRA")).toInt() != 0;
    // This line can only tighten the date entry: a configuration of 0 makes it read-only, and a
    // read-only flag already set is kept whatever the configuration says.
    AdrockDBDateTimeEdit1->setReadOnlyFlag(!dataLivre || AdrockDBDateTimeEdit1->readOnlyFlag());
    LabelConta->setText(ValidacaoEstoque::rotuloConta(plano_contas_unificado == 1 ? 1 : 0));
    ajustaClassificacao();
    ajustaOrdemServico(true);
#ifdef TEM_ANEXOS
    Anexos->carrega(campo(QStringLiteral("ANO_SOLICITACAO")).value(), campo(QStringLiteral("NUMERO_SOLICITACAO")).value());
#endif
    TF_DetailGrid5::FormShow();
}

// Applies the locks in layers, each adding to the one before: the type for any stored record, then
// number and year, then what purchasing has fixed, then the company, and finally everything when
// approved. With process number 15 and no approval, the material and quantity close but the notes
// stay open. It never opens anything; FormShow does that. It also runs after the attachment page
// has saved the request.
void TF_Detalhe_Solicitacao_Compra_Usuario::bloqueiaGravada()
{
    AdrockDBRadioGroup1->setEnabled(false);
    // In other states no field is open to change, so only the type is closed.
    if (MainTable->state() != DataSetState::Edit)
        return;
    DBEdit7->setReadOnlyFlag(true);
    DBEdit8->setReadOnlyFlag(true);
    const Value processo = campo(QStringLiteral("numero_processo")).value();
    if (!vazio(processo) && processo.toDouble() != 0) {
        // Purchasing took the request over: what and how much are fixed.
        DBEdit2->setEnabled(false);
        DBEdit3->setEnabled(false);
        SpeedButton6->setEnabled(false);
    }
    if (ValorConfiguracao(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1) {
        DBEdit1->setEnabled(false);
        b_Empresa->setEnabled(false);
    }
    if (campo(QStringLiteral("APROVADO")).asString() == QLatin1String("S")) {
        HabilitaControles(TabGeral, false);
        HabilitaControles(TabAnexos, false);
        // No path saves it: neither "Grava" nor "Novo", their menu items or keys.
        for (QWidget *w : std::initializer_list<QWidget *>{B_Grava, B_Novo})
            w->setEnabled(false);
        Grava1->setEnabled(false);
        Novo1->setEnabled(false);
    }
}

void TF_Detalhe_Solicitacao_Compra_Usuario::FormClose()
{
    TF_DetailGrid5::FormClose();
#ifdef TEM_ANEXOS
    Anexos->gravaPendente();
#endif
}

// Takes three answers: true opens the entry and its button, false closes both, and no value leaves
// them as they are. The last case matters when the account check had nothing to say, because the
// earlier state is then still the valid one.
void TF_Detalhe_Solicitacao_Compra_Usuario::aplicaVinculo(const std::optional<bool> &editavel)
{
    // An account with a single cost object decides it: the entry is then locked.
    if (!editavel)
        return;
    DBEdit12->setEnabled(*editavel);
    SpeedButton4->setEnabled(*editavel);
}

// Shows or hides the classification box and fits the window height, keeping the width. Outside the
// unified chart the height is always 660. With it the height is 685 when the box shows, or 685
// less the box's preferred height when it does not, so a box of 90 gives 595.
void TF_Detalhe_Solicitacao_Compra_Usuario::ajustaClassificacao()
{
    const bool mostra = RegrasSolicitacaoCompra::classificacaoEmUso(plano_contas_unificado, campo(QStringLiteral("TIPO")).value());
    GroupBoxClassificacao->setVisible(mostra);
    if (plano_contas_unificado != 1)
        resize(width(), 660);
    else
        resize(width(), mostra ? 685 : 685 - GroupBoxClassificacao->sizeHint().height());
}

// Only direct application, type 2, may carry a service order. For other types the entry is closed
// and, when limpa is set, a number already in the record is removed, so that a change of type
// leaves no order behind that can no longer be reached.
void TF_Detalhe_Solicitacao_Compra_Usuario::ajustaOrdemServico(bool limpa)
{
    const bool direta = campo(QStringLiteral("TIPO")).value().toInt() == 2;
    // This method runs after the locks in FormShow, and without this early return it would enable
    // the service order again on an approved direct application request.
    if (!AdrockDBRadioGroup1->isEnabled() && MainTable->state() == DataSetState::Edit
        && campo(QStringLiteral("APROVADO")).asString() == QLatin1String("S"))
        return; // locked as approved
    edtOrdemServico->setEnabled(direta);
    btnOrdemServico->setEnabled(direta);
    // The isEditing test keeps the mere display of a stored request from changing it, and the null
    // test avoids writing to a field that is already empty.
    if (!direta && limpa && MainTable->isEditing() && !campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).isNull()) {
        campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).clear();
        txtOrdemServico->clear();
    }
}

// ---------------------------------------------------------------- exits

void TF_Detalhe_Solicitacao_Compra_Usuario::AdrockDBRadioGroup1Click()
{
    // A change of type affects almost everything below it, so the steps have a fixed order:
    // correct the type if the material rules it out, adjust the layout, check the account, check
    // the material again, and then tidy up the cost object and the service order.
    const Value material = campo(QStringLiteral("CODIGO_MATERIAL")).value();
    if (!vazio(material) && campo(QStringLiteral("TIPO")).value().toInt() == 1) {
        Query m;
        m.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" tipo_material, COALESCE(aplicacao_direta,0) aplicacao_direta"),
                  QStringLiteral("  from vexor_mat.material where codigo_material = :codigo_material")});
        m.paramByName(QStringLiteral("codigo_material")).setValue(material);
        m.open();
        // A material marked for direct application cannot go to stock, so the type is put back to
        // 2 and the user is told. Materials whose tipo_material is "S" are exempt from this rule.
        if (!m.isEmpty() && m.fieldByName(QStringLiteral("tipo_material")).asString() != QLatin1String("S")
            && m.fieldByName(QStringLiteral("aplicacao_direta")).asInteger() == 1) {
            campo(QStringLiteral("TIPO")).setValue(qlonglong(2));
            mostraRecusa(Recusa{Kind::Warning, QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                                QStringLiteral("TIPO"), true},
                         this);
        }
    }
    ajustaClassificacao();
    // Depends on ajustaClassificacao having just set the visibility. In Qt a widget counts as
    // visible only when its parents are shown too, so this step is also skipped while the window
    // is not on screen.
    if (GroupBoxClassificacao->isVisible())
        DBEdit14Exit();
    // The material has to be checked again because the rules depend on the type: type 1 excludes
    // materials for direct application and also chooses the account differently.
    DBEdit2Exit();
    // Has to follow DBEdit2Exit, which may have found an account. If there is still none, the cost
    // object is removed with its description, as it would belong to an account the request no
    // longer has.
    if (GroupBoxClassificacao->isVisible() && vazio(campo(QStringLiteral("CODIGO_EMPENHO")).value())) {
        campo(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).clear();
        campo(QStringLiteral("DESC_OBJETO_CUSTO_ORCAMENTO")).clear();
    }
    ajustaOrdemServico(true);
}

// Checks that the user may work with the company and fills its name. It runs when the entry is
// left, after a choice from the list, and when a new request is shown, since the default company
// needs its name as well.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit1Exit()
{
    if (DBEdit1->text().trimmed().isEmpty())
        return;
    const Value permitida = primeiro({QStringLiteral("select ") + Tag + QStringLiteral(" 1 from vexor_fis.empresa e"),
                                      QStringLiteral(" where vexor.permissao_empresa(e.codigo_empresa) = 1"),
                                      QStringLiteral("   and e.codigo_empresa = :p_codigo_empresa")},
                                     {{QStringLiteral("p_codigo_empresa"), campo(QStringLiteral("CODIGO_EMPRESA")).value()}});
    if (!MainTable->isEditing())
        MainTable->edit();
    // No row comes back both for a company the user has no permission for and for one that does
    // not exist, so both get the same message. The name is cleared first, so that the name of the
    // previous company does not stay beside the refused code.
    if (permitida.isNull()) {
        campo(QStringLiteral("RAZAO_SOCIAL")).clear();
        mostraRecusa(Recusa{Kind::Warning, QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"),
                            QStringLiteral("CODIGO_EMPRESA"), false},
                     this);
        return;
    }
    campo(QStringLiteral("RAZAO_SOCIAL"))
        .setValue(BuscaValor(QStringLiteral("vexor_fis.empresa"), QStringLiteral("Razao_social"),
                             QStringLiteral("codigo_empresa"), campo(QStringLiteral("CODIGO_EMPRESA")).value()));
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_EmpresaClick()
{
    if (!pesquisa(DBEdit1, QStringLiteral("select ") + Tag
                               + QStringLiteral(" codigo_empresa \"Código\", razao_social \"Razão Social\" from vexor_fis.empresa"
                                                " where vexor.permissao_empresa(codigo_empresa) = 1"))
             .isNull())
        DBEdit1Exit();
}

namespace {
// Lists the warehouses of one company that have at least one stock row. These are the conditions
// DBEdit13Exit checks, so the two have to change together; otherwise the list would offer
// warehouses that are then refused. With no company the filter is on code 0.
QString sqlAlmoxarifados(const Value &empresa)
{
    return QStringLiteral("SELECT ") + Tag
           + QStringLiteral(" A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" FROM VEXOR_MAT.V_ALMOXARIFADO A"
                            " WHERE A.CODIGO_EMPRESA = ")
           + numero(empresa)
           + QStringLiteral(" AND EXISTS (SELECT 1 FROM VEXOR_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO)");
}
} // namespace

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit13Exit()
{
    // An emptied warehouse is accepted and only its name is removed. The null test avoids writing
    // to the record when there is nothing to clear. The stock labels are not read again on this
    // path.
    if (DBEdit13->text().trimmed().isEmpty()) {
        if (!campo(QStringLiteral("NOME_ALMOXARIFADO")).isNull())
            campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        return;
    }
    Query q;
    q.setSql({QStringLiteral("SELECT ") + Tag + QStringLiteral(" CODIGO_ALMOXARIFADO , NOME FROM VEXOR_MAT.V_ALMOXARIFADO A"),
              QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
              QStringLiteral("   AND EXISTS (SELECT 1 FROM VEXOR_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO)")});
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.open();
    if (q.isEmpty())
        mostraRecusa(Recusa{Kind::Warning, QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"),
                            QStringLiteral("CODIGO_ALMOXARIFADO"), true},
                     this);
    campo(QStringLiteral("NOME_ALMOXARIFADO")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
    // The warehouse decides which stock row the figures come from, so they are read again for the
    // same material.
    AtualizaInformacoesEstoque(campo(QStringLiteral("CODIGO_MATERIAL")).asFloat());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::B_AlmoxarifadoClick()
{
    if (!pesquisa(DBEdit13, sqlAlmoxarifados(campo(QStringLiteral("CODIGO_EMPRESA")).value())).isNull())
        DBEdit13Exit();
}

// Checks the material step by step and fills what follows from it: blocked status, a stock row in
// an active group, the user's permission for the group, the account, the cost object, the
// descriptions, and whether it may be bought. The stock figures and the delivery date come last,
// so they are updated only for a material that passed. The type and the warehouse influence the
// result, which is why a change of type runs this again.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit2Exit()
{
    const QString Material = QStringLiteral("CODIGO_MATERIAL");
    // The checks below have no return after a refusal: they count on it ending the method with
    // Abort, so that the later steps only see a material that has passed so far.
    auto recusa = [this, &Material](const QString &texto) {
        mostraRecusa(Recusa{Kind::Error, texto, Material, true}, this);
    };
    if (!MainTable->isEditing())
        MainTable->edit();
    // An emptied material is not an error here. Its description goes, the labels are reset through
    // material 0, and the delivery date is cleared only on a new request, so a stored date is
    // kept.
    if (DBEdit2->text().trimmed().isEmpty()) {
        campo(QStringLiteral("MATERIAL")).clear();
        if (inserindo())
            campo(QStringLiteral("PREVISAO_ENTREGA")).clear();
        AtualizaInformacoesEstoque(0);
        return;
    }
    const Value material = campo(Material).value();
    const int tipo = campo(QStringLiteral("TIPO")).value().toInt();
    if (MaterialBloqueado(material.toDouble()))
        recusa(QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"));

    Query e;
    QStringList sql = {
        QStringLiteral("SELECT ") + Tag + QStringLiteral(" DISTINCT M.codigo_familia, M.codigo_grupo, M.codigo_material,"),
        QStringLiteral("       A.codigo_almoxarifado, COALESCE(M.aplicacao_direta,0)aplicacao_direta, M.tipo_material, M.NOME"),
        QStringLiteral("  FROM VEXOR_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN VEXOR_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN VEXOR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :COD_MATERIAL AND G.ATIVO = 1")};
    // For a stock request, a material marked for direct application is filtered out here, so it
    // ends in the "not found" refusal below.
    if (tipo == 1)
        sql << QStringLiteral(" AND COALESCE(M.APLICACAO_DIRETA,0) = 0");
    // The condition is kept in a variable because it is needed twice: the parameter exists in the
    // statement only when the filter was added, so setting it without the same test would address
    // a parameter that is not there.
    const bool comAlmoxarifado = !DBEdit13->text().trimmed().isEmpty();
    if (comAlmoxarifado)
        sql << QStringLiteral(" AND E.CODIGO_ALMOXARIFADO = :codigo_almoxarifado");
    sql << QStringLiteral(" ORDER BY M.NOME ");
    e.setSql(sql);
    e.paramByName(QStringLiteral("COD_MATERIAL")).setValue(material);
    if (comAlmoxarifado)
        e.paramByName(QStringLiteral("codigo_almoxarifado")).setValue(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    e.open();
    if (e.isEmpty())
        recusa(Utiliza_Baixa_Solicit_Compra == 1
                   ? QStringLiteral("Material não cadastrado para o almoxarifado informado ou não Existente !")
                   : QStringLiteral("Material não Existente !"));
    // The statement can return one row per warehouse, and only the first is read. Family and group
    // belong to the material, so they are the same whichever row comes first.
    const Value familia = e.fieldByName(QStringLiteral("codigo_familia")).value();
    const Value grupo = e.fieldByName(QStringLiteral("codigo_grupo")).value();

    // The user needs the right to request purchases for the material's group, and the group has to
    // be active. A missing row means no permission, whether the user is not linked to the group at
    // all or is linked without this right.
    const Value permite = primeiro(
        {QStringLiteral("select ") + Tag + QStringLiteral(" 1 from VEXOR_MAT.GRUPO_USUARIO U, VEXOR_MAT.GRUPO G"),
         QStringLiteral(" where U.codigo_familia = :familia and U.codigo_grupo = :grupo"),
         QStringLiteral("   and G.codigo_familia = U.codigo_familia and G.codigo_grupo = U.codigo_grupo and G.ATIVO = 1"),
         QStringLiteral("   and U.USUARIO         = TRIM(VEXOR.USUARIO_ATUAL()) and U.SOLICITA_COMPRA = 1")},
        {{QStringLiteral("familia"), familia}, {QStringLiteral("grupo"), grupo}});
    if (permite.isNull())
        recusa(QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
                              "\"Solicitar Compra\" no cadastro de grupos de Família!"));
    if (e.fieldByName(QStringLiteral("codigo_almoxarifado")).isNull())
        recusa(QStringLiteral("ATENÇÃO: O Material informado não possui um estoque padrão cadastrado !"));

    const Value configuradas = primeiro({QStringLiteral("select ") + Tag + QStringLiteral(" count(*) from VEXOR_MAT.GRUPO_OBJETO_EMPENHO"),
                                         QStringLiteral(" where codigo_familia = :familia and codigo_grupo = :grupo")},
                                        {{QStringLiteral("familia"), familia}, {QStringLiteral("grupo"), grupo}});
    // Decides whether the account can be filled in without asking. With type 2 and no account
    // configured for the group, it is taken only if the list holds exactly one; with two, the user
    // chooses. With type 1 the first account of the list is taken however many there are. With
    // type 2 and configured accounts, nothing is preset.
    if (configuradas.toInt() == 0 || tipo == 1) {
        Query contas;
        contas.setSqlText(RegrasSolicitacaoCompra::sqlContasSolicitacao(false));
        contas.paramByName(QStringLiteral("codigo_familia")).setValue(familia);
        contas.paramByName(QStringLiteral("codigo_grupo")).setValue(grupo);
        contas.paramByName(QStringLiteral("codigo_empresa")).setValue(campo(QStringLiteral("CODIGO_EMPRESA")).value());
        contas.open();
        if (!contas.isEmpty() && (contas.recordCount() == 1 || tipo == 1)) {
            campo(QStringLiteral("codigo_empenho")).setValue(contas.field(0).value());
            // The field was set in code, so the account's exit is run by hand to apply its checks
            // and its effect on the cost object entry.
            DBEdit14Exit();
        }
    }
    if (tipo == 1 && e.fieldByName(QStringLiteral("aplicacao_direta")).asInteger() == 1)
        recusa(QStringLiteral("Material imcompatível com o tipo de solicitação!") + QLatin1Char('\n')
               + QStringLiteral("Para o tipo de soliticação ESTOQUE, somente serão aceitos materiais de estoque."));
    // Follows the choice of account, which may have changed what the cost object has to agree
    // with.
    DBEdit12Exit();

    Query m;
    m.setObjectName(QStringLiteral("Q_Pesquisa_Material"));
    m.setSql({QStringLiteral("select ") + Tag + QStringLiteral(" m.nome material, f.nome familia, g.nome grupo,"),
              QStringLiteral("       u.descricao unidade_medida, m.codigo_familia, m.codigo_grupo, g.ativo grupo_ativo,"),
              QStringLiteral("       COALESCE(i.compra,0) efetua_compra, nvl(m.lead_time,0) lead_time"),
              QStringLiteral("  from VEXOR_MAT.MATERIAL m"),
              QStringLiteral("  join VEXOR_MAT.FAMILIA f on f.codigo_familia = m.codigo_familia"),
              QStringLiteral("  join VEXOR_MAT.GRUPO g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"),
              // The request's quantity is in the purchase unit (the default conversion unit), shown beside it.
              QStringLiteral("  left join VEXOR_MAT.CONVERSAO_UNIDADE c on c.codigo_material = m.codigo_material and c.unidade_default = 1"),
              QStringLiteral("  left join VEXOR_MAT.UNIDADE_MEDIDA u"),
              QStringLiteral("    on u.codigo_unidade_medida = coalesce(c.unidade_medida_conversao, m.codigo_unidade_medida)"),
              QStringLiteral("  left join VEXOR_MAT.IDENTIFICACAO i on i.codigo_identificacao = m.codigo_identificacao"),
              QStringLiteral(" where m.codigo_material = :codigo_material")});
    m.paramByName(QStringLiteral("codigo_material")).setValue(material);
    m.open();
    // These fields are looked up with findField, which lets a dataset without one of them pass.
    // The family and group codes in particular are not among the fields CriaSolicitacao fills.
    for (const char *c : {"MATERIAL", "FAMILIA", "GRUPO", "UNIDADE_MEDIDA", "CODIGO_FAMILIA", "CODIGO_GRUPO"})
        if (Field *f = MainTable->findField(QString::fromLatin1(c)))
            f->setValue(m.fieldByName(QString::fromLatin1(c)).value());
    // The identification is joined optionally and a missing value is read as 0, so a material
    // without an identification is refused just like one whose identification does not allow
    // purchases.
    if (m.fieldByName(QStringLiteral("efetua_compra")).asInteger() == 0)
        recusa(QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "));
    if (m.fieldByName(QStringLiteral("grupo_ativo")).asInteger() == 0)
        recusa(QStringLiteral("Não será possível comprar este material, pois o grupo do mesmo está desativado! ")
               + QLatin1Char('\n') + QStringLiteral("(FAMILIA = ") + familia.toString() + QStringLiteral(" - ")
               + m.fieldByName(QStringLiteral("familia")).asString() + QStringLiteral("; GRUPO = ") + grupo.toString()
               + QStringLiteral(" - ") + m.fieldByName(QStringLiteral("grupo")).asString() + QLatin1Char(')'));
    AtualizaInformacoesEstoque(material.toDouble());
    // The delivery date is worked out only for a new request; leaving the material of a stored one
    // does not touch its date. With lead times in use it is the request date plus the material's
    // lead time in calendar days, at midnight: 10 March with 15 days gives 25 March, and the entry
    // is closed. Otherwise the entry is opened and emptied, including a date typed before the
    // material was left.
    if (inserindo()) {
        if (ValorConfiguracao(QStringLiteral("UTILIZA_LEAD_TIME")).toInt() == 1) {
            const QDateTime d = campo(QStringLiteral("DATA")).asDateTime();
            campo(QStringLiteral("PREVISAO_ENTREGA"))
                .setValue(QDateTime(d.date().addDays(m.fieldByName(QStringLiteral("lead_time")).asInteger()), QTime(0, 0)));
            AdrockDBDateTimeEdit2->setEnabled(false);
        } else {
            AdrockDBDateTimeEdit2->setEnabled(true);
            campo(QStringLiteral("PREVISAO_ENTREGA")).clear();
        }
    }
}

// Offers materials by nearly the same rules DBEdit2Exit applies afterwards: active group, the
// user's permission, not blocked, and suitable for the type. The blocked status comes from the
// newest history row, with the highest id deciding between equal dates; a material without history
// counts as 'D' and is therefore listed.
void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton6Click()
{
    QString sql = QStringLiteral("SELECT ") + Tag
                  + QStringLiteral(" M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM VEXOR_MAT.MATERIAL M"
                                   " JOIN VEXOR_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
                                   " JOIN VEXOR_MAT.GRUPO_USUARIO U ON U.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND U.CODIGO_GRUPO = G.CODIGO_GRUPO"
                                   " WHERE G.ATIVO = 1 AND U.SOLICITA_COMPRA = 1 AND U.USUARIO = TRIM(VEXOR.USUARIO_ATUAL())"
                                   " AND COALESCE((SELECT H.TIPO FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
                                   " WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL ORDER BY H.DATA DESC,"
                                   " H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1), 'D') <> 'B'");
    // Limits the list to the request's warehouse only when this configuration is 1. Without a
    // warehouse the code is written as 0, so only materials with a stock row under code 0 would
    // appear.
    if (Utiliza_Baixa_Solicit_Compra == 1)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM VEXOR_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                              " AND E.CODIGO_ALMOXARIFADO = ")
               + numero(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value()) + QLatin1Char(')');
    if (campo(QStringLiteral("TIPO")).value().toInt() == 1)
        sql += QStringLiteral(" AND COALESCE(M.APLICACAO_DIRETA,0) = 0");
    // The sort order has to be added last, because the conditions above are appended to the end of
    // the text.
    sql += QStringLiteral(" ORDER BY M.NOME");
    if (!pesquisa(DBEdit2, sql).isNull())
        DBEdit2Exit();
}

// Looks up the requester's name. An empty entry is accepted and only loses its name; an unknown
// code loses it too and is refused. For a new request FormShow also calls this, to name the
// default requester.
void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit11Exit()
{
    if (DBEdit11->text().trimmed().isEmpty()) {
        if (!campo(QStringLiteral("NOME_FUNCIONARIO")).isNull())
            campo(QStringLiteral("NOME_FUNCIONARIO")).clear();
        return;
    }
    const Value nome = primeiro({QStringLiteral("select ") + Tag + QStringLiteral(" nome from VEXOR_RH.Funcionario"),
                                 QStringLiteral(" where Codigo_Funcionario = :codigo")},
                                {{QStringLiteral("codigo"), campo(QStringLiteral("CODIGO_FUNCIONARIO")).value()}});
    // Both outcomes below write to the name field, so the record has to be in editing first.
    if (!MainTable->isEditing())
        MainTable->edit();
    if (nome.isNull()) {
        campo(QStringLiteral("NOME_FUNCIONARIO")).clear();
        mostraRecusa(Recusa{Kind::Error, QStringLiteral("Funcionário Inexistente !"), QStringLiteral("CODIGO_FUNCIONARIO"), true},
                     this);
    }
    campo(QStringLiteral("NOME_FUNCIONARIO")).setValue(nome);
}

void TF_Detalhe_Solicitacao_Compra_Usuario::b_usuarioClick()
{
    if (!pesquisa(DBEdit11, QStringLiteral("select ") + Tag
                                + QStringLiteral(" codigo_funcionario \"Código\", nome \"Nome\" from VEXOR_RH.Funcionario"))
             .isNull())
        DBEdit11Exit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit14Exit()
{
    // Gives up only when both the text and the field are empty. DBEdit2Exit sets the field
    // directly and then calls this method, so a value in either place is enough to go on.
    if (DBEdit14->text().trimmed().isEmpty() && vazio(campo(QStringLiteral("CODIGO_EMPENHO")).value()))
        return;
    // The rules object keeps the last answer about the cost object. It is cleared first because
    // saidaConta may return without giving a new one, and an answer left from an earlier account
    // would then be applied to this one.
    m_regras->objetoCustoEditavel.reset();
    const std::optional<Recusa> r = m_regras->saidaConta(*MainTable, plano_contas_unificado);
    // Applied before the refusal is shown, since showing it may leave the method with Abort and
    // the entry would then keep the state of the previous account.
    aplicaVinculo(m_regras->objetoCustoEditavel);
    mostra(r);
}

// Opens the account list. Under the unified chart it is the same list DBEdit2Exit draws on,
// narrowed to the material's family and group, which is why a material is required first.
// Otherwise it holds the active financial commitments, whatever the material.
void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton5Click()
{
    if (DBEdit2->text().trimmed().isEmpty())
        mostraRecusa(Recusa{Kind::Warning, QStringLiteral("Material deve ser informado antes de selecionar o empenho!"),
                            QStringLiteral("CODIGO_MATERIAL"), true},
                     this);
    QString sql;
    if (plano_contas_unificado != 1) {
        sql = QStringLiteral("select ") + Tag
              + QStringLiteral(" codigo_empenho \"Código\", descricao \"Descrição\" from VEXOR_GER.EMPENHO"
                               " where ativo = 1 and TIPO_EMPENHO_FINANCEIRO = 1");
    } else {
        Query fg;
        // The family and group are read from the material table and not from the record, so they
        // fit the material entered now. If the material is not found, both become 0 in the list's
        // filter.
        fg.setSql({QStringLiteral("select codigo_familia, codigo_grupo from vexor_mat.material where codigo_material = :m")});
        fg.paramByName(QStringLiteral("m")).setValue(campo(QStringLiteral("CODIGO_MATERIAL")).value());
        fg.open();
        // The list's parameters become the record's codes, written as digits.
        sql = RegrasSolicitacaoCompra::sqlContasSolicitacao(false)
                  .replace(QStringLiteral(":codigo_familia"), numero(fg.isEmpty() ? Value() : fg.field(0).value()))
                  .replace(QStringLiteral(":codigo_grupo"), numero(fg.isEmpty() ? Value() : fg.field(1).value()))
                  .replace(QStringLiteral(":codigo_empresa"), numero(campo(QStringLiteral("CODIGO_EMPRESA")).value()));
        // The wrapping select keeps only code and description and gives them the headings the
        // search window shows. The code has to stay first.
        sql = QStringLiteral("select \"CÓDIGO\" \"Código\", \"DESCRIÇÃO\" \"Descrição\" from (") + sql + QStringLiteral(") L");
    }
    if (!pesquisa(DBEdit14, sql).isNull())
        DBEdit14Exit();
}

void TF_Detalhe_Solicitacao_Compra_Usuario::DBEdit12Exit()
{
    mostra(m_regras->saidaObjetoCusto(*MainTable, plano_contas_unificado));
}

// Offers the active cost objects the current user may use: the one on the employee record and
// those linked to it. Under the unified chart the request's account can narrow the list further,
// so the account is checked first.
void TF_Detalhe_Solicitacao_Compra_Usuario::SpeedButton4Click()
{
    ValidacaoEstoque::ContaContabil conta;
    if (plano_contas_unificado == 1)
        conta = m_regras->validacao()
                    .verificaContaContabil(*MainTable, ValidacaoEstoque::UsoVinculo::solicitacaoCompra(),
                                           campo(QStringLiteral("CODIGO_EMPENHO")).value(),
                                           campo(QStringLiteral("CODIGO_EMPRESA")).asFloat(), true)
                    .conta;
    QString sql = QStringLiteral("select distinct ") + Tag
                  + QStringLiteral(" o.codigo_objeto_custo \"Código\", o.descricao \"Descrição\" from VEXOR_GER.OBJETO_CUSTO o"
                                   " join VEXOR_RH.FUNCIONARIO f on upper(f.username) = upper(vexor.usuario_atual())"
                                   " where o.ativo = 1 and (o.codigo_objeto_custo = f.codigo_objeto_custo or exists"
                                   " (select 1 from VEXOR_GER.OBJETO_CUSTO_FUNCIONARIO ocf where ocf.codigo_funcionario ="
                                   " f.codigo_funcionario and ocf.codigo_objeto_custo = o.codigo_objeto_custo))");
    // The list is narrowed only when the account has more than one cost object. With a single one
    // there is nothing to choose, as the account already decides it, and with none there is no set
    // to limit the list to.
    if (plano_contas_unificado == 1 && conta.encontrada && conta.possuiObjetoCusto > 1)
        sql += QStringLiteral(" and o.codigo_objeto_custo in (select co.codigo_objeto_custo from"
                              " vexor_fis.conta_contabil_objeto_custo co where co.codigo_conta_contabil = ")
               + numero(conta.codigoContaContabil) + QLatin1Char(')');
    if (!pesquisa(DBEdit12, sql).isNull())
        DBEdit12Exit();
}

// The description lives only in the label, not in the record's field, so each path has to set or
// clear the label; otherwise it would go on describing the previous order. Only orders with
// neither a pre-closing nor a closing date are accepted, the same condition the search list uses.
void TF_Detalhe_Solicitacao_Compra_Usuario::edtOrdemServicoExit()
{
    if (edtOrdemServico->text().trimmed().isEmpty()) {
        txtOrdemServico->clear();
        return;
    }
    const Value descricao = primeiro(
        {QStringLiteral("select ") + Tag + QStringLiteral(" os.descricao_ordem_servico from vexor_man.ordem_servico os"),
         QStringLiteral(" where os.sequencial_ordem_servico = :os"),
         QStringLiteral("   and os.data_pre_encerramento IS NULL and os.data_encerramento IS NULL")},
        {{QStringLiteral("os"), campo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value()}});
    if (descricao.isNull()) {
        txtOrdemServico->clear();
        mostraRecusa(Recusa{Kind::Error, QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"),
                            QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), false},
                     this);
        return;
    }
    txtOrdemServico->setText(descricao.toString());
}

void TF_Detalhe_Solicitacao_Compra_Usuario::btnOrdemServicoClick()
{
    // The 3 is the position of the description in this list, which has the opening date between
    // code and description. If the columns are reordered, the number has to follow.
    if (!pesquisa(edtOrdemServico,
                  QStringLiteral("select ") + Tag
                      + QStringLiteral(" os.sequencial_ordem_servico \"Código\", os.data_abertura \"Data Abertura\","
                                       " os.descricao_ordem_servico \"Descrição\" from vexor_man.ordem_servico os"
                                       " where os.data_pre_encerramento IS NULL and os.data_encerramento IS NULL"
                                       " order by os.data_abertura desc"),
                  3)
             .isNull())
        edtOrdemServicoExit();
}

// When the window for pending requests is not built in, a click does nothing.
void TF_Detalhe_Solicitacao_Compra_Usuario::btnSolicitacoesPendentesClick()
{
#ifdef TEM_PENDENTES
    TF_SolicitacoesPendentes::Mostra(this, campo(QStringLiteral("NUMERO_SOLICITACAO")).value(),
                                     campo(QStringLiteral("ANO_SOLICITACAO")).value(), campo(QStringLiteral("DATA")).asDateTime(),
                                     campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value(),
                                     campo(QStringLiteral("CODIGO_EMPRESA")).value(),
                                     campo(QStringLiteral("CODIGO_MATERIAL")).value());
#endif
}

// Fills the nine stock, consumption and purchase labels for a material. It runs when the window is
// shown and when the material or the warehouse changes, and it relies on the company, date, number
// and year already in the record.
void TF_Detalhe_Solicitacao_Compra_Usuario::AtualizaInformacoesEstoque(double CodigoMaterial)
{
    const QList<QLabel *> rotulos = {lblEstoqueAtual,      lblEstoqueMinimo,   lblEstoqueMaximo,
                                     lblConsumoMesAtual,   lblConsumoMesAnterior, lblConsumoMedio,
                                     lblSolicitacoesPendentes, lblOrdensPendentes, lblPrecoUltimaCompra};
    // No material resets the labels and hides the button without going to the database.
    // DBEdit2Exit passes 0 here on purpose when the material is emptied.
    if (CodigoMaterial <= 0) {
        for (QLabel *l : rotulos)
            l->setText(Zero);
        btnSolicitacoesPendentes->setVisible(false);
        return;
    }
    WaitCursor espera;
    // Chooses the warehouse for the figures: the request's own if it is not 0, else that of the
    // joined stock row, else the material's default. With no warehouse given and a default of 4,
    // the join looks for stock in 4; if there is no active row there, e is null and the material's
    // own 4 is used.
    const QString almox = QStringLiteral("(case when :codigo_almoxarifado <> 0 then :codigo_almoxarifado"
                                         " else coalesce(e.codigo_almoxarifado, m.codigo_almoxarifado) end)");
    Query q;
    q.setObjectName(QStringLiteral("Q_Estoque"));
    q.setSql({QStringLiteral("select ") + Tag,
              QStringLiteral("  vexor_mat.estoque_atual_almoxarifado(m.codigo_material, ") + almox + QStringLiteral(", localtimestamp(0)) atual,"),
              QStringLiteral("  nvl(e.estoque_minimo, m.estoque_minimo) minimo, nvl(e.estoque_maximo, m.estoque_maximo) maximo,"),
              QStringLiteral("  vexor_mat.saidas(m.codigo_material, date_trunc('month', localtimestamp(0)), localtimestamp(0), a.codigo_empresa) mes_atual,"),
              QStringLiteral("  vexor_mat.saidas(m.codigo_material, date_trunc('month', localtimestamp(0)) - interval '1 month',"),
              QStringLiteral("                   date_trunc('month', localtimestamp(0)) - interval '1 day', a.codigo_empresa) mes_anterior,"),
              QStringLiteral("  nvl(vexor_mat_pkg_solicitacao_compra.consumo_medio_trimestre(m.codigo_material, :data_solicitacao,"
                             " :codigo_empresa), 0) consumo_medio,"),
              QStringLiteral("  nvl(vexor_mat_pkg_solicitacao_compra.quantidade_solicitacao(m.codigo_material, ") + almox
                  + QStringLiteral(", :codigo_empresa, :data_solicitacao, :ano, :numero), 0) solicitacoes,"),
              QStringLiteral("  vexor_mat_pkg_ordem_compra.quantidade_pendente(m.codigo_material, :codigo_empresa) ordens,"),
              QStringLiteral("  vexor_mat_pkg_solicitacao_compra.valor_ultima_compra(m.codigo_material, :data_solicitacao,"
                             " :codigo_empresa) ultima_compra"),
              QStringLiteral("  from vexor_mat.material m"),
              QStringLiteral("  left join vexor_mat.almoxarifado a on a.codigo_almoxarifado = m.codigo_almoxarifado"),
              QStringLiteral("  left join vexor_mat.estoque e on e.codigo_material = m.codigo_material and e.ativo = 1"),
              QStringLiteral("   and e.codigo_almoxarifado = (case when :codigo_almoxarifado <> 0 then :codigo_almoxarifado"
                             " else m.codigo_almoxarifado end)"),
              QStringLiteral(" where m.codigo_material = :codigo_material")});
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    q.paramByName(QStringLiteral("data_solicitacao")).setAsDateTime(campo(QStringLiteral("DATA")).asDateTime());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(campo(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    q.paramByName(QStringLiteral("ano")).setAsFloat(campo(QStringLiteral("ANO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("numero")).setAsFloat(campo(QStringLiteral("NUMERO_SOLICITACAO")).asFloat());
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(CodigoMaterial);
    q.open();
    const QLocale local;
    // Columns are matched to labels by position, so the select list and the label list have to
    // keep the same order. If the material is not found, each label gets a formatted zero and no
    // old figure is left standing.
    for (int i = 0; i < rotulos.size(); ++i)
        rotulos[i]->setText(local.toString(q.isEmpty() ? 0.0 : q.field(i).asFloat(), 'f', 2));
    // Compares the displayed text, so the two-decimal rounding decides: a pending quantity of
    // 0.004 reads as zero and the button stays hidden. Both spellings are tested because the
    // decimal sign depends on the locale.
    const QString pendentes = lblSolicitacoesPendentes->text();
    btnSolicitacoesPendentes->setVisible(pendentes != QLatin1String("0,00") && pendentes != QLatin1String("0.00"));
}

// ---------------------------------------------------------------- saving

void TF_Detalhe_Solicitacao_Compra_Usuario::VerificaGravacao()
{
    // Collects what the rules cannot read from the record: the two configuration values and the
    // pending quantities exactly as the labels show them. The labels therefore have to belong to
    // the current material and warehouse by the time of the save. Any answer other than Yes counts
    // as No, and a refusal is shown through mostra.
    RegrasSolicitacaoCompra::Contexto ctx;
    ctx.plano = plano_contas_unificado;
    ctx.baixa = Utiliza_Baixa_Solicit_Compra;
    ctx.solicitacoesPendentes = lblSolicitacoesPendentes->text();
    ctx.ordensPendentes = lblOrdensPendentes->text();
    ctx.confirma = [this](const QString &pergunta) { return Dialogs::confirm(this, pergunta) == Dialogs::Yes; };
    mostra(m_regras->verificaGravacao(*MainTable, ctx));
}

// The new record is started first; if that ends with Abort, the user stays on the current tab.
void TF_Detalhe_Solicitacao_Compra_Usuario::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    PageControl1->setCurrentWidget(TabGeral);
}
