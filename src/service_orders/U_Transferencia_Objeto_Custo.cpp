/*
 * Exchanges the equipment of a service order with a replacement: each takes the other's parent and
 * children, the first goes to a chosen cost object and the replacement to the one the first
 * leaves. FormShow loads the order's equipment into the "Atual" half, and leaving the equipment
 * code in the "Novo" half loads the replacement. Each half also holds four recommendation codes
 * that can be edited. The confirming button checks the codes, asks, and hands them to
 * TransferenciaEquipamento, which writes everything in one transaction. The caller sets
 * xSequencial_Ordem_Servico before the window is shown and reads OK afterwards.
 */
#include "U_Transferencia_Objeto_Custo.h"

#include "C_PesquisaGlobal.h"
#include "ComponentesTela.h"
#include "Dialogs.h"
#include "Errors.h"
#include "FocusKeeper.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "TNumEdit.h"
#include "ToolStrip.h"
#include "WaitCursor.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>

// ---- controls -----------------------------------------------------------------------

TEditCodigo::TEditCodigo(QWidget *parent, const QString &name) : QLineEdit(parent)
{
    setObjectName(name);
}

// Runs OnExit when the focus really moves on to another control. The handler is skipped while
// FocusKeeper is active, for focus reasons it does not count as a move, and when none was set.
void TEditCodigo::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Guard::run(this, [&] {
        if (FocusKeeper::active() || !FocusKeeper::isMove(e->reason()) || !OnExit)
            return;
        try {
            OnExit(this);
        } catch (...) {
            // A handler that throws keeps the focus on this edit; the exception then goes on to
            // the surrounding Guard::run, so it does not escape into Qt's event handling.
            FocusKeeper::keep(this);
            throw;
        }
    });
}

namespace {

// Makes F3 in an edit press its search button. As a child of the edit, the filter is destroyed
// with it.
class TeclaF3 : public QObject {
public:
    TeclaF3(QWidget *edit, QAbstractButton *button) : QObject(edit), m_button(button) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // F3 with Shift, Ctrl or Alt is left alone, and so is F3 when the button is gone or
        // disabled; the key then goes on to the edit as usual.
        if (k->key() != Qt::Key_F3 || k->modifiers() != Qt::NoModifier || !m_button || !m_button->isEnabled())
            return false;
        // A click, not a direct call, so the key takes the same path as the mouse. Returning true
        // stops the edit from handling the key as well.
        m_button->click();
        return true;
    }

private:
    // Becomes null when the button is destroyed, which eventFilter tests before using it.
    QPointer<QAbstractButton> m_button;
};

} // namespace

// No pointer to the filter is kept: it belongs to the edit. Calling this twice for one edit would
// install two filters.
void LigaPesquisaF3(QWidget *edit, QAbstractButton *button)
{
    edit->installEventFilter(new TeclaF3(edit, button));
}

// ---- statements -----------------------------------------------------------------------

namespace {

const QString TabelaEquipamento = QStringLiteral("VEXOR_MAN.OBJETO_INDUSTRIA");
const QString TabelaObjetoCusto = QStringLiteral("VEXOR_GER.OBJETO_CUSTO");

// The key of the equipment with a code, as a sub-select.
const QString ChavePorCodigo =
    QStringLiteral("(Select Sequencial_Objeto_Industria From vexor_man.OBJETO_INDUSTRIA Where Codigo_CTE = :%1)");

// The columns and joins both halves load with (the equipment's cost object and recommendations).
QStringList sqlCarga(const QStringList &deOnde)
{
    // The caller's lines must bring in OBJETO_INDUSTRIA under the alias OI, on which the columns
    // and joins rely. The caller adds its WHERE after the returned lines, so nothing may follow
    // the joins here.
    QStringList s{
        QStringLiteral("SELECT OI.Codigo_CTE,"),
        QStringLiteral("       OI.Descricao Descricao_Objeto_Industria,"),
        QStringLiteral("       OC.Codigo_Objeto_Custo,"),
        QStringLiteral("       OC.Descricao Descricao_Objeto_Custo,"),
        QStringLiteral("       RC.SEQUENCIAL_SEGURANCA, SOS.Codigo_Seguranca, SOS.DESCRICAO Descricao_Seguranca,"),
        QStringLiteral("       RC.SEQUENCIAL_PROVIDENCIA, POS.Codigo_Providencia, POS.DESCRICAO Descricao_Providencia,"),
        QStringLiteral("       RC.SEQUENCIAL_PRIORIDADE, PSO.Codigo_Prioridade, PSO.DESCRICAO Descricao_Prioridade,"),
        QStringLiteral("       RC.SEQUENCIAL_RISCO, ROS.CODIGO_RISCO, ROS.DESCRICAO Descricao_Risco"),
    };
    // Left joins keep the equipment's row when it has no cost object or no recommendations; those
    // columns then come back null. With inner joins such equipment would look as if it did not
    // exist.
    s << deOnde
      << QStringLiteral("  LEFT JOIN VEXOR_GER.OBJETO_CUSTO OC ON OC.Codigo_Objeto_Custo = OI.Codigo_Objeto_Custo")
      << QStringLiteral("  LEFT JOIN vexor_man.Recomendacoes RC ON RC.Sequencial_Objeto_Industria = OI.Sequencial_Objeto_Industria")
      << QStringLiteral("  LEFT JOIN VEXOR_MAN.SEGURANCA_OS SOS ON SOS.Sequencial_Seguranca = RC.Sequencial_Seguranca")
      << QStringLiteral("  LEFT JOIN VEXOR_MAN.PROVIDENCIA_OS POS ON POS.Sequencial_Providencia = RC.Sequencial_Providencia")
      << QStringLiteral("  LEFT JOIN vexor_man.risco_servico_os ROS ON ROS.Sequencial_Risco = RC.Sequencial_Risco")
      << QStringLiteral("  LEFT JOIN VEXOR_MAN.PRIORIDADE_SERVICO_OS PSO ON PSO.Sequencial_Prioridade = RC.Sequencial_Prioridade");
    return s;
}

// A statement parameter from an edit's text: null when empty (an empty text is no number).
Value textoOuNulo(const QString &texto)
{
    // Text of " 15 " gives "15", while blanks alone give null.
    const QString t = texto.trimmed();
    return t.isEmpty() ? Value() : Value(t);
}

// A recommendation code as bound: 0 stands for none, so it stores an empty key
// even if a register had a row of code 0.
Value codigoOuNulo(const TNumEdit *e)
{
    // The edit works with floating point, so the value is rounded to a whole code: 7.0 binds 7,
    // and 0 binds null.
    const qlonglong c = qRound64(e->value());
    return c == 0 ? Value() : Value(c);
}

// The recommendation codes of one piece of equipment.
struct Codigos {
    // These are the codes the user sees, not keys; null means no recommendation.
    // gravaRecomendacoes turns them into keys while writing.
    Value seguranca, providencia, prioridade, risco;
};

// The exchange of A (the order's equipment) and B (its replacement) as one unit of work.
class TransferenciaEquipamento {
public:
    QString codigoA, codigoB;   // Codigo_CTE
    Value objetoCustoX;         // where A goes
    Value objetoCustoY;         // where B goes: A's cost object
    Codigos recomendacoesA, recomendacoesB;

