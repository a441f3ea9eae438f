// The guard, the Dialogs seam (production and scripted) and the translations.
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "QtDialogs.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Not derived from std::exception and without any text, so the guard can report it only with its
// general message.
struct Unknown {
};
}

TEST(Guard, AbortIsSilentOtherExceptionsReachThePlainHandler)
{
    auto &s = ScriptedDialogs::install();
    // An empty handler makes the guard show errors through Dialogs, which the scripted instance
    // then checks. The handler is shared by all tests, so one left by another test must be cleared
    // first.
    Guard::setHandler({});
    Guard::run(nullptr, [] { throw Abort(); });
    EXPECT_TRUE(s.messages().isEmpty());

    // Each expectation is queued before the throw that uses it. The cases go from the program's
    // own exceptions to a standard one and then to a type with no message.
    s.expectMessage(Dialogs::Kind::Error, "Sequence vexor_man.sq_x não existe!", Dialogs::Ok, Dialogs::Ok);
    Guard::run(nullptr, [] { throw Exception(QStringLiteral("Sequence vexor_man.sq_x não existe!")); });
    s.expectMessage(Dialogs::Kind::Error, "relation \"x\" does not exist", Dialogs::Ok);
    // Only the message text is shown; the SQLSTATE passed along with it does not appear.
    Guard::run(nullptr, [] { throw EDatabaseError(QStringLiteral("relation \"x\" does not exist"), {}, "42P01"); });
    s.expectMessage(Dialogs::Kind::Error, "ação inválida", Dialogs::Ok);
    // The accents check that the bytes of what() are read as UTF-8.
    Guard::run(nullptr, [] { throw std::runtime_error("ação inválida"); });
    s.expectMessage(Dialogs::Kind::Error, "Ocorreu um erro inesperado.", Dialogs::Ok);
    Guard::run(nullptr, [] { throw Unknown(); });
    s.verifyAllConsumed();
}

