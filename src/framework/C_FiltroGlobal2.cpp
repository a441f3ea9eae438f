/*
 * Filters a list by a table of conditions, with a connector, field, operator and up to two values
 * per row. The rows live in Q_Criterio; mostraLinha shows the current one in the controls and
 * escreveCampo writes a combo box choice back, with m_mostrando keeping the first from setting off
 * the second. After OK, aplica turns the rows into WHERE lines through montaCondicao, tries them
 * on QryTeste and reopens the main query with them. Marker lines in the SQL text tell where the
 * condition and the ordering begin. If the reopening fails, the old SQL is put back.
 */
#include "C_FiltroGlobal2.h"

#include "DBGrid.h"
#include "DataLink.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "SqlMarkers.h"
#include "SqlText.h"
#include "TDBEdit.h"
#include "UpdateSQL.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Conector = QStringLiteral("conector");
const QString Campo = QStringLiteral("campo");
const QString Operador = QStringLiteral("operador");
const QString Valor1 = QStringLiteral("valor1");
const QString Valor2 = QStringLiteral("valor2");

QComboBox *combo(QWidget *owner, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(owner);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    // Filling an empty combo box selects its first item, so the selection is taken away again:
    // without a row nothing may appear chosen.
    c->setCurrentIndex(-1);
    return c;
}

}

// These texts are stored in the rows and compared literally in mostraLinha, escreveCampo and
// montaCondicao. A new operator needs an entry here and its translation in montaCondicao, or the
// row is refused there as invalid.
const QStringList &TF_FiltroGlobal2::Operadores()
{
    static const QStringList ops = {
        QStringLiteral("CONTENDO"),   QStringLiteral("DENTRO"),      QStringLiteral("DIFERENTE"),
        QStringLiteral("ENTRE"),      QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
        QStringLiteral("INICIADO"),   QStringLiteral("MAIOR"),       QStringLiteral("MAIOR IGUAL"),
        QStringLiteral("MENOR"),      QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO"),
    };
    return ops;
}

