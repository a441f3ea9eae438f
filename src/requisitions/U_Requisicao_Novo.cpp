/*
 * Lists the requisitions of a company, period and movement type, and starts their creation,
 * change, deletion, consultation and approval. The filters end in abreLista, which puts one of two
 * statements into Q_Requisicao, binds the parameters and reopens it; each move in the list then
 * recomputes which buttons the user may press. New and change are handed to a single record window
 * that works on the same Q_Requisicao, so both windows share its current row. Deletion and
 * approval first pass through a login confirmation, when the configuration asks for it, and
 * through ownership checks. The filters and the grid must be built before the first abreLista, and
 * the company combo must be filled before a company can be selected.
 */
#include "U_Requisicao_Novo.h"

#include "C_PesquisaGlobal5.h"
#include "U_Aprovar_Requisicao_Novo.h"
#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "RegrasRequisicao.h"
#include "Rotinas.h"
#include "RotinasTela.h"
#include "TDBDateEdit.h"
#include "ToolStrip.h"
#include "U_Login_Confirmacao.h"
#include "U_Requisicao_Novo_Detalhe.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

QPointer<TF_Requisicao_Novo> F_Requisicao_Novo;

namespace {

// These are the texts the list statement writes into ATENDIDA, and the rights checks compare with
// them literally, so both places must be spelled alike. An attended requisition that was cancelled
// reads Cancelada in the materials list and matches neither.
const QString Sim = QStringLiteral("Sim");
const QString Nao = QStringLiteral("Não");

// One branch of the list: the requisitions of the period, company and movement
// type that meet `condicao`.
QStringList ramo(bool funcionarios, const QString &condicao)
{
    // SqlLista joins three of these with UNION, which needs the same columns in each. The column
    // list may therefore depend on `funcionarios`, which is equal for the three, but never on
    // `condicao`.
    QStringList s;
    s << (funcionarios ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT"))
      << QStringLiteral("       R.NUMERO_REQUISICAO, R.ANO_REQUISICAO, R.DATA, R.SOLICITANTE, R.AUTORIZANTE, R.RETIRANTE,")
      << QStringLiteral("       R.DOCUMENTO, R.CODIGO_CTE, R.TIPO_REQUISICAO, R.USO_INTERNO, R.CODIGO_FUNCIONARIO,")
      << QStringLiteral("       R.SEQUENCIAL_CONTROLE, R.OBSERVACOES, R.CODIGO_TIPO_MOVIMENTACAO, R.CODIGO_EMPRESA,")
      << QStringLiteral("       R.CODIGO_ALMOXARIFADO_DESTINO, R.SEQUENCIAL_ORDEM_SERVICO, R.CODIGO_CLIENTE,")
      << QStringLiteral("       R.CODIGO_ALMOXARIFADO_ORIGEM, R.ID_BEM, R.DOCUMENTO_INTEGRACAO, R.ID_REQUISICAO,")
      << QStringLiteral("       R.ANO_REQUISICAO || ' / ' || TO_CHAR(R.NUMERO_REQUISICAO,'000000000') \"Requisição\",");
    // For materials, a cancelled requisition reads Cancelada if it had been attended and Não if it
    // had not. For employees, an ATENDIDA that is neither 1, 0 nor null gives an empty text.
    if (funcionarios)
        s << QStringLiteral("       CAST(CASE WHEN R.ATENDIDA = 1 THEN 'Sim' WHEN COALESCE(R.ATENDIDA,0) = 0 THEN 'Não' ELSE '' END AS VARCHAR(10)) ATENDIDA,");
    else
        s << QStringLiteral("       CAST(CASE WHEN R.DATA_CANCELAMENTO IS NOT NULL THEN CASE WHEN R.ATENDIDA = 1 THEN 'Cancelada' ELSE 'Não' END")
          << QStringLiteral("                 WHEN R.ATENDIDA = 1 THEN 'Sim' ELSE 'Não' END AS VARCHAR(10)) ATENDIDA,");
    // CUSTO_TOTAL multiplies each item's requested quantity by the material's average cost on the
    // requisition's date: 3 at 10.00 and 2 at 5.00 give 40.00. A requisition without items gets
    // null, not zero.
    s << QStringLiteral("       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, T.DESCRICAO DESCRICAO_TIPO_MOVIMENTACAO, T.CLASSIFICACAO,")
      << QStringLiteral("       T.INFORMAR_DOCUMENTO_INTEGRACAO, COALESCE(T.REQUER_OBJETO_CUSTO,0) REQUER_OBJETO_CUSTO,")
      << QStringLiteral("       T.INFORMAR_ORDEM_SERVICO, T.ORDEM_SERVICO, T.INFORMAR_EQUIPAMENTO,")
      << (funcionarios ? QStringLiteral("       CAST(F.NOME AS VARCHAR(100)) NOME_FUNCIONARIO,")
                       : QStringLiteral("       CAST('      ' AS VARCHAR(100)) NOME_FUNCIONARIO,"))
      << QStringLiteral("       R.SITUACAO, A.NOME NOME_ALMOXARIFADO_DESTINO, AO.NOME NOME_ALMOXARIFADO_ORIGEM,")
      << QStringLiteral("       OSI.NUMERO_ORDEM_SERVICO NUM_OS_MANUTENCAO_INDUSTRIAL,")
      << QStringLiteral("       OSI.DESCRICAO_ORDEM_SERVICO DESC_OS_MANUTENCAO_INDUSTRIAL,")
      << QStringLiteral("       CAST((EQ.CODIGO_EQUIPAMENTO||'-'||VEXOR_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO)) AS VARCHAR(50)) DESC_OS_FROTAS,")
      << QStringLiteral("       R.DATA_CRIACAO, R.USUARIO_CRIACAO, B.DESCRICAO descricao_bem, B.CODIGO_BEM codigo_bem,")
      << QStringLiteral("       (SELECT SUM(I.QUANTIDADE_REQUISITADA * VEXOR_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL,R.DATA, R.CODIGO_EMPRESA))")
      << QStringLiteral("          FROM VEXOR_MAT.ITEM_REQUISICAO I")
      << QStringLiteral("         WHERE I.ANO_REQUISICAO = R.ANO_REQUISICAO AND I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO) CUSTO_TOTAL");
    // A requisition of 1 March with 10 days expires on 11 March. The column stays null when the
    // company does not cancel automatically.
    if (!funcionarios)
        s << QStringLiteral("      ,R.DATA_CANCELAMENTO,")
          << QStringLiteral("       CASE WHEN COALESCE(P.CANCELAR_REQUISICAO_AUTOMATIC,0) = 1")
          // Without a number of days a requisition does not expire.
          << QStringLiteral("            THEN R.DATA + P.DIAS_REQUISICAO * INTERVAL '1 day' END DATA_EXPIRACAO");
    // An inner join: a company without a row in PARAMETRO_MATERIAIS lists nothing. The expiry
    // branch of SqlLista also reads the number of days through the alias P.
    s << QStringLiteral("  FROM VEXOR_MAT.REQUISICAO R")
      << QStringLiteral("  JOIN VEXOR_MAT.PARAMETRO_MATERIAIS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA");
    // The inner join also drops requisitions whose employee is not on file, whereas the lookups
    // below are left joins and keep the row when nothing matches.
    if (funcionarios)
        s << QStringLiteral("  JOIN VEXOR_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_FUNCIONARIO");
    s << QStringLiteral("  LEFT JOIN VEXOR_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = R.CODIGO_TIPO_MOVIMENTACAO")
      << QStringLiteral("  LEFT JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = R.CODIGO_ALMOXARIFADO_DESTINO")
      << QStringLiteral("  LEFT JOIN VEXOR_MAT.ALMOXARIFADO AO ON AO.CODIGO_ALMOXARIFADO = R.CODIGO_ALMOXARIFADO_ORIGEM")
      << QStringLiteral("  LEFT JOIN VEXOR_FRO.ORDEM_SERVICO OSF ON OSF.SEQUENCIAL_ORDEM_SERVICO = R.SEQUENCIAL_ORDEM_SERVICO")
      << QStringLiteral("  LEFT JOIN VEXOR_MAN.ORDEM_SERVICO OSI ON OSI.SEQUENCIAL_ORDEM_SERVICO = R.SEQUENCIAL_ORDEM_SERVICO")
      << QStringLiteral("  LEFT JOIN VEXOR_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = OSF.CODIGO_EQUIPAMENTO")
      << QStringLiteral("  LEFT JOIN VEXOR_FIN.CLIENTE C ON C.CODIGO_CLIENTE = R.CODIGO_CLIENTE")
      << QStringLiteral("  LEFT JOIN VEXOR_FIS.BEM B ON B.ID_BEM = R.ID_BEM")
      << QStringLiteral(" WHERE R.DATA BETWEEN  :DATA_INICIAL AND :DATA_FINAL")
      << QStringLiteral("   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA")
      // "0" is every movement type; the edit takes digits only.
      << QStringLiteral("   AND (CAST(:CODIGO_TIPO_MOVIMENTACAO AS VARCHAR) = '0'")
      << QStringLiteral("        OR r.codigo_tipo_movimentacao = CAST(CAST(:CODIGO_TIPO_MOVIMENTACAO AS VARCHAR) AS BIGINT))")
      << (funcionarios ? QStringLiteral("   AND R.TIPO_REQUISICAO = 'F'") : QStringLiteral("   AND R.TIPO_REQUISICAO = 'A'"))
      << condicao;
    return s;
}

// Runs a statement and returns the first column of its first row. A null result can mean either no
// row or a null column, so a caller that tests for existence must select something that is never
// null, as B_ExcluiClick does with SELECT 1.
Value valorUnico(const QStringList &sql, const QList<QPair<QString, Value>> &parametros)
{
    Query q;
    q.setSql(sql);
    for (const auto &[nome, valor] : parametros)
        q.paramByName(nome).setValue(valor);
    q.open();
    return q.isEmpty() ? Value() : q.field(0).value();
}

} // namespace

// Builds the three branches of the list: not cancelled, cancelled, and cancelled with the term
// expired. Each is switched by its own parameter, so the check boxes change values and not the
// text. UNION removes duplicates, so a requisition that passes both the second and the third
// branch appears once.
QStringList TF_Requisicao_Novo::SqlLista(bool funcionarios)
{
    QStringList s;
    s << QStringLiteral("SELECT /*PRG# 2054*/ * FROM (");
    // With ATENDIDA 0 or 1 the column must equal the parameter, null counting as 0. With 2, DECODE
    // returns the column itself, so the comparison holds for attended and pending alike. Other
    // values, such as the 3 and -1 used by the callers, fail the last condition and empty this
    // branch.
    s << ramo(funcionarios, QStringLiteral("   AND COALESCE(R.ATENDIDA,0) = DECODE(CAST(:ATENDIDA AS INTEGER),2,COALESCE(R.ATENDIDA,0),"
                                           "CAST(:ATENDIDA AS INTEGER))\n   AND R.DATA_CANCELAMENTO IS NULL\n"
                                           "   AND CAST(:ATENDIDA AS INTEGER) IN (0,1,2)"));
    s << QStringLiteral("UNION");
    s << ramo(funcionarios, QStringLiteral("   AND R.DATA_CANCELAMENTO IS NOT NULL\n   AND CAST(:CANCELADA AS INTEGER) = 1"));
    s << QStringLiteral("UNION");
    s << ramo(funcionarios, QStringLiteral("   AND R.DATA_CANCELAMENTO IS NOT NULL\n   AND CAST(:EXPIRADA AS INTEGER) = 1\n"
                                           "   AND (R.DATA + P.DIAS_REQUISICAO * INTERVAL '1 day') < LOCALTIMESTAMP(0)"));
    s << QStringLiteral(") REQUISICOES") << QStringLiteral("/* Clausula WHERE */")
      << QStringLiteral("/* Clausula ORDER BY */") << QStringLiteral("ORDER BY DATA DESC, NUMERO_REQUISICAO, ANO_REQUISICAO");
    return s;
}

// ---- creation ----------------------------------------------------------------------

TF_Requisicao_Novo::TF_Requisicao_Novo(QWidget *parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_Requisicao_Novo"));
    setWindowTitle(QStringLiteral("Manutenção de Requisições"));
    resize(1200, 640);
    F_Requisicao_Novo = this;

    // These two queries serve here as holders of the statement texts. abreLista copies one of them
    // into Q_Requisicao, which is the query the grid shows and the record window edits.
    Q_Requisicoes_Materiais = new Query(this, QStringLiteral("Q_Requisicoes_Materiais"));
    Q_Requisicoes_Materiais->setSql(SqlLista(false));
    Q_Requisicoes_Funcionarios = new Query(this, QStringLiteral("Q_Requisicoes_Funcionarios"));
    Q_Requisicoes_Funcionarios->setSql(SqlLista(true));
    Q_Requisicao = new Query(this, QStringLiteral("Q_Requisicao"));
    Q_Requisicao->setSql(Q_Requisicoes_Materiais->sql());
    UpdateSQL1 = new UpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    ConfiguraQueryRequisicao(Q_Requisicao, UpdateSQL1, this);
    Q_Requisicao->afterScroll = [this](Query &) { Q_RequisicaoAfterScroll(); };
    Q_Requisicao->afterOpen = [this](Query &q) {
        if (Field *f = q.findField(QStringLiteral("CUSTO_TOTAL")))
            f->displayFormat = QStringLiteral(",0.00");
    };
    Q_Requisicao->beforeDelete = [this](Query &) { Q_RequisicaoBeforeDelete(); };

    Q_Empresa = new Query(this, QStringLiteral("Q_Empresa"));
    // The combo is filled from this query, so it offers just the companies the user has permission
    // for and that have a parameter row. selecionaEmpresa relies on that when it reports a company
    // it cannot find.
    Q_Empresa->setSql({QStringLiteral("select * from ("),
                       QStringLiteral("select e.codigo_empresa,"),
                       QStringLiteral("       '('||to_char(e.codigo_empresa,'09')||') '||e.razao_social razao_social,"),
                       QStringLiteral("       COALESCE(P.CANCELAR_REQUISICAO_AUTOMATIC,0) CANCELAR_REQUISICAO_AUTOMATIC"),
                       QStringLiteral("  from vexor_fis.empresa e"),
                       QStringLiteral("  join vexor_mat.parametro_materiais p on p.codigo_empresa = e.codigo_empresa"),
                       QStringLiteral(" where VEXOR.PERMISSAO_EMPRESA(e.CODIGO_EMPRESA) = 1"),
                       QStringLiteral(") EMPRESAS order by razao_social")});
    Q_Funcionario = new Query(this, QStringLiteral("Q_Funcionario"));
    // USER of the suite's server is the session's login in upper case.
    Q_Funcionario->setSql({QStringLiteral("SELECT EXCLUIR_REQUISICAO FROM VEXOR_RH.FUNCIONARIO"),
                           QStringLiteral("WHERE USERNAME LIKE VEXOR.USUARIO_ATUAL()")});
    // Returns the user's own login and those of the direct subordinates. It goes one level down: a
    // subordinate's subordinates are not included. A login without an employee record gives no
    // rows.
    Q_Username = new Query(this, QStringLiteral("Q_Username"));
    Q_Username->setSql({QStringLiteral("select username funcionario from vexor_rh.funcionario where username = :username"),
                        QStringLiteral("union all"),
                        QStringLiteral("select f2.username from vexor_rh.funcionario, vexor_rh.funcionario_subordinado,"),
                        QStringLiteral("       vexor_rh.funcionario f2"),
                        QStringLiteral(" where funcionario.codigo_funcionario = funcionario_subordinado.codigo_funcionario"),
                        QStringLiteral("   and f2.codigo_funcionario = funcionario_subordinado.codigo_subordinado"),
                        QStringLiteral("   and funcionario.username = :username")});

    // Tool strip: "&Localiza", consult and approve before the print and exit buttons.
    ToolStrip &ts = toolStrip();
    B_Pesquisa = ts.addButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Localiza"));
    sbConsultar = ts.addButton(QStringLiteral("sbConsultar"), QStringLiteral("C&onsultar"), QStringLiteral("Consulta requisição"));
    sbAprovar = ts.addButton(QStringLiteral("sbAprovar"), QStringLiteral("A&provar"), QStringLiteral("Aprova requisição"));
    Guard::connect(B_Pesquisa, &QToolButton::clicked, this, [this](bool) { localiza(); });
    Guard::connect(sbConsultar, &QToolButton::clicked, this, [this](bool) { sbConsultarClick(); });
    Guard::connect(sbAprovar, &QToolButton::clicked, this, [this](bool) { sbAprovarClick(); });

    auto *painel = new QFrame(clientArea());
    painel->setObjectName(QStringLiteral("Panel_Filtro"));
    montaFiltros(painel);
    montaGrid();
    clientLayout()->addWidget(painel);
    clientLayout()->addWidget(DBGrid1, 1);

    // One record window serves each new, change and delete, so whatever B_NovoClick enables or
    // disables in it stays until the next call. That is why each path there sets the state of the
    // controls again.
    F_Requisicao_Novo_Detalhe = new TF_Requisicao_Novo_Detalhe(this);
    executa_show = 1;
    MainTable = Q_Requisicao;
    Grid = DBGrid1;
    B_Print->setEnabled(true);
    Imprime1->setEnabled(true);

    // The company combo is still empty here, so this first opening binds company 0. FormShow fills
    // the filters and opens the list again.
    abreLista(atendidaDasCaixas(3), 0, 0);
    Q_Funcionario->close();
    Q_Funcionario->open();
    usuario = UsuarioAtual();
}

TF_Requisicao_Novo::~TF_Requisicao_Novo()
{
    // The base destructor hides the window, which takes the focus from the movement type
    // edit: its exit must not run on a window that is already half gone.
    QObject::disconnect(edtTipoMovimentacao, &QLineEdit::editingFinished, this, nullptr);
    // Deleted here, while this window and the queries it works on are still whole, and not left to
    // the base destructor. The global is cleared at once so that it does not dangle.
    delete F_Requisicao_Novo_Detalhe;
    F_Requisicao_Novo_Detalhe = nullptr;
    if (F_Requisicao_Novo == this)
        F_Requisicao_Novo = nullptr;
}

void TF_Requisicao_Novo::montaFiltros(QWidget *painel)
{
    auto *linhas = new QVBoxLayout(painel);
    linhas->setContentsMargins(4, 4, 4, 4);
    linhas->setSpacing(2);
    auto *linha = new QHBoxLayout;
    linhas->addLayout(linha);
    auto rotulo = [&](const QString &texto) { linha->addWidget(new QLabel(texto, painel)); };

    rotulo(QStringLiteral("Empresa"));
    Combo_Empresa = new QComboBox(painel);
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    Combo_Empresa->setMinimumContentsLength(35);
    linha->addWidget(Combo_Empresa);
    rotulo(QStringLiteral("Período"));
    auto data = [&](const char *nome) {
        QDateEdit *d = CriaDataFiltro(painel, QString::fromLatin1(nome));
        linha->addWidget(d);
        return d;
    };
    DataInicialEd = data("DataInicialEd");
    rotulo(QStringLiteral("a"));
    DataFinalEd = data("DataFinalEd");
    rotulo(QStringLiteral("Tipo Movimentação"));
    edtTipoMovimentacao = new QLineEdit(QStringLiteral("0"), painel);
    edtTipoMovimentacao->setObjectName(QStringLiteral("edtTipoMovimentacao"));
    edtTipoMovimentacao->setValidator(new QIntValidator(0, 999999999, edtTipoMovimentacao));
    edtTipoMovimentacao->setMaximumWidth(80);
    linha->addWidget(edtTipoMovimentacao);
    b_tipo = new QToolButton(painel);
    b_tipo->setObjectName(QStringLiteral("b_tipo"));
    b_tipo->setText(QStringLiteral("..."));
    // Without a focus policy, a click on the button does not take the focus from the edit, so
    // editingFinished does not run its lookup just before the search opens.
    b_tipo->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(b_tipo);
    lbltipomov = new QLabel(QStringLiteral("<Todos>                    "), painel);
    lbltipomov->setObjectName(QStringLiteral("lbltipomov"));
    lbltipomov->setTextFormat(Qt::PlainText);
    lbltipomov->setMinimumWidth(180);
    linha->addWidget(lbltipomov, 1);

    // The lambdas above hold `linha` by reference, so from here on a call to them would add to
    // this second row.
    linha = new QHBoxLayout;
    linhas->addLayout(linha);
    rbReqMat = new QRadioButton(QStringLiteral("Materiais"), painel);
    rbReqMat->setObjectName(QStringLiteral("rbReqMat"));
    rbReqMat->setChecked(true);
    rbReqMatFunc = new QRadioButton(QStringLiteral("Funcionários"), painel);
    rbReqMatFunc->setObjectName(QStringLiteral("rbReqMatFunc"));
    rbReqMatFunc->setStyleSheet(QStringLiteral("color: red"));
    linha->addWidget(rbReqMat);
    linha->addWidget(rbReqMatFunc);
    auto caixa = [&](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, painel);
        c->setObjectName(QString::fromLatin1(nome));
        linha->addWidget(c);
        // clicked comes from the user and not from setChecked. Code that sets the boxes, as
        // FormShow does, must therefore reopen the list itself.
        Guard::connect(c, &QCheckBox::clicked, this, [this](bool) { CheckNAtendidasClick(); });
        return c;
    };
    CheckNAtendidas = caixa("CheckNAtendidas", QStringLiteral("Não Atendidas"));
    CheckNAtendidas->setChecked(true);
    CheckAtendidas = caixa("CheckAtendidas", QStringLiteral("Atendidas"));
    CheckCanceladas = caixa("CheckCanceladas", QStringLiteral("Canceladas"));
    CheckExpiradas = caixa("CheckExpiradas", QStringLiteral("Expiradas"));
    linha->addStretch(1);

