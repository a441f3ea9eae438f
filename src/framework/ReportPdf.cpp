/*
 * Turns the laid-out pages of a report into a PDF 1.4 file, written front to back.
 * ReportPdfWriter::write adds the chosen pages with addPage and then calls finish, which must come
 * last. Page content is built in memory and stored as compressed streams, while images go out when
 * first drawn. Glyphs, widths and characters gather in one ReportPdfFonts across the pages,
 * because subsets, width tables and character maps can be written only once the last page is
 * known. Caches are keyed by style and image index, so one writer serves one document.
 */
#include "ReportPdf.h"

#include "Errors.h"
#include "PrivateFiles.h"
#include "ReportShared.h"
#include "ReportTextPieces.h"
#include "TrueTypeSubset.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QPainterPath>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace {

// Report units (96 per inch) to points.
constexpr double kPoints = 72.0 / 96.0;

// A number as PDF writes it: at most four decimals, no trailing zeros.
void num(QByteArray &out, double v)
{
    // Values that would round to zero become plain zero first; otherwise -0.00003 would come out
    // as "-0".
    if (std::abs(v) < 0.00005)
        v = 0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    char *end = r.ptr;
    // Four decimals are requested, so a point is present and whole digits survive the trimming:
    // 100 goes from "100.0000" to "100." and then to "100", while 0.75 goes from "0.7500" to
    // "0.75".
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    out.append(buf, end - buf);
}

// "x y " of a point.
void point(QByteArray &out, const QPointF &p)
{
    num(out, p.x());
    out += ' ';
    num(out, p.y());
    out += ' ';
}

// Four upper-case hex digits, high byte first: 42 gives "002A". Glyph codes and UTF-16 units both
// go through here, so the caller supplies the enclosing angle brackets.
void hex4(QByteArray &out, quint16 v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char b[4] = {digits[v >> 12], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    out.append(b, 4);
}

// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString &s)
{
    QByteArray out("<FEFF");
    for (const QChar c : s)
        hex4(out, c.unicode());
    out += '>';
    return out;
}

// Reads a big-endian 16-bit value from a font table. A read past the end gives 0, so a missing or
// short table yields zero metrics instead of an out-of-range access.
quint16 be16(const QByteArray &t, qsizetype at)
{
    return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}

QByteArray deflated(const QByteArray &data)
{
    // qCompress puts the length in four bytes before the zlib stream that FlateDecode reads.
    // Deflate's fast levels: at the default level compressing was half the time
    // of writing a dense page, for a page a third smaller.
    return qCompress(data, 2).mid(4);
}

} // namespace

// ---------------------------------------------------------------- fonts

// One font file as the document embeds it: the glyphs used, subset at the end.
struct PdfFontProgram {
    // The raw font at whichever size was met first. It serves for glyph lookup, the font tables
    // and the subset, where the size plays no part.
    QRawFont raw;
    int number = 0;
    double unitsPerEm = 1000;
    // Not a TrueType font (no glyph table to embed): its glyphs are drawn as outlines.
    bool outlines = false;
    // Ordered, so the subset tag and the character map see the glyphs in ascending order, whatever
    // order the pages drew them in.
    std::set<quint32> glyphs;
    QHash<quint32, QString> unicode; // glyph -> the characters it stands for
    std::array<bool, 256> mapped{};  // Latin-1 characters already in `unicode`
    // Object numbers, given out in finish; they stay 0 for a font drawn as outlines.
    int descriptorId = 0, fileId = 0, toUnicodeId = 0;
    QByteArray baseFont; // "ABCDEF+LiberationSans-Bold", named when the document ends
};

// A font program at one size: widths are the advances the layout gives at that
// size, so a row of glyphs needs no positioning of its own.
struct PdfFont {
    PdfFontProgram *program = nullptr;
    QRawFont raw; // at this size
    double pixelSize = 0;
    QByteArray name; // resource name
    int id = 0;
    QHash<quint32, double> widths; // glyph -> advance in report units

    // Notes glyphs the document draws: they go into the subset and the widths.
    void use(const QList<quint32> &ids)
    {
        // Glyphs without a stored advance are measured in one call. The widths kept here are what
        // showRuns predicts positions with and what finish writes to the width table, so a glyph
        // drawn without passing through here would be missing from both.
        QList<quint32> unknown;
        for (quint32 id : ids) {
            program->glyphs.insert(id);
            if (!widths.contains(id))
                unknown.append(id);
        }
        if (unknown.isEmpty())
            return;
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(unknown);
        for (qsizetype i = 0; i < unknown.size(); ++i)
            widths.insert(unknown[i], adv.value(i).x());
    }
};

// A one-line text laid out once: its glyph runs from the baseline's start.
struct PdfShapedLine {
    // Glyphs and positions run in parallel. The font pointer is not owned: it points into
    // ReportPdfFonts, whose fonts live as long as the writer.
    struct Run {
        PdfFont *font = nullptr;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions; // relative to the line's baseline start
    };
    std::vector<Run> runs;
    double advance = 0;
};

// A style's font for one-line Latin-1 texts placed from their pieces: the PDF font
// of the pieces' glyphs, and which characters' glyphs the document already has.
struct PdfStyleFont {
    // Set at the first attempt, successful or not, so a style without a usable font is looked up
    // once and afterwards goes straight to full layout.
    bool tried = false;
    ReportTextPieces *pieces = nullptr;
    PdfFont *font = nullptr; // null: the style's texts are laid out whole
    std::array<bool, 256> noted{};
};

