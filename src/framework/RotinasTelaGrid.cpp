// The grid routines of the shared toolbox: typed-key search and spreadsheet export.
#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "RotinasTela.h"
#include "TrabalhoLongo.h"
#include "WaitCursor.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QFileInfo>
#include <QHeaderView>

// The search starts at the first row each time, so repeating a key finds the same row again.
void LocalizaNoGrid(TDBGrid *grid, QChar tecla)
{
    WaitCursor wait;
    try {
        Field *field = grid ? grid->selectedField() : nullptr;
        if (!field)
            return;
        const FieldType type = field->dataType();
        if (type != FieldType::String && type != FieldType::Integer && type != FieldType::Float)
            return;
        Query *query = field->dataSet();
        const GridModel *model = grid->gridModel();
        const QString key(tecla);
        for (int row = 0; row < model->rowCount(); ++row) {
            // Grid rows are what the user sees; the query is read and positioned by its own row
            // number, so the index is translated first.
            const int src = model->sourceRow(row);
            if (query->cellIsNull(src, field->index()))
                continue;
            // Numbers are compared by their text: "1" finds 1, 10 or 150.
            if (query->cell(src, field->index()).toString().startsWith(key, Qt::CaseInsensitive)) {
                query->setCurrentRow(src);
                return;
            }
        }
    } catch (...) {
        // By contract a typed key never brings up an error: the grid stays where it was.
    }
}

QString EscolheArquivoExcel(QWidget *parent)
{
    const QString file = Dialogs::instance().saveFileName(
        parent, QStringLiteral("Exportar dados do grid"), QStringLiteral("Excel XLSX (*.xlsx);;Excel XLS (*.xls)"),
        QStringLiteral("Null"));
    if (file.isEmpty())
        return {};
    if (QFileInfo::exists(file)
        && Dialogs::confirm(parent, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), Dialogs::Yes | Dialogs::No)
               != Dialogs::Yes)
        return {};
    return file;
}

