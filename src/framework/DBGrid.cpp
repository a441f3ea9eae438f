#include "DBGrid.h"

#include "Guard.h"
#include "RotinasTela.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimeEdit>

// The footer row: one summary under the column of its field, recomputed only when
// the rows changed since the last paint.
class GridFooter : public QWidget {
public:
    explicit GridFooter(TDBGrid *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("Footer")); }

    int preferredHeight() const { return m_grid->verticalHeader()->defaultSectionSize() + 4; }
    void invalidate()
    {
        m_dirty = true;
        update();
    }
    const QVector<Value> &values()
    {
        if (m_dirty) {
            m_values.clear();
            const GridModel *model = m_grid->gridModel();
            for (const auto &s : std::as_const(m_grid->m_summaries))
                m_values.append(model->summary(model->columnOfField(s.fieldName), s.kind, m_grid->m_footerAllRows));
            m_dirty = false;
        }
        return m_values;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::WindowText));
        const QHeaderView *header = m_grid->horizontalHeader();
        const GridModel *model = m_grid->gridModel();
        values();
        for (int i = 0; i < m_grid->m_summaries.size(); ++i) {
            const int col = model->columnOfField(m_grid->m_summaries[i].fieldName);
            if (col < 0 || header->isSectionHidden(col))
                continue;
            const QRect cell(header->sectionViewportPosition(col) + 3, 1, header->sectionSize(col) - 6, height() - 2);
            const Field *f = model->field(col);
            const bool number = m_grid->m_summaries[i].kind == SummaryKind::Count
                || m_grid->m_summaries[i].kind == SummaryKind::Sum || m_grid->m_summaries[i].kind == SummaryKind::Avg
                || (f && f->isNumeric());
            p.drawText(cell, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, m_grid->footerText(i));
        }
    }

private:
    TDBGrid *m_grid;
    QVector<Value> m_values;
    bool m_dirty = true;
};

namespace {

// Editors of the grid's cells by column kind; the text goes into the field as the
// user typed it, converted by the field.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn &c = m_grid->gridModel()->columns()[index.column()];
        switch (c.editor) {
        case GridColumn::Editor::Combo: {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(c.items);
            if (c.upperCase)
                QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo->lineEdit(), [le = combo->lineEdit()](const QString &t) {
                    const int pos = le->cursorPosition();
                    le->setText(t.toUpper());
                    le->setCursorPosition(pos);
                });
            return combo;
        }
        case GridColumn::Editor::Date: {
            auto *e = new QDateEdit(parent);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            DigitaSobreDataSelecionada(e);
            return e;
        }
        case GridColumn::Editor::Time: {
            auto *e = new QTimeEdit(parent);
            e->setDisplayFormat(QStringLiteral("HH:mm"));
            return e;
        }
        case GridColumn::Editor::Text:
            break;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *le = qobject_cast<QLineEdit *>(w); le && c.upperCase)
            QObject::connect(le, &QLineEdit::textEdited, le, [le](const QString &t) {
                const int pos = le->cursorPosition();
                le->setText(t.toUpper());
                le->setCursorPosition(pos);
            });
        return w;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const Value v = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setEditText(v.toString());
        else if (auto *t = qobject_cast<QTimeEdit *>(editor))
            t->setTime(v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
        else if (auto *d = qobject_cast<QDateEdit *>(editor))
            d->setDate(v.isNull() ? QDate::currentDate() : v.toDate());
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            le->setText(m_grid->gridModel()->displayText(index.row(), index.column()));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        Guard::run(m_grid, [&] {
            GridModel *model = m_grid->gridModel();
            Field *f = model->field(index.column());
            if (!f)
                return;
            const Value old = index.data(Qt::EditRole);
            if (auto *combo = qobject_cast<QComboBox *>(editor)) {
                setText(index, combo->currentText());
            } else if (auto *t = qobject_cast<QTimeEdit *>(editor)) {
                // A time kept in a date-time value keeps its date.
                if (f->dataType() == FieldType::DateTime)
                    model->setValue(index.row(), index.column(),
                                    QDateTime(old.isNull() ? QDate::currentDate() : old.toDateTime().date(), t->time()));
                else
                    model->setValue(index.row(), index.column(), t->time());
            } else if (auto *d = qobject_cast<QDateEdit *>(editor)) {
                if (f->dataType() == FieldType::DateTime)
                    model->setValue(index.row(), index.column(), QDateTime(d->date(), QTime(0, 0)));
                else
                    model->setValue(index.row(), index.column(), d->date());
            } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
                setText(index, le->text());
            }
        });
    }