    // Reads the whole of the old state, then writes. The callers' fields must be filled before
    // this runs, and an exception means that none of the changes was kept.
    void executa()
    {
        // The transaction is opened on the database that a Query made without arguments uses,
        // which is how the helpers below make theirs.
        RecordTransaction transacao(*Query().database());
        try {
            // Children and parents are read before the first update. Suppose A has children 11 and
            // 12 and B has 20: once A's children were moved, a fresh read of B's would give 11, 12
            // and 20, and all three would be sent to A.
            const QString filhosA = filhos(codigoA), filhosB = filhos(codigoB);
            const QString paiA = codigoPai(codigoA), paiB = codigoPai(codigoB);
            // The parents are crossed: A goes under B's old parent and B under A's old one. An
            // equipment without a parent leaves the other one without a parent too.
            moveEquipamento(codigoA, objetoCustoX, paiB);
            moveEquipamento(codigoB, objetoCustoY, paiA);
            // The children stay in place physically, so they go to the equipment that now stands
            // there: A's old children under B, and B's under A.
            reparenta(filhosA, codigoB);
            reparenta(filhosB, codigoA);
            gravaRecomendacoes(codigoA, recomendacoesA);
            gravaRecomendacoes(codigoB, recomendacoesB);
            transacao.commit();
        } catch (...) {
            transacao.rollback();
            // Thrown on after the rollback, so the window neither sets OK nor closes.
            throw;
        }
    }

private:
    // Keys of the equipment mounted on the one with this code, joined by commas; "0" for none.
    static QString filhos(const QString &codigo)
    {
        Query q;
        // The argument of ChavePorCodigo is the name of a parameter, not a code; the code itself
        // is bound below.
        q.setSql({QStringLiteral("Select Sequencial_Objeto_Industria"),
                  QStringLiteral("  From vexor_man.OBJETO_INDUSTRIA"),
                  QStringLiteral(" Where Sequencial_Objeto_Pai = ") + ChavePorCodigo.arg(QStringLiteral("Pai")),
                  QStringLiteral(" Order By Sequencial_Objeto_Industria")});
        q.paramByName(QStringLiteral("Pai")).setAsString(codigo);
        q.open();
        QStringList chaves;
        for (; !q.eof(); q.next())
            chaves << q.field(0).asString();
        // Keys 11 and 12 give "11,12", the form that reparenta splits again. With "0" the list
        // always holds a number, which the conversion to integers there can take.
        return chaves.isEmpty() ? QStringLiteral("0") : chaves.join(QLatin1Char(','));
    }

    // The code of the equipment this one is mounted on; empty when it has no parent.
    static QString codigoPai(const QString &codigo)
    {
        Query q;
        // Two steps: the inner select finds the parent key of the equipment, the outer one turns
        // that key into the parent's code. A null parent key equals nothing, so no row comes back
        // and the result is an empty text.
        q.setSql({QStringLiteral("Select P.CODIGO_CTE"), QStringLiteral("  From vexor_man.OBJETO_INDUSTRIA P"),
                  QStringLiteral(" Where P.Sequencial_Objeto_Industria ="),
                  QStringLiteral("       (Select F.SEQUENCIAL_OBJETO_PAI From vexor_man.OBJETO_INDUSTRIA F"),
                  QStringLiteral("         Where F.Sequencial_Objeto_Industria = ") + ChavePorCodigo.arg(QStringLiteral("CODIGO_CTE"))
                      + QStringLiteral(")")});
        q.paramByName(QStringLiteral("CODIGO_CTE")).setAsString(codigo);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    }

