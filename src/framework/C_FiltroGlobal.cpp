/*
 * Lets the user write an SQL condition and an ordering, then wraps the list's principal SQL in a
 * SELECT that carries both. Filtro copies the main query's parameters, fills the field lists and
 * then shows the dialog or applies at once. The operator buttons append text to MemoWhere and the
 * ordering buttons move names between two lists; montaComando later reads the statement's variable
 * parts straight from these widgets. B_OKClick tries a variant that returns no rows before Filtro
 * hands the statement out. SQL_MAINTABLE and CONDICAO_EXTRA must be set before Filtro is called.
 */
#include "C_FiltroGlobal.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "SqlText.h"
#include "TextoVirgulas.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The leading blank is part of the mark: without it a field called nomedesc would be taken for a
// descending nome.
const QString Desc = QStringLiteral(" desc");

QPushButton *botao(QWidget *owner, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could click one
    // of them by accident.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A name the server reads the same without quotes (it folds unquoted names to lower case).
bool nomeSimples(const QString &nome)
{
    // \A and \z tie the match to the whole text; a plain $ would also accept a line break at the
    // end. data_1 passes, while Data and 1a do not.
    static const QRegularExpression re(QStringLiteral("\\A[a-z_][a-z0-9_]*\\z"));
    return re.match(nome).hasMatch();
}

// Drops the descending mark whatever its case: "nome desc" has 9 characters, less the 5 of the
// mark leaves "nome". An item without the mark comes back unchanged.
QString semDesc(const QString &item)
{
    return item.endsWith(Desc, Qt::CaseInsensitive) ? item.left(item.size() - Desc.size()) : item;
}
}

