#pragma once
#include "Report.h"

#include <QAbstractScrollArea>
#include <memory>

// Shows one page of a generated report at a zoom, in a scroll area: pages are
// drawn when shown (never all at once), so long reports page quickly.
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportViewer(QWidget *parent = nullptr, const QString &name = {});

    void setDocument(std::shared_ptr<ReportDocument> doc);
    const std::shared_ptr<ReportDocument> &document() const { return m_doc; }

    int pageCount() const { return m_doc ? m_doc->pageCount() : 0; }
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    void setPage(int page);                    // clamped
    void firstPage() { setPage(1); }
    void lastPage() { setPage(pageCount()); }
    void priorPage() { setPage(m_page - 1); }
    void nextPage() { setPage(m_page + 1); }

    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_mode; }
    double scale() const; // effective zoom factor (1.0 = 100 %)

    // Scrolling by steps of the vertical scroll bar.
    void scrollSteps(int steps);
    void scrollHorizontalSteps(int steps);
    bool atTop() const;
    bool atBottom() const;
    void toTop();
    void toBottom();

    QString status() const { return m_status; }

signals:
    void pageChanged(int page);
    void statusChanged(const QString &status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    void setStatus(const QString &s);

    std::shared_ptr<ReportDocument> m_doc;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    QImage m_cache;
    int m_cachePage = -1;
    double m_cacheScale = 0;
    QString m_status;
};