    // Cost object and parent of one piece of equipment; an empty parent code leaves it without one.
    static void moveEquipamento(const QString &codigo, const Value &objetoCusto, const QString &codigoPai)
    {
        Query q;
        // Two sub-selects with different parameter names, since one statement looks up both the
        // parent and the equipment itself. When the parent's code finds no row, its sub-select
        // yields null, and this is what clears the parent.
        q.setSql({QStringLiteral("UpDate vexor_man.OBJETO_INDUSTRIA"),
                  QStringLiteral("   Set Codigo_Objeto_Custo = :Codigo_Objeto_Custo,"),
                  QStringLiteral("       Sequencial_Objeto_Pai = ") + ChavePorCodigo.arg(QStringLiteral("Codigo_CTE_PAI")),
                  QStringLiteral(" Where Sequencial_Objeto_Industria = ") + ChavePorCodigo.arg(QStringLiteral("Codigo_CTE"))});
        q.paramByName(QStringLiteral("Codigo_Objeto_Custo")).setValue(objetoCusto);
        q.paramByName(QStringLiteral("Codigo_CTE_PAI")).setAsString(codigoPai);
        q.paramByName(QStringLiteral("Codigo_CTE")).setAsString(codigo);
        q.execSql();
    }

    // The equipment of a key list goes under the equipment with this code.
    static void reparenta(const QString &chaves, const QString &codigoNovoPai)
    {
        Query q;
        // The whole list is bound as one text and split by the database: "11,12" becomes the
        // integers 11 and 12. A single statement thus serves a list of whatever length, with no
        // keys pasted into its text.
        q.setSql({QStringLiteral("UpDate vexor_man.OBJETO_INDUSTRIA"),
                  QStringLiteral("   Set Sequencial_Objeto_Pai = ") + ChavePorCodigo.arg(QStringLiteral("Codigo_CTE")),
                  QStringLiteral(" Where Sequencial_Objeto_Industria = ANY (string_to_array(:Chaves, ',')::integer[])")});
        q.paramByName(QStringLiteral("Codigo_CTE")).setAsString(codigoNovoPai);
        q.paramByName(QStringLiteral("Chaves")).setAsString(chaves);
        q.execSql();
    }

    // Updates the equipment's row in Recomendacoes and inserts one if there was none to update.
    // Each code is translated by a sub-select; a null code, or one its register does not have,
    // finds no row and stores a null key.
    static void gravaRecomendacoes(const QString &codigo, const Codigos &c)
    {
        const QString seguranca = QStringLiteral(
            "(Select Sequencial_Seguranca From VEXOR_MAN.SEGURANCA_OS Where Codigo_Seguranca = :Codigo_Seguranca)");
        const QString providencia = QStringLiteral(
            "(Select Sequencial_Providencia From VEXOR_MAN.PROVIDENCIA_OS Where Codigo_Providencia = :Codigo_Providencia)");
        const QString prioridade = QStringLiteral("(Select Sequencial_Prioridade From VEXOR_MAN.PRIORIDADE_SERVICO_OS"
                                                  " Where Codigo_Prioridade = :Codigo_Prioridade)");
        const QString risco =
            QStringLiteral("(Select Sequencial_Risco From VEXOR_MAN.RISCO_SERVICO_OS Where Codigo_Risco = :Codigo_Risco)");
        // Binds either statement, because both use the same five parameter names. A parameter
        // renamed in one of them has to be renamed in the other and here.
        auto liga = [&](Query &q) {
            q.paramByName(QStringLiteral("Codigo_Seguranca")).setValue(c.seguranca);
            q.paramByName(QStringLiteral("Codigo_Providencia")).setValue(c.providencia);
            q.paramByName(QStringLiteral("Codigo_Prioridade")).setValue(c.prioridade);
            q.paramByName(QStringLiteral("Codigo_Risco")).setValue(c.risco);
            q.paramByName(QStringLiteral("Codigo_CTE")).setAsString(codigo);
        };
        Query atualiza;
        atualiza.setSql({QStringLiteral("UpDate vexor_man.Recomendacoes"),
                         QStringLiteral("   Set Sequencial_Seguranca = ") + seguranca + QLatin1Char(','),
                         QStringLiteral("       Sequencial_Providencia = ") + providencia + QLatin1Char(','),
                         QStringLiteral("       Sequencial_Prioridade = ") + prioridade + QLatin1Char(','),
                         QStringLiteral("       Sequencial_Risco = ") + risco,
                         QStringLiteral(" Where Sequencial_Objeto_Industria = ") + ChavePorCodigo.arg(QStringLiteral("Codigo_CTE"))});
        liga(atualiza);
        atualiza.execSql();
        // The count tells whether the equipment already had a row. It is above zero even when the
        // codes are the same as before, since the update still matches the row, so no second row
        // is inserted.
        if (atualiza.rowsAffected() > 0)
            return;
        Query insere;
        insere.setSql({QStringLiteral("Insert into vexor_man.Recomendacoes"),
                       QStringLiteral("  (Sequencial_Objeto_Industria, Sequencial_Seguranca, Sequencial_Providencia,"),
                       QStringLiteral("   Sequencial_Prioridade, Sequencial_Risco)"),
                       QStringLiteral("Select ") + ChavePorCodigo.arg(QStringLiteral("Codigo_CTE")) + QLatin1Char(','),
                       QStringLiteral("       ") + seguranca + QLatin1Char(','),
                       QStringLiteral("       ") + providencia + QLatin1Char(','),
                       QStringLiteral("       ") + prioridade + QLatin1Char(','),
                       QStringLiteral("       ") + risco,
                       QStringLiteral("  From DUAL")});
        liga(insere);
        insere.execSql();
    }
};

using ComponentesTela::botaoPesquisa;

QLabel *rotuloDescricao(QWidget *pai, const QString &nome)
{
    auto *l = new QLabel(pai);
    l->setObjectName(nome);
    l->setMinimumWidth(180);
    return l;
}

} // namespace

