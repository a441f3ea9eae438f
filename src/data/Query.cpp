/*
 * Runs an SQL statement and presents its rows as an editable dataset with a cursor, events and
 * signals. setSql parses the text into a statement and parameters, open loads the result into a
 * RowStore and builds the fields, and from then on m_state moves between Browse, Edit and Insert.
 * Writes go to a one-row buffer that post copies into the store and cancel drops; navigation,
 * sorting and applyUpdates first settle such an edit through checkBrowse. With an update object
 * set, applyUpdates sends stored changes to the database, and commitUpdates must follow to settle
 * them in the store.
 */
#include "Query.h"
#include "FieldFormat.h"
#include "RowStore.h"
#include "SqlParams.h"
#include "UpdateApplier.h"
#include "UpdateSQL.h"

#include <QPointer>

struct Query::Store {
    QString statement; // the SQL with $1..$n
    RowStore rows;
    QVector<Value> buffer; // the row being edited or inserted
    // True once writeCurrent has changed the buffer; checkBrowse then posts the row instead of
    // cancelling it.
    bool modified = false;
    QPointer<Database> db; // where the open rows came from
    // Values held back until commitUpdates writes them into the rows.
    std::vector<UpdateApplier::Refresh> refreshed; // from the last applyUpdates
};

namespace {
void fire(const Query::Event &e, Query &q)
{
    // Exceptions from a handler pass through, which is how the before events can stop an
    // operation.
    if (e)
        e(q);
}
}

Query::Query(QObject *parent, const QString &name) : QObject(parent), m_store(std::make_unique<Store>())
{
    setObjectName(name);
}

Query::~Query()
{
    // The QPointer is null when the database was destroyed first. Otherwise the database must
    // forget this object, or it would keep a dangling pointer. No close events fire here.
    if (m_store->db)
        m_store->db->unregisterDataSet(this);
}

void Query::setDatabaseName(const QString &alias)
{
    m_alias = alias;
}

// Resolves the alias on each call, so a changed alias takes effect at the next statement.
// m_store->db, in contrast, keeps the database the open rows came from.
Database *Query::database() const
{
    Database *db = Database::byAlias(m_alias);
    if (!db)
        throw Exception(QStringLiteral("Banco de dados '%1' não encontrado.").arg(m_alias));
    return db;
}

void Query::setSql(const QStringList &lines)
{
    // Open rows belong to the old text, so they go before it changes.
    close();
    m_sql = lines;
    parseParams();
}

void Query::parseParams()
{
    const SqlParams parsed = SqlParams::parse(sqlText());
    m_store->statement = parsed.sql;
    // Values already given survive a change of the text (a new WHERE clause).
    const Params old = m_params;
    // The parameters are rebuilt in the order of parsed.names, which is the order paramValues
    // passes them on. The copy in old is needed because clear() drops the values.
    m_params.clear();
    for (const QString &name : parsed.names) {
        Param &p = m_params.add(name);
        if (const Param *o = old.find(name)) {
            p.setDataType(o->dataType());
            p.setValue(o->value());
        }
    }
}

namespace {

// The two lists run in parallel: entry i of each belongs to the same parameter.
std::pair<QVector<Value>, QVector<FieldType>> paramValues(const Params &params)
{
    QVector<Value> values;
    QVector<FieldType> types;
    for (const Param &p : params) {
        values << p.value();
        types << p.dataType();
    }
    return {values, types};
}

} // namespace

namespace {
Query::UserTextGuard &userTextGuard()
{
    // One guard serves all Query objects. Being local to the function, it is created on first use
    // and does not depend on the order of static initialisation.
    static Query::UserTextGuard guard;
    return guard;
}
}

const QString Query::UserTextMark = QStringLiteral("/* Criterio digitado */");

void Query::setUserTextGuard(UserTextGuard guard)
{
    userTextGuard() = std::move(guard);
}

bool Query::carriesUserText() const
{
    // Looks at the parsed statement, not at the lines given to setSql, so the mark has to come
    // through SqlParams::parse unchanged.
    return m_store->statement.contains(UserTextMark);
}