    // activated likewise fires on the user's choice alone, so filling the combo or selecting a
    // company in code does not reopen the list.
    Guard::connect(Combo_Empresa, &QComboBox::activated, this, [this](int) { Combo_EmpresaClick(); });
    Guard::connect(rbReqMat, &QRadioButton::clicked, this, [this](bool) { localiza(); });
    Guard::connect(rbReqMatFunc, &QRadioButton::clicked, this, [this](bool) { localiza(); });
    Guard::connect(b_tipo, &QToolButton::clicked, this, [this](bool) { b_tipoClick(); });
    Guard::connect(edtTipoMovimentacao, &QLineEdit::editingFinished, this, [this] { edtTipoMovimentacaoExit(); });
}

void TF_Requisicao_Novo::montaGrid()
{
    DBGrid1 = new TDBGrid(clientArea(), QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Q_Requisicao);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The statement's own column names, so a title click orders by them.
    const QList<std::tuple<QString, QString, int>> colunas = {
        {QStringLiteral("id_requisicao"), QStringLiteral("Chave"), 70},
        {QStringLiteral("Requisição"), QStringLiteral("Requisição"), 130},
        {QStringLiteral("data"), QStringLiteral("Data"), 85},
        {QStringLiteral("solicitante"), QStringLiteral("Solicitante"), 100},
        {QStringLiteral("atendida"), QStringLiteral("Atendida"), 70},
        {QStringLiteral("observacoes"), QStringLiteral("Observações"), 220},
        {QStringLiteral("nome_funcionario"), QStringLiteral("Nome Funcionário"), 180},
        {QStringLiteral("codigo_tipo_movimentacao"), QStringLiteral("Código Tp.Movimentação"), 0},
        {QStringLiteral("descricao_tipo_movimentacao"), QStringLiteral("Descrição Tp.Movimentação"), 200},
        {QStringLiteral("data_criacao"), QStringLiteral("Data Criação"), 130},
        {QStringLiteral("usuario_criacao"), QStringLiteral("Usuário Criação"), 0},
        {QStringLiteral("custo_total"), QStringLiteral("Custo Total"), 90},
        {QStringLiteral("data_cancelamento"), QStringLiteral("Data Cancelamento"), 130},
        {QStringLiteral("data_expiracao"), QStringLiteral("Expira em"), 130},
    };
    for (const auto &[campo, titulo, largura] : colunas) {
        GridColumn c = GridColumn::of(campo, titulo, largura);
        c.readOnly = true;
        if (campo == QLatin1String("custo_total"))
            c.displayFormat = QStringLiteral(",0.00");
        DBGrid1->addColumn(c);
    }
    // The current row is tested first, so its white on blue wins over the red of employee
    // requisitions (type F). With the query closed there are no cells to read and the default
    // colours are returned.
    DBGrid1->setRowColors([this](int linha) {
        GridModel::RowColors cores;
        Query *q = Q_Requisicao;
        if (!q->active())
            return cores;
        if (linha == q->currentRow()) {
            cores.text = Qt::white;
            cores.background = QColor(10, 36, 106);
            return cores;
        }
        if (const Field *f = q->findField(QStringLiteral("TIPO_REQUISICAO")))
            cores.text = q->cell(linha, f->index()).toString() == QLatin1String("F") ? QColor(Qt::red) : QColor(Qt::black);
        return cores;
    });
    LigaGrid(DBGrid1, Ordenacao::PorColuna);
}

