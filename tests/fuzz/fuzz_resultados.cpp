// Decoding of the server's results, in text and in binary form, for every type the
// data layer reads: any bytes, no crash, no read past them; binary integers and
// booleans decode to what they hold.
#include "Fuzz.h"
#include "PgTypes.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    static const Oid oids[] = {16, 17, 20, 21, 23, 25, 700, 701, 1042, 1043, 1082, 1083, 1114, 1184, 1700, 26, 114, 0};
    const Oid oid = oids[l.byte() % (sizeof oids / sizeof oids[0])];
    const int typmod = int(l.byte()) - 1;
    const QByteArray bytes = l.bytesResto();
    const pgtypes::ColumnType tipo = pgtypes::columnType(oid, typmod);
    // Exactly the bytes, in a buffer of their own, so a read past them is caught.
    const QByteArray texto(bytes.constData(), bytes.size()); // NUL-terminated, as libpq gives text
    pgtypes::fromText(texto.constData(), int(texto.size()), tipo.conv);
    if (pgtypes::binaryReadable(oid)) {
        std::unique_ptr<char[]> exato(new char[size_t(bytes.size()) + 1]);
        std::memcpy(exato.get(), bytes.constData(), size_t(bytes.size()));
        const Value v = pgtypes::fromBinary(exato.get(), int(bytes.size()), oid, tipo.conv);
        if (oid == 23 && bytes.size() == 4)
            FUZZ_EXIGE(v.toLongLong() == qFromBigEndian<qint32>(bytes.constData()), "int4 decodes");
        if (oid == 20 && bytes.size() == 8)
            FUZZ_EXIGE(v.toLongLong() == qFromBigEndian<qint64>(bytes.constData()), "int8 decodes");
        if (oid == 16 && bytes.size() == 1)
            FUZZ_EXIGE(v.toBool() == (bytes[0] != 0), "bool decodes");
    }
    return 0;
}
