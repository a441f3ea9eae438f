#include "Report.h"
#include "ReportPdf.h"
#include "ReportShared.h"
#include "ReportTextPieces.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Field.h"
#include "PrivateFiles.h"
#include "Query.h"
#include "TrabalhoLongo.h"

#include <QFile>
#include <QSaveFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <atomic>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

// ---------------------------------------------------------------- context

namespace {

QFont defaultReportFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8);
    // Unhinted metrics are the same on screen, image and PDF, so a layout measured
    // once fits on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    // A spacing of 1/64 pixel turns the ligatures off, so "fi" stays two letters
    // for searching and copying from the PDF.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return f;
}

// 96-dpi reference device for measuring text in report units.
QPaintDevice *measureDevice()
{
    static QImage *img = new QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    return img;
}

std::atomic<int> g_runSerial{0};

// Qt's PDF writer compresses each page through two fresh 10 MB buffers, and the
// preview draws each page into a fresh image of a few MB. glibc hands such
// blocks back to the system when they are freed (a block over the mmap limit,
// or the top of the heap over the trim limit), so every page touched fresh
// memory again: the page faults cost about as much as deflating the page. The
// limits are set once to the highest values glibc's own adjustment reaches
// (32 MB mmap, twice that trim), so those buffers are reused from page to page.
void keepLargeBuffers()
{
#if defined(__GLIBC__)
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

// Page images drawn lately, kept for the next page of the same size: a page at a
// readable zoom is a few MB, and touching fresh memory page by page cost more than
// drawing the page (the preview's first page was most of a short printout). One
// still shown (shared with a viewer) is not taken.
std::vector<QImage> &keptPageImages()
{
    static std::vector<QImage> kept;
    return kept;
}

QImage pageImage(int width, int height)
{
    std::vector<QImage> &kept = keptPageImages();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->width() == width && it->height() == height && it->isDetached()) {
            QImage img = std::move(*it);
            kept.erase(it);
            return img;
        }
    }
    return QImage(width, height, QImage::Format_RGB32);
}

void keepPageImage(const QImage &img)
{
    std::vector<QImage> &kept = keptPageImages();
    if (kept.size() >= 2)
        kept.erase(kept.begin());
    kept.push_back(img);
}

QString styleKey(const ReportStyle &s)
{
    return s.font.key() + QLatin1Char('|') + s.color.name(QColor::HexArgb) + QLatin1Char('|') +
           s.pen.color().name(QColor::HexArgb) + QLatin1Char('|') + QString::number(s.pen.widthF()) +
           QLatin1Char('|') + QString::number(int(s.pen.style())) + QLatin1Char('|') +
           (s.fill.isValid() ? s.fill.name(QColor::HexArgb) : QString()) + QLatin1Char('|') +
           QString::number(s.radius) + QLatin1Char('|') + QString::number(s.image);
}

} // namespace

// What elements need while a report generates: the document (styles, images),
// the page being filled, the time of printing and text measurement.
struct ReportContext {
    explicit ReportContext(ReportDocument &d) : doc(d) {}
    ReportDocument &doc;
    ReportPage *page = nullptr;
    QDateTime printedAt;
    int serial = 0;

    void add(ReportCommand &&c) { page->commands.push_back(std::move(c)); }
};

// One-line texts a document draws, shaped once: a printout repeats the same
// units, quantities, codes and captions on every line, and shaping a text cost
// more than writing its glyphs. A text is shaped for the cache the second time
// it shows (one seen once is drawn as before); the width of a right or centred
// one is kept from the first time.
struct ReportShapeCache {
    struct Entry {
        int seen = 0;
        double advance = -1;   // the line's advance, -1 until measured
        double ascent = 0;
        bool shaped = false;   // runs hold the line's glyphs, the baseline at the ascent below 0
        QList<QGlyphRun> runs;
    };
    // By the device's resolution (the fonts are resolved for it), then by style.
    std::map<double, std::vector<QHash<QString, Entry>>> byDpi;
    qsizetype entries = 0;
    // A bound on the memory of a printout of many thousand pages of distinct texts.
    static constexpr qsizetype kMaxEntries = 200000;

    Entry *entry(double dpi, int style, const QString &text)
    {
        std::vector<QHash<QString, Entry>> &byStyle = byDpi[dpi];
        if (style >= int(byStyle.size()))
            byStyle.resize(style + 1);
        QHash<QString, Entry> &h = byStyle[style];
        auto it = h.find(text);
        if (it != h.end())
            return &*it;
        if (entries >= kMaxEntries)
            return nullptr;
        ++entries;
        return &*h.insert(text, Entry{});
    }
};

// ---------------------------------------------------------------- elements

ReportElement::ReportElement(ReportBand *band, const QString &name, const QRectF &geometry)
    : QObject(band), m_geometry(geometry)
{
    setObjectName(name);
    band->m_elements.append(this);
}

ReportBand *ReportElement::band() const
{
    return static_cast<ReportBand *>(parent());
}

Report *ReportElement::report() const
{
    return band()->report();
}

double ReportElement::measure(ReportContext &)
{
    return height();
}

// Per-element style index and metrics for one run.
struct ReportTextCache {
    int serial = -1;
    QFont font;
    QColor color;
    int style = 0;
    std::optional<QFontMetricsF> metrics;
    // Advance of each Latin-1 character on its own, -1 until first needed; and
    // what kerning may add per character, at most.
    std::array<float, 256> advances;
    double kerningSlack = 0;
    bool simpleSpacing = true;
    ReportTextPieces *pieces = nullptr;
};