// Both ways of running the statement pass through here, so a new one should as well.
void Query::runGuarded(const std::function<void()> &run)
{
    if (!carriesUserText()) {
        run();
        return;
    }
    // With no guard set, a marked statement is refused rather than run unprotected.
    if (!userTextGuard())
        throw Exception(QStringLiteral("O comando de %1 traz um critério digitado e não pode ser executado sem a "
                                       "proteção de somente leitura.")
                            .arg(objectName()));
    // The guard has to call run itself and before it returns: run refers to local variables of the
    // caller, and without the call the caller's result stays empty.
    userTextGuard()(*database(), run);
}

ResultPtr Query::runStatement()
{
    const auto valores = paramValues(m_params);
    ResultPtr r;
    runGuarded([&] { r = database()->exec(m_store->statement, valores.first, valores.second, m_binaryResults); });
    return r;
}

ResultRows Query::readRows()
{
    const auto valores = paramValues(m_params);
    ResultRows rows;
    runGuarded([&] { rows = database()->execRows(m_store->statement, valores.first, valores.second, m_binaryResults); });
    return rows;
}

void Query::checkActive() const
{
    if (!active())
        throw Exception(QStringLiteral("A consulta %1 não está aberta.").arg(objectName()));
}

// ---- open and close ----

ResultPtr Query::execute()
{
    // Hands out the raw result and leaves rows, cursor and state alone.
    return runStatement();
}

void Query::open()
{
    if (active())
        return;
    // Fires before the parameters are read, so a handler can still set them, and an exception
    // stops the statement from being sent. The overloads that take a finished result do not fire
    // it.
    fire(beforeOpen, *this);
    open(readRows());
}

void Query::open(ResultPtr r)
{
    if (active())
        return;
    // A command without a result set, such as a plain INSERT, has another status and cannot be
    // opened.
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw Exception(QStringLiteral("O comando de %1 não retorna registros.").arg(objectName()));
    open(ResultRows(std::move(r)));
}

void Query::open(ResultRows rows)
{
    if (active())
        return;
    // Resolved before anything is changed, so an unknown alias throws while the dataset is still
    // closed.
    Database *db = database();
    if (!rows.columns())
        throw Exception(QStringLiteral("O comando de %1 não retorna registros.").arg(objectName()));
    m_store->rows.reset(std::move(rows));
    m_store->refreshed.clear();
    // Needs the new rows, since it reads their columns.
    buildFields();
    m_store->db = db;
    db->registerDataSet(this);
    m_state = DataSetState::Browse;
    m_row = m_store->rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    // An empty result has row -1 and both ends set; otherwise the cursor is on the first row with
    // only m_bof set.
    m_eof = m_row < 0;
    if (notifying())
        emit layoutChanged();
    emit stateChanged(m_state);
    fire(afterOpen, *this);
    scrolled();
}

void Query::buildFields()
{
    // Fields keep their settings (labels, formats, handlers) across reopening.
    std::vector<std::unique_ptr<Field>> old;
    // Fields are moved over one by one, so a pointer to a Field stays valid as long as its column
    // comes back. Those left in old are destroyed at the end.
    old.swap(m_fields);
    const RowStore &rows = m_store->rows;
    for (int c = 0; c < rows.columnCount(); ++c) {
        const RowStore::Column &col = rows.column(c);
        auto it = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Field> &f) {
            // Entries already taken are null and must be skipped. With two columns of the same
            // name, the second takes the next old field of that name or gets a new one.
            return f && f->m_name.compare(col.name, Qt::CaseInsensitive) == 0;
        });
        if (it != old.end()) {
            std::unique_ptr<Field> f = std::move(*it);
            // A field's index is both its column and its place in m_fields; writeCurrent relies on
            // that.
            f->m_index = c;
            f->m_name = col.name;
            f->m_type = col.type;
            f->m_size = col.size;
            f->modified = false;
            m_fields.push_back(std::move(f));
        } else {
            m_fields.push_back(std::make_unique<Field>(this, c, col.name, col.type, col.size));
        }
    }
}

