#pragma once
#include "Dialogs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// The user, scripted. A test installs it, says what the code will ask and how
// the user answers, drives the modal windows, and checks at the end that
// everything scripted happened:
//
//     auto &s = ScriptedDialogs::install();
//     s.expectMessage(Dialogs::Kind::Warning, "Equipamento inválido ou não cadastrado!", Dialogs::Ok);
//     s.onModal("F_PesquisaGlobal", [](QDialog *w) { ...drive it...; w->accept(); });
//     ...act...
//     s.verifyAllConsumed();
//
// Messages are expected in order, with their kind and exact text. A message or
// modal window that was not scripted fails the test (ADD_FAILURE) and is answered
// Cancel / rejected. A modal window is shown (so its show handler runs) and made
// the active window while its script drives it; it must be closed by the script
// (accept, reject, done or close). Files opened or printed, clipboard texts and
// beeps are recorded.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        Kind kind;
        QString text;
        int buttons;
        QString caption;
    };
    struct FileRequest {
        bool save;
        QString caption, filter, defaultSuffix;
    };

    // Installs a new scripted implementation as Dialogs::instance() (the earlier
    // one is dropped) and returns it.
    static ScriptedDialogs &install();

    // buttons, when not 0, must equal the buttons the code offers.
    void expectMessage(Kind kind, const QString &text, Button answer, int buttons = 0);
    // Runs script for the next `times` modal showings of the window named
    // windowName (its objectName); times < 0 for any number of showings.
    void onModal(const QString &windowName, std::function<void(QDialog *)> script, int times = 1);
    // Runs script when the progress window of long work shows (to press "Cancelar", say),
    // while the work goes on. Progress windows without a script are only recorded.
    void onProgress(std::function<void(QDialog *)> script);
    QStringList progressShown() const { return m_progressShown; }
    void showProgress(QDialog *window) override;
    // The answer to the next save / open choice; an empty name is Cancel.
    void expectSaveFileName(const QString &answer);
    void expectOpenFileName(const QString &answer);
    // The answer to the next input box (ok false: cancelled).
    void expectInput(const QString &answer, bool ok = true);

    // Fails the test for every scripted step that did not happen.
    void verifyAllConsumed();

    const QList<Message> &messages() const { return m_shown; }
    const QList<FileRequest> &fileRequests() const { return m_fileRequests; }
    const QStringList &openedFiles() const { return m_opened; }
    const QStringList &printedFiles() const { return m_printed; }
    const QString &clipboardText() const { return m_clipboard; }
    int beeps() const { return m_beeps; }
    QStringList modalsShown() const { return m_modalsShown; }

    static QString kindName(Kind kind);

    Button message(QWidget *parent, Kind kind, const QString &text, int buttons, const QString &caption = {}) override;
    int execModal(QDialog *window) override;
    bool inputText(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    void openFile(const QString &path) override;
    void printFile(const QString &path) override;
    // From now on opening (printing) a file fails with `reason`, as when the desktop has
    // no program for it (the spooler refuses it); an empty reason makes it work again.
    void failOpenFiles(const QString &reason) { m_openFailure = reason; }
    void failPrintFiles(const QString &reason) { m_printFailure = reason; }
    void setClipboardText(const QString &text) override { m_clipboard = text; }
    void beep() override { ++m_beeps; }

private:
    struct ExpectedMessage {
        Kind kind;
        QString text;
        Button answer;
        int buttons;
    };
    struct ModalScript {
        std::function<void(QDialog *)> script;
        int times;
    };
    QList<ExpectedMessage> m_messages;
    QMap<QString, QList<ModalScript>> m_modals;
    QList<std::function<void(QDialog *)>> m_progressScripts;
    QStringList m_progressShown;
    QStringList m_saveNames, m_openNames;
    QList<QPair<QString, bool>> m_inputs;

    QList<Message> m_shown;
    QList<FileRequest> m_fileRequests;
    QStringList m_opened, m_printed, m_modalsShown;
    QString m_clipboard;
    QString m_openFailure, m_printFailure;
    int m_beeps = 0;
};
