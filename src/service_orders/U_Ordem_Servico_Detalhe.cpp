/*
 * Runs the detail window of a maintenance service order and supplies the SQL statements and events
 * of the query behind it. The list window's query arrives as MainTable; FormShow binds the header
 * to it, then loads the request and observation texts and opens the lists of the tabs by the
 * order's key. Leaving a code field looks up its description and hidden key and writes them to the
 * order's row. Grava posts pending labour, checks the long texts and stores the order in one
 * transaction, after which OnCommit has written the whole texts. Labour rows are stored
 * separately, as soon as they are posted or deleted.
 */
#include "U_Ordem_Servico_Detalhe.h"

#include "C_PesquisaGlobal.h"
#include "ComponentesTela.h"
#include "DBGrid.h"
#include "DataLink.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FocusKeeper.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "TDBCheckBox.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TDBRadioGroup.h"
#include "U_Prioridade_Servico.h"
#include "U_Procedimento_Padrao.h"
#include "U_Providencia.h"
#include "U_Risco_Servico.h"
#include "U_Seguranca.h"
#include "U_Servico_Terceiro.h"
#include "U_Tipo_Manutencao.h"
#include "UpdateApplier.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Shared by the duplicate-number check before a post and the stored-text check before a save, so
// both look at the same table.
const QString TabelaOrdem = QStringLiteral("VEXOR_MAN.ORDEM_SERVICO");

Field &campo(Query &q, const QString &nome)
{
    return q.fieldByName(nome);
}

// Decides whether a code still counts as not chosen: null, blank text and a numeric 0 are treated
// alike. The null test comes first so that text and number are read only from a field that holds
// something. DBEdit9Exit and padraoEquipamento rely on it before putting the equipment's defaults
// into the order.
bool vazioOuZero(const Field &f)
{
    return f.isNull() || f.asString().trimmed().isEmpty() || f.asFloat() == 0;
}

// The texts the list reads shortened: a save keeps the stored text unless the
// field holds something other than what was read.
QString preservaTexto(const QString &coluna)
{
    // Each %1 is replaced by the column name, so OBSERVACAO gives "OBSERVACAO = CASE WHEN ... THEN
    // OBSERVACAO ELSE :OBSERVACAO END,". IS NOT DISTINCT FROM counts two nulls as equal; a plain =
    // would be unknown for them and fall to the ELSE branch. The piece ends in a comma, so it
    // can't be the last assignment of the SET list.
    return QStringLiteral("  %1 = CASE WHEN CAST(:%1 AS VARCHAR) IS NOT DISTINCT FROM CAST(:OLD_%1 AS VARCHAR)"
                          " THEN %1 ELSE :%1 END,")
        .arg(coluna);
}

// One value of a statement with one parameter; null when there is no row.
Value valorUnico(const QStringList &sql, const QString &parametro, const Value &valor)
{
    Query q;
    q.setSql(sql);
    q.paramByName(parametro).setValue(valor);
    q.open();
    // No row and a row holding null both come back as a null value, so callers can't tell them
    // apart. The equipment check before a post and the preventive-order check both accept that.
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

// Finds the detail window among the owner's children by the object name its constructor sets, so
// that name must not change alone. A hidden window counts as absent: Q_Ordem_ServicoBeforePost
// uses the result to decide whether the rules of the form apply to a post. A null owner also gives
// null.
QWidget *janelaDetalhe(QWidget *owner)
{
    if (!owner)
        return nullptr;
    auto *w = owner->findChild<TF_Ordem_Servico_Detalhe *>(QStringLiteral("F_Ordem_Servico_Detalhe"));
    return w && w->isVisible() ? w : nullptr;
}

} // namespace

// ------------------------------------------------------------------ order record