// Font state and line cache shared by the pages of one document. Programs and fonts are held
// through unique_ptr, so the raw pointers in runs, style fonts and lookup tables stay valid when
// the vectors grow.
struct ReportPdfFonts {
    std::vector<std::unique_ptr<PdfFontProgram>> programs;
    std::vector<PdfStyleFont> styleFonts;
    std::vector<std::unique_ptr<PdfFont>> fonts;
    QHash<QString, PdfFontProgram *> programByKey;
    QHash<QString, PdfFont *> fontByKey;
    // Lines by style and text (a printout repeats units, quantities and captions).
    std::vector<QHash<QString, PdfShapedLine>> lines;
    qsizetype lineCount = 0;
    static constexpr qsizetype kMaxLines = 200000;

    PdfFont *fontFor(const QRawFont &raw)
    {
        // Two keys: the program key leaves out the size, the font key adds it. One face used at 12
        // and 16 pixels gives two PdfFont entries with their own widths but a single program, so
        // its glyphs are embedded once.
        const QString programKey = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                                   QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
        const QString key = programKey + QLatin1Char('|') + QString::number(raw.pixelSize(), 'g', 10);
        if (PdfFont *f = fontByKey.value(key))
            return f;
        PdfFontProgram *p = programByKey.value(programKey);
        if (!p) {
            programs.push_back(std::make_unique<PdfFontProgram>());
            p = programs.back().get();
            p->raw = raw;
            p->number = int(programs.size());
            p->unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
            // Without glyph data and its index there is nothing to subset, and the runs are then
            // drawn as filled paths. The length asked of "head" also covers the bounding box that
            // finish reads from it.
            p->outlines = raw.fontTable("glyf").isEmpty() || raw.fontTable("loca").isEmpty() ||
                          raw.fontTable("head").size() < 54 || raw.fontTable("maxp").size() < 6;
            programByKey.insert(programKey, p);
        }
        fonts.push_back(std::make_unique<PdfFont>());
        PdfFont *f = fonts.back().get();
        f->program = p;
        f->raw = raw;
        f->pixelSize = raw.pixelSize();
        f->name = "F" + QByteArray::number(int(fonts.size()));
        fontByKey.insert(key, f);
        return f;
    }

    // Notes the characters of `text` that `font` draws with a glyph of its own.
    void noteCharacters(PdfFontProgram &p, const QString &text)
    {
        // Collects the characters that still need a glyph lookup. Latin-1 ones are ticked off per
        // program and skipped from then on; others are looked up again with each text, and the
        // check on p.unicode below keeps that harmless.
        QString pending;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 0x100 && p.mapped[u])
                continue;
            if (u < 0x100)
                p.mapped[u] = true;
            if (!pending.contains(ch))
                pending += ch;
        }
        if (pending.isEmpty())
            return;
        const QList<quint32> ids = p.raw.glyphIndexesForString(pending);
        if (ids.size() != pending.size())
            return; // characters beyond 16 bits: their glyphs are drawn without them
        // Glyph 0 stands for a character the font lacks and gets no entry. When several characters
        // share a glyph, the first one noted stays, so copied text shows that one.
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (ids[i] != 0 && !p.unicode.contains(ids[i]))
                p.unicode.insert(ids[i], QString(pending[i]));
    }

    // Converts one glyph run of a layout. The shift decides what the positions are relative to:
    // the baseline start for cached lines, the page for boxed text. Calling use here puts the
    // glyphs into the subset and the width table.
    PdfShapedLine::Run runOf(const QGlyphRun &g, const QPointF &shift)
    {
        PdfShapedLine::Run r;
        r.font = fontFor(g.rawFont());
        const QList<quint32> ids = g.glyphIndexes();
        const QList<QPointF> pos = g.positions();
        r.glyphs.assign(ids.begin(), ids.end());
        r.positions.reserve(pos.size());
        for (const QPointF &p : pos)
            r.positions.push_back(p + shift);
        r.font->use(ids);
        return r;
    }
};