private:
    void setText(const QModelIndex &index, const QString &text) const
    {
        Field *f = m_grid->gridModel()->editField(index.row(), index.column());
        if (!f)
            return;
        if (text.isEmpty())
            f->clear();
        else
            f->setAsString(text);
    }
    TDBGrid *m_grid;
};

} // namespace

TDBGrid::TDBGrid(QWidget *parent, const QString &name)
    : QTableView(parent), m_model(new GridModel(this)), m_footer(new GridFooter(this))
{
    setObjectName(name);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);
    // Fixed row height: the view never asks every row for its size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    m_footer->hide();

    Guard::connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { emit titleClicked(column, fieldName(column)); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_model->columnCount() && size > 0 && !m_model->restructuring())
            m_model->column(column).width = size;
        m_footer->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::queryCurrentChanged, this, &TDBGrid::followQuery);
    connect(m_model, &GridModel::contentsChanged, m_footer, &GridFooter::invalidate);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followQuery(query() ? m_model->rowOfSource(query()->currentRow()) : -1);
    });
    auto resync = [this] { followQuery(query() ? m_model->rowOfSource(query()->currentRow()) : -1); };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, resync);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, resync);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::setQuery(Query *query)
{
    m_model->setQuery(query);
}

int TDBGrid::addColumn(const GridColumn &column)
{
    const int c = m_model->addColumn(column);
    applyColumns();
    return c;
}

int TDBGrid::addColumn(const QString &fieldName, const QString &caption, int width)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.width = width;
    return addColumn(c);
}

int TDBGrid::addCheckColumn(const QString &fieldName, const QString &caption, const Value &checked,
                            const Value &unchecked)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.checkBox = true;
    c.checkedValue = checked;
    c.uncheckedValue = unchecked;
    c.width = qMax(fontMetrics().horizontalAdvance(caption) + 12, 24);
    return addColumn(c);
}

void TDBGrid::clearColumns()
{
    m_model->clearColumns();
}

void TDBGrid::applyColumns()
{
    const int charWidth = qMax(1, fontMetrics().averageCharWidth());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &col = m_model->columns()[c];
        setColumnHidden(c, !col.visible);
        int width = col.width;
        if (width <= 0) {
            const Field *f = m_model->field(c);
            int chars = f ? (f->displayWidth > 0 ? f->displayWidth : qBound(8, f->size(), 40)) : 12;
            chars = qMax<int>(chars, m_model->headerData(c, Qt::Horizontal).toString().size());
            width = chars * charWidth + 12;
        }
        horizontalHeader()->resizeSection(c, width);
    }
    m_footer->invalidate();
}

QString TDBGrid::fieldName(int column) const
{
    return column >= 0 && column < m_model->columnCount() ? m_model->columns()[column].fieldName : QString();
}

int TDBGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TDBGrid::setSelectedColumn(int column)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

Field *TDBGrid::selectedField() const
{
    return m_model->field(selectedColumn());
}

void TDBGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    setEditing(editing());
}

void TDBGrid::setEditing(bool on)
{
    m_model->setEditing(on);
    setEditTriggers(on && !isReadOnly() ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                              | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                        : QAbstractItemView::NoEditTriggers);
}

int TDBGrid::addFooterSummary(const FooterSummary &summary)
{
    m_summaries.append(summary);
    summariesChanged();
    return int(m_summaries.size()) - 1;
}

void TDBGrid::clearFooterSummaries()
{
    m_summaries.clear();
    summariesChanged();
}

void TDBGrid::setFooterOverAllRows(bool on)
{
    m_footerAllRows = on;
    m_footer->invalidate();
}

void TDBGrid::summariesChanged()
{
    m_footer->setVisible(!m_summaries.isEmpty());
    m_footer->invalidate();
    updateGeometries();
}

Value TDBGrid::footerValue(int summary) const
{
    return m_footer->values().value(summary);
}