// ---- showing and the list -----------------------------------------------------------

int TF_Requisicao_Novo::empresaSelecionada() const
{
    return Combo_Empresa->currentIndex() < 0 ? 0 : Combo_Empresa->currentData().toInt();
}

// Gives 0 when the login has no employee record. The callers read the value differently:
// Q_RequisicaoAfterScroll asks for exactly 1, while B_NovoClick accepts anything but 0.
int TF_Requisicao_Novo::excluirRequisicao() const
{
    if (!Q_Funcionario->active() || Q_Funcionario->isEmpty())
        return 0;
    return int(Q_Funcionario->field(0).asInteger());
}

// Without a current row the text is empty, which equals neither Sim nor Nao, so checks on either
// status fail.
QString TF_Requisicao_Novo::atendidaAtual() const
{
    if (!Q_Requisicao->active() || Q_Requisicao->currentRow() < 0)
        return {};
    return Q_Requisicao->fieldByName(QStringLiteral("ATENDIDA")).asString();
}

void TF_Requisicao_Novo::preencheEmpresas()
{
    Q_Empresa->close();
    Q_Empresa->open();
    // The signals are blocked while the combo is emptied and refilled, so the boxes that depend on
    // the company are updated once, by the explicit call at the end.
    const QSignalBlocker bloqueio(Combo_Empresa);
    Combo_Empresa->clear();
    const int codigo = Q_Empresa->fieldByName(QStringLiteral("codigo_empresa")).index();
    const int nome = Q_Empresa->fieldByName(QStringLiteral("razao_social")).index();
    for (int r = 0; r < Q_Empresa->recordCount(); ++r)
        Combo_Empresa->addItem(Q_Empresa->cell(r, nome).toString(), Q_Empresa->cell(r, codigo));
    const int atual = Combo_Empresa->findData(EmpresaAtual());
    // The session's company is preferred; if the user may not see it, the first one is taken, and
    // an empty list leaves nothing selected, which empresaSelecionada reports as 0.
    Combo_Empresa->setCurrentIndex(atual >= 0 ? atual : (Combo_Empresa->count() > 0 ? 0 : -1));
    atualizaCaixasEmpresa();
}

