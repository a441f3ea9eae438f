/*
 * Exports a data grid to .xlsx and .xls with ExportaGridExcel and checks both the dialogs it shows
 * and the file it writes. The fixture makes a temporary folder, sets up the columns and queues the
 * answers to the dialogs, which has to happen before the export because it asks for them while it
 * runs. Contents are checked by letting LibreOffice convert the file to CSV and parsing that into
 * sheets, rows and cells; without LibreOffice those checks are skipped. One suite runs the same
 * tests for both formats, and the other covers extensions, overwriting and cancelling from the
 * bytes, files and messages alone.
 */
#include "GridFixture.h"
#include "RotinasTela.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Sheet = QList<QStringList>;

// Splits one line in a single pass, remembering whether it is inside quotes: there a comma is
// plain text. The line "1,234.50",x gives the two cells 1,234.50 and x. A quoted cell that spans
// lines is not handled, since the caller has already cut the text at line ends.
QStringList parseCsvLine(const QString &line)
{
    QStringList cells;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one quote: "a""b" is read as a"b. It
            // has to be tested before the closing quote, and the extra step skips the second
            // character of the pair.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last cell has no comma after it, so it is added here. A line ending in a comma therefore
    // gets an empty last cell, and an empty line gives one empty cell.
    cells << cur;
    return cells;
}

// Reads a spreadsheet back the way a user would open it: LibreOffice converts
// every sheet to CSV. asShown: cell texts with their formats; otherwise raw values
// (numbers unformatted, dates in the program's own date format).
QList<Sheet> readBack(const QString &file, bool asShown)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        return {};
    // One profile for the whole run: LibreOffice builds it once, later runs start faster.
    static QTemporaryDir profile;
    // A new folder for each call, so the files found afterwards belong to this conversion alone.
    // It is removed on return, after they have been read.
    QTemporaryDir out;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sets the locale of the child process so that the result does not vary with the machine's own
    // settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,%1,false,false,-1")
                         .arg(asShown ? QStringLiteral("true") : QStringLiteral("false")),
                     QStringLiteral("--outdir"), out.path(), file});
    // Waits up to two minutes. A conversion that produces no files gives an empty list, which the
    // callers' size checks report.
    p.waitForFinished(120000);
    QStringList names = QDir(out.path()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // "x-Planilha1.csv", "x-Planilha1 (2).csv", ...: in sheet order.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter names go first. By plain text order "x-Planilha1 (2).csv" would come before
        // "x-Planilha1.csv", because a space sorts before a dot.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QList<Sheet> sheets;
    for (const QString &n : names) {
        QFile f(out.path() + QLatin1Char('/') + n);
        f.open(QIODevice::ReadOnly);
        Sheet rows;
        // Skipping empty parts drops the piece after the final line end, which would otherwise
        // count as one more row.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << parseCsvLine(line);
        sheets << rows;
    }
    return sheets;
}

// Asked after the export in the tests, so that the export and its dialogs are exercised even where
// the file cannot be read back.
bool haveOffice() { return !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty(); }

// A check box shows as TRUE/FALSE or 1/0 depending on the format.
QString mark(const QString &cell) { return cell == QLatin1String("TRUE") ? QStringLiteral("1") : cell == QLatin1String("FALSE") ? QStringLiteral("0") : cell; }

class ExportFixture : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        // Fails the test if a queued answer was never asked for, such as a completion message that
        // did not appear.
        dialogs->verifyAllConsumed();
        GridFixture::TearDown();
    }
    // The service-order style columns: mark, number with leading zeros, text, value, date.
    void openOrders()
    {
        openSmall();
        grid->column(col("CODIGO")).caption = QStringLiteral("Ordem Serviço");
        grid->column(col("CODIGO")).displayFormat = QStringLiteral("00000000000");
        grid->column(col("VALOR")).displayFormat = QStringLiteral("#,##0.00");
        grid->column(col("DATA")).caption = QStringLiteral("Data Abertura");
        // The captions and formats above are written straight into the columns, so the model is
        // told about them once at the end.
        grid->gridModel()->columnsChanged();
    }
    // Queues the answers in the order they are needed: the file name, then the message that the
    // export is done. A file that already exists brings up a question in between, so that case is
    // scripted separately.
    void exportTo(const QString &file)
    {
        dialogs->expectSaveFileName(file);
        dialogs->expectMessage(Dialogs::Kind::Information, QStringLiteral("Exportação do grid concluída."), Dialogs::Ok,
                               Dialogs::Ok);
        ExportaGridExcel(grid.get());
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // Removed with its contents when the fixture is destroyed, so the exported files last as long
    // as the test.
    QTemporaryDir dir;
    ScriptedDialogs *dialogs = nullptr;
};

