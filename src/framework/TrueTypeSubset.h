#pragma once
// A TrueType font file cut down to the glyphs a document uses, for embedding.
#include <QByteArray>
#include <QtGlobal>
#include <set>

class QRawFont;

// The font of `raw` with only the glyphs in `used` (and the parts of composite
// glyphs they are made of; glyph 0 always): the others stay in place, empty, so
// glyph numbers need no mapping. Only the tables a PDF reader uses are kept.
// Empty when `raw` has no TrueType outlines.
QByteArray trueTypeSubset(const QRawFont &raw, const std::set<quint32> &used);
