/*
 * Presents the rows of a query as a Qt table and turns the query's signals into model
 * notifications. Two mappings carry cell access: m_fieldIndex leads from a grid column to a field,
 * and sourceRow() leads from a grid row to a query row, through m_map when a filter is set. Reads
 * use both in value(); writes go through editField(), which first moves the query to the row and
 * puts it in editing. The query has already changed its rows when it signals, so the row handlers
 * must bring m_map or m_rows in line in step with the begin and end calls that views react to.
 */
#include "GridModel.h"
#include "DataLink.h"

#include "Errors.h"
#include "Guard.h"

#include <algorithm>

namespace {
bool isNumeric(FieldType t) { return t == FieldType::Integer || t == FieldType::Float; }
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setQuery(Query *query)
{
    if (m_query == query)
        return;
    // Passing this as receiver also drops the lambda connections below, since this is their
    // context object.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::layoutChanged, this, &GridModel::onLayoutChanged);
        connect(query, &Query::rowChanged, this, &GridModel::onRowChanged);
        connect(query, &Query::rowInserted, this, &GridModel::onRowInserted);
        connect(query, &Query::rowRemoved, this, &GridModel::onRowRemoved);
        connect(query, &Query::currentChanged, this, [this](int row) { emit queryCurrentChanged(rowOfSource(row)); });
        // The QPointer is already null when destroyed is emitted, so this reset finds no query and
        // leaves the grid with no rows.
        connect(query, &QObject::destroyed, this, [this] { onLayoutChanged(); });
    }
    onLayoutChanged();
}

int GridModel::sourceRowCount() const
{
    return m_query && m_query->active() ? m_query->recordCount() : 0;
}

void GridModel::onLayoutChanged()
{
    // Raised before the reset begins and lowered after it ends, so restructuring() is true for all
    // that views do in between. It is a counter so that a nested change does not end the outer
    // one's mark.
    ++m_restructuring;
    beginResetModel();
    // Automatic columns are rebuilt from the visible fields at each layout change; columns added
    // by code stay and only have their field indexes looked up again.
    if (m_autoColumns) {
        m_columns.clear();
        if (m_query && m_query->active())
            for (int i = 0; i < m_query->fieldCount(); ++i) {
                const Field &f = m_query->field(i);
                if (!f.visible)
                    continue;
                GridColumn c;
                c.fieldName = f.fieldName();
                m_columns.append(c);
            }
    }
    resolveColumns();
    m_rows = sourceRowCount();
    m_pending = Pending::None;
    rebuildFilter();
    endResetModel();
    --m_restructuring;
    emit contentsChanged();
}

void GridModel::resolveColumns()
{
    // Every column starts at -1, so with a closed query or an unknown field name field() gives
    // null and value() an empty value instead of reading a wrong field.
    m_fieldIndex.fill(-1, m_columns.size());
    if (!m_query || !m_query->active())
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        if (Field *f = m_query->findField(m_columns[c].fieldName))
            m_fieldIndex[c] = f->index();
}

void GridModel::rebuildFilter()
{
    m_map.clear();
    if (!m_filter)
        return;
    // Scanning upwards leaves m_map in ascending order, which the binary search in
    // filterPosition() depends on.
    const int n = sourceRowCount();
    for (int r = 0; r < n; ++r)
        if (m_filter(r))
            m_map.push_back(r);
}

// Gives the place of a source row in m_map, or the place where it would be inserted. With m_map
// holding 2, 5 and 9, row 5 gives 1 and row 6 gives 2, so callers must compare the entry found,
// after checking that the position is not the end.
int GridModel::filterPosition(int sourceRow) const
{
    return int(std::lower_bound(m_map.begin(), m_map.end(), sourceRow) - m_map.begin());
}

int GridModel::addColumn(const GridColumn &column)
{
    // The first column added by code replaces all the automatic ones; from then on layout changes
    // no longer rebuild the list.
    if (m_autoColumns) {
        m_autoColumns = false;
        m_columns.clear();
    }
    m_columns.append(column);
    columnsChanged();
    return int(m_columns.size()) - 1;
}

