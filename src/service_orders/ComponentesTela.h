#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QGridLayout;
class QObject;
class QToolButton;
class QWidget;
class Query;
class TDBEdit;
class TDBGrid;

// The controls the service-order windows build the same way.
namespace ComponentesTela {

// A tool button that never takes the focus from the field being typed in.
QToolButton *botao(QWidget *pai, const QString &nome, const QString &texto, const QString &dica = {});

// The "..." button that opens a code field's search.
QToolButton *botaoPesquisa(QWidget *pai, const QString &nome);

Query *consulta(QObject *pai, const QString &nome, const QStringList &sql);

TDBEdit *edit(QWidget *pai, const QString &nome, Query *dados, const QString &campo);

// A looked-up description: shown only, so it is skipped by the tab key.
TDBEdit *descricao(QWidget *pai, const QString &nome, Query *dados, const QString &campo, int larguraMinima);

// A read-only grid with the given (field, title) columns.
TDBGrid *grade(QWidget *pai, const QString &nome, Query *q, const QList<QPair<QString, QString>> &colunas);

// One grid row of a looked-up code: caption, code, search button, description.
struct LinhaPesquisa {
    TDBEdit *codigo;
    QToolButton *botao;
    TDBEdit *descricao;
};
struct NomesPesquisa {
    QString legenda, codigo, campo, botao, descricao, campoDescricao;
};
LinhaPesquisa linhaPesquisa(QGridLayout *grade, int linha, Query *dados, const NomesPesquisa &nomes,
                            int larguraDescricao);

} // namespace ComponentesTela
