#pragma once
#include "Dialogs.h"
#include "RecordWindow.h"

// Record window of the second generation: its buttons and questions follow the
// chosen language, the focused control is left (running its exit handler) before
// saving and before the close question, and the caller may ask the delete
// question itself.
class TF_DetailGrid5 : public TRecordWindow {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    // With Pergunta, asks "Deseja excluir registro?" (translated); otherwise
    // Retorno is the caller's answer. Anything but Yes changes nothing.
    void ExcluiRegistro(Query *MTable, bool Pergunta = true, Dialogs::Button Retorno = Dialogs::Yes);

    void ExecutaOnExit() override;
    void B_NovoClick() override;
    void B_GravaClick() override;

protected:
    QString perguntaGravar() const override;
};