QString TDBGrid::footerText(int summary) const
{
    const FooterSummary &s = m_summaries[summary];
    const Value v = footerValue(summary);
    if (s.getText)
        return s.getText(v);
    FieldType type = FieldType::Float;
    if (s.kind == SummaryKind::Count)
        type = FieldType::Integer;
    else if (s.kind == SummaryKind::Min || s.kind == SummaryKind::Max)
        if (const Field *f = m_model->field(m_model->columnOfField(s.fieldName)))
            type = f->dataType();
    return GridModel::formatValue(v, type, s.format);
}

void TDBGrid::fitColumnWidths()
{
    const QFontMetrics fm = fontMetrics();
    const int first = qMax(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = qMin(m_model->rowCount() - 1, first + viewport()->height() / qMax(1, rowHeight(0)));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c) || m_model->columns()[c].checkBox)
            continue;
        int w = fm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 16;
        for (int r = first; r <= last; ++r)
            w = qMax(w, fm.horizontalAdvance(m_model->displayText(r, c)) + 12);
        horizontalHeader()->resizeSection(c, w);
    }
}

void TDBGrid::followQuery(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || isColumnHidden(col))
        for (col = 0; col < m_model->columnCount() && isColumnHidden(col); ++col) {
        }
    if (col >= m_model->columnCount())
        return;
    const QModelIndex target = m_model->index(row, col);
    if (currentIndex() == target)
        return;
    const bool was = m_following;
    m_following = true;
    setCurrentIndex(target);
    m_following = was;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    Query *q = query();
    if (m_following || m_model->restructuring() || !current.isValid() || !q || !q->active())
        return;
    const int src = m_model->sourceRow(current.row());
    if (src < 0 || src == q->currentRow())
        return;
    Guard::run(this, [&] {
        try {
            q->setCurrentRow(src);
        } catch (...) {
            // The query stayed where it was (a refused post): so does the grid.
            followQuery(m_model->rowOfSource(q->currentRow()));
            throw;
        }
    });
}

void TDBGrid::moveToNextCell()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    for (int c = cur.column() + 1; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c)) {
            setCurrentIndex(m_model->index(cur.row(), c));
            return;
        }
    if (cur.row() + 1 < m_model->rowCount())
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!isColumnHidden(c)) {
                setCurrentIndex(m_model->index(cur.row() + 1, c));
                return;
            }
}

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter in an editor commits and goes on to the next cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache && editing())
        moveToNextCell();
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    Guard::run(this, [&] {
        const QModelIndex cur = currentIndex();
        const bool cellEditing = state() == QAbstractItemView::EditingState;
        if (event->key() == Qt::Key_Space && cur.isValid() && m_model->canToggle(cur.column()) && !cellEditing) {
            m_model->toggleCheck(cur.row(), cur.column());
            event->accept();
            return;
        }
        if (editing() && !isReadOnly() && !cellEditing) {
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
                moveToNextCell();
                event->accept();
                return;
            }
            // Down on the last row appends a row, as the user expects of an editable list.
            if (event->key() == Qt::Key_Down && query() && query()->active()
                && (m_model->rowCount() == 0 || (cur.isValid() && cur.row() == m_model->rowCount() - 1))) {
                query()->append();
                event->accept();
                return;
            }
        }
        const QString text = event->text();
        if (!cellEditing && !text.isEmpty() && text[0].isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            emit keyTyped(text[0]);
        QTableView::keyPressEvent(event);
    });
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    Guard::run(this, [&] {
        QTableView::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || !m_model->canToggle(index.column()) || !query())
            return;
        // Only when the click did move the query to the row (a refused move stops here).
        if (query()->currentRow() == m_model->sourceRow(index.row()))
            m_model->toggleCheck(index.row(), index.column());
    });
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget *now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now)))
        return;
    Guard::run(this, [&] { emit exited(); });
}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const int footer = m_summaries.isEmpty() ? 0 : m_footer->preferredHeight();
    const QMargins m = viewportMargins();
    if (m.bottom() != footer)
        setViewportMargins(m.left(), m.top(), m.right(), footer);
    if (footer) {
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footer);
        m_footer->raise();
    }
}

void TDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateGeometries();
}
