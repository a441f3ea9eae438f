/*
 * Paints the current page from a cached image, placed by the scroll bars. Changes of document,
 * page, zoom or size only update state and scroll ranges; the rendering waits for paintEvent,
 * which does it when the page or the scale differs from the cached one. The scale is worked out
 * afresh from the viewport at each call, so nothing has to keep it in step with the window.
 */
#include "ReportViewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kMargin = 8; // grey border around the paper
}

ReportViewer::ReportViewer(QWidget *parent, const QString &name) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::NoFocus);
}

void ReportViewer::setDocument(std::shared_ptr<ReportDocument> doc)
{
    m_doc = std::move(doc);
    // The new document may show the same page number at the same scale, so the cached image has to
    // be dropped explicitly.
    m_cachePage = -1;
    // Zero differs from any real page, so setPage(1) announces the page even when page 1 was
    // already showing.
    m_page = 0;
    setPage(1);
    if (!pageCount())
        setStatus(QString());
}

void ReportViewer::setPage(int page)
{
    if (!pageCount())
        return;
    // The check above guarantees an upper bound of at least 1, which clamp needs. Asking for page
    // 0 or one past the end stays on the first or last page.
    page = std::clamp(page, 1, pageCount());
    if (page != m_page) {
        m_page = page;
        updateScrollBars();
        viewport()->update();
        emit pageChanged(m_page);
    }
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

void ReportViewer::setZoom(ZoomMode mode, int percent)
{
    m_mode = mode;
    m_percent = std::max(1, percent);
    updateScrollBars();
    viewport()->update();
}

double ReportViewer::scale() const
{
    if (!m_doc || m_doc->paperSize.isEmpty())
        return m_percent / 100.0;
    const QSizeF paper = m_doc->paperSize;
    // The floor of 50 keeps the scale positive in a tiny viewport. At 816 pixels wide, 800 remain
    // for the paper, so a paper width of 400 gives 2.0.
    const double w = std::max(50, viewport()->width() - 2 * kMargin);
    const double h = std::max(50, viewport()->height() - 2 * kMargin);
    switch (m_mode) {
    case ZoomMode::PageWidth: return w / paper.width();
    case ZoomMode::WholePage: return std::min(w / paper.width(), h / paper.height());
    case ZoomMode::Percent: break;
    }
    return m_percent / 100.0;
}

void ReportViewer::updateScrollBars()
{
    if (!m_doc)
        return;
    const double s = scale();
    const QSize total(int(m_doc->paperSize.width() * s) + 2 * kMargin, int(m_doc->paperSize.height() * s) + 2 * kMargin);
    const QSize view = viewport()->size();
    // A range of 0 to 0 means the page fits; atTop and atBottom are then both true. A total height
    // of 1216 in a view of 816 can scroll by 400.
    horizontalScrollBar()->setRange(0, std::max(0, total.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, total.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void ReportViewer::scrollSteps(int steps)
{
    QScrollBar *v = verticalScrollBar();
    // setValue keeps the result within the range, so steps past either end stop there; negative
    // steps go back.
    v->setValue(v->value() + steps * v->singleStep());
}

void ReportViewer::scrollHorizontalSteps(int steps)
{
    QScrollBar *h = horizontalScrollBar();
    h->setValue(h->value() + steps * h->singleStep());
}

bool ReportViewer::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool ReportViewer::atBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ReportViewer::toTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportViewer::toBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportViewer::setStatus(const QString &s)
{
    if (s == m_status)
        return;
    m_status = s;
    emit statusChanged(s);
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, and in the fitted modes so does the scale.
    updateScrollBars();
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    if (!m_doc || !m_page)
        return;
    const double s = scale();
    if (m_cachePage != m_page || m_cacheScale != s) {
        // Pages count from 1 here, but render takes an index from 0.
        m_cache = m_doc->render(m_page - 1, s);
        m_cachePage = m_page;
        m_cacheScale = s;
    }
    QPainter p(viewport());
    // A narrow page is centred: an image of 600 in a viewport of 1000 starts at 200. A wide one
    // starts at the margin and moves left as the bar advances.
    const int x = std::max(kMargin, (viewport()->width() - m_cache.width()) / 2) - horizontalScrollBar()->value();
    const int y = kMargin - verticalScrollBar()->value();
    p.drawImage(x, y, m_cache);
}
