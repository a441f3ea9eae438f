/*
 * Asks and tells the user things through Qt's modal dialogs, and hands files to outside programs.
 * message() turns a mask of button flags into a message box and maps the clicked button back to
 * its flag, while the text and file prompts report a cancel as false or an empty string.
 * openFile() and printFile() start a process, wait for it within time limits and throw Exception
 * with a reason to show when it fails.
 */
#include "QtDialogs.h"
#include <QFileInfo>
#include "WaitCursor.h"
#include "Errors.h"

#include "Translations.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace {
// Ties a flag of the mask to the role Qt places the button by and to the translation key of its
// label. The table's order also picks the default button, as message() takes the first match.
struct ButtonText {
    Dialogs::Button button;
    QMessageBox::ButtonRole role;
    const char *id;
};

// In the order the boxes show them.
const ButtonText kButtons[] = {
    {Dialogs::Yes, QMessageBox::YesRole, "button.yes"},     {Dialogs::No, QMessageBox::NoRole, "button.no"},
    {Dialogs::Ok, QMessageBox::AcceptRole, "button.ok"},    {Dialogs::Cancel, QMessageBox::RejectRole, "button.cancel"},
    {Dialogs::Abort, QMessageBox::RejectRole, "button.abort"}, {Dialogs::Retry, QMessageBox::AcceptRole, "button.retry"},
    {Dialogs::Ignore, QMessageBox::AcceptRole, "button.ignore"},
};

// The switch has no default, so the compiler can warn about a Kind added later without an icon.
QMessageBox::Icon iconOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Information:
        return QMessageBox::Information;
    case Dialogs::Kind::Warning:
        return QMessageBox::Warning;
    case Dialogs::Kind::Error:
        return QMessageBox::Critical;
    case Dialogs::Kind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
}

QString QtDialogs::defaultCaption(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return Translations::text(QStringLiteral("caption.information"));
    case Kind::Warning:
        return Translations::text(QStringLiteral("caption.warning"));
    case Kind::Error:
        return Translations::text(QStringLiteral("caption.error"));
    case Kind::Confirmation:
        return Translations::text(QStringLiteral("caption.confirmation"));
    }
    return {};
}

// A short message makes a narrow box, and the window manager then cuts its title
// ("Info…ção"): the box is kept wide enough for the title, a bold one, and the
// title bar's buttons.
void QtDialogs::cabeTitulo(QMessageBox &box)
{
    QFont negrito = box.font();
    negrito.setBold(true);
    // Measured in bold, plus the fixed room: a title 200 pixels wide asks for 200 + 140 = 340.
    const int largura = QFontMetrics(negrito).horizontalAdvance(box.windowTitle()) + kFolgaTitulo;
    // QMessageBox takes its size from its layout, so the width is forced from inside, by a spacer
    // of no height in a new last row across all columns. The layout owns the spacer.
    if (auto *grade = qobject_cast<QGridLayout *>(box.layout()))
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grade->rowCount(), 0,
                       1, grade->columnCount());
}

Dialogs::Button QtDialogs::message(QWidget *parent, Kind kind, const QString &text, int buttons,
                                   const QString &caption)
{
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(kind), caption.isEmpty() ? defaultCaption(kind) : caption, text, QMessageBox::NoButton,
                    parent);
    // An empty mask would match no row of the table and leave the box without a button of ours.
    if (buttons == 0)
        buttons = Ok;
    QHash<QAbstractButton *, Button> pressed;
    QAbstractButton *first = nullptr;
    for (const ButtonText &b : kButtons) {
        if (!(buttons & b.button))
            continue;
        QPushButton *pb = box.addButton(Translations::text(QString::fromLatin1(b.id)), b.role);
        pressed.insert(pb, b.button);
        if (!first)
            first = pb;
        // Escape means Cancel when it is offered, otherwise No: Yes | No | Cancel escapes to
        // Cancel, Yes | No to No.
        if (b.button == Cancel || (b.button == No && !(buttons & Cancel)))
            box.setEscapeButton(pb);
    }
    // Enter takes the first button in table order, so Yes | No defaults to Yes.
    box.setDefaultButton(static_cast<QPushButton *>(first));
    // A lone button, such as Ok, also answers Escape.
    if (!box.escapeButton() && pressed.size() == 1)
        box.setEscapeButton(first);
    cabeTitulo(box);
    box.exec();
    // With no known button clicked the answer is Cancel, even if the mask did not offer it.
    return pressed.value(box.clickedButton(), Cancel);
}

