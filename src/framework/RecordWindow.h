#pragma once
#include "BaseWindow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class Query;
class QAction;
class QMenu;
class QToolButton;

// One control disabled (or made read-only) for a view-only opening, with the
// state to give back.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass; // "QToolButton", "QAction" or "TDBGrid"
    bool Enabled = true;
    bool ReadOnly = false;
};
using TSavedObjects = QList<TSavedObject>;

// What both record window bases share: a record window edits the current row of
// a query that belongs to the list window that opened it. It opens in one of
// five modes (new, change, view, consult; delete without showing), saves and
// deletes in one transaction that rolls back on failure, and asks before
// closing with unsaved changes. TF_DetailGrid2 and TF_DetailGrid5 set the few
// points where the two generations differ.
class TRecordWindow : public BaseWindow {
    Q_OBJECT
public:
    Query *MainTable = nullptr;
    QWidget *FirstTabField = nullptr; // gets the focus when the window is shown
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    bool SaveObjectsNow = false;
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0; // used entries, counting one that stands for the show handler

    // Inside the transaction, after the change reached the server and before the
    // commit: false after saving, true after deleting. A throw rolls back.
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;

    QToolButton *B_Novo, *B_Grava, *B_Sair;
    QMenu *PopupMenu1; // the window's menu
    QAction *Novo1, *Grava1, *Sair1;
    QMenu *PopupMenu2; // for detail grids: subclasses attach it and connect its items
    QAction *Adiciona1, *Modifica1, *Exclui1;

    void NovoRegistro(Query *MTable);
    void AlteraRegistro(Query *MTable);
    void ConsultaRegistro(Query *MTable);

    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    virtual void ExecutaOnExit() = 0;

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();

    // Gives a detail grid the window's PopupMenu2: its items' keys win while the grid has the focus.
    void AnexaPopupMenu2(QWidget *grid);

protected:
    explicit TRecordWindow(QWidget *parent);

    void FormShow() override;
    bool FormCloseQuery() override;
    // After the show handler: a view-only opening disables what would change data.
    virtual void FormActivate();
    void showEvent(QShowEvent *event) override;

    // Deletes the current row of MTable in one transaction (the question is the caller's).
    void excluiSemPerguntar(Query *MTable);
    // The question before closing with unsaved changes.
    virtual QString perguntaGravar() const = 0;
    // Runs ExecutaOnExit before asking the close question (second generation).
    bool m_executaOnExitAoFechar = false;
    // The exit handler of the focused data-bound edit runs once, after its text
    // reached the field. With somenteEdit, nothing happens for other controls;
    // otherwise the focus leaves any control (which runs its own exit handler).
    void executaOnExit(bool somenteEdit);

    // Shows the window modally; afterwards a row still in editing is cancelled.
    void abreModal();
    void leDireitos();
    void restauraObjetosSalvos();
    void salvaObjetosVisualizacao();
};
