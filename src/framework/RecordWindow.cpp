#include "RecordWindow.h"

#include "DBGrid.h"
#include "TDBEdit.h"
#include "DataLink.h"
#include "Errors.h"
#include "Dialogs.h"
#include "DireitosUsuario.h"
#include "Guard.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "ToolStrip.h"
#include "Translations.h"
#include "UpdateSQL.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

TRecordWindow::TRecordWindow(QWidget *parent) : BaseWindow(parent)
{
    setEnterRule({.active = true, .gridColumn = true, .memoKeeps = true});
    ToolStrip &ts = toolStrip();
    B_Novo = ts.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                          QStringLiteral("Grava e insere um novo registro"));
    B_Grava = ts.addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"));
    B_Sair = ts.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    ts.setLastButton(B_Sair);
    Guard::connect(B_Novo, &QToolButton::clicked, this, [this](bool) { B_NovoClick(); });
    Guard::connect(B_Grava, &QToolButton::clicked, this, [this](bool) { B_GravaClick(); });
    Guard::connect(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    PopupMenu1 = MenuItems::windowMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = MenuItems::addItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = MenuItems::addItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair1 = MenuItems::addItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Guard::connect(Novo1, &QAction::triggered, this, [this](bool) { Novo1Click(); });
    Guard::connect(Grava1, &QAction::triggered, this, [this](bool) { Grava1Click(); });
    Guard::connect(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });

    PopupMenu2 = MenuItems::localMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = MenuItems::addItem(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                   QKeySequence(Qt::Key_Insert));
    Modifica1 = MenuItems::addItem(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                   QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = MenuItems::addItem(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Delete));

    OnCommit = [](bool) {};
    OnCancel = [] {};
}

void TRecordWindow::AnexaPopupMenu2(QWidget *grid)
{
    MenuItems::attachLocal(grid, PopupMenu2);
}

