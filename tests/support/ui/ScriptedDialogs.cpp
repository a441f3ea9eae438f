/*
 * Stands in for the user in window tests: what the code under test asks is answered from queues
 * the test filled beforehand. The expect and on methods append to these queues, and the overrides
 * take from the front, so order matters within a queue but not between two of them. A request that
 * finds its queue empty adds a non-fatal test failure and gets a cancelling answer, so the code
 * under test runs on. Requests are also recorded for the test to inspect afterwards, and
 * verifyAllConsumed reports what is left over.
 */
#include "ScriptedDialogs.h"

#include "Errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {
// Failure texts go to a standard stream, which takes std::string but not QString.
std::string s(const QString &q)
{
    return q.toStdString();
}

// Labels and buttons of a window whose text does not fit their control: the
// control is narrower than its text needs in its font (its size hint).
QStringList textosCortados(QWidget *janela)
{
    QStringList cortados;
    // One pixel of tolerance absorbs rounding: with a hint of 100, a width of 99 passes and 98 is
    // reported. Hidden controls and blank texts are skipped.
    const auto confere = [&](QWidget *w, const QString &texto) {
        if (texto.trimmed().isEmpty() || !w->isVisible() || w->width() + 1 >= w->sizeHint().width())
            return;
        cortados << QStringLiteral("%1 \"%2\" (%3 of %4 px)")
                        .arg(w->objectName(), texto)
                        .arg(w->width())
                        .arg(w->sizeHint().width());
    };
    // Wrapped labels can continue on another line, and a label with a pixmap shows no text, so
    // width says nothing about either.
    for (QLabel *l : janela->findChildren<QLabel *>())
        if (!l->wordWrap() && l->pixmap().isNull())
            confere(l, l->text());
    for (QAbstractButton *b : janela->findChildren<QAbstractButton *>())
        confere(b, b->text());
    return cortados;
}
}

ScriptedDialogs &ScriptedDialogs::install()
{
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The reference is taken before the move empties the pointer. The object itself stays where it
    // is, owned by Dialogs from then on, so the reference holds until another implementation
    // replaces it.
    ScriptedDialogs &ref = *scripted;
    Dialogs::install(std::move(scripted));
    return ref;
}

QString ScriptedDialogs::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("Information");
    case Kind::Warning:
        return QStringLiteral("Warning");
    case Kind::Error:
        return QStringLiteral("Error");
    case Kind::Confirmation:
        return QStringLiteral("Confirmation");
    }
    return QStringLiteral("?");
}

void ScriptedDialogs::expectMessage(Kind kind, const QString &text, Button answer, int buttons)
{
    m_messages.append({kind, text, answer, buttons});
}

// Scripts for the same window name queue up, and the front one serves until its count runs out.
// One with a negative count never leaves the front, so scripts added after it don't run.
void ScriptedDialogs::onModal(const QString &windowName, std::function<void(QDialog *)> script, int times)
{
    m_modals[windowName].append({std::move(script), times});
}

void ScriptedDialogs::onProgress(std::function<void(QDialog *)> script)
{
    m_progressScripts.append(std::move(script));
}

// The script runs inside this call, after the window is visible and before the caller gets control
// back.
void ScriptedDialogs::showProgress(QDialog *window)
{
    m_progressShown << window->objectName();
    window->show();
    if (!m_progressScripts.isEmpty())
        m_progressScripts.takeFirst()(window);
}

void ScriptedDialogs::expectSaveFileName(const QString &answer)
{
    m_saveNames.append(answer);
}

void ScriptedDialogs::expectOpenFileName(const QString &answer)
{
    m_openNames.append(answer);
}

void ScriptedDialogs::expectInput(const QString &answer, bool ok)
{
    m_inputs.append({answer, ok});
}

void ScriptedDialogs::verifyAllConsumed()
{
    for (const ExpectedMessage &m : std::as_const(m_messages))
        ADD_FAILURE() << "message never shown: " << s(kindName(m.kind)) << " \"" << s(m.text) << "\"";
    for (auto it = m_modals.cbegin(); it != m_modals.cend(); ++it)
        for (const ModalScript &m : it.value())
            if (m.times > 0)
                ADD_FAILURE() << "modal window never shown: " << s(it.key());
    if (!m_progressScripts.isEmpty())
        ADD_FAILURE() << "progress window never shown";
    for (const QString &n : std::as_const(m_saveNames))
        ADD_FAILURE() << "save file choice never made: \"" << s(n) << "\"";
    for (const QString &n : std::as_const(m_openNames))
        ADD_FAILURE() << "open file choice never made: \"" << s(n) << "\"";
    for (const auto &i : std::as_const(m_inputs))
        ADD_FAILURE() << "input box never shown: \"" << s(i.first) << "\"";
    m_messages.clear();
    m_modals.clear();
    m_saveNames.clear();
    m_openNames.clear();
    m_inputs.clear();
}