namespace {
ReportTextCache &cacheFor(ReportText *t, ReportContext &ctx)
{
    if (!t->cache)
        t->cache = std::make_shared<ReportTextCache>();
    ReportTextCache &c = *t->cache;
    if (c.serial != ctx.serial || !(c.font == t->font) || c.color != t->color) {
        c.serial = ctx.serial;
        c.font = t->font;
        c.color = t->color;
        ReportStyle s;
        s.font = t->font;
        s.color = t->color;
        s.pen = Qt::NoPen;
        c.style = ctx.doc.styleIndex(s);
        c.metrics.emplace(t->font, measureDevice());
        c.advances.fill(-1);
        c.pieces = &ReportTextPieces::of(t->font);
        // Pair kerning moves a glyph by a few hundredths of the em; a tenth is generous.
        c.kerningSlack = c.metrics->height() * 0.1;
        c.simpleSpacing = t->font.letterSpacingType() == QFont::AbsoluteSpacing && t->font.wordSpacing() == 0;
    }
    return c;
}

// The advance of a character on its own with the letter spacing (measured once
// per run), or -1 for controls and other scripts, which only shaping measures.
double charAdvance(QChar ch, ReportTextCache &c)
{
    const char16_t u = ch.unicode();
    if (!c.simpleSpacing || u < 0x20 || u >= 0x100)
        return -1;
    float &a = c.advances[u];
    if (a < 0)
        a = float(c.metrics->horizontalAdvance(ch));
    return a + c.font.letterSpacing();
}

// The sum of the advances of the characters of `text` taken one by one, or -1
// when that cannot be told. Kerning moves each character by less than the
// slack, so the shaped width lies within the sum plus or minus that much.
double advanceSum(const QString &text, ReportTextCache &c)
{
    double w = 0;
    for (const QChar ch : text) {
        const double a = charAdvance(ch, c);
        if (a < 0)
            return -1;
        w += a;
    }
    return w;
}

// A text the painter can draw from its baseline as the rectangle's layout would:
// one line at the top, left, right or centred; Latin-1 without controls (which
// the report's fonts carry), so the line's ascent is the font's. Blanks at the
// ends of a right or centred text change where the layout puts it, so those
// go through the layout.
bool oneLineAtTop(int flags, const QString &text)
{
    const int rest = flags & ~int(Qt::TextDontClip | Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
    const int h = flags & Qt::AlignHorizontal_Mask;
    if (rest != 0 || (flags & Qt::AlignVertical_Mask) != Qt::AlignTop || text.isEmpty() ||
        (h != Qt::AlignLeft && h != Qt::AlignRight && h != Qt::AlignHCenter))
        return false;
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x100 || ch.unicode() == 0xAD)
            return false;
    return h == Qt::AlignLeft || (!text.front().isSpace() && !text.back().isSpace());
}

// How many characters of `text` fit in `width` by the advances of its characters
// taken one by one; -1 when that cannot be told.
int estimatedFit(const QString &text, double width, ReportTextCache &c)
{
    double w = 0;
    int n = 0;
    for (const QChar ch : text) {
        const double a = charAdvance(ch, c);
        if (a < 0)
            return -1;
        w += a;
        if (w > width)
            break;
        ++n;
    }
    return n;
}

// The longest beginning of `text` that fits in `width` on one line.
QString cutToWidth(const QString &text, double width, ReportTextCache &c)
{
    const QFontMetricsF &fm = *c.metrics;
    if (text.isEmpty())
        return text;
    // Shaping every cell of a dense page only to learn that it fits, or that a
    // long one does not, was most of the cost of laying the page out.
    const double soma = advanceSum(text, c), folga = c.kerningSlack * double(text.size());
    if (soma >= 0 && soma + folga <= width)
        return text;
    // Ligatures are off when letters are spaced, so each character is a glyph of its
    // own and the width is the sum of the pieces.
    if (soma >= 0 && c.font.letterSpacing() != 0) {
        const int n = c.pieces->fit(text, width);
        if (n >= 0)
            return n == text.size() ? text : text.left(n);
    }
    const bool passa = soma >= 0 && soma - folga > width;
    if (!passa && fm.horizontalAdvance(text) <= width)
        return text;
    const auto fits = [&](int n) { return fm.horizontalAdvance(text.left(n)) <= width; };
    // The whole text does not fit. Widths grow with the length, so the edge is
    // found from the estimate in a step or two, where a search halving the text
    // shaped a long cell seven or eight times.
    int n = std::min(estimatedFit(text, width, c), int(text.size()) - 1);
    if (n >= 0) {
        if (fits(n)) {
            while (n + 1 < text.size() && fits(n + 1))
                ++n;
        } else {
            while (n > 0 && !fits(n))
                --n;
        }
        return text.left(n);
    }
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}
} // namespace

QPaintDevice *reportMeasureDevice()
{
    return measureDevice();
}

bool reportOneLineAtTop(int flags, const QString &text)
{
    return oneLineAtTop(flags, text);
}

QString reportCommandText(const ReportCommand &c, int pageNumber, int pageCountShown)
{
    switch (c.kind) {
    case ReportCommand::Kind::PageNumber:
        return c.text + QString::number(pageNumber);
    case ReportCommand::Kind::PageCount:
        return c.text + QString::number(pageCountShown);
    case ReportCommand::Kind::PageNofM: {
        const QStringList parts = c.text.split(QChar(0x1f));
        return parts.value(0) + parts.value(1).arg(pageNumber).arg(pageCountShown);
    }
    default:
        return c.text;
    }
}

