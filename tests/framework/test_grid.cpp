/*
 * Checks a table view tied to a query in both directions: what changes in the query must reach the
 * grid's model, current row and footer, and clicks, keys and edits in the grid must reach the
 * query. Most tests start with openSmall, which gives five rows with CODIGO 1, 2, 3, 7 and 25, of
 * which 2 and 25 have FLAG 1; those that send mouse or key events call show first. Under a row
 * filter grid rows and query rows have different numbers, so results are often checked by CODIGO.
 * Errors raised during events go to the Guard handler, which some tests replace to collect the
 * messages.
 */
#include "Errors.h"
#include "GridFixture.h"
#include "Guard.h"
#include "RotinasTela.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Typed characters, accented ones included (QTest's key clicks take ASCII only).
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // Qt's key codes for these letters are the codes of the capitals, so á gives the key of Á,
        // while the event's text keeps the character as typed.
        const auto key = Qt::Key(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// ---------------------------------------------------------------- model contract

class GridModelContract : public GridFixture {};

TEST_F(GridModelContract, HoldsThroughNavigationEditsInsertsDeletesFilterAndReopen)
{
    openSmall();
    GridModel *model = grid->gridModel();
    // Follows the model's signals from here on and aborts the run at the first broken model rule,
    // so it has to exist before the first change.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model->rowCount(), 5);
    ASSERT_EQ(model->columnCount(), 6);

    query->setCurrentRow(2);
    query->edit();
    query->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Mancal novo"));
    query->post();
    EXPECT_EQ(model->data(model->index(2, col("NOME"))).toString(), QStringLiteral("Mancal novo"));

    query->append();
    query->fieldByName(QStringLiteral("CODIGO")).setValue(99);
    query->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Novo"));
    query->fieldByName(QStringLiteral("FLAG")).setValue(1);
    query->post();
    ASSERT_EQ(model->rowCount(), query->recordCount());
    // Asked from the query, so the check does not depend on where append puts the row.
    const int appended = query->currentRow();
    EXPECT_EQ(model->data(model->index(appended, col("NOME"))).toString(), QStringLiteral("Novo"));

    query->setCurrentRow(0);
    query->remove();
    EXPECT_EQ(model->rowCount(), query->recordCount());
    EXPECT_EQ(model->data(model->index(0, col("CODIGO"))).toString(), QStringLiteral("2"));

    // Filtered: rows leave and enter as their mark changes, inserts and deletes map through.
    grid->setFilterEquals(QStringLiteral("FLAG"), 1);
    ASSERT_EQ(model->rowCount(), 3); // 2, 25, 99
    // Marks are changed through the query and the grid must follow: 2 loses its mark and leaves 25
    // and 99, then 7 gains one and makes three again.
    query->locate(QStringLiteral("CODIGO"), {2});
    query->edit();
    query->fieldByName(QStringLiteral("FLAG")).setValue(0);
    query->post();
    EXPECT_EQ(model->rowCount(), 2);
    query->locate(QStringLiteral("CODIGO"), {7});
    query->edit();
    query->fieldByName(QStringLiteral("FLAG")).setValue(1);
    query->post();
    EXPECT_EQ(model->rowCount(), 3);
    query->locate(QStringLiteral("CODIGO"), {3});
    query->remove(); // not shown: no row leaves the grid
    EXPECT_EQ(model->rowCount(), 3);
    query->append();
    query->fieldByName(QStringLiteral("CODIGO")).setValue(100);
    query->fieldByName(QStringLiteral("FLAG")).setValue(1);
    query->post();
    EXPECT_EQ(model->rowCount(), 4);
    // The count alone could hide a wrong row standing in for a right one.
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(model->value(r, col("FLAG")).toInt(), 1) << r;
    grid->clearRowFilter();
    // 1 and 3 are gone and 99 and 100 were added, so the query holds 2, 7, 25, 99 and 100.
    EXPECT_EQ(model->rowCount(), query->recordCount());

    query->close();
    EXPECT_EQ(model->rowCount(), 0);
    query->open();
    EXPECT_EQ(model->rowCount(), 5);
}

// A cell typed or pasted with a NUL character: refused whole with a message, the
// field keeps its value (the server's texts cannot hold the character).
TEST_F(GridModelContract, ATextWithANulCharacterIsRefusedWhole)
{
    openSmall();
    GridModel *model = grid->gridModel();
    QStringList reported;
    // The earlier handler is kept and put back before the first ASSERT, which could leave the
    // test; the handler set here refers to the local list reported and must not outlive it.
    const Guard::Handler anterior = Guard::handler();
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            reported << x.message();
        }
    });
    const QModelIndex nome = model->index(0, col("NOME"));
    const QString antes = model->data(nome).toString();
    EXPECT_FALSE(model->setData(nome, QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), Qt::EditRole));
    Guard::setHandler(anterior);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("caractere nulo"))) << reported[0].toStdString();
    EXPECT_EQ(model->data(nome).toString(), antes);
    EXPECT_FALSE(query->isEditing());
}

