#pragma once
#include "Dialogs.h"

class QMessageBox;

// The production Dialogs: Qt message boxes with the system's captions and
// buttons in the active language, Qt file dialogs (the caller asks about
// replacing a file), the desktop's program to open a file, `lp` to print it.
class QtDialogs : public Dialogs {
public:
    Button message(QWidget *parent, Kind kind, const QString &text, int buttons, const QString &caption = {}) override;
    int execModal(QDialog *window) override;
    bool inputText(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    void openFile(const QString &path) override;
    void printFile(const QString &path) override;
    void setClipboardText(const QString &text) override;
    void beep() override;

    static QString defaultCaption(Kind kind);

    // Room a message box keeps beside its title for the title bar's icon and buttons.
    static constexpr int kFolgaTitulo = 140;
    static void cabeTitulo(QMessageBox &box);
};
