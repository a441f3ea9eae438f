#pragma once
#include "RecordWindow.h"

// Record window of the first generation (service orders, registers,
// requisitions): Grava runs the focused edit's exit handler itself, the delete
// question is always asked, and only the menu items are translated.
//
// A subclass binds its data-bound controls to the list window's query, sets
// FirstTabField in FormShow before calling this one, and leaves new-row defaults
// and save checks to that query's afterInsert and beforePost.
class TF_DetailGrid2 : public TRecordWindow {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget *parent = nullptr);

    // Deletes the current row of MTable after "Deseja excluir registro?".
    void ExcluiRegistro(Query *MTable);

    void Grava() override;
    void ExecutaOnExit() override;

protected:
    QString perguntaGravar() const override;
};
