#pragma once
#include <QBoxLayout>
#include <QDialog>

class QKeyEvent;
class ToolStrip;

// What every window of the library shares: the tool strip on top and a client
// area under it, the Enter-key rule, closing through one path (so a window's
// close question runs however it is closed), and Qt's event functions turned
// into guarded handlers (FormShow, FormCloseQuery, FormClose, FormKeyPress).
class BaseWindow : public QDialog {
    Q_OBJECT
public:
    explicit BaseWindow(QWidget *parent = nullptr, QSize buttonSize = QSize(70, 26));
    ~BaseWindow() override;

    // Shows the window modally through Dialogs; returns its result (1 accepted).
    int ShowModal();

    ToolStrip &toolStrip() const { return *m_toolStrip; }
    // Where a subclass puts its controls (lay them out with clientLayout()).
    QWidget *clientArea() const { return m_client; }
    QBoxLayout *clientLayout() const;

    // Esc, the window's close button and reject() all go through close().
    void reject() override;

    // Enter-key rule for key code 13 (Return/Enter without Ctrl or Alt):
    //  - plain data grid focused: gridColumn moves its selected column one to the
    //    right (wrapping) and lets the key go on to the grid;
    //  - a memo box keeps the key when memoKeeps, another item view when viewKeeps;
    //  - otherwise the key is swallowed and the focus moves on as Tab would.
    struct EnterRule {
        bool active = false;
        bool gridColumn = false;
        bool memoKeeps = false;
        bool viewKeeps = false;
    };
    void setEnterRule(EnterRule rule) { m_enter = rule; }
    EnterRule enterRule() const { return m_enter; }

protected:
    // Guarded handlers; subclasses extend them and call the inherited one first.
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; } // false keeps the window open
    virtual void FormClose() {}
    // True when the key was consumed. The window sees keys before its controls.
    virtual bool FormKeyPress(QKeyEvent *event);

    // A detached show handler does not run when the window is shown (a view-only
    // record window keeps its subclass from enabling controls again).
    void setShowHandlerAttached(bool on) { m_showAttached = on; }
    bool showHandlerAttached() const { return m_showAttached; }

    // Lets pending window messages run (so the calling window repaints).
    static void processPending();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool applyEnterRule(QWidget *focus);
    ToolStrip *m_toolStrip;
    QWidget *m_client;
    EnterRule m_enter;
    bool m_showAttached = true;
};
