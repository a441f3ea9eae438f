#pragma once
// A font's characters as the report's layout places them on one line: the glyph
// and advance of each Latin-1 character and the kerning of each pair, learnt from
// the layout on the measuring device the first time they show. A line of such
// text is then measured or placed from its pieces, the same sums shaping makes,
// without shaping it: a printout measures and draws thousands of cells.
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <array>
#include <vector>

class ReportTextPieces {
public:
    // The pieces of `font`, shared by every report of the process.
    static ReportTextPieces &of(const QFont &font);

    // The font the layout draws the pieces with; invalid when the font's spacing is
    // not a plain absolute letter spacing (nothing is placed from pieces then).
    const QRawFont &rawFont() const { return m_raw; }
    // Letter spacing the layout adds to every advance.
    double spacing() const { return m_spacing; }

    struct Placed {
        std::vector<quint32> glyphs;
        std::vector<double> x; // from the start of the baseline
        double advance = 0;
    };
    // `text` placed as the layout places it on one line; false when a piece is not
    // plain (not Latin-1, drawn with another font, a pair shaped into other glyphs).
    bool place(const QString &text, Placed &out);
    // How many characters of `text` fit in `width`; -1 when a piece is not plain.
    int fit(const QString &text, double width);

private:
    explicit ReportTextPieces(const QFont &font);
    bool learn(char16_t u);
    double kerning(char16_t a, char16_t b);
    // Moves `x` from the start of character i - 1 to the start of character i;
    // false when a piece is not plain.
    bool step(const QString &text, qsizetype i, double &x);

    QFont m_font;
    QRawFont m_raw;
    double m_spacing = 0;
    std::array<qint32, 256> m_glyph; // -1 unknown, -2 not drawn on its own
    std::array<double, 256> m_advance{};
    QHash<quint16, double> m_kerning; // NaN: the pair is not drawn as its two glyphs
};
