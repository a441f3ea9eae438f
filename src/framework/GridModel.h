#pragma once
#include "Query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>
#include <vector>

// One column of a data grid, bound to a field of the grid's query by name.
struct GridColumn {
    enum class Editor { Text, Combo, Date, Time };

    QString fieldName;
    QString caption;           // empty: the field's display label
    int width = 0;             // pixels; 0: from the field's display width
    QString displayFormat;     // empty: the field's own format
    Qt::Alignment alignment;   // empty: numbers right, the rest left
    bool visible = true;
    bool readOnly = false;
    bool checkBox = false;     // shows a check box: checked when the value equals checkedValue
    Value checkedValue = 1;
    Value uncheckedValue = 0;
    Editor editor = Editor::Text;
    QStringList items;         // choices of a combo editor (typed text allowed)
    bool upperCase = false;    // the editor forces capitals
    QColor background;         // the column's own background (a row's colour wins); invalid: none
    std::function<QString(const Value &)> getText; // display text instead of the format

    // A plain column: field, title, width and format.
    static GridColumn of(const QString &field, const QString &caption, int width = 0, const QString &format = {})
    {
        GridColumn c;
        c.fieldName = field;
        c.caption = caption;
        c.width = width;
        c.displayFormat = format;
        return c;
    }
};

enum class SummaryKind { Count, Sum, Avg, Min, Max };

// A table model over a Query: one row per row of the query (or per row passing the
// grid-level filter), one column per GridColumn. Cells are read straight from the
// query's rows, so data() does no work beyond converting one value. The model
// follows the query's signals; writing goes through the query's current row.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct RowColors {
        QColor text;
        QColor background;
    };
    using RowColorFn = std::function<RowColors(int sourceRow)>;
    using RowFilter = std::function<bool(int sourceRow)>;

    explicit GridModel(QObject *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const { return m_query; }

    // Columns. Without any, the query's visible fields are shown in order.
    int addColumn(const GridColumn &column);
    int addColumn(const QString &fieldName, const QString &caption, int width = 0);
    void clearColumns();
    const QVector<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int column) { return m_columns[column]; }
    void columnsChanged(); // after changing columns through column()
    int columnOfField(const QString &fieldName) const; // -1 when no column shows it
    Field *field(int column) const;                    // nullptr when closed or unknown

    // Row mapping between the grid (after the filter) and the query.
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const; // -1 when filtered out

    // Grid-level filter: only rows for which the predicate holds are shown and exported.
    void setRowFilter(RowFilter filter);
    void setFilterEquals(const QString &fieldName, const Value &value);
    void clearRowFilter() { setRowFilter({}); }
    bool isFiltered() const { return bool(m_filter); }

    void setRowColors(RowColorFn fn);
    void setEditing(bool on) { m_editing = on; }
    bool editing() const { return m_editing; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }

    Value value(int row, int column) const;
    QString displayText(int row, int column) const;
    bool isChecked(int row, int column) const;
    // Writing moves the query to the row and puts it in editing; throws on refusal.
    void setValue(int row, int column, const Value &value);
    Field *editField(int row, int column); // the field, its query on the row in editing
    void toggleCheck(int row, int column); // edit, set, post
    bool canToggle(int column) const;

    // Summary over the grid's rows, or over all rows of the query.
    Value summary(int column, SummaryKind kind, bool allRows = false) const;

    // True while rows are being inserted, removed or reset, so a view does not take
    // the current-index changes that follow as the user's.
    bool restructuring() const { return m_restructuring > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString formatValue(const Value &v, FieldType type, const QString &format);

signals:
    // The query's current row moved; row is the grid row (-1 when filtered out).
    void queryCurrentChanged(int row);
    // Anything in the query's rows changed (summaries are stale).
    void contentsChanged();

private:
    void onLayoutChanged();
    void onRowChanged(int sourceRow);
    void onRowInserted(int sourceRow);
    void onRowRemoved(int sourceRow);
    void resolveColumns();
    void rebuildFilter();
    int filterPosition(int sourceRow) const;
    int sourceRowCount() const;

    QPointer<Query> m_query;
    QVector<GridColumn> m_columns;
    QVector<int> m_fieldIndex; // per column, the query's field index or -1
    bool m_autoColumns = true;
    RowFilter m_filter;
    std::vector<int> m_map; // ascending source rows that pass the filter
    int m_rows = 0;         // unfiltered row count as the views know it
    enum class Pending { None, Insert, Remove } m_pending = Pending::None;
    int m_pendingRow = -1;
    int m_restructuring = 0;
    RowColorFn m_rowColors;
    bool m_editing = false;
    bool m_readOnly = false;
};