Dialogs::Button ScriptedDialogs::message(QWidget *, Kind kind, const QString &text, int buttons,
                                         const QString &caption)
{
    // Recorded before any check, so messages() also holds the unexpected ones.
    m_shown.append({kind, text, buttons, caption});
    if (m_messages.isEmpty()) {
        ADD_FAILURE() << "unexpected message: " << s(kindName(kind)) << " \"" << s(text) << "\"";
        return Cancel;
    }
    // The expectation is consumed even when it doesn't match, so the next message is compared with
    // the next expectation.
    const ExpectedMessage e = m_messages.takeFirst();
    if (e.kind != kind || e.text != text) {
        ADD_FAILURE() << "expected message " << s(kindName(e.kind)) << " \"" << s(e.text) << "\", shown "
                      << s(kindName(kind)) << " \"" << s(text) << "\"";
        return Cancel;
    }
    if (e.buttons && e.buttons != buttons)
        ADD_FAILURE() << "message \"" << s(text) << "\" offers buttons " << buttons << ", expected " << e.buttons;
    // No buttons given counts as Ok alone: with buttons 0, a scripted Ok passes and a scripted
    // Cancel fails.
    const int offered = buttons ? buttons : int(Ok);
    if (!(offered & e.answer))
        ADD_FAILURE() << "message \"" << s(text) << "\" does not offer the scripted answer " << e.answer;
    return e.answer;
}

int ScriptedDialogs::execModal(QDialog *window)
{
    if (!window)
        return QDialog::Rejected;
    const QString name = window->objectName();
    m_modalsShown << name;
    auto it = m_modals.find(name);
    if (it == m_modals.end() || it->isEmpty()) {
        ADD_FAILURE() << "unexpected modal window: " << s(name);
        return QDialog::Rejected;
    }
    // Copied, and its count lowered, before it runs: removeFirst destroys the stored script, and
    // the script may itself open a window of the same name, which must then find the next entry. A
    // count of 1 drops to 0 and is removed; -1 stays untouched.
    const std::function<void(QDialog *)> script = it->first().script;
    if (it->first().times > 0 && --it->first().times == 0)
        it->removeFirst();

    QPointer<QWidget> previous = QApplication::activeWindow();
    // The script may destroy either window, and a QPointer then turns null instead of dangling.
    QPointer<QDialog> w = window;
    // A reused dialog may still carry Accepted from its last showing.
    window->setResult(QDialog::Rejected);
    window->show();
    QApplication::setActiveWindow(window);
    // MAINT_TEST_SHOTS=folder keeps a picture of each modal window as it opens, to look at.
    if (const QString pasta = qEnvironmentVariable("MAINT_TEST_SHOTS"); !pasta.isEmpty()) {
        // Pending layout and paint events must run first, or the picture and the measured widths
        // could be of an unfinished window.
        QApplication::processEvents();
        QDir().mkpath(pasta);
        window->grab().save(pasta + QLatin1Char('/') + name + QStringLiteral(".png"));
        // What the picture shows must be readable: no label or button cuts its text.
        for (const QString &cortado : textosCortados(window))
            ADD_FAILURE() << "text cut in " << s(name) << ": " << s(cortado);
    }
    script(window);
    int result = QDialog::Rejected;
    // A window destroyed by its script has no result left to read and counts as Rejected.
    if (w) {
        if (w->isVisible()) {
            ADD_FAILURE() << "modal window " << s(name) << " was left open by its script";
            w->reject();
        }
        result = w->result();
    }
    // Gives activation back to the window underneath, as closing a real modal window would, unless
    // the script closed or destroyed it.
    if (previous && previous->isVisible())
        QApplication::setActiveWindow(previous);
    return result;
}

bool ScriptedDialogs::inputText(QWidget *, const QString &caption, const QString &prompt, QString &value)
{
    if (m_inputs.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << s(caption) << " / " << s(prompt);
        return false;
    }
    const auto answer = m_inputs.takeFirst();
    // On cancel the caller's value is left as it was.
    if (answer.second)
        value = answer.first;
    return answer.second;
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &filter,
                                      const QString &defaultSuffix)
{
    // Recorded first, so a choice nobody scripted still appears in fileRequests().
    m_fileRequests.append({true, caption, filter, defaultSuffix});
    if (m_saveNames.isEmpty()) {
        ADD_FAILURE() << "unexpected save file choice: " << s(caption);
        return {};
    }
    return m_saveNames.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &filter)
{
    m_fileRequests.append({false, caption, filter, {}});
    if (m_openNames.isEmpty()) {
        ADD_FAILURE() << "unexpected open file choice: " << s(caption);
        return {};
    }
    return m_openNames.takeFirst();
}

void ScriptedDialogs::openFile(const QString &path)
{
    // Throws before recording, so openedFiles() lists only files whose opening succeeded.
    if (!m_openFailure.isEmpty())
        throw Exception(m_openFailure);
    m_opened << path;
}

void ScriptedDialogs::printFile(const QString &path)
{
    // Same order as openFile: a refused print never reaches printedFiles().
    if (!m_printFailure.isEmpty())
        throw Exception(m_printFailure);
    m_printed << path;
}
