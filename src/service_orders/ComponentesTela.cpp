/*
 * Builds the controls from small functions that rest on one another. linhaPesquisa assembles a
 * whole lookup row out of edit, botaoPesquisa and descricao, which in turn go through botao and
 * edit, so a change in one of those two basic builders reaches each lookup row as well.
 */
#include "ComponentesTela.h"

#include "DBGrid.h"
#include "Query.h"
#include "TDBEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace ComponentesTela {

QToolButton *botao(QWidget *pai, const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    // NoFocus shuts out both the click and the tab key.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton *botaoPesquisa(QWidget *pai, const QString &nome)
{
    return botao(pai, nome, QStringLiteral("..."), QStringLiteral("Pesquisa (F3)"));
}

Query *consulta(QObject *pai, const QString &nome, const QStringList &sql)
{
    // Only hands over the SQL; parameters and opening are left to the caller.
    auto *q = new Query(pai, nome);
    q->setSql(sql);
    return q;
}

TDBEdit *edit(QWidget *pai, const QString &nome, Query *dados, const QString &campo)
{
    auto *e = new TDBEdit(pai, nome);
    e->setDataSource(dados, campo);
    return e;
}

TDBEdit *descricao(QWidget *pai, const QString &nome, Query *dados, const QString &campo, int larguraMinima)
{
    TDBEdit *e = edit(pai, nome, dados, campo);
    e->setReadOnlyFlag(true);
    e->setFocusPolicy(Qt::NoFocus);
    // Zero or less leaves the field's own minimum width alone.
    if (larguraMinima > 0)
        e->setMinimumWidth(larguraMinima);
    return e;
}

TDBGrid *grade(QWidget *pai, const QString &nome, Query *q, const QList<QPair<QString, QString>> &colunas)
{
    auto *g = new TDBGrid(pai, nome);
    g->setQuery(q);
    for (const auto &[campo, titulo] : colunas)
        g->addColumn(campo, titulo);
    g->setReadOnly(true);
    return g;
}

LinhaPesquisa linhaPesquisa(QGridLayout *grade, int linha, Query *dados, const NomesPesquisa &nomes,
                            int larguraDescricao)
{
    // The layout must already be set on a widget: parentWidget() is null before that, and the
    // controls would be created without a parent.
    QWidget *area = grade->parentWidget();
    grade->addWidget(new QLabel(nomes.legenda, area), linha, 0);
    LinhaPesquisa l;
    l.codigo = edit(area, nomes.codigo, dados, nomes.campo);
    l.botao = botaoPesquisa(area, nomes.botao);
    // Needs the button to exist, hence the creation order.
    l.codigo->setSearchButton(l.botao);
    l.descricao = descricao(area, nomes.descricao, dados, nomes.campoDescricao, larguraDescricao);
    grade->addWidget(l.codigo, linha, 1);
    grade->addWidget(l.botao, linha, 2);
    grade->addWidget(l.descricao, linha, 3);
    return l;
}

} // namespace ComponentesTela
