#pragma once
#include "Value.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

class Query;
class UpdateSQL;
class QComboBox;
class TDBEdit;
class TDBGrid;
class QToolButton;
class QPushButton;
class QWidget;

// A table of conditions (connector, field, operator, one or two values) that
// rewrites the condition between the SQL markers of a list's query and reopens it.
class TF_FiltroGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);

    // Makes `q` an in-memory table of criterion rows (conector, campo, operador,
    // valor1, valor2) that is never written to the server; the list window keeps
    // its saved criterion in a query built the same way.
    static void PreparaTabelaCriterio(Query *q, UpdateSQL *update);

    // Shows the dialog; on OK applies the criterion to mainTable and reopens it.
    void Filtro(Query *mainTable);

    Query *Q_Criterio;      // filled by the caller before Filtro, read afterwards
    UpdateSQL *UPD_Criterio;
    bool OK = false;        // the filter was applied
    QString CampoDefault;
    QVector<Value> ParametersValues;
    Query *QryTeste;

    QWidget *DBCtrlGrid1;
    TDBGrid *GridCriterio;
    QComboBox *DBComboBox3; // connector
    QComboBox *DBComboBox1; // field
    QComboBox *DBComboBox2; // operator
    TDBEdit *DBEdit1;       // VALOR1
    TDBEdit *DBEdit2;       // VALOR2
    QWidget *DBNavigator1;
    QToolButton *NavInsere, *NavExclui;
    QPushButton *B_OK, *B_Cancela;

    static const QStringList &Operadores();

    // The WHERE lines for the criterion rows (empty when there are none); throws
    // Exception when a row cannot be turned into a condition.
    QStringList montaCondicao() const;

private:
    bool aplica();
    void mostraLinha();
    void escreveCampo(const QString &campo, const QString &texto);
    void gravaLinha();
    bool m_mostrando = false;
    Query *m_main = nullptr;
};