// The parameter is the file extension, dot included, which the tests append to the file name.
class GridExport : public ExportFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(GridExport, WritesEveryRowWithCaptionsNumbersDatesAndAccents)
{
    openOrders();
    const QString file = path(QStringLiteral("ordens") + QString::fromLatin1(GetParam()));
    exportTo(file);
    ASSERT_EQ(dialogs->fileRequests().size(), 1);
    const auto &request = dialogs->fileRequests().first();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.caption, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(request.filter, QStringLiteral("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"));
    ASSERT_TRUE(QFile::exists(file));
    if (!haveOffice())
        GTEST_SKIP() << "LibreOffice is needed to read the file back";

    const QList<Sheet> shown = readBack(file, true);
    ASSERT_EQ(shown.size(), 1);
    const Sheet &s = shown.first();
    // One line of captions and five rows.
    ASSERT_EQ(s.size(), 6);
    EXPECT_EQ(s[0], (QStringList{"...", "Ordem Serviço", "Descrição", "Valor", "Data Abertura"}))
        << "visible columns only, with their captions";
    // The cells follow the column formats: code 1 is shown with eleven digits and 1234.5 as
    // 1,234.50. Null values give empty cells, and the date in the first row is shown without a
    // time.
    const QList<QStringList> expected{
        {"0", "00000000001", "Bomba centrífuga", "1,234.50", "05/03/2024"},
        {"1", "00000000002", "motor elétrico", "10.00", "06/03/2024 14:30:00"},
        {"0", "00000000003", "Mancal", "", ""},
        {"0", "00000000007", "Válvula", "0.50", "01/01/2024 08:00:00"},
        {"1", "00000000025", "Álcool", "-2.25", "31/12/2023 23:59:59"}};
    for (int r = 0; r < expected.size(); ++r) {
        QStringList got = s[r + 1];
        // The two formats may show the check box differently, so its cell is normalised before the
        // rows are compared.
        got[0] = mark(got[0]);
        EXPECT_EQ(got, expected[r]) << "row " << r + 1;
    }

    // Raw values: numbers and dates are values, not texts.
    const Sheet raw = readBack(file, false).value(0);
    ASSERT_EQ(raw.size(), 6);
    EXPECT_EQ(raw[1][1], QStringLiteral("1"));
    EXPECT_EQ(raw[1][3], QStringLiteral("1234.5"));
    // The formatted cell read 06/03/2024, day first. The raw one comes out month first, which a
    // stored text could not do.
    EXPECT_EQ(raw[2][4], QStringLiteral("03/06/2024 14:30:00")) << "a date, shown in the reader's own format";
}

TEST_P(GridExport, GridFilterExportsOnlyTheMarkedRows)
{
    openOrders();
    // The grid must be laid out on screen before visualRect can give the position of the cell to
    // click.
    show();
    // Mark "Mancal" with the mouse, then export the marked rows only.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel()->index(2, col("FLAG"))).center());
    // Codes 2 and 25 are marked in the data and the click added code 3, so three rows pass. The
    // filter acts on the grid: clearing it brings back all five without opening the query again.
    grid->setFilterEquals(QStringLiteral("FLAG"), 1);
    const QString file = path(QStringLiteral("marcadas") + QString::fromLatin1(GetParam()));
    exportTo(file);
    grid->clearRowFilter();
    EXPECT_EQ(grid->gridModel()->rowCount(), 5);
    if (!haveOffice())
        GTEST_SKIP() << "LibreOffice is needed to read the file back";
    const Sheet s = readBack(file, true).value(0);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[1][1], QStringLiteral("00000000002"));
    EXPECT_EQ(s[2][1], QStringLiteral("00000000003"));
    EXPECT_EQ(s[3][1], QStringLiteral("00000000025"));
    for (int r = 1; r < s.size(); ++r)
        EXPECT_EQ(mark(s[r][0]), QStringLiteral("1"));
}

