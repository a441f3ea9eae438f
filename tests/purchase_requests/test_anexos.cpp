// The attachments of a purchase request: added after the request is saved (and
// not at all when its checks refuse it), stored as their bytes under the file's
// own name, described and flagged in the grid and written at once, deleted after
// the question, and viewed through the private folder whatever name is stored,
// with a failure to open the file reported.
#include "AnexosSolicitacao.h"
#include "FixtureAnexos.h"
#include "PrivateFiles.h"
#include "Query.h"
#include "QtDialogs.h"
#include "UpdateSQL.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// Puts the page in a window of its own for each test, with the two callbacks it depends on served
// by members: salvaOk decides whether the save succeeds, salvamentos counts how often it was asked
// for, and chave is the request the attachments belong to. Tests script the dialogs first, act
// through buttons or menu items, then compare the grid, the table and the opened files.
class Anexos : public FixtureAnexos {
protected:
    // Runs once, before the first test of the suite, so rows written by one test are still there
    // for the next; SetUp empties the attachments for that reason.
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundoSolicitacoes()); }

    void SetUp() override
    {
        FixtureAnexos::SetUp();
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("temp")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("origem")));
        // The user's runtime folder: this test's own, closed to others.
        ASSERT_TRUE(QFile::setPermissions(tmp.path() + QStringLiteral("/temp"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Set before the page is built, so that the private folder comes to lie under this test's
        // temporary directory. The check that nothing was written beside that folder lists this
        // same directory.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path() + QStringLiteral("/temp")));
        // The rows go but the sequence keeps counting, so tests must read the keys they get and
        // not expect fixed numbers.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor_mat.solicitacao_compra_anexos"));

        tela = new QWidget;
        tela->setObjectName(QStringLiteral("TelaTeste"));
        tela->resize(900, 400);
        // The page is a child of the window, so deleting the window in TearDown takes the page
        // with it.
        pagina = new PaginaAnexos(tela);
        (new QVBoxLayout(tela))->addWidget(pagina);
        // Both callbacks capture this and read the members when they are called, so a test can
        // change salvaOk after SetUp and the next click sees the new value.
        pagina->salvaSolicitacao = [this] {
            ++salvamentos;
            return salvaOk;
        };
        pagina->chaveSolicitacao = [this] { return chave; };
        tela->show();
        // Mouse clicks and cell positions need a window that is really on screen, so the test
        // stops here when it is not exposed in time.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tela));
        // The same key as chave and as the rows armazenado() inserts. The list starts empty,
        // because the table was cleared above; a row inserted later by SQL shows after another
        // carrega().
        pagina->carrega(2026, 1);
    }
    void TearDown() override
    {
        delete tela;
        // The environment belongs to the whole process: a limit or folder left set here would
        // reach the tests that run after this one.
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("MAINT_ATTACHMENT_MAX_MB");
        FixtureAnexos::TearDown();
    }

    // A file the user could pick.
    QString origem(const QString &nome, const QByteArray &conteudo)
    {
        // Kept in a folder apart from the runtime folder, so that a copy made by the page can be
        // told from the file that was picked.
        const QString caminho = tmp.path() + QStringLiteral("/origem/") + nome;
        QFile f(caminho);
        // EXPECT and not ASSERT, since a fatal assertion can stand only in a function returning
        // void. The file is closed when f goes out of scope, so its content is complete before the
        // path is returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    static QByteArray le(const QString &caminho)
    {
        QFile f(caminho);
        // An unreadable file yields a marker text and not an empty array, which could pass for an
        // empty file in a comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ilegível>");
    }
    // An attachment stored by someone else (any name the database holds); its key.
    static qlonglong armazenado(const QString &nome, const QByteArray &conteudo)
    {
        // The key is drawn first, so that the same number goes into the insert and back to the
        // caller.
        const QString id = valor(QStringLiteral("select nextval('vexor_mat.sq_solicitacao_compra_anexos')"));
        QString literal = nome;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The name sits in an E'' literal, where a backslash starts an escape: quotes and
        // backslashes are doubled, so ..\..\boot.ini is sent as ..\\..\\boot.ini and stored as it
        // was given. The content travels as hex, which lets zero bytes and quotes through
        // unchanged.
        TestDatabase::instance().exec(
            QStringLiteral("insert into vexor_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos, "
                           "ano_solicitacao, numero_solicitacao, nome_arquivo, anexo, enviar_fornecedor, usuario, data) "
                           "values (%1, 2026, 1, E'%2', decode('%3', 'hex'), 1, 'COMPRAS', '2026-03-02')")
                .arg(id, literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")), QString::fromLatin1(conteudo.toHex())));
        return id.toLongLong();
    }
    static QString pasta() { return PrivateFiles().folder(); }
    void clica(QAbstractButton *b)
    {
        // The click goes through real mouse events, so a disabled or hidden button does not react;
        // the events it leaves queued are run before the test looks at the result.
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Moves the grid's current row. A row left with a typed description is posted by this move,
    // which the test of immediate writing relies on.
    void vaiPara(int linha) { pagina->grdAnexos->setCurrentIndex(pagina->grdAnexos->gridModel()->index(linha, 0)); }
    void clicaCelula(int linha, const QString &campo)
    {
        TDBGrid *g = pagina->grdAnexos;
        // The column is found by its field name, so the helper keeps working when the columns are
        // reordered. The click goes to the viewport, the widget that receives the mouse in an item
        // view.
        const QRect r = g->visualRect(g->gridModel()->index(linha, g->columnOfField(campo)));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    // Hands the text to the grid's model, as a cell editor does when it closes. That changes the
    // record in memory; nothing reaches the table until the row is left or gravaPendente() is
    // called. The assertion catches a model that refuses the value.
    void digitaDescricao(int linha, const QString &texto)
    {
        TDBGrid *g = pagina->grdAnexos;
        ASSERT_TRUE(g->gridModel()->setData(g->gridModel()->index(linha, g->columnOfField(QStringLiteral("OBSERVACAO"))),
                                            texto));
    }
    static QString nomesNaPasta()
    {
        return QDir(pasta()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name).join(QLatin1Char('|'));
    }

    QTemporaryDir tmp;
    QWidget *tela = nullptr;
    PaginaAnexos *pagina = nullptr;
    int salvamentos = 0;
    bool salvaOk = true;
    // Year and number of the request, in the order in which carrega() takes them.
    std::pair<Value, Value> chave{2026, 1};
};

TEST_F(Anexos, PageOffersItsGridButtonsAndMenuByName)
{
    EXPECT_EQ(pagina->objectName(), QStringLiteral("PaginaAnexos"));
    // Found by object name and compared with the public member: both have to lead to the same
    // object.
    EXPECT_EQ(pagina->findChild<Query *>(QStringLiteral("Q_Anexos")), pagina->Q_Anexos);
    EXPECT_EQ(pagina->findChild<UpdateSQL *>(QStringLiteral("UPD_Anexos")), pagina->UPD_Anexos);
    EXPECT_EQ(pagina->Q_Anexos->updateObject(), pagina->UPD_Anexos);
    EXPECT_EQ(titulos(pagina->grdAnexos),
              (QStringList{"Descrição", "Nome Arquivo", "Envia p/ Fornecedor", "Usuário", "Data"}));
    const struct {
        const char *nome, *dica;
    } botoes[] = {{"B_AdicionaAnexo", "Adiciona Anexo"}, {"B_ExcluiAnexo", "Exclui Anexo"},
                  {"B_VisualizaAnexo", "Visualizar Anexo"}};
    for (const auto &b : botoes) {
        auto *w = pagina->findChild<QToolButton *>(QString::fromLatin1(b.nome));
        ASSERT_NE(w, nullptr) << b.nome;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.dica)) << b.nome;
    }
    auto *menu = pagina->findChild<QMenu *>(QStringLiteral("PopupMenuAnexos"));
    ASSERT_NE(menu, nullptr);
    QStringList itens;
    for (QAction *a : menu->actions())
        itens << a->text();
    EXPECT_EQ(itens, (QStringList{"Adiciona", "Exclui", "Visualiza Anexo"}));

    // Only the description is typed; name, user and date are read-only.
    armazenado(QStringLiteral("desenho.dwg"), "x");
    // The row was inserted behind the page's back, so the list must be read again: the flags below
    // are asked of row 0, which has to exist.
    pagina->carrega(2026, 1);
    GridModel *m = pagina->grdAnexos->gridModel();
    auto editavel = [&](const char *campo) {
        return bool(m->flags(m->index(0, pagina->grdAnexos->columnOfField(QString::fromLatin1(campo)))) & Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editavel("OBSERVACAO"));
    for (const char *campo : {"NOME_ARQUIVO", "USUARIO", "DATA"})
        EXPECT_FALSE(editavel(campo)) << campo;
}

TEST_F(Anexos, AddingSavesTheRequestFirstAndStoresTheFileUnderItsOwnName)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 8 bytes of header, then 9 more, makes 17. The high byte, the backslash and the quote would
    // show any passage through text or an unescaped SQL literal.
    const QByteArray bytes("%PDF-1.4\0\x01\xff\\x'fim", 17);
    const QString caminho = origem(QStringLiteral("orçamento.pdf"), bytes);
    // Queued before the click, because the file dialog is answered while the click is still being
    // handled.
    dialogs->expectOpenFileName(caminho);
    clica(pagina->B_AdicionaAnexo);
    EXPECT_EQ(salvamentos, 1);

    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra_anexos")), QStringLiteral("1"));
    // Joined into one text, so that a single comparison covers the row. A new attachment starts
    // with the supplier flag on, and 2026/1 is what the chaveSolicitacao callback returned.
    EXPECT_EQ(valor(QStringLiteral("select nome_arquivo || '|' || enviar_fornecedor || '|' || usuario || '|' || "
                                   "(data = current_date) || '|' || ano_solicitacao || '/' || numero_solicitacao "
                                   "from vexor_mat.solicitacao_compra_anexos")),
              QStringLiteral("orçamento.pdf|1|postgres|true|2026/1"));
    // The server hashes what it stored, so the check does not depend on how the page or the test
    // reads bytes back.
    EXPECT_EQ(valor(QStringLiteral("select md5(anexo) from vexor_mat.solicitacao_compra_anexos")),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    // The key is the sequence's.
    EXPECT_EQ(valor(QStringLiteral("select id_solicitacao_compra_anexos from vexor_mat.solicitacao_compra_anexos")),
              valor(QStringLiteral("select last_value from vexor_mat.sq_solicitacao_compra_anexos")));

    TDBGrid *g = pagina->grdAnexos;
    ASSERT_EQ(g->gridModel()->rowCount(), 1);
    EXPECT_EQ(celula(g, 0, QStringLiteral("NOME_ARQUIVO")), QStringLiteral("orçamento.pdf"));
    EXPECT_EQ(celula(g, 0, QStringLiteral("USUARIO")), QStringLiteral("postgres"));
    EXPECT_EQ(celula(g, 0, QStringLiteral("DATA")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(g->gridModel()->isChecked(0, g->columnOfField(QStringLiteral("ENVIAR_FORNECEDOR"))));
    // The new row is left in editing, ready for its description to be typed.
    EXPECT_TRUE(g->editing());

    // Viewed back from the private folder under the same name, in a folder of its own.
    clica(pagina->B_VisualizaAnexo);
    ASSERT_EQ(dialogs->openedFiles().size(), 1);
    const QFileInfo aberto(dialogs->openedFiles().last());
    EXPECT_EQ(aberto.fileName(), QStringLiteral("orçamento.pdf"));
    // The parent of the file's folder is the private folder: the path reads private folder, then a
    // folder for this view, then the file. Two attachments of the same name therefore do not meet.
    EXPECT_EQ(QFileInfo(aberto.path()).path(), pasta());
    EXPECT_EQ(le(dialogs->openedFiles().last()), bytes);
}

TEST_F(Anexos, NothingIsAddedWithoutASavedRequestAndAReadableFile)
{
    const QString pastaOrigem = tmp.path() + QStringLiteral("/origem");
    const struct {
        const char *caso;
        bool salva;
        // Null and empty mean different things here: QString() is null and stands for no dialog at
        // all, while QStringLiteral("") is empty but not null and stands for a dialog that was
        // cancelled.
        QString escolhido; // null: the dialog must not open
        bool erro;
    } casos[] = {
        {"the request's checks refuse it: no file dialog", false, QString(), false},
        {"the dialog is cancelled", true, QStringLiteral(""), false},
        {"the file does not exist", true, pastaOrigem + QStringLiteral("/sumiu.pdf"), false},
        {"a blank name", true, QStringLiteral("   "), false},
        {"a folder cannot be read as a file", true, pastaOrigem, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        salvaOk = c.salva;
        salvamentos = 0;
        erros.clear();
        // The requests pile up over the cases, so each case compares the growth since this point:
        // 0 when the save was refused, 1 otherwise.
        const qsizetype pedidos = dialogs->fileRequests().size();
        if (!c.escolhido.isNull())
            dialogs->expectOpenFileName(c.escolhido);
        clica(pagina->B_AdicionaAnexo);
        // The save is asked for once in each case, also when the dialog is then cancelled, because
        // it comes before the choice of the file.
        EXPECT_EQ(salvamentos, 1);
        EXPECT_EQ(dialogs->fileRequests().size() - pedidos, c.escolhido.isNull() ? 0 : 1);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra_anexos")), QStringLiteral("0"));
        // A missing file and a blank name are dropped without a word, like a cancelled dialog; the
        // folder, which exists but cannot be read as a file, is the one case that reports an
        // error.
        EXPECT_EQ(erros.size(), c.erro ? 1 : 0) << erros.join(QLatin1Char('\n')).toStdString();
    }
    // The last case leaves the error it expects in the list; it is taken out so that it does not
    // count as an unexpected one.
    erros.clear();
}

TEST_F(Anexos, DescriptionAndFlagAreWrittenAtOnce)
{
    const qlonglong a = armazenado(QStringLiteral("cotação A.pdf"), "a");
    const qlonglong b = armazenado(QStringLiteral("cotação B.pdf"), "b");
    pagina->carrega(2026, 1);
    // Reads the row straight from the table, not from the page. The coalesce is needed because
    // joining a null description would turn the whole text null.
    auto linha = [](qlonglong id) {
        return valor(QStringLiteral("select coalesce(observacao, '-') || '|' || enviar_fornecedor "
                                    "from vexor_mat.solicitacao_compra_anexos where id_solicitacao_compra_anexos = %1")
                         .arg(id));
    };

    // Leaving the row posts the description typed in it.
    vaiPara(0);
    // Row 0 is the attachment inserted first and row 1 the second; the checks below depend on that
    // order.
    digitaDescricao(0, QStringLiteral("Cotação do fornecedor Ômega"));
    vaiPara(1);
    EXPECT_EQ(linha(a), QStringLiteral("Cotação do fornecedor Ômega|1"));
    // Clicking the flag writes it.
    clicaCelula(1, QStringLiteral("ENVIAR_FORNECEDOR"));
    // The first click turns the stored 1 into 0 and the second turns it back, each written without
    // leaving the row. The description is still null, hence the dash.
    EXPECT_EQ(linha(b), QStringLiteral("-|0"));
    clicaCelula(1, QStringLiteral("ENVIAR_FORNECEDOR"));
    EXPECT_EQ(linha(b), QStringLiteral("-|1"));
    // A description still being typed when the window closes.
    digitaDescricao(1, QStringLiteral("Desenho revisado"));
    // Shows that typing alone has not reached the table, so that the write found next can be
    // credited to gravaPendente().
    EXPECT_EQ(linha(b), QStringLiteral("-|1"));
    pagina->gravaPendente();
    EXPECT_EQ(linha(b), QStringLiteral("Desenho revisado|1"));
    EXPECT_FALSE(pagina->Q_Anexos->updatesPending());
    EXPECT_EQ(linha(a), QStringLiteral("Cotação do fornecedor Ômega|1"));
}

TEST_F(Anexos, AChangeTheDatabaseRefusesIsReportedAndKeptAsTyped)
{
    const qlonglong a = armazenado(QStringLiteral("laudo.pdf"), "l");
    pagina->carrega(2026, 1);
    const QString longa(300, QLatin1Char('x')); // more than the column holds
    digitaDescricao(0, longa);
    // Called directly and not through a click, so the exception reaches the test. The checks after
    // it show both sides: the typed text is still pending in the data set, the row is untouched.
    EXPECT_THROW(pagina->gravaPendente(), EDatabaseError);
    EXPECT_EQ(pagina->Q_Anexos->fieldByName(QStringLiteral("OBSERVACAO")).asString(), longa);
    EXPECT_TRUE(pagina->Q_Anexos->updatesPending());
    const QString sql = QStringLiteral("select coalesce(observacao, '-') from vexor_mat.solicitacao_compra_anexos "
                                       "where id_solicitacao_compra_anexos = %1").arg(a);
    EXPECT_EQ(valor(sql), QStringLiteral("-"));

    // The same record is corrected and saved, which shows that a refused write does not leave the
    // data set stuck.
    digitaDescricao(0, QStringLiteral("Laudo técnico"));
    pagina->gravaPendente();
    EXPECT_EQ(valor(sql), QStringLiteral("Laudo técnico"));
    EXPECT_FALSE(pagina->Q_Anexos->updatesPending());
}

// Another user's description or flag stored after the list was read is not written over.
TEST_F(Anexos, AnotherUsersChangeIsNotWrittenOver)
{
    const qlonglong a = armazenado(QStringLiteral("cotação.pdf"), "c");
    // Read before the other user's update, so the page goes on holding a null description and flag
    // 1 while the table has DO OUTRO and 0. Run in the other order, there would be no conflict to
    // find.
    pagina->carrega(2026, 1);
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.solicitacao_compra_anexos set observacao = 'DO OUTRO',"
                                                 " enviar_fornecedor = 0 where id_solicitacao_compra_anexos = %1")
                                      .arg(a));
    digitaDescricao(0, QStringLiteral("Minha descrição"));
    // The write is refused as a whole: the typed description stays on the screen and both values
    // of the other user stay in the table, also the flag that was not touched here.
    EXPECT_THROW(pagina->gravaPendente(), ERecordChanged);
    EXPECT_EQ(pagina->Q_Anexos->fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("Minha descrição"));
    EXPECT_EQ(valor(QStringLiteral("select observacao || '|' || enviar_fornecedor from vexor_mat.solicitacao_compra_anexos"
                                   " where id_solicitacao_compra_anexos = %1")
                        .arg(a)),
              QStringLiteral("DO OUTRO|0"));
}

TEST_F(Anexos, DeletingAsksFirstAndWritesAtOnce)
{
    // Nothing to delete: no question.
    clica(pagina->B_ExcluiAnexo);

    const qlonglong a = armazenado(QStringLiteral("foto.jpg"), "f");
    pagina->carrega(2026, 1);
    const QString conta = QStringLiteral("select count(*) from vexor_mat.solicitacao_compra_anexos where "
                                         "id_solicitacao_compra_anexos = %1").arg(a);
    // Answered No: neither the table nor the list may lose the row. This round starts from the
    // menu item and the next one from the button, so both ways into the deletion are covered.
    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Deseja excluir o arquivo?"), Dialogs::No,
                           Dialogs::Yes | Dialogs::No);
    pagina->Exclui1->trigger();
    EXPECT_EQ(valor(conta), QStringLiteral("1"));
    EXPECT_EQ(pagina->Q_Anexos->recordCount(), 1);

    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Deseja excluir o arquivo?"), Dialogs::Yes);
    clica(pagina->B_ExcluiAnexo);
    EXPECT_EQ(valor(conta), QStringLiteral("0"));
    EXPECT_EQ(pagina->Q_Anexos->recordCount(), 0);
    // The deletion has gone to the table already; nothing waits for a later save.
    EXPECT_FALSE(pagina->Q_Anexos->updatesPending());
}

TEST_F(Anexos, NoRowCanBeTypedIntoTheGridWithoutAFile)
{
    armazenado(QStringLiteral("a.txt"), "a");
    pagina->carrega(2026, 1);
    TDBGrid *g = pagina->grdAnexos;
    g->setFocus();
    vaiPara(0);
    // Row 0 is also the last row, and moving down from there is where a data grid may append an
    // empty record. An attachment without a file must not come about that way, so the count stays
    // 1 and the data set stays browsing.
    QTest::keyClick(g, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(pagina->Q_Anexos->recordCount(), 1);
    EXPECT_EQ(pagina->Q_Anexos->state(), DataSetState::Browse);
}

TEST_F(Anexos, ViewedFilesStayInThePrivateFolderWhateverNameIsStored)
{
    const struct {
        // Both kinds of slash separate folders and only the last part of the name is kept:
        // pasta/sub/planta.dwg gives planta.dwg. Control characters are dropped, and a name of
        // which nothing usable remains, such as .. or C:\, is replaced by one made from the key.
        const char *armazenado, *arquivo; // arquivo empty: "anexo <key>"
    } casos[] = {
        {"../fora.txt", "fora.txt"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"pasta/sub/planta.dwg", "planta.dwg"},
        {"nome\x01\x1f\x7f.txt", "nome.txt"},
        {"..", ""},
        {"C:\\", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.armazenado);
        // Different for each case, so that opening the file of an earlier case would be noticed.
        const QByteArray conteudo = QByteArray("conteúdo de ") + c.armazenado;
        const qlonglong id = armazenado(QString::fromUtf8(c.armazenado), conteudo);
        pagina->carrega(2026, 1);
        // The rows of the earlier cases are still listed, so the record is found by its key and
        // not by its position.
        ASSERT_TRUE(pagina->Q_Anexos->locate(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS"), {id}));
        clica(pagina->B_VisualizaAnexo);
        ASSERT_FALSE(dialogs->openedFiles().isEmpty());
        const QString aberto = dialogs->openedFiles().last();
        // An empty expected name selects the replacement: key 12 would give "anexo 12".
        EXPECT_EQ(QFileInfo(aberto).fileName(), *c.arquivo ? QString::fromUtf8(c.arquivo) : QStringLiteral("anexo %1").arg(id));
        EXPECT_EQ(QFileInfo(QFileInfo(aberto).path()).path(), pasta()) << "a new folder of its own in the private folder";
        EXPECT_EQ(le(aberto), conteudo);
    }
    // Nothing was written beside the private folder.
    EXPECT_EQ(QDir(tmp.path() + QStringLiteral("/temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{QFileInfo(pasta()).fileName()});
}

TEST_F(Anexos, APlantedLinkIsNeverFollowed)
{
    const qlonglong id = armazenado(QStringLiteral("laudo.pdf"), "conteúdo do laudo");
    pagina->carrega(2026, 1);
    // Stands in the folder the planted links lead to. Its content is compared at the end of the
    // first part, to show that nothing was written through them.
    const QString alvo = origem(QStringLiteral("alvo.txt"), "original");

    // Links under the names the next views' folders would take: the view goes to a
    // folder of its own, and nothing is written through them.
    const QString outra = tmp.path() + QStringLiteral("/origem");
    // The links are named after this process and a running number, from <pid>-1 to <pid>-300, and
    // each leads to the origin folder. A view that used one of them would leave laudo.pdf there,
    // which is looked for below.
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(::symlink(QFile::encodeName(outra).constData(),
                            QFile::encodeName(pasta() + QStringLiteral("/%1-%2").arg(::getpid()).arg(n)).constData()),
                  0);
    clica(pagina->B_VisualizaAnexo);
    ASSERT_EQ(dialogs->openedFiles().size(), 1);
    const QFileInfo aberto(dialogs->openedFiles().last());
    EXPECT_EQ(aberto.fileName(), QStringLiteral("laudo.pdf"));
    EXPECT_FALSE(QFileInfo(aberto.path()).isSymLink());
    EXPECT_EQ(le(aberto.filePath()), QByteArray("conteúdo do laudo"));
    EXPECT_EQ(le(alvo), QByteArray("original"));
    EXPECT_FALSE(QFile::exists(outra + QStringLiteral("/laudo.pdf")));

    // The private folder itself replaced by a link: refused, reported, nothing opened.
    const QString folder = pasta();
    // The folder has to go first, with the links in it: symlink() fails when the name is already
    // taken. The path was kept beforehand because the link must get exactly this name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(outra).constData(), QFile::encodeName(folder).constData()), 0);
    clica(pagina->B_VisualizaAnexo);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("link"))) << erros[0].toStdString();
    // Still the one file of the first view: the refused view opened nothing.
    EXPECT_EQ(dialogs->openedFiles().size(), 1);
    EXPECT_FALSE(QFile::exists(outra + QStringLiteral("/laudo.pdf")));
    erros.clear();
    Q_UNUSED(id);
}

TEST_F(Anexos, AFileTheDesktopCannotOpenIsReportedNotTakenAsDone)
{
    armazenado(QStringLiteral("medição.xyz"), "dados");
    pagina->carrega(2026, 1);
    // Makes the scripted dialogs refuse the file with this text, which must come out in the
    // reported error.
    dialogs->failOpenFiles(QStringLiteral("Nenhum programa abre arquivos do tipo xyz."));
    pagina->VisualizaAnexo1->trigger();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("Nenhum programa abre arquivos do tipo xyz."))) << erros[0].toStdString();
    // The refused file is not listed among the opened ones.
    EXPECT_TRUE(dialogs->openedFiles().isEmpty());
    erros.clear();
}

TEST_F(Anexos, TheDesktopsOpenerIsWaitedForAndItsRefusalReported)
{
    // The real opener of this machine, without a desktop session: no program takes ".xyz".
    armazenado(QStringLiteral("medição.xyz"), "dados");
    pagina->carrega(2026, 1);
    // install() hands back the dialogs it replaces. Holding them here keeps the scripted ones
    // alive while the real ones are in use, and they are put back after the call.
    std::unique_ptr<Dialogs> roteiro = Dialogs::install(std::make_unique<QtDialogs>());
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    // The environment and the dialogs are restored right after this call, and the error is
    // expected without running any more events: the opener's answer must have arrived by the time
    // trigger() returns.
    pagina->VisualizaAnexo1->trigger();
    qputenv("DISPLAY", display);
    Dialogs::install(std::move(roteiro));
    ASSERT_EQ(erros.size(), 1);
    // Only the start is compared, since the reason after the colon comes from the machine's own
    // opener.
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("O arquivo medição.xyz não pôde ser aberto: "))) << erros[0].toStdString();
    erros.clear();
}

TEST_F(Anexos, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    qputenv("MAINT_ATTACHMENT_MAX_MB", "1");
    EXPECT_EQ(ConteudoAnexo::limiteBytes(), 1024 * 1024);
    // One byte over the limit: 1048577 against 1048576. Rounded to one decimal both read 1,0 MB,
    // which is why the message shows the same figure twice.
    const QString grande = origem(QStringLiteral("grande.bin"), QByteArray(1024 * 1024 + 1, 'x'));
    dialogs->expectOpenFileName(grande);
    dialogs->expectMessage(Dialogs::Kind::Error,
                           QStringLiteral("O arquivo %1 tem 1,0 MB e passa do limite de 1,0 MB dos anexos: ele não foi "
                                          "incluído.")
                               .arg(grande),
                           Dialogs::Ok);
    pagina->Adiciona1->trigger();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra_anexos")), QStringLiteral("0"));
    // The limit is told in a message box, not raised as an error.
    EXPECT_TRUE(erros.isEmpty());

    // Exactly the limit goes in, whole.
    const QByteArray noLimite(1024 * 1024, 'y');
    dialogs->expectOpenFileName(origem(QStringLiteral("no limite.bin"), noLimite));
    pagina->Adiciona1->trigger();
    EXPECT_EQ(valor(QStringLiteral("select octet_length(anexo) from vexor_mat.solicitacao_compra_anexos")),
              QString::number(noLimite.size()));

    // Unset, a bad value or zero: the default of 100 MB.
    for (const char *v : {"", "muito", "0", "-5"}) {
        // None of these is a positive number, and each falls back to 100 * 1024 * 1024 = 104857600
        // bytes.
        qputenv("MAINT_ATTACHMENT_MAX_MB", v);
        EXPECT_EQ(ConteudoAnexo::limiteBytes(), 100LL * 1024 * 1024) << v;
    }
}

TEST_F(Anexos, AFiftyMegabyteFileGoesInAndComesBackByteForByte)
{
    // Left uninitialized because the next line fills it whole: 52428800 bytes are 13107200 words
    // of four bytes, with no remainder.
    QByteArray grande(50 * 1024 * 1024, Qt::Uninitialized);
    // The seed is fixed, so that each run stores the same bytes and a failure can be repeated.
    QRandomGenerator(1215).fillRange(reinterpret_cast<quint32 *>(grande.data()), grande.size() / 4);
    const QString caminho = origem(QStringLiteral("projeto completo.zip"), grande);
    dialogs->expectOpenFileName(caminho);
    pagina->Adiciona1->trigger();
    EXPECT_EQ(valor(QStringLiteral("select octet_length(anexo) from vexor_mat.solicitacao_compra_anexos")),
              QString::number(grande.size()));
    clica(pagina->B_VisualizaAnexo);
    ASSERT_EQ(dialogs->openedFiles().size(), 1);
    // Compared inside EXPECT_TRUE, so that a failure does not print two arrays of 50 MB.
    EXPECT_TRUE(le(dialogs->openedFiles().last()) == grande);
}

} // namespace
