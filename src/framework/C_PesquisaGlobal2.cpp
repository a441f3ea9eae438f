/*
 * Lets the user search a chosen column of a caller's statement and sort by a clicked title, by
 * rewriting the SQL lines around two markers. TF_PesquisaGlobal2::Open wraps the statement and
 * adds the markers; the inherited abre opens it, runs the dialog and returns one column of the
 * chosen row. PesquisaPalavra replaces the lines from the Where marker up to the OrderBy marker,
 * and DBGrid1TitleClick replaces those from the OrderBy marker on, so a search keeps the sort
 * order and a sort keeps the condition. A derived constructor must call montaBotaoPesquisa, which
 * also lays out the footer.
 */
#include "C_PesquisaGlobal2.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Guard.h"
#include "Query.h"
#include "SearchDialogParts.h"
#include "SqlMarkers.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

namespace {
using SearchDialogParts::botao;
using SearchDialogParts::itemMenu;
QRadioButton *radio(QWidget *owner, const char *name, const QString &caption)
{
    auto *r = new QRadioButton(caption, owner);
    r->setObjectName(QLatin1String(name));
    return r;
}

// In Qt, Key_Return is the main key and Key_Enter the one on the keypad, so both are listed.
const QList<QKeySequence> Enter = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}

TF_PesquisaColuna::TF_PesquisaColuna(const QString &name, const QStringList &operadores, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(600, 440);

    Query = new ::Query(this, QStringLiteral("Query"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents); // column titles are read whole
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = radio(Panel1, "RadioMaiuscula", QStringLiteral("&Maiúsculas"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = radio(Panel1, "RadioMinuscula", QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio(Panel1, "RadioIdentico", QStringLiteral("&Idêntico"));
    auto *lp = new QGridLayout(Panel1);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(ComboBox1, 0, 0);
    lp->addWidget(ComboBox2, 0, 1);
    lp->addWidget(Word_Search, 0, 2);
    auto *casos = new QHBoxLayout;
    casos->addWidget(RadioMaiuscula);
    casos->addWidget(RadioMinuscula);
    casos->addWidget(RadioIdentico);
    casos->addStretch();
    lp->addLayout(casos, 1, 0, 1, 3);
    lp->setColumnStretch(2, 1);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    DBGrid1->setReadOnly(true);

    B_OK = botao(this, "B_OK", QStringLiteral("&OK"));
    B_Cancela = botao(this, "B_Cancela", QStringLiteral("&Cancela"));
    B_Tabela = botao(this, "B_Tabela", QStringLiteral("&Tabela"));
    B_Tabela->hide();

    // The footer with OK and Cancela is missing here on purpose: montaBotaoPesquisa adds it from
    // the derived constructor.
    auto *l = new QVBoxLayout(this);
    l->addWidget(Panel1);
    l->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisa1 = itemMenu(PopupMenu1, DBGrid1, "Pesquisa1", QStringLiteral("&Pesquisar"), {QKeySequence(Qt::Key_F3)});
    OK1 = itemMenu(PopupMenu1, DBGrid1, "OK1", QStringLiteral("&OK"), Enter);
    Cancela1 = itemMenu(PopupMenu1, DBGrid1, "Cancela1", QStringLiteral("&Cancela"), {QKeySequence(Qt::Key_Escape)});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    Guard::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Enter anywhere in the word panel runs the search.
    auto *enter = new QAction(Panel1);
    enter->setObjectName(QStringLiteral("PesquisaEnter"));
    enter->setShortcuts(Enter);
    enter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(enter);

    Guard::connect(B_OK, &QPushButton::clicked, this, [this](bool) { accept(); });
    Guard::connect(B_Cancela, &QPushButton::clicked, this, [this](bool) { reject(); });
    Guard::connect(Pesquisa1, &QAction::triggered, this, [this](bool) {
        if (Pesquisa1->isEnabled())
            PesquisaPalavra();
    });
    // Does not look at the search button's state, so Enter with an empty word still searches;
    // Contendo then gives LIKE '%%', which leaves out rows where the column is null.
    Guard::connect(enter, &QAction::triggered, this, [this](bool) { PesquisaPalavra(); });
    Guard::connect(OK1, &QAction::triggered, this, [this](bool) { B_OK->click(); });
    Guard::connect(Cancela1, &QAction::triggered, this, [this](bool) { B_Cancela->click(); });
    Guard::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { B_OK->click(); });
    Guard::connect(DBGrid1, &TDBGrid::titleClicked, this, [this](int column, const QString &) { DBGrid1TitleClick(column); });
    // The derived constructor makes the button after this one has run, so the lambda asks for it
    // at each change instead of capturing it here.
    Guard::connect(Word_Search, &QLineEdit::textChanged, this,
                   [this](const QString &t) { botaoPesquisa()->setEnabled(!t.isEmpty()); });
}

// Builds the part of the condition after the column name. The value is trimmed and its quotes are
// doubled, so Iniciado with " D'Avila " gives LIKE 'D''Avila%'. An operator other than the three
// words is copied as it stands: >= with 10 gives >= '10'.
QString TF_PesquisaColuna::Predicado(const QString &operador, const QString &valor)
{
    QString v = valor.trimmed();
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

void TF_PesquisaColuna::reabre()
{
    Query->close();
    Query->open();
}

// Lists the field names of the query, which abre has opened by now, and selects defaultField,
// counted from 1. It also asks showEvent to put the focus on the word.
void TF_PesquisaColuna::preparaPalavra(pgStyle style, int defaultField)
{
    ComboBox1->clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ComboBox1->addItem(Query->field(i).fieldName());
    ComboBox1->setCurrentIndex(defaultField - 1);
    m_focaPalavra = true;
}

Value TF_PesquisaColuna::abre(const QStringList &lines, int resultField, int defaultField, int defaultOperator,
                              pgStyle style)
{
    // Closes the query on each way out of abre, including an exception from open. The result is
    // read from the current row before this destructor runs.
    struct Fecha {
        ::Query *q;
        ~Fecha() { q->close(); }
    } fecha{Query};
    ResultField = resultField;
    Query->close();
    Query->setSql(lines);
    Query->open();

    const bool palavra = style == pgWordSearch;
    botaoPesquisa()->setVisible(palavra);
    Panel1->setVisible(palavra);
    Pesquisa1->setVisible(palavra);
    Pesquisa1->setEnabled(palavra);
    // Cleared first so that a listing without the word panel does not inherit the focus request of
    // an earlier call.
    m_focaPalavra = false;
    if (palavra) {
        preparaPalavra(style, defaultField);
        // Counted from 1 in the operator list given to the constructor: for TF_PesquisaGlobal2, 1
        // is Contendo and 4 is "=". Reordering that list changes what callers' numbers select, and
        // 0 leaves nothing selected.
        ComboBox2->setCurrentIndex(defaultOperator - 1);
    }
    // Word_Search keeps the word of the previous call, so no textChanged may arrive and the
    // button's state is worked out here.
    botaoPesquisa()->setEnabled(!Word_Search->text().isEmpty());

    if (Dialogs::instance().execModal(this) != QDialog::Accepted)
        return {};
    // OK on an empty list, or with a column number outside 1 to fieldCount, gives null just as a
    // cancel does.
    if (!Query->active() || Query->isEmpty() || ResultField < 1 || ResultField > Query->fieldCount())
        return {};
    return Query->field(ResultField - 1).value();
}

void TF_PesquisaColuna::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Guard::run(this, [this] {
        if (m_focaPalavra && Word_Search->isVisible()) {
            Word_Search->setFocus();
            // Selects the word left from the previous call, so typing replaces it.
            Word_Search->selectAll();
        } else {
            DBGrid1->setFocus();
        }
    });
}

// Replaces the current condition with one built from the chosen column, operator and word, then
// reopens the query. Conditions do not add up: each search starts from the statement without the
// previous one.
void TF_PesquisaColuna::PesquisaPalavra()
{
    WaitCursor espera;
    QStringList lines = Query->sql();
    const int onde = SqlMarkers::lastMarkerLine(lines, SqlMarkers::Where);
    const int ordem = SqlMarkers::lastMarkerLine(lines, SqlMarkers::OrderBy);
    // Without a Where marker the condition goes before the OrderBy marker, or at the end if that
    // is missing too.
    int inserir = onde >= 0 ? onde : (ordem >= 0 ? ordem : int(lines.size()));
    if (onde >= 0)
        lines.erase(lines.begin() + onde, ordem > onde ? lines.begin() + ordem : lines.end());

    const QString operador = ComboBox2->currentText();
    const bool padrao = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
                        || operador == QLatin1String("Finalizado");
    // The server has no UPPER or LIKE for numbers and dates: their text is compared,
    // as the word search means.
    const QString nome = SqlText::identifier(ComboBox1->currentText());
    QString coluna, valor = Word_Search->text();
    // Column and word are folded alike, so the first two choices ignore case: "ana" is compared as
    // ANA with the upper-case column text.
    if (RadioMaiuscula->isChecked()) {
        coluna = QStringLiteral("Upper(") + nome + QStringLiteral("::text)");
        valor = valor.toUpper();
    } else if (RadioMinuscula->isChecked()) {
        coluna = QStringLiteral("Lower(") + nome + QStringLiteral("::text)");
        valor = valor.toLower();
    } else {
        // Without LIKE the column is compared in its own type: for > 10 a numeric 9 is left out,
        // whereas the text forms above would let it in, because '9' sorts after '10'.
        coluna = padrao ? nome + QStringLiteral("::text") : nome;
    }
    // The marker goes back with the condition so that the next search can find and replace both.
    lines.insert(inserir, SqlMarkers::Where);
    lines.insert(inserir + 1, QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + Predicado(operador, valor));
    Query->close();
    Query->setSql(lines);
    Query->open();
    depoisDaPesquisa();
}

// Sorts by the clicked column. Unlike OrdenaConsulta it does not alternate: clicking the same
// title again produces the same ORDER BY.
void TF_PesquisaColuna::DBGrid1TitleClick(int column)
{
    const Field *f = DBGrid1->gridModel()->field(column);
    if (!f)
        return;
    QStringList lines = Query->sql();
    const int ordem = SqlMarkers::lastMarkerLine(lines, SqlMarkers::OrderBy);
    // Drops the marker and the old clause together; both are appended again below, so clauses do
    // not pile up. Nothing but the ordering may follow this marker, since it would be lost here.
    if (ordem >= 0)
        lines.erase(lines.begin() + ordem, lines.end());
    lines << SqlMarkers::OrderBy << QStringLiteral("ORDER BY ") + SqlText::identifier(f->fieldName());
    Query->close();
    Query->setSql(lines);
    Query->open();
}

// Creates the search button beside the word box and adds the footer row. Call it once per window,
// as each call adds another footer. The casts rely on the constructor giving Panel1 a QGridLayout
// and the dialog a QVBoxLayout; changing either there means changing it here.
QPushButton *TF_PesquisaColuna::montaBotaoPesquisa(const char *name, const QString &caption)
{
    QPushButton *b = botao(Panel1, name, caption);
    b->setEnabled(false);
    static_cast<QGridLayout *>(Panel1->layout())->addWidget(b, 0, 3);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(B_Tabela);
    rodape->addStretch();
    rodape->addWidget(B_OK);
    rodape->addWidget(B_Cancela);
    static_cast<QVBoxLayout *>(layout())->addLayout(rodape);
    return b;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : TF_PesquisaColuna(QStringLiteral("F_PesquisaGlobal2"),
                        {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")},
                        parent)
{
    B_Pesquisa = montaBotaoPesquisa("B_Pesquisa", QStringLiteral("&Pesquisar"));
    Guard::connect(B_Pesquisa, &QPushButton::clicked, this, [this](bool) { B_PesquisaClick(); });
}

// Wraps SQL as a derived table, so the added WHERE and ORDER BY can use its result columns,
// aliases included, even when it has its own WHERE or GROUP BY. SQL must therefore be valid as a
// subquery, with no closing semicolon. The markers start with nothing between them, so the first
// listing is unfiltered.
Value TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                               pgStyle Style)
{
    return abre({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), SqlMarkers::Where, SqlMarkers::OrderBy},
                ResultField, DefaultField, DefaultOperator, Style);
}