TF_FiltroGlobal::TF_FiltroGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    setWindowTitle(QStringLiteral("Filtro"));

    // Tests run on this separate query, so the list's own query is not closed or changed while a
    // criterion is being tried.
    Query1 = new ::Query(this, QStringLiteral("Query1"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "Critério de Seleção"
    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    ListFieldWhere = new QListWidget(tab1);
    ListFieldWhere->setObjectName(QStringLiteral("ListFieldWhere"));
    // With sorting on, a name added later goes to its alphabetical place, not to the end.
    ListFieldWhere->setSortingEnabled(true);
    MemoWhere = new QPlainTextEdit(tab1);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));

    auto *operadores = new QGroupBox(QStringLiteral("Operadores"), tab1);
    operadores->setObjectName(QStringLiteral("GroupBox1"));
    B_Igual = botao(operadores, "B_Igual", QStringLiteral("="), QStringLiteral("Igual"));
    B_Diferente = botao(operadores, "B_Diferente", QStringLiteral("<>"), QStringLiteral("Diferente"));
    B_Menor = botao(operadores, "B_Menor", QStringLiteral("<"), QStringLiteral("Menor"));
    B_Maior = botao(operadores, "B_Maior", QStringLiteral(">"), QStringLiteral("Maior"));
    B_MenorIgual = botao(operadores, "B_MenorIgual", QStringLiteral("<="), QStringLiteral("Menor ou Igual"));
    B_MaiorIgual = botao(operadores, "B_MaiorIgual", QStringLiteral(">="), QStringLiteral("Maior ou Igual"));
    B_Iniciado = botao(operadores, "B_Iniciado", QStringLiteral("Iniciado por"));
    B_Contendo = botao(operadores, "B_Contendo", QStringLiteral("Contendo"));
    B_Finalizado = botao(operadores, "B_Finalizado", QStringLiteral("Finalizado por"));
    B_Periodo = botao(operadores, "B_Periodo", QStringLiteral("Período"));
    B_E = botao(operadores, "B_E", QStringLiteral("E"));
    B_OU = botao(operadores, "B_OU", QStringLiteral("OU"));
    B_AbreParenteses = botao(operadores, "B_AbreParenteses", QStringLiteral("("), QStringLiteral("Abre Parênteses"));
    B_FechaParenteses = botao(operadores, "B_FechaParenteses", QStringLiteral(")"), QStringLiteral("Fecha Parênteses"));
    auto *gOp = new QGridLayout(operadores);
    // The position in this list decides the place in the grid, two buttons to a row: B_Periodo has
    // index 9, so it lands in row 4, column 1.
    const QList<QPushButton *> ops = {B_Igual, B_Diferente, B_Menor, B_Maior, B_MenorIgual, B_MaiorIgual, B_Iniciado,
                                      B_Contendo, B_Finalizado, B_Periodo, B_E, B_OU, B_AbreParenteses, B_FechaParenteses};
    for (int i = 0; i < ops.size(); ++i)
        gOp->addWidget(ops[i], i / 2, i % 2);
    B_Limpar = botao(tab1, "B_Limpar", QStringLiteral("&Limpar"));
    B_Restaurar = botao(tab1, "B_Restaurar", QStringLiteral("&Restaurar"));

    auto *l1 = new QGridLayout(tab1);
    l1->addWidget(new QLabel(QStringLiteral("Campos disponíveis"), tab1), 0, 0);
    l1->addWidget(ListFieldWhere, 1, 0, 2, 1);
    l1->addWidget(MemoWhere, 1, 1);
    l1->addWidget(operadores, 1, 2);
    auto *lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(B_Limpar);
    lb->addWidget(B_Restaurar);
    l1->addLayout(lb, 2, 1, 1, 2);
    // The page was made without a parent; addTab hands it to PageControl1, which owns it from here
    // on.
    PageControl1->addTab(tab1, QStringLiteral("Critério de Seleção"));

    // "Classificação"
    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("TabSheet2"));
    ListFieldOrder = new QListWidget(tab2);
    ListFieldOrder->setObjectName(QStringLiteral("ListFieldOrder"));
    ListFieldOrder->setSortingEnabled(true);
    // Left unsorted on purpose, unlike the two field lists: the order of these items is the order
    // of the columns in the ORDER BY.
    ListFieldOrderSelect = new QListWidget(tab2);
    ListFieldOrderSelect->setObjectName(QStringLiteral("ListFieldOrderSelect"));
    B_Adiciona = botao(tab2, "B_Adiciona", QStringLiteral("&Adiciona >>"));
    B_Remove = botao(tab2, "B_Remove", QStringLiteral("<< &Remove"));
    ckDesc = new QCheckBox(QStringLiteral("Decrescente"), tab2);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    auto *l2 = new QGridLayout(tab2);
    l2->addWidget(ListFieldOrder, 0, 0, 4, 1);
    l2->addWidget(B_Adiciona, 0, 1);
    l2->addWidget(B_Remove, 1, 1);
    l2->addWidget(ckDesc, 2, 1);
    l2->addWidget(new QLabel(QStringLiteral("Classificar por"), tab2), 0, 2);
    l2->addWidget(ListFieldOrderSelect, 1, 2, 3, 1);
    PageControl1->addTab(tab2, QStringLiteral("Classificação"));

    B_OK = botao(this, "B_OK", QStringLiteral("&OK"));
    B_Cancela = botao(this, "B_Cancela", QStringLiteral("&Cancela"));
    auto *rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(B_OK);
    rodape->addWidget(B_Cancela);
    auto *l = new QVBoxLayout(this);
    l->addWidget(PageControl1);
    l->addLayout(rodape);

    // Drops the checked flag of the clicked signal, so the handlers below can be plain functions
    // without arguments.
    auto liga = [this](QPushButton *b, std::function<void()> f) {
        Guard::connect(b, &QPushButton::clicked, this, [f](bool) { f(); });
    };
    // The dialog closes only when the test passed; after a failure it stays open with the text as
    // typed, so the user can correct it.
    liga(B_OK, [this] {
        if (B_OKClick())
            accept();
    });
    liga(B_Cancela, [this] { reject(); });
    liga(B_Igual, [this] { Comparacao(QStringLiteral("Valor igual a"), QStringLiteral("=")); });
    liga(B_Diferente, [this] { Comparacao(QStringLiteral("Diferente de"), QStringLiteral("<>")); });
    liga(B_Menor, [this] { Comparacao(QStringLiteral("Menor que"), QStringLiteral("<")); });
    liga(B_Maior, [this] { Comparacao(QStringLiteral("Maior que"), QStringLiteral(">")); });
    liga(B_MenorIgual, [this] { Comparacao(QStringLiteral("Menor ou igual a"), QStringLiteral("<=")); });
    liga(B_MaiorIgual, [this] { Comparacao(QStringLiteral("Maior ou igual a"), QStringLiteral(">=")); });
    // The last two arguments go before and after the typed value: abc becomes abc% here, %abc% for
    // Contendo and %abc for Finalizado.
    liga(B_Iniciado, [this] { Padrao(QStringLiteral("Iniciado por"), {}, QStringLiteral("%")); });
    liga(B_Contendo, [this] { Padrao(QStringLiteral("Contendo"), QStringLiteral("%"), QStringLiteral("%")); });
    liga(B_Finalizado, [this] { Padrao(QStringLiteral("Finalizado por"), QStringLiteral("%"), {}); });
    liga(B_Periodo, [this] { PeriodoClick(); });
    liga(B_E, [this] { AcrescentaCriterio(QStringLiteral(" AND ")); });
    liga(B_OU, [this] { AcrescentaCriterio(QStringLiteral(" OR ")); });
    liga(B_AbreParenteses, [this] { AcrescentaCriterio(QStringLiteral(" ( ")); });
    liga(B_FechaParenteses, [this] { AcrescentaCriterio(QStringLiteral(" ) ")); });
    liga(B_Limpar, [this] { MemoWhere->clear(); });
    // StrWhere is the text MemoWhere held when Filtro was called, so this undoes the changes made
    // since the dialog was opened.
    liga(B_Restaurar, [this] { MemoWhere->setPlainText(StrWhere); });
    liga(B_Adiciona, [this] { AdicionaClick(); });
    liga(B_Remove, [this] { RemoveClick(); });
    Guard::connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { AdicionaClick(); });
    Guard::connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
                   [this](QListWidgetItem *) { RemoveClick(); });
}