namespace {

// The glyphs `layout` places, moved by `shift`.
std::vector<PdfShapedLine::Run> runsOf(ReportPdfFonts &fonts, const QTextLayout &layout, const QString &text,
                                       const QPointF &shift)
{
    std::vector<PdfShapedLine::Run> runs;
    for (const QGlyphRun &g : layout.glyphRuns()) {
        if (g.glyphIndexes().isEmpty())
            continue;
        runs.push_back(fonts.runOf(g, shift));
        // The whole text is offered even if this run covers part of it, as when a fallback font
        // steps in. Characters the font lacks come back as glyph 0 and are dropped, and
        // toUnicodeCMap later leaves out glyphs that were not drawn.
        fonts.noteCharacters(*runs.back().font->program, text);
    }
    return runs;
}

// One line at the top of its box, laid out as drawText(origin, text) lays it out.
PdfShapedLine shapeLine(ReportPdfFonts &fonts, const QFont &font, const QString &text)
{
    QTextLayout layout(text, font, reportMeasureDevice());
    const QTextLine line = reportLayOutOneLine(layout);
    PdfShapedLine s;
    s.advance = line.horizontalAdvance();
    // Layout positions count from the top of the line. Subtracting the ascent makes them relative
    // to the baseline, so one cached line fits any place on a page; addPage adds the ascent back
    // when drawing.
    s.runs = runsOf(fonts, layout, text, QPointF(0, -line.ascent()));
    return s;
}

// A one-line Latin-1 text placed from its characters' pieces, where the layout
// would shape the whole text; false when a piece is not plain.
bool placeFromPieces(ReportPdfFonts &fonts, PdfStyleFont &sf, const QFont &font, const QString &text,
                     PdfShapedLine &line)
{
    if (!sf.tried) {
        sf.tried = true;
        sf.pieces = &ReportTextPieces::of(font);
        if (sf.pieces->rawFont().isValid())
            sf.font = fonts.fontFor(sf.pieces->rawFont());
    }
    // On false the caller lays the text out whole with shapeLine, and nothing has been noted for
    // the text by then.
    ReportTextPieces::Placed placed;
    if (!sf.font || !sf.pieces->place(text, placed))
        return false;
    PdfFont &f = *sf.font;
    // Relies on a successful place giving one glyph per character and accepting only characters
    // below 256, the size of `noted`. A character goes through the subset, widths and character
    // map once per style; later texts skip it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (sf.noted[u])
            continue;
        sf.noted[u] = true;
        const quint32 g = placed.glyphs[size_t(i)];
        f.use({g});
        if (!f.program->unicode.contains(g))
            f.program->unicode.insert(g, QString(text[i]));
    }
    PdfShapedLine::Run run;
    run.font = &f;
    run.glyphs = std::move(placed.glyphs);
    run.positions.reserve(placed.x.size());
    for (double x : placed.x)
        run.positions.emplace_back(x, 0);
    line.advance = placed.advance;
    line.runs.clear();
    // A text that yields no glyphs leaves a line without runs, which draws nothing but still
    // counts as placed.
    if (!run.glyphs.empty())
        line.runs.push_back(std::move(run));
    return true;
}

// Any other text in its box, as drawText(rect, flags, text) places it: lines
// broken at new lines (and at words when the flags wrap), aligned in the box.
std::vector<PdfShapedLine::Run> layoutBox(ReportPdfFonts &fonts, const QFont &font, const QRectF &rect, int flags,
                                          QString text)
{
    // QTextLayout breaks lines at the separator character, not at a plain newline. The swap is one
    // character for another, so the length stays the same.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font, reportMeasureDevice());
    QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    option.setTextDirection(Qt::LeftToRight);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else if (flags & Qt::TextWordWrap)
        option.setWrapMode(QTextOption::WordWrap);
    else
        option.setWrapMode(QTextOption::ManualWrap);
    if (flags & Qt::TextIncludeTrailingSpaces)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font, reportMeasureDevice()).leading();
    // Starting at minus the leading puts the first line at 0 and leaves leading only between
    // lines. With leading 2 and line height 14 the lines start at 0 and 16, and the total height
    // is 30.
    double height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, rect.width()));
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Text taller than its box gets a negative offset and sticks out above it: 30 units of text
    // aligned to the bottom of a 20 unit box start 10 above its top. Nothing is clipped here.
    double yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - height) / 2;
    // The box position goes into the runs themselves, so addPage draws them from origin (0, 0),
    // unlike the cached one-line texts.
    return runsOf(fonts, layout, text, QPointF(rect.x(), rect.y() + yoff));
}

// Writes the three components from 0 to 1 and then the operator: "RG" sets the stroking colour,
// "rg" the filling one. Alpha is not written.
void color(QByteArray &out, const QColor &c, const char *op)
{
    num(out, c.redF());
    out += ' ';
    num(out, c.greenF());
    out += ' ';
    num(out, c.blueF());
    out += ' ';
    out += op;
    out += '\n';
}

// Page state already set, so a page full of cells of one style sets it once.
struct PageState {
    // The starting values match no real setting, so the first use of a colour, width, cap, join or
    // dash is written out. Character spacing is the exception: 0 is what a PDF page starts with. A
    // content stream begins with default graphics state, so addPage needs a fresh PageState per
    // page.
    QColor fill, stroke;
    double lineWidth = -1;
    int cap = -1, join = -1;
    QByteArray dash = "-";
    double charSpacing = 0;
    const PdfFont *font = nullptr;
};

// Brings the page's stroke settings in line with the pen, writing just what differs from the last
// call. Any stroke operator added to the page must go through here first, or it takes over the
// previous pen.
void strokeStyle(QByteArray &out, PageState &st, const QPen &pen)
{
    if (pen.color() != st.stroke) {
        color(out, pen.color(), "RG");
        st.stroke = pen.color();
    }
    const double w = pen.widthF();
    if (w != st.lineWidth) {
        num(out, w);
        out += " w\n";
        st.lineWidth = w;
    }
    // PDF numbers caps as 0 butt, 1 round, 2 square, and joins as 0 miter, 1 round, 2 bevel. Pen
    // styles not named in these tests fall to square caps and miter joins.
    const int cap = pen.capStyle() == Qt::FlatCap ? 0 : pen.capStyle() == Qt::RoundCap ? 1 : 2;
    if (cap != st.cap) {
        out += QByteArray::number(cap) + " J\n";
        st.cap = cap;
    }
    const int join = pen.joinStyle() == Qt::RoundJoin ? 1 : pen.joinStyle() == Qt::BevelJoin ? 2 : 0;
    if (join != st.join) {
        out += QByteArray::number(join) + " j\n";
        st.join = join;
    }
    QByteArray dash("[");
    if (pen.style() != Qt::SolidLine) {
        // Qt gives dash lengths in multiples of the pen width, PDF in plain units. A pattern of 4
        // and 2 with a pen 2 wide becomes "[8 4] 0 d". Width 0 counts as 1 here, as the dashes
        // would otherwise have no length. A solid pen leaves the brackets empty, which turns
        // dashing off.
        const double unit = w > 0 ? w : 1;
        const QList<qreal> pattern = pen.dashPattern();
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (i)
                dash += ' ';
            num(dash, pattern[i] * unit);
        }
    }
    dash += "] 0 d\n";
    if (dash != st.dash) {
        out += dash;
        st.dash = dash;
    }
}