namespace {

// A number pattern of the windows ("#,##0.00", ",0", "00000000000") as a
// spreadsheet number format; patterns with text or sections stay General.
QString excelNumberFormat(const QString &pattern)
{
    if (pattern.isEmpty())
        return {};
    // One character outside this set rejects the whole pattern, and the empty result means no
    // special format.
    for (QChar c : pattern)
        if (!QStringLiteral("0#.,").contains(c))
            return {};
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const QString integer = dot < 0 ? pattern : pattern.left(dot);
    QString decimals = dot < 0 ? QString() : pattern.mid(dot + 1);
    decimals.remove(QLatin1Char(','));
    const int zeros = int(integer.count(QLatin1Char('0')));
    QString out;
    // The pattern is rebuilt from its count of zeros, not copied. "#,##0.00" has one integer zero,
    // so digits is 4 and the loop gives "#,##0"; ",0" gives the same. With ",00000" digits is 5
    // and the result is "00,000".
    if (integer.contains(QLatin1Char(','))) {
        // Thousands: at least "#,##0", more zeros when the pattern asks for them.
        const int digits = qMax(zeros, 4);
        for (int i = 0; i < digits; ++i) {
            if (i > 0 && (digits - i) % 3 == 0)
                out += QLatin1Char(',');
            out += i < digits - qMax(zeros, 1) ? QLatin1Char('#') : QLatin1Char('0');
        }
    } else {
        // Without thousands only the zeros count: "00000000000" keeps its eleven, while "#" has
        // none and becomes "0".
        out = zeros ? QString(zeros, QLatin1Char('0')) : QStringLiteral("0");
    }
    // Decimals are kept as written, so "0.##" stays "0.##"; a pattern ending in a dot loses the
    // dot.
    if (!decimals.isEmpty())
        out += QLatin1Char('.') + decimals;
    return out;
}

// Date patterns write minutes as "nn"; spreadsheets read "mm" after hours.
QString excelDateFormat(const QString &pattern)
{
    QString out = pattern;
    // For example "dd/mm/yyyy hh:nn" becomes "dd/mm/yyyy hh:mm".
    out.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
    return out;
}

// A Skip column still gets its caption and width; only its cells stay empty.
enum class CellKind { Check, Text, Number, Date, DateTime, Boolean, Skip };

// `column` is the logical index in the grid model. The sheet column is the entry's position in the
// vector, so the two differ once columns are moved or hidden.
struct ExportColumn {
    int column;
    CellKind kind;
    QString format;
};

// Works with either writer through the same set of calls. Columns are settled in a first pass,
// which also writes the captions; data rows then go to r + 1, below them.
template <typename Writer>
void escreveGrid(TDBGrid *grid, Writer &writer)
{
    GridModel *model = grid->gridModel();
    const QHeaderView *header = grid->horizontalHeader();
    const int charWidth = qMax(1, grid->fontMetrics().averageCharWidth());
    QVector<ExportColumn> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking the visual positions exports the columns in the order the user has dragged them
        // into.
        const int c = header->logicalIndex(visual);
        if (grid->isColumnHidden(c))
            continue;
        const GridColumn &col = model->columns()[c];
        const Field *f = model->field(c);
        ExportColumn e{c, CellKind::Text, {}};
        // The column's own pattern wins; the field's is used only when the column has none.
        const QString pattern = col.displayFormat.isEmpty() && f ? f->displayFormat : col.displayFormat;
        // The order of these tests matters: a check box column is exported even without a field,
        // and a column with getText goes out as its displayed text whatever its data type.
        if (col.checkBox)
            e.kind = CellKind::Check;
        else if (!f)
            e.kind = CellKind::Skip;
        else if (col.getText)
            e.kind = CellKind::Text;
        else
            switch (f->dataType()) {
            case FieldType::Integer:
            case FieldType::Float:
                e.kind = CellKind::Number;
                e.format = excelNumberFormat(pattern);
                break;
            case FieldType::Date:
                e.kind = CellKind::Date;
                e.format = excelDateFormat(pattern);
                break;
            case FieldType::DateTime:
                e.kind = CellKind::DateTime;
                e.format = excelDateFormat(pattern);
                break;
            case FieldType::Boolean:
                e.kind = CellKind::Boolean;
                break;
            case FieldType::Blob:
                e.kind = CellKind::Skip;
                break;
            default:
                e.kind = CellKind::Text;
                break;
            }
        // Counting only the columns accepted so far leaves no gap where a hidden one was passed
        // over.
        const int out = int(columns.size());
        // Pixels become characters: 140 pixels at an average of 7 per character give a width of
        // 20. The lower bound of 1 on charWidth prevents a division by zero.
        writer.setColumnWidth(out, double(header->sectionSize(c)) / charWidth);
        writer.writeHeader(out, model->headerData(c, Qt::Horizontal).toString());
        columns.append(e);
    }
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        TrabalhoLongo::passo(r, rows, QStringLiteral("linhas gravadas"));
        for (int i = 0; i < columns.size(); ++i) {
            const ExportColumn &e = columns[i];
            if (e.kind == CellKind::Check) {
                writer.writeBoolean(r + 1, i, model->isChecked(r, e.column));
                continue;
            }
            if (e.kind == CellKind::Skip)
                continue;
            const Value v = model->value(r, e.column);
            // A null leaves the cell blank instead of writing 0 or false. Text columns go on,
            // because their content comes from displayText and not from this value.
            if ((v.isNull() || !v.isValid()) && e.kind != CellKind::Text)
                continue;
            switch (e.kind) {
            case CellKind::Number:
                writer.writeNumber(r + 1, i, v.toDouble(), e.format);
                break;
            case CellKind::Date:
            case CellKind::DateTime: {
                // A plain date is taken as the start of its day, so both date kinds share the code
                // below.
                const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                // A date and time falling exactly on midnight is written as a date alone; this
                // matters only when the column has no pattern.
                const bool withTime = e.kind == CellKind::DateTime && dt.time() != QTime(0, 0);
                // With a pattern the date is written as a serial number that the pattern formats.
                // Both writers take that number from XlsWriter::serialDate.
                if (e.format.isEmpty())
                    writer.writeDateTime(r + 1, i, dt, withTime);
                else
                    writer.writeNumber(r + 1, i, XlsWriter::serialDate(dt), e.format);
                break;
            }
            case CellKind::Boolean:
                writer.writeBoolean(r + 1, i, v.toBool());
                break;
            default: {
                const QString text = model->displayText(r, e.column);
                if (!text.isEmpty())
                    writer.writeString(r + 1, i, text);
                break;
            }
            }
        }
    }
    // Reached only when every row went through; an exception on the way skips it.
    writer.close();
}

} // namespace

void ExportaGridExcel(TDBGrid *grid)
{
    const QString file = EscolheArquivoExcel(grid);
    if (file.isEmpty())
        return;
    // Upper case makes "dados.xlsx" and "dados.XLSX" equal. A name without extension yields just
    // "." and ends in the exception below.
    const QString extension = QLatin1Char('.') + QFileInfo(file).suffix().toUpper();
    // A cancelled export leaves no file behind: the writers make it only when complete.
    if (extension == QLatin1String(".XLS")) {
        // These objects live only inside the branch, so the hourglass is gone before the closing
        // message appears.
        WaitCursor wait;
        TrabalhoLongo trabalho(grid->window(), QStringLiteral("Exportar para Excel"));
        XlsWriter writer(file);
        escreveGrid(grid, writer);
    } else if (extension == QLatin1String(".XLSX")) {
        WaitCursor wait;
        TrabalhoLongo trabalho(grid->window(), QStringLiteral("Exportar para Excel"));
        XlsxWriter writer(file);
        escreveGrid(grid, writer);
    } else {
        throw Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    }
    Dialogs::instance().message(grid, Dialogs::Kind::Information, QStringLiteral("Exportação do grid concluída."),
                                Dialogs::Ok);
}
