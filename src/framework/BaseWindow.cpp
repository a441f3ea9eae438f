#include "BaseWindow.h"

#include "AparenciaLeitura.h"
#include "DBGrid.h"
#include "Dialogs.h"
#include "Guard.h"
#include "ToolStrip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

BaseWindow::BaseWindow(QWidget *parent, QSize buttonSize) : QDialog(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_toolStrip = new ToolStrip(this, buttonSize);
    root->addWidget(m_toolStrip->Panel_ToolBar);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Panel_Client"));
    new QVBoxLayout(m_client);
    root->addWidget(m_client, 1);
    // Key preview: the window sees key presses before its controls do.
    qApp->installEventFilter(this);
}

BaseWindow::~BaseWindow()
{
    delete m_toolStrip;
}

QBoxLayout *BaseWindow::clientLayout() const
{
    return static_cast<QBoxLayout *>(m_client->layout());
}

int BaseWindow::ShowModal()
{
    return Dialogs::instance().execModal(this);
}

void BaseWindow::processPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BaseWindow::reject()
{
    if (isVisible())
        close();
    else
        QDialog::reject();
}

void BaseWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && m_showAttached)
        Guard::run(this, [this] { FormShow(); });
}

void BaseWindow::closeEvent(QCloseEvent *event)
{
    bool fecha = false;
    Guard::run(this, [&] {
        if (FormCloseQuery()) {
            FormClose();
            fecha = true;
        }
    });
    if (!fecha) {
        event->ignore();
        return;
    }
    if (isVisible())
        QDialog::done(QDialog::Rejected); // ends a modal loop; hides without a second close event
    event->accept();
}

void BaseWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter never clicks a default button here: the Enter rule owns that key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool BaseWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Read-only text fields get their look when first shown and whenever they change.
    if ((event->type() == QEvent::Polish || event->type() == QEvent::ReadOnlyChange) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        AparenciaLeitura::aplica(static_cast<QWidget *>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A key press travels up through the parents; handle it once, at its first receiver.
    QWidget *focus = QApplication::focusWidget();
    if (w->window() != this || (focus ? w != focus : w != this))
        return false;
    bool consumed = false;
    Guard::run(this, [&] { consumed = FormKeyPress(static_cast<QKeyEvent *>(event)); });
    return consumed;
}

bool BaseWindow::FormKeyPress(QKeyEvent *event)
{
    if (!m_enter.active)
        return false;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || MenuItems::localItemFor(focus, event))
        return false; // the control's own menu item takes Enter
    return applyEnterRule(focus);
}

// The selected column one to the right among the shown ones, wrapping to the first.
static void moveToNextColumn(TDBGrid *grid)
{
    const int n = grid->columnCount();
    int c = grid->selectedColumn();
    for (int i = 0; i < n; ++i) {
        c = (c + 1) % n;
        if (!grid->isColumnHidden(c))
            break;
    }
    grid->setSelectedColumn(c);
}

bool BaseWindow::applyEnterRule(QWidget *focus)
{
    if (!m_enter.gridColumn && !m_enter.memoKeeps && !m_enter.viewKeeps) {
        focusNextChild();
        return true;
    }
    // An editor open in a grid cell: the grid finishes the edit.
    for (QWidget *p = focus->parentWidget(); p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
    if (auto *grid = qobject_cast<TDBGrid *>(focus); grid && m_enter.gridColumn) {
        if (!grid->editing() || grid->isReadOnly()) // an editable grid moves to its next cell itself
            moveToNextColumn(grid);
        return false;
    }
    if (m_enter.memoKeeps && (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)))
        return false;
    if (m_enter.viewKeeps && qobject_cast<QAbstractItemView *>(focus) && !qobject_cast<TDBGrid *>(focus))
        return false;
    focusNextChild();
    return true;
}