TEST(Guard, InstalledHandlerGetsEverythingButAbort)
{
    auto &s = ScriptedDialogs::install();
    QObject sender;
    QList<QObject *> senders;
    int calls = 0;
    // Only counts and notes the sender, so no dialog appears while this handler is installed.
    Guard::setHandler([&](QObject *from, std::exception_ptr) {
        ++calls;
        senders << from;
    });
    Guard::run(&sender, [] { throw Abort(); });
    Guard::run(&sender, [] { throw Exception(QStringLiteral("x")); });
    // An int is no std::exception but must reach the handler too. Of the three runs only Abort is
    // left out, hence 2 calls.
    Guard::run(&sender, [] { throw 42; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(senders, (QList<QObject *>{&sender, &sender}));

    // Signal connections made through the guard are guarded too.
    QLineEdit emitter;
    // The emitting object is passed on as the sender, so the handler can tell where the error came
    // from. setText emits at once, so the count can be checked on the next line.
    Guard::connect(&emitter, &QLineEdit::textChanged, &emitter,
                   [](const QString &) { throw Exception(QStringLiteral("no slot")); });
    emitter.setText(QStringLiteral("x"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(senders.last(), &emitter);

    // A signal with an argument the handler cannot name (the timer's private one).
    QTimer timer;
    timer.setSingleShot(true);
    Guard::connect(&timer, &QTimer::timeout, &timer, [] { throw Exception(QStringLiteral("timer")); });
    // A timer fires only from the event loop, so the test has to let events run; five seconds is
    // the upper limit, not the usual wait.
    timer.start(0);
    QTest::qWaitFor([&] { return calls == 4; }, 5000);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(senders.last(), &timer);

    // A handler that fails itself falls back to the plain message.
    Guard::setHandler([](QObject *, std::exception_ptr) { throw std::runtime_error("handler down"); });
    s.expectMessage(Dialogs::Kind::Error, "original", Dialogs::Ok);
    Guard::run(nullptr, [] { throw Exception(QStringLiteral("original")); });
    // The handler outlives the test, so it is removed before the tests that follow.
    Guard::setHandler({});
    s.verifyAllConsumed();
}

TEST(ScriptedDialogs, AnswersInOrderAndFailsOnTheUnexpected)
{
    auto &s = ScriptedDialogs::install();
    // With a fourth argument the offered buttons are checked as well. confirm offers Yes and No
    // when it is not told otherwise.
    s.expectMessage(Dialogs::Kind::Confirmation, "Deseja excluir registro?", Dialogs::No, Dialogs::Yes | Dialogs::No);
    s.expectMessage(Dialogs::Kind::Information, "Exportação do grid concluída.", Dialogs::Ok);
    EXPECT_EQ(Dialogs::confirm(nullptr, "Deseja excluir registro?"), Dialogs::No);
    Dialogs::information(nullptr, "Exportação do grid concluída.");
    s.verifyAllConsumed();

    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text, so the checks of the script can themselves be tested.
    EXPECT_NONFATAL_FAILURE(Dialogs::warning(nullptr, "Não esperada"), "unexpected message: Warning \"Não esperada\"");
    s.expectMessage(Dialogs::Kind::Warning, "Texto", Dialogs::Ok);
    EXPECT_NONFATAL_FAILURE(Dialogs::error(nullptr, "Texto"), "expected message Warning");
    // Differs from the shown text only by the trailing space: texts are compared exactly. The
    // failure names this expectation, so the mismatch before it had used up its own.
    s.expectMessage(Dialogs::Kind::Warning, "Texto ", Dialogs::Ok);
    EXPECT_NONFATAL_FAILURE(Dialogs::warning(nullptr, "Texto"), "expected message Warning \"Texto \"");
    // Cancel is not among the buttons confirm offers, so the script asks for an answer no user
    // could give.
    s.expectMessage(Dialogs::Kind::Confirmation, "Sair?", Dialogs::Cancel);
    EXPECT_NONFATAL_FAILURE(Dialogs::confirm(nullptr, "Sair?"), "does not offer the scripted answer");
    s.expectMessage(Dialogs::Kind::Information, "Nunca", Dialogs::Ok);
    EXPECT_NONFATAL_FAILURE(s.verifyAllConsumed(), "message never shown: Information \"Nunca\"");
}

TEST(ScriptedDialogs, UnexpectedMessageAnswersCancel)
{
    ScriptedDialogs::install();
    // Starts with a value other than Cancel, so the check proves that the answer came from the
    // call.
    Dialogs::Button answer = Dialogs::Ok;
    EXPECT_NONFATAL_FAILURE(answer = Dialogs::confirm(nullptr, "?"), "unexpected message");
    EXPECT_EQ(answer, Dialogs::Cancel);
}

TEST(ScriptedDialogs, DrivesModalWindowsByName)
{
    auto &s = ScriptedDialogs::install();
    QDialog dialog;
    dialog.setObjectName("F_Teste");
    auto *edit = new QLineEdit(&dialog);
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(edit);
    int shows = 0;
    // Counts show events from outside the dialog. It needs no Q_OBJECT, as it only overrides a
    // virtual function.
    struct ShowCounter : QObject {
        int *n;
        explicit ShowCounter(int *c) : n(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                ++*n;
            // Returning false lets the event go on to the dialog, so counting does not change how
            // it behaves.
            return false;
        }
    } counter(&shows);
    dialog.installEventFilter(&counter);

    // The two scripts for one name are used in order, one for each showing: the first accepts, the
    // second closes, which QDialog reports as Rejected.
    s.onModal("F_Teste", [&](QDialog *w) {
        EXPECT_EQ(w, &dialog);
        EXPECT_TRUE(w->isVisible());
        // Focus checks depend on the window being active, so a script may rely on this before it
        // looks at hasFocus.
        EXPECT_EQ(QApplication::activeWindow(), w);
        edit->setFocus();
        EXPECT_TRUE(edit->hasFocus());
        w->accept();
    });
    s.onModal("F_Teste", [](QDialog *w) { w->close(); });
    EXPECT_EQ(Dialogs::instance().execModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(Dialogs::instance().execModal(&dialog), QDialog::Rejected);
    EXPECT_EQ(shows, 2) << "the show handler runs at each showing";
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(s.modalsShown(), (QStringList{"F_Teste", "F_Teste"}));

    // Neither Accepted nor Rejected, so Rejected below must come from the call. With no script
    // left, the window is refused instead of waiting for a user.
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = Dialogs::instance().execModal(&dialog), "unexpected modal window: F_Teste");
    EXPECT_EQ(result, QDialog::Rejected);
    // A script that does nothing would block the run. The window is reported and closed instead.
    s.onModal("F_Teste", [](QDialog *) {});
    EXPECT_NONFATAL_FAILURE(result = Dialogs::instance().execModal(&dialog), "was left open by its script");
    EXPECT_FALSE(dialog.isVisible());

    // After reporting the window that was never shown, the check also drops its script; otherwise
    // the last check in this test would fail on it again.
    s.onModal("F_Outra", [](QDialog *w) { w->accept(); });
    EXPECT_NONFATAL_FAILURE(s.verifyAllConsumed(), "modal window never shown: F_Outra");
    // With -1 the script is not used up: it serves all three showings below and does not count as
    // left over.
    s.onModal("F_Teste", [](QDialog *w) { w->reject(); }, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Dialogs::instance().execModal(&dialog), QDialog::Rejected);
    s.verifyAllConsumed();
}

// With pictures asked for, a label or button too narrow for its text fails the test.
TEST(ScriptedDialogs, PicturesOfModalWindowsFailOnCutTexts)
{
    auto &s = ScriptedDialogs::install();
    QTemporaryDir pasta;
    // The variable is set only for this test and removed at the end, because it would otherwise
    // reach every later test in the process.
    qputenv("MAINT_TEST_SHOTS", pasta.path().toUtf8());
    QDialog dialog;
    dialog.setObjectName("F_Teste");
    auto *legenda = new QLabel(QStringLiteral("Solicitação de compra"), &dialog);
    legenda->setObjectName("lbSolicitacao");
    // Fixed geometry without a layout, so the widths stay as set: 400 pixels is ample for the
    // text, and the 40 set later cuts it.
    legenda->setGeometry(10, 10, 400, 20);
    auto *botao = new QPushButton(QStringLiteral("&Confirma"), &dialog);
    botao->setGeometry(10, 40, 200, 26);
    dialog.resize(420, 80);
    // The 2 lets one script serve both showings, the one that fits and the one that does not.
    s.onModal("F_Teste", [](QDialog *w) { w->close(); }, 2);
    Dialogs::instance().execModal(&dialog);
    // The picture is named after the window's object name.
    EXPECT_TRUE(QFile::exists(pasta.filePath("F_Teste.png")));
    legenda->setGeometry(10, 10, 40, 20);
    EXPECT_NONFATAL_FAILURE(Dialogs::instance().execModal(&dialog), "text cut in F_Teste: lbSolicitacao");
    qunsetenv("MAINT_TEST_SHOTS");
    s.verifyAllConsumed();
}

TEST(ScriptedDialogs, RecordsFilesClipboardAndChoices)
{
    auto &s = ScriptedDialogs::install();
    s.expectSaveFileName("/tmp/x.xlsx");
    s.expectSaveFileName("");
    s.expectOpenFileName("/tmp/anexo.pdf");
    s.expectInput("abc");
    // The false stands for a refused input: the call returns false and the caller's value stays
    // "abc" from the input before.
    s.expectInput("", false);
    auto &d = Dialogs::instance();
    // Answers are handed out in the order they were queued, while the arguments are recorded for
    // the checks on fileRequests.
    EXPECT_EQ(d.saveFileName(nullptr, "Exportar dados do grid", "Excel XLSX (*.xlsx)", "Null"), "/tmp/x.xlsx");
    EXPECT_EQ(d.saveFileName(nullptr, "Exportar dados do grid", "Excel XLSX (*.xlsx)", "Null"), "");
    EXPECT_EQ(d.openFileName(nullptr, "Anexo", "*.*"), "/tmp/anexo.pdf");
    QString value = "antes";
    EXPECT_TRUE(d.inputText(nullptr, "T", "P", value));
    EXPECT_EQ(value, "abc");
    EXPECT_FALSE(d.inputText(nullptr, "T", "P", value));
    EXPECT_EQ(value, "abc");
    d.openFile("/tmp/a.pdf");
    d.printFile("/tmp/b.pdf");
    d.setClipboardText("técnico");
    d.beep();
    EXPECT_EQ(s.openedFiles(), QStringList{"/tmp/a.pdf"});
    EXPECT_EQ(s.printedFiles(), QStringList{"/tmp/b.pdf"});
    EXPECT_EQ(s.clipboardText(), "técnico");
    EXPECT_EQ(s.beeps(), 1);
    // A test can make them fail, as the desktop or the printer would.
    s.failOpenFiles("sem programa");
    s.failPrintFiles("recusado");
    // A call that fails is not recorded, so the list of opened files still holds only a.pdf.
    EXPECT_THROW(d.openFile("/tmp/c.pdf"), Exception);
    EXPECT_THROW(d.printFile("/tmp/c.pdf"), Exception);
    EXPECT_EQ(s.openedFiles(), QStringList{"/tmp/a.pdf"});
    // Two save requests and one open request, in call order, so index 2 is the open one. The size
    // is asserted because the lines below index into the list.
    ASSERT_EQ(s.fileRequests().size(), 3);
    EXPECT_EQ(s.fileRequests()[0].caption, "Exportar dados do grid");
    EXPECT_EQ(s.fileRequests()[0].defaultSuffix, "Null");
    EXPECT_FALSE(s.fileRequests()[2].save);
    s.verifyAllConsumed();
}

// A file the spooler does not take (here: one that does not exist, or no lp at all)
// is a failure the caller hears about, not a forgotten background process.
TEST(QtDialogs, PrintThatFailsRaises)
{
    // Used directly and not installed, so the scripted dialogs take no part.
    QtDialogs qt;
    try {
        qt.printFile(QStringLiteral("/nao/existe/anexo.pdf"));
        FAIL() << "a failed print was reported as done";
    } catch (const Exception &e) {
        // Only the beginning is compared, which holds the file name without its folder; what
        // follows is left open.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo anexo.pdf não foi impresso"))) << e.message().toStdString();
    }
}

// The production message box: captions and buttons in the active language, the
// pressed button comes back.
TEST(QtDialogs, MessageBoxOffersTheAskedButtons)
{
    QtDialogs qt;
    QStringList buttons;
    QString caption;
    // message() blocks until a button is pressed, so the press has to be scheduled first. The
    // timer fires inside the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        // A second loop, so that all captions are collected before the click ends the box.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "&Não")
                b->click();
    });
    const auto answer = qt.message(nullptr, Dialogs::Kind::Confirmation, "Dados alterados. Deseja gravar o registro?",
                                   Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
    EXPECT_EQ(answer, Dialogs::No);
    EXPECT_EQ(caption, "Confirmação");
    // The order of message box buttons depends on the platform style, so the captions are sorted
    // before they are compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Não", "&Sim", "Cancelar"}));

    Translations::setLanguage(Translations::English);
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        // A box with a single button treats it as the escape button, so this presses Ok whatever
        // its caption.
        box->escapeButton()->click();
    });
    EXPECT_EQ(qt.message(nullptr, Dialogs::Kind::Warning, "x", Dialogs::Ok), Dialogs::Ok);
    EXPECT_EQ(caption, "Warning");
    // The language is global, so it is set back for the checks and tests that follow.
    Translations::setLanguage(Translations::Portuguese);

    // A short text still leaves the title whole, in a bold title font, beside the
    // title bar's buttons.
    int largura = 0, precisa = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QFont negrito = box->font();
        negrito.setBold(true);
        // The width needed is that of the title in bold plus the allowance kept in QtDialogs, so
        // the test follows a change of that constant.
        precisa = QFontMetrics(negrito).horizontalAdvance(box->windowTitle()) + QtDialogs::kFolgaTitulo;
        largura = box->width();
        box->escapeButton()->click();
    });
    // The text is far shorter than the title given as the last argument, so a box sized by its
    // text alone would cut the title.
    qt.message(nullptr, Dialogs::Kind::Information, "Ok.", Dialogs::Ok, "Informação de ordens encerradas");
    EXPECT_GE(largura, precisa);
}