int GridModel::addColumn(const QString &fieldName, const QString &caption, int width)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.width = width;
    return addColumn(c);
}

void GridModel::clearColumns()
{
    m_autoColumns = true;
    m_columns.clear();
    onLayoutChanged();
}

// Cells are read through the cached field index, not the name, so a fieldName changed through
// column() has no effect until this runs.
void GridModel::columnsChanged()
{
    beginResetModel();
    resolveColumns();
    endResetModel();
}

int GridModel::columnOfField(const QString &fieldName) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field *GridModel::field(int column) const
{
    // The cached indexes belong to the last layout, so an open query is required before one is
    // used.
    if (!m_query || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0 || !m_query->active())
        return nullptr;
    return &m_query->field(m_fieldIndex[column]);
}

int GridModel::sourceRow(int row) const
{
    if (m_filter)
        return row >= 0 && row < int(m_map.size()) ? m_map[row] : -1;
    // While an insert or removal is being announced, views still count rows the old way but the
    // query already counts the new way. Inserting at 3: grid row 3 is now query row 4, and row 2
    // stays 2. Removing 3: grid row 3 has no query row (-1) and grid row 4 is now query row 3.
    switch (m_pending) {
    case Pending::Insert: // the new source row is not yet announced
        return row >= m_pendingRow ? row + 1 : row;
    case Pending::Remove: // the source row is gone, the grid row not yet
        return row == m_pendingRow ? -1 : row > m_pendingRow ? row - 1 : row;
    case Pending::None:
        break;
    }
    return row;
}

int GridModel::rowOfSource(int sourceRow) const
{
    if (sourceRow < 0)
        return -1;
    // Compared with m_rows, not the query's own count, so a row not yet announced to the views
    // gives -1.
    if (!m_filter)
        return sourceRow < m_rows ? sourceRow : -1;
    const int p = filterPosition(sourceRow);
    return p < int(m_map.size()) && m_map[p] == sourceRow ? p : -1;
}

void GridModel::setRowFilter(RowFilter filter)
{
    ++m_restructuring;
    beginResetModel();
    // An empty function removes the filter: m_map is cleared and the grid goes back to m_rows.
    m_filter = std::move(filter);
    rebuildFilter();
    endResetModel();
    --m_restructuring;
    emit contentsChanged();
}

void GridModel::setFilterEquals(const QString &fieldName, const Value &value)
{
    Field *f = m_query ? m_query->findField(fieldName) : nullptr;
    if (!f)
        throw Exception(QStringLiteral("Campo %1 não encontrado").arg(fieldName));
    const int index = f->index();
    QPointer<Query> q = m_query;
    // A null cell does not pass, even when the value asked for is itself null.
    setRowFilter([q, index, value](int row) { return q && !q->cellIsNull(row, index) && q->cell(row, index) == value; });
}

