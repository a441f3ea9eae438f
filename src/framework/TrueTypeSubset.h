#pragma once
// A TrueType font file cut down to the glyphs a document uses, for embedding.
#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <set>

class QRawFont;

// The font of `raw` with only the glyphs in `used` (and the parts of composite
// glyphs they are made of; glyph 0 always): the others stay in place, empty, so
// glyph numbers need no mapping. Only the tables a PDF reader uses are kept.
// Empty when `raw` has no TrueType outlines, or when its glyphs claim more than its
// glyph table holds (a crafted font): each glyph is visited once, a composite glyph's
// parts are read up to a bound, and the result never outgrows the font.
QByteArray trueTypeSubset(const QRawFont &raw, const std::set<quint32> &used);
// The same over the font's tables by tag ("head", "glyf", ...).
QByteArray trueTypeSubset(const std::function<QByteArray(const char *tag)> &table, const std::set<quint32> &used);
