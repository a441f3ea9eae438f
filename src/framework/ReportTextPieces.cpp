/*
 * Shapes a font's single characters and pairs through the text layout once, then works from the
 * kept numbers. place and fit walk a text from its first character; step moves them along, calling
 * learn for the character and kerning for it and the one before. Both give up at the first piece
 * that isn't plain. The walk must go in order, since kerning reads glyphs and advances that learn
 * has already filled in.
 */
#include "ReportTextPieces.h"

#include "ReportShared.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// One line of `text` as the layout gives it: its glyphs and where they stand, when
// they are one run; the line's advance.
struct Shaped {
    QRawFont raw;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double advance = 0;
    bool oneRun = false;
};

Shaped shape(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font, reportMeasureDevice());
    const QTextLine line = reportLayOutOneLine(layout);
    Shaped s;
    s.advance = line.horizontalAdvance();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1) {
        s.oneRun = true;
        s.raw = runs[0].rawFont();
        s.glyphs = runs[0].glyphIndexes();
        s.positions = runs[0].positions();
    }
    return s;
}

} // namespace

ReportTextPieces &ReportTextPieces::of(const QFont &font)
{
    // Entries are never removed and are held by pointer, so the returned reference stays good when
    // the table grows. Spacings are written with 17 digits, enough to keep different doubles
    // apart.
    static QHash<QString, std::shared_ptr<ReportTextPieces>> all;
    const QString key = font.key() + QLatin1Char('|') + font.toString() + QLatin1Char('|') +
                        QString::number(int(font.letterSpacingType())) + QLatin1Char('|') +
                        QString::number(font.letterSpacing(), 'g', 17) + QLatin1Char('|') +
                        QString::number(font.wordSpacing(), 'g', 17) + QLatin1Char('|') +
                        QString::number(int(font.kerning()));
    std::shared_ptr<ReportTextPieces> &p = all[key];
    if (!p)
        p.reset(new ReportTextPieces(font));
    return *p;
}

ReportTextPieces::ReportTextPieces(const QFont &font) : m_font(font)
{
    // Zero is a possible glyph index, so unknown needs a negative mark.
    m_glyph.fill(-1);
    // Leaving here keeps m_raw invalid, which makes learn refuse every character.
    if (font.letterSpacingType() != QFont::AbsoluteSpacing || font.wordSpacing() != 0)
        return;
    const Shaped probe = shape(font, QStringLiteral("a"));
    if (!probe.oneRun)
        return;
    m_raw = probe.raw;
    m_spacing = font.letterSpacing();
}

bool ReportTextPieces::learn(char16_t u)
{
    if (u >= 0x100 || !m_raw.isValid())
        return false;
    if (m_glyph[u] == -1) {
        const Shaped one = shape(m_font, QString(QChar(u)));
        // Marked as refused before the check, so a character that fails isn't shaped again.
        m_glyph[u] = -2;
        if (one.oneRun && one.raw == m_raw && one.glyphs.size() == 1 && one.positions[0].x() == 0) {
            m_glyph[u] = qint32(one.glyphs[0]);
            // The layout's advance includes the letter spacing; it is taken off here and added
            // back once per character in the sums.
            m_advance[u] = one.advance - m_spacing;
        }
    }
    return m_glyph[u] >= 0;
}

double ReportTextPieces::kerning(char16_t a, char16_t b)
{
    // Learnt characters are below 0x100, so pairs can't clash: 0x41 and 0x56 give 0x4156.
    const quint16 key = quint16((a << 8) | b);
    if (auto it = m_kerning.constFind(key); it != m_kerning.cend())
        return *it;
    double k = std::numeric_limits<double>::quiet_NaN();
    const Shaped two = shape(m_font, QString(QChar(a)) + QChar(b));
    if (two.oneRun && two.raw == m_raw && two.glyphs.size() == 2 && two.glyphs[0] == quint32(m_glyph[a]) &&
        two.glyphs[1] == quint32(m_glyph[b]) && two.positions[0].x() == 0) {
        const double second = two.positions[1].x();
        // Kerning may only shift the second glyph, not change its advance. With a's advance 6,
        // spacing 0.5 and b starting at 6.25, k is -0.25.
        if (two.advance == second + m_advance[b] + m_spacing)
            k = second - m_advance[a] - m_spacing;
    }
    m_kerning.insert(key, k);
    return k;
}

bool ReportTextPieces::step(const QString &text, qsizetype i, double &x)
{
    const char16_t u = text[i].unicode();
    if (!learn(u))
        return false;
    if (i > 0) {
        const char16_t previous = text[i - 1].unicode();
        const double k = kerning(previous, u);
        if (std::isnan(k))
            return false;
        x += m_advance[previous] + m_spacing + k;
    }
    return true;
}

// On false, `out` keeps the pieces placed before the failing one. An empty text succeeds with
// advance 0.
bool ReportTextPieces::place(const QString &text, Placed &out)
{
    out.glyphs.clear();
    out.x.clear();
    out.advance = 0;
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!step(text, i, x))
            return false;
        out.glyphs.push_back(quint32(m_glyph[text[i].unicode()]));
        out.x.push_back(x);
        out.advance = x + m_advance[text[i].unicode()] + m_spacing;
    }
    return true;
}

int ReportTextPieces::fit(const QString &text, double width)
{
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!step(text, i, x))
            return -1;
        // The trailing letter spacing counts too, and an exact fit is accepted. Four characters of
        // advance 6 without spacing or kerning end at 6, 12, 18 and 24, so a width of 20 gives 3.
        // Characters after the cut aren't looked at.
        if (x + m_advance[text[i].unicode()] + m_spacing > width)
            return int(i);
    }
    return int(text.size());
}