// Changes the selection without reopening the list, which is left to the caller. When the company
// is not in the combo it returns false and the selection stays as it was.
bool TF_Requisicao_Novo::selecionaEmpresa(int empresa)
{
    const int indice = Combo_Empresa->findData(empresa);
    if (indice < 0)
        return false;
    {
        const QSignalBlocker bloqueio(Combo_Empresa);
        Combo_Empresa->setCurrentIndex(indice);
    }
    atualizaCaixasEmpresa();
    return true;
}

void TF_Requisicao_Novo::atualizaCaixasEmpresa()
{
    // The current row of Q_Empresa is the selected company.
    bool cancela = false;
    // locate moves Q_Empresa to the company chosen in the combo, and its parameter is read from
    // that row. If nothing is selected or found, automatic cancellation counts as off.
    if (Q_Empresa->active() && Combo_Empresa->currentIndex() >= 0
        && Q_Empresa->locate(QStringLiteral("codigo_empresa"), {Combo_Empresa->currentData()}))
        cancela = Q_Empresa->fieldByName(QStringLiteral("CANCELAR_REQUISICAO_AUTOMATIC")).asInteger() == 1;
    CheckCanceladas->setVisible(cancela);
    CheckExpiradas->setVisible(cancela);
    for (const char *c : {"data_cancelamento", "data_expiracao"}) {
        const int coluna = DBGrid1->columnOfField(QString::fromLatin1(c));
        if (coluna >= 0)
            DBGrid1->column(coluna).visible = cancela;
    }
    DBGrid1->applyColumns();
}