TEST_P(GridExport, HundredThousandRowsAllArrive)
{
    grid->setQuery(query.get());
    grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
    grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    grid->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"));
    query->setSqlText(seriesSql(100000));
    query->open();
    const QString file = path(QStringLiteral("grande") + QString::fromLatin1(GetParam()));
    exportTo(file);
    if (!haveOffice())
        GTEST_SKIP() << "LibreOffice is needed to read the file back";
    const QList<Sheet> sheets = readBack(file, false);
    int rows = 0;
    for (const Sheet &s : sheets) {
        ASSERT_FALSE(s.isEmpty());
        EXPECT_EQ(s[0], (QStringList{"Código", "Nome", "Valor", "Data"})) << "every sheet starts with the captions";
        // The line of captions is repeated on each sheet, so it is taken off before adding up.
        rows += int(s.size()) - 1;
    }
    EXPECT_EQ(rows, 100000);
    if (QString::fromLatin1(GetParam()) == QLatin1String(".xls")) {
        // The old format holds 65 536 rows per sheet: the rest goes on a second one.
        ASSERT_EQ(sheets.size(), 2);
        // The captions take one of the 65536 lines, which leaves 65535 rows for the first sheet.
        // The second one therefore starts at code 65536 and holds the other 34465.
        EXPECT_EQ(sheets[0].size(), 65536);
        EXPECT_EQ(sheets[1][1][0], QStringLiteral("65536"));
    } else {
        ASSERT_EQ(sheets.size(), 1);
    }
    // The last row arriving complete shows that the end of the data was not cut off.
    EXPECT_EQ(sheets.last().last()[0], QStringLiteral("100000"));
    EXPECT_EQ(sheets.last().last()[1], QStringLiteral("Item 100000"));
    EXPECT_EQ(sheets.last().last()[2], QStringLiteral("150000"));
}

INSTANTIATE_TEST_SUITE_P(Formats, GridExport, ::testing::Values(".xlsx", ".xls"));

class GridExportChoice : public ExportFixture {};

TEST_F(GridExportChoice, OtherExtensionsAreRefusedAndNothingIsWritten)
{
    openOrders();
    // "xlsm" begins with an accepted extension, so matching on the beginning would let it through.
    // The third name has no extension at all, and the last carries the suffix the dialog adds by
    // default.
    for (const char *name : {"dados.csv", "dados.xlsm", "dados", "dados.Null"}) {
        const QString file = path(QString::fromLatin1(name));
        dialogs->expectSaveFileName(file);
        try {
            ExportaGridExcel(grid.get());
            // Reached only if the export returns normally; a refusal leaves through the exception,
            // which is why no message is expected below.
            ADD_FAILURE() << name << " was accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Extensão de arquivo não suportada!")) << name;
        }
        EXPECT_FALSE(QFile::exists(file)) << name;
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(dialogs->fileRequests().first().defaultSuffix, QStringLiteral("Null"));
}

TEST_F(GridExportChoice, ExtensionIsComparedInCapitals)
{
    openOrders();
    const QString file = path(QStringLiteral("DADOS.XLSX"));
    exportTo(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip archive, and those begin with PK. The first bytes show that the
    // format written follows the extension, not just that a file with that name exists.
    EXPECT_EQ(f.read(2), QByteArray("PK"));
    const QString old = path(QStringLiteral("Dados.Xls"));
    exportTo(old);
    QFile g(old);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.read(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << "a compound document";
}

TEST_F(GridExportChoice, ExistingFileIsReplacedOnlyOnYes)
{
    openOrders();
    const QString file = path(QStringLiteral("existente.xls"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    const QString question = QStringLiteral("Arquivo já existe. Deseja substituí-lo?");
    dialogs->expectSaveFileName(file);
    // The answer is No, with Yes and No offered. No completion message is queued, since nothing is
    // exported.
    dialogs->expectMessage(Dialogs::Kind::Confirmation, question, Dialogs::No, Dialogs::Yes | Dialogs::No);
    ExportaGridExcel(grid.get());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("antigo")) << "No keeps the file";
    }

    // Second round on the same file, this time with Yes: the name, the question and the completion
    // message are asked for in that order.
    dialogs->expectSaveFileName(file);
    dialogs->expectMessage(Dialogs::Kind::Confirmation, question, Dialogs::Yes, Dialogs::Yes | Dialogs::No);
    dialogs->expectMessage(Dialogs::Kind::Information, QStringLiteral("Exportação do grid concluída."), Dialogs::Ok,
                           Dialogs::Ok);
    ExportaGridExcel(grid.get());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));
}

TEST_F(GridExportChoice, CancelWritesNothing)
{
    openOrders();
    // Nothing else is queued: cancelling must end quietly, with no message and the folder still
    // empty.
    dialogs->expectSaveFileName(QString());
    ExportaGridExcel(grid.get());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

} // namespace