// ---- window ----------------------------------------------------------------------------

TF_Transferencia_Objeto_Custo::TF_Transferencia_Objeto_Custo(QWidget *parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Transferencia_Objeto_Custo"));
    setWindowTitle(QStringLiteral("Transferência Objeto Custo"));
    // Turns on the window's Enter key handling.
    setEnterRule({.active = true});

    SpeedButton1 = toolStrip().addButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Sair"));
    SpeedButton2 = toolStrip().addButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Cancela"));
    Guard::connect(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    Guard::connect(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });

    auto *metades = new QHBoxLayout;
    // Both halves must be built before the connections below: montaMetade is what creates the
    // edits, buttons and labels that the member pointers refer to.
    metades->addWidget(montaMetade(QStringLiteral("GroupBox_Atual"), QStringLiteral(" Atual "), true));
    metades->addWidget(montaMetade(QStringLiteral("GroupBox_Novo"), QStringLiteral(" Novo "), false));
    clientLayout()->addLayout(metades);

    ed_Atual_Objeto_Custo_Novo->OnExit = [this](QWidget *) { ed_Atual_Objeto_Custo_NovoExit(); };
    ed_Novo_Equipamento_Novo->OnExit = [this](QWidget *) { ed_Novo_Equipamento_NovoExit(); };
    Guard::connect(bt_Atual_Objeto_Custo_Novo, &QToolButton::clicked, this,
                   [this](bool) { bt_Atual_Objeto_Custo_NovoClick(); });
    Guard::connect(bt_Novo_Equipamento_Novo, &QToolButton::clicked, this,
                   [this](bool) { bt_Novo_Equipamento_NovoClick(); });
    LigaPesquisaF3(ed_Atual_Objeto_Custo_Novo, bt_Atual_Objeto_Custo_Novo);
    LigaPesquisaF3(ed_Novo_Equipamento_Novo, bt_Novo_Equipamento_Novo);

    // The order protection, provision, priority, risk is shared by position: by the two lists
    // below, by the column names in carregaRecomendacoes, and by the codes read as r[0] to r[3] on
    // transfer. A change of order in one place must be made in all of them.
    const QList<QPair<QString, QString>> registros = {
        {QStringLiteral("VEXOR_MAN.SEGURANCA_OS"), QStringLiteral("Codigo_Seguranca")},
        {QStringLiteral("VEXOR_MAN.PROVIDENCIA_OS"), QStringLiteral("Codigo_Providencia")},
        {QStringLiteral("VEXOR_MAN.PRIORIDADE_SERVICO_OS"), QStringLiteral("Codigo_Prioridade")},
        {QStringLiteral("VEXOR_MAN.RISCO_SERVICO_OS"), QStringLiteral("Codigo_Risco")},
    };
    const QList<std::tuple<TNumEdit *, QToolButton *, QLabel *>> atual = {
        {ed_Atual_Seguranca, bt_Atual_Seguranca, lb_Atual_Seguranca},
        {ed_Atual_Providencia, bt_Atual_Providencia, lb_Atual_Providencia},
        {ed_Atual_Prioridade, bt_Atual_Prioridade, lb_Atual_Prioridade},
        {ed_Atual_Risco, bt_Atual_Risco, lb_Atual_Risco}};
    const QList<std::tuple<TNumEdit *, QToolButton *, QLabel *>> novo = {
        {ed_Novo_Seguranca, bt_Novo_Seguranca, lb_Novo_Seguranca},
        {ed_Novo_Providencia, bt_Novo_Providencia, lb_Novo_Providencia},
        {ed_Novo_Prioridade, bt_Novo_Prioridade, lb_Novo_Prioridade},
        {ed_Novo_Risco, bt_Novo_Risco, lb_Novo_Risco}};
    for (int i = 0; i < registros.size(); ++i) {
        const auto &[ea, ba, la] = atual[i];
        // Ties a register's table and code column to the controls of one line, so that a single
        // exit handler and a single search serve all eight lines.
        m_atual << Recomendacao{registros[i].first, registros[i].second, ea, ba, la};
        const auto &[en, bn, ln] = novo[i];
        m_novo << Recomendacao{registros[i].first, registros[i].second, en, bn, ln};
    }
    for (const Recomendacao &r : m_atual + m_novo) {
        // Each handler captures its own copy of the record. The joined list is a temporary that
        // ends with the loop, so a reference to r would be left dangling.
        r.edit->OnExit = [this, r](QWidget *) { RecomendacaoExit(r); };
        Guard::connect(r.botao, &QToolButton::clicked, this, [this, r](bool) { RecomendacaoClick(r); });
        LigaPesquisaF3(r.edit, r.botao);
    }
}

