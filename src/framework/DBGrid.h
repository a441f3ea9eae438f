#pragma once
#include "GridModel.h"

#include <QTableView>

class GridFooter;

// A data grid over a Query: rows are painted from the query's rows (no widget per
// row, fixed row height), the current row follows the query and moves it. Title
// clicks, typed keys (for LocalizaNoGrid), check-box columns toggled by click or
// space, row colours, a grid-level row filter and a footer of summaries.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    struct FooterSummary {
        QString fieldName;
        SummaryKind kind = SummaryKind::Count;
        QString format;                                // e.g. "Total:,0", ",0.00"
        std::function<QString(const Value &)> getText; // text instead of the format
    };

    explicit TDBGrid(QWidget *parent = nullptr, const QString &name = {});
    ~TDBGrid() override;

    GridModel *gridModel() const { return m_model; }
    void setQuery(Query *query);
    Query *query() const { return m_model->query(); }

    // Columns (see GridColumn); hidden columns stay in the model but are not shown.
    int addColumn(const GridColumn &column);
    int addColumn(const QString &fieldName, const QString &caption, int width = 0);
    int addCheckColumn(const QString &fieldName, const QString &caption, const Value &checked = 1,
                       const Value &unchecked = 0);
    void clearColumns();
    int columnCount() const { return m_model->columnCount(); }
    GridColumn &column(int column) { return m_model->column(column); }
    void applyColumns(); // after changing columns through column(): widths, visibility
    QString fieldName(int column) const;
    int columnOfField(const QString &fieldName) const { return m_model->columnOfField(fieldName); }

    // The focused column (the "selected column" of LocalizaNoGrid).
    int selectedColumn() const;
    void setSelectedColumn(int column);
    Field *selectedField() const;

    // Grid-level filter: only matching rows are shown, summed and exported.
    void setRowFilter(GridModel::RowFilter filter) { m_model->setRowFilter(std::move(filter)); }
    void setFilterEquals(const QString &fieldName, const Value &value) { m_model->setFilterEquals(fieldName, value); }
    void clearRowFilter() { m_model->clearRowFilter(); }
    bool isFiltered() const { return m_model->isFiltered(); }

    void setRowColors(GridModel::RowColorFn fn) { m_model->setRowColors(std::move(fn)); }

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->readOnly(); }
    // In-place editing of the cells (off by default); check boxes toggle regardless.
    void setEditing(bool on);
    bool editing() const { return m_model->editing(); }

    // Footer row of summaries, each under the column of its field.
    int addFooterSummary(const FooterSummary &summary);
    void clearFooterSummaries();
    const QVector<FooterSummary> &footerSummaries() const { return m_summaries; }
    // Summaries over every row of the query instead of the filtered ones.
    void setFooterOverAllRows(bool on);
    Value footerValue(int summary) const;
    QString footerText(int summary) const;

    // Widths from the captions and the rows on screen (never from every row).
    void fitColumnWidths();

    void keyboardSearch(const QString &) override {} // typed keys go to keyTyped instead

signals:
    void titleClicked(int column, const QString &fieldName);
    void keyTyped(QChar key);
    void exited(); // the focus left the grid

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void followQuery(int row);
    void moveToNextCell();
    void summariesChanged();

    GridModel *m_model;
    GridFooter *m_footer;
    QVector<FooterSummary> m_summaries;
    bool m_footerAllRows = false;
    bool m_following = false;
    friend class GridFooter;
};