void GridModel::setRowColors(RowColorFn fn)
{
    m_rowColors = std::move(fn);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

void GridModel::onRowChanged(int src)
{
    // An edit can make a row pass or fail the filter, so it may appear in or vanish from the grid
    // as well as repaint. With m_map holding 2 and 5, row 3 starting to pass goes in at position
    // 1, giving 2, 3, 5. The other entries keep their numbers because the query's rows have not
    // moved.
    if (m_filter) {
        const bool pass = m_filter(src);
        const int p = filterPosition(src);
        const bool present = p < int(m_map.size()) && m_map[p] == src;
        if (present && pass) {
            emit dataChanged(index(p, 0), index(p, columnCount() - 1));
        } else if (present) {
            ++m_restructuring;
            beginRemoveRows({}, p, p);
            m_map.erase(m_map.begin() + p);
            endRemoveRows();
            --m_restructuring;
        } else if (pass) {
            ++m_restructuring;
            beginInsertRows({}, p, p);
            m_map.insert(m_map.begin() + p, src);
            endInsertRows();
            --m_restructuring;
        }
    } else if (src >= 0 && src < m_rows) {
        emit dataChanged(index(src, 0), index(src, columnCount() - 1));
    }
    emit contentsChanged();
}

void GridModel::onRowInserted(int src)
{
    ++m_restructuring;
    if (m_filter) {
        const int p = filterPosition(src);
        // The query's later rows have moved down by one, so their entries must follow even when
        // the new row is filtered out. With 2, 5, 9 and an insert at 5, the entries become 2, 6,
        // 10; if the new row passes, it goes in at position 1, giving 2, 5, 6, 10.
        for (auto it = m_map.begin() + p; it != m_map.end(); ++it)
            ++*it;
        // Not shown while a filter is set, but kept up to date because setRowFilter() does not
        // count the rows again when the filter is removed.
        ++m_rows;
        if (m_filter(src)) {
            beginInsertRows({}, p, p);
            m_map.insert(m_map.begin() + p, src);
            endInsertRows();
        }
    } else {
        // Views may read cells during beginInsertRows(), still with the old row numbers; m_pending
        // makes sourceRow() translate them. It must be cleared and m_rows raised before
        // endInsertRows(), when views start using the new numbers.
        m_pending = Pending::Insert;
        m_pendingRow = src;
        beginInsertRows({}, src, src);
        m_pending = Pending::None;
        ++m_rows;
        endInsertRows();
    }
    --m_restructuring;
    emit contentsChanged();
}

void GridModel::onRowRemoved(int src)
{
    ++m_restructuring;
    if (m_filter) {
        const int p = filterPosition(src);
        const bool present = p < int(m_map.size()) && m_map[p] == src;
        // Entries after the removed row move up by one; its own entry is left out of the shift and
        // erased below. With 2, 5, 9, removing row 5 ends with 2, 8, while removing row 4, which
        // was filtered out, gives 2, 4, 8 and announces nothing.
        for (auto it = m_map.begin() + p + (present ? 1 : 0); it != m_map.end(); ++it)
            --*it;
        --m_rows;
        if (present) {
            beginRemoveRows({}, p, p);
            m_map.erase(m_map.begin() + p);
            endRemoveRows();
        }
    } else {
        // The mirror of the insert: until beginRemoveRows() returns, the removed grid row maps to
        // -1, so value() gives an empty value for it rather than the next row's.
        m_pending = Pending::Remove;
        m_pendingRow = src;
        beginRemoveRows({}, src, src);
        m_pending = Pending::None;
        --m_rows;
        endRemoveRows();
    }
    --m_restructuring;
    emit contentsChanged();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_filter ? int(m_map.size()) : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Value GridModel::value(int row, int column) const
{
    const int src = sourceRow(row);
    if (src < 0 || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0 || !m_query)
        return {};
    return m_query->cell(src, m_fieldIndex[column]);
}

QString GridModel::formatValue(const Value &v, FieldType type, const QString &format)
{
    return Field::formatValue(v, type, format);
}

QString GridModel::displayText(int row, int column) const
{
    const GridColumn &c = m_columns[column];
    const Value v = value(row, column);
    // A getText function wins over both formats and also receives empty values; after it comes the
    // column's format, then the field's. The column number is not checked here, so it must be
    // valid.
    if (c.getText)
        return c.getText(v);
    const Field *f = field(column);
    if (!f)
        return {};
    return formatValue(v, f->dataType(), c.displayFormat.isEmpty() ? f->displayFormat : c.displayFormat);
}

bool GridModel::isChecked(int row, int column) const
{
    const Value v = value(row, column);
    // Anything other than checkedValue shows as unchecked: with the default 1, so do null, 0 and
    // 2.
    return !v.isNull() && v == m_columns[column].checkedValue;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const GridColumn &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // A check box column gives no text, so the value is not written beside the box.
        return c.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return isChecked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        if (c.alignment)
            return int(c.alignment);
        if (c.checkBox)
            return int(Qt::AlignCenter);
        const Field *f = field(index.column());
        return int((f && isNumeric(f->dataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        QColor color;
        const int src = m_rowColors ? sourceRow(index.row()) : -1;
        if (src >= 0) {
            const RowColors colors = m_rowColors(src);
            color = role == Qt::ForegroundRole ? colors.text : colors.background;
        }
        // The column's background applies only where the row gave no valid one; text colour has no
        // such fallback.
        if (!color.isValid() && role == Qt::BackgroundRole)
            color = c.background;
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

bool GridModel::canToggle(int column) const
{
    // The setEditing() mode is not asked for here, so check boxes can be toggled in a grid whose
    // cells are not open for typing; setReadOnly() does block them.
    if (m_readOnly || column < 0 || column >= m_columns.size() || !m_columns[column].checkBox
        || m_columns[column].readOnly)
        return false;
    const Field *f = field(column);
    return f && !f->readOnly;
}

Field *GridModel::editField(int row, int column)
{
    const int src = sourceRow(row);
    Field *f = field(column);
    // Checked before the query is touched, so an unknown cell neither moves the current row nor
    // starts an edit.
    if (src < 0 || !f)
        return nullptr;
    // The move must come before edit(), which acts on the query's current row.
    if (m_query->currentRow() != src)
        m_query->setCurrentRow(src);
    if (!m_query->isEditing())
        m_query->edit();
    return f;
}

void GridModel::setValue(int row, int column, const Value &v)
{
    // Refused before editField(), so a bad text leaves the query's row and state as they were.
    DataLink::refuseNul(v);
    if (Field *f = editField(row, column))
        f->setValue(v);
}

void GridModel::toggleCheck(int row, int column)
{
    if (!canToggle(column))
        return;
    const GridColumn &c = m_columns[column];
    setValue(row, column, isChecked(row, column) ? c.uncheckedValue : c.checkedValue);
    // A toggle is saved at once, whereas setValue() leaves the row in editing.
    m_query->post();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &v, int role)
{
    if (!index.isValid())
        return false;
    // Called from views and editors inside Qt's event handling: nothing may escape.
    bool done = false;
    Guard::run(this, [&] {
        if (role == Qt::CheckStateRole) {
            // Toggles only when the requested state differs from the present one, so asking for a
            // state the cell already has does not flip it.
            if (isChecked(index.row(), index.column()) != (v.toInt() == Qt::Checked))
                toggleCheck(index.row(), index.column());
        } else if (role == Qt::EditRole) {
            setValue(index.row(), index.column(), v);
        } else {
            return;
        }
        // Reached only when nothing was thrown, so a refused value makes setData() return false.
        done = true;
    });
    return done;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const GridColumn &c = m_columns[section];
        // The caption comes first, then the field's label; with the query closed the field name
        // stands in, so the header still has a text.
        if (!c.caption.isEmpty())
            return c.caption;
        const Field *f = field(section);
        return f ? f->displayLabel() : c.fieldName;
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn &c = m_columns[index.column()];
    const Field *f = field(index.column());
    // Check box columns get no editor; their value changes through toggleCheck().
    if (m_editing && !m_readOnly && !c.readOnly && !c.checkBox && f && !f->readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

Value GridModel::summary(int column, SummaryKind kind, bool allRows) const
{
    if (column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0 || !m_query || !m_query->active())
        return {};
    const int fieldIndex = m_fieldIndex[column];
    // Count includes rows where the field is null; the other kinds skip them.
    const int n = allRows ? sourceRowCount() : rowCount();
    if (kind == SummaryKind::Count)
        return qlonglong(n);
    double sum = 0;
    int count = 0;
    Value best;
    for (int r = 0; r < n; ++r) {
        const int src = allRows ? r : sourceRow(r);
        if (m_query->cellIsNull(src, fieldIndex))
            continue;
        const Value v = m_query->cell(src, fieldIndex);
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Avg) {
            sum += v.toDouble();
        } else if (!best.isValid()) {
            best = v;
        } else {
            const auto order = QVariant::compare(v, best);
            // Values that cannot be ordered against each other leave the best one so far in place.
            if ((kind == SummaryKind::Min && order == QPartialOrdering::Less)
                || (kind == SummaryKind::Max && order == QPartialOrdering::Greater))
                best = v;
        }
    }
    switch (kind) {
    case SummaryKind::Sum:
        // With no value to add the result is empty, not 0.
        return count ? Value(sum) : Value();
    case SummaryKind::Avg:
        // Divides by the non-null values only: 10, null and 20 average to 15.
        return count ? Value(sum / count) : Value();
    default:
        return best;
    }
}
