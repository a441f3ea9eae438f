#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

// Every message box, file choice, input box, modal showing of a window, opening or
// printing of a file and clipboard write goes through here, so tests can script
// the user. Window code calls Dialogs::instance(); nothing else calls
// QMessageBox or exec() directly.
class Dialogs {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Abort = 0x10, Retry = 0x20, Ignore = 0x40 };

    virtual ~Dialogs() = default;

    // Returns the pressed button (Cancel when the box is closed otherwise).
    virtual Button message(QWidget *parent, Kind kind, const QString &text, int buttons,
                           const QString &caption = {}) = 0;
    // Shows a window modally; returns its QDialog::DialogCode-like result (1 accepted).
    virtual int execModal(QDialog *window) = 0;
    // Input box; false when cancelled.
    virtual bool inputText(QWidget *parent, const QString &caption, const QString &prompt, QString &value) = 0;
    // Save / open file choice; empty when cancelled. filter in Qt form ("Excel XLSX (*.xlsx);;...").
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &defaultSuffix) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter) = 0;
    // Opens or prints a file with the desktop's program. A failure (no program for
    // the file, the print spooler refused it) throws Exception with the reason.
    virtual void openFile(const QString &path) = 0;
    virtual void printFile(const QString &path) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    // Shows the progress window of long work. It is not run modally: the work goes on,
    // updates it and reads its "Cancelar"; it blocks the other windows meanwhile.
    virtual void showProgress(QDialog *window);
    virtual void beep() = 0;

    static Dialogs &instance();
    // Installs another implementation (tests); returns the previous one.
    static std::unique_ptr<Dialogs> install(std::unique_ptr<Dialogs> d);

    // Shorthands.
    static void information(QWidget *p, const QString &t) { instance().message(p, Kind::Information, t, Ok); }
    static void warning(QWidget *p, const QString &t) { instance().message(p, Kind::Warning, t, Ok); }
    static void error(QWidget *p, const QString &t) { instance().message(p, Kind::Error, t, Ok); }
    static Button confirm(QWidget *p, const QString &t, int buttons = Yes | No)
    {
        return instance().message(p, Kind::Confirmation, t, buttons);
    }
};