void TF_Requisicao_Novo::FormShow()
{
    TF_EntryGrid2::FormShow();
    // B_FiltroClick sets the flag to 0 before it calls this method, so showing the filter does not
    // throw away the period, company and boxes the user has chosen.
    if (executa_show != 1)
        return;
    // The period comes from the server's date, not the workstation's clock. On 31 March of a
    // common year it starts on 30 January, 60 days back.
    const QDate hoje = DataHoraServidor().date();
    DataInicialEd->setDate(hoje.addDays(-60));
    DataFinalEd->setDate(hoje);
    preencheEmpresas();
    Q_RequisicaoAfterScroll();
    CheckNAtendidas->setChecked(true);
    CheckAtendidas->setChecked(false);
    CheckNAtendidasClick();
    const bool funcionarios = ValorConfiguracao(QStringLiteral("UTILIZA_REQUISICAO_FUNCIONARIO")).toInt() == 1;
    rbReqMat->setVisible(funcionarios);
    rbReqMatFunc->setVisible(funcionarios);
    // With the choice hidden, Materiais is forced, so the hidden pair of buttons agrees with the
    // statement abreLista will pick.
    if (!funcionarios)
        rbReqMat->setChecked(true);
    abreLista(0, 0, 0);

    // Counts the enabled triggers on the requisition table whose names begin with WF$. If there is
    // at least one, the approve button is hidden.
    const Value contador = valorUnico({QStringLiteral("select /*PRG# 2054*/ count(*) contador "),
                                       QStringLiteral("  from all_triggers "),
                                       QStringLiteral(" where table_owner = 'VEXOR_MAT' "),
                                       QStringLiteral("   and table_name = 'REQUISICAO' "),
                                       QStringLiteral("   and trigger_name like 'WF$%'  "),
                                       QStringLiteral("   and status = 'ENABLED' ")},
                                      {});
    sbAprovar->setVisible(contador.toInt() == 0);
    atualizaCaixasEmpresa();
}

// Maps the two boxes to the ATENDIDA parameter: both ticked give 2, pending alone 0, attended
// alone 1. With neither ticked the caller's own value is returned; the callers pass 3 or -1, which
// close the first branch while cancelled or expired requisitions can still be listed.
int TF_Requisicao_Novo::atendidaDasCaixas(int semNenhuma) const
{
    const bool n = CheckNAtendidas->isChecked(), a = CheckAtendidas->isChecked();
    if (n && a)
        return 2;
    if (n)
        return 0;
    if (a)
        return 1;
    return semNenhuma;
}

void TF_Requisicao_Novo::abreLista(int atendida, int cancelada, int expirada)
{
    WaitCursor espera;
    Query *q = Q_Requisicao;
    q->close();
    // isHidden tells whether the button itself was hidden, whereas isVisible would also be false
    // while the window is not on screen, as when AbreRequisicaoDaOrdem uses this list.
    const bool funcionarios = !rbReqMatFunc->isHidden() && rbReqMatFunc->isChecked();
    q->setSql((funcionarios ? Q_Requisicoes_Funcionarios : Q_Requisicoes_Materiais)->sql());
    const int coluna = DBGrid1->columnOfField(QStringLiteral("nome_funcionario"));
    if (coluna >= 0) {
        DBGrid1->column(coluna).visible = funcionarios;
        DBGrid1->applyColumns();
    }
    // The parameters are bound after setSql, since they belong to the statement just set, and the
    // query stays closed until each one has its value.
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(qlonglong(empresaSelecionada()));
    q->paramByName(QStringLiteral("ATENDIDA")).setValue(qlonglong(atendida));
    q->paramByName(QStringLiteral("CANCELADA")).setValue(qlonglong(cancelada));
    q->paramByName(QStringLiteral("EXPIRADA")).setValue(qlonglong(expirada));
    // The whole last day: a requisition stamped with a time of day still belongs to it.
    q->paramByName(QStringLiteral("DATA_INICIAL")).setValue(QDateTime(DataInicialEd->date(), QTime(0, 0)));
    q->paramByName(QStringLiteral("DATA_FINAL")).setValue(QDateTime(DataFinalEd->date(), QTime(23, 59, 59)));
    QString tipo = edtTipoMovimentacao->text().trimmed();
    // An empty edit is sent as 0, meaning all types; an empty text would not match '0' and could
    // not be cast to a number in the statement.
    q->paramByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setAsString(tipo.isEmpty() ? QStringLiteral("0") : tipo);
    q->open();
    atualizaBotoesLista();
}