void fillColor(QByteArray &out, PageState &st, const QColor &c)
{
    if (c != st.fill) {
        color(out, c, "rg");
        st.fill = c;
    }
}

// Appends the path without painting it; the caller follows with "S", "f" or "B". Rounded corners
// are drawn from the top left along the top edge, with one straight line and one curve per side,
// and then closed.
void rectPath(QByteArray &out, const QRectF &r, double radius)
{
    if (radius <= 0) {
        num(out, r.x());
        out += ' ';
        num(out, r.y());
        out += ' ';
        num(out, r.width());
        out += ' ';
        num(out, r.height());
        out += " re\n";
        return;
    }
    // Each radius is held to half of its own side, so opposite corners cannot overlap. Radius 10
    // on a box 12 wide and 40 high gives rx 6 and ry 10, and the corners turn into parts of an
    // ellipse.
    const double rx = std::min(radius, r.width() / 2), ry = std::min(radius, r.height() / 2);
    const double k = 0.5522847498; // a quarter circle's control points
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    const auto pt = [&](double x, double y) { point(out, QPointF(x, y)); };
    pt(l + rx, t);
    out += "m\n";
    pt(rt - rx, t);
    out += "l\n";
    pt(rt - rx + k * rx, t), pt(rt, t + ry - k * ry), pt(rt, t + ry);
    out += "c\n";
    pt(rt, b - ry);
    out += "l\n";
    pt(rt, b - ry + k * ry), pt(rt - rx + k * rx, b), pt(rt - rx, b);
    out += "c\n";
    pt(l + rx, b);
    out += "l\n";
    pt(l + rx - k * rx, b), pt(l, b - ry + k * ry), pt(l, b - ry);
    out += "c\n";
    pt(l, t + ry);
    out += "l\n";
    pt(l, t + ry - k * ry), pt(l + rx - k * rx, t), pt(l + rx, t);
    out += "c\nh\n";
}

// Strokes at once with the stroke state in force, so strokeStyle has to run before it.
void line(QByteArray &out, const QPointF &a, const QPointF &b)
{
    point(out, a);
    out += "m ";
    point(out, b);
    out += "l S\n";
}

// Glyphs of a font that cannot be embedded, filled as paths.
void showOutlines(QByteArray &out, const PdfShapedLine::Run &r, const QPointF &origin)
{
    const auto pt = [&](const QPointF &p) { point(out, p); };
    for (size_t i = 0; i < r.glyphs.size(); ++i) {
        // The path comes from the font at its drawing size, in the same units and with the same
        // downward y axis as the page, so it needs moving but no scaling. It is painted in the
        // current fill colour, which addPage sets before the runs.
        const QPainterPath path = r.font->raw.pathForGlyph(r.glyphs[i]);
        if (path.isEmpty())
            continue;
        const QPointF at = r.positions[i] + origin;
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element el = path.elementAt(e);
            if (el.isMoveTo()) {
                pt(at + QPointF(el.x, el.y));
                out += "m\n";
            } else if (el.isLineTo()) {
                pt(at + QPointF(el.x, el.y));
                out += "l\n";
            } else if (el.isCurveTo() && e + 2 < path.elementCount()) {
                pt(at + QPointF(el.x, el.y));
                pt(at + QPointF(path.elementAt(e + 1).x, path.elementAt(e + 1).y));
                pt(at + QPointF(path.elementAt(e + 2).x, path.elementAt(e + 2).y));
                out += "c\n";
                // A cubic curve takes three path elements, the first control point and two data
                // elements after it. Both are consumed here so that the loop does not meet them
                // again.
                e += 2;
            }
        }
        out += path.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
    }
}

// The glyphs of `runs` from `origin`: one text matrix per run, the glyphs in one
// array moved only where the layout does not put them at the font's advance.
void showRuns(QByteArray &out, PageState &st, const std::vector<PdfShapedLine::Run> &runs, const QPointF &origin,
              double spacing)
{
    // Eight decimals instead of the four of num, because the viewer adds this value after every
    // glyph and a rounding error would grow along the line.
    if (spacing != st.charSpacing) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, spacing, std::chars_format::fixed, 8);
        out.append(buf, r.ptr - buf);
        out += " Tc\n";
        st.charSpacing = spacing;
    }
    for (const PdfShapedLine::Run &r : runs) {
        const PdfFont &f = *r.font;
        if (f.program->outlines) {
            showOutlines(out, r, origin);
            continue;
        }
        const double size = f.pixelSize > 0 ? f.pixelSize : 1;
        // A PdfFont stands for one size, so comparing the pointer covers both name and size. The
        // setting outlives the text object, and later runs in the same font need no new "Tf".
        if (st.font != &f) {
            out += '/';
            out += f.name;
            out += ' ';
            num(out, size);
            out += " Tf\n";
            st.font = &f;
        }
        out += "BT ";
        double x = 0, y = 0;
        bool open = false;
        for (size_t i = 0; i < r.glyphs.size(); ++i) {
            const QPointF p = r.positions[i] + origin;
            // The first glyph or a change of baseline starts a new text matrix and glyph array.
            // The page matrix turns y downwards, so the -1 here turns the letters upright again.
            if (i == 0 || std::abs(p.y() - y) > 0.0001) {
                if (open)
                    out += ">] TJ\n";
                out += "1 0 0 -1 ";
                num(out, p.x());
                out += ' ';
                num(out, p.y());
                out += " Tm [<";
                open = true;
                x = p.x();
                // x is where the viewer will put the next glyph. Numbers inside the array move
                // left by thousandths of the font size, hence the minus: a glyph 0.8 too far right
                // at size 16 gives -50. Small differences are left standing, but x keeps the
                // predicted value, so they add up and get corrected once past 0.001.
                y = p.y();
            } else if (const double d = p.x() - x; std::abs(d) > 0.001) {
                out += '>';
                num(out, -d * 1000 / size);
                out += '<';
                x = p.x();
            }
            // The code written is the glyph number itself. It depends on Identity-H and the
            // identity glyph map set in finish, and on the subset keeping the font's glyph
            // numbers.
            hex4(out, quint16(r.glyphs[i]));
            // Must repeat the viewer's own sum, the width from the font's table plus the character
            // spacing, or the corrections above would be measured from the wrong place.
            x += f.widths.value(r.glyphs[i]) + spacing;
        }
        if (open)
            out += ">] TJ ";
        out += "ET\n";
    }
}