void ConfiguraQueryOrdemServico(Query *q, UpdateSQL *u, QWidget *owner)
{
    // The column list and the VALUES list are matched by position, so a new column has to be added
    // at the same place in both. PRE_ENCERRADO is the exception among the parameters: a new order
    // is stored with a literal 0, whatever its row holds.
    u->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.ORDEM_SERVICO"),
        QStringLiteral("  (SEQUENCIAL_ORDEM_SERVICO, NUMERO_ORDEM_SERVICO, DESCRICAO_ORDEM_SERVICO, CODIGO_FUNCIONARIO,"),
        QStringLiteral("   CODIGO_OBJETO_CUSTO, SEQUENCIAL_OBJETO_INDUSTRIA, SEQUENCIAL_RISCO, SEQUENCIAL_TIPO_MANUTENCAO,"),
        QStringLiteral("   SEQUENCIAL_PRIORIDADE, SEQUENCIAL_SEGURANCA, SEQUENCIAL_PROVIDENCIA, SEQUENCIAL_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("   DATA_ABERTURA, DATA_ENCERRAMENTO, PROPRIA_TERCEIRO, INTERNO_EXTERNO, NORMAL_FIXA, OBRA, OBRACIVMEC,"),
        QStringLiteral("   OBSERVACAO, EMPRESTIMO, PRE_ENCERRADO, USUARIO, USUARIO_ENCERRA, USUARIO_PRE_ENCERRA,"),
        QStringLiteral("   DATA_PRE_ENCERRAMENTO, CODIGO_EMPRESA, CODIGO_RESPONSAVEL_MANUTENCAO,"),
        QStringLiteral("   CODIGO_RESPONSAVEL2_MANUTENCAO, HORARIO_PARADA_TOTAL, HORARIO_PARADA_PARCIAL)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_ORDEM_SERVICO, :NUMERO_ORDEM_SERVICO, :DESCRICAO_ORDEM_SERVICO, :CODIGO_FUNCIONARIO,"),
        QStringLiteral("   :CODIGO_OBJETO_CUSTO, :SEQUENCIAL_OBJETO_INDUSTRIA, :SEQUENCIAL_RISCO, :SEQUENCIAL_TIPO_MANUTENCAO,"),
        QStringLiteral("   :SEQUENCIAL_PRIORIDADE, :SEQUENCIAL_SEGURANCA, :SEQUENCIAL_PROVIDENCIA, :SEQUENCIAL_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("   :DATA_ABERTURA, :DATA_ENCERRAMENTO, :PROPRIA_TERCEIRO, :INTERNO_EXTERNO, :NORMAL_FIXA, :OBRA, :OBRACIVMEC,"),
        QStringLiteral("   :OBSERVACAO, :EMPRESTIMO, 0, :USUARIO, :USUARIO_ENCERRA, :USUARIO_PRE_ENCERRA,"),
        QStringLiteral("   :DATA_PRE_ENCERRAMENTO, :CODIGO_EMPRESA, :CODIGO_RESPONSAVEL_MANUTENCAO,"),
        QStringLiteral("   :CODIGO_RESPONSAVEL2_MANUTENCAO, :HORARIO_PARADA_TOTAL, :HORARIO_PARADA_PARCIAL)"),
    };
    // The row is found by the key as it was read, and the key itself is not among the assigned
    // columns. The two long texts go through preservaTexto because the row may hold just their
    // first part; a plain assignment would cut the stored text down whenever another field of the
    // order was saved.
    u->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.ORDEM_SERVICO SET"),
        QStringLiteral("  NUMERO_ORDEM_SERVICO = :NUMERO_ORDEM_SERVICO,"),
        preservaTexto(QStringLiteral("DESCRICAO_ORDEM_SERVICO")),
        QStringLiteral("  CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO,"),
        QStringLiteral("  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("  SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA,"),
        QStringLiteral("  SEQUENCIAL_RISCO = :SEQUENCIAL_RISCO,"),
        QStringLiteral("  SEQUENCIAL_TIPO_MANUTENCAO = :SEQUENCIAL_TIPO_MANUTENCAO,"),
        QStringLiteral("  SEQUENCIAL_PRIORIDADE = :SEQUENCIAL_PRIORIDADE,"),
        QStringLiteral("  SEQUENCIAL_SEGURANCA = :SEQUENCIAL_SEGURANCA,"),
        QStringLiteral("  SEQUENCIAL_PROVIDENCIA = :SEQUENCIAL_PROVIDENCIA,"),
        QStringLiteral("  SEQUENCIAL_PROCEDIMENTO_PADRAO = :SEQUENCIAL_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("  DATA_ABERTURA = :DATA_ABERTURA,"),
        QStringLiteral("  DATA_ENCERRAMENTO = :DATA_ENCERRAMENTO,"),
        QStringLiteral("  PROPRIA_TERCEIRO = :PROPRIA_TERCEIRO,"),
        QStringLiteral("  INTERNO_EXTERNO = :INTERNO_EXTERNO,"),
        QStringLiteral("  NORMAL_FIXA = :NORMAL_FIXA,"),
        QStringLiteral("  OBRA = :OBRA,"),
        QStringLiteral("  OBRACIVMEC = :OBRACIVMEC,"),
        preservaTexto(QStringLiteral("OBSERVACAO")),
        QStringLiteral("  EMPRESTIMO = :EMPRESTIMO,"),
        QStringLiteral("  PRE_ENCERRADO = :PRE_ENCERRADO,"),
        QStringLiteral("  USUARIO = :USUARIO,"),
        QStringLiteral("  USUARIO_ENCERRA = :USUARIO_ENCERRA,"),
        QStringLiteral("  USUARIO_PRE_ENCERRA = :USUARIO_PRE_ENCERRA,"),
        QStringLiteral("  DATA_PRE_ENCERRAMENTO = :DATA_PRE_ENCERRAMENTO,"),
        QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
        QStringLiteral("  CODIGO_RESPONSAVEL_MANUTENCAO = :CODIGO_RESPONSAVEL_MANUTENCAO,"),
        QStringLiteral("  CODIGO_RESPONSAVEL2_MANUTENCAO = :CODIGO_RESPONSAVEL2_MANUTENCAO,"),
        QStringLiteral("  HORARIO_PARADA_TOTAL = :HORARIO_PARADA_TOTAL,"),
        QStringLiteral("  HORARIO_PARADA_PARCIAL = :HORARIO_PARADA_PARCIAL"),
        QStringLiteral("WHERE SEQUENCIAL_ORDEM_SERVICO = :OLD_SEQUENCIAL_ORDEM_SERVICO"),
    };
    u->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.ORDEM_SERVICO"),
        QStringLiteral("WHERE SEQUENCIAL_ORDEM_SERVICO = :OLD_SEQUENCIAL_ORDEM_SERVICO"),
    };
    // The list reads these shortened; the record window checks the whole texts itself.
    u->setConflictExpression(QStringLiteral("DESCRICAO_ORDEM_SERVICO"), QStringLiteral("SUBSTR(DESCRICAO_ORDEM_SERVICO, 1, 255)"));
    // A stored observation of 400 characters is compared by its first 255 here, the same length
    // the list holds. Comparing the full column with the shortened value would report a conflict
    // on an order nobody had touched.
    u->setConflictExpression(QStringLiteral("OBSERVACAO"), QStringLiteral("SUBSTR(OBSERVACAO, 1, 255)"));
    q->setUpdateObject(u);
    // The handlers stay in the query and may run after the owner window is gone. QPointer turns
    // null when the widget is destroyed, and both handlers accept a null owner, whereas a raw
    // pointer would be left dangling.
    QPointer<QWidget> dono(owner);
    q->afterInsert = [dono](Query &q) { Q_Ordem_ServicoAfterInsert(q, dono); };
    q->beforePost = [dono](Query &q) { Q_Ordem_ServicoBeforePost(q, dono); };
}

// Fills a new order's row with its starting values, so the window opens on a record that is close
// to complete. The looked-up names and descriptions are set next to the codes they belong to,
// because the exit lookups run when a field is left, not when a row is created.
void Q_Ordem_ServicoAfterInsert(Query &q, QWidget *owner)
{
    // One sequence value serves as both the key and the visible number: a value of 1500 gives key
    // 1500 and order number 1500. They can part later, since the number can be typed over or
    // replaced by Q_Ordem_ServicoBeforePost, while the key stays.
    const qlonglong sequencial = qlonglong(ProximoSequencial(QStringLiteral("vexor_man.sq_ordem_servico")));
    campo(q, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(sequencial);
    campo(q, QStringLiteral("NUMERO_ORDEM_SERVICO")).setValue(sequencial);
    campo(q, QStringLiteral("CODIGO_EMPRESA")).setValue(EmpresaAtual());
    // The company's name is copied from the owner window's combo box instead of being read from
    // the database. Without an owner or without that combo box the name is left unset, while the
    // company code above is set in either case.
    if (auto *empresa = owner ? owner->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1")) : nullptr)
        campo(q, QStringLiteral("RAZAO_SOCIAL_EMPRESA")).setValue(empresa->currentText());
    campo(q, QStringLiteral("DATA_ABERTURA")).setValue(DataHoraServidor());
    campo(q, QStringLiteral("PROPRIA_TERCEIRO")).setValue(QStringLiteral("P"));
    campo(q, QStringLiteral("INTERNO_EXTERNO")).setValue(QStringLiteral("I"));
    campo(q, QStringLiteral("NORMAL_FIXA")).setValue(QStringLiteral("N"));
    campo(q, QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO")).setAsString(QStringLiteral("0"));
    campo(q, QStringLiteral("EMPRESTIMO")).setAsString(QStringLiteral("0"));
    const QString procedimentos = QStringLiteral("VEXOR_MAN.PROCEDIMENTO_PADRAO");
    // The order starts with the standard procedure whose code is "0"; its description is looked up
    // here and its key just below. If the register has no such code both stay null, and the detail
    // window then refuses the save until a procedure is chosen.
    campo(q, QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO"))
        .setValue(BuscaValor(procedimentos, QStringLiteral("Descricao"), QStringLiteral("Codigo_Procedimento_Padrao"),
                             QStringLiteral("0")));
    campo(q, QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO"))
        .setValue(BuscaValor(procedimentos, QStringLiteral("Sequencial_Procedimento_Padrao"),
                             QStringLiteral("Codigo_Procedimento_Padrao"), QStringLiteral("0")));
    const QString usuario = UsuarioAtual();
    campo(q, QStringLiteral("USERNAME_FUNCIONARIO")).setValue(usuario);
    campo(q, QStringLiteral("USUARIO")).setValue(usuario);
    // The requester is suggested from the current user name. When no employee has that user name
    // the code is null, and the name is not looked up. The name lookup also asks for SITUACAO <>
    // '2', so an employee in that situation gets the code but no name.
    const Value funcionario = BuscaValor(QStringLiteral("VEXOR_RH.FUNCIONARIO"), QStringLiteral("CODIGO_FUNCIONARIO"),
                                         QStringLiteral("USERNAME"), usuario);
    campo(q, QStringLiteral("CODIGO_FUNCIONARIO")).setValue(funcionario);
    campo(q, QStringLiteral("NOME_FUNCIONARIO"))
        .setValue(funcionario.isNull() ? Value()
                                       : BuscaValor(QStringLiteral("VEXOR_RH.FUNCIONARIO"), QStringLiteral("Nome"),
                                                    QStringLiteral("Codigo_Funcionario"), funcionario,
                                                    QStringLiteral("SITUACAO <> '2'")));
    campo(q, QStringLiteral("PRE_ENCERRADO")).setValue(QStringLiteral("0"));
}

namespace {

// Shows the message and then throws, so it does not return to its caller. The checks that use it
// depend on this: code after a call may take the check as passed, and the post in progress is
// stopped.
void recusa(QWidget *pai, Dialogs::Kind tipo, const QString &texto)
{
    Dialogs::instance().message(pai, tipo, texto, Dialogs::Ok);
    throw Abort();
}

// "HH:MM" typed by the closing window into the stored fraction of a day; ":" keeps it.
void converteParada(Query &q, const QString &texto, const QString &numero)
{
    // findField is used because the query may not carry the text column at all; then there is
    // nothing to convert and the stored value stays as it is.
    Field *t = q.findField(texto);
    if (!t)
        return;
    // Only a text someone changed is converted: the stored value is the exact one, and
    // its text is only how it is shown.
    if (t->value().toString() == t->oldValue().toString())
        return;
    const QString hora = t->asString();
    if (hora == QLatin1String(":"))
        return;
    // A null stored value counts as 0 in the comparison. A text that converts to 0 over a null
    // column therefore leaves the null in place instead of writing 0, and the field is not marked
    // as changed without need.
    const double dias = TextoParaHoras(hora);
    Field &f = campo(q, numero);
    if (dias != (f.isNull() ? 0.0 : f.asFloat()))
        f.setValue(dias);
}

} // namespace

// Runs before each post of the order query. The form's rules apply only while the detail window is
// visible; a post made without it skips them but still gets the number check and the conversion of
// the stop times. Any refusal leaves by Abort, so the post does not happen and the row stays as
// the user typed it.
void Q_Ordem_ServicoBeforePost(Query &q, QWidget *owner)
{
    // Messages appear over the detail window when it is visible, otherwise over the owner. The
    // same pointer also tells whether the form's rules apply.
    QWidget *detalhe = janelaDetalhe(owner);
    QWidget *pai = detalhe ? detalhe : owner;
    if (detalhe) {
        // The state of the order is tested before its contents, so a closed or pre-closed order is
        // refused with that reason and not with a complaint about a missing field.
        const QString situacao = campo(q, QStringLiteral("SITUACAO")).asString();
        if (situacao == QLatin1String("E"))
            recusa(pai, Dialogs::Kind::Warning, QStringLiteral("Ordem de Serviço Encerrada!"));
        if (situacao == QLatin1String("P"))
            recusa(pai, Dialogs::Kind::Warning, QStringLiteral("Ordem de Serviço Pré-Encerrada!"));
        if (campo(q, QStringLiteral("CODIGO_OBJETO_CUSTO")).asString().trimmed().isEmpty())
            recusa(pai, Dialogs::Kind::Error, QStringLiteral("É obrigatório informar o Objeto Custo!"));
        if (campo(q, QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString().isEmpty())
            recusa(pai, Dialogs::Kind::Error, QStringLiteral("É obrigatório informar a Solicitação!"));
        if (campo(q, QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO")).asString().isEmpty())
            recusa(pai, Dialogs::Kind::Error, QStringLiteral("É obrigatório informar o Procedimento!"));
        const Field &equipamento = campo(q, QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"));
        if (!equipamento.isNull()) {
            // The state is read from the database at save time, so equipment deactivated while the
            // window was open is caught too. Without an equipment row the value is null, its text
            // differs from "D" and the check passes.
            const Value estado = valorUnico({QStringLiteral("SELECT ESTADO FROM VEXOR_MAN.OBJETO_INDUSTRIA"),
                                             QStringLiteral(" WHERE SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA")},
                                            QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"), equipamento.value());
            if (estado.toString() == QLatin1String("D"))
                recusa(pai, Dialogs::Kind::Error, QStringLiteral("Equipamento desativado!"));
        }
    }

    // The number is tested only for a new order. On a later edit the order's own stored row would
    // match the search, and each save would be reported as a duplicate.
    if (q.state() == DataSetState::Insert) {
        Field &numero = campo(q, QStringLiteral("NUMERO_ORDEM_SERVICO"));
        auto usado = [](const Value &n) {
            return !BuscaValor(TabelaOrdem, QStringLiteral("NUMERO_ORDEM_SERVICO"), QStringLiteral("NUMERO_ORDEM_SERVICO"), n)
                        .isNull();
        };
        if (usado(numero.value())) {
            if (Dialogs::confirm(pai, QStringLiteral("Esse Número Ordem Serviço já existe!\nDeseja gerar novo número?"))
                != Dialogs::Yes)
                throw Abort();
            // Yes: the next number of the orders' sequence that nobody uses, and the save goes on with it.
            qlonglong novo = 0;
            // Draws sequence values until one is not used as an order number. If 501 and 502 were
            // already typed by hand on other orders, the loop skips both and takes 503. Only the
            // visible number is replaced; the key given at insertion is kept, so anything bound to
            // the key is still right.
            do
                novo = qlonglong(ProximoSequencial(QStringLiteral("vexor_man.sq_ordem_servico")));
            while (usado(novo));
            numero.setValue(novo);
        }
    }

    // The conversion comes after the refusals, so a post that is stopped leaves the two stored
    // fractions untouched.
    converteParada(q, QStringLiteral("DESC_HORARIO_PARADA_TOTAL"), QStringLiteral("HORARIO_PARADA_TOTAL"));
    converteParada(q, QStringLiteral("DESC_HORARIO_PARADA_PARCIAL"), QStringLiteral("HORARIO_PARADA_PARCIAL"));
}

// ------------------------------------------------------------------ window

namespace {

using ComponentesTela::botao;
using ComponentesTela::botaoPesquisa;
using ComponentesTela::consulta;
using ComponentesTela::grade;

// Minutes of the time of day of a date-time value.
int minutosDoDia(const Value &v)
{
    // Null counts as 0 minutes, so a row without a time adds nothing to the labour total. The date
    // part is ignored and seconds are dropped: 2 January 01:30:59 gives 90.
    if (v.isNull())
        return 0;
    const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time();
    return t.hour() * 60 + t.minute();
}

} // namespace

// Takes either a date-time or time, of which the time of day is used, or a plain count of minutes.
// 90 gives "01:30". A count is not wrapped at one day, so 1500 gives "25:00"; the footer of the
// labour grid depends on this for its total. Null gives an empty text.
QString TF_Ordem_Servico_Detalhe::HorasMinutos(const Value &tempo)
{
    if (tempo.isNull())
        return {};
    const int minutos = tempo.typeId() == QMetaType::QDateTime || tempo.typeId() == QMetaType::QTime
                            ? minutosDoDia(tempo)
                            : tempo.toInt();
    return QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// Turns hours whose two decimals are really minutes into HH:MM. The bulletin query builds that
// form: 450 minutes are 7.5 hours, TRUNC gives 7, the remaining 0.5 * 60 / 100 gives 0.30, and the
// sum is 7.30. Here it becomes "7.30", is padded to "07.30" and ends as "07:30". A true decimal
// such as 7.5 would be shown as "07:50", so callers must pass the encoded form.
QString TF_Ordem_Servico_Detalhe::HorasGetText(const Value &v)
{
    if (v.isNull())
        return {};
    QString texto = QString::number(v.toDouble(), 'f', 2).rightJustified(5, QLatin1Char('0'));
    texto.replace(QLatin1Char(','), QLatin1Char(':'));
    texto.replace(QLatin1Char('.'), QLatin1Char(':'));
    return texto;
}

// Builds the controls and queries but opens no data; that waits for FormShow, when the order is
// known. The header must be built before the tabs, because montaAbas binds DBEdit2, which
// montaCabecalho creates.
TF_Ordem_Servico_Detalhe::TF_Ordem_Servico_Detalhe(QWidget *parent) : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Ordem_Servico_Detalhe"));
    setWindowTitle(QStringLiteral("Ordem Serviço Detalhe"));

    auto *layout = clientLayout();
    auto *cabecalho = new QWidget(clientArea());
    m_cabecalho = cabecalho;
    montaCabecalho(cabecalho);
    layout->addWidget(cabecalho);
    auto *abas = new QWidget(clientArea());
    montaAbas(abas);
    layout->addWidget(abas, 1);

    // Writes the changed long texts straight to the order's row by its key. It depends on
    // m_textoAlterado, which Grava empties only after its commit, so it has to run before that
    // point. Nothing is written when the order is being deleted or the text query is closed.
    OnCommit = [this](bool excluindo) {
        if (excluindo || !Q_Texto_Ordem_Servico->active() || !MainTable)
            return;
        // The whole texts as typed: the list's row holds them only shortened.
        for (const QString &nome : {QStringLiteral("DESCRICAO_ORDEM_SERVICO"), QStringLiteral("OBSERVACAO")}) {
            // A text nobody changed is skipped, so a change another user made to it is not
            // overwritten with the copy loaded when the window was shown.
            if (!m_textoAlterado.contains(nome))
                continue;
            Query q;
            // A column name can't be a bound parameter, so it is put into the statement as text.
            // It comes from the fixed pair of names in the loop above; the typed text itself is
            // bound as a parameter.
            q.setSql({QStringLiteral("UPDATE VEXOR_MAN.ORDEM_SERVICO SET %1 = :TEXTO").arg(nome),
                      QStringLiteral(" WHERE SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO")});
            q.paramByName(QStringLiteral("TEXTO")).setValue(Q_Texto_Ordem_Servico->fieldByName(nome).value());
            q.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem());
            q.execSql();
        }
    };
}

TF_Ordem_Servico_Detalhe::~TF_Ordem_Servico_Detalhe() = default;

// Lays out the header and wires its lookups. Edits are created with a field name but no query,
// since MainTable may not be set yet; FormShow reads the name back through dataField() when it
// binds them. An edit created here without its field name could not be bound there.
void TF_Ordem_Servico_Detalhe::montaCabecalho(QWidget *area)
{
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(4, 4, 4, 4);
    // The lambdas below capture this row counter by reference, so controls land on whatever row it
    // holds when they are called. Each ++linha therefore closes a row, and moving one shifts
    // everything after it.
    int linha = 0;

    auto rotulo = [&](const QString &texto, int l, int c) {
        auto *r = new QLabel(texto, area);
        grid->addWidget(r, l, c);
    };
    auto edit = [&](const QString &nome, const QString &campo) {
        return ComponentesTela::edit(area, nome, nullptr, campo);
    };
    auto descricao = [&](const QString &campo) {
        return ComponentesTela::descricao(area, QStringLiteral("DBText_") + campo, nullptr, campo, 150);
    };

    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("NUMERO_ORDEM_SERVICO"));
    rotulo(QStringLiteral("Número Ordem Serviço"), linha, 0);
    grid->addWidget(DBEdit1, linha, 1);
    wwDBDateTimePicker1 = new TDBDateEdit(area, QStringLiteral("wwDBDateTimePicker1"));
    rotulo(QStringLiteral("Abertura"), linha, 3);
    grid->addWidget(wwDBDateTimePicker1, linha, 4);
    wwDBDateTimePicker2 = new TDBDateEdit(area, QStringLiteral("wwDBDateTimePicker2"));
    // The closing date is display only: it is disabled and takes no focus, so it can't be changed
    // from this window.
    wwDBDateTimePicker2->setEnabled(false);
    wwDBDateTimePicker2->setFocusPolicy(Qt::NoFocus);
    rotulo(QStringLiteral("Encerramento"), linha, 5);
    grid->addWidget(wwDBDateTimePicker2, linha, 6);
    ++linha;

    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
    // Starting limit only; carregaTextos sets it again for each order, raising it when the stored
    // text is longer.
    DBEdit2->setMaxLength(250);
    rotulo(QStringLiteral("Solicitação"), linha, 0);
    grid->addWidget(DBEdit2, linha, 1, 1, 6);
    ++linha;

    // Code field, its search button (F3), its description and an optional register button.
    auto linhaCodigo = [&](TDBEdit *&e, const QString &nome, const QString &campoCodigo, const QString &titulo,
                           QToolButton *&pesquisa, const QString &nomePesquisa, const QString &campoDescricao,
                           QToolButton **cadastro, const QString &nomeCadastro, const QString &dicaCadastro, int coluna) {
        // The edit and the buttons come in by reference or pointer, so the call fills the window's
        // member variables. Later tables in this method copy those pointers, so each linhaCodigo
        // call must come before them.
        e = edit(nome, campoCodigo);
        pesquisa = botaoPesquisa(area, nomePesquisa);
        e->setSearchButton(pesquisa);
        // Each group takes three grid columns of a block of four. Group 0 uses columns 0 to 2 and
        // group 1 uses 4 to 6, which is why the stretch is given to columns 2 and 6, where the
        // descriptions sit.
        const int c = coluna * 4;
        rotulo(titulo, linha, c);
        auto *caixa = new QHBoxLayout;
        caixa->addWidget(e);
        caixa->addWidget(pesquisa);
        if (cadastro) {
            *cadastro = botao(area, nomeCadastro, QStringLiteral("+"), dicaCadastro);
            caixa->addWidget(*cadastro);
        }
        grid->addLayout(caixa, linha, c + 1);
        grid->addWidget(descricao(campoDescricao), linha, c + 2, 1, 1);
    };

    linhaCodigo(DBEdit3, QStringLiteral("DBEdit3"), QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("Solicitante"),
                btForne, QStringLiteral("btForne"), QStringLiteral("NOME_FUNCIONARIO"), nullptr, {}, {}, 0);
    linhaCodigo(DBEdit9, QStringLiteral("DBEdit9"), QStringLiteral("CODIGO_OBJETO_INDUSTRIA"),
                QStringLiteral("Equipamento"), btObjeto_Industria, QStringLiteral("btObjeto_Industria"),
                QStringLiteral("DESCRICAO_OBJETO_INDUSTRIA"), nullptr, {}, {}, 1);
    ++linha;
    linhaCodigo(DBEdit10, QStringLiteral("DBEdit10"), QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"),
                btObjeto_Custo, QStringLiteral("btObjeto_Custo"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"), nullptr, {},
                {}, 0);
    linhaCodigo(DBEdit5, QStringLiteral("DBEdit5"), QStringLiteral("CODIGO_TIPO_MANUTENCAO"),
                QStringLiteral("Tipo Manutenção"), btTipo_Manutencao, QStringLiteral("btTipo_Manutencao"),
                QStringLiteral("DESCRICAO_TIPO_MANUTENCAO"), &SpeedButton4, QStringLiteral("SpeedButton4"),
                QStringLiteral("Tipo de Manutenção"), 1);
    ++linha;
    linhaCodigo(DBEdit4, QStringLiteral("DBEdit4"), QStringLiteral("CODIGO_RISCO"), QStringLiteral("Risco"), btRisco,
                QStringLiteral("btRisco"), QStringLiteral("DESCRICAO_RISCO"), &SpeedButton3,
                QStringLiteral("SpeedButton3"), QStringLiteral("Risco de Serviço"), 0);
    linhaCodigo(DBEdit7, QStringLiteral("DBEdit7"), QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("EPI's"),
                btSeguranca, QStringLiteral("btSeguranca"), QStringLiteral("DESCRICAO_SEGURANCA"), &SpeedButton8,
                QStringLiteral("SpeedButton8"), QStringLiteral("EPI's"), 1);
    ++linha;
    linhaCodigo(DBEdit8, QStringLiteral("DBEdit8"), QStringLiteral("CODIGO_PROVIDENCIA"), QStringLiteral("Providência"),
                btProvidencia, QStringLiteral("btProvidencia"), QStringLiteral("DESCRICAO_PROVIDENCIA"), &SpeedButton10,
                QStringLiteral("SpeedButton10"), QStringLiteral("Providência"), 0);
    linhaCodigo(DBEdit6, QStringLiteral("DBEdit6"), QStringLiteral("CODIGO_PRIORIDADE"), QStringLiteral("Prioridade"),
                btPrioridade, QStringLiteral("btPrioridade"), QStringLiteral("DESCRICAO_PRIORIDADE"), &SpeedButton6,
                QStringLiteral("SpeedButton6"), QStringLiteral("Prioridade de Serviço"), 1);
    ++linha;
    linhaCodigo(DBEdit13, QStringLiteral("DBEdit13"), QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"),
                QStringLiteral("Procedimento"), btProcedimento, QStringLiteral("btProcedimento"),
                QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO"), &SpeedButton1, QStringLiteral("SpeedButton1"),
                QStringLiteral("Procedimentos Operacionais Padrão"), 0);
    linhaCodigo(DBEdit11, QStringLiteral("DBEdit11"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"),
                SpeedButton5, QStringLiteral("SpeedButton5"), QStringLiteral("RAZAO_SOCIAL_EMPRESA"), nullptr, {}, {}, 1);
    ++linha;
    linhaCodigo(DBEdit12, QStringLiteral("DBEdit12"), QStringLiteral("CODIGO_RESPONSAVEL_MANUTENCAO"),
                QStringLiteral("Resp Manutenção 1"), b_responsavel, QStringLiteral("b_responsavel"),
                QStringLiteral("NOME_RESPONSAVEL_MANUTENCAO"), nullptr, {}, {}, 0);
    linhaCodigo(DBEdit14, QStringLiteral("DBEdit14"), QStringLiteral("CODIGO_RESPONSAVEL2_MANUTENCAO"),
                QStringLiteral("Resp Manutenção 2"), b_responsavel2, QStringLiteral("b_responsavel2"),
                QStringLiteral("NOME_RESPONSAVEL2_MANUTENCAO"), nullptr, {}, {}, 1);
    ++linha;

    // The looked-up names take the width the window has.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(6, 1);

    rotulo(QStringLiteral("Tempo de Execução Padrão"), linha, 0);
    auto *tempo = new QHBoxLayout;
    TDBEdit *horas = descricao(QStringLiteral("HR_EXECUCAO_PADRAO"));
    horas->setMinimumWidth(60);
    horas->setMaximumWidth(80);
    tempo->addWidget(horas);
    tempo->addWidget(new QLabel(QStringLiteral("Hr"), area));
    grid->addLayout(tempo, linha, 1);

    DBRadioGroup1 = new TDBRadioGroup(area, QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->setTitle(QStringLiteral(" Serviço "));
    DBRadioGroup1->setItems({QStringLiteral("Interno"), QStringLiteral("Externo")});
    DBRadioGroup1->setValues({QStringLiteral("I"), QStringLiteral("E")});
    DBRadioGroup2 = new TDBRadioGroup(area, QStringLiteral("DBRadioGroup2"));
    DBRadioGroup2->setTitle(QStringLiteral(" Tipo "));
    DBRadioGroup2->setItems({QStringLiteral("Própria"), QStringLiteral("Terceiro")});
    DBRadioGroup2->setValues({QStringLiteral("P"), QStringLiteral("T")});
    DBRadioGroup3 = new TDBRadioGroup(area, QStringLiteral("DBRadioGroup3"));
    DBRadioGroup3->setTitle(QStringLiteral(" Ordem Serviço "));
    DBRadioGroup3->setItems({QStringLiteral("Normal"), QStringLiteral("Fixa")});
    DBRadioGroup3->setValues({QStringLiteral("N"), QStringLiteral("F")});
    DBCheckBox1 = new TDBCheckBox(area, QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Empréstimo"));
    DBCheckBox1->setValueChecked(QStringLiteral("1"));
    DBCheckBox1->setValueUnchecked(QStringLiteral("0"));
    auto *radios = new QHBoxLayout;
    radios->addWidget(DBRadioGroup2);
    radios->addWidget(DBRadioGroup1);
    radios->addWidget(DBRadioGroup3);
    radios->addWidget(DBCheckBox1);
    grid->addLayout(radios, linha, 4, 1, 3);

    // Register windows (maintenance types, risks, priorities, safety equipment, actions,
    // standard procedures): each button opens its register's list and releases it when it
    // closes. The order's row is left as it is; a new code is typed or searched.
    using CriaCadastro = TF_EntryGrid2 *(*)(QWidget *);
    // Each entry pairs a button with a function that creates its register window. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointer type above.
    const QList<QPair<QToolButton *, CriaCadastro>> cadastros = {
        {SpeedButton4, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Tipo_Manutencao(p); }},
        {SpeedButton3, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Risco_Servico(p); }},
        {SpeedButton6, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Prioridade_Servico(p); }},
        {SpeedButton8, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Seguranca(p); }},
        {SpeedButton10, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Providencia(p); }},
        {SpeedButton1, [](QWidget *p) -> TF_EntryGrid2 * { return new TF_Procedimento_Padrao(p); }},
    };
    for (const auto &[b, cria] : cadastros)
        Guard::connect(b, &QToolButton::clicked, this, [this, cria = cria](bool) {
            // The unique_ptr destroys the register window as soon as ShowModal returns or throws.
            // The window is also a Qt child of this one; deleting a child removes it from its
            // parent, so it is not deleted a second time.
            std::unique_ptr<TF_EntryGrid2> cadastro(cria(this));
            cadastro->ShowModal();
        });

    // Exit lookups.
    const QList<QPair<TDBEdit *, void (TF_Ordem_Servico_Detalhe::*)()>> saidas = {
        {DBEdit3, &TF_Ordem_Servico_Detalhe::DBEdit3Exit},   {DBEdit4, &TF_Ordem_Servico_Detalhe::DBEdit4Exit},
        {DBEdit5, &TF_Ordem_Servico_Detalhe::DBEdit5Exit},   {DBEdit6, &TF_Ordem_Servico_Detalhe::DBEdit6Exit},
        {DBEdit7, &TF_Ordem_Servico_Detalhe::DBEdit7Exit},   {DBEdit8, &TF_Ordem_Servico_Detalhe::DBEdit8Exit},
        {DBEdit9, &TF_Ordem_Servico_Detalhe::DBEdit9Exit},   {DBEdit10, &TF_Ordem_Servico_Detalhe::DBEdit10Exit},
        {DBEdit11, &TF_Ordem_Servico_Detalhe::DBEdit11Exit}, {DBEdit12, &TF_Ordem_Servico_Detalhe::DBEdit12Exit},
        {DBEdit13, &TF_Ordem_Servico_Detalhe::DBEdit13Exit}, {DBEdit14, &TF_Ordem_Servico_Detalhe::DBEdit14Exit},
    };
    // The member pointer is copied into the handler, because the list it comes from is local and
    // is gone when the user leaves a field.
    for (const auto &[e, saida] : saidas)
        e->OnExit = [this, saida = saida](QWidget *) { (this->*saida)(); };

    // Search buttons: the dialog's statement for each field.
    auto funcionarios = [] {
        // The code must stay the second column of every search statement, since pesquisa asks the
        // dialog for result column 2. The word typed in the dialog fills :wordsearch. Employees in
        // SITUACAO '2' are left out, as in the name lookup on exit, so a chosen employee is one
        // whose name buscaNome can find.
        return QStringList{QStringLiteral("SELECT Nome \"Nome\", Codigo_Funcionario \"Código\""),
                           QStringLiteral("  FROM VEXOR_RH.FUNCIONARIO"),
                           QStringLiteral(" WHERE Nome like :wordsearch"), QStringLiteral("   AND SITUACAO <> '2'")};
    };
    auto cadastro = [](const QString &tabela, const QString &codigo) {
        return QStringList{QStringLiteral("SELECT Descricao \"Descrição\", %1 \"Código\"").arg(codigo),
                           QStringLiteral("  FROM ") + tabela, QStringLiteral(" WHERE Descricao like :wordsearch")};
    };
    // One search button: the field it fills, the statement of its dialog and the exit lookup to
    // run after a choice.
    struct Pesquisa {
        QToolButton *botao;
        TDBEdit *campo;
        QStringList sql;
        // True when the chosen code is to be stored as text, as for the equipment tag, the cost
        // object and the procedure; false passes the dialog's value on unchanged.
        bool texto;
        void (TF_Ordem_Servico_Detalhe::*saida)();
    };
    const QList<Pesquisa> pesquisas = {
        {btForne, DBEdit3, funcionarios(), false, &TF_Ordem_Servico_Detalhe::DBEdit3Exit},
        {btObjeto_Industria, DBEdit9,
         {QStringLiteral("SELECT Descricao \"Descrição\", Numero_TAG \"Número TAG\", Codigo_CTE \"Código CTE\""),
          QStringLiteral("  FROM VEXOR_MAN.OBJETO_INDUSTRIA"), QStringLiteral(" WHERE Descricao like :wordsearch"),
          QStringLiteral("   AND ESTADO = 'A'")},
         true, &TF_Ordem_Servico_Detalhe::DBEdit9Exit},
        {btObjeto_Custo, DBEdit10, cadastro(QStringLiteral("VEXOR_GER.OBJETO_CUSTO"), QStringLiteral("Codigo_Objeto_Custo")),
         true, &TF_Ordem_Servico_Detalhe::DBEdit10Exit},
        {btTipo_Manutencao, DBEdit5,
         cadastro(QStringLiteral("VEXOR_MAN.TIPO_MANUTENCAO_OS"), QStringLiteral("Codigo_Tipo_Manutencao")), false,
         &TF_Ordem_Servico_Detalhe::DBEdit5Exit},
        {btRisco, DBEdit4, cadastro(QStringLiteral("VEXOR_MAN.RISCO_SERVICO_OS"), QStringLiteral("Codigo_Risco")), false,
         &TF_Ordem_Servico_Detalhe::DBEdit4Exit},
        {btSeguranca, DBEdit7, cadastro(QStringLiteral("VEXOR_MAN.SEGURANCA_OS"), QStringLiteral("Codigo_Seguranca")),
         false, &TF_Ordem_Servico_Detalhe::DBEdit7Exit},
        {btProvidencia, DBEdit8,
         cadastro(QStringLiteral("VEXOR_MAN.PROVIDENCIA_OS"), QStringLiteral("Codigo_Providencia")), false,
         &TF_Ordem_Servico_Detalhe::DBEdit8Exit},
        {btPrioridade, DBEdit6,
         cadastro(QStringLiteral("VEXOR_MAN.PRIORIDADE_SERVICO_OS"), QStringLiteral("Codigo_Prioridade")), false,
         &TF_Ordem_Servico_Detalhe::DBEdit6Exit},
        {btProcedimento, DBEdit13,
         cadastro(QStringLiteral("VEXOR_MAN.PROCEDIMENTO_PADRAO"), QStringLiteral("Codigo_Procedimento_Padrao")), true,
         &TF_Ordem_Servico_Detalhe::DBEdit13Exit},
        {SpeedButton5, DBEdit11,
         {QStringLiteral("SELECT Razao_Social \"Empresa\", Codigo_Empresa \"Código\""),
          QStringLiteral("  FROM VEXOR_FIS.EMPRESA"), QStringLiteral(" WHERE Razao_Social like :wordsearch "),
          QStringLiteral("   AND vexor.permissao_empresa(codigo_empresa) = 1 ")},
         false, &TF_Ordem_Servico_Detalhe::DBEdit11Exit},
        {b_responsavel, DBEdit12, funcionarios(), false, &TF_Ordem_Servico_Detalhe::DBEdit12Exit},
        {b_responsavel2, DBEdit14, funcionarios(), false, &TF_Ordem_Servico_Detalhe::DBEdit14Exit},
    };
    // Each handler keeps its own copy of the entry, statement included, because the list no longer
    // exists when a click arrives.
    for (const Pesquisa &p : pesquisas)
        Guard::connect(p.botao, &QToolButton::clicked, this,
                       [this, p](bool) { pesquisa(p.campo, p.sql, p.texto, p.saida); });

    DBRadioGroup1->OnChange = [this](QWidget *) { DBRadioGroup1Change(); };
    DBRadioGroup2->OnChange = [this](QWidget *) { DBRadioGroup2Change(); };
    DBRadioGroup2->OnExit = [this](QWidget *) { DBRadioGroup2Exit(); };
}

// Creates the pages with their grids and detail queries, none of which is opened here: abreListas
// binds the order's key first. Statements, events and grids have to be in place by then, as the
// events prepare parameters and column formats.
void TF_Ordem_Servico_Detalhe::montaAbas(QWidget *area)
{
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(4, 0, 4, 4);
    PageControl1 = new QTabWidget(area);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // The page is assigned to the member passed by reference before the layout is returned. In the
    // calls below, grade(TabSheet1, ...) reads that member inside the argument of addWidget; C++17
    // evaluates the call on the left first, so the page exists by then. Under older language rules
    // that order is not guaranteed.
    auto aba = [this](QWidget *&pagina, const QString &nome, const QString &titulo) {
        pagina = new QWidget(PageControl1);
        pagina->setObjectName(nome);
        PageControl1->addTab(pagina, titulo);
        auto *l = new QVBoxLayout(pagina);
        l->setContentsMargins(2, 2, 2, 2);
        return l;
    };

    // Bulletin hours.
    Q_Item_Ordem_Servico = consulta(this, QStringLiteral("Q_Item_Ordem_Servico"), {
        QStringLiteral("SELECT IBS.SEQUENCIAL_ORDEM_SERVICO,"),
        QStringLiteral("       BS.NUMERO_BOLETIM_SERVICO,"),
        QStringLiteral("       BS.DATA_MOVIMENTO,"),
        QStringLiteral("       F.CODIGO_FUNCIONARIO,"),
        QStringLiteral("       F.NOME NOME_FUNCIONARIO,"),
        QStringLiteral("       S.CODIGO_SERVICO,"),
        QStringLiteral("       S.DESCRICAO SERVICO,"),
        QStringLiteral("       ROUND(TRUNC(SUM(IBS.HS_NORMAIS) / 60) + ((SUM(IBS.HS_NORMAIS) / 60 - TRUNC(SUM(IBS.HS_NORMAIS) / 60)) * 60 / 100), 2) HS_NORMAIS,"),
        QStringLiteral("       ROUND(TRUNC(SUM(IBS.HS_EXTRAS) / 60) + ((SUM(IBS.HS_EXTRAS) / 60 - TRUNC(SUM(IBS.HS_EXTRAS) / 60)) * 60 / 100), 2) HS_EXTRAS,"),
        QStringLiteral("       ROUND(TRUNC(SUM(IBS.HS_NORMAIS + IBS.HS_EXTRAS) / 60) + ((SUM(IBS.HS_NORMAIS + IBS.HS_EXTRAS) / 60 - TRUNC(SUM(IBS.HS_NORMAIS + IBS.HS_EXTRAS) / 60)) * 60 / 100), 2) HS_TRABALHADAS"),
        QStringLiteral("  FROM VEXOR_MAN.ITEM_BOLETIM_SERVICO IBS"),
        QStringLiteral("  JOIN VEXOR_MAN.BOLETIM_SERVICO BS ON IBS.SEQUENCIAL_BOLETIM_SERVICO = BS.SEQUENCIAL_BOLETIM_SERVICO"),
        QStringLiteral("  JOIN VEXOR_MAN.SERVICO S ON IBS.SEQUENCIAL_SERVICO = S.SEQUENCIAL_SERVICO"),
        QStringLiteral("  LEFT JOIN VEXOR_RH.FUNCIONARIO F ON BS.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO"),
        QStringLiteral(" WHERE IBS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" GROUP BY IBS.SEQUENCIAL_ORDEM_SERVICO, BS.NUMERO_BOLETIM_SERVICO, BS.DATA_MOVIMENTO,"),
        QStringLiteral("          S.CODIGO_SERVICO, S.DESCRICAO, F.CODIGO_FUNCIONARIO, F.NOME"),
    });
    // The three hour columns carry minutes in their decimals, so their field text goes through
    // HorasGetText. The grid columns get the same conversion further down, which keeps both ways
    // of showing a value alike.
    Q_Item_Ordem_Servico->afterOpen = [](Query &q) {
        // Q_Item_Ordem_ServicoAfterOpen: the hour columns as hours and minutes.
        for (const QString &nome : {QStringLiteral("HS_TRABALHADAS"), QStringLiteral("HS_NORMAIS"), QStringLiteral("HS_EXTRAS")})
            q.fieldByName(nome).onGetText = [](const Field &f, bool) {
                // With no rows there is no current value to format, so an empty text is returned
                // before the value is read.
                return f.dataSet()->isEmpty() ? QString() : HorasGetText(f.value());
            };
    };
    aba(TabSheet1, QStringLiteral("TabSheet1"), QStringLiteral(" Boletim Serviço "))
        ->addWidget(DBGrid1 = grade(TabSheet1, QStringLiteral("DBGrid1"), Q_Item_Ordem_Servico,
                                    {{QStringLiteral("NUMERO_BOLETIM_SERVICO"), QStringLiteral("Boletim Serviço")},
                                     {QStringLiteral("DATA_MOVIMENTO"), QStringLiteral("Data")},
                                     {QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("Funcionário")},
                                     {QStringLiteral("NOME_FUNCIONARIO"), QStringLiteral("Nome")},
                                     {QStringLiteral("HS_TRABALHADAS"), QStringLiteral("Hs Trabalhadas")},
                                     {QStringLiteral("HS_NORMAIS"), QStringLiteral("Hs Normais")},
                                     {QStringLiteral("HS_EXTRAS"), QStringLiteral("Hs Extras")},
                                     {QStringLiteral("CODIGO_SERVICO"), QStringLiteral("Serviço")},
                                     {QStringLiteral("SERVICO"), QStringLiteral("Descrição Serviço")}}));
    for (const QString &nome : {QStringLiteral("HS_TRABALHADAS"), QStringLiteral("HS_NORMAIS"), QStringLiteral("HS_EXTRAS")}) {
        GridColumn &c = DBGrid1->column(DBGrid1->columnOfField(nome));
        c.getText = [](const Value &v) { return HorasGetText(v); };
    }
    DBGrid1->applyColumns();

    // Contractor services.
    Q_Servico_Terceiro = consulta(this, QStringLiteral("Q_Servico_Terceiro"), {
        QStringLiteral("SELECT ST.*, OI.NUMERO_TAG, OI.DESCRICAO, F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL"),
        QStringLiteral("  FROM VEXOR_MAN.SERVICO_TERCEIROS ST"),
        QStringLiteral("  JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON ST.SEQUENCIAL_OBJETO_INDUSTRIA = OI.SEQUENCIAL_OBJETO_INDUSTRIA"),
        QStringLiteral("  JOIN VEXOR_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = ST.SEQUENCIAL_FORNECEDOR"),
        QStringLiteral(" WHERE ST.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY ST.SEQUENCIAL_SERVICO_TERCEIROS"),
    });
    {
        auto *l = aba(TabSheet2, QStringLiteral("TabSheet2"), QStringLiteral("Serviço Terceiros"));
        auto *botoes = new QHBoxLayout;
        adiciona = botao(TabSheet2, QStringLiteral("adiciona"), QStringLiteral("&Adiciona"));
        modifica = botao(TabSheet2, QStringLiteral("modifica"), QStringLiteral("&Modifica"));
        exclui = botao(TabSheet2, QStringLiteral("exclui"), QStringLiteral("&Exclui"));
        for (QToolButton *b : {adiciona, modifica, exclui})
            botoes->addWidget(b);
        botoes->addStretch();
        l->addLayout(botoes);
        l->addWidget(DBGrid2 = grade(TabSheet2, QStringLiteral("DBGrid2"), Q_Servico_Terceiro,
                                     {{QStringLiteral("NUMERO_TAG"), QStringLiteral("Equipamento")},
                                      {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                                      {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Fornecedor")},
                                      {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
                                      {QStringLiteral("DATA"), QStringLiteral("Data")},
                                      {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento")},
                                      {QStringLiteral("VALOR"), QStringLiteral("Valor")}}));
        // Each service is stored by its own window, which also gives the query its statements and events.
        UPD_Servico_Terceiro = new UpdateSQL(this);
        UPD_Servico_Terceiro->setObjectName(QStringLiteral("UPD_Servico_Terceiro"));
        F_Servico_Terceiro = new TF_Servico_Terceiro(this);
        F_Servico_Terceiro->LigaServicos(Q_Servico_Terceiro, UPD_Servico_Terceiro);
        AnexaPopupMenu2(DBGrid2);
        Guard::connect(adiciona, &QToolButton::clicked, this, [this](bool) { adicionaClick(); });
        Guard::connect(modifica, &QToolButton::clicked, this, [this](bool) { modificaClick(); });
        Guard::connect(exclui, &QToolButton::clicked, this, [this](bool) { excluiClick(); });
        Guard::connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { modificaClick(); });
        // The labour grid shares the menu: its keys act on contractor services only from their tab.
        auto naAba = [this](void (TF_Ordem_Servico_Detalhe::*acao)()) {
            return [this, acao](bool) {
                if (PageControl1->currentWidget() == TabSheet2)
                    (this->*acao)();
            };
        };
        Guard::connect(Adiciona1, &QAction::triggered, this, naAba(&TF_Ordem_Servico_Detalhe::adicionaClick));
        Guard::connect(Modifica1, &QAction::triggered, this, naAba(&TF_Ordem_Servico_Detalhe::modificaClick));
        Guard::connect(Exclui1, &QAction::triggered, this, naAba(&TF_Ordem_Servico_Detalhe::excluiClick));
    }

    // The order's own observations.
    {
        auto *l = aba(TabSheet3, QStringLiteral("TabSheet3"), QStringLiteral("Observações O.S."));
        DBMemo1 = new TDBMemo(TabSheet3, QStringLiteral("DBMemo1"));
        DBMemo1->setMaxLength(2000);
        l->addWidget(DBMemo1);
    }

    // Observations of the bulletins.
    Q_Observacao = consulta(this, QStringLiteral("Q_Observacao"), {
        QStringLiteral("SELECT BS.NUMERO_BOLETIM_SERVICO, IBS.OBSERVACAO"),
        QStringLiteral("  FROM VEXOR_MAN.ITEM_BOLETIM_SERVICO IBS"),
        QStringLiteral("  JOIN VEXOR_MAN.BOLETIM_SERVICO BS ON IBS.SEQUENCIAL_BOLETIM_SERVICO = BS.SEQUENCIAL_BOLETIM_SERVICO"),
        QStringLiteral(" WHERE IBS.SEQUENCIAL_ORDEM_SERVICO = :ORDEM_SERVICO"),
    });
    // A bulletin item without an observation still gives a row here, because the statement filters
    // on the order alone.
    aba(TabSheet4, QStringLiteral("TabSheet4"), QStringLiteral("Observações B.I.S."))
        ->addWidget(DBGrid3 = grade(TabSheet4, QStringLiteral("DBGrid3"), Q_Observacao,
                                    {{QStringLiteral("NUMERO_BOLETIM_SERVICO"), QStringLiteral("BIS")},
                                     {QStringLiteral("OBSERVACAO"), QStringLiteral("Observações")}}));

    // Verification items of preventive orders.
    Q_Verificacao = consulta(this, QStringLiteral("Q_Verificacao"), {
        QStringLiteral("SELECT BIS.NUMERO_BOLETIM_SERVICO, VERIFICACAO.SEQUENCIAL_VERIFICACAO,"),
        QStringLiteral("       VERIFICACAO.VERIFICADO, VERIFICACAO.VALOR"),
        QStringLiteral("  FROM VEXOR_MAN.VERIFICACAO_BIS VERIFICACAO,"),
        QStringLiteral("       VEXOR_MAN.ITEM_BOLETIM_SERVICO ITEM,"),
        QStringLiteral("       VEXOR_MAN.BOLETIM_SERVICO BIS"),
        QStringLiteral(" WHERE VERIFICACAO.SEQUENCIAL_ITEM_BOLETIM_SERVIC = ITEM.SEQUENCIAL_ITEM_BOLETIM_SERVIC"),
        QStringLiteral("   AND BIS.SEQUENCIAL_BOLETIM_SERVICO = ITEM.SEQUENCIAL_BOLETIM_SERVICO"),
        QStringLiteral("   AND (VERIFICADO = 'S' OR VALOR IS NOT NULL)"),
        QStringLiteral("   AND ITEM.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY BIS.NUMERO_BOLETIM_SERVICO, VERIFICACAO.SEQUENCIAL_VERIFICACAO"),
    });
    aba(TabSheet5, QStringLiteral("TabSheet5"), QStringLiteral("Itens Verificação"))
        ->addWidget(DBGrid4 = grade(TabSheet5, QStringLiteral("DBGrid4"), Q_Verificacao,
                                    {{QStringLiteral("NUMERO_BOLETIM_SERVICO"), QStringLiteral("B.I.S.")},
                                     {QStringLiteral("SEQUENCIAL_VERIFICACAO"), QStringLiteral("Código")},
                                     {QStringLiteral("VERIFICADO"), QStringLiteral("Verificado")},
                                     {QStringLiteral("VALOR"), QStringLiteral("Valor")}}));

    // Requisitions, and returns as negative quantities.
    Q_ItemRequisicao = consulta(this, QStringLiteral("Q_ItemRequisicao"), {
        QStringLiteral("SELECT i.codigo_material, m.Nome, r.solicitante,"),
        QStringLiteral("       NVL(i.quantidade_retirada, i.quantidade_requisitada) quantidade,"),
        QStringLiteral("       nvl(i.codigo_unidade_digitada_ret, i.codigo_unidade_digitada) codigo_unidade"),
        QStringLiteral("  FROM vexor_mat.material m, vexor_mat.item_requisicao i, vexor_mat.requisicao r"),
        QStringLiteral(" WHERE i.codigo_material = m.codigo_material"),
        QStringLiteral("   AND r.ano_requisicao = i.ano_requisicao"),
        QStringLiteral("   AND r.numero_requisicao = i.numero_requisicao"),
        QStringLiteral("   AND r.sequencial_ordem_servico = :sequencial_ordem_servico"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT i.codigo_material, m.Nome, r.usuario_criacao solicitante,"),
        QStringLiteral("       -NVL(i.quantidade_devolvida, i.quantidade_digitada) quantidade,"),
        QStringLiteral("       nvl(i.codigo_unidade_devolvida, i.codigo_unidade_digitada) codigo_unidade"),
        QStringLiteral("  FROM vexor_mat.material m, vexor_mat.item_devolucao i, vexor_mat.devolucao r"),
        QStringLiteral(" WHERE i.codigo_material = m.codigo_material"),
        QStringLiteral("   AND r.ano_devolucao = i.ano_devolucao"),
        QStringLiteral("   AND r.numero_devolucao = i.numero_devolucao"),
        QStringLiteral("   AND r.sequencial_ordem_servico = :sequencial_ordem_servico"),
    });
    // Requisitions and returns come together by UNION ALL, which keeps identical lines; a plain
    // UNION would merge two equal withdrawals into one. Returns are negated, so 5 withdrawn and 2
    // given back show as 5 and -2 and add up to 3. The quantity actually withdrawn is preferred,
    // and the requested one stands in while it is null.
    aba(TabSheet6, QStringLiteral("TabSheet6"), QStringLiteral("Itens Requisição / Retorno"))
        ->addWidget(DBGrid5 = grade(TabSheet6, QStringLiteral("DBGrid5"), Q_ItemRequisicao,
                                    {{QStringLiteral("codigo_material"), QStringLiteral("Código")},
                                     {QStringLiteral("Nome"), QStringLiteral("Material")},
                                     {QStringLiteral("solicitante"), QStringLiteral("Solicitante")},
                                     {QStringLiteral("quantidade"), QStringLiteral("Quantidade")},
                                     {QStringLiteral("codigo_unidade"), QStringLiteral("Unidade")}}));

    // Material of purchase notes applied directly to the order.
    Q_AplicacaoDireta = consulta(this, QStringLiteral("Q_AplicacaoDireta"), {
        QStringLiteral("SELECT n.data_entrada, n.nota_entrada, f.codigo_fornecedor, f.razao_social,"),
        QStringLiteral("       i.codigo_material, m.Nome, sum(o.quantidade_os_manutencao) quantidade,"),
        QStringLiteral("       i.codigo_unidade_medida codigo_unidade, sum(i.valor_total) valor_total"),
        QStringLiteral("  FROM vexor_mat.material m, vexor_mat.nota_entrada n, vexor_mat.item_entrada i,"),
        QStringLiteral("       vexor_mat.fornecedor f, vexor_mat.objeto_custo_item_entrada o"),
        QStringLiteral(" WHERE o.codigo_material = m.codigo_material"),
        QStringLiteral("   AND i.codigo_almoxarifado = o.codigo_almoxarifado"),
        QStringLiteral("   AND i.codigo_material = o.codigo_material"),
        QStringLiteral("   AND i.sequencial_nota_entrada = n.sequencial_nota_entrada"),
        QStringLiteral("   AND f.codigo_fornecedor = n.codigo_fornecedor"),
        QStringLiteral("   AND n.sequencial_nota_entrada = o.sequencial_nota_entrada"),
        QStringLiteral("   AND o.num_os_manutencao_industrial = :sequencial_ordem_servico"),
        QStringLiteral(" GROUP BY n.data_entrada, n.nota_entrada, f.codigo_fornecedor, f.razao_social,"),
        QStringLiteral("          i.codigo_material, m.Nome, i.codigo_unidade_medida"),
        QStringLiteral(" ORDER BY n.data_entrada, n.nota_entrada"),
    });
    Q_AplicacaoDireta->afterOpen = [](Query &q) {
        q.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("###,###,##0.00");
    };
    aba(TabSheet7, QStringLiteral("TabSheet7"), QStringLiteral("Aplicação Direta"))
        ->addWidget(DBGrid6 = grade(TabSheet7, QStringLiteral("DBGrid6"), Q_AplicacaoDireta,
                                    {{QStringLiteral("data_entrada"), QStringLiteral("Data Entrada")},
                                     {QStringLiteral("nota_entrada"), QStringLiteral("Nota Entrada")},
                                     {QStringLiteral("codigo_fornecedor"), QStringLiteral("Fornecedor")},
                                     {QStringLiteral("razao_social"), QStringLiteral("Razão Social")},
                                     {QStringLiteral("codigo_material"), QStringLiteral("Código")},
                                     {QStringLiteral("Nome"), QStringLiteral("Material")},
                                     {QStringLiteral("quantidade"), QStringLiteral("Quantidade")},
                                     {QStringLiteral("codigo_unidade"), QStringLiteral("Unidade")},
                                     {QStringLiteral("valor_total"), QStringLiteral("Valor")}}));

    // Labour, edited in place and written row by row.
    Q_MaoObra = consulta(this, QStringLiteral("Q_MaoObra"), {
        QStringLiteral("SELECT MO.ID_ORDEM_SERV_MAO_OBRA, MO.SEQUENCIAL_ORDEM_SERVICO, MO.MAO_DE_OBRA, MO.TEMPO_ESTIMADO"),
        QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERV_MAO_OBRA MO"),
        QStringLiteral("  JOIN VEXOR_MAN.ORDEM_SERVICO OS ON OS.SEQUENCIAL_ORDEM_SERVICO = MO.SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" WHERE MO.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY MO.ID_ORDEM_SERV_MAO_OBRA"),
    });
    UPD_MaoObra = new UpdateSQL(this);
    UPD_MaoObra->setObjectName(QStringLiteral("UPD_MaoObra"));
    UPD_MaoObra->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.ORDEM_SERV_MAO_OBRA"),
        QStringLiteral("  (ID_ORDEM_SERV_MAO_OBRA, SEQUENCIAL_ORDEM_SERVICO, MAO_DE_OBRA, TEMPO_ESTIMADO)"),
        QStringLiteral("VALUES (:ID_ORDEM_SERV_MAO_OBRA, :SEQUENCIAL_ORDEM_SERVICO, :MAO_DE_OBRA, :TEMPO_ESTIMADO)"),
    };
    // An edit changes the name and the time only. The row is found by the key as read and can't
    // move to another order.
    UPD_MaoObra->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.ORDEM_SERV_MAO_OBRA"),
        QStringLiteral("   SET MAO_DE_OBRA = :MAO_DE_OBRA, TEMPO_ESTIMADO = :TEMPO_ESTIMADO"),
        QStringLiteral(" WHERE ID_ORDEM_SERV_MAO_OBRA = :OLD_ID_ORDEM_SERV_MAO_OBRA"),
    };
    UPD_MaoObra->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.ORDEM_SERV_MAO_OBRA"),
        QStringLiteral(" WHERE ID_ORDEM_SERV_MAO_OBRA = :OLD_ID_ORDEM_SERV_MAO_OBRA"),
    };
    Q_MaoObra->setUpdateObject(UPD_MaoObra);
    // Typing in the grid does not open a row for editing by itself. A change starts through the
    // add and modify buttons, which first make sure that the order is stored.
    DataLink::setAutoEdit(Q_MaoObra, false);
    // Binding the key here means that any opening of this query follows the current order, so
    // abreListas can simply close and open it.
    Q_MaoObra->beforeOpen = [this](Query &q) {
        q.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem());
    };
    // Gives a new row its own key, the key of the current order and a time of 00:00. The order
    // must already be in the database, because the row is written as soon as it is posted;
    // b_adicionaClick sees to that before it appends.
    Q_MaoObra->afterInsert = [this](Query &q) {
        // Q_MaoObraAfterInsert
        q.fieldByName(QStringLiteral("ID_ORDEM_SERV_MAO_OBRA"))
            .setValue(qlonglong(ProximoSequencial(QStringLiteral("vexor_man.sq_ordem_serv_mao_obra"))));
        q.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem());
        // Only the time of day matters; the date is a carrier for it. 00:00 stands for "not filled
        // in": the check before posting refuses it, and maoObraDigitada takes it as untouched.
        q.fieldByName(QStringLiteral("TEMPO_ESTIMADO")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    };
    // Checks the name, then the time, then for a repeated name within the order. An exception
    // stops the post, so afterPost does not run and nothing reaches the database.
    Q_MaoObra->beforePost = [this](Query &q) {
        // Q_MaoObraBeforePost
        const Field &nome = q.fieldByName(QStringLiteral("MAO_DE_OBRA"));
        if (nome.asString().trimmed().isEmpty()) {
            // The focus is moved before the message, because recusa throws and no line after it
            // would run. The row stays open with what was typed.
            grdMaoObra->setFocus();
            recusa(this, Dialogs::Kind::Error, QStringLiteral("Mão de obra não foi informada!"));
        }
        const Field &tempo = q.fieldByName(QStringLiteral("TEMPO_ESTIMADO"));
        if (tempo.isNull() || tempo.asDateTime().time() == QTime(0, 0)) {
            grdMaoObra->setFocus();
            recusa(this, Dialogs::Kind::Error, QStringLiteral("Tempo estimado não foi informada!"));
        }
        // The search runs for a new row or a changed name. For a row whose time alone was edited,
        // its own stored record would match and the post would be refused as a duplicate.
        if (nome.value().toString() != nome.oldValue().toString() || q.state() == DataSetState::Insert) {
            Query existe;
            existe.setSql({QStringLiteral("SELECT 1 FROM VEXOR_MAN.ORDEM_SERV_MAO_OBRA MO"),
                           QStringLiteral(" WHERE MO.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
                           QStringLiteral("   AND MO.MAO_DE_OBRA = :MAO_DE_OBRA")});
            existe.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"))
                .setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value());
            existe.paramByName(QStringLiteral("MAO_DE_OBRA")).setAsString(nome.asString());
            existe.open();
            if (!existe.isEmpty()) {
                // The message is put together before q.cancel(), because the name field no longer
                // holds the typed text once the row is dropped.
                const QString texto = QStringLiteral("Mão de obra ") + nome.asString() + QStringLiteral(" já existe!");
                Dialogs::error(this, texto);
                // Unlike the two refusals above, a repeated name discards the row. The grid leaves
                // editing too, so it does not stay open on a row that no longer exists, and Abort
                // then ends the post.
                q.cancel();
                grdMaoObra->setEditing(false);
                throw Abort();
            }
        }
    };
    // Posting and deleting both lead to gravaMaoObra, so a labour change is stored without waiting
    // for the order to be saved.
    Q_MaoObra->afterPost = [this](Query &) { gravaMaoObra(); };
    Q_MaoObra->afterDelete = [this](Query &) { gravaMaoObra(); };
    // Offers the labour names already used on any order, once each thanks to the GROUP BY.
    // CarregaMaoObra opens it and puts the names into the combo of the grid.
    Q_DescMaoObra = consulta(this, QStringLiteral("Q_DescMaoObra"), {
        QStringLiteral("SELECT MAX(MO.ID_ORDEM_SERV_MAO_OBRA) ID_ORDEM_SERV_MAO_OBRA, MO.MAO_DE_OBRA"),
        QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERV_MAO_OBRA MO"),
        QStringLiteral(" GROUP BY MO.MAO_DE_OBRA"),
    });
    {
        auto *l = aba(TabSheet8, QStringLiteral("TabSheet8"), QStringLiteral("Mão de Obra"));
        auto *botoes = new QHBoxLayout;
        b_adiciona = botao(TabSheet8, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona"));
        b_modifica = botao(TabSheet8, QStringLiteral("b_modifica"), QStringLiteral("&Modifica"));
        b_exclui = botao(TabSheet8, QStringLiteral("b_exclui"), QStringLiteral("&Exclui"));
        for (QToolButton *b : {b_adiciona, b_modifica, b_exclui})
            botoes->addWidget(b);
        botoes->addStretch();
        l->addLayout(botoes);
        grdMaoObra = new TDBGrid(TabSheet8, QStringLiteral("grdMaoObra"));
        grdMaoObra->setQuery(Q_MaoObra);
        // The key column is in the grid but hidden, so the user sees the name and the time alone.
        GridColumn chave;
        chave.fieldName = QStringLiteral("ID_ORDEM_SERV_MAO_OBRA");
        chave.visible = false;
        grdMaoObra->addColumn(chave);
        GridColumn nome;
        nome.fieldName = QStringLiteral("MAO_DE_OBRA");
        nome.caption = QStringLiteral("Mão de Obra");
        nome.editor = GridColumn::Editor::Combo;
        nome.upperCase = true;
        nome.width = 300;
        grdMaoObra->addColumn(nome);
        GridColumn tempo;
        tempo.fieldName = QStringLiteral("TEMPO_ESTIMADO");
        tempo.caption = QStringLiteral("Tempo Estimado");
        tempo.editor = GridColumn::Editor::Time;
        tempo.getText = [](const Value &v) { return HorasMinutos(v); };
        grdMaoObra->addColumn(tempo);
        // The total of the times of day, as hours and minutes (24 hours and more shown as such).
        grdMaoObra->addFooterSummary({QStringLiteral("TEMPO_ESTIMADO"), SummaryKind::Count, {}, [this](const Value &) {
                                          // The count the grid passes in is ignored and the text
                                          // is worked out from the rows. Times of 20:00 and 05:30
                                          // give 1200 + 330 = 1530 minutes, shown as "25:30". A
                                          // closed or empty list shows nothing instead of "00:00".
                                          if (!Q_MaoObra->active() || Q_MaoObra->isEmpty())
                                              return QString();
                                          int minutos = 0;
                                          // The column index is looked up once, and the rows are
                                          // then read by index, so the sum doesn't step the query
                                          // through its records.
                                          const int c = Q_MaoObra->fieldByName(QStringLiteral("TEMPO_ESTIMADO")).index();
                                          for (int r = 0; r < Q_MaoObra->recordCount(); ++r)
                                              minutos += minutosDoDia(Q_MaoObra->cell(r, c));
                                          return HorasMinutos(minutos);
                                      }});
        l->addWidget(grdMaoObra);
        AnexaPopupMenu2(grdMaoObra);
    }
    Guard::connect(b_adiciona, &QToolButton::clicked, this, [this](bool) { b_adicionaClick(); });
    Guard::connect(b_modifica, &QToolButton::clicked, this, [this](bool) { b_modificaClick(); });
    Guard::connect(b_exclui, &QToolButton::clicked, this, [this](bool) { b_excluiClick(); });
    Guard::connect(grdMaoObra, &TDBGrid::exited, this, [this] { grdMaoObraExit(); });
    // Connected after the pages exist: QTabWidget signals a change when its first page is added,
    // and the handler would otherwise run while the tabs are still being built.
    Guard::connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });

    // The request and observation texts as stored: the list window reads them shortened.
    Q_Texto_Ordem_Servico = consulta(this, QStringLiteral("Q_Texto_Ordem_Servico"), {
        QStringLiteral("SELECT OS.DESCRICAO_ORDEM_SERVICO, OS.OBSERVACAO"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.ORDEM_SERVICO OS ON OS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
    });
    // The query behind these two controls starts from DUAL with a LEFT JOIN, so it gives one row
    // even for a new order that isn't in the table yet; both texts are then null but can be
    // edited. FormShow leaves controls bound to this query alone, or they would fall back to the
    // shortened texts of MainTable.
    DBEdit2->setDataSource(Q_Texto_Ordem_Servico, QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
    DBMemo1->setDataSource(Q_Texto_Ordem_Servico, QStringLiteral("OBSERVACAO"));
}

// ------------------------------------------------------------------ showing

void TF_Ordem_Servico_Detalhe::FormShow()
{
    // The header follows the list window's order query; the windows this one owns
    // (contractor services) keep their own queries.
    for (DBControl *c : m_cabecalho->findChildren<TDBEdit *>())
        if (c->dataSet() != Q_Texto_Ordem_Servico && c->dataSet() != MainTable)
            c->setDataSource(MainTable, c->dataField());
    // These controls were created without a field name, so it is chosen here by comparing
    // pointers; the last branch stands for DBCheckBox1. A control added to the list needs its own
    // branch before that one, or it would be bound to EMPRESTIMO. Controls already on MainTable
    // are left as they are when the window is shown again.
    for (DBControl *c : std::initializer_list<DBControl *>{wwDBDateTimePicker1, wwDBDateTimePicker2, DBRadioGroup1,
                                                           DBRadioGroup2, DBRadioGroup3, DBCheckBox1})
        if (c->dataSet() != MainTable)
            c->setDataSource(MainTable, c == wwDBDateTimePicker1   ? QStringLiteral("DATA_ABERTURA")
                                        : c == wwDBDateTimePicker2 ? QStringLiteral("DATA_ENCERRAMENTO")
                                        : c == DBRadioGroup1       ? QStringLiteral("INTERNO_EXTERNO")
                                        : c == DBRadioGroup2       ? QStringLiteral("PROPRIA_TERCEIRO")
                                        : c == DBRadioGroup3       ? QStringLiteral("NORMAL_FIXA")
                                                                   : QStringLiteral("EMPRESTIMO"));
    // The remaining steps run in this order on purpose: the binding comes first, then the base
    // class, and then the two loads, which read the key and the edit state of MainTable as the
    // base FormShow leaves them.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    carregaTextos();
    abreListas();
}

// Loads the whole request and observation texts of the current order and resets the record of what
// was changed. The change handlers are attached after the values have been read, and the edit
// state is taken over last from MainTable, so loading does not count as typing.
void TF_Ordem_Servico_Detalhe::carregaTextos()
{
    Query *q = Q_Texto_Ordem_Servico;
    // The marks belong to the order shown before. Left in place, they would make the next save
    // check and write texts of this order that nobody had touched.
    m_textoAlterado.clear();
    q->close();
    q->paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem());
    DBEdit2->setMaxLength(32767); // the whole stored text shows, however long
    q->open();
    // Keeps the texts exactly as read. verificaTextos later compares them with the database to
    // find out whether somebody else changed them in the meantime.
    m_textoLido.clear();
    for (const QString &nome : {QStringLiteral("DESCRICAO_ORDEM_SERVICO"), QStringLiteral("OBSERVACAO")})
        m_textoLido[nome] = q->fieldByName(nome).value();
    // The limit is 250 characters unless the stored text is already longer: 80 stored gives 250,
    // 400 stored gives 400. A fixed 250 could cut an older long text as soon as it was edited.
    const int guardado = q->fieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).asString().size();
    DBEdit2->setMaxLength(std::max(250, guardado));
    // The name is captured by copy, because the loop variable is gone when the field changes.
    for (const QString &nome : {QStringLiteral("DESCRICAO_ORDEM_SERVICO"), QStringLiteral("OBSERVACAO")})
        q->fieldByName(nome).onChange = [this, nome](Field &) { copiaTexto(nome); };
    if (MainTable && MainTable->isEditing())
        q->edit();
}

// Change handler of the two text fields. It marks the text as changed and copies it to the order's
// row, so the check for an empty request sees what was typed and the order counts as modified. The
// mark is what verificaTextos and OnCommit go by: a text changed some other way would be stored
// through the list's row alone.
void TF_Ordem_Servico_Detalhe::copiaTexto(const QString &nome)
{
    if (!editando())
        return;
    m_textoAlterado.insert(nome);
    MainTable->fieldByName(nome).setValue(Q_Texto_Ordem_Servico->fieldByName(nome).value());
}

// Gives null when there is no open order query. The detail queries can still be opened with it: in
// SQL a comparison with null is not true, so they return no rows.
Value TF_Ordem_Servico_Detalhe::chaveOrdem() const
{
    if (!MainTable || !MainTable->active())
        return {};
    return MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
}

// Guards the exit lookups and radio rules. Fields are also left while an order is just being
// viewed, and writing to the row then must be avoided.
bool TF_Ordem_Servico_Detalhe::editando() const
{
    return MainTable && MainTable->isEditing();
}

// Refreshes the tabs for the current order and sets which of them are visible. The key is read
// once at the start, so the lists opened through the helper belong to the same order.
void TF_Ordem_Servico_Detalhe::abreListas()
{
    const Value chave = chaveOrdem();
    // Closing first matters: a list left open from the previous order has to run again with the
    // new key.
    auto abre = [&](Query *q, const QString &parametro) {
        q->close();
        q->paramByName(parametro).setValue(chave);
        q->open();
    };
    abre(Q_Item_Ordem_Servico, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    abre(Q_Servico_Terceiro, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    // This statement names its parameter ORDEM_SERVICO, unlike the others, so the name is passed
    // in for each query.
    abre(Q_Observacao, QStringLiteral("ORDEM_SERVICO"));
    abre(Q_ItemRequisicao, QStringLiteral("sequencial_ordem_servico"));
    abre(Q_AplicacaoDireta, QStringLiteral("sequencial_ordem_servico"));
    Q_MaoObra->close();
    Q_MaoObra->open(); // its before-open handler binds the order
    grdMaoObra->setEditing(false);
    // The contractor tab follows the order's values however they change: typed, set
    // by a rule, cancelled, or another row.
    if (MainTable) {
        // This method runs each time the window is shown, and UniqueConnection keeps a repeated
        // connect from adding a second call. Qt supports it for pointers to member functions but
        // not for lambdas, so the slot has to stay a method.
        connect(MainTable, &Query::rowChanged, this, &TF_Ordem_Servico_Detalhe::visibilidadeTerceiros,
                Qt::UniqueConnection);
        connect(MainTable, &Query::currentChanged, this, &TF_Ordem_Servico_Detalhe::visibilidadeTerceiros,
                Qt::UniqueConnection);
    }
    visibilidadeTerceiros();
    // OS_Preventiva: only orders generated by a preventive plan have verification items.
    const bool preventiva = !valorUnico({QStringLiteral("SELECT SEQUENCIAL_PREVENTIVA_OS"),
                                         QStringLiteral("  FROM VEXOR_MAN.PREVENTIVA_OS"),
                                         QStringLiteral(" WHERE SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO")},
                                        QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), chave)
                                 .isNull();
    // The page is found by its widget and not by a fixed number, so reordering the tabs does not
    // break this. For an order without a preventive plan the query is closed, which also drops the
    // rows of the order shown before.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet5), preventiva);
    if (preventiva)
        abre(Q_Verificacao, QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"));
    else
        Q_Verificacao->close();
    // Starts each showing on the bulletin tab, so the window does not open on a page that may just
    // have been hidden.
    PageControl1->setCurrentWidget(TabSheet1);
}

void TF_Ordem_Servico_Detalhe::visibilidadeTerceiros()
{
    // Runs from the order query's signals too: it reads, and never throws.
    bool terceiros = false;
    // The row test comes before the fields are read, since the signals can arrive while the query
    // has no current record.
    if (MainTable && MainTable->active() && MainTable->currentRow() >= 0) {
        const Field *tipo = MainTable->findField(QStringLiteral("PROPRIA_TERCEIRO"));
        const Field *servico = MainTable->findField(QStringLiteral("INTERNO_EXTERNO"));
        // Both conditions are needed: third-party work (T) that is also external (E). T with I, or
        // P with either letter, hides the tab.
        terceiros = tipo && servico && tipo->asString() == QLatin1String("T") && servico->asString() == QLatin1String("E");
    }
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), terceiros);
}

// ------------------------------------------------------------------ saving

void TF_Ordem_Servico_Detalhe::Grava()
{
    // The labour row being typed is written with the order's save ("&Grava", "&Novo",
    // the closing question), not dropped when the tab lists are opened again.
    escreveCelulaMaoObra();
    // Posting the labour row can be refused by its own checks. That exception leaves Grava before
    // the order is touched. When it succeeds the row is already stored in a transaction of its
    // own, so a later failure of the order's save does not undo it.
    if (Q_MaoObra->isEditing())
        Q_MaoObra->post();
    ExecutaOnExit();
    // A memo still holding the focus writes its text too.
    DataLink::updateRecord(Q_Texto_Ordem_Servico);
    // The text query has to be updated first: its change handler copies the typed text into
    // MainTable, and the order's row is complete only after that.
    DataLink::updateRecord(MainTable);
    // One transaction: the whole texts are compared (and their row locked) before the
    // framework's save joins it and commits.
    RecordTransaction transacao(*MainTable->database());
    // If a text was changed in the database meanwhile, this throws before anything of the order is
    // written, and the transaction goes out of scope without its commit.
    verificaTextos();
    TRecordWindow::Grava();
    transacao.commit();
    // What was just written becomes the text to compare with next time. The window may stay open
    // after a save, as when a labour row is added to a new order, and a second save would
    // otherwise take this window's own change for somebody else's.
    for (const QString &nome : std::as_const(m_textoAlterado))
        m_textoLido[nome] = Q_Texto_Ordem_Servico->fieldByName(nome).value();
    // Cleared after the loop that reads it, and only once the commit went through. If the save
    // fails the marks remain, so the next attempt checks and writes the same texts again.
    m_textoAlterado.clear();
}

void TF_Ordem_Servico_Detalhe::verificaTextos()
{
    // The list reads the texts shortened, so its own check cannot see a change past
    // that length: the texts this window is about to write must still be the ones it showed.
    if (m_textoAlterado.isEmpty() || !MainTable || MainTable->state() == DataSetState::Insert)
        return;
    // A new order returned above, as it has no stored row to compare. Only the texts about to be
    // written are listed, so another user's change to the other text does not stop this save.
    QList<QPair<QString, Value>> lidos;
    for (const QString &nome : std::as_const(m_textoAlterado))
        lidos.append({nome, m_textoLido.value(nome)});
    checkStoredRow(*MainTable->database(), TabelaOrdem, {{QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), chaveOrdem()}},
                   lidos);
}

void TF_Ordem_Servico_Detalhe::B_GravaClick()
{
    TF_DetailGrid2::B_GravaClick();
}

void TF_Ordem_Servico_Detalhe::escreveCelulaMaoObra()
{
    // A cell still open in the labour grid writes what was typed into its row.
    QWidget *foco = QApplication::focusWidget();
    // While a cell is being edited the focus is usually on an editor inside the grid and not on
    // the grid itself, hence the ancestor test as well.
    if (foco && (foco == grdMaoObra || grdMaoObra->isAncestorOf(foco)))
        FocusKeeper::leaveAndReturn(this);
}

// Tells whether the open labour row holds something the user would lose. An edited row is compared
// with what was read; a row that is not open has nothing to lose.
bool TF_Ordem_Servico_Detalhe::maoObraDigitada() const
{
    if (Q_MaoObra->state() == DataSetState::Edit)
        return RegistroAlterado(Q_MaoObra);
    if (Q_MaoObra->state() != DataSetState::Insert)
        return false;
    // A new row comes with its key, its order and a time of 00:00.
    const Field &tempo = Q_MaoObra->fieldByName(QStringLiteral("TEMPO_ESTIMADO"));
    // A new row counts as typed when it has a name or a time other than its starting 00:00. A row
    // with just 01:00 therefore still brings up the question on closing, while one that was added
    // and left alone does not.
    return !Q_MaoObra->fieldByName(QStringLiteral("MAO_DE_OBRA")).asString().trimmed().isEmpty()
           || (!tempo.isNull() && tempo.asDateTime().time() != QTime(0, 0));
}

// Settles the labour row before the base class asks about the order, because labour is stored
// apart from it. Returning false keeps the window open, and so does an exception from the post. An
// untouched new row is dropped without a question.
bool TF_Ordem_Servico_Detalhe::FormCloseQuery()
{
    escreveCelulaMaoObra();
    if (Q_MaoObra->isEditing()) {
        if (!maoObraDigitada()) {
            Q_MaoObra->cancel();
        } else {
            switch (Dialogs::instance().message(this, Dialogs::Kind::Confirmation,
                                                QStringLiteral("Mão de obra não gravada. Deseja gravar a mão de obra?"),
                                                Dialogs::Yes | Dialogs::No | Dialogs::Cancel)) {
            case Dialogs::Yes:
                Q_MaoObra->post(); // written at once; a refusal keeps the window open
                break;
            case Dialogs::No:
                Q_MaoObra->cancel();
                break;
            default:
                return false;
            }
        }
        // Reached when the row was posted or cancelled. Cancel returns earlier, so the grid then
        // stays in editing with the row as it was.
        grdMaoObra->setEditing(false);
    }
    return TF_DetailGrid2::FormCloseQuery();
}

// ------------------------------------------------------------------ lookups

void TF_Ordem_Servico_Detalhe::buscaCodigo(const QString &campoCodigo, const QString &tabela, const QString &chave,
                                           const QString &campoDescricao, const QString &campoSequencial)
{
    // Common lookup of the exit handlers: from the code in the order's row it fills the
    // description and, where the register has one, the key that the order stores. An unknown code
    // gives null for both, so the old description and key do not stay next to a code they don't
    // belong to.
    if (!editando())
        return;
    Query &q = *MainTable;
    const Field &codigo = q.fieldByName(campoCodigo);
    // Both start as null, so a blank code clears the description and the key without asking the
    // database.
    Value descricao, sequencial;
    if (!codigo.asString().trimmed().isEmpty()) {
        descricao = BuscaValor(tabela, QStringLiteral("Descricao"), chave, codigo.value());
        // An empty key name means that the order stores the code itself and has no separate key to
        // fill, as with the cost object.
        if (!campoSequencial.isEmpty())
            sequencial = BuscaValor(tabela, campoSequencial, chave, codigo.value());
    }
    q.fieldByName(campoDescricao).setValue(descricao);
    if (!campoSequencial.isEmpty())
        q.fieldByName(campoSequencial).setValue(sequencial);
}

// Sets the name for an employee code. A blank code, an unknown one or an employee in SITUACAO '2'
// leaves the name empty; the code in the row is not changed. The requester and both maintenance
// responsibles share it.
void TF_Ordem_Servico_Detalhe::buscaNome(const QString &campoCodigo, const QString &campoNome)
{
    if (!editando())
        return;
    const Field &codigo = MainTable->fieldByName(campoCodigo);
    MainTable->fieldByName(campoNome)
        .setValue(codigo.asString().trimmed().isEmpty()
                      ? Value()
                      : BuscaValor(QStringLiteral("VEXOR_RH.FUNCIONARIO"), QStringLiteral("Nome"),
                                   QStringLiteral("Codigo_Funcionario"), codigo.value(), QStringLiteral("SITUACAO <> '2'")));
}

void TF_Ordem_Servico_Detalhe::DBEdit3Exit()
{
    buscaNome(QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME_FUNCIONARIO"));
}

void TF_Ordem_Servico_Detalhe::DBEdit12Exit()
{
    buscaNome(QStringLiteral("CODIGO_RESPONSAVEL_MANUTENCAO"), QStringLiteral("NOME_RESPONSAVEL_MANUTENCAO"));
}

void TF_Ordem_Servico_Detalhe::DBEdit14Exit()
{
    buscaNome(QStringLiteral("CODIGO_RESPONSAVEL2_MANUTENCAO"), QStringLiteral("NOME_RESPONSAVEL2_MANUTENCAO"));
}

// The order's statements store SEQUENCIAL_RISCO and not the typed CODIGO_RISCO, so it is this
// lookup that carries a new code into the saved order. The maintenance type, priority, safety,
// provision and procedure exits work in the same way.
void TF_Ordem_Servico_Detalhe::DBEdit4Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_RISCO"), QStringLiteral("VEXOR_MAN.RISCO_SERVICO_OS"), QStringLiteral("Codigo_Risco"),
                QStringLiteral("DESCRICAO_RISCO"), QStringLiteral("SEQUENCIAL_RISCO"));
}

void TF_Ordem_Servico_Detalhe::DBEdit5Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_TIPO_MANUTENCAO"), QStringLiteral("VEXOR_MAN.TIPO_MANUTENCAO_OS"),
                QStringLiteral("Codigo_Tipo_Manutencao"), QStringLiteral("DESCRICAO_TIPO_MANUTENCAO"),
                QStringLiteral("SEQUENCIAL_TIPO_MANUTENCAO"));
}

void TF_Ordem_Servico_Detalhe::DBEdit6Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_PRIORIDADE"), QStringLiteral("VEXOR_MAN.PRIORIDADE_SERVICO_OS"),
                QStringLiteral("Codigo_Prioridade"), QStringLiteral("DESCRICAO_PRIORIDADE"),
                QStringLiteral("SEQUENCIAL_PRIORIDADE"));
}

void TF_Ordem_Servico_Detalhe::DBEdit7Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("VEXOR_MAN.SEGURANCA_OS"),
                QStringLiteral("Codigo_Seguranca"), QStringLiteral("DESCRICAO_SEGURANCA"),
                QStringLiteral("SEQUENCIAL_SEGURANCA"));
}

void TF_Ordem_Servico_Detalhe::DBEdit8Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_PROVIDENCIA"), QStringLiteral("VEXOR_MAN.PROVIDENCIA_OS"),
                QStringLiteral("Codigo_Providencia"), QStringLiteral("DESCRICAO_PROVIDENCIA"),
                QStringLiteral("SEQUENCIAL_PROVIDENCIA"));
}