TEST_F(GridModelContract, WithoutColumnsShowsTheVisibleFieldsWithTheirLabels)
{
    grid->setQuery(query.get());
    query->setSqlText(smallSql());
    query->open();
    GridModel *model = grid->gridModel();
    ASSERT_EQ(model->columnCount(), 6);
    // Compared in capitals, so the case in which the field name comes back does not matter.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toUpper(), QStringLiteral("CODIGO"));

    query->close();
    query->setSqlText(smallSql());
    query->open();
    query->field(1).setDisplayLabel(QStringLiteral("Descrição"));
    query->fieldByName(QStringLiteral("SITUACAO")).visible = false;
    query->close();
    query->open(); // fields are rebuilt: labels come from the new fields
    // Whether SITUACAO is still hidden is asked from the rebuilt field: the grid must have one
    // column fewer than the query has fields if it is, and the same number if not.
    EXPECT_EQ(model->columnCount(), query->fieldCount() - (query->fieldByName(QStringLiteral("SITUACAO")).visible ? 0 : 1));
}

// ---------------------------------------------------------------- big lists

class GridBigList : public GridFixture {};

// Counts how often the grid asks for the text of a NOME cell. The count must depend on the rows on
// screen and not on the 100000 rows of the query.
TEST_F(GridBigList, HundredThousandRowsOpenWithoutPerRowWork)
{
    int textCalls = 0;
    grid->setQuery(query.get());
    grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    GridColumn nome;
    nome.fieldName = QStringLiteral("NOME");
    nome.caption = QStringLiteral("Nome");
    nome.getText = [&](const Value &v) {
        ++textCalls;
        return v.toString();
    };
    grid->addColumn(nome);
    grid->addFooterSummary({QStringLiteral("CODIGO"), SummaryKind::Count, QStringLiteral("Total:,0"), {}});
    show();
    query->setSqlText(seriesSql(100000));
    query->open();

    EXPECT_EQ(grid->gridModel()->rowCount(), 100000);
    // With a fixed height the header does not have to measure each row's contents.
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    grid->fitColumnWidths();
    // grab() paints into an image at once, so the text calls are made before they are counted.
    grid->viewport()->grab();
    grid->grab();
    // Only the rows on screen were asked for their text.
    EXPECT_GT(textCalls, 0);
    // The bound leaves room for fitting the widths and painting twice, yet is far below one call
    // per row.
    EXPECT_LT(textCalls, 500);
    EXPECT_EQ(grid->indexWidget(grid->gridModel()->index(0, 0)), nullptr);
    EXPECT_LT(grid->findChildren<QWidget *>().size(), 40);

    EXPECT_EQ(grid->footerText(0), QStringLiteral("Total:100.000"));

    query->last();
    EXPECT_EQ(grid->currentIndex().row(), 99999);
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_TRUE(grid->viewport()->rect().intersects(cell)) << "the current row is scrolled into view";
    // Counted afresh, so this bound covers only the painting at the end of the list.
    textCalls = 0;
    grid->viewport()->grab();
    EXPECT_LT(textCalls, 500);
}

// ---------------------------------------------------------------- current row

class GridCurrentRow : public GridFixture {};

