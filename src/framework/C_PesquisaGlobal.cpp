/*
 * Runs a modal lookup over a query whose SQL the caller supplies and returns one column of the
 * chosen row. Open loads the list through FormShow, waits for the dialog, copies the current row
 * into Results and closes the query on leaving, so GetResults reads that copy and not the query.
 * With WordSearch set, bindWord turns the typed word into a pattern and each search reopens the
 * query with it. OrdenaConsulta does not depend on the dialog: it rewrites the ordering of the
 * query behind a grid, and title clicks here call it.
 */
#include "C_PesquisaGlobal.h"
#include "SqlMarkers.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "SearchDialogParts.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {
using SearchDialogParts::botao;
using SearchDialogParts::itemMenu;
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(560, 420);

    // The member Query hides the class of the same name, so the type needs the :: prefix.
    Query = new ::Query(this, QStringLiteral("Query"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    B_Pesquisa = botao(Panel1, "B_Pesquisa", QStringLiteral("&Pesquisar"));
    auto *lp = new QHBoxLayout(Panel1);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(Word_Search, 1);
    lp->addWidget(RadioButton1);
    lp->addWidget(RadioButton2);
    lp->addWidget(RadioButton3);
    lp->addWidget(B_Pesquisa);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    DBGrid1->setReadOnly(true);

    B_OK = botao(this, "B_OK", QStringLiteral("&OK"));
    B_Cancela = botao(this, "B_Cancela", QStringLiteral("&Cancela"));
    B_Tabela = botao(this, "B_Tabela", QStringLiteral("&Tabela"));
    B_Tabela->hide();
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(B_Tabela);
    rodape->addStretch();
    rodape->addWidget(B_OK);
    rodape->addWidget(B_Cancela);
    auto *l = new QVBoxLayout(this);
    l->addWidget(Panel1);
    l->addWidget(DBGrid1, 1);
    l->addLayout(rodape);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisa1 = itemMenu(PopupMenu1, DBGrid1, "Pesquisa1", QStringLiteral("&Pesquisar"), {QKeySequence(Qt::Key_F3)});
    OK1 = itemMenu(PopupMenu1, DBGrid1, "OK1", QStringLiteral("&OK"),
                   {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = itemMenu(PopupMenu1, DBGrid1, "Cancela1", QStringLiteral("&Cancela"), {QKeySequence(Qt::Key_Escape)});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    Guard::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Enter anywhere in the word panel runs the search.
    auto *enter = new QAction(Panel1);
    enter->setObjectName(QStringLiteral("PesquisaEnter"));
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The shortcut answers only while focus is inside Panel1, so Enter pressed in the grid does
    // not start a search.
    enter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(enter);

    Guard::connect(B_OK, &QPushButton::clicked, this, [this](bool) { accept(); });
    Guard::connect(B_Cancela, &QPushButton::clicked, this, [this](bool) { reject(); });
    Guard::connect(B_Pesquisa, &QPushButton::clicked, this, [this](bool) { B_PesquisaClick(); });
    Guard::connect(Pesquisa1, &QAction::triggered, this, [this](bool) {
        // FormShow disables this item when WordSearch is off, since there is no word to bind then.
        if (Pesquisa1->isEnabled())
            B_PesquisaClick();
    });
    Guard::connect(enter, &QAction::triggered, this, [this](bool) { B_PesquisaClick(); });
    Guard::connect(OK1, &QAction::triggered, this, [this](bool) { B_OK->click(); });
    Guard::connect(Cancela1, &QAction::triggered, this, [this](bool) { B_Cancela->click(); });
    Guard::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { B_OK->click(); });
    Guard::connect(DBGrid1, &TDBGrid::titleClicked, this, [this](int column, const QString &) { OrdenaConsulta(DBGrid1, column); });
}

// Builds the pattern from the radio buttons: with " ana " typed, RadioButton2 gives "ANA%",
// RadioButton3 gives "%ANA" and the default gives "%ANA%". An empty word leaves only the percent
// signs, which match any non-null text.
void TF_PesquisaGlobal::bindWord()
{
    const QString palavra = Word_Search->text().toUpper().trimmed();
    QString padrao;
    if (RadioButton2->isChecked())
        padrao = palavra + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        padrao = QLatin1Char('%') + palavra;
    else
        padrao = QLatin1Char('%') + palavra + QLatin1Char('%');
    // A query without this parameter is left as it is.
    if (Param *p = Query->params().find(QStringLiteral("WordSearch")))
        p->setAsString(padrao);
}

// Prepares the dialog before it is shown. The word is cleared before bindWord runs, so the first
// listing is not narrowed by the previous call's word, and the binding comes before open so that
// the query runs with it. The radio buttons are not reset and keep their last choice.
void TF_PesquisaGlobal::FormShow()
{
    Pesquisa1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch)
        bindWord();
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Guard::run(this, [this] {
        if (WordSearch)
            Word_Search->setFocus();
        else
            DBGrid1->setFocus();
    });
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    WaitCursor espera;
    bindWord();
    Query->close();
    Query->open();
}

Value TF_PesquisaGlobal::Open()
{
    // Closes the query on each way out of Open: cancel, normal return or an exception, including
    // one from FormShow. The returned Value is built before this destructor runs.
    struct Fecha {
        ::Query *q;
        ~Fecha() { q->close(); }
    } fecha{Query};
    FormShow();
    if (Dialogs::instance().execModal(this) != QDialog::Accepted)
        return {};
    // Reached only after OK, so a cancelled dialog leaves the Results of the earlier choice
    // untouched.
    Results.clear();
    Results.resize(Query->fieldCount());
    // OK on an empty list still sizes Results to the column count but fills it with null values,
    // so GetResults cannot return the row of an earlier choice.
    const bool temLinha = Query->active() && !Query->isEmpty();
    for (int i = 0; i < Query->fieldCount(); ++i)
        Results[i] = temLinha ? Query->field(i).value() : Value();
    // ResultField counts from 1: 2 reads Results[1], while 0 or a number beyond the last column
    // gives null.
    return ResultField >= 1 && ResultField <= Results.size() ? Results[ResultField - 1] : Value();
}

Value TF_PesquisaGlobal::GetResults(int index) const
{
    // While Results is still empty, each index falls outside the range and gives null.
    return index >= 1 && index <= Results.size() ? Results[index - 1] : Value();
}

void OrdenaConsulta(TDBGrid *grid, int column)
{
    Query *q = grid ? grid->query() : nullptr;
    if (!q)
        return;
    const Field *f = grid->gridModel()->field(column);
    if (!f)
        return;
    WaitCursor espera;
    // Kept aside because aplica replaces the text and then puts types and values back by parameter
    // name.
    const Params parametros = q->params();
    const QString antigo = q->sqlText();
    const QString campo = SqlText::identifier(f->fieldName());

    const SqlMarkers::Partes p = SqlMarkers::separa(antigo);
    QString novo = p.antes;
    if (!p.condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + p.condicao.trimmed();
    // The direction is remembered in the SQL text itself. After a first click on a column the text
    // holds its order by with the ASC comment, so the next click finds it and picks DESC; a
    // further click no longer finds the ASC form and picks ASC again. Changing the spacing or
    // wording here breaks that match.
    const QString direcao =
        antigo.contains(QStringLiteral(" order by ") + campo + QStringLiteral(" ASC /* ORDER ASC */"), Qt::CaseInsensitive)
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (p.ordem != campo)
        novo += QStringLiteral(" order by ") + campo + direcao;

    // Serves both the new statement and the return to the old one, so each gets the same parameter
    // values. A saved parameter that the text does not contain is skipped.
    auto aplica = [&](const QString &texto) {
        q->close();
        q->setSqlText(texto);
        for (const Param &antes : parametros)
            if (Param *alvo = q->params().find(antes.name())) {
                alvo->setDataType(antes.dataType());
                alvo->setValue(antes.value());
            }
        q->open();
    };
    try {
        aplica(novo);
    } catch (const Exception &) {
        Dialogs::error(grid, QStringLiteral("Erro no filtro!"));
        // The old statement is reopened before Abort is thrown, so the grid has its rows again. If
        // this call fails too, its own exception leaves instead of Abort.
        aplica(antigo);
        throw Abort();
    }
}