void Query::close()
{
    if (!active())
        return;
    // Rows and an open edit are still readable in this event. After it the edit is dropped without
    // the cancel events.
    fire(beforeClose, *this);
    m_store->rows.clear();
    m_store->buffer.clear();
    m_store->modified = false;
    m_store->refreshed.clear();
    if (m_store->db)
        m_store->db->unregisterDataSet(this);
    m_store->db = nullptr;
    m_state = DataSetState::Inactive;
    m_row = -1;
    m_bof = m_eof = true;
    if (notifying())
        emit layoutChanged();
    emit stateChanged(m_state);
    fire(afterClose, *this);
}

void Query::refresh()
{
    // Posts or cancels an open edit first, because close would discard it.
    checkBrowse();
    const int row = m_row;
    close();
    open();
    // Returns to the position, not to the record: from row 9 with 5 records left, the cursor lands
    // on row 4. Row 0 needs nothing, as open already starts there.
    if (row > 0 && recordCount() > 0)
        setCurrentRow(std::min(row, recordCount() - 1));
}

void Query::execSql()
{
    const ResultPtr r = runStatement();
    m_rowsAffected = Database::rowsAffected(r.get());
}

// ---- navigation ----

void Query::scrolled()
{
    // The signal depends on notifying(), the event does not, so program logic in afterScroll runs
    // while the views are held still.
    if (notifying())
        emit currentChanged(m_row);
    fire(afterScroll, *this);
}

int Query::recordCount() const
{
    return active() ? m_store->rows.rowCount() : 0;
}

int Query::recNo() const
{
    // Counts from 1, so 0 means there is no current row.
    return m_row + 1;
}

void Query::checkBrowse()
{
    if (!isEditing())
        return;
    // An untouched edit or insert is dropped silently. If post throws, the exception also stops
    // the move, sort or apply that called this.
    if (m_store->modified)
        post();
    else
        cancel();
}

void Query::first()
{
    checkActive();
    checkBrowse();
    fire(beforeScroll, *this);
    m_row = recordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_row < 0;
    scrolled();
}

void Query::last()
{
    checkActive();
    checkBrowse();
    fire(beforeScroll, *this);
    m_row = recordCount() - 1;
    // Set although the cursor stands on a record, so a following next() does nothing.
    m_eof = true;
    m_bof = m_row < 0;
    scrolled();
}

void Query::next()
{
    moveBy(1);
}

void Query::prior()
{
    moveBy(-1);
}

void Query::moveBy(int distance)
{
    checkActive();
    checkBrowse();
    // A move past an end already reached returns before any event fires.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return;
    fire(beforeScroll, *this);
    // Read after beforeScroll, whose handler may have changed the number of rows.
    const int count = recordCount();
    m_bof = m_eof = false;
    // 64 bits keep a very large distance from overflowing. With 5 rows, row 3 plus 4 gives 7,
    // which is cut to row 4 with m_eof set. next() on the last row thus stays there and only sets
    // m_eof, which ends a loop over the rows.
    qint64 target = qint64(m_row) + distance;
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    }
    // Also completes the empty case: the block above left target at -1, and both flags end up
    // true.
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        m_bof = true;
        m_eof = count == 0;
    }
    m_row = int(target);
    scrolled();
}

void Query::setRecNo(int recNo)
{
    setCurrentRow(recNo - 1);
}

void Query::setCurrentRow(int row)
{
    checkActive();
    // A row out of range is ignored rather than reported. Asking for the current row leaves an
    // open edit untouched.
    if (row < 0 || row >= recordCount() || row == m_row)
        return;
    checkBrowse();
    fire(beforeScroll, *this);
    // The range test above ran before checkBrowse, which may have cancelled an insert and left one
    // row fewer.
    m_row = std::min(row, recordCount() - 1);
    m_bof = m_eof = false;
    scrolled();
}