// Moves the current row from each side in turn and reads it on the other, first without and then
// with a row filter.
TEST_F(GridCurrentRow, ViewFollowsQueryAndQueryFollowsView)
{
    openSmall();
    show();
    EXPECT_EQ(grid->currentIndex().row(), 0);

    query->setCurrentRow(3);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    query->next();
    EXPECT_EQ(grid->currentIndex().row(), 4);
    query->first();
    EXPECT_EQ(grid->currentIndex().row(), 0);

    grid->setCurrentIndex(grid->gridModel()->index(2, col("NOME")));
    EXPECT_EQ(query->currentRow(), 2);
    EXPECT_EQ(codigoAtual(), 3);

    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(query->currentRow(), 3);
    // The click is aimed at NOME because a click on the FLAG column would also change the mark.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel()->index(1, col("NOME"))).center());
    EXPECT_EQ(query->currentRow(), 1);
    EXPECT_EQ(grid->selectedColumn(), col("NOME"));

    // Filtered: grid rows map to their query rows.
    grid->setFilterEquals(QStringLiteral("FLAG"), 1); // codigos 2 and 25
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Grid row 1 is query row 4 here, since only 2 and 25 are shown; CODIGO tells which row was
    // really reached.
    grid->setCurrentIndex(grid->gridModel()->index(1, col("NOME")));
    EXPECT_EQ(codigoAtual(), 25);
    query->setCurrentRow(0); // not shown: the grid stays
    EXPECT_EQ(grid->currentIndex().row(), 1);
    query->setCurrentRow(1);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Reopening puts the grid on the query's row.
    grid->clearRowFilter();
    query->close();
    query->open();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// Leaving a row in edit posts it first. beforePost refuses that, so the move must fail, the grid
// must go back to the query's row, and the error must be reported a single time.
TEST_F(GridCurrentRow, RefusedMoveKeepsGridOnTheQueryRowAndReportsOnce)
{
    openSmall();
    show();
    std::vector<QString> reported;
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &ex) {
            reported.push_back(ex.message());
        } catch (...) {
            reported.push_back(QStringLiteral("?"));
        }
    });
    query->beforePost = [](Query &) { throw Exception(QStringLiteral("Recusado")); };
    query->setCurrentRow(1);
    query->edit();
    query->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("alterado"));
    // Aimed at a FLAG cell on purpose: the click would both change the row and toggle the mark,
    // and after the refusal neither may happen.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel()->index(3, col("FLAG"))).center());
    Guard::setHandler({});
    EXPECT_EQ(query->currentRow(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Recusado")});
    // Row 1 is CODIGO 2, whose FLAG is 1. A toggle carried out after the refused move would hit
    // this row, still the current one, and turn it to 0.
    EXPECT_EQ(query->fieldByName(QStringLiteral("FLAG")).asInteger(), 1) << "no mark written on the refused move";
    // The hook goes before the cancel, so nothing after the test can be refused by it.
    query->beforePost = nullptr;
    query->cancel();
}

// ---------------------------------------------------------------- display

struct FormatCase {
    // The column is found by field name; an empty format leaves the default display, and row
    // counts from 0. text may hold accents, so it is read as UTF-8.
    const char *field;
    const char *format;
    int row;
    const char *text;
};

class GridDisplayFormat : public GridFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(GridDisplayFormat, CellTextFollowsColumnFormat)
{
    const FormatCase &c = GetParam();
    openSmall();
    GridColumn &column = grid->column(col(c.field));
    column.displayFormat = QString::fromUtf8(c.format);
    // The format was changed in place through the reference, so the model has to be told.
    grid->gridModel()->columnsChanged();
    const QModelIndex index = grid->gridModel()->index(c.row, col(c.field));
    EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.text));
}

// The same value, 1234.5, shows as 1.234,50 with a format and as 1234,5 without. Row 2 has no
// VALOR and stays empty instead of showing 0,00. In date formats nn stands for minutes, because mm
// is the month. Without a format the time is left out for row 0 and written with seconds for row
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridDisplayFormat,
    ::testing::Values(FormatCase{"CODIGO", "00000000000", 0, "00000000001"},
                      FormatCase{"VALOR", "#,##0.00", 0, "1.234,50"},
                      FormatCase{"VALOR", "###,###,##0.00", 4, "-2,25"},
                      FormatCase{"VALOR", "", 0, "1234,5"},
                      FormatCase{"VALOR", "#,##0.00", 2, ""},
                      FormatCase{"DATA", "dd/mm/yyyy hh:nn", 1, "06/03/2024 14:30"},
                      FormatCase{"DATA", "", 0, "05/03/2024"},
                      FormatCase{"DATA", "", 1, "06/03/2024 14:30:00"},
                      FormatCase{"NOME", "", 4, "Álcool"}));