QTextLine reportLayOutOneLine(QTextLayout &layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

QString reportPdfCreator()
{
    return QStringLiteral("QUENTARO Software");
}

double ReportText::measure(ReportContext &ctx)
{
    if (!stretch)
        return height();
    ReportTextCache &c = cacheFor(this, ctx);
    const QString t = text(ctx);
    if (t.isEmpty())
        return height();
    const QRectF r = c.metrics->boundingRect(QRectF(0, 0, width(), 1e6), int(alignment) | Qt::TextWordWrap, t);
    return std::max(height(), std::ceil(r.height()));
}

void ReportText::emitTo(ReportContext &ctx, const QRectF &rect)
{
    if (!transparent || frame.style() != Qt::NoPen) {
        ReportStyle s;
        s.pen = frame;
        s.fill = transparent ? QColor() : background;
        ReportCommand box{ReportCommand::Kind::Rect, s.fill.isValid(), 0, ctx.doc.styleIndex(s), rect, {}};
        ctx.add(std::move(box));
    }
    QString t = text(ctx);
    if (t.isEmpty())
        return;
    ReportTextCache &c = cacheFor(this, ctx);
    int flags = int(alignment);
    if (stretch || wordWrap)
        flags |= Qt::TextWordWrap;
    else if (!t.contains(QLatin1Char('\n')))
        t = cutToWidth(t, rect.width() + 0.5, c);
    ctx.add(ReportCommand{ReportCommand::Kind::Text, false, flags, c.style, rect, std::move(t)});
}

ReportLabel::ReportLabel(ReportBand *band, const QString &name, const QRectF &geometry, const QString &caption)
    : ReportText(band, name, geometry), caption(caption)
{
    font = defaultReportFont();
}

double ReportLabel::measure(ReportContext &ctx)
{
    if (autoSize) {
        ReportTextCache &c = cacheFor(this, ctx);
        setWidth(std::ceil(c.metrics->horizontalAdvance(caption)) + 1);
    }
    return ReportText::measure(ctx);
}

void ReportLabel::emitTo(ReportContext &ctx, const QRectF &rect)
{
    ReportText::emitTo(ctx, autoSize ? QRectF(rect.topLeft(), QSizeF(width(), rect.height())) : rect);
}

ReportMemo::ReportMemo(ReportBand *band, const QString &name, const QRectF &geometry) : ReportText(band, name, geometry)
{
    font = defaultReportFont();
    stretch = true;
    wordWrap = true;
}

ReportField::ReportField(ReportBand *band, const QString &name, const QRectF &geometry, const QString &fieldName)
    : ReportText(band, name, geometry), fieldName(fieldName)
{
    font = defaultReportFont();
}

Field *ReportField::field() const
{
    Query *q = dataSet ? dataSet : report()->dataSet;
    if (!q || !q->active())
        return nullptr;
    // The index found last time, while the query still has that field there
    // (a query reopened between rows keeps its columns).
    if (m_fieldIndex >= 0 && m_requested == fieldName && m_fieldIndex < q->fieldCount() &&
        q->field(m_fieldIndex).fieldName() == m_foundName)
        return &q->field(m_fieldIndex);
    Field *f = q->findField(fieldName);
    m_fieldIndex = f ? f->index() : -1;
    m_foundName = f ? f->fieldName() : QString();
    m_requested = fieldName;
    return f;
}

QString ReportField::text(ReportContext &) const
{
    Field *f = field();
    if (!f)
        return {};
    if (getText)
        return getText(*f);
    if (!displayFormat.isEmpty())
        return Field::formatValue(f->value(), f->dataType(), displayFormat);
    return f->displayText();
}

ReportSysData::ReportSysData(ReportBand *band, const QString &name, const QRectF &geometry, Kind kind)
    : ReportText(band, name, geometry), kind(kind)
{
    font = defaultReportFont();
}

QString ReportSysData::text(ReportContext &ctx) const
{
    switch (kind) {
    case Kind::Date:
        return prefix + ctx.printedAt.toString(dateFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : dateFormat);
    case Kind::Time:
        return prefix + ctx.printedAt.toString(dateFormat.isEmpty() ? QStringLiteral("HH:mm:ss") : dateFormat);
    case Kind::DateTime:
        return prefix + ctx.printedAt.toString(dateFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : dateFormat);
    default:
        return prefix; // the numbers are known when the page is drawn
    }
}

void ReportSysData::emitTo(ReportContext &ctx, const QRectF &rect)
{
    if (kind == Kind::Date || kind == Kind::Time || kind == Kind::DateTime) {
        ReportText::emitTo(ctx, rect);
        return;
    }
    ReportTextCache &c = cacheFor(this, ctx);
    ReportCommand cmd{ReportCommand::Kind::PageNumber, false, int(alignment), c.style, rect, prefix};
    if (kind == Kind::PageCount)
        cmd.kind = ReportCommand::Kind::PageCount;
    else if (kind == Kind::PageNofM) {
        cmd.kind = ReportCommand::Kind::PageNofM;
        cmd.text = prefix + QChar(0x1f) + nOfMFormat;
    }
    ctx.add(std::move(cmd));
}

ReportLine::ReportLine(ReportBand *band, const QString &name, const QRectF &geometry, double penWidth)
    : ReportElement(band, name, geometry), pen(QBrush(Qt::black), penWidth)
{
}

void ReportLine::emitTo(ReportContext &ctx, const QRectF &rect)
{
    ReportStyle s;
    s.pen = pen;
    const bool horizontal = rect.width() >= rect.height();
    const QRectF line = horizontal ? QRectF(rect.topLeft(), QPointF(rect.right(), rect.top()))
                                   : QRectF(rect.topLeft(), QPointF(rect.left(), rect.bottom()));
    ctx.add(ReportCommand{ReportCommand::Kind::Line, false, 0, ctx.doc.styleIndex(s), line, {}});
}

ReportBox::ReportBox(ReportBand *band, const QString &name, const QRectF &geometry, double penWidth)
    : ReportElement(band, name, geometry), pen(QBrush(Qt::black), penWidth)
{
}

void ReportBox::emitTo(ReportContext &ctx, const QRectF &rect)
{
    ReportStyle s;
    s.pen = pen;
    s.fill = fill;
    s.radius = radius;
    ctx.add(ReportCommand{ReportCommand::Kind::Rect, fill.isValid(), 0, ctx.doc.styleIndex(s), rect, {}});
}

ReportImage::ReportImage(ReportBand *band, const QString &name, const QRectF &geometry)
    : ReportElement(band, name, geometry)
{
}

void ReportImage::emitTo(ReportContext &ctx, const QRectF &rect)
{
    QImage img = image;
    if (!fieldName.isEmpty()) {
        Query *q = dataSet ? dataSet : report()->dataSet;
        Field *f = q && q->active() ? q->findField(fieldName) : nullptr;
        img = f && !f->isNull() ? QImage::fromData(f->value().toByteArray()) : QImage();
    }
    if (img.isNull() || rect.isEmpty())
        return;
    QRectF target = rect;
    if (keepAspect) {
        QSizeF s = QSizeF(img.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(rect.left() + (rect.width() - s.width()) / 2, rect.top() + (rect.height() - s.height()) / 2), s);
    }
    ReportStyle st;
    st.pen = Qt::NoPen;
    st.image = ctx.doc.imageIndex(img);
    ctx.add(ReportCommand{ReportCommand::Kind::Image, false, 0, ctx.doc.styleIndex(st), target, {}});
}

ReportCheckBox::ReportCheckBox(ReportBand *band, const QString &name, const QRectF &geometry)
    : ReportElement(band, name, geometry), pen(QBrush(Qt::black), 1)
{
}

bool ReportCheckBox::isChecked(ReportContext &) const
{
    if (fieldName.isEmpty())
        return checked;
    Query *q = dataSet ? dataSet : report()->dataSet;
    Field *f = q && q->active() ? q->findField(fieldName) : nullptr;
    if (!f || f->isNull())
        return false;
    const Value v = f->value();
    if (v == checkedValue)
        return true;
    bool a = false, b = false;
    const double x = v.toDouble(&a), y = checkedValue.toDouble(&b);
    return a && b ? x == y : v.toString() == checkedValue.toString();
}

void ReportCheckBox::emitTo(ReportContext &ctx, const QRectF &rect)
{
    const double side = std::min(rect.width(), rect.height());
    ReportStyle s;
    s.pen = pen;
    ctx.add(ReportCommand{ReportCommand::Kind::Check, isChecked(ctx), 0, ctx.doc.styleIndex(s),
                          QRectF(rect.topLeft(), QSizeF(side, side)), {}});
}

// ---------------------------------------------------------------- bands

ReportBand::ReportBand(Report *report, Kind kind, const QString &name, double height)
    : QObject(report), height(height), m_kind(kind)
{
    setObjectName(name);
}

Report *ReportBand::report() const
{
    return static_cast<Report *>(parent());
}

void ReportBand::removeElement(ReportElement *e)
{
    m_elements.removeOne(e);
    delete e;
}

double ReportBand::rightmostEdge() const
{
    double r = 0;
    for (const ReportElement *e : m_elements)
        if (e->visible)
            r = std::max(r, e->right());
    return r;
}

ReportSubReport::ReportSubReport(Report *report, Kind kind, const QString &name)
    : ReportBand(report, kind, name, 0), m_child(new Report(this, name + QStringLiteral("_Relatorio")))
{
}

ReportGroup::ReportGroup(Report *report, const QString &name, const QStringList &keyFields)
    : QObject(report), keyFields(keyFields)
{
    setObjectName(name);
}

// ---------------------------------------------------------------- report

Report::Report(QObject *parent, const QString &name) : QObject(parent)
{
    setObjectName(name);
}

Report::~Report() = default;

double Report::pageWidth() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    const double w = orientation == QPageLayout::Portrait ? s.width() : s.height();
    return mm(w - marginsMm.left() - marginsMm.right());
}