// Searches from the first row and moves to the first match. Without a match it returns false and
// cursor and scroll events stay as they were. Field names are separated by semicolons, and an
// unknown one throws.
bool Query::locate(const QString &fieldNames, const QVariantList &values, int options)
{
    checkActive();
    checkBrowse();
    QVector<int> cols;
    for (const QString &name : fieldNames.split(u';', Qt::SkipEmptyParts))
        cols << fieldByName(name.trimmed()).index();
    if (cols.size() != values.size())
        throw Exception(QStringLiteral("Localizar em %1: %2 campos e %3 valores.")
                            .arg(objectName()).arg(cols.size()).arg(values.size()));
    const bool caseless = options & int(LocateOption::CaseInsensitive);
    const bool partial = options & int(LocateOption::PartialKey);
    const RowStore &rows = m_store->rows;
    auto matches = [&](const Value &have, const Value &want) {
        // A null matches only a null.
        if (pgtypes::isNull(want) || pgtypes::isNull(have))
            return pgtypes::isNull(want) && pgtypes::isNull(have);
        if (have.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
            const QString h = fieldformat::text(have, FieldType::String), w = want.toString();
            const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (partial)
                return h.startsWith(w, cs);
            // A cell that is not a string gets two chances: the text fieldformat makes of it, then
            // its plain text through pgtypes::equal, which respects case even in a caseless
            // search. With PartialKey only the first is tried.
            return h.compare(w, cs) == 0 || (have.typeId() != QMetaType::QString && pgtypes::equal(have, want));
        }
        return pgtypes::equal(have, want);
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool all = true;
        // Reading the store directly is enough, because checkBrowse has already ended any edit.
        for (int i = 0; i < cols.size() && all; ++i)
            all = matches(rows.value(r, cols[i]), values[i]);
        if (!all)
            continue;
        fire(beforeScroll, *this);
        m_row = r;
        m_bof = m_eof = false;
        scrolled();
        return true;
    }
    return false;
}

// ---- fields and cells ----

Field *Query::findField(const QString &name) const
{
    // With duplicate names the first column wins.
    for (const auto &f : m_fields)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Query::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw Exception(QStringLiteral("Campo '%1' não encontrado em %2.").arg(name, objectName()));
}

Value Query::cell(int row, int column) const
{
    // The row being edited is read from the buffer, so unposted values show at once; the other
    // rows come from the store.
    if (isEditing() && row == m_row)
        return m_store->buffer[column];
    return m_store->rows.value(row, column);
}

bool Query::cellIsNull(int row, int column) const
{
    if (isEditing() && row == m_row)
        return pgtypes::isNull(m_store->buffer[column]);
    return m_store->rows.isNull(row, column);
}

Value Query::currentValue(int column) const
{
    // The column test also covers a field that is asked for after the result has become narrower.
    if (!active() || m_row < 0 || column >= m_store->rows.columnCount())
        return {};
    return cell(m_row, column);
}

Value Query::currentOldValue(int column) const
{
    if (!active() || m_row < 0 || column >= m_store->rows.columnCount())
        return {};
    return m_store->rows.original(m_row, column);
}

// Converts, validates, stores and notifies in that order. If the conversion or onValidate throws,
// the buffer still holds the old value.
void Query::writeCurrent(int column, const Value &v)
{
    Field &f = *m_fields[column];
    if (!isEditing())
        throw Exception(QStringLiteral("%1 não está em modo de edição ou inclusão: o campo %2 não pode ser alterado.")
                            .arg(objectName().isEmpty() ? QStringLiteral("A consulta") : objectName(), f.fieldName()));
    if (f.readOnly)
        throw Exception(QStringLiteral("O campo %1 não pode ser alterado.").arg(f.fieldName()));
    const Value value = fieldformat::coerce(v, f.dataType(), f.fieldName());
    if (f.onValidate)
        f.onValidate(f, value);
    m_store->buffer[column] = value;
    m_store->modified = true;
    f.modified = true;
    // Runs after the value is stored, so a handler reads the new one and may write other fields of
    // the row.
    if (f.onChange)
        f.onChange(f);
    if (notifying()) {
        emit fieldChanged(&f);
        emit rowChanged(m_row);
    }
}

// ---- editing ----

void Query::clearModified()
{
    m_store->modified = false;
    for (auto &f : m_fields)
        f->modified = false;
}