QString TF_FiltroGlobal::commaText(const QStringList &items)
{
    return TextoVirgulas::junta(items);
}

QStringList TF_FiltroGlobal::splitCommaText(const QString &text)
{
    return TextoVirgulas::separa(text);
}

// Replaces the chosen ordering. Call it before Filtro, because preencheListas reads this list to
// decide which fields are still on offer.
void TF_FiltroGlobal::setOrderCommaText(const QString &text)
{
    ListFieldOrderSelect->clear();
    ListFieldOrderSelect->addItems(splitCommaText(text));
}

QString TF_FiltroGlobal::orderCommaText() const
{
    QStringList items;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        items << ListFieldOrderSelect->item(i)->text();
    return commaText(items);
}

// Refills both field lists from the main query. A field already chosen for the ordering is left
// out of ListFieldOrder, so it can't be picked twice; ListFieldWhere gets every field, since a
// condition may name one repeatedly.
void TF_FiltroGlobal::preencheListas()
{
    ListFieldWhere->clear();
    ListFieldOrder->clear();
    // Compared without the descending mark and without regard to case: a chosen "Nome desc" keeps
    // the field nome out of the list on offer.
    QStringList escolhidos;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        escolhidos << semDesc(ListFieldOrderSelect->item(i)->text().trimmed());
    for (int i = 0; i < MTable->fieldCount(); ++i) {
        const QString nome = MTable->field(i).fieldName();
        ListFieldWhere->addItem(nome);
        if (!escolhidos.contains(nome, Qt::CaseInsensitive))
            ListFieldOrder->addItem(nome);
    }
}

// The parameters and lists are taken afresh on each call, but MemoWhere and the chosen ordering
// are kept, so the caller can preset them or reuse the dialog. This method does not touch the main
// query's SQL: the caller has to put the returned text into it.
QString TF_FiltroGlobal::Filtro(Query *mainTable, bool oculto)
{
    MTable = mainTable;
    ParametersValues.clear();
    ParametersCount = mainTable->params().count();
    // Saved with name and type, because the wrapped statement still contains the principal SQL and
    // needs the same parameters when it is tested.
    for (const Param &p : mainTable->params())
        ParametersValues.append({p.value(), p.name(), p.dataType()});
    preencheListas();
    // Must be read before the dialog is shown, since B_Restaurar brings back this text.
    StrWhere = MemoWhere->toPlainText();

    if (oculto) {
        // The message was shown; a statement that failed its test is never handed out.
        if (!B_OKClick())
            throw Abort();
        return ResultCommand;
    }
    if (Dialogs::instance().execModal(this) == QDialog::Accepted)
        return ResultCommand;
    // ResultCommand may hold a statement that failed its test before the user cancelled, so it is
    // not used here.
    return mainTable->sqlText();
}

