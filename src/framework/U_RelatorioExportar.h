#pragma once
#include "C_Consult_Form5.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class Query;
class Report;
class TF_Print_Form5;

// Asks where and in which format ("Excel", "PDF") to export a report's data.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox *cxComboFormaExportar;
    QLabel *Label1; // "Caminho"
    QLineEdit *caminho;
    QToolButton *b_arquivo;

    Query *Q_Registro = nullptr;
    Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    // "&Salvar"
    void B_LocalizaClick() override;
    // The save dialog's file into the path.
    virtual void b_arquivoClick();

protected:
    void FormShow() override;

private:
    std::unique_ptr<TF_Print_Form5> m_print;
};