void Query::toBrowse()
{
    // Drops the values, so post has to copy them into the store first.
    m_store->buffer.clear();
    clearModified();
    m_state = DataSetState::Browse;
    emit stateChanged(m_state);
}

void Query::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Without records there is nothing to edit, so a new row is begun instead.
    if (recordCount() == 0) {
        append();
        return;
    }
    fire(beforeEdit, *this);
    // Works on a copy; the stored row stays unchanged until post.
    m_store->buffer = m_store->rows.values(m_row);
    clearModified();
    m_state = DataSetState::Edit;
    emit stateChanged(m_state);
    fire(afterEdit, *this);
}

void Query::append()
{
    beginInsert(true);
}

void Query::insert()
{
    beginInsert(false);
}

void Query::beginInsert(bool atEnd)
{
    checkActive();
    checkBrowse();
    fire(beforeInsert, *this);
    fire(beforeScroll, *this);
    // Insert takes the place of the current row and pushes it down; append, or a dataset without a
    // current row, goes to the end.
    const int pos = atEnd || m_row < 0 ? recordCount() : m_row;
    // The store gets the row at once, so cancel has to discard it again.
    m_store->rows.insertRow(pos);
    m_store->buffer = QVector<Value>(m_store->rows.columnCount());
    clearModified();
    m_row = pos;
    m_bof = m_eof = false;
    // Must be set before onNewRecord, since writeCurrent refuses values outside of editing.
    m_state = DataSetState::Insert;
    if (notifying()) {
        emit rowInserted(pos);
        emit currentChanged(m_row);
    }
    emit stateChanged(m_state);
    try {
        fire(onNewRecord, *this);
    } catch (...) {
        // A failing onNewRecord takes the new row out again and returns to Browse, so no
        // half-begun insert remains.
        m_store->rows.discardRow(pos);
        m_row = std::min(pos, recordCount() - 1);
        if (notifying())
            emit rowRemoved(pos);
        toBrowse();
        throw;
    }
    clearModified(); // defaults alone do not make a row worth posting
    fire(afterInsert, *this);
    fire(afterScroll, *this);
}

void Query::post()
{
    if (!isEditing())
        return;
    // A refused save leaves the row as it was before it began: values the checks
    // computed on the way (an approval, say) must not ride along into the next attempt.
    const QVector<Value> before = m_store->buffer;
    try {
        fire(beforePost, *this); // may refuse; the row stays in editing with its values
    } catch (...) {
        // The handler may have cancelled the edit itself, and then there is no buffer left to
        // restore.
        if (isEditing() && m_store->buffer != before) {
            m_store->buffer = before;
            if (notifying())
                emit rowChanged(m_row);
        }
        throw;
    }
    // Checked after beforePost, so a handler can still fill in a required field. The row stays in
    // editing when one is empty.
    for (const auto &f : m_fields)
        if (f->required && pgtypes::isNull(m_store->buffer[f->index()]))
            throw Exception(QStringLiteral("O campo %1 deve ser preenchido.").arg(f->displayLabel()));
    // Has to come before toBrowse, which empties the buffer.
    m_store->rows.update(m_row, m_store->buffer, m_update != nullptr);
    toBrowse();
    if (notifying())
        emit rowChanged(m_row);
    fire(afterPost, *this);
}

void Query::cancel()
{
    if (!isEditing())
        return;
    fire(beforeCancel, *this);
    // Noted now because toBrowse changes the state that tells an insert from an edit.
    const bool inserting = m_state == DataSetState::Insert;
    const int row = m_row;
    if (inserting) {
        m_store->rows.discardRow(row);
        m_row = std::min(row, recordCount() - 1);
        m_eof = m_row < 0;
        m_bof = m_row <= 0;
    }
    toBrowse();
    if (notifying()) {
        if (inserting) {
            emit rowRemoved(row);
            emit currentChanged(m_row);
        } else {
            emit rowChanged(m_row);
        }
    }
    fire(afterCancel, *this);
}

