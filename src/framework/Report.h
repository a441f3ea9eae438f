#pragma once
#include "Value.h"

#include <QColor>
#include <QHash>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPen>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Field;
class Query;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
class Report;
class ReportBand;
class ReportDocument;
struct ReportContext;
struct ReportShapeCache;
struct ReportTextCache;

// A banded report drawn with QPainter. Positions and sizes are in report units
// of 1/96 inch (the pixels of a 96-dpi screen), measured from the top-left
// corner of the printable area (inside the margins).
//
// A report walks the rows of its dataset (a Query, read in place without
// notifying the controls bound to it, and put back on its row afterwards):
//   title bands (once) - page header - column header bands (every page)
//   for each row: group header bands where a group's key changed, detail bands,
//                 group footer bands where it changes next
//   summary bands (once) - page footer (every page, at the bottom)
// A sub-report is a band that runs a child report inline (its own dataset,
// title, column header, groups, detail and summary), flowing over pages.
//
// Every band, element and group is a QObject named as the window names it, so
// code finds them with findChild. Bands run beforePrint before being measured;
// it may change texts, hide the band or reopen a sub-report's query.

// ---------------------------------------------------------------- elements

class ReportElement : public QObject {
    Q_OBJECT
public:
    ReportElement(ReportBand *band, const QString &name, const QRectF &geometry);

    ReportBand *band() const;
    Report *report() const;

    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF &r) { m_geometry = r; }
    void setGeometry(double left, double top, double width, double height) { m_geometry = {left, top, width, height}; }
    double left() const { return m_geometry.left(); }
    double top() const { return m_geometry.top(); }
    double width() const { return m_geometry.width(); }
    double height() const { return m_geometry.height(); }
    void setLeft(double x) { m_geometry.moveLeft(x); }
    void setTop(double y) { m_geometry.moveTop(y); }
    void setWidth(double w) { m_geometry.setWidth(w); }
    void setHeight(double h) { m_geometry.setHeight(h); }
    double right() const { return m_geometry.left() + m_geometry.width(); }

    bool visible = true;
    // Grows the element to the bottom of its band when the band stretches (frame lines).
    bool stretchWithBand = false;

    // Height needed for the current row (>= height()); stretching elements measure.
    virtual double measure(ReportContext &ctx);
    // Adds the drawing of the element at `rect` (page coordinates) to the page.
    virtual void emitTo(ReportContext &ctx, const QRectF &rect) = 0;
    // True when the element shows the page count (the report then needs two passes).
    virtual bool usesPageCount() const { return false; }

private:
    QRectF m_geometry;
};

// Text drawn in a box: font (Arial 8 by default), colour, alignment, optional
// frame and background.
// Without stretch the text is cut at the box's width (one line) or height;
// with stretch it wraps and the element (and its band) grows to hold it.
class ReportText : public ReportElement {
    Q_OBJECT
public:
    using ReportElement::ReportElement;

    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool stretch = false;
    bool transparent = true;
    QColor background = Qt::white;
    QPen frame = Qt::NoPen; // a border around the box

    // The text of the current row.
    virtual QString text(ReportContext &ctx) const = 0;

    double measure(ReportContext &ctx) override;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;

    void setBold(bool on) { font.setBold(on); }
    void setFontSize(double points) { font.setPointSizeF(points); }

    // Style and metrics of the last run (internal).
    std::shared_ptr<ReportTextCache> cache;
};

// A fixed caption.
class ReportLabel : public ReportText {
    Q_OBJECT
public:
    ReportLabel(ReportBand *band, const QString &name, const QRectF &geometry, const QString &caption = {});
    QString caption;
    // The width follows the caption (keeping the left edge).
    bool autoSize = true;
    void setCaption(const QString &c) { caption = c; }
    QString text(ReportContext &) const override { return caption; }
    double measure(ReportContext &ctx) override;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
};

// A fixed text of several lines that grows (stretch on by default).
class ReportMemo : public ReportText {
    Q_OBJECT
public:
    ReportMemo(ReportBand *band, const QString &name, const QRectF &geometry);
    QStringList lines;
    void setText(const QString &t) { lines = t.split(QLatin1Char('\n')); }
    QString text(ReportContext &) const override { return lines.join(QLatin1Char('\n')); }
};

// The value of a field of the current row: getText when set, else the value
// through displayFormat (a mask such as "#,0.00", "00000000000", "dd/mm/yyyy"),
// else the field's display text. The dataset is the band's report's unless set.
// A memo field sets stretch (and wordWrap) to grow with its text.
class ReportField : public ReportText {
    Q_OBJECT
public:
    ReportField(ReportBand *band, const QString &name, const QRectF &geometry, const QString &fieldName = {});
    Query *dataSet = nullptr;
    QString fieldName;
    QString displayFormat;
    std::function<QString(const Field &)> getText;

    Field *field() const; // nullptr when the dataset is closed or has no such field
    QString text(ReportContext &ctx) const override;

private:
    mutable int m_fieldIndex = -1;
    mutable QString m_foundName, m_requested;
};