// Builds one half and stores the new controls in the member pointers of that side. The flag
// decides which rows it gets: the order's equipment is shown and its new cost object asked for,
// while for the replacement the equipment is asked for and both cost objects are shown.
QGroupBox *TF_Transferencia_Objeto_Custo::montaMetade(const QString &nome, const QString &titulo, bool atual)
{
    auto *caixa = new QGroupBox(titulo, clientArea());
    caixa->setObjectName(nome);
    auto *grade = new QGridLayout(caixa);
    int linha = 0;
    // A code row: caption, edit (read-only unless editable), search button, description.
    auto codigo = [&](const QString &legenda, const QString &nomeEdit, bool editavel, QToolButton **botao,
                      const QString &nomeBotao, const QString &nomeRotulo, QLabel **rotulo) {
        grade->addWidget(new QLabel(legenda, caixa), linha, 0);
        auto *e = new TEditCodigo(caixa, nomeEdit);
        e->setMinimumWidth(100); // equipment codes are read whole
        e->setReadOnly(!editavel);
        // Read-only edits take no focus, so Tab and the mouse pass them by and only the fields to
        // fill in are visited.
        if (!editavel)
            e->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(e, linha, 1);
        // A null pointer means a row without search, as the read-only rows have; otherwise the
        // button made here is handed back through it.
        if (botao) {
            *botao = botaoPesquisa(caixa, nomeBotao);
            grade->addWidget(*botao, linha, 2);
        }
        *rotulo = rotuloDescricao(caixa, nomeRotulo);
        grade->addWidget(*rotulo, linha, 3);
        ++linha;
        return e;
    };
    // Cost object codes are numbers.
    auto soDigitos = [](QLineEdit *e) {
        // Accepts up to nine digits: 123456789 passes and a tenth digit cannot be typed. The
        // largest, 999999999, still fits a 32-bit integer. The validator belongs to the edit and
        // goes with it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    };
    if (atual) {
        ed_Atual_Equipamento_Atual = codigo(QStringLiteral("Equipamento Atual"), QStringLiteral("ed_Atual_Equipamento_Atual"),
                                            false, nullptr, {}, QStringLiteral("lb_Atual_Equipamento_Atual"),
                                            &lb_Atual_Equipamento_Atual);
        ed_Atual_Objeto_Custo_Atual = codigo(QStringLiteral("Objeto Custo Atual"), QStringLiteral("ed_Atual_Objeto_Custo_Atual"),
                                             false, nullptr, {}, QStringLiteral("lb_Atual_Objeto_Custo_Atual"),
                                             &lb_Atual_Objeto_Custo_Atual);
        ed_Atual_Objeto_Custo_Novo = codigo(QStringLiteral("Objeto Custo Novo"), QStringLiteral("ed_Atual_Objeto_Custo_Novo"),
                                            true, &bt_Atual_Objeto_Custo_Novo, QStringLiteral("bt_Atual_Objeto_Custo_Novo"),
                                            QStringLiteral("lb_Atual_Objeto_Custo_Novo"), &lb_Atual_Objeto_Custo_Novo);
        soDigitos(ed_Atual_Objeto_Custo_Novo);
    } else {
        ed_Novo_Equipamento_Novo = codigo(QStringLiteral("Equipamento Novo"), QStringLiteral("ed_Novo_Equipamento_Novo"), true,
                                          &bt_Novo_Equipamento_Novo, QStringLiteral("bt_Novo_Equipamento_Novo"),
                                          QStringLiteral("lb_Novo_Equipamento_Novo"), &lb_Novo_Equipamento_Novo);
        ed_Novo_Equipamento_Novo->setMaxLength(20);
        ed_Novo_Objeto_Custo_Atual = codigo(QStringLiteral("Objeto Custo Atual"), QStringLiteral("ed_Novo_Objeto_Custo_Atual"),
                                            false, nullptr, {}, QStringLiteral("lb_Novo_Objeto_Custo_Atual"),
                                            &lb_Novo_Objeto_Custo_Atual);
        ed_Novo_Objeto_Custo_Novo = codigo(QStringLiteral("Objeto Custo Novo"), QStringLiteral("ed_Novo_Objeto_Custo_Novo"),
                                           false, nullptr, {}, QStringLiteral("lb_Novo_Objeto_Custo_Novo"),
                                           &lb_Novo_Objeto_Custo_Novo);
    }

    auto *recomendacoes = new QGroupBox(QStringLiteral(" Recomendações "), caixa);
    recomendacoes->setObjectName(nome + QStringLiteral("_Recomendacoes"));
    auto *gr = new QGridLayout(recomendacoes);
    // Side and suffix make the object names: "Atual" with "Seguranca" gives ed_Atual_Seguranca,
    // bt_Atual_Seguranca and lb_Atual_Seguranca.
    const QString lado = atual ? QStringLiteral("Atual") : QStringLiteral("Novo");
    int l = 0;
    // The pointers are passed by reference, so the members themselves receive the new controls.
    auto item = [&](const QString &legenda, const QString &sufixo, TNumEdit *&e, QToolButton *&b, QLabel *&r) {
        gr->addWidget(new QLabel(legenda, recomendacoes), l, 0);
        e = new TNumEdit(recomendacoes, QStringLiteral("ed_%1_%2").arg(lado, sufixo));
        // Codes are whole numbers, shown without a thousands separator. The starting 0 means no
        // recommendation.
        e->setDecimals(0);
        e->setShowSeparator(false);
        e->setValue(0);
        b = botaoPesquisa(recomendacoes, QStringLiteral("bt_%1_%2").arg(lado, sufixo));
        r = rotuloDescricao(recomendacoes, QStringLiteral("lb_%1_%2").arg(lado, sufixo));
        gr->addWidget(e, l, 1);
        gr->addWidget(b, l, 2);
        gr->addWidget(r, l, 3);
        ++l;
    };
    if (atual) {
        item(QStringLiteral("EPI's"), QStringLiteral("Seguranca"), ed_Atual_Seguranca, bt_Atual_Seguranca, lb_Atual_Seguranca);
        item(QStringLiteral("Providência"), QStringLiteral("Providencia"), ed_Atual_Providencia, bt_Atual_Providencia,
             lb_Atual_Providencia);
        item(QStringLiteral("Prioridade"), QStringLiteral("Prioridade"), ed_Atual_Prioridade, bt_Atual_Prioridade,
             lb_Atual_Prioridade);
        item(QStringLiteral("Risco"), QStringLiteral("Risco"), ed_Atual_Risco, bt_Atual_Risco, lb_Atual_Risco);
    } else {
        item(QStringLiteral("EPI's"), QStringLiteral("Seguranca"), ed_Novo_Seguranca, bt_Novo_Seguranca, lb_Novo_Seguranca);
        item(QStringLiteral("Providência"), QStringLiteral("Providencia"), ed_Novo_Providencia, bt_Novo_Providencia,
             lb_Novo_Providencia);
        item(QStringLiteral("Prioridade"), QStringLiteral("Prioridade"), ed_Novo_Prioridade, bt_Novo_Prioridade,
             lb_Novo_Prioridade);
        item(QStringLiteral("Risco"), QStringLiteral("Risco"), ed_Novo_Risco, bt_Novo_Risco, lb_Novo_Risco);
    }
    // By now linha is 3, as either branch added three code rows (0 to 2); the box goes below them
    // across the four columns.
    grade->addWidget(recomendacoes, linha, 0, 1, 4);
    return caixa;
}

QList<TF_Transferencia_Objeto_Custo::Recomendacao> TF_Transferencia_Objeto_Custo::recomendacoesAtual() const
{
    return m_atual;
}

QList<TF_Transferencia_Objeto_Custo::Recomendacao> TF_Transferencia_Objeto_Custo::recomendacoesNovo() const
{
    return m_novo;
}

// ---- loading ----------------------------------------------------------------------------

void TF_Transferencia_Objeto_Custo::FormShow()
{
    ed_Atual_Objeto_Custo_Novo->setFocus(Qt::OtherFocusReason);
    carregaAtual();
}

// Fills the four lines from the first row of a query made by sqlCarga. Without a query or a row
// they go back to 0 and an empty description, so nothing of the previous equipment stays on
// screen.
void TF_Transferencia_Objeto_Custo::carregaRecomendacoes(const QList<Recomendacao> &rs, const Query *q)
{
    // Both lists follow the order of the registers in the constructor, as rs[i] is matched with
    // codigos[i] and descricoes[i].
    static const QStringList codigos = {QStringLiteral("Codigo_Seguranca"), QStringLiteral("Codigo_Providencia"),
                                        QStringLiteral("Codigo_Prioridade"), QStringLiteral("CODIGO_RISCO")};
    static const QStringList descricoes = {QStringLiteral("Descricao_Seguranca"), QStringLiteral("Descricao_Providencia"),
                                           QStringLiteral("Descricao_Prioridade"), QStringLiteral("Descricao_Risco")};
    const bool linha = q && !q->isEmpty();
    for (int i = 0; i < rs.size(); ++i) {
        rs[i].edit->setValue(linha ? q->fieldByName(codigos[i]).asFloat() : 0);
        rs[i].rotulo->setText(linha ? q->fieldByName(descricoes[i]).asString() : QString());
    }
}

void TF_Transferencia_Objeto_Custo::carregaAtual()
{
    Query q;
    // The equipment is joined with an inner join, so an order without one gives no row. The fields
    // are then left blank, and the transfer is refused on the empty equipment code.
    q.setSql(sqlCarga({QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERVICO OS"),
                       QStringLiteral("  JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON OS.Sequencial_Objeto_Industria = OI.Sequencial_Objeto_Industria")})
             << QStringLiteral(" WHERE OS.Sequencial_Ordem_Servico = :Sequencial_Ordem_Servico"));
    // The order key arrives as a floating-point number and is rounded to the whole key before it
    // is bound.
    q.paramByName(QStringLiteral("Sequencial_Ordem_Servico")).setValue(qRound64(xSequencial_Ordem_Servico));
    q.open();
    const bool linha = !q.isEmpty();
    auto texto = [&](const char *campo) { return linha ? q.fieldByName(QString::fromLatin1(campo)).asString() : QString(); };
    ed_Atual_Equipamento_Atual->setText(texto("Codigo_CTE"));
    lb_Atual_Equipamento_Atual->setText(texto("Descricao_Objeto_Industria"));
    ed_Atual_Objeto_Custo_Atual->setText(texto("Codigo_Objeto_Custo"));
    lb_Atual_Objeto_Custo_Atual->setText(texto("Descricao_Objeto_Custo"));
    // The replacement takes the place of the order's equipment.
    ed_Novo_Objeto_Custo_Novo->setText(texto("Codigo_Objeto_Custo"));
    // This is the same cost object shown as the current one in the other half. The transfer reads
    // it back from that read-only edit as the destination of the replacement.
    lb_Novo_Objeto_Custo_Novo->setText(texto("Descricao_Objeto_Custo"));
    carregaRecomendacoes(m_atual, &q);
}

// Loads the replacement by its typed code. An unknown or empty code blanks the half without a
// message; refusing it is left to the transfer. Each run puts the stored recommendations in the
// four lines, replacing what was typed there.
void TF_Transferencia_Objeto_Custo::ed_Novo_Equipamento_NovoExit()
{
    Query q;
    q.setSql(sqlCarga({QStringLiteral("  FROM VEXOR_MAN.OBJETO_INDUSTRIA OI")})
             << QStringLiteral(" WHERE OI.CODIGO_CTE = :CODIGO_CTE"));
    q.paramByName(QStringLiteral("CODIGO_CTE")).setAsString(ed_Novo_Equipamento_Novo->text().trimmed());
    q.open();
    const bool linha = !q.isEmpty();
    auto texto = [&](const char *campo) { return linha ? q.fieldByName(QString::fromLatin1(campo)).asString() : QString(); };
    lb_Novo_Equipamento_Novo->setText(texto("Descricao_Objeto_Industria"));
    ed_Novo_Objeto_Custo_Atual->setText(texto("Codigo_Objeto_Custo"));
    lb_Novo_Objeto_Custo_Atual->setText(texto("Descricao_Objeto_Custo"));
    carregaRecomendacoes(m_novo, &q);
}

void TF_Transferencia_Objeto_Custo::ed_Atual_Objeto_Custo_NovoExit()
{
    const QString codigo = ed_Atual_Objeto_Custo_Novo->text().trimmed();
    // Shows the description of the typed cost object, or nothing for an empty code. An unknown
    // code is not refused on leaving the field; SpeedButton1Click does that.
    lb_Atual_Objeto_Custo_Novo->setText(
        codigo.isEmpty() ? QString()
                         : BuscaValor(TabelaObjetoCusto, QStringLiteral("Descricao"), QStringLiteral("Codigo_Objeto_Custo"),
                                      codigo)
                               .toString());
}

// Shows the description for the code in the line, looked up in the register that the record names.
// It serves the lines of both halves and is also called after a search.
void TF_Transferencia_Objeto_Custo::RecomendacaoExit(const Recomendacao &r)
{
    r.rotulo->setText(
        BuscaValor(r.tabela, QStringLiteral("Descricao"), r.colunaCodigo, qRound64(r.edit->value())).toString());
}

// ---- searches ----------------------------------------------------------------------------

Value TF_Transferencia_Objeto_Custo::pesquisa(QWidget *campo, const QStringList &sql,
                                              const std::function<void(Query &)> &parametros)
{
    campo->setFocus(Qt::OtherFocusReason);
    // The search window is shared with other callers, so the statement, result column and search
    // mode are set afresh on every call; something left from the last search would otherwise take
    // effect here.
    F_PesquisaGlobal->Query->clearSql();
    for (const QString &linha : sql)
        F_PesquisaGlobal->Query->addSql(linha);
    // Parameters are set after the statement, because they are found by the names it contains.
    if (parametros)
        parametros(*F_PesquisaGlobal->Query);
    // The second column is the result, so a statement passed here must select the description
    // first and the code second.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    // Gives the code of the chosen row, or a null value that the callers take as nothing chosen.
    return F_PesquisaGlobal->Open();
}

void TF_Transferencia_Objeto_Custo::bt_Atual_Objeto_Custo_NovoClick()
{
    const Value escolhido =
        pesquisa(ed_Atual_Objeto_Custo_Novo, {QStringLiteral("SELECT Descricao \"Descrição\", Codigo_Objeto_Custo \"Código\""),
                                              QStringLiteral("  FROM VEXOR_GER.OBJETO_CUSTO"),
                                              QStringLiteral(" WHERE Descricao like :wordsearch")});
    if (escolhido.isNull())
        return;
    ed_Atual_Objeto_Custo_Novo->setText(escolhido.toString());
    // Setting the text does not move the focus, so OnExit would not run for it; the description is
    // fetched by this call.
    ed_Atual_Objeto_Custo_NovoExit();
}

void TF_Transferencia_Objeto_Custo::bt_Novo_Equipamento_NovoClick()
{
    // Only equipment of the cost object the order's equipment goes to; none without one.
    const Value objetoCusto = textoOuNulo(ed_Atual_Objeto_Custo_Novo->text());
    const Value escolhido = pesquisa(
        ed_Novo_Equipamento_Novo,
        {QStringLiteral("SELECT Descricao \"Descrição\", Codigo_CTE \"Código\""),
         QStringLiteral("  FROM VEXOR_MAN.OBJETO_INDUSTRIA"), QStringLiteral(" WHERE Descricao like :wordsearch"),
         QStringLiteral("   AND Codigo_Objeto_Custo = :Codigo_Objeto_Custo")},
        [&](Query &q) { q.paramByName(QStringLiteral("Codigo_Objeto_Custo")).setValue(objetoCusto); });
    if (escolhido.isNull())
        return;
    ed_Novo_Equipamento_Novo->setText(escolhido.toString());
    // Loads the replacement's cost object and recommendations at once, without waiting for the
    // user to leave the field.
    ed_Novo_Equipamento_NovoExit();
}

void TF_Transferencia_Objeto_Custo::RecomendacaoClick(const Recomendacao &r)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; both
    // come from the fixed list in the constructor and not from typing.
    const Value escolhido = pesquisa(r.edit, {QStringLiteral("SELECT Descricao \"Descrição\", %1 \"Código\"").arg(r.colunaCodigo),
                                              QStringLiteral("  FROM ") + r.tabela,
                                              QStringLiteral(" WHERE Descricao like :wordsearch")});
    if (escolhido.isNull())
        return;
    r.edit->setValue(escolhido.toDouble());
    RecomendacaoExit(r);
}

