#pragma once
#include "C_PesquisaGlobal.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

// What the column-search dialogs share: the caller's select wrapped as a
// sub-select, a condition built from a column, an operator and a word between
// the markers, and the title click ordering by a column.
class TF_PesquisaColuna : public QDialog {
    Q_OBJECT
public:
    ::Query *Query;
    int ResultField = 1;

    TDBGrid *DBGrid1;
    QWidget *Panel1;
    QLineEdit *Word_Search;
    QComboBox *ComboBox1; // column
    QComboBox *ComboBox2; // operator
    QRadioButton *RadioMaiuscula, *RadioMinuscula, *RadioIdentico;
    QPushButton *B_OK, *B_Cancela, *B_Tabela;
    QMenu *PopupMenu1;
    QAction *Pesquisa1, *OK1, *Cancela1;

    // The condition for operator and value: LIKE patterns or a comparison with
    // the value as a quoted literal.
    static QString Predicado(const QString &operador, const QString &valor);

    // Runs the word search (B_PesquisaClick / B_LocalizaClick).
    void PesquisaPalavra();
    // Title click: ordered by the column, always ascending.
    void DBGrid1TitleClick(int column);

protected:
    TF_PesquisaColuna(const QString &name, const QStringList &operadores, QWidget *parent);
    // The shared part of Open; the statement lines are already built.
    Value abre(const QStringList &lines, int resultField, int defaultField, int defaultOperator, pgStyle style);
    virtual void depoisDaPesquisa() {}
    virtual void preparaPalavra(pgStyle style, int defaultField);
    virtual QPushButton *botaoPesquisa() const = 0;
    // The subclass's search button beside the word, and the footer row under the grid.
    QPushButton *montaBotaoPesquisa(const char *name, const QString &caption);
    void showEvent(QShowEvent *e) override;
    void reabre();
    bool m_focaPalavra = false;
};

class TF_PesquisaGlobal2 : public TF_PesquisaColuna {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    QPushButton *B_Pesquisa;

    // SQL: a complete select; the result is column ResultField (1-based) of the
    // chosen row, or null. DefaultField and DefaultOperator are 1-based positions
    // in ComboBox1 and in this dialog's operator list.
    Value Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick() { PesquisaPalavra(); }

protected:
    QPushButton *botaoPesquisa() const override { return B_Pesquisa; }
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
