// TrueType subsetting over any font tables: no crash, no endless walk over composite
// glyphs, and the result never larger than the font's glyph table and the fixed
// tables beside it.
#include "Fuzz.h"
#include "TrueTypeSubset.h"

#include <QHash>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    QHash<QByteArray, QByteArray> tabelas;
    // head with long or short offsets, maxp with the glyph count, then loca and glyf from the input.
    QByteArray head(54, '\0');
    head[51] = char(l.byte() & 1);
    QByteArray maxp(6, '\0');
    const quint16 baixo = l.byte();
    const quint16 alto = l.byte();
    qToBigEndian<quint16>(quint16(baixo | (alto << 8)), maxp.data() + 4);
    const size_t locaBytes = size_t(l.byte()) * 4;
    QByteArray loca;
    for (size_t i = 0; i < locaBytes && !l.fim(); ++i)
        loca += char(l.byte());
    const QByteArray glyf = l.bytesResto();
    tabelas.insert("head", head);
    tabelas.insert("maxp", maxp);
    tabelas.insert("loca", loca);
    tabelas.insert("glyf", glyf);
    std::set<quint32> usados;
    for (quint32 g = 0; g < 64; ++g)
        usados.insert(g * 7);
    const QByteArray sub = trueTypeSubset([&](const char *tag) { return tabelas.value(QByteArray(tag, 4)); }, usados);
    const qsizetype fixos = 12 + 16 * 9 + head.size() + maxp.size() + qsizetype(qFromBigEndian<quint16>(maxp.constData() + 4) + 1) * 4 + 64;
    FUZZ_EXIGE(sub.size() <= fixos + glyf.size() + 4 * 65536, "the subset is no larger than the font");
    return 0;
}