// Returns just the column list, without the words "order by"; montaComando adds those. The items
// nome and "Data desc" give nome, a comma, and Data passed through SqlText::identifier with "
// desc" after it. Blank items are skipped, and an empty list gives an empty text.
QString TF_FiltroGlobal::ordemSql() const
{
    QStringList partes;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i) {
        const QString item = ListFieldOrderSelect->item(i)->text().trimmed();
        if (item.isEmpty())
            continue;
        // The mark has to be taken off before the name is passed to SqlText::identifier, or it
        // would become part of the name.
        const bool desc = item.endsWith(Desc, Qt::CaseInsensitive);
        const QString nome = semDesc(item);
        partes << ((desc || !nomeSimples(nome)) ? SqlText::identifier(nome) : nome) + (desc ? Desc : QString());
    }
    return partes.join(QLatin1Char(','));
}

// Wraps the principal SQL as a subquery X, so the condition and ordering refer to its result
// columns, whatever joins or WHERE it has inside. With the criterion a = 1 and the extra b = 2 the
// condition is (a = 1) AND (b = 2); teste adds "and 1 = 0" behind it, or a WHERE of its own when
// there is no condition.
QString TF_FiltroGlobal::montaComando(bool teste) const
{
    const QString criterio = MemoWhere->toPlainText().trimmed();
    const QString extra = CONDICAO_EXTRA.trimmed();
    // The two texts are checked one by one, as typed, before parentheses are put round them. An
    // Exception thrown here ends up in the catch of B_OKClick and is shown as a filter error.
    SqlText::checkCriterion(criterio);
    SqlText::checkCriterion(extra);
    QString condicao;
    // The parentheses keep an OR inside its own part. Without them a = 1 OR b = 2 followed by and
    // 1 = 0 would still return rows where a = 1, because AND binds tighter than OR.
    if (!criterio.isEmpty() && !extra.isEmpty())
        condicao = QLatin1Char('(') + criterio + QStringLiteral(") AND (") + extra + QLatin1Char(')');
    else if (!criterio.isEmpty())
        condicao = QLatin1Char('(') + criterio + QLatin1Char(')');
    else if (!extra.isEmpty())
        condicao = QLatin1Char('(') + extra + QLatin1Char(')');

    // The principal SQL may end in a line comment: ") X" goes on a line of its own.
    QString principal = SQL_MAINTABLE;
    if (!principal.endsWith(QLatin1Char('\n')))
        principal += QLatin1Char('\n');
    QString cmd = QStringLiteral("SELECT * FROM ( ") + principal + QStringLiteral(") X");
    // The mark makes every run of the statement read-only under the time limit,
    // whoever reopens it (a title click, a refresh).
    if (!condicao.isEmpty())
        cmd += QStringLiteral(" where ") + SqlText::userTextMark() + QLatin1Char(' ') + condicao.trimmed() + (teste ? QStringLiteral(" and 1 = 0") : QString());
    else if (teste)
        cmd += QStringLiteral(" where 1 = 0");
    const QString ordem = ordemSql();
    if (!ordem.isEmpty())
        cmd += QStringLiteral("/* Clausula ORDER BY */") + QStringLiteral(" order by ") + ordem;
    return cmd;
}

// Builds the statement twice from the same widgets, once to hand out and once to test. The test
// makes the server parse the condition and the ordering without returning rows, so a wrong column
// name or a missing parenthesis shows up here and not in the list window.
bool TF_FiltroGlobal::B_OKClick()
{
    try {
        // Assigned before the test, so its content counts only when this method returns true.
        ResultCommand = montaComando(false);
        const QString teste = montaComando(true);
        Query1->close();
        Query1->setSqlText(teste);
        for (const Parametro &p : ParametersValues) {
            // Matched by name, not by position; a saved parameter that the test statement does not
            // have is skipped.
            if (Param *alvo = Query1->params().find(p.Nome)) {
                alvo->setValue(p.Valor);
                alvo->setDataType(p.Tipo);
            }
        }
        Query1->open();
        Query1->close();
    } catch (const Exception &e) {
        Query1->close();
        Dialogs::error(this, QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n")
                                 + e.message());
        return false;
    }
    return true;
}

QString TF_FiltroGlobal::campoSelecionado() const
{
    const QListWidgetItem *item = ListFieldWhere->currentItem();
    return item ? item->text() : QString();
}