// ---- transfer ----------------------------------------------------------------------------

namespace {
// Picks the two rows by code and counts the pair if either is the direct parent of the other. A
// null parent matches nothing, so two pieces without a parent give 0. More distant kinship passes
// and can be exchanged: where A holds C and C holds B, the result is B holding C and C holding A.
bool paiOuFilho(const QString &codigoA, const QString &codigoB)
{
    Query q(nullptr, QStringLiteral("Q_Parentesco"));
    q.setSql({QStringLiteral("SELECT COUNT(*) N"),
              QStringLiteral("  FROM VEXOR_MAN.OBJETO_INDUSTRIA A, VEXOR_MAN.OBJETO_INDUSTRIA B"),
              QStringLiteral(" WHERE A.CODIGO_CTE = :CODIGO_A"),
              QStringLiteral("   AND B.CODIGO_CTE = :CODIGO_B"),
              QStringLiteral("   AND (A.SEQUENCIAL_OBJETO_PAI = B.SEQUENCIAL_OBJETO_INDUSTRIA"),
              QStringLiteral("        OR B.SEQUENCIAL_OBJETO_PAI = A.SEQUENCIAL_OBJETO_INDUSTRIA)")});
    q.paramByName(QStringLiteral("CODIGO_A")).setAsString(codigoA);
    q.paramByName(QStringLiteral("CODIGO_B")).setAsString(codigoB);
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}
}