// Builds the map from glyph codes back to characters that searching and copying text depend on.
// Glyphs with no noted character are left out; they still print.
QByteArray toUnicodeCMap(const PdfFontProgram &p)
{
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<std::pair<quint32, QString>> entries;
    for (quint32 g : p.glyphs)
        if (p.unicode.contains(g))
            entries.emplace_back(g, p.unicode.value(g));
    // A CMap block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        out += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j) {
            out += '<';
            hex4(out, quint16(entries[j].first));
            out += "> <";
            for (const QChar c : entries[j].second)
                hex4(out, c.unicode());
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// The font's name as PostScript writes it: the family without blanks, then the
// style ("LiberationSans-Bold"), so readers tell regular and bold apart.
QByteArray postScriptName(const QRawFont &raw)
{
    QByteArray name;
    // Only ASCII letters and digits pass, as the result is written after a slash as a PDF name
    // with no escaping. A family name with none of them becomes "Font".
    for (const QChar c : raw.familyName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += char(c.unicode());
    if (name.isEmpty())
        name = "Font";
    QByteArray style;
    if (raw.weight() >= QFont::Bold)
        style += "Bold";
    if (raw.style() != QFont::StyleNormal)
        style += "Italic";
    return style.isEmpty() ? name : name + '-' + style;
}

// The six capitals before a subset's name come from the font and the glyphs the
// subset keeps, so another subset gets another tag; `salt` settles a clash
// inside one document.
QByteArray subsetTag(const QByteArray &name, const std::set<quint32> &glyphs, int salt)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(name);
    for (quint32 g : glyphs) {
        // A fixed byte order makes the tag the same on any machine for the same font name, glyphs
        // and salt.
        const quint32 be = qToBigEndian(g);
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&be), sizeof be));
    }
    hash.addData(QByteArray::number(salt));
    const QByteArray digest = hash.result();
    QByteArray tag(6, 'A');
    // Each digest byte picks a letter by its remainder: 200 leaves 18, which is S.
    for (int i = 0; i < 6; ++i)
        tag[i] = char('A' + quint8(digest[i]) % 26);
    return tag;
}

} // namespace

// ---------------------------------------------------------------- writer

ReportPdfWriter::ReportPdfWriter(QIODevice &out) : m_out(out), m_fonts(std::make_unique<ReportPdfFonts>())
{
    // The second line is a comment of four bytes above 127, the customary sign to transfer tools
    // that the file is binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Reserved now and written in finish: pages name both objects, but their content is known only
    // after the last page.
    m_pagesId = newObject();
    m_resourcesId = newObject();
}

// Defined here because deleting the fonts through unique_ptr needs the complete type
// ReportPdfFonts.
ReportPdfWriter::~ReportPdfWriter() = default;

// Reserves a number without writing anything, so objects can refer to one not yet written. Numbers
// start at 1, and object n has its offset at index n - 1, which stays -1 until beginObject.
int ReportPdfWriter::newObject()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size());
}

// Everything written has to pass through here: m_written supplies the offsets in the
// cross-reference table, and bytes sent around it would shift them. A short write counts as
// failure and throws, leaving the output incomplete.
void ReportPdfWriter::put(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size()) {
        const auto *arquivo = qobject_cast<const QFileDevice *>(&m_out);
        throw Exception(QStringLiteral("Não foi possível gravar o PDF: ")
                        + (arquivo ? motivoGravacao(*arquivo, arquivo->fileName()) : m_out.errorString()));
    }
    m_written += bytes.size();
}

// Takes the offset before the header goes out, since the table must point at the object number.
// The caller writes the body and "endobj" before starting another object, as objects cannot nest.
void ReportPdfWriter::beginObject(int id)
{
    m_offsets[size_t(id - 1)] = m_written;
    put(QByteArray::number(id) + " 0 obj\n");
}

void ReportPdfWriter::writeStream(int id, const QByteArray &data, const QByteArray &dictionary)
{
    // Compressed first because the length stands in the dictionary ahead of the data. It counts
    // the compressed bytes alone, not the newline before "endstream".
    const QByteArray z = deflated(data);
    beginObject(id);
    put("<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode " + dictionary + ">>\nstream\n");
    put(z);
    put("\nendstream\nendobj\n");
}