double Report::pageHeight() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    const double h = orientation == QPageLayout::Portrait ? s.height() : s.width();
    return mm(h - marginsMm.top() - marginsMm.bottom());
}

ReportBand *Report::addBand(ReportBand::Kind kind, const QString &name, double height, ReportGroup *group)
{
    auto *b = new ReportBand(this, kind, name, height);
    switch (kind) {
    case ReportBand::Kind::Title: titleBands << b; break;
    case ReportBand::Kind::PageHeader: pageHeader = b; break;
    case ReportBand::Kind::ColumnHeader: columnHeaderBands << b; break;
    case ReportBand::Kind::GroupHeader: group->headers << b; break;
    case ReportBand::Kind::Detail: detailBands << b; break;
    case ReportBand::Kind::GroupFooter: group->footers << b; break;
    case ReportBand::Kind::Summary: summaryBands << b; break;
    case ReportBand::Kind::PageFooter: pageFooter = b; break;
    }
    return b;
}

ReportSubReport *Report::addSubReport(ReportBand::Kind kind, const QString &name, ReportGroup *group)
{
    auto *b = new ReportSubReport(this, kind, name);
    switch (kind) {
    case ReportBand::Kind::Title: titleBands << b; break;
    case ReportBand::Kind::GroupHeader: group->headers << b; break;
    case ReportBand::Kind::GroupFooter: group->footers << b; break;
    case ReportBand::Kind::Summary: summaryBands << b; break;
    case ReportBand::Kind::ColumnHeader: columnHeaderBands << b; break;
    default: detailBands << b; break;
    }
    return b;
}