void Query::remove()
{
    checkActive();
    // A row not yet posted is simply cancelled, so the delete events do not fire for it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0)
        throw Exception(QStringLiteral("Não há registro para excluir em %1.").arg(objectName()));
    fire(beforeDelete, *this);
    fire(beforeScroll, *this);
    if (m_state == DataSetState::Edit)
        toBrowse();
    const int row = m_row;
    m_store->rows.removeRow(row, m_update != nullptr);
    m_row = std::min(row, recordCount() - 1);
    m_bof = m_row <= 0;
    // The next record moves up into the gap. Deleting row 2 of 3 leaves the cursor on row 1 with 2
    // records, and 2 >= 2 sets m_eof as if the loop had run past the end; deleting row 0 does not.
    m_eof = m_row < 0 || row >= recordCount();
    if (notifying())
        emit rowRemoved(row);
    fire(afterDelete, *this);
    scrolled();
}

void Query::sortBy(int column, bool ascending)
{
    checkActive();
    checkBrowse();
    if (recordCount() == 0)
        return;
    // Positions change in the sort, so the slot is used to find the same record again afterwards.
    const int slot = m_row >= 0 ? m_store->rows.slot(m_row) : 0;
    m_store->rows.sort(column, ascending);
    if (m_row >= 0)
        m_row = m_store->rows.rowOfSlot(slot);
    if (notifying()) {
        emit layoutChanged();
        emit currentChanged(m_row);
    }
}

// ---- cached updates ----

bool Query::updatesPending() const
{
    // An open insert or a changed buffer counts too, although the store does not know of it yet.
    return active() && m_update && (m_store->rows.hasPending() || m_state == DataSetState::Insert || m_store->modified);
}

// The changes stay pending on success. Only commitUpdates clears them, so a caller whose outer
// transaction fails can apply them again.
void Query::applyUpdates()
{
    checkActive();
    if (!m_update)
        throw Exception(QStringLiteral("%1 não tem objeto de atualização.").arg(objectName()));
    checkBrowse();
    // Values from an earlier run must not reach commitUpdates.
    m_store->refreshed.clear();
    if (!m_store->rows.hasPending())
        return;
    Database &db = *database();
    UpdateApplier applier(db, *m_update, m_store->rows);
    // The caller's transaction decides; alone, the rows go all or nothing.
    const bool own = !db.inTransaction();
    if (own)
        db.startTransaction();
    try {
        m_store->refreshed = applier.run();
        if (own)
            db.commit();
    } catch (...) {
        m_store->refreshed.clear();
        if (own) {
            try {
                db.rollback();
            } catch (const EDatabaseError &) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

void Query::commitUpdates()
{
    if (!active())
        return;
    RowStore &rows = m_store->rows;
    QVector<int> changed;
    // The values go in, and the row numbers are looked up, before rows.commit() runs.
    for (const UpdateApplier::Refresh &r : m_store->refreshed) {
        for (const auto &[col, v] : r.values)
            rows.setCurrent(r.overlay, col, v);
        changed << rows.rowOfOverlay(r.overlay);
    }
    m_store->refreshed.clear();
    rows.commit();
    if (notifying())
        for (int row : changed)
            if (row >= 0)
                emit rowChanged(row);
}

void Query::cancelUpdates()
{
    if (!active())
        return;
    // Ends an open edit first, so that an inserted row is gone before the slot is noted.
    cancel();
    RowStore &rows = m_store->rows;
    const int slot = m_row >= 0 ? rows.slot(m_row) : 0;
    rows.cancel();
    m_store->refreshed.clear();
    const int found = m_row >= 0 ? rows.rowOfSlot(slot) : -1;
    // The record may have been one that the cancel took away; the cursor then goes to the first
    // row, or to -1 when none is left.
    m_row = found >= 0 ? found : (recordCount() > 0 ? 0 : -1);
    m_bof = m_row <= 0;
    m_eof = m_row < 0;
    if (notifying()) {
        emit layoutChanged();
        emit currentChanged(m_row);
    }
}

void Query::enableControls()
{
    // Calls nest, and only the one that brings the count to 0 notifies. A surplus call is ignored.
    // One layoutChanged stands for the row signals held back meanwhile.
    if (m_disabled > 0 && --m_disabled == 0) {
        emit layoutChanged();
        emit currentChanged(m_row);
    }
}