// Data the report knows: date and time of printing, page number and count.
class ReportSysData : public ReportText {
    Q_OBJECT
public:
    enum class Kind { Date, Time, DateTime, PageNumber, PageCount, PageNofM };
    ReportSysData(ReportBand *band, const QString &name, const QRectF &geometry, Kind kind = Kind::DateTime);
    Kind kind;
    QString prefix;        // text before the value ("Página: ")
    QString dateFormat;    // empty: dd/MM/yyyy, HH:mm:ss or both
    QString nOfMFormat = QStringLiteral("%1 de %2");
    QString text(ReportContext &ctx) const override;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
    bool usesPageCount() const override { return kind == Kind::PageCount || kind == Kind::PageNofM; }
};

// A straight line: horizontal when the box is wider than high, else vertical;
// drawn along the box's top (horizontal) or left (vertical) edge.
class ReportLine : public ReportElement {
    Q_OBJECT
public:
    ReportLine(ReportBand *band, const QString &name, const QRectF &geometry, double penWidth = 1);
    QPen pen;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
};

// A rectangle (optionally rounded and filled).
class ReportBox : public ReportElement {
    Q_OBJECT
public:
    ReportBox(ReportBand *band, const QString &name, const QRectF &geometry, double penWidth = 1);
    QPen pen;
    QColor fill; // invalid: not filled
    double radius = 0;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
};

// A picture, scaled into the box keeping its proportions and centred (or
// stretched to the box). From `image`, or from a blob field of the current row.
class ReportImage : public ReportElement {
    Q_OBJECT
public:
    ReportImage(ReportBand *band, const QString &name, const QRectF &geometry);
    QImage image;
    bool keepAspect = true;
    Query *dataSet = nullptr;
    QString fieldName; // a blob holding the picture
    void setPicture(const QImage &i) { image = i; }
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
};

// A square tick box, ticked when `checked`, or when the field equals checkedValue.
class ReportCheckBox : public ReportElement {
    Q_OBJECT
public:
    ReportCheckBox(ReportBand *band, const QString &name, const QRectF &geometry);
    bool checked = false;
    Query *dataSet = nullptr;
    QString fieldName;
    Value checkedValue = 1;
    QPen pen;
    bool isChecked(ReportContext &ctx) const;
    void emitTo(ReportContext &ctx, const QRectF &rect) override;
};

// ---------------------------------------------------------------- bands

class ReportBand : public QObject {
    Q_OBJECT
public:
    enum class Kind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    ReportBand(Report *report, Kind kind, const QString &name, double height);

    Report *report() const;
    Kind kind() const { return m_kind; }
    double height = 0;
    bool visible = true;
    // Runs before the band is measured and printed (every time it prints).
    std::function<void(ReportBand &)> beforePrint;

    const QList<ReportElement *> &elements() const { return m_elements; }
    void removeElement(ReportElement *e); // and deletes it
    // The rightmost edge of the visible elements (0 when none).
    double rightmostEdge() const;

    // Construction helpers: the element is a child of the band named `name`.
    template <typename T, typename... A>
    T *add(const QString &name, const QRectF &geometry, A &&...args)
    {
        auto *e = new T(this, name, geometry, std::forward<A>(args)...);
        return e;
    }
    ReportLabel *addLabel(const QString &name, const QRectF &g, const QString &caption) { return add<ReportLabel>(name, g, caption); }
    ReportField *addField(const QString &name, const QRectF &g, const QString &fieldName) { return add<ReportField>(name, g, fieldName); }
    ReportMemo *addMemo(const QString &name, const QRectF &g, const QString &text = {})
    {
        auto *m = add<ReportMemo>(name, g);
        m->setText(text);
        return m;
    }
    ReportSysData *addSysData(const QString &name, const QRectF &g, ReportSysData::Kind k) { return add<ReportSysData>(name, g, k); }
    ReportLine *addLine(const QString &name, const QRectF &g, double penWidth = 1) { return add<ReportLine>(name, g, penWidth); }
    ReportBox *addBox(const QString &name, const QRectF &g, double penWidth = 1) { return add<ReportBox>(name, g, penWidth); }
    ReportImage *addImage(const QString &name, const QRectF &g) { return add<ReportImage>(name, g); }
    ReportCheckBox *addCheckBox(const QString &name, const QRectF &g) { return add<ReportCheckBox>(name, g); }

    // The sub-report this band runs (nullptr for a plain band).
    virtual Report *subReport() const { return nullptr; }

private:
    friend class ReportElement;
    Kind m_kind;
    QList<ReportElement *> m_elements;
};

// A band that runs a child report where it stands. Its own elements (if any)
// print first, in `height`; then the child's bands follow.
class ReportSubReport : public ReportBand {
    Q_OBJECT
public:
    ReportSubReport(Report *report, Kind kind, const QString &name);
    Report *child() const { return m_child; }
    Report *subReport() const override { return m_child; }

private:
    Report *m_child;
};