ReportGroup *Report::addGroup(const QString &name, const QStringList &keyFields)
{
    auto *g = new ReportGroup(this, name, keyFields);
    groups << g;
    return g;
}

ReportBand *Report::band(ReportBand::Kind kind) const
{
    switch (kind) {
    case ReportBand::Kind::PageHeader: return pageHeader;
    case ReportBand::Kind::PageFooter: return pageFooter;
    case ReportBand::Kind::Title: return titleBands.value(0);
    case ReportBand::Kind::ColumnHeader: return columnHeaderBands.value(0);
    case ReportBand::Kind::Detail: return detailBands.value(0);
    case ReportBand::Kind::Summary: return summaryBands.value(0);
    case ReportBand::Kind::GroupHeader:
        for (ReportGroup *g : groups)
            if (!g->headers.isEmpty())
                return g->headers.first();
        return nullptr;
    case ReportBand::Kind::GroupFooter:
        for (ReportGroup *g : groups)
            if (!g->footers.isEmpty())
                return g->footers.first();
        return nullptr;
    }
    return nullptr;
}

bool Report::usesPageCount() const
{
    for (const ReportSysData *s : findChildren<ReportSysData *>())
        if (s->usesPageCount())
            return true;
    return false;
}

const Report *Report::root() const
{
    const Report *r = this;
    while (auto *b = qobject_cast<ReportSubReport *>(r->parent()))
        r = b->report();
    return r;
}

// ---------------------------------------------------------------- generator

// Lays the bands out page by page and hands each finished page to a sink.
class ReportGenerator {
public:
    ReportGenerator(Report &root, ReportDocument &doc, std::function<void(ReportPage &&)> sink)
        : m_root(root), m_doc(doc), m_sink(std::move(sink)), m_ctx(doc)
    {
        m_ctx.serial = ++g_runSerial;
        m_ctx.printedAt = QDateTime::currentDateTime();
        m_left = Report::mm(root.marginsMm.left());
        m_bodyTop = Report::mm(root.marginsMm.top());
    }

    void run()
    {
        if (m_root.beforePrint)
            m_root.beforePrint(m_root);
        startPage();
        runReport(m_root);
        finishPage();
    }

private:
    struct Placed {
        ReportElement *element;
        QRectF rect;
    };

    void startPage()
    {
        m_page = ReportPage{};
        m_page.number = ++m_pageNo;
        m_ctx.page = &m_page;
        m_y = m_bodyTop;
        m_content = false;
        const double footer = m_root.pageFooter && m_root.pageFooter->visible ? m_root.pageFooter->height : 0;
        m_bodyBottom = m_bodyTop + m_root.pageHeight() - footer;
        if (m_root.pageHeader)
            printBand(*m_root.pageHeader, false);
        for (Report *r : m_active)
            for (ReportBand *b : std::as_const(r->columnHeaderBands))
                printBand(*b, false);
    }