void TF_Requisicao_Novo::localiza()
{
    abreLista(atendidaDasCaixas(3), CheckCanceladas->isChecked() ? 1 : 0, CheckExpiradas->isChecked() ? 1 : 0);
}

void TF_Requisicao_Novo::CheckNAtendidasClick()
{
    const bool nenhuma = !CheckNAtendidas->isChecked() && !CheckAtendidas->isChecked() && !CheckCanceladas->isChecked()
                         && !CheckExpiradas->isChecked();
    // With no box ticked the list is emptied by closing the three branches through their
    // parameters. Company, period and movement type keep the values of the last opening, because
    // nothing can be listed anyway.
    if (nenhuma) {
        // The statement stays; nothing passes its branches.
        WaitCursor espera;
        Query *q = Q_Requisicao;
        q->close();
        q->paramByName(QStringLiteral("ATENDIDA")).setValue(qlonglong(3));
        q->paramByName(QStringLiteral("CANCELADA")).setValue(qlonglong(0));
        q->paramByName(QStringLiteral("EXPIRADA")).setValue(qlonglong(0));
        q->open();
        atualizaBotoesLista();
        return;
    }
    abreLista(atendidaDasCaixas(-1), CheckCanceladas->isChecked() ? 1 : 0, CheckExpiradas->isChecked() ? 1 : 0);
}

void TF_Requisicao_Novo::Combo_EmpresaClick()
{
    atualizaCaixasEmpresa();
    localiza();
}

// Consult and approve need a row. The scroll handler is called directly so that change and delete
// are also settled for a list that came back empty.
void TF_Requisicao_Novo::atualizaBotoesLista()
{
    const bool temLinhas = Q_Requisicao->active() && !Q_Requisicao->isEmpty();
    sbConsultar->setEnabled(temLinhas);
    sbAprovar->setEnabled(temLinhas);
    Q_RequisicaoAfterScroll();
}

// Looks up the description of the typed code for the label. The list is not reopened here: a new
// type takes effect at the next abreLista.
void TF_Requisicao_Novo::edtTipoMovimentacaoExit()
{
    if (edtTipoMovimentacao->text().trimmed().isEmpty())
        edtTipoMovimentacao->setText(QStringLiteral("0"));
    const Value descricao = valorUnico({QStringLiteral("select descricao from vexor_mat.tipo_movimentacao"),
                                        QStringLiteral(" where codigo_tipo_movimentacao = :codigo")},
                                       {{QStringLiteral("codigo"), qlonglong(edtTipoMovimentacao->text().toLongLong())}});
    lbltipomov->setText(descricao.toString());
}

void TF_Requisicao_Novo::b_tipoClick()
{
    edtTipoMovimentacao->setFocus();
    const Value escolhido = F_PesquisaGlobal5->Open(
        QStringLiteral(" Select tm.codigo_tipo_movimentacao \"Código\", tm.Descricao \"Descrição\", tm.especie_relacionada "
                       "\"Espécie\" from vexor_mat.tipo_movimentacao tm, vexor_mat.especie es   Where es.codigo_especie = "
                       "tm.codigo_especie order by tm.codigo_tipo_movimentacao "),
        1, 2, 1, pgWordSearch);
    if (escolhido.isNull())
        return;
    edtTipoMovimentacao->setText(escolhido.toString());
    // setText does not emit editingFinished, so the description has to be looked up by this call.
    edtTipoMovimentacaoExit();
}

void TF_Requisicao_Novo::B_FiltroClick()
{
    executa_show = 0;
    FormShow();
    TF_EntryGrid2::B_FiltroClick();
}

bool TF_Requisicao_Novo::FormKeyPress(QKeyEvent *event)
{
    // F3 in the movement type searches it.
    if (event->key() == Qt::Key_F3 && edtTipoMovimentacao->hasFocus()) {
        b_tipoClick();
        return true;
    }
    return TF_EntryGrid2::FormKeyPress(event);
}

void TF_Requisicao_Novo::FormClose()
{
    Q_Requisicao->close();
    Q_Username->close();
}

// ---- rights and buttons -------------------------------------------------------------

bool TF_Requisicao_Novo::permiteAlterarRequisicao()
{
    // The employee's right counts here just for an attended requisition, judged by the list's
    // current row. Each call queries the database, so Q_RequisicaoAfterScroll tests it last and
    // skips it when an earlier condition already allows the change.
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ "), QStringLiteral("       R.PERMITE_ALTERAR_REQUISICAO FROM VEXOR_RH.FUNCIONARIO R "),
              QStringLiteral(" WHERE R.USERNAME = UPPER(:username)")});
    q.paramByName(QStringLiteral("username")).setValue(usuario);
    q.open();
    return !q.isEmpty() && q.field(0).asInteger() == 1 && atendidaAtual() == Sim;
}

// Reads the same right whatever the status of the current row, with a null right taken as 0 and an
// unknown login as no right.
bool TF_Requisicao_Novo::permiteAlterarRequisicaoContabil()
{
    Query q;
    q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ "),
              QStringLiteral("       NVL(R.PERMITE_ALTERAR_REQUISICAO,0) PERMITE_ALTERAR_REQUISICAO FROM VEXOR_RH.FUNCIONARIO R "),
              QStringLiteral(" WHERE R.USERNAME = UPPER(:username)")});
    q.paramByName(QStringLiteral("username")).setValue(usuario);
    q.open();
    return !q.isEmpty() && q.field(0).asInteger() == 1;
}

void TF_Requisicao_Novo::Q_RequisicaoAfterScroll()
{
    Query *q = Q_Requisicao;
    const bool temLinha = q->active() && q->currentRow() >= 0;
    const QString solicitante = temLinha ? q->fieldByName(QStringLiteral("SOLICITANTE")).asString() : QString();
    const QString atendida = atendidaAtual();
    const int excluir = excluirRequisicao();
    bool exclui;
    // The delete right decides first. Without it an attended requisition cannot be deleted, even
    // by its requester, and any other is left to the requester alone.
    if (excluir == 1)
        exclui = true;
    else if (atendida == Sim && Q_Funcionario->active())
        exclui = false;
    else
        exclui = usuario == solicitante;
    B_Exclui->setEnabled(exclui);
    Exclui1->setEnabled(exclui);
    // A pending requisition may be changed by anyone, an attended one by its requester or by
    // holders of either right. For example, another user's attended requisition, with no delete
    // right but with the right to alter, enables change and leaves delete disabled.
    const bool altera = usuario == solicitante || atendida == Nao || (excluir == 1 && atendida == Sim)
                        || (temLinha && atendida == Sim && permiteAlterarRequisicao());
    B_Altera->setEnabled(altera);
    Altera1->setEnabled(altera);
}