// An unknown code clears the procedure's key, and Q_Ordem_ServicoBeforePost then refuses the save
// because that key is required while this window is visible.
void TF_Ordem_Servico_Detalhe::DBEdit13Exit()
{
    buscaCodigo(QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"), QStringLiteral("VEXOR_MAN.PROCEDIMENTO_PADRAO"),
                QStringLiteral("Codigo_Procedimento_Padrao"), QStringLiteral("DESCRICAO_PROCEDIMENTO_PADRAO"),
                QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO"));
}

void TF_Ordem_Servico_Detalhe::DBEdit10Exit()
{
    // The code itself is what the order stores.
    buscaCodigo(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("VEXOR_GER.OBJETO_CUSTO"),
                QStringLiteral("Codigo_Objeto_Custo"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"), {});
}

// The name is read under the same permission condition as the company search, so a code typed by
// hand shows a name only where the search would have offered that company.
void TF_Ordem_Servico_Detalhe::DBEdit11Exit()
{
    if (!editando())
        return;
    const Field &codigo = MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))
        .setValue(codigo.asString().trimmed().isEmpty()
                      ? Value()
                      : BuscaValor(QStringLiteral("VEXOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("CODIGO_EMPRESA"), codigo.value(),
                                   QStringLiteral("vexor.permissao_empresa(codigo_empresa) = 1")));
}

// Takes the code the equipment has for one register when the order has none yet. For the risk the
// statement becomes "SELECT r.CODIGO_RISCO FROM vexor_man.risco_servico_os r,
// vexor_man.Objeto_Industria o", joined by juncao. The field name serves both the order's row and
// the register's column, so they must be the same, and the alias can't be "o", which the equipment
// uses.
void TF_Ordem_Servico_Detalhe::padraoEquipamento(const QString &campoCodigo, const QString &alias,
                                                 const QString &tabela, const QString &juncao,
                                                 void (TF_Ordem_Servico_Detalhe::*saida)())
{
    Field &codigo = MainTable->fieldByName(campoCodigo);
    if (!vazioOuZero(codigo))
        return; // a code the user chose is never replaced by the equipment's
    // Equipment without a value for this register gives null. The exit lookup that follows then
    // clears the description and the key, or fills them when a code was found, just as if the user
    // had typed it.
    codigo.setValue(valorUnico({QStringLiteral("SELECT %1.%2 FROM %3 %1, vexor_man.Objeto_Industria o").arg(alias, campoCodigo, tabela),
                                QStringLiteral(" WHERE o.Sequencial_Objeto_Industria = :SEQUENCIAL_OBJETO_INDUSTRIA"),
                                QStringLiteral("   AND ") + juncao},
                               QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"),
                               MainTable->fieldByName(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).value()));
    (this->*saida)();
}

// Looks up the equipment by its tag, stores its key and offers its defaults for fields the user
// has left empty. A blank tag ends the method before any of this.
void TF_Ordem_Servico_Detalhe::DBEdit9Exit()
{
    if (!editando())
        return;
    Query &q = *MainTable;
    const QString tag = q.fieldByName(QStringLiteral("CODIGO_OBJETO_INDUSTRIA")).asString().trimmed();
    if (tag.isEmpty())
        return;
    const QString equipamentos = QStringLiteral("VEXOR_MAN.OBJETO_INDUSTRIA");
    q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_INDUSTRIA"))
        .setValue(BuscaValor(equipamentos, QStringLiteral("Descricao"), QStringLiteral("NUMERO_TAG"), tag));
    const Value sequencial =
        BuscaValor(equipamentos, QStringLiteral("Sequencial_Objeto_Industria"), QStringLiteral("NUMERO_TAG"), tag);
    // The key is written even when nothing was found. A wrong tag thus can't leave the key of the
    // previous equipment in the order, which would otherwise be saved under the new tag.
    q.fieldByName(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).setValue(sequencial);
    // The focus goes back to the tag and Abort stops whatever caused the exit, a save included, so
    // an unknown tag doesn't pass unnoticed.
    if (sequencial.isNull()) {
        Dialogs::warning(this, QStringLiteral("Equipamento inválido ou não cadastrado!"));
        DBEdit9->setFocus();
        throw Abort();
    }
    Field &custo = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    // The cost object is stored on the equipment as a code, so it is read directly instead of
    // through a join; its exit handler then supplies the description.
    if (vazioOuZero(custo)) {
        custo.setValue(BuscaValor(equipamentos, QStringLiteral("Codigo_Objeto_Custo"),
                                  QStringLiteral("Sequencial_Objeto_Industria"), sequencial));
        DBEdit10Exit();
    }
    // These four calls need the equipment's key already in MainTable, as padraoEquipamento reads
    // it from there. Each one decides on its own, so a risk typed by the user stays while an empty
    // priority next to it is filled.
    padraoEquipamento(QStringLiteral("CODIGO_RISCO"), QStringLiteral("r"), QStringLiteral("vexor_man.risco_servico_os"),
                      QStringLiteral("r.sequencial_risco = o.sequencial_risco"), &TF_Ordem_Servico_Detalhe::DBEdit4Exit);
    padraoEquipamento(QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("s"), QStringLiteral("vexor_man.seguranca_os"),
                      QStringLiteral("s.sequencial_seguranca = o.sequencial_seguranca"),
                      &TF_Ordem_Servico_Detalhe::DBEdit7Exit);
    padraoEquipamento(QStringLiteral("CODIGO_PROVIDENCIA"), QStringLiteral("p"), QStringLiteral("vexor_man.providencia_os"),
                      QStringLiteral("p.sequencial_providencia = o.sequencial_providencia"),
                      &TF_Ordem_Servico_Detalhe::DBEdit8Exit);
    padraoEquipamento(QStringLiteral("CODIGO_PRIORIDADE"), QStringLiteral("p"),
                      QStringLiteral("vexor_man.prioridade_servico_os"),
                      QStringLiteral("p.sequencial_prioridade = o.sequencial_prioridade"),
                      &TF_Ordem_Servico_Detalhe::DBEdit6Exit);
}

// Opens the search dialog for one field and puts the chosen code into the order. The exit lookup
// is called directly afterwards, so the description and key follow at once without waiting for the
// user to leave the field.
void TF_Ordem_Servico_Detalhe::pesquisa(TDBEdit *campoEdit, const QStringList &sql, bool comoTexto,
                                        void (TF_Ordem_Servico_Detalhe::*saida)())
{
    campoEdit->setFocus();
    // The dialog object is shared by all the search buttons, so its statement is cleared and built
    // again each time; otherwise the lines of the previous search would still be there.
    F_PesquisaGlobal->Query->clearSql();
    for (const QString &linha : sql)
        F_PesquisaGlobal->Query->addSql(linha);
    // Column 2 is the code in each of the statements built in montaCabecalho.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const Value escolhido = F_PesquisaGlobal->Open();
    // The search can also be opened while the order is only being viewed; the choice is then
    // ignored. A null value means that nothing was chosen, and the field keeps its code.
    if (!editando() || escolhido.isNull())
        return;
    Field &f = MainTable->fieldByName(campoEdit->dataField());
    if (comoTexto)
        f.setAsString(escolhido.toString());
    else
        f.setValue(escolhido);
    // The field was changed behind the edit, which still has the focus, so the edit is told to
    // take its text from the row again before the lookup runs.
    campoEdit->reset();
    (this->*saida)();
}

// ------------------------------------------------------------------ own work and contractor work

void TF_Ordem_Servico_Detalhe::DBRadioGroup1Change()
{
    if (editando() && MainTable->fieldByName(QStringLiteral("PROPRIA_TERCEIRO")).asString() == QLatin1String("P"))
        MainTable->fieldByName(QStringLiteral("INTERNO_EXTERNO")).setValue(QStringLiteral("I"));
    visibilidadeTerceiros();
}

void TF_Ordem_Servico_Detalhe::DBRadioGroup2Change()
{
    if (editando())
        visibilidadeTerceiros();
}

void TF_Ordem_Servico_Detalhe::DBRadioGroup2Exit()
{
    // Leaving the group with P selected makes the choice final: the service becomes internal, and
    // with that the contractor tab is hidden.
    if (editando() && MainTable->fieldByName(QStringLiteral("PROPRIA_TERCEIRO")).asString() == QLatin1String("P")) {
        MainTable->fieldByName(QStringLiteral("INTERNO_EXTERNO")).setValue(QStringLiteral("I"));
        visibilidadeTerceiros();
    }
}

// ------------------------------------------------------------------ contractor services

void TF_Ordem_Servico_Detalhe::adicionaClick()
{
    // A contractor service refers to the order by key, so a new order is stored first. If its
    // checks refuse it, the exception ends the click here and the service window does not open.
    if (MainTable && MainTable->state() == DataSetState::Insert)
        gravaOrdemAntesDeSubRegistro(true);
    // The key is bound again before the list is opened, so the service is added to the list of the
    // order now on screen.
    Q_Servico_Terceiro->paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(chaveOrdem());
    if (!Q_Servico_Terceiro->active())
        Q_Servico_Terceiro->open();
    F_Servico_Terceiro->NovoRegistro(Q_Servico_Terceiro);
}

void TF_Ordem_Servico_Detalhe::modificaClick()
{
    F_Servico_Terceiro->AlteraRegistro(Q_Servico_Terceiro);
}

void TF_Ordem_Servico_Detalhe::excluiClick()
{
    F_Servico_Terceiro->ExcluiRegistro(Q_Servico_Terceiro);
}

// ------------------------------------------------------------------ labour

void TF_Ordem_Servico_Detalhe::PageControl1Change()
{
    // The names offered in the combo are read again on each visit to the labour tab. The grid
    // starts out of editing, so a row is changed only after one of the buttons is used.
    if (PageControl1->currentWidget() == TabSheet8) {
        CarregaMaoObra();
        grdMaoObra->setEditing(false);
    }
}

// Closing and opening the query picks up names that were stored since the last time, including
// those just added here. The list is a set of suggestions read from the labour rows themselves;
// there is no separate register of names behind it.
void TF_Ordem_Servico_Detalhe::CarregaMaoObra()
{
    Q_DescMaoObra->close();
    Q_DescMaoObra->open();
    QStringList nomes;
    const int c = Q_DescMaoObra->fieldByName(QStringLiteral("MAO_DE_OBRA")).index();
    for (int r = 0; r < Q_DescMaoObra->recordCount(); ++r)
        nomes << Q_DescMaoObra->cell(r, c).toString();
    const int coluna = grdMaoObra->columnOfField(QStringLiteral("MAO_DE_OBRA"));
    // The items are set on the column, and applyColumns then passes the changed column on to the
    // grid.
    grdMaoObra->column(coluna).items = nomes;
    grdMaoObra->applyColumns();
}

void TF_Ordem_Servico_Detalhe::gravaOrdemAntesDeSubRegistro(bool)
{
    // The sub-record refers to the order's key in the database: store the new order
    // first (its checks apply; a refusal stops here) and keep editing it. The key is
    // the one just inserted, so it is kept rather than looked up again by the number,
    // which another order may share.
    Grava();
    // The user is still working on the order, so the row goes back to editing after the save. The
    // text query is put back as well, or the request and the observations could no longer be typed
    // while the rest of the header could.
    MainTable->edit();
    if (Q_Texto_Ordem_Servico->active() && !Q_Texto_Ordem_Servico->isEditing())
        Q_Texto_Ordem_Servico->edit();
}

// The steps depend on their order: the new order is stored first, then a labour row still being
// edited is posted, and only then is a new one appended. A refusal in any of them stops the click
// before an extra row appears.
void TF_Ordem_Servico_Detalhe::b_adicionaClick()
{
    CarregaMaoObra();
    if (MainTable && MainTable->state() == DataSetState::Insert)
        gravaOrdemAntesDeSubRegistro(true);
    // A new row is already open, so it is left for the user to finish instead of adding a second
    // one.
    if (Q_MaoObra->state() == DataSetState::Insert)
        return;
    if (Q_MaoObra->state() == DataSetState::Edit)
        Q_MaoObra->post();
    // Appending runs the after-insert handler, which fills in the row's key, the order's key and
    // the 00:00 time.
    Q_MaoObra->append();
    grdMaoObra->setEditing(true);
    grdMaoObra->setFocus();
}

// Opens the current labour row for editing. With an empty list, or a row already open, there is
// nothing to start and the grid is left as it is.
void TF_Ordem_Servico_Detalhe::b_modificaClick()
{
    if (MainTable && MainTable->state() == DataSetState::Insert)
        gravaOrdemAntesDeSubRegistro(false);
    if (Q_MaoObra->isEditing() || Q_MaoObra->isEmpty())
        return;
    Q_MaoObra->edit();
    grdMaoObra->setEditing(true);
    grdMaoObra->setFocus();
}

void TF_Ordem_Servico_Detalhe::b_excluiClick()
{
    if (!b_exclui->isEnabled() || !Q_MaoObra->active() || Q_MaoObra->isEmpty())
        return;
    // No question is asked here, and the after-delete handler writes the deletion to the database
    // at once, so cancelling the order's changes later does not bring the row back.
    Q_MaoObra->remove();
}

// An edited row is posted when the focus leaves the grid. A new row is left open, so a half-typed
// one does not run into the required-field checks; Grava posts it later, or the closing question
// deals with it.
void TF_Ordem_Servico_Detalhe::grdMaoObraExit()
{
    if (Q_MaoObra->state() == DataSetState::Edit)
        Q_MaoObra->post();
}

// Writes pending labour changes in their own transaction. Grava posts the labour row before it
// opens the order's transaction, so the two are kept apart there as well.
void TF_Ordem_Servico_Detalhe::gravaMaoObra()
{
    // Each labour change reaches the database at once, on its own; a failure keeps
    // the change in the list to be written again.
    RecordTransaction transacao(*Q_MaoObra->database());
    Q_MaoObra->applyUpdates();
    transacao.commit();
    // The changes are marked as stored only after the database has committed them. In the other
    // order a failed commit would leave rows that look saved but are missing from the table.
    Q_MaoObra->commitUpdates();
}