// Turns a typed value into SQL text according to the type of the field; a field not found is
// treated as Unknown. When no value can be made, it shows the date message and throws Abort, so
// the calling handler ends before it changes MemoWhere.
QString TF_FiltroGlobal::valorFormatado(const QString &campo, const QString &valor) const
{
    const Field *f = MTable ? MTable->findField(campo) : nullptr;
    const std::optional<QString> v = SqlText::criterionValue(f ? f->dataType() : FieldType::Unknown, valor);
    if (!v) {
        Dialogs::error(const_cast<TF_FiltroGlobal *>(this), QStringLiteral("Data Inválida!\nEstilo válido : DD/MM/AAAA"));
        throw Abort();
    }
    return *v;
}

// Adds at the end of the memo, wherever the cursor stands. setPlainText also resets the memo's
// undo history.
void TF_FiltroGlobal::AcrescentaCriterio(const QString &texto)
{
    MemoWhere->setPlainText(MemoWhere->toPlainText() + texto);
}

// Appends one comparison, for example the field idade with the operator >= and the value 18. A
// cancelled prompt counts as an empty value, and an empty value adds nothing.
void TF_FiltroGlobal::Comparacao(const QString &caption, const QString &operador)
{
    QString valor;
    if (!Dialogs::instance().inputText(this, caption, caption, valor))
        valor.clear();
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Selecione um campo disponível!"));
        return;
    }
    if (valor.isEmpty())
        return;
    AcrescentaCriterio(QLatin1Char(' ') + SqlText::identifier(campo) + QLatin1Char(' ') + operador + QLatin1Char(' ')
                       + valorFormatado(campo, valor));
}

// Appends a LIKE condition. Blanks round the typed value are removed first, so a pattern can't
// begin or end with a blank the user typed.
void TF_FiltroGlobal::Padrao(const QString &caption, const QString &antes, const QString &depois)
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Nenhum campo foi selecionado !"));
        return;
    }
    QString valor;
    if (!Dialogs::instance().inputText(this, caption, caption, valor))
        return;
    valor = valor.trimmed();
    if (valor.isEmpty())
        return;
    // The server has no LIKE for numbers: compare their text, as a pattern means.
    const Field *f = MTable ? MTable->findField(campo) : nullptr;
    // A field that can't be found is taken as text and gets no cast. For a number, Iniciado with
    // 12 compares the digits, so 12, 120 and 1234 match.
    const bool texto = !f || SqlText::kindOf(f->dataType()) == SqlText::Kind::Text;
    AcrescentaCriterio(QLatin1Char(' ') + SqlText::identifier(campo) + (texto ? QString() : QStringLiteral("::text "))
                       + QStringLiteral("like ") + SqlText::literal(antes + valor + depois));
}

void TF_FiltroGlobal::PeriodoClick()
{
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        Dialogs::error(this, QStringLiteral("Selecione um campo disponível!"));
        return;
    }
    QString inicial, final_;
    if (!Dialogs::instance().inputText(this, QStringLiteral("Valor Inicial"), QStringLiteral("Valor Inicial"), inicial))
        inicial.clear();
    if (!Dialogs::instance().inputText(this, QStringLiteral("Valor Final"), QStringLiteral("Valor Final"), final_))
        final_.clear();
    // Both ends are formatted before the memo is changed: if the second one is refused, no
    // half-written BETWEEN is left behind.
    const QString de = valorFormatado(campo, inicial);
    const QString ate = valorFormatado(campo, final_);
    AcrescentaCriterio(QLatin1Char(' ') + SqlText::identifier(campo) + QStringLiteral("BETWEEN ") + de
                       + QStringLiteral(" AND ") + ate);
}

void TF_FiltroGlobal::AdicionaClick()
{
    QListWidgetItem *item = ListFieldOrder->currentItem();
    if (!item)
        return;
    // The text is copied first, because the next line deletes the item.
    const QString nome = item->text();
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
    ListFieldOrderSelect->addItem(ckDesc->isChecked() ? nome + Desc : nome);
}

void TF_FiltroGlobal::RemoveClick()
{
    QListWidgetItem *item = ListFieldOrderSelect->currentItem();
    if (!item)
        return;
    // The field returns to the list on offer under its bare name; B_Adiciona decides anew from
    // ckDesc whether it is descending.
    const QString nome = semDesc(item->text().trimmed());
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
    ListFieldOrder->addItem(nome);
}