// Throwing Abort refuses the removal without a message. B_ExcluiClick catches it, undoes the
// transaction and keeps the row in the list.
void TF_Requisicao_Novo::Q_RequisicaoBeforeDelete()
{
    if (excluirRequisicao() == 0 && atendidaAtual() == Nao
        && usuario != Q_Requisicao->fieldByName(QStringLiteral("SOLICITANTE")).asString())
        throw Abort();
}

// ---- new, change, delete ---------------------------------------------------------------

void TF_Requisicao_Novo::B_NovoClick()
{
    B_NovoClick(B_Novo);
}

void TF_Requisicao_Novo::B_AlteraClick()
{
    B_NovoClick(B_Altera);
}

// Common path of the buttons, with `sender` telling the action apart: B_Novo starts a record,
// B_Exclui deletes, and any other sender opens the current row. Apart from new and delete, it does
// nothing when there is no current row.
void TF_Requisicao_Novo::B_NovoClick(QObject *sender)
{
    TF_Requisicao_Novo_Detalhe *det = F_Requisicao_Novo_Detalhe;
    if (sender == B_Novo) {
        HabilitaControles(det, true);
        det->NovoRegistro(Q_Requisicao);
        return;
    }
    if (sender == B_Exclui) {
        det->ExcluiRegistro(Q_Requisicao);
        return;
    }
    if (!Q_Requisicao->active() || Q_Requisicao->currentRow() < 0)
        return;
    // The status is read from the table and not from the list, because the requisition may have
    // been attended since the list was opened.
    const Value atendida = valorUnico(
        {QStringLiteral("SELECT ATENDIDA FROM vexor_mat.requisicao WHERE codigo_empresa = :empresa AND ano_requisicao = :ano "
                        "AND numero_requisicao = :requisicao")},
        {{QStringLiteral("empresa"), qlonglong(empresaSelecionada())},
         {QStringLiteral("ano"), Q_Requisicao->fieldByName(QStringLiteral("ANO_REQUISICAO")).value()},
         {QStringLiteral("requisicao"), Q_Requisicao->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value()}});
    if (atendida.toInt() != 1) {
        HabilitaControles(det, true);
        // This must follow HabilitaControles, which would otherwise enable the date again. An
        // existing requisition is changed with its date locked.
        det->DBDateEdit1->setEnabled(false);
        det->AlteraRegistro(Q_Requisicao);
        return;
    }
    if (excluirRequisicao() != 0 || permiteAlterarRequisicao()) {
        // Attended: opened for viewing, printing and deleting items.
        HabilitaControles(det, false);
        // The controls have just been disabled together, so the few buttons still needed are
        // enabled one by one afterwards.
        det->B_Print->setEnabled(true);
        det->B_Sair->setEnabled(true);
        det->SpeedButton5->setEnabled(true);
        det->AlteraRegistro(Q_Requisicao);
    } else {
        Dialogs::information(this, QStringLiteral("Requisição já foi atendida!"));
    }
    // Both outcomes for an attended requisition end with the list read again, so a row that was
    // attended in the meantime shows its present status.
    localiza();
}

// The login window appears only when the UTILIZA_REQUISICAO setting is 1. With any other value the
// answer is true without asking.
bool TF_Requisicao_Novo::confirmaLogin()
{
    if (ValorConfiguracao(QStringLiteral("UTILIZA_REQUISICAO")).toInt() != 1)
        return true;
    return TF_Login_Confirmacao::confirma(this);
}

// Looks for the current row's requester among the user and the direct subordinates. The names must
// match exactly, and a user without an employee record gets false even for their own requisitions.
// Needs a current row in Q_Requisicao.
bool TF_Requisicao_Novo::requisicaoDoFuncionario()
{
    Q_Username->close();
    Q_Username->paramByName(QStringLiteral("username")).setValue(usuario);
    Q_Username->open();
    const QString solicitante = Q_Requisicao->fieldByName(QStringLiteral("SOLICITANTE")).asString();
    const int c = Q_Username->fieldByName(QStringLiteral("funcionario")).index();
    for (int r = 0; r < Q_Username->recordCount(); ++r)
        if (Q_Username->cell(r, c).toString() == solicitante)
            return true;
    return false;
}

// The refusals that need no answer from the user come first: attended, then still holding items.
// Confirmation, login and ownership follow, and the row is touched only after the last of them.
void TF_Requisicao_Novo::B_ExcluiClick()
{
    Query *q = Q_Requisicao;
    if (!q->active() || q->currentRow() < 0)
        return;
    if (atendidaAtual() == Sim) {
        Dialogs::error(this, QStringLiteral("ATENÇÃO: Não é permitido excluir uma Requisição que já foi Atendida! "));
        return;
    }
    // The statement yields 1 for each item, so a null result can only mean that the requisition
    // has none.
    const Value item = valorUnico({QStringLiteral("  SELECT 1                                               "),
                                   QStringLiteral("    FROM VEXOR_MAT.ITEM_REQUISICAO I,                    "),
                                   QStringLiteral("         VEXOR_MAT.REQUISICAO R                          "),
                                   QStringLiteral("   WHERE R.ANO_REQUISICAO    = I.ANO_REQUISICAO          "),
                                   QStringLiteral("     AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO       "),
                                   QStringLiteral("     AND I.ANO_REQUISICAO    = :ANO_REQUISICAO           "),
                                   QStringLiteral("     AND I.NUMERO_REQUISICAO = :NUMERO_REQUISICAO        ")},
                                  {{QStringLiteral("ANO_REQUISICAO"), q->fieldByName(QStringLiteral("ANO_REQUISICAO")).value()},
                                   {QStringLiteral("NUMERO_REQUISICAO"), q->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value()}});
    if (!item.isNull()) {
        Dialogs::error(this, QStringLiteral("Operação não Permitida! Para Prosseguir Exclua os itens lançados nesta Requisição."));
        return;
    }
    if (Dialogs::confirm(this, QStringLiteral("Deseja excluir o registro?")) != Dialogs::Yes || q->isEmpty())
        return;
    if (!confirmaLogin())
        return;
    // Ownership is checked for a pending requisition when the user has no delete right; holders of
    // the right skip it.
    if (atendidaAtual() == Nao && excluirRequisicao() == 0 && !requisicaoDoFuncionario()) {
        Dialogs::information(this, QStringLiteral("Requisição não pertence a este funcionário ou a seu(s) subordinado(s) !"));
        return;
    }
    {
        RecordTransaction transacao(*q->database());
        try {
            // The removal is first held in the query's cache and applyUpdates sends it to the
            // database inside the transaction. If any step fails, the rollback undoes the database
            // side and cancelUpdates the cached one, so list and table stay in agreement. Abort
            // ends quietly, while other errors go on to the caller.
            q->remove();
            q->applyUpdates();
            transacao.commit();
        } catch (const Abort &) {
            // The delete hook kept the row: nothing was removed.
            transacao.rollback();
            q->cancelUpdates();
            atualizaBotoesLista();
            return;
        } catch (...) {
            transacao.rollback();
            q->cancelUpdates();
            throw;
        }
        // The cached change is settled only after the database commit, because until then
        // cancelUpdates must still be able to bring the row back.
        q->commitUpdates();
    }
    localiza();
}