// Rows with the same key values print between one header and one footer.
class ReportGroup : public QObject {
    Q_OBJECT
public:
    ReportGroup(Report *report, const QString &name, const QStringList &keyFields);
    QStringList keyFields; // the key: these fields of the report's dataset
    bool newPage = false;  // each group after the first starts on a new page
    bool keepTogether = false; // the header and the group's first detail start on the same page
    QList<ReportBand *> headers;
    QList<ReportBand *> footers;
};

// ---------------------------------------------------------------- report

class Report : public QObject {
    Q_OBJECT
public:
    enum class Device { Screen, Printer };

    explicit Report(QObject *parent = nullptr, const QString &name = {});
    ~Report() override;

    QString title; // the preview's caption
    Query *dataSet = nullptr;
    Device device = Device::Screen;
    bool showPrintDialog = true; // printing from the preview asks for the printer

    // Page: A4 portrait with 10 mm margins unless changed.
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    // Printable area in report units (depends on the orientation).
    double pageWidth() const;
    double pageHeight() const;
    static double mm(double millimetres) { return millimetres * 96.0 / 25.4; }

    // Bands. The page header and footer belong to the outermost report.
    ReportBand *addBand(ReportBand::Kind kind, const QString &name, double height, ReportGroup *group = nullptr);
    ReportSubReport *addSubReport(ReportBand::Kind kind, const QString &name, ReportGroup *group = nullptr);
    ReportGroup *addGroup(const QString &name, const QStringList &keyFields);

    ReportBand *pageHeader = nullptr;
    ReportBand *pageFooter = nullptr;
    QList<ReportBand *> titleBands, columnHeaderBands, detailBands, summaryBands;
    QList<ReportGroup *> groups; // outermost first
    // The first band of a kind (nullptr when none).
    ReportBand *band(ReportBand::Kind kind) const;

    // Before the report generates its pages (once per run, in every pass).
    std::function<void(Report &)> beforePrint;

    // Runs the report and keeps every page (for the preview).
    std::shared_ptr<ReportDocument> generate();
    // Number of pages the report gives now.
    int pageCount();
    // Prints to a paged device (PDF writer, printer). Two passes when a page count is shown.
    void print(QPagedPaintDevice &device);
    // Prints to a PDF file, replacing it; throws Exception when it cannot be written.
    void exportPdf(const QString &path);
    // Prints to the current printer (Impressora()), without asking.
    void printToPrinter();
    // Asks for the printer (PrintDialog1 through Dialogs) and prints; false when cancelled.
    bool printWithDialog(QWidget *parent);

    bool usesPageCount() const;
    const Report *root() const;

private:
    friend class ReportGenerator;
};

// The printer of the application (the one printer setups choose and reports
// print to without asking).
QPrinter &Impressora();

// ---------------------------------------------------------------- generated pages

// One drawing on a page, in report units from the paper's top-left corner.
struct ReportCommand {
    enum class Kind : quint8 { Text, PageNumber, PageCount, PageNofM, Line, Rect, Image, Check };
    Kind kind;
    bool flag = false;  // Check: ticked; Rect: filled
    int flags = 0;      // text flags (alignment, wrap)
    int style = 0;      // index into the document's styles
    QRectF rect;
    QString text;       // text, or the prefix/format of page numbers
};

struct ReportStyle {
    QFont font;
    QColor color;
    QPen pen;
    QColor fill;
    double radius = 0;
    int image = -1; // index into the document's images
};

struct ReportPage {
    int number = 0;
    std::vector<ReportCommand> commands;
};

// Pages of one run of a report, with what they need to be drawn on any device.
class ReportDocument {
public:
    QSizeF paperSize;                  // report units, oriented
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize pageSize{QPageSize::A4};
    std::vector<ReportPage> pages;
    std::vector<ReportStyle> styles;
    std::vector<QImage> images;

    int pageCount() const { return int(pages.size()); }
    // Text of a page as drawn, top to bottom (tests, search).
    QStringList pageTexts(int page) const;
    // Draws a page; the painter maps report units to the device already
    // (deviceDpi: the device's own resolution, for the fonts).
    void paint(QPainter &painter, int page, double deviceDpi, int pageCountShown) const;
    void paintPage(QPainter &painter, const ReportPage &page, double deviceDpi, int pageCountShown) const;
    // Draws the page into an image at `zoom` (1.0 = 96 dpi), white paper.
    QImage render(int page, double zoom) const;
    // Prints every page, or from..to (1-based, inclusive), to a paged device.
    void print(QPagedPaintDevice &device, int from = 0, int to = 0) const;
    // Asks for the printer and the pages (PrintDialog1 through Dialogs) and prints
    // to Impressora(); false when cancelled.
    bool printWithDialog(QWidget *parent) const;

    int styleIndex(const ReportStyle &style);
    int imageIndex(const QImage &image);

private:
    QHash<QString, int> m_styleIndex;
    QHash<qint64, int> m_imageIndex;
    // Texts shaped once for every page drawn (made on the first page drawn).
    mutable std::shared_ptr<ReportShapeCache> m_shapes;
};