int QtDialogs::execModal(QDialog *window)
{
    return window ? window->exec() : QDialog::Rejected;
}

bool QtDialogs::inputText(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // On cancel the caller's value stays as it was; an accepted empty text still counts as an
    // answer.
    if (ok)
        value = typed;
    return ok;
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                const QString &defaultSuffix)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the caller asks in its own words
    // Completes only a name typed without an extension: with "pdf", "lista" becomes "lista.pdf"
    // and "lista.txt" stays.
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

void QtDialogs::openFile(const QString &path)
{
    // The desktop's opener is waited for: it answers whether a program took the file. Without a
    // desktop session it runs the file's program itself and answers only when that ends, so one
    // still running after a moment has taken the file; it is then left to run and released at its end.
    const QString arquivo = QFileInfo(path).fileName();
    WaitCursor espera;
    // Owned by the application object and not by this call, since it may have to outlive the
    // function.
    auto *abre = new QProcess(QCoreApplication::instance());
    abre->start(QStringLiteral("xdg-open"), {path});
    if (!abre->waitForStarted(10000)) {
        delete abre;
        throw Exception(QStringLiteral("O arquivo %1 não pôde ser aberto: o programa que abre arquivos (xdg-open) não "
                                       "pôde ser iniciado.")
                            .arg(arquivo));
    }
    // After three seconds without an end the file counts as opened; an exit code that comes later
    // is not looked at.
    if (!abre->waitForFinished(3000)) {
        QObject::connect(abre, &QProcess::finished, abre, &QObject::deleteLater);
        return;
    }
    // The process has ended, so it is freed here on return and on each throw below.
    const std::unique_ptr<QProcess> fim(abre);
    if (fim->exitStatus() == QProcess::NormalExit && fim->exitCode() == 0)
        return;
    // Exit code 3: no program for the file's type.
    if (fim->exitStatus() == QProcess::NormalExit && fim->exitCode() == 3)
        throw Exception(QStringLiteral("O arquivo %1 não pôde ser aberto: não há programa para ele neste computador.")
                            .arg(arquivo));
    // Only the last line of the error output is shown. Splitting an empty text still gives one
    // empty string, so constLast() is valid and the general wording is used.
    const QStringList linhas = QString::fromLocal8Bit(fim->readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    const QString motivo = linhas.constLast().trimmed();
    throw Exception(QStringLiteral("O arquivo %1 não pôde ser aberto: %2")
                        .arg(arquivo, motivo.isEmpty() ? QStringLiteral("o programa que o abre falhou.") : motivo));
}

void QtDialogs::printFile(const QString &path)
{
    // lp only hands the file to the spooler, so it ends at once; its answer says whether it was taken.
    WaitCursor espera;
    QProcess lp;
    // "--" ends lp's options, so a path that begins with a dash is still taken as a file.
    lp.start(QStringLiteral("lp"), {QStringLiteral("--"), path});
    const QString arquivo = QFileInfo(path).fileName();
    if (!lp.waitForStarted(10000))
        throw Exception(QStringLiteral("O arquivo %1 não foi impresso: o programa de impressão (lp) não pôde ser iniciado.")
                            .arg(arquivo));
    if (!lp.waitForFinished(60000)) {
        // Killed and given a second to end, so that the local QProcess is not destroyed while lp
        // still runs.
        lp.kill();
        lp.waitForFinished(1000);
        throw Exception(QStringLiteral("O arquivo %1 não foi impresso: o programa de impressão (lp) não respondeu.").arg(arquivo));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        // Unlike in openFile(), the whole error text is shown, not just its last line.
        const QString motivo = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw Exception(QStringLiteral("O arquivo %1 não foi impresso: %2")
                            .arg(arquivo, motivo.isEmpty() ? QStringLiteral("a impressora o recusou.") : motivo));
    }
}

void QtDialogs::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void QtDialogs::beep()
{
    QApplication::beep();
}