    void finishPage()
    {
        if (ReportBand *f = m_root.pageFooter) {
            if (f->beforePrint)
                f->beforePrint(*f);
            if (f->visible) {
                std::vector<Placed> placed;
                layout(*f, placed);
                emitPlaced(placed, m_bodyTop + m_root.pageHeight() - f->height);
            }
        }
        m_sink(std::move(m_page));
        m_ctx.page = nullptr;
        // Long work (a printout of hundreds of orders) shows its pages and can be stopped here.
        TrabalhoLongo::passo(m_pageNo, 0, QStringLiteral("páginas geradas"));
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Measures the band for the current row; returns its height.
    double layout(ReportBand &b, std::vector<Placed> &placed)
    {
        placed.clear();
        struct Growth {
            double bottom, growth;
        };
        std::vector<Growth> growths;
        double maxGrowth = 0;
        for (ReportElement *e : b.elements()) {
            if (!e->visible)
                continue;
            const double h = e->measure(m_ctx);
            placed.push_back({e, QRectF(e->left(), e->top(), e->width(), h)});
            if (h > e->height()) {
                growths.push_back({e->top() + e->height(), h - e->height()});
                maxGrowth = std::max(maxGrowth, h - e->height());
            }
        }
        double height = b.height;
        if (!growths.empty()) {
            // Elements below a growing one move down with it.
            for (Placed &p : placed) {
                double shift = 0;
                for (const Growth &g : growths)
                    if (p.element->top() >= g.bottom - 0.01)
                        shift = std::max(shift, g.growth);
                p.rect.translate(0, shift);
                height = std::max(height, p.rect.bottom() + (b.height - std::min(b.height, p.element->top() + p.element->height())));
            }
            height = std::max(height, b.height + maxGrowth);
            for (Placed &p : placed)
                if (p.element->stretchWithBand)
                    p.rect.setBottom(height - (b.height - p.element->top() - p.element->height()));
        }
        return height;
    }

    void emitPlaced(const std::vector<Placed> &placed, double y)
    {
        for (const Placed &p : placed)
            p.element->emitTo(m_ctx, p.rect.translated(m_left, y));
    }

    // body: a band of the report's flow (breaks pages, counts as content).
    void printBand(ReportBand &b, bool body = true)
    {
        if (!b.visible)
            return;
        if (b.beforePrint)
            b.beforePrint(b);
        if (!b.visible)
            return;
        Report *child = b.subReport();
        if (!b.elements().isEmpty() || b.height > 0) {
            std::vector<Placed> placed;
            const double h = layout(b, placed);
            if (body && m_content && m_y + h > m_bodyBottom + 0.01)
                newPage();
            emitPlaced(placed, m_y);
            m_y += h;
            if (body)
                m_content = true;
        }
        if (child)
            runReport(*child);
    }

    void printBands(const QList<ReportBand *> &bands)
    {
        for (ReportBand *b : bands)
            printBand(*b);
    }

    // The key fields' column indexes of each group of `r` in its dataset.
    static std::vector<std::vector<int>> keyColumns(Report &r, Query *ds)
    {
        std::vector<std::vector<int>> cols;
        for (ReportGroup *g : std::as_const(r.groups)) {
            std::vector<int> c;
            for (const QString &f : std::as_const(g->keyFields))
                if (Field *fld = ds ? ds->findField(f) : nullptr)
                    c.push_back(fld->index());
            cols.push_back(std::move(c));
        }
        return cols;
    }

    static bool sameKey(Query *ds, const std::vector<int> &cols, int a, int b)
    {
        for (int c : cols) {
            const bool na = ds->cellIsNull(a, c), nb = ds->cellIsNull(b, c);
            if (na != nb || (!na && ds->cell(a, c) != ds->cell(b, c)))
                return false;
        }
        return true;
    }

    // The first group level whose key differs between rows a and b (groups.size() when none).
    static int changedLevel(Query *ds, const std::vector<std::vector<int>> &cols, int a, int b)
    {
        for (size_t g = 0; g < cols.size(); ++g)
            if (!sameKey(ds, cols[g], a, b))
                return int(g);
        return int(cols.size());
    }

    double fixedHeight(const QList<ReportBand *> &bands) const
    {
        double h = 0;
        for (ReportBand *b : bands)
            if (b->visible)
                h += b->height;
        return h;
    }

    // first: the report's first row (a group starting there needs no new page).
    void printGroupHeaders(Report &r, int fromLevel, bool first = false)
    {
        for (int g = fromLevel; g < r.groups.size(); ++g) {
            ReportGroup *grp = r.groups[g];
            if (grp->newPage && m_content && !first)
                newPage();
            else if (grp->keepTogether && m_content &&
                     m_y + fixedHeight(grp->headers) + fixedHeight(r.detailBands) > m_bodyBottom)
                newPage();
            printBands(grp->headers);
        }
    }

    void printGroupFooters(Report &r, int downToLevel)
    {
        for (int g = int(r.groups.size()) - 1; g >= downToLevel; --g)
            printBands(r.groups[g]->footers);
    }

    void runReport(Report &r)
    {
        if (&r != &m_root && r.beforePrint)
            r.beforePrint(r);
        Query *ds = r.dataSet && r.dataSet->active() ? r.dataSet : nullptr;
        // Read the rows in place; the controls bound to the dataset see nothing
        // and it is back on its row afterwards, also on failure.
        struct Position {
            Query *ds;
            int row;
            explicit Position(Query *q) : ds(q), row(q ? q->currentRow() : -1)
            {
                if (ds)
                    ds->disableControls();
            }
            ~Position()
            {
                if (!ds)
                    return;
                try {
                    if (row >= 0)
                        ds->setCurrentRow(row);
                } catch (...) {
                }
                ds->enableControls();
            }
        } position(ds);

        printBands(r.titleBands);
        m_active.push_back(&r);
        for (ReportBand *b : std::as_const(r.columnHeaderBands))
            printBand(*b, false);

        if (!ds) {
            if (!r.dataSet) {
                printGroupHeaders(r, 0, true);
                printBands(r.detailBands);
                printGroupFooters(r, 0);
            }
        } else {
            const int n = ds->recordCount();
            const auto cols = keyColumns(r, ds);
            for (int i = 0; i < n; ++i) {
                if (i == 0)
                    ds->first();
                else
                    ds->setCurrentRow(i);
                printGroupHeaders(r, i == 0 ? 0 : changedLevel(ds, cols, i - 1, i), i == 0);
                printBands(r.detailBands);
                printGroupFooters(r, i == n - 1 ? 0 : changedLevel(ds, cols, i, i + 1));
            }
        }
        printBands(r.summaryBands);
        m_active.pop_back();
    }

    Report &m_root;
    ReportDocument &m_doc;
    std::function<void(ReportPage &&)> m_sink;
    ReportContext m_ctx;
    ReportPage m_page;
    int m_pageNo = 0;
    double m_left = 0, m_bodyTop = 0, m_bodyBottom = 0, m_y = 0;
    bool m_content = false;
    std::vector<Report *> m_active;
};

namespace {
void setupDocument(ReportDocument &doc, const Report &r)
{
    doc.pageSize = r.pageSize;
    doc.orientation = r.orientation;
    const QSizeF s = r.pageSize.size(QPageSize::Millimeter);
    const QSizeF o = r.orientation == QPageLayout::Portrait ? s : s.transposed();
    doc.paperSize = QSizeF(Report::mm(o.width()), Report::mm(o.height()));
}

void setupDevice(QPagedPaintDevice &device, const ReportDocument &doc)
{
    if (auto *p = dynamic_cast<QPrinter *>(&device))
        p->setFullPage(true);
    device.setPageLayout(QPageLayout(doc.pageSize, doc.orientation, QMarginsF(0, 0, 0, 0)));
}

// Maps report units to the device; returns the device's resolution.
double mapToDevice(QPainter &painter, QPagedPaintDevice &device)
{
    const double dpi = device.logicalDpiY();
    painter.scale(device.logicalDpiX() / 96.0, dpi / 96.0);
    return dpi;
}
} // namespace

std::shared_ptr<ReportDocument> Report::generate()
{
    auto doc = std::make_shared<ReportDocument>();
    setupDocument(*doc, *this);
    ReportGenerator g(*this, *doc, [&](ReportPage &&p) { doc->pages.push_back(std::move(p)); });
    g.run();
    return doc;
}

int Report::pageCount()
{
    ReportDocument doc;
    setupDocument(doc, *this);
    int n = 0;
    ReportGenerator g(*this, doc, [&](ReportPage &&) { ++n; });
    g.run();
    return n;
}

namespace {
// A printer set to write a PDF file (the print dialog's "print to file", or a
// printer set up so) gets the report engine's own PDF: the file named, or empty.
QString pdfFileOf(QPagedPaintDevice &device)
{
    auto *printer = dynamic_cast<QPrinter *>(&device);
    return printer && printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
}
} // namespace

void Report::print(QPagedPaintDevice &device)
{
    if (const QString pdf = pdfFileOf(device); !pdf.isEmpty()) {
        exportPdf(pdf);
        return;
    }
    const int count = usesPageCount() ? pageCount() : 0;
    ReportDocument doc;
    setupDocument(doc, *this);
    setupDevice(device, doc);
    keepLargeBuffers();
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const double dpi = mapToDevice(painter, device);
    bool first = true;
    ReportGenerator g(*this, doc, [&](ReportPage &&p) {
        if (!first)
            device.newPage();
        first = false;
        doc.paintPage(painter, p, dpi, count ? count : p.number);
    });
    try {
        g.run();
    } catch (...) {
        // A stopped printout sends no half job to the printer.
        if (auto *printer = dynamic_cast<QPrinter *>(&device))
            printer->abort();
        throw;
    }
    painter.end();
}

void Report::exportPdf(const QString &path)
{
    // The PDF replaces the file only once complete: a failed or stopped export leaves
    // the earlier file (or none) in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") +
                        motivoGravacao(file, path));
    const int count = usesPageCount() ? pageCount() : 0;
    ReportDocument doc;
    setupDocument(doc, *this);
    ReportPdfWriter pdf(file);
    ReportGenerator g(*this, doc, [&](ReportPage &&p) { pdf.addPage(doc, p, count ? count : p.number); });
    g.run();
    pdf.finish(title, reportPdfCreator());
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") +
                        motivoGravacao(file, path));
}