// Checks, asks and carries out the transfer. The checks throw before anything is written, which
// leaves the window open with its contents for the user to correct.
void TF_Transferencia_Objeto_Custo::SpeedButton1Click()
{
    // A code typed just before "&Sair" must load its half before the transfer reads it.
    FocusKeeper::leaveAndReturn(this);
    if (ed_Atual_Equipamento_Atual->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("A Ordem de Serviço não tem equipamento: não há o que transferir!"));
    const QString objetoCusto = ed_Atual_Objeto_Custo_Novo->text().trimmed();
    if (objetoCusto.isEmpty()
        || BuscaValor(TabelaObjetoCusto, QStringLiteral("Descricao"), QStringLiteral("Codigo_Objeto_Custo"), objetoCusto)
               .toString()
               .isEmpty())
        throw Exception(QStringLiteral("Objeto Custo não existe!"));
    // The code is looked up again here, since leaving the field accepts an unknown one. The key is
    // what is fetched, as the existence of the row is what matters.
    const QString codigoB = ed_Novo_Equipamento_Novo->text().trimmed();
    if (codigoB.isEmpty()
        || BuscaValor(TabelaEquipamento, QStringLiteral("Sequencial_Objeto_Industria"), QStringLiteral("Codigo_CTE"), codigoB)
               .isNull())
        throw Exception(QStringLiteral("Equipamento não existe!"));
    // Exchanging an equipment with its own parent or child would make each its own parent.
    if (paiOuFilho(ed_Atual_Equipamento_Atual->text().trimmed(), codigoB))
        throw Exception(QStringLiteral("Equipamento Novo é pai ou filho do Equipamento Atual: a troca não pode ser feita!"));
    // Asked after the checks, so the user confirms only an exchange that passed them. Any answer
    // but Yes returns to the window with nothing changed.
    if (Dialogs::confirm(this, QStringLiteral("Confirma Transferência do Equipamento?")) != Dialogs::Yes)
        return;

    TransferenciaEquipamento t;
    t.codigoA = ed_Atual_Equipamento_Atual->text().trimmed();
    t.codigoB = codigoB;
    t.objetoCustoX = objetoCusto;
    // The replacement goes to the cost object that the order's equipment leaves. If that one had
    // none, the text is empty and null is bound, so the replacement ends up without one too.
    t.objetoCustoY = textoOuNulo(ed_Novo_Objeto_Custo_Novo->text());
    // Positions 0 to 3 are read in the order in which the constructor filled the lists.
    auto codigos = [](const QList<Recomendacao> &r) {
        return Codigos{codigoOuNulo(r[0].edit), codigoOuNulo(r[1].edit), codigoOuNulo(r[2].edit), codigoOuNulo(r[3].edit)};
    };
    t.recomendacoesA = codigos(m_atual);
    t.recomendacoesB = codigos(m_novo);
    {
        // The inner block ends the wait cursor before the window closes, and also when executa
        // throws.
        WaitCursor espera;
        t.executa();
    }
    // Reached only when the transaction was committed, so the caller can take OK as a finished
    // transfer.
    OK = true;
    close();
}

void TF_Transferencia_Objeto_Custo::SpeedButton2Click()
{
    // Tells the caller that nothing was transferred.
    OK = false;
    close();
}