int ReportPdfWriter::imageObject(const ReportDocument &doc, int image)
{
    // An image is stored once however often it is drawn, found again by its index in the document.
    if (auto it = m_images.find(image); it != m_images.end())
        return it->second;
    const QImage &src = doc.images[size_t(image)];
    const QImage rgb = src.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    // Copied row by row because QImage pads its rows to multiples of four bytes: a row 5 pixels
    // wide holds 15 bytes of colour in 16, and the padding must not reach the PDF.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    QByteArray mask;
    if (src.hasAlphaChannel()) {
        const QImage alpha = src.convertToFormat(QImage::Format_Alpha8);
        QByteArray a;
        for (int y = 0; y < alpha.height(); ++y)
            a.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        // PDF keeps transparency in a separate grey image. It is written in full before the
        // picture starts, and the picture's dictionary then names it.
        const int maskId = newObject();
        writeStream(maskId, a,
                    "/Type /XObject /Subtype /Image /Width " + QByteArray::number(src.width()) + " /Height " +
                        QByteArray::number(src.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8 ");
        mask = "/SMask " + QByteArray::number(maskId) + " 0 R ";
    }
    const int id = newObject();
    writeStream(id, pixels,
                "/Type /XObject /Subtype /Image /Width " + QByteArray::number(src.width()) + " /Height " +
                    QByteArray::number(src.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + mask);
    m_images.emplace(image, id);
    return id;
}

void ReportPdfWriter::addPage(const ReportDocument &doc, const ReportPage &page, int pageCountShown)
{
    ReportPdfFonts &fonts = *m_fonts;
    if (fonts.lines.size() < doc.styles.size())
        fonts.lines.resize(doc.styles.size());
    QByteArray out;
    out.reserve(64 * 1024);
    // Report units from the top left, as on the screen.
    num(out, kPoints);
    out += " 0 0 ";
    num(out, -kPoints);
    out += " 0 ";
    // For a paper 1000 units high the matrix is "0.75 0 0 -0.75 0 750": y 0 lands at 750 points,
    // the top edge, and y 1000 at 0. Everything below can then use report coordinates unchanged.
    num(out, doc.paperSize.height() * kPoints);
    out += " cm\n";
    PageState st;
    std::vector<PdfShapedLine::Run> boxRuns;
    for (const ReportCommand &c : page.commands) {
        const ReportStyle &s = doc.styles[size_t(c.style)];
        switch (c.kind) {
        case ReportCommand::Kind::Text:
        case ReportCommand::Kind::PageNumber:
        case ReportCommand::Kind::PageCount:
        case ReportCommand::Kind::PageNofM: {
            const QString t = reportCommandText(c, page.number, pageCountShown);
            if (t.isEmpty() || s.color.alpha() == 0)
                break;
            fillColor(out, st, s.color);
            const QFont &f = s.font;
            // Absolute spacing is handed to the viewer as character spacing. Percentage spacing is
            // passed as 0, and its effect reaches the page through the glyph positions that
            // showRuns compares.
            const double spacing = f.letterSpacingType() == QFont::AbsoluteSpacing ? f.letterSpacing() : 0;
            if (reportOneLineAtTop(c.flags, t)) {
                QHash<QString, PdfShapedLine> &byText = fonts.lines[size_t(c.style)];
                auto it = byText.find(t);
                PdfShapedLine local;
                const PdfShapedLine *shaped;
                if (it != byText.end()) {
                    // Points into the hash or at `local`. The next insertion may move the hash's
                    // entries, so the pointer must not be kept beyond this command.
                    shaped = &*it;
                } else {
                    if (fonts.styleFonts.size() < doc.styles.size())
                        fonts.styleFonts.resize(doc.styles.size());
                    if (!placeFromPieces(fonts, fonts.styleFonts[size_t(c.style)], f, t, local))
                        local = shapeLine(fonts, f, t);
                    // The limit counts lines over all styles and bounds the memory of a long
                    // report. Past it, new texts are still drawn, from `local`, and shaped again
                    // next time.
                    if (fonts.lineCount < ReportPdfFonts::kMaxLines) {
                        ++fonts.lineCount;
                        shaped = &*byText.insert(t, std::move(local));
                    } else {
                        shaped = &local;
                    }
                }
                // With a box from 10 to 110 and a text 40 wide, left starts at 10, centre at 40
                // and right at 70. Other alignments start at the left.
                const int h = c.flags & Qt::AlignHorizontal_Mask;
                double x = c.rect.left();
                if (h == Qt::AlignRight)
                    x = c.rect.right() - shaped->advance;
                else if (h == Qt::AlignHCenter)
                    x = c.rect.x() + (c.rect.width() - shaped->advance) / 2;
                const double ascent = QFontMetricsF(f, reportMeasureDevice()).ascent();
                showRuns(out, st, shaped->runs, QPointF(x, c.rect.top() + ascent), spacing);
                if (f.underline() || f.strikeOut()) {
                    const QFontMetricsF fm(f, reportMeasureDevice());
                    QPen pen(s.color, fm.lineWidth());
                    // A flat cap ends the rule exactly at the text's width; the other caps would
                    // reach beyond it.
                    pen.setCapStyle(Qt::FlatCap);
                    strokeStyle(out, st, pen);
                    const double base = c.rect.top() + ascent;
                    if (f.underline())
                        line(out, QPointF(x, base + fm.underlinePos()), QPointF(x + shaped->advance, base + fm.underlinePos()));
                    if (f.strikeOut())
                        line(out, QPointF(x, base - fm.strikeOutPos()), QPointF(x + shaped->advance, base - fm.strikeOutPos()));
                }
            } else {
                boxRuns = layoutBox(fonts, f, c.rect, c.flags, t);
                showRuns(out, st, boxRuns, QPointF(0, 0), spacing);
            }
            break;
        }
        case ReportCommand::Kind::Line:
            if (s.pen.style() == Qt::NoPen)
                break;
            strokeStyle(out, st, s.pen);
            // The rectangle serves as two end points here, not as a box.
            line(out, c.rect.topLeft(), c.rect.bottomRight());
            break;
        case ReportCommand::Kind::Rect: {
            const bool fill = c.flag && s.fill.isValid() && s.fill.alpha() > 0;
            const bool stroke = s.pen.style() != Qt::NoPen;
            if (!fill && !stroke)
                break;
            if (fill)
                fillColor(out, st, s.fill);
            if (stroke)
                strokeStyle(out, st, s.pen);
            rectPath(out, c.rect, s.radius);
            // "B" fills and strokes the one path together, the stroke on top; with a single choice
            // it is "f" or "S".
            out += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
            break;
        }
        case ReportCommand::Kind::Image: {
            if (s.image < 0 || size_t(s.image) >= doc.images.size() || doc.images[size_t(s.image)].isNull())
                break;
            // May write objects to the file at once. That works in the middle of a page because
            // the page's own commands are still in `out` and no object is open.
            const int id = imageObject(doc, s.image);
            out += "q ";
            num(out, c.rect.width());
            out += " 0 0 ";
            // An image fills a unit square with its top at y 1, so the height is negated and the
            // origin set at the bottom edge. A box at (10, 20) of 100 by 50 gives "100 0 0 -50 10
            // 70 cm". The matrix is confined between "q" and "Q", so the state kept in `st` still
            // holds afterwards.
            num(out, -c.rect.height());
            out += ' ';
            num(out, c.rect.x());
            out += ' ';
            num(out, c.rect.bottom());
            out += " cm /Im" + QByteArray::number(id) + " Do Q\n";
            break;
        }
        case ReportCommand::Kind::Check:
            if (s.pen.style() == Qt::NoPen)
                break;
            strokeStyle(out, st, s.pen);
            rectPath(out, c.rect, 0);
            out += "S\n";
            if (c.flag) {
                // The cross keeps a fifth of the box free on each side: in a box 10 wide it runs
                // from 2 to 8.
                const QRectF in = c.rect.adjusted(c.rect.width() * 0.2, c.rect.height() * 0.2,
                                                  -c.rect.width() * 0.2, -c.rect.height() * 0.2);
                line(out, in.topLeft(), in.bottomRight());
                line(out, in.bottomLeft(), in.topRight());
            }
            break;
        }
    }
    const int contents = newObject();
    writeStream(contents, out);
    const int pageId = newObject();
    beginObject(pageId);
    QByteArray p("<< /Type /Page /Parent " + QByteArray::number(m_pagesId) + " 0 R /MediaBox [0 0 ");
    num(p, doc.paperSize.width() * kPoints);
    p += ' ';
    num(p, doc.paperSize.height() * kPoints);
    p += "] /Resources " + QByteArray::number(m_resourcesId) + " 0 R /Contents " + QByteArray::number(contents) +
         " 0 R >>\nendobj\n";
    put(p);
    // The order of addPage calls is the page order of the file, as finish lists the pages from
    // here.
    m_pages.push_back(pageId);
}

// Writes what had to wait for the last page: fonts, resources, page tree, document information and
// the cross-reference table. Call it once, after the last addPage; glyphs drawn later would be
// missing from the subsets.
void ReportPdfWriter::finish(const QString &title, const QString &creator)
{
    ReportPdfFonts &fonts = *m_fonts;
    // Each subset's name, unique in the document.
    std::set<QByteArray> tags;
    for (auto &pp : fonts.programs) {
        const QByteArray name = postScriptName(pp->raw);
        QByteArray tag;
        // The work is in the condition: a tag already taken makes the insertion fail, and the next
        // salt gives another.
        for (int salt = 0; !tags.insert(tag = subsetTag(name, pp->glyphs, salt)).second; ++salt) {
        }
        pp->baseFont = tag + '+' + name;
    }
    // Font programs: the subset, its descriptor and the characters of its glyphs.
    for (auto &pp : fonts.programs) {
        PdfFontProgram &p = *pp;
        if (p.outlines)
            continue;
        p.fileId = newObject();
        const QByteArray file = trueTypeSubset(p.raw, p.glyphs);
        // Length1 is the size of the font file before compression, which an embedded TrueType font
        // must state beside the compressed length.
        writeStream(p.fileId, file, "/Length1 " + QByteArray::number(file.size()) + " ");
        p.toUnicodeId = newObject();
        writeStream(p.toUnicodeId, toUnicodeCMap(p));
        p.descriptorId = newObject();
        const QByteArray head = p.raw.fontTable("head"), hhea = p.raw.fontTable("hhea");
        // PDF measures fonts in thousandths of an em. With 2048 units per em, a value of 1024
        // becomes 500. The table values are signed, hence the cast before scaling.
        const double k = 1000.0 / p.unitsPerEm;
        auto s16 = [&](const QByteArray &t, int at) { return qint16(be16(t, at)) * k; };
        QByteArray d("<< /Type /FontDescriptor /FontName /" + p.baseFont + " /Flags 32 /FontBBox [");
        // Left, bottom, right and top of the font's bounding box, in the order FontBBox expects.
        for (int at : {36, 38, 40, 42}) {
            num(d, s16(head, at));
            d += ' ';
        }
        d += "] /ItalicAngle ";
        d += p.raw.style() == QFont::StyleNormal ? "0" : "-12";
        d += " /Ascent ";
        num(d, s16(hhea, 4));
        d += " /Descent ";
        num(d, s16(hhea, 6));
        d += " /CapHeight ";
        num(d, s16(hhea, 4));
        d += " /StemV ";
        d += p.raw.weight() >= QFont::Bold ? "120" : "80";
        d += " /FontFile2 " + QByteArray::number(p.fileId) + " 0 R >>\nendobj\n";
        beginObject(p.descriptorId);
        put(d);
    }
    QByteArray fontResources;
    for (auto &ff : fonts.fonts) {
        PdfFont &f = *ff;
        const PdfFontProgram &p = *f.program;
        if (p.outlines)
            continue;
        const QByteArray &baseName = p.baseFont;
        // A font at one size takes two objects, the glyph font with its widths and the composite
        // font that pages name. Sizes of one program share its descriptor, font file and character
        // map.
        const int cid = newObject();
        f.id = newObject();
        QByteArray w("[");
        // Turns advances at this size into thousandths of it: 8 units at size 16 become 500.
        const double k = f.pixelSize > 0 ? 1000.0 / f.pixelSize : 1;
        std::vector<quint32> used;
        for (auto it = f.widths.cbegin(); it != f.widths.cend(); ++it)
            used.push_back(it.key());
        std::sort(used.begin(), used.end());
        // Consecutive glyph numbers share one bracket. Glyphs 5, 6 and 9 with widths 500, 556 and
        // 278 give "[5 [500 556 ] 9 [278 ] ]". The hash has no order, so this depends on the sort
        // above.
        for (size_t i = 0; i < used.size();) {
            size_t j = i;
            w += QByteArray::number(used[i]) + " [";
            while (j < used.size() && used[j] == used[i] + (j - i)) {
                num(w, f.widths.value(used[j]) * k);
                w += ' ';
                ++j;
            }
            w += "] ";
            i = j;
        }
        w += ']';
        beginObject(cid);
        put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
            QByteArray::number(p.descriptorId) + " 0 R /CIDToGIDMap /Identity /W " + w + " >>\nendobj\n");
        beginObject(f.id);
        put("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H /DescendantFonts [" +
            QByteArray::number(cid) + " 0 R] /ToUnicode " + QByteArray::number(p.toUnicodeId) + " 0 R >>\nendobj\n");
        fontResources += '/' + f.name + ' ' + QByteArray::number(f.id) + " 0 R ";
    }
    QByteArray images;
    for (const auto &[index, id] : m_images)
        images += "/Im" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R ";
    // One resource dictionary for all pages. The names must match those in the page content: the
    // font's own name, and "Im" with the image's object number.
    beginObject(m_resourcesId);
    put("<< /ProcSet [/PDF /Text /ImageC] /Font << " + fontResources + ">> /XObject << " + images +
        ">> >>\nendobj\n");

    beginObject(m_pagesId);
    QByteArray kids;
    for (int id : m_pages)
        kids += QByteArray::number(id) + " 0 R ";
    put("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qulonglong(m_pages.size())) +
        " >>\nendobj\n");
    const int info = newObject();
    beginObject(info);
    put("<< /Title " + textString(title) + " /Creator " + textString(creator) + " /Producer " +
        textString(QStringLiteral("Report engine")) + " /CreationDate (D:" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>\nendobj\n");
    const int catalog = newObject();
    beginObject(catalog);
    put("<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>\nendobj\n");

    // Taken before the table is written, since "startxref" must give the place where it begins.
    const qint64 xref = m_written;
    QByteArray x("xref\n0 " + QByteArray::number(qulonglong(m_offsets.size() + 1)) + "\n0000000000 65535 f \n");
    // An entry is exactly 20 bytes, with the space before the newline counted in, because readers
    // find an entry by multiplying. The entry count is one above the number of objects, for the
    // free entry of object 0.
    for (qint64 off : m_offsets) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(off, 0)));
        x += buf;
    }
    x += "trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size() + 1)) + " /Root " +
         QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
    put(x);
}

void ReportPdfWriter::write(const ReportDocument &doc, const QString &path, const QString &title, int from, int to)
{
    // QSaveFile writes beside the target and replaces it on commit. If a page or finish throws,
    // the file is dropped uncommitted and an existing one at the path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") +
                        motivoGravacao(file, path));
    const int n = doc.pageCount();
    // Zero or less means from the first page or to the last. In a report of 5 pages, 0 and 0 give
    // 1 to 5, 4 and 2 give page 4, and 9 and 2 give page 5.
    from = from <= 0 ? 1 : std::min(from, std::max(1, n));
    to = to <= 0 ? n : std::clamp(to, from, n);
    ReportPdfWriter pdf(file);
    // The full page count goes along even for a partial range, so a page exported alone still
    // reads as one of the whole report.
    for (int i = from; i <= to; ++i)
        pdf.addPage(doc, doc.pages[size_t(i - 1)], n);
    pdf.finish(title, reportPdfCreator());
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") +
                        motivoGravacao(file, path));
}
