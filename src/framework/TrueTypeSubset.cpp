/*
 * Builds a smaller TrueType file out of a font's own tables. The requested glyph set is first
 * extended with the parts of composite glyphs, then the kept outlines are copied into a new glyf
 * table with a matching loca, and last the table directory and the padded tables are written. A
 * dropped glyph keeps its loca slot with length zero. The QRawFont overload only supplies the
 * table reader for the other one.
 */
#include "TrueTypeSubset.h"

#include <QRawFont>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace {

// A read that does not fit in the table gives 0. A short loca then shows up as offset 0, and a
// part record past the end of glyf as flags 0, which ends the part loop.
quint16 be16(const QByteArray &t, qsizetype at)
{
    return at >= 0 && at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}

quint32 be32(const QByteArray &t, qsizetype at)
{
    return at >= 0 && at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

constexpr int MaxPartes = 256;

} // namespace

QByteArray trueTypeSubset(const QRawFont &raw, const std::set<quint32> &used)
{
    return trueTypeSubset([&raw](const char *tag) { return raw.fontTable(tag); }, used);
}

QByteArray trueTypeSubset(const std::function<QByteArray(const char *tag)> &table, const std::set<quint32> &used)
{
    const QByteArray head = table("head"), maxp = table("maxp"), loca = table("loca"), glyf = table("glyf");
    // The code below touches head up to offset 50 and reads the glyph count at offset 4 of maxp. A
    // font without a glyf table, such as one with CFF outlines, ends here.
    if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty())
        return {};
    const int numGlyphs = be16(maxp, 4);
    const bool longLoca = be16(head, 50) != 0;
    // Short loca entries hold half the byte offset, so a stored 150 means byte 300; long entries
    // hold the byte offset itself.
    auto offset = [&](int g) -> quint32 { return longLoca ? be32(loca, g * 4) : quint32(be16(loca, g * 2)) * 2; };
    std::set<quint32> keep(used);
    keep.insert(0);
    // A glyph enters this list only when it is new in keep, so composites that refer to each other
    // cannot make the loop endless.
    std::vector<quint32> todo(keep.begin(), keep.end());
    while (!todo.empty()) {
        const quint32 g = todo.back();
        todo.pop_back();
        if (g >= quint32(numGlyphs))
            continue;
        const quint32 a = offset(int(g)), b = offset(int(g) + 1);
        // The first 10 bytes of a glyph are its contour count and bounding box, and a negative
        // count marks a composite. Empty, simple and out-of-table glyphs have no parts to follow.
        if (b <= a + 10 || b > quint32(glyf.size()) || qint16(be16(glyf, a)) >= 0)
            continue;
        qsizetype at = a + 10;
        // A real composite glyph has a handful of parts; a crafted one may claim the
        // whole glyph table.
        for (int partes = 0; partes < MaxPartes; ++partes) {
            const quint16 flags = be16(glyf, at), part = be16(glyf, at + 2);
            if (keep.insert(part).second)
                todo.push_back(part);
            // The record length depends on the flags: 4 bytes, then the arguments, then an
            // optional scale. Flags 0x0021 mean word arguments and another part after this one, so
            // the next record is 8 bytes on.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020) || at >= b)
                break;
        }
    }
    QByteArray newGlyf, newLoca(qsizetype(numGlyphs + 1) * 4, '\0');
    for (int g = 0; g < numGlyphs; ++g) {
        // Written before the keep test, so a dropped glyph gets the same offset as its successor
        // and therefore has no data.
        qToBigEndian<quint32>(quint32(newGlyf.size()), newLoca.data() + g * 4);
        if (!keep.count(quint32(g)))
            continue;
        const quint32 a = offset(g), b = offset(g + 1);
        if (b > a && b <= quint32(glyf.size())) {
            // Glyphs of a real font do not overlap, so the subset never outgrows the
            // glyph table; a font whose glyphs claim more is not cut (nor embedded).
            if (newGlyf.size() + qsizetype(b - a) > glyf.size() + 4 * qsizetype(numGlyphs))
                return {};
            newGlyf.append(glyf.constData() + a, b - a);
            // Each glyph starts on a multiple of 4: 45 bytes take up 48. The size limit above
            // grants 4 bytes per glyph for this padding.
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    // One entry more than there are glyphs: readers find a glyph's length as the difference to the
    // next offset.
    qToBigEndian<quint32>(quint32(newGlyf.size()), newLoca.data() + numGlyphs * 4);
    QByteArray newHead = head;
    qToBigEndian<quint32>(0, newHead.data() + 8);  // checkSumAdjustment: readers do not need it
    qToBigEndian<quint16>(1, newHead.data() + 50); // long offsets

    // Filled in the tag order below, which is ascending as the table directory requires. Tables
    // the font lacks are left out and not counted.
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    // The tables a PDF reader uses of an embedded TrueType font.
    for (const char *tag : {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray t;
        if (qstrcmp(tag, "glyf") == 0)
            t = newGlyf;
        else if (qstrcmp(tag, "loca") == 0)
            t = newLoca;
        else if (qstrcmp(tag, "head") == 0)
            t = newHead;
        else
            t = table(tag);
        if (!t.isEmpty())
            tables.emplace_back(QByteArray(tag, 4), t);
    }
    const quint16 n = quint16(tables.size());
    // The search fields of the directory: 9 tables give power 8 and log2 3, so 128, 3 and 16 are
    // written.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= n)
        power *= 2, ++log2;
    QByteArray out(12 + 16 * n, '\0');
    qToBigEndian<quint32>(0x00010000, out.data());
    qToBigEndian<quint16>(n, out.data() + 4);
    qToBigEndian<quint16>(quint16(power * 16), out.data() + 6);
    qToBigEndian<quint16>(log2, out.data() + 8);
    qToBigEndian<quint16>(quint16(n * 16 - power * 16), out.data() + 10);
    for (quint16 i = 0; i < n; ++i) {
        QByteArray t = tables[i].second;
        while (t.size() % 4)
            t.append('\0');
        // The checksum adds the padded table's 32-bit words and may wrap around; the length in the
        // record is the unpadded one.
        quint32 sum = 0;
        for (qsizetype j = 0; j < t.size(); j += 4)
            sum += be32(t, j);
        // Fetched anew for each table, because appending to out can move its buffer.
        char *rec = out.data() + 12 + 16 * i;
        memcpy(rec, tables[i].first.constData(), 4);
        qToBigEndian<quint32>(sum, rec + 4);
        // The table is appended right after this, so the present size is its offset.
        qToBigEndian<quint32>(quint32(out.size()), rec + 8);
        qToBigEndian<quint32>(quint32(tables[i].second.size()), rec + 12);
        out += t;
    }
    return out;
}