void TF_Requisicao_Novo::sbAprovarClick()
{
    if (!Q_Requisicao->active() || Q_Requisicao->isEmpty())
        return;
    if (!confirmaLogin())
        return;
    // Unlike deletion, approval asks for ownership whatever the delete right or the status of the
    // requisition.
    if (!requisicaoDoFuncionario()) {
        Dialogs::information(this, QStringLiteral("Requisição não pertence a este funcionário ou a seu(s) subordinado(s) !"));
        return;
    }
    // The key is kept before the approval window runs, because localiza reopens the query and the
    // current row is lost with it.
    const QVariantList chave = {Q_Requisicao->fieldByName(QStringLiteral("ANO_REQUISICAO")).value(),
                                Q_Requisicao->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value()};
    TF_Aprovar_Requisicao_Novo::Executa(this, false, usuario);
    // The approval stored the requisition's authoriser and situation: its row is read
    // again, so the next save of the header compares with what is stored now.
    localiza();
    Q_Requisicao->locate(QStringLiteral("ANO_REQUISICAO;NUMERO_REQUISICAO"), chave);
}

void TF_Requisicao_Novo::sbConsultarClick()
{
    // Consulting uses the approval window with its second argument true. It asks for neither login
    // nor ownership, and no user name is passed.
    if (Q_Requisicao->active() && !Q_Requisicao->isEmpty())
        TF_Aprovar_Requisicao_Novo::Executa(this, true, QString());
}

// ---- opening an order's requisition ---------------------------------------------------

void TF_Requisicao_Novo::AbreRequisicaoDaOrdem(QWidget *owner, const OrdemServico &os)
{
    // The list is not shown here: its filters, queries and record window are used directly. The
    // unique_ptr releases it on each return, including the refusals below.
    std::unique_ptr<TF_Requisicao_Novo> lista(new TF_Requisicao_Novo(owner));
    if (os.tipoMovimentacao.isNull()) {
        Dialogs::warning(owner, QStringLiteral("Atenção! Tipo de Movimentação Ordem Serviço Manutenção Industrial, não "
                                               "informado nos Parâmetros de Materiais, aba \"Tipo de Movimentação\". "
                                               "Verifique!"));
        return;
    }
    Query t;
    t.setSql({QStringLiteral(" select t.codigo_tipo_movimentacao, t.descricao, t.informar_ordem_servico, "
                             "t.ordem_servico, t.operacao "),
              QStringLiteral("   from vexor_mat.tipo_movimentacao t "),
              QStringLiteral("  where t.codigo_tipo_movimentacao = :codigo_tipo_movimentacao ")});
    t.paramByName(QStringLiteral("codigo_tipo_movimentacao")).setValue(os.tipoMovimentacao);
    t.open();
    const QString tipoTexto = QStringLiteral("Atenção! Tipo de Movimentação ") + os.tipoMovimentacao.toString()
                              + QStringLiteral(" - ") + t.fieldByName(QStringLiteral("descricao")).asString();
    // The movement type must ask for a service order and be set to the industrial maintenance
    // kind, I. A missing type is refused with the same message.
    if (t.isEmpty() || t.fieldByName(QStringLiteral("informar_ordem_servico")).asInteger() != 1
        || t.fieldByName(QStringLiteral("ordem_servico")).asString() != QLatin1String("I")) {
        Dialogs::warning(owner, tipoTexto + QStringLiteral(" não está parametrizado para informar Ordem de Serviço do "
                                                           "Manutenção Industrial. Verifique!"));
        return;
    }
    if (t.fieldByName(QStringLiteral("operacao")).asString() != QLatin1String("S")) {
        Dialogs::warning(owner, tipoTexto + QStringLiteral(" não está parametrizado como Operação de Saída. Verifique!"));
        return;
    }

    TF_Requisicao_Novo *w = lista.get();
    bool achou = false;
    {
        WaitCursor espera;
        if (os.dataInicial.isValid())
            w->DataInicialEd->setDate(os.dataInicial);
        if (os.dataFinal.isValid())
            w->DataFinalEd->setDate(os.dataFinal);
        w->edtTipoMovimentacao->setText(os.tipoMovimentacao.toString());
        w->edtTipoMovimentacaoExit();
        // Called directly because the window is not shown. It fills the company combo and resets
        // the status boxes, so it has to run before selecionaEmpresa and before the box is ticked
        // below.
        w->FormShow();
        // An order's requisition belongs to the order's company, whichever company the session is in.
        if (!os.empresa.isNull() && !w->selecionaEmpresa(os.empresa.toInt())) {
            Dialogs::warning(owner, QStringLiteral("Atenção! O usuário não tem acesso à empresa ") + os.empresa.toString()
                                        + QStringLiteral(" desta Ordem de Serviço. Verifique!"));
            return;
        }
        // FormShow left the pending box ticked, so both are now on and ATENDIDA becomes 2: the
        // order's requisition is found whether or not it has been attended.
        w->CheckAtendidas->setChecked(true);
        w->CheckNAtendidasClick();
        w->localiza();
        w->vCodigoTipoMovimentacaoOS = os.tipoMovimentacao.toLongLong();
        // The requisition's order field holds the order's number; the key finds it.
        w->vOrdemServico = os.numero.isNull() ? os.sequencial : os.numero;
        achou = w->Q_Requisicao->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {os.sequencial});
    }
    // A requisition found for the order is opened for change, otherwise a new one is started.
    // Cancelled requisitions are not in this list, so an order whose only requisition was
    // cancelled gets a new one. The wait cursor ended with the block above, before the record
    // window opens.
    w->B_NovoClick(achou ? static_cast<QObject *>(w->B_Altera) : static_cast<QObject *>(w->B_Novo));
}