TEST_F(GridDisplayFormat, FieldFormatGetTextAlignmentAndCheckState)
{
    openSmall();
    GridModel *model = grid->gridModel();
    // The field's own format applies when the column has none (set after opening).
    query->fieldByName(QStringLiteral("CODIGO")).displayFormat = QStringLiteral("000");
    EXPECT_EQ(model->index(4, col("CODIGO")).data().toString(), QStringLiteral("025"));

    // getText takes the place of the field's format: CODIGO 25 gives 25 * 5 = 125 minutes, which
    // is 2 hours and 5 minutes, shown as 02:05 and no longer as 025.
    grid->column(col("CODIGO")).getText = [](const Value &v) {
        const int minutes = v.toInt() * 5;
        return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    };
    EXPECT_EQ(model->index(4, col("CODIGO")).data().toString(), QStringLiteral("02:05"));

    EXPECT_TRUE(model->index(0, col("VALOR")).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model->index(0, col("NOME")).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // A check column gives no text at all, or its value would be painted next to the box.
    EXPECT_FALSE(model->index(1, col("FLAG")).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model->index(1, col("FLAG")).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(0, col("FLAG")).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->headerData(col("NOME"), Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    EXPECT_TRUE(grid->isColumnHidden(col("SITUACAO")));
}

// ---------------------------------------------------------------- footer

class GridFooterSummaries : public GridFixture {};

TEST_F(GridFooterSummaries, SummariesOverShownRowsOrAllRowsAndFollowChanges)
{
    openSmall();
    show();
    // The number returned is what footerText takes, so one column can have several summaries.
    const int count = grid->addFooterSummary({QStringLiteral("CODIGO"), SummaryKind::Count, QStringLiteral("Total:,0"), {}});
    const int sum = grid->addFooterSummary({QStringLiteral("VALOR"), SummaryKind::Sum, QStringLiteral(",0.00"), {}});
    const int avg = grid->addFooterSummary({QStringLiteral("VALOR"), SummaryKind::Avg, QStringLiteral(",0.00"), {}});
    const int min = grid->addFooterSummary({QStringLiteral("DATA"), SummaryKind::Min, {}, {}});
    const int max = grid->addFooterSummary({QStringLiteral("CODIGO"), SummaryKind::Max, {}, {}});
    const int hours = grid->addFooterSummary(
        {QStringLiteral("CODIGO"), SummaryKind::Sum, {}, [](const Value &v) { return QStringLiteral("%1 h").arg(v.toInt()); }});

    EXPECT_EQ(grid->footerText(count), QStringLiteral("Total:5"));
    // The values are 1234.50, 10.00, 0.50 and -2.25, and CODIGO 3 has none. The sum of 1242.75 is
    // divided by four values, giving 310.6875 and so 310,69; dividing by five rows would give
    // 248,55.
    EXPECT_EQ(grid->footerText(sum), QStringLiteral("1.242,75"));
    EXPECT_EQ(grid->footerText(avg), QStringLiteral("310,69")) << "nulls are left out of the average";
    EXPECT_EQ(grid->footerText(min), QStringLiteral("31/12/2023 23:59:59"));
    EXPECT_EQ(grid->footerText(max), QStringLiteral("25"));
    EXPECT_EQ(grid->footerText(hours), QStringLiteral("38 h"));

    grid->setFilterEquals(QStringLiteral("FLAG"), 1);
    EXPECT_EQ(grid->footerText(count), QStringLiteral("Total:2"));
    EXPECT_EQ(grid->footerText(sum), QStringLiteral("7,75"));
    grid->setFooterOverAllRows(true);
    EXPECT_EQ(grid->footerText(count), QStringLiteral("Total:5"));
    grid->setFooterOverAllRows(false);

    // A mark removed under the filter: the row leaves and the totals follow.
    grid->setCurrentIndex(grid->gridModel()->index(0, col("FLAG")));
    grid->setFocus();
    // Grid row 0 is CODIGO 2 under the filter. Space takes its mark away, so the row no longer
    // passes the filter, and only 25 with its -2,25 is left in the totals.
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->footerText(count), QStringLiteral("Total:1"));
    EXPECT_EQ(grid->footerText(sum), QStringLiteral("-2,25"));

    // The footer is laid out under the rows.
    QWidget *footer = grid->findChild<QWidget *>(QStringLiteral("Footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_GE(footer->geometry().top(), grid->viewport()->geometry().bottom());
}

// ---------------------------------------------------------------- check boxes

class GridCheckColumn : public GridFixture {};

TEST_F(GridCheckColumn, ClickAndSpaceToggleAndPostTheField)
{
    openSmall();
    show();
    GridModel *model = grid->gridModel();
    // Worked out once and used again below, which holds as long as no row or column moves.
    const QPoint cell = grid->visualRect(model->index(2, col("FLAG"))).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(codigoAtual(), 3);
    EXPECT_EQ(query->fieldByName(QStringLiteral("FLAG")).asInteger(), 1);
    EXPECT_EQ(query->state(), DataSetState::Browse) << "the mark is posted at once";
    EXPECT_EQ(model->index(2, col("FLAG")).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(query->fieldByName(QStringLiteral("FLAG")).asInteger(), 0);

    // A click elsewhere in the row does not toggle; a read-only grid never does.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(2, col("NOME"))).center());
    EXPECT_EQ(query->fieldByName(QStringLiteral("FLAG")).asInteger(), 0);
    grid->setReadOnly(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    // Puts the check cell under the keyboard, so that only the read-only setting can stop the
    // toggle.
    grid->setCurrentIndex(model->index(2, col("FLAG")));
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(query->fieldByName(QStringLiteral("FLAG")).asInteger(), 0);
}

TEST_F(GridCheckColumn, CheckedAndUncheckedValuesAreWrittenAsGiven)
{
    grid->setQuery(query.get());
    // The last two arguments are the values for checked and unchecked. A value that is neither,
    // such as E, shows as unchecked.
    grid->addCheckColumn(QStringLiteral("SITUACAO"), QStringLiteral("Aberta"), QStringLiteral("A"), QStringLiteral("N"));
    query->setSqlText(smallSql());
    query->open();
    GridModel *model = grid->gridModel();
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);   // A
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked); // N
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked); // E
    // Toggling writes to the row it is given, and the query is then on that row, as the next line
    // reads its current field. E becomes A and then N; the E does not come back.
    model->toggleCheck(2, 0);
    EXPECT_EQ(query->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("A"));
    model->toggleCheck(2, 0);
    EXPECT_EQ(query->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("N"));
    EXPECT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(query->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("A"));
}

// ---------------------------------------------------------------- colours, titles, keys

class GridSignals : public GridFixture {};

TEST_F(GridSignals, RowColoursComeFromTheCallbackPerQueryRow)
{
    openSmall();
    const int situacao = query->fieldByName(QStringLiteral("SITUACAO")).index();
    // The callback is given a query row, also under a filter, and reads it with cell(), which does
    // not move the current row. A colour left unset keeps the grid's own.
    grid->setRowColors([this, situacao](int row) {
        const QString s = query->cell(row, situacao).toString();
        GridModel::RowColors c;
        if (s == QLatin1String("N"))
            c.text = Qt::red;
        else if (s == QLatin1String("A"))
            c.text = Qt::blue;
        if (s == QLatin1String("P"))
            c.background = Qt::yellow;
        return c;
    });
    GridModel *model = grid->gridModel();
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(model->index(2, 1).data(Qt::ForegroundRole).isValid()) << "other situations keep the grid's colours";
    EXPECT_EQ(model->index(4, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    grid->setFilterEquals(QStringLiteral("FLAG"), 1); // A, P
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

TEST_F(GridSignals, TitleClickGivesColumnAndField)
{
    openSmall();
    show();
    QSignalSpy spy(grid.get(), &TDBGrid::titleClicked);
    QHeaderView *header = grid->horizontalHeader();
    const int c = col("VALOR");
    // The middle of the section is clicked because near its edges the header would take the mouse
    // for resizing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), c);
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("VALOR"));
}

// ---------------------------------------------------------------- LocalizaNoGrid

struct FindCase {
    const char *column;
    const char *key;
    bool marked;   // grid filtered to FLAG = 1
    int startRow;  // query row before the key
    int codigo;    // CODIGO of the current row afterwards
};

class GridLocaliza : public GridFixture, public ::testing::WithParamInterface<FindCase> {};

TEST_P(GridLocaliza, TypedCharacterMovesToFirstRowBeginningWithIt)
{
    const FindCase &c = GetParam();
    openSmall();
    show();
    if (c.marked)
        grid->setFilterEquals(QStringLiteral("FLAG"), 1);
    // Counts query rows, not grid rows, so the start is the same with and without the filter.
    query->setCurrentRow(c.startRow);
    grid->setSelectedColumn(col(c.column));
    // Windows wire the grid's typed keys to the routine.
    Guard::connect(grid.get(), &TDBGrid::keyTyped, grid.get(), [this](QChar k) { LocalizaNoGrid(grid.get(), k); });
    grid->setFocus();
    typeText(grid.get(), QString::fromUtf8(c.key));
    EXPECT_EQ(codigoAtual(), c.codigo);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor comes back";
}

// The search takes the first row whose text begins with the character, so 2 finds CODIGO 2 and not
// 25. With no match the row stays: z leaves CODIGO 3 current, and v leaves 2 under the filter.
// DATA does not move either, although the first date is shown as 05/03/2024.
INSTANTIATE_TEST_SUITE_P(Cases, GridLocaliza,
                         ::testing::Values(FindCase{"NOME", "m", false, 0, 2},  // "motor" before "Mancal"
                                           FindCase{"NOME", "M", false, 0, 2},  // case ignored
                                           FindCase{"NOME", "á", false, 0, 25}, // accented capital
                                           FindCase{"NOME", "z", false, 2, 3},  // no match: stays
                                           FindCase{"CODIGO", "2", false, 0, 2},
                                           FindCase{"CODIGO", "7", false, 0, 7},
                                           FindCase{"VALOR", "-", false, 0, 25},
                                           FindCase{"DATA", "0", false, 2, 3},  // dates are not searched
                                           FindCase{"NOME", "á", true, 1, 25},  // only the rows shown
                                           FindCase{"NOME", "v", true, 1, 2}));

// Tries no grid at all and then a grid with a closed query; both calls must return without an
// exception and without leaving a changed cursor behind.
TEST_F(GridLocaliza, SwallowsEveryFailure)
{
    openSmall();
    LocalizaNoGrid(nullptr, QLatin1Char('a'));
    grid->setSelectedColumn(col("NOME"));
    query->close();
    LocalizaNoGrid(grid.get(), QLatin1Char('a'));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------- editing

class GridEditing : public GridFixture {};

TEST_F(GridEditing, TypedTextGoesIntoTheFieldEnterMovesOnDownAppends)
{
    openSmall();
    show();
    grid->activateWindow();
    // The editor is found through the application's focus widget, which is set only while one of
    // its windows is active.
    QApplication::setActiveWindow(grid.get());
    GridModel *model = grid->gridModel();
    EXPECT_FALSE(model->flags(model->index(0, col("NOME"))) & Qt::ItemIsEditable) << "editing is off by default";
    grid->setEditing(true);
    grid->setCurrentIndex(model->index(2, col("NOME")));
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Mancal axial"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits through a queued call
    // Typed text leaves the row in edit until the explicit post below, unlike a check mark, which
    // is posted at once.
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(query->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Mancal axial"));
    EXPECT_EQ(grid->currentIndex().column(), col("VALOR")) << "Enter went on to the next cell";
    query->post();

    query->last();
    grid->setFocus();
    // Down on the last row has nowhere to go and so starts a new row. It is not posted yet, so
    // cancel takes it out of the grid again.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(query->state(), DataSetState::Insert);
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(grid->currentIndex().row(), query->currentRow());
    query->cancel();
    EXPECT_EQ(model->rowCount(), 5);
}

} // namespace