void Report::printToPrinter()
{
    print(Impressora());
}

bool Report::printWithDialog(QWidget *parent)
{
    auto doc = generate();
    return doc->printWithDialog(parent);
}

QPrinter &Impressora()
{
    // Lives as long as the process, as the application's printer does.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

// ---------------------------------------------------------------- document

int ReportDocument::styleIndex(const ReportStyle &style)
{
    const QString key = styleKey(style);
    auto it = m_styleIndex.constFind(key);
    if (it != m_styleIndex.constEnd())
        return *it;
    styles.push_back(style);
    const int i = int(styles.size()) - 1;
    m_styleIndex.insert(key, i);
    return i;
}

int ReportDocument::imageIndex(const QImage &image)
{
    auto it = m_imageIndex.constFind(image.cacheKey());
    if (it != m_imageIndex.constEnd())
        return *it;
    images.push_back(image);
    const int i = int(images.size()) - 1;
    m_imageIndex.insert(image.cacheKey(), i);
    return i;
}

QStringList ReportDocument::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const ReportCommand &c : pages[page].commands) {
        if (c.kind == ReportCommand::Kind::Text || c.kind == ReportCommand::Kind::PageNumber ||
            c.kind == ReportCommand::Kind::PageCount || c.kind == ReportCommand::Kind::PageNofM)
            out << reportCommandText(c, pages[page].number, pageCount());
    }
    return out;
}

