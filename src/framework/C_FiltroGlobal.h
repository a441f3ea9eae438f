#pragma once
#include "Param.h"
#include "Value.h"

#include <QDialog>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVector>

class Query;
class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The criterion editor of a list window: the user writes a condition with the
// help of the field list and the operator buttons and chooses the ordering; the
// result is a SELECT that wraps the list's principal SQL.
class TF_FiltroGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget *parent = nullptr);

    // One parameter of the list's query, as it was when Filtro was called.
    struct Parametro {
        Value Valor;      // position 0
        QString Nome;     // position 1
        FieldType Tipo;   // position 2
    };

    // Set by the caller before Filtro.
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    QPlainTextEdit *MemoWhere;
    QListWidget *ListFieldOrderSelect;
    // The ordering list as comma text (an item with blanks in double quotes).
    void setOrderCommaText(const QString &commaText);
    QString orderCommaText() const;

    // Shows the dialog (or, when oculto, applies at once) and returns the new SQL
    // text; a cancelled dialog returns the query's current SQL unchanged.
    QString Filtro(Query *mainTable, bool oculto);

    // Read by the caller afterwards.
    int ParametersCount = 0;
    QVector<Parametro> ParametersValues;
    QString ResultCommand;

    QString StrWhere;
    Query *MTable = nullptr;
    Query *Query1;
    QListWidget *ListFieldWhere;
    QListWidget *ListFieldOrder;
    QCheckBox *ckDesc;
    QTabWidget *PageControl1;

    QPushButton *B_OK, *B_Cancela;
    QPushButton *B_Igual, *B_Diferente, *B_Menor, *B_Maior, *B_MenorIgual, *B_MaiorIgual;
    QPushButton *B_Iniciado, *B_Contendo, *B_Finalizado, *B_Periodo;
    QPushButton *B_E, *B_OU, *B_AbreParenteses, *B_FechaParenteses;
    QPushButton *B_Limpar, *B_Restaurar, *B_Adiciona, *B_Remove;

    // " order by ..." text of the chosen ordering, empty when none is chosen.
    QString ordemSql() const;
    // The statement for the current criterion; teste adds the condition that returns no rows.
    QString montaComando(bool teste) const;

    // Builds ResultCommand and tests it; false (message shown) when the test fails.
    bool B_OKClick();
    void Comparacao(const QString &caption, const QString &operador);
    void Padrao(const QString &caption, const QString &antes, const QString &depois);
    void PeriodoClick();
    void AcrescentaCriterio(const QString &texto);
    void AdicionaClick();
    void RemoveClick();

    // Delphi-style comma text of a list of items and back.
    static QString commaText(const QStringList &items);
    static QStringList splitCommaText(const QString &text);

private:
    QString campoSelecionado() const;
    QString valorFormatado(const QString &campo, const QString &valor) const;
    void preencheListas();
};
