#pragma once
#include "C_Global_Form.h"

#include <functional>

class QPrintDialog;
class QToolButton;

// Runs a print window's button handler at most once at a time: the focus
// leaves every control (pending edits are written), a click while the flag is
// set does nothing (Abort), otherwise the flag is set around the handler.
void ExecutaBotaoImpressao(QWidget *janela, bool &botaoClicado, const std::function<void()> &evento);

// The base of the first-generation print windows: "&Visualiza", "&Imprime"
// (enabled by the "print" right of the window) and "&Sair", the printer setup,
// and the guard against a second click while a view or print runs.
//
// A subclass overrides B_VisualizaClick / B_ImprimeClick (or sets
// EventoVisualizaFilho / EventoImprimeFilho); the buttons run them through the guard.
class TF_Print_Form : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget *parent = nullptr);

    QToolButton *B_Visualiza, *B_Imprime;
    QPrintDialog *PrintDialog1; // on the application's printer
    bool BotaoClicado = false;
    std::function<void()> EventoVisualizaFilho, EventoImprimeFilho;

    virtual void B_VisualizaClick() {}
    virtual void B_ImprimeClick() {}
    // Printer setup.
    virtual void B_ConfiguraClick();

protected:
    void FormShow() override;
};