void TRecordWindow::leDireitos()
{
    const DireitosUsuario d = DireitosUsuario::le();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TRecordWindow::abreModal()
{
    struct CancelaAoSair {
        Query *q;
        ~CancelaAoSair()
        {
            // The list's query is left in browse state, however the window ended.
            try {
                if (q && q->isEditing())
                    q->cancel();
            } catch (...) {
                // Nothing left to undo when cancel itself fails; the row stays as the query has it.
            }
        }
    } fim{MainTable};
    ShowModal();
}

void TRecordWindow::NovoRegistro(Query *MTable)
{
    leDireitos();
    restauraObjetosSalvos();
    MainTable = MTable;
    SaveObjectsNow = false;
    Novo();
    abreModal();
}

void TRecordWindow::AlteraRegistro(Query *MTable)
{
    MainTable = MTable;
    leDireitos();
    restauraObjetosSalvos();
    SaveObjectsNow = NO_Update;
    Altera();
    abreModal();
}

void TRecordWindow::ConsultaRegistro(Query *MTable)
{
    MainTable = MTable;
    restauraObjetosSalvos();
    // Without the update right a consultation is as view-only as a view: no button
    // of the window may change the record or its sub-records, whatever came before.
    leDireitos();
    if (NO_Update) {
        SaveObjectsNow = true;
        ShowModal();
        return;
    }
    QList<QObject *> quatro{B_Grava, B_Novo, Grava1, Novo1};
    QList<bool> antes;
    for (QObject *o : quatro) {
        antes.append(o->property("enabled").toBool());
        o->setProperty("enabled", false);
    }
    struct Devolve {
        QList<QObject *> &objs;
        QList<bool> &estados;
        ~Devolve()
        {
            for (int i = 0; i < objs.size(); ++i)
                objs[i]->setProperty("enabled", estados[i]);
        }
    } devolve{quatro, antes};
    ShowModal();
}

void TRecordWindow::Novo()
{
    MainTable->insert();
}

void TRecordWindow::Altera()
{
    MainTable->edit();
}

void TRecordWindow::Cancela()
{
    if (MainTable->isEditing())
        MainTable->cancel();
    MainTable->cancelUpdates();
}

void TRecordWindow::Grava()
{
    RecordTransaction transacao(*MainTable->database());
    try {
        if (MainTable->isEditing())
            MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        transacao.commit();
    } catch (...) {
        transacao.rollback();
        // Back in editing with the user's entries on the screen.
        if (!MainTable->isEditing() && MainTable->currentRow() >= 0)
            MainTable->edit();
        throw;
    }
    MainTable->commitUpdates();
}

void TRecordWindow::excluiSemPerguntar(Query *MTable)
{
    MainTable = MTable;
    const int linha = MainTable->recNo();
    RecordTransaction transacao(*MainTable->database());
    try {
        MainTable->remove();
        MainTable->applyUpdates();
        OnCommit(true);
        transacao.commit();
    } catch (...) {
        transacao.rollback();
        Cancela();
        // The row is back in its place: so is the list's position.
        if (linha > 0 && linha <= MainTable->recordCount())
            MainTable->setRecNo(linha);
        throw;
    }
    MainTable->commitUpdates();
}

void TRecordWindow::B_NovoClick()
{
    Grava();
    Novo();
    // The subclass sets up the new row as at opening.
    if (showHandlerAttached())
        FormShow();
}

void TRecordWindow::B_GravaClick()
{
    Grava();
    close();
}

void TRecordWindow::B_SairClick()
{
    close();
}

void TRecordWindow::Novo1Click()
{
    B_Novo->click();
}

void TRecordWindow::Grava1Click()
{
    B_Grava->click();
}

void TRecordWindow::Sair1Click()
{
    B_Sair->click();
}

void TRecordWindow::FormShow()
{
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible() &&
        FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TRecordWindow::showEvent(QShowEvent *event)
{
    BaseWindow::showEvent(event);
    if (!event->spontaneous())
        Guard::run(this, [this] { FormActivate(); });
}

void TRecordWindow::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    salvaObjetosVisualizacao();
    SaveObjectsNow = false;
}

namespace {
// True when the object sits in the window itself and not in a window it owns.
bool daJanela(const QObject *o, const QWidget *janela)
{
    for (const QObject *p = o; p; p = p->parent())
        if (const auto *w = qobject_cast<const QWidget *>(p))
            return w->window() == janela;
    return false;
}
}

void TRecordWindow::salvaObjetosVisualizacao()
{
    // The subclass's show logic enables controls; it must not run again while viewing.
    setShowHandlerAttached(false);
    SavedObjects.clear();
    SavedObjectsCount = 1;
    for (QObject *o : findChildren<QObject *>()) {
        if (o->objectName().isEmpty())
            continue; // Qt's own parts of a control, not the window's controls
        if (!daJanela(o, this))
            continue; // a window this one owns keeps its own states
        TSavedObject s;
        s.SavedObject = o;
        if (auto *b = qobject_cast<QToolButton *>(o)) {
            if (b == B_Sair)
                continue;
            s.SavedClass = QStringLiteral("QToolButton");
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            if (a == Sair1)
                continue;
            s.SavedClass = QStringLiteral("QAction");
            s.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else if (auto *g = qobject_cast<TDBGrid *>(o)) {
            s.SavedClass = QStringLiteral("TDBGrid");
            s.ReadOnly = g->isReadOnly();
            g->setReadOnly(true);
        } else {
            continue;
        }
        SavedObjects.append(s);
        ++SavedObjectsCount;
    }
}

void TRecordWindow::restauraObjetosSalvos()
{
    setShowHandlerAttached(true);
    for (const TSavedObject &s : std::as_const(SavedObjects)) {
        if (!s.SavedObject)
            continue;
        if (s.SavedClass == QLatin1String("TDBGrid"))
            static_cast<TDBGrid *>(s.SavedObject.data())->setReadOnly(s.ReadOnly);
        else
            s.SavedObject->setProperty("enabled", s.Enabled);
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
}

namespace {
// The offer to leave without the changes when a typed text cannot be kept.
QString perguntaDescartar()
{
    return tr3(QStringLiteral("Deseja descartar as alterações e sair?"),
               QStringLiteral("Desea descartar los cambios y salir?"), QStringLiteral("Discard the changes and exit?"));
}
}

bool TRecordWindow::FormCloseQuery()
{
    if (!MainTable || NO_Update || !MainTable->updateObject() || !MainTable->active())
        return true;
    // Text typed into a control that still has the focus counts as a change too. A
    // text the field refuses (an impossible date, say) must not keep the user in the
    // window: leaving is offered at the cost of the changes.
    QString recusa;
    bool recusado = false;
    try {
        if (m_executaOnExitAoFechar && MainTable->isEditing())
            ExecutaOnExit();
        DataLink::updateRecord(MainTable);
    } catch (const Exception &e) {
        recusado = true;
        recusa = e.message() + QLatin1Char('\n');
    } catch (const Abort &) {
        recusado = true; // its message was shown
    }
    if (recusado) {
        if (Dialogs::instance().message(this, Dialogs::Kind::Confirmation,
                                        recusa + perguntaDescartar(), Dialogs::Yes | Dialogs::No)
            != Dialogs::Yes)
            return false;
        Cancela();
        return true;
    }
    // A new row nobody typed into is not a change, though the query counts it as pending.
    const bool pendente = MainTable->state() != DataSetState::Insert && MainTable->updatesPending();
    if (!pendente && !RegistroAlterado(MainTable))
        return true;
    switch (Dialogs::instance().message(this, Dialogs::Kind::Confirmation, perguntaGravar(),
                                        Dialogs::Yes | Dialogs::No | Dialogs::Cancel)) {
    case Dialogs::Yes:
        Grava(); // a failure keeps the window open and reaches the error window
        return true;
    case Dialogs::No:
        Cancela();
        return true;
    default:
        return false;
    }
}

void TRecordWindow::executaOnExit(bool somenteEdit)
{
    QWidget *foco = QApplication::focusWidget();
    if (foco && foco->window() != this)
        foco = nullptr;
    auto *edit = foco ? dynamic_cast<TDBEdit *>(DBControl::of(foco)) : nullptr;
    if (somenteEdit && !edit)
        return;
    std::function<void(QWidget *)> handler;
    if (edit) {
        handler = std::exchange(edit->OnExit, nullptr);
        struct Religa {
            TDBEdit *e;
            std::function<void(QWidget *)> &h;
            ~Religa() { e->OnExit = h; }
        } religa{edit, handler};
        edit->updateRecord(); // throws when the field refuses the text
        foco->clearFocus();
        if (handler)
            handler(edit);
    } else if (foco) {
        foco->clearFocus(); // the control runs its own exit handler now
    }
    if (foco && foco->isEnabled() && foco->isVisible() && foco->focusPolicy() != Qt::NoFocus)
        foco->setFocus(Qt::OtherFocusReason);
}