// Makes a query into an empty table of criteria. The SELECT gives the five columns their names and
// widths, while 1 = 0 keeps it from returning rows; the rows are then added by the user. The same
// set-up serves any query and update object passed in.
void TF_FiltroGlobal2::PreparaTabelaCriterio(Query *q, UpdateSQL *update)
{
    q->setSql({QStringLiteral("select  rpad(' ',2) conector, "), QStringLiteral("           rpad(' ',30) campo,"),
               QStringLiteral("           rpad(' ',15) operador,"), QStringLiteral("           rpad(' ',40) valor1,"),
               QStringLiteral("           rpad(' ',40) valor2"), QStringLiteral("    from dual"),
               QStringLiteral("where 1 = 0")});
    // The three statements hold nothing but an SQL comment, so there is no command in them that
    // could change data on the server.
    update->modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    update->insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    update->deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    // The criteria live in memory only: no stored row another user could change.
    update->setUnguarded(QStringLiteral("critérios de filtro só em memória"));
    q->setUpdateObject(update);
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    resize(720, 380);

    Q_Criterio = new ::Query(this, QStringLiteral("Q_Criterio"));
    UPD_Criterio = new UpdateSQL(this);
    UPD_Criterio->setObjectName(QStringLiteral("UPD_Criterio"));
    PreparaTabelaCriterio(Q_Criterio, UPD_Criterio);
    QryTeste = new ::Query(this, QStringLiteral("QryTeste"));

    DBCtrlGrid1 = new QFrame(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    GridCriterio = new TDBGrid(DBCtrlGrid1, QStringLiteral("GridCriterio"));
    GridCriterio->setQuery(Q_Criterio);
    // The grid just shows and selects rows; editing goes through the line of controls below it,
    // which follows the current row.
    GridCriterio->setReadOnly(true);
    GridCriterio->addColumn(Conector, QStringLiteral("Conector"), 60);
    GridCriterio->addColumn(Campo, QStringLiteral("Campo"), 180);
    GridCriterio->addColumn(Operador, QStringLiteral("Operador"), 110);
    GridCriterio->addColumn(Valor1, QStringLiteral("Valor 1"), 150);
    GridCriterio->addColumn(Valor2, QStringLiteral("Valor 2"), 150);
    // eight rows at a time
    GridCriterio->setMinimumHeight(GridCriterio->verticalHeader()->defaultSectionSize() * 9 + 4);

    auto *linha = new QWidget(DBCtrlGrid1);
    linha->setObjectName(QStringLiteral("PanelLinha"));
    // The combo boxes are not bound to the query as the two edits are, so mostraLinha and
    // escreveCampo carry their values to and fro.
    DBComboBox3 = combo(linha, "DBComboBox3", {QStringLiteral("E"), QStringLiteral("OU")});
    // Left empty here: the field names depend on the main query and are filled in by Filtro.
    DBComboBox1 = combo(linha, "DBComboBox1", {});
    DBComboBox2 = combo(linha, "DBComboBox2", Operadores());
    DBEdit1 = new TDBEdit(linha, QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(Q_Criterio, Valor1);
    DBEdit2 = new TDBEdit(linha, QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(Q_Criterio, Valor2);
    auto *ll = new QHBoxLayout(linha);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(DBComboBox3);
    ll->addWidget(DBComboBox1, 2);
    ll->addWidget(DBComboBox2);
    ll->addWidget(DBEdit1, 2);
    ll->addWidget(DBEdit2, 2);
    auto *lg = new QVBoxLayout(DBCtrlGrid1);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(GridCriterio, 1);
    lg->addWidget(linha);

    DBNavigator1 = new QFrame(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    NavInsere = new QToolButton(DBNavigator1);
    NavInsere->setObjectName(QStringLiteral("NavInsere"));
    NavInsere->setText(QStringLiteral("+"));
    NavExclui = new QToolButton(DBNavigator1);
    NavExclui->setObjectName(QStringLiteral("NavExclui"));
    NavExclui->setText(QStringLiteral("-"));
    auto *ln = new QHBoxLayout(DBNavigator1);
    ln->setContentsMargins(0, 0, 0, 0);
    ln->addWidget(NavInsere);
    ln->addWidget(NavExclui);

    B_OK = new QPushButton(QStringLiteral("&OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setAutoDefault(false);
    B_Cancela = new QPushButton(QStringLiteral("&Cancela"), this);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Cancela->setAutoDefault(false);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(DBNavigator1);
    rodape->addStretch();
    rodape->addWidget(B_OK);
    rodape->addWidget(B_Cancela);
    auto *l = new QVBoxLayout(this);
    l->addWidget(DBCtrlGrid1, 1);
    l->addLayout(rodape);

    // A new row: connector "E", operator "IGUAL" and the default field.
    Q_Criterio->onNewRecord = [this](Query &q) {
        q.fieldByName(Conector).setAsString(QStringLiteral("E"));
        q.fieldByName(Operador).setAsString(QStringLiteral("IGUAL"));
        // The default is used only when the field is still blank, so a name already in the new row
        // is kept.
        if (q.fieldByName(Campo).asString().trimmed().isEmpty())
            q.fieldByName(Campo).setAsString(CampoDefault);
    };
    // Moving, changing the layout, a row, the state or a field can each alter what the controls
    // must show, so all five signals lead to the same refresh.
    connect(Q_Criterio, &Query::currentChanged, this, [this](int) { mostraLinha(); });
    connect(Q_Criterio, &Query::layoutChanged, this, [this] { mostraLinha(); });
    connect(Q_Criterio, &Query::rowChanged, this, [this](int) { mostraLinha(); });
    connect(Q_Criterio, &Query::stateChanged, this, [this](DataSetState) { mostraLinha(); });
    connect(Q_Criterio, &Query::fieldChanged, this, [this](Field *) { mostraLinha(); });

    // currentTextChanged also fires when code changes the selection, not just the user;
    // escreveCampo tells the two apart by m_mostrando.
    Guard::connect(DBComboBox3, &QComboBox::currentTextChanged, this,
                   [this](const QString &t) { escreveCampo(Conector, t); });
    Guard::connect(DBComboBox1, &QComboBox::currentTextChanged, this,
                   [this](const QString &t) { escreveCampo(Campo, t); });
    Guard::connect(DBComboBox2, &QComboBox::currentTextChanged, this,
                   [this](const QString &t) { escreveCampo(Operador, t); });
    Guard::connect(NavInsere, &QToolButton::clicked, this, [this](bool) {
        // The row being typed is posted first, so that starting a new one does not depend on the
        // user having left the controls.
        gravaLinha();
        Q_Criterio->insert();
    });
    Guard::connect(NavExclui, &QToolButton::clicked, this, [this](bool) {
        // A row that is still being edited can be removed even while the table counts as empty.
        if (Q_Criterio->active() && (Q_Criterio->isEditing() || !Q_Criterio->isEmpty()))
            Q_Criterio->remove();
    });
    Guard::connect(B_OK, &QPushButton::clicked, this, [this](bool) {
        // montaCondicao reads the stored cells, not the controls, so the last row must be written
        // and posted before the dialog closes.
        gravaLinha();
        accept();
    });
    Guard::connect(B_Cancela, &QPushButton::clicked, this, [this](bool) { reject(); });
    mostraLinha();
}

// Writes what the controls of the current row hold and posts it.
void TF_FiltroGlobal2::gravaLinha()
{
    if (!Q_Criterio->active())
        return;
    // Must come before post: text still sitting in an edit has to reach the record, or it would be
    // missing from the posted row.
    DataLink::updateRecord(Q_Criterio);
    Q_Criterio->post();
}

// Shows the current row in the combo boxes and sets which values can be typed. Without a row the
// combo boxes are disabled and empty. NULO makes the first value read-only, and the second is open
// for ENTRE alone: with IGUAL just the first can be typed, with ENTRE both.
void TF_FiltroGlobal2::mostraLinha()
{
    // While this is set, escreveCampo returns at once; otherwise showing a row would write it back
    // and put it into edit mode.
    m_mostrando = true;
    const bool temLinha = Q_Criterio->active() && (Q_Criterio->isEditing() || !Q_Criterio->isEmpty());
    auto mostra = [&](QComboBox *c, const QString &campo) {
        c->setEnabled(temLinha);
        // Stored text is trimmed before the search. A value missing from the list, such as a field
        // the main query no longer has, gives -1 and leaves the box empty.
        c->setCurrentIndex(temLinha ? c->findText(Q_Criterio->fieldByName(campo).asString().trimmed()) : -1);
    };
    mostra(DBComboBox3, Conector);
    mostra(DBComboBox1, Campo);
    mostra(DBComboBox2, Operador);
    const QString op = temLinha ? Q_Criterio->fieldByName(Operador).asString().trimmed() : QString();
    DBEdit1->setReadOnlyFlag(op == QLatin1String("NULO"));
    const bool entre = op == QLatin1String("ENTRE");
    DBEdit2->setReadOnlyFlag(!entre);
    DBEdit2->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    m_mostrando = false;
}

// Stores a choice made in a combo box in the current row, putting the row into edit mode first if
// needed. It does nothing while mostraLinha or Filtro is filling the boxes, or when there is no
// row to write to.
void TF_FiltroGlobal2::escreveCampo(const QString &campo, const QString &texto)
{
    if (m_mostrando || !Q_Criterio->active() || (!Q_Criterio->isEditing() && Q_Criterio->isEmpty()))
        return;
    if (!Q_Criterio->isEditing())
        Q_Criterio->edit();
    Q_Criterio->fieldByName(campo).setAsString(texto);
    // Going from ENTRE to IGUAL clears the second value, and going to NULO clears both, so no
    // hidden value stays in the row. A change to ENTRE keeps what is there.
    if (campo == Operador) {
        // Values the operator does not take are cleared.
        if (texto == QLatin1String("NULO"))
            Q_Criterio->fieldByName(Valor1).clear();
        if (texto != QLatin1String("ENTRE"))
            Q_Criterio->fieldByName(Valor2).clear();
        DBEdit1->reset();
        DBEdit2->reset();
    }
    mostraLinha();
}

// Turns the rows into SQL lines, or returns an empty list when there are none. The row nome
// INICIADO Ana becomes nome LIKE with the pattern Ana%; a second row OU, idade, MAIOR, 30 adds a
// line that begins with OR and compares idade > 30. A bad connector, operator or value throws, so
// no partial list is returned.
QStringList TF_FiltroGlobal2::montaCondicao() const
{
    auto formata = [this](const QString &campo, const QString &valor) -> QString {
        const Field *f = m_main ? m_main->findField(campo) : nullptr;
        const std::optional<QString> v = SqlText::criterionValue(f ? f->dataType() : FieldType::Unknown, valor);
        if (!v) {
            Dialogs::error(const_cast<TF_FiltroGlobal2 *>(this),
                           QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA"));
            throw Abort();
        }
        return *v;
    };

    QStringList lines;
    // The column numbers are looked up once, because the loop reads cells by row and column and so
    // leaves the current row of the dialog where it is.
    const int cCon = Q_Criterio->fieldByName(Conector).index(), cCampo = Q_Criterio->fieldByName(Campo).index(),
              cOp = Q_Criterio->fieldByName(Operador).index(), cV1 = Q_Criterio->fieldByName(Valor1).index(),
              cV2 = Q_Criterio->fieldByName(Valor2).index();
    for (int r = 0; r < Q_Criterio->recordCount(); ++r) {
        const auto texto = [&](int c) { return Q_Criterio->cell(r, c).toString().trimmed(); };
        QString conector;
        // The first row follows WHERE directly, so its connector is ignored, even if it is blank
        // or wrong.
        if (r > 0) {
            const QString c = texto(cCon);
            if (c == QLatin1String("E"))
                conector = QStringLiteral("AND");
            else if (c == QLatin1String("OU"))
                conector = QStringLiteral("OR");
            else
                throw Exception(QStringLiteral("Conector inválido: ") + c);
        }
        const QString op = texto(cOp);
        const QString campo = texto(cCampo);
        const QString v1 = texto(cV1);
        QString operador, valor;
        if (op == QLatin1String("NULO")) {
            operador = QStringLiteral("IS NULL");
        } else if (op == QLatin1String("DENTRO")) {
            // The list is taken as typed, without formatting by field type: 1,2,3 becomes IN
            // (1,2,3), and text items need their own quotes.
            operador = QStringLiteral("IN");
            valor = QLatin1Char('(') + v1 + QLatin1Char(')');
        } else {
            static const QHash<QString, QString> simples = {
                {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")}, {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
                {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")}, {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
                {QStringLiteral("IGUAL"), QStringLiteral("=")},         {QStringLiteral("MAIOR"), QStringLiteral(">")},
                {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},  {QStringLiteral("MENOR"), QStringLiteral("<")},
                {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},  {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
            };
            // An operator that is not in the table yields an empty text, which is how a blank or
            // unknown one is noticed.
            operador = simples.value(op);
            if (operador.isEmpty())
                throw Exception(QStringLiteral("Operador inválido: ") + op);
            // The wildcards are joined to the value before it is formatted, so that they become
            // part of the value and do not stand outside it. CONTENDO with ana gives %ana%.
            QString v = v1;
            if (op == QLatin1String("INICIADO"))
                v = v + QLatin1Char('%');
            else if (op == QLatin1String("FINALIZADO"))
                v = QLatin1Char('%') + v;
            else if (op == QLatin1String("CONTENDO"))
                v = QLatin1Char('%') + v + QLatin1Char('%');
            valor = formata(campo, v);
            if (op == QLatin1String("ENTRE"))
                valor += QStringLiteral(" AND ") + formata(campo, texto(cV2));
        }
        const QString linha =
            conector + QStringLiteral("  ") + SqlText::identifier(campo) + QLatin1Char(' ') + operador + QLatin1Char(' ') + valor;
        // values typed as they are (numbers, lists) must stay one condition
        SqlText::checkCriterion(linha);
        // The mark makes every run of the statement read-only under the time limit.
        if (r == 0)
            lines << SqlMarkers::Where << QStringLiteral("WHERE ") + SqlText::userTextMark();
        lines << linha;
    }
    return lines;
}

// Shows the dialog for one main query and applies the rows after OK. The caller reads the result
// in OK: it stays false when the user cancels or the filter can't be applied. m_main is kept
// because montaCondicao needs the field types and aplica changes that query.
void TF_FiltroGlobal2::Filtro(Query *mainTable)
{
    m_main = mainTable;
    // Emptying and refilling the box changes its text, which would otherwise overwrite the field
    // name in the current criterion row.
    m_mostrando = true;
    DBComboBox1->clear();
    for (int i = 0; i < mainTable->fieldCount(); ++i)
        DBComboBox1->addItem(mainTable->field(i).fieldName());
    m_mostrando = false;
    CampoDefault = mainTable->fieldCount() > 0 ? mainTable->field(0).fieldName() : QString();
    // The values are saved by position, without names; aplica gives them back in the same order.
    ParametersValues.clear();
    for (const Param &p : mainTable->params())
        ParametersValues << p.value();

    // Opened only when closed: opening runs the SELECT that returns no rows, so a table that is
    // already open keeps the criteria of the previous filtering.
    if (!Q_Criterio->active())
        Q_Criterio->open();
    Q_Criterio->first();
    mostraLinha();
    OK = false;
    if (Dialogs::instance().execModal(this) != QDialog::Accepted)
        return;
    OK = aplica();
}

// Works in three steps: build the lines, try them on QryTeste, then reopen the main query. A
// failure in the first two leaves the main query as it was, still open; a failure in the third
// restores its former SQL.
bool TF_FiltroGlobal2::aplica()
{
    // Kept whole, with the former condition and ordering, for the way back in the last catch.
    const QStringList antigas = m_main->sql();
    QStringList linhas = antigas;
    const int onde = SqlMarkers::lastMarkerLine(linhas, SqlMarkers::Where);
    const int ordem = SqlMarkers::lastMarkerLine(linhas, SqlMarkers::OrderBy);
    QStringList ordenacao;
    if (ordem >= 0) {
        ordenacao = linhas.mid(ordem);
        linhas.erase(linhas.begin() + ordem, linhas.end());
    }
    // The size is tested again because the cut above may already have removed this marker, when it
    // stood after the ordering.
    if (onde >= 0 && onde < linhas.size())
        linhas.erase(linhas.begin() + onde, linhas.end());

    auto falhou = [this] { Dialogs::error(this, QStringLiteral("Erro no Critério de Seleção!")); };
    auto defineParametros = [this](Query *q) {
        // Values go in by position and stop at the shorter of the two lists, so neither side is
        // read past its end.
        for (int i = 0; i < q->params().count() && i < ParametersValues.size(); ++i)
            q->params()[i].setValue(ParametersValues[i]);
    };

    QStringList condicao;
    try {
        condicao = montaCondicao();
    } catch (const Exception &) { // a row that is no condition, or text that is more than one
        falhou();
        return false;
    }
    // Without rows the marker stays, so the next filter finds its place again.
    QStringList novas = linhas + (condicao.isEmpty() ? QStringList{SqlMarkers::Where} : condicao);

    try {
        QryTeste->close();
        // The rows bring their own WHERE, so the added line continues with AND; without rows there
        // is none yet and the line has to open the clause itself.
        QryTeste->setSql(novas + QStringList{condicao.isEmpty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0")});
        defineParametros(QryTeste);
        QryTeste->open();
        QryTeste->close();
    } catch (const Exception &) {
        QryTeste->close();
        falhou();
        return false;
    }

    // The test does not evaluate the criterion on any row; the real open runs
    // read-only too (the mark), so a criterion that writes fails here and changes nothing.
    try {
        m_main->close();
        // The saved ordering goes back behind the new condition, its marker line included, so the
        // next filtering can find it again.
        m_main->setSql(novas + ordenacao);
        defineParametros(m_main);
        m_main->open();
    } catch (const Exception &e) {
        m_main->close();
        // The old text needs its parameter values set again before it is reopened. If that last
        // open also throws, the exception leaves Filtro and OK remains false.
        m_main->setSql(antigas);
        defineParametros(m_main);
        // A criterion that ran too long is no error of writing: say what happened.
        if (dynamic_cast<const SqlText::EFilterTimeout *>(&e))
            Dialogs::error(this, e.message());
        else
            falhou();
        m_main->open();
        return false;
    }
    return true;
}