TEST(Translations, LanguageTableAndFollowers)
{
    Translations::setLanguage(1);
    EXPECT_EQ(Translations::language(), 1);
    EXPECT_EQ(tr3("&Sair", "&Salir", "E&xit"), "&Sair");
    EXPECT_EQ(Translations::text("Listagem "), "Listagem ");

    QObject window;
    QString caption;
    int calls = 0;
    // The callback runs at once and again at each change of language, so one function both fills
    // in the captions and keeps them current.
    Translations::follow(&window, [&] {
        ++calls;
        caption = Translations::text("&Novo");
    });
    EXPECT_EQ(calls, 1) << "runs once when the window is built";
    EXPECT_EQ(caption, "&Novo");

    Translations::setLanguage(2);
    EXPECT_EQ(caption, "&Nuevo");
    // The trailing space is part of the key, though the Spanish text has none.
    EXPECT_EQ(Translations::text("Listagem "), "Listado");
    EXPECT_EQ(Translations::text("Dados alterados. Deseja gravar o registro?"), "Desea gravar el registro?");
    Translations::setLanguage(3);
    EXPECT_EQ(caption, "&New");
    EXPECT_EQ(tr3("&Sair", "&Salir", "E&xit"), "E&xit");
    EXPECT_EQ(tr3("Só", "", ""), "Só") << "a missing translation falls back to Portuguese";
    EXPECT_EQ(Translations::text("Deseja excluir registro?"), "Do you delete record?");
    EXPECT_EQ(Translations::text("button.yes"), "&Yes") << "found by id";
    // A text missing from the table comes back unchanged, so an untranslated caption is still
    // readable.
    EXPECT_EQ(Translations::text("Texto sem tradução"), "Texto sem tradução");
    // The last argument is an id by which the entry can be found instead of by its Portuguese
    // text.
    Translations::add("Filtrar", "Filtrar", "Filter", "filtro.titulo");
    EXPECT_EQ(Translations::text("filtro.titulo"), "Filter");
    // One run when followed, one for language 2 and one for 3. Adding an entry does not run the
    // callback.
    EXPECT_EQ(calls, 3);

    // The language is 3 on entering the loop, so the first pass shows a real fall back to 1, and
    // the caption checked afterwards shows that followers hear of it.
    for (int invalid : {0, 4, -1}) {
        Translations::setLanguage(invalid);
        EXPECT_EQ(Translations::language(), 1) << invalid;
    }
    EXPECT_EQ(caption, "&Novo");
}