namespace {
// The glyphs of one line of `text` as the layout of a rectangle on `device`
// places them (`font` sized for the device as the painter's is).
void shapeLine(ReportShapeCache::Entry &e, const QFont &font, QPaintDevice *device, const QString &text)
{
    QTextLayout layout(text, font, device);
    const QTextLine line = reportLayOutOneLine(layout);
    e.runs = layout.glyphRuns();
    e.advance = line.horizontalAdvance();
    e.ascent = line.ascent();
    e.shaped = true;
}

// Draws a kept line with its baseline starting at `origin`, each glyph where
// drawText(origin, text) puts it: the painter puts the origin on the 1/64-pixel
// grid (cut toward zero) and adds the advances to it, where a run drawn at the
// origin would have each glyph's position cut on its own, a 1/64 pixel apart
// now and then.
void drawShaped(QPainter &painter, const ReportShapeCache::Entry &e, const QPointF &origin)
{
    const auto onGrid = [](double v) { return double(int(v * 64)) / 64; };
    const double x0 = onGrid(origin.x()), y0 = onGrid(origin.y());
    for (QGlyphRun run : e.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p = QPointF(x0 + p.x(), y0 + (p.y() - e.ascent));
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}
} // namespace

void ReportDocument::paintPage(QPainter &painter, const ReportPage &page, double deviceDpi, int pageCountShown) const
{
    if (!m_shapes)
        m_shapes = std::make_shared<ReportShapeCache>();
    // Fonts are sized for the device's resolution; the painter already scales
    // report units, so they are given in 96-dpi points.
    const double fontScale = 96.0 / deviceDpi;
    QHash<int, QFont> fonts;
    auto fontOf = [&](int style) -> const QFont & {
        auto it = fonts.find(style);
        if (it == fonts.end()) {
            QFont f = styles[style].font;
            if (fontScale != 1.0)
                f.setPointSizeF(f.pointSizeF() * fontScale);
            it = fonts.insert(style, f);
        }
        return *it;
    };
    QHash<int, QFontMetricsF> metrics;
    auto metricsOf = [&](int style) -> const QFontMetricsF & {
        auto it = metrics.find(style);
        if (it == metrics.end())
            it = metrics.insert(style, QFontMetricsF(fontOf(style), painter.device()));
        return *it;
    };
    // Qt's PDF writer puts a line's glyphs where the painter puts them from the
    // baseline, whatever the alignment, and the same glyphs drawn from a kept run;
    // a raster image scaled up places them apart by a fraction of a pixel.
    const bool pdf = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    int current = -1;
    for (const ReportCommand &c : page.commands) {
        const ReportStyle &s = styles[c.style];
        switch (c.kind) {
        case ReportCommand::Kind::Text:
        case ReportCommand::Kind::PageNumber:
        case ReportCommand::Kind::PageCount:
        case ReportCommand::Kind::PageNofM: {
            if (current != c.style) {
                painter.setFont(fontOf(c.style));
                painter.setPen(s.color);
                current = c.style;
            }
            const QString t = reportCommandText(c, page.number, pageCountShown);
            const int h = c.flags & Qt::AlignHorizontal_Mask;
            if (c.kind == ReportCommand::Kind::Text && oneLineAtTop(c.flags, t) && (pdf || h == Qt::AlignLeft)) {
                // Drawn from its baseline, one ascent below the top, where the laid-out
                // line would stand (moved left by its advance when right-aligned, half
                // of it when centred): the same glyphs at the same places, without the
                // line layout, which cost as much as the shaping on a page of short cells.
                const QFont &f = fontOf(c.style);
                ReportShapeCache::Entry *e = !pdf || f.underline() || f.overline() || f.strikeOut()
                                                 ? nullptr
                                                 : m_shapes->entry(deviceDpi, c.style, t);
                if (e && ++e->seen == 2)
                    shapeLine(*e, f, painter.device(), t);
                double x = c.rect.left();
                if (h != Qt::AlignLeft) {
                    double advance = e ? e->advance : -1;
                    if (advance < 0) {
                        advance = metricsOf(c.style).horizontalAdvance(t);
                        if (e)
                            e->advance = advance;
                    }
                    x = c.rect.x() + (h == Qt::AlignRight ? c.rect.width() - advance : (c.rect.width() - advance) / 2);
                }
                const QPointF origin(x, c.rect.top() + metricsOf(c.style).ascent());
                if (e && e->shaped)
                    drawShaped(painter, *e, origin);
                else
                    painter.drawText(origin, t);
            } else {
                painter.drawText(c.rect, c.flags | Qt::TextDontClip, t);
            }
            break;
        }
        case ReportCommand::Kind::Line:
            painter.setPen(s.pen);
            painter.drawLine(c.rect.topLeft(), c.rect.bottomRight());
            current = -1;
            break;
        case ReportCommand::Kind::Rect:
            painter.setPen(s.pen);
            painter.setBrush(c.flag ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            if (s.radius > 0)
                painter.drawRoundedRect(c.rect, s.radius, s.radius);
            else
                painter.drawRect(c.rect);
            painter.setBrush(Qt::NoBrush);
            current = -1;
            break;
        case ReportCommand::Kind::Image:
            if (s.image >= 0)
                painter.drawImage(c.rect, images[s.image]);
            break;
        case ReportCommand::Kind::Check:
            painter.setPen(s.pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(c.rect);
            if (c.flag) {
                const QRectF in = c.rect.adjusted(c.rect.width() * 0.2, c.rect.height() * 0.2, -c.rect.width() * 0.2,
                                                  -c.rect.height() * 0.2);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.bottomLeft(), in.topRight());
            }
            current = -1;
            break;
        }
    }
}

void ReportDocument::paint(QPainter &painter, int page, double deviceDpi, int pageCountShown) const
{
    if (page >= 0 && page < pageCount())
        paintPage(painter, pages[page], deviceDpi, pageCountShown);
}

QImage ReportDocument::render(int page, double zoom) const
{
    keepLargeBuffers();
    QImage img = pageImage(std::max(1, int(paperSize.width() * zoom + 0.5)),
                           std::max(1, int(paperSize.height() * zoom + 0.5)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(zoom, zoom);
    paint(p, page, 96.0, pageCount());
    p.end();
    keepPageImage(img);
    return img;
}

void ReportDocument::print(QPagedPaintDevice &device, int from, int to) const
{
    if (pages.empty())
        return;
    if (const QString pdf = pdfFileOf(device); !pdf.isEmpty()) {
        auto *printer = static_cast<QPrinter *>(&device);
        ReportPdfWriter::write(*this, pdf, printer->docName(), from, to);
        return;
    }
    from = from <= 0 ? 1 : std::min(from, pageCount());
    to = to <= 0 ? pageCount() : std::clamp(to, from, pageCount());
    setupDevice(device, *this);
    keepLargeBuffers();
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const double dpi = mapToDevice(painter, device);
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        paintPage(painter, pages[i - 1], dpi, pageCount());
    }
    painter.end();
}

bool ReportDocument::printWithDialog(QWidget *parent) const
{
    QPrinter &printer = Impressora();
    setupDevice(printer, *this);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (Dialogs::instance().execModal(&dialog) != QDialog::Accepted)
        return false;
    if (printer.printRange() == QPrinter::PageRange)
        print(printer, printer.fromPage(), printer.toPage());
    else
        print(printer);
    return true;
}
