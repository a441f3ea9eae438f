/*
 * Turns cell writes into a BIFF8 workbook held in memory and saves it inside a compound file. Each
 * write picks the sheet for its row, appends a record to that sheet and notes the used range,
 * while texts and number formats collect in tables shared by the sheets. close() then builds the
 * sheet streams, measures the globals part to learn where each sheet starts, and joins them into
 * one stream for writeCompoundFile. Headers must be written before the rows pass the first sheet,
 * because later sheets copy them on creation.
 */
#include "XlsWriter.h"

#include "Errors.h"
#include "PrivateFiles.h"

#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// BIFF8 record types.
enum : quint16 {
    rBOF = 0x0809, rEOF = 0x000A, rCODEPAGE = 0x0042, rWINDOW1 = 0x003D, rFONT = 0x0031, rFORMAT = 0x041E,
    rXF = 0x00E0, rSTYLE = 0x0293, rBOUNDSHEET = 0x0085, rSST = 0x00FC, rEXTSST = 0x00FF, rCONTINUE = 0x003C,
    rCOLINFO = 0x007D, rDIMENSIONS = 0x0200, rWINDOW2 = 0x023E, rLABELSST = 0x00FD, rNUMBER = 0x0203,
    rBOOLERR = 0x0205
};
constexpr int maxRecordData = 8224;
// These indexes follow the order in which globals() writes the XF records: 0 to 14 are styles, 15
// and 16 the fixed cell formats, and the custom ones come after. Format numbers below 164 are left
// to the built-in formats.
constexpr quint16 xfDefault = 15, xfHeader = 16, firstCustomXf = 17, firstCustomFormat = 164;

void u8(QByteArray &b, quint8 v) { b.append(char(v)); }
void u16(QByteArray &b, quint16 v) { u8(b, v & 0xFF); u8(b, v >> 8); }
void u32(QByteArray &b, quint32 v) { u16(b, v & 0xFFFF); u16(b, v >> 16); }
void f64(QByteArray &b, double v)
{
    // Going through an integer and shifts gives little-endian output whatever the byte order of
    // the machine.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    u32(b, quint32(bits));
    u32(b, quint32(bits >> 32));
}
void patch16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }

// Data must fit one record. The string table, which can outgrow it, goes through ContinuedRecord
// instead.
void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    Q_ASSERT(data.size() <= maxRecordData);
    u16(out, type);
    u16(out, quint16(data.size()));
    out.append(data);
}

bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Characters of an XLUnicodeString: one byte each when all fit Latin-1, else UTF-16LE.
void chars(QByteArray &b, const QString &s, bool compressed, qsizetype from = 0, qsizetype count = -1)
{
    if (count < 0)
        count = s.size() - from;
    for (qsizetype i = from; i < from + count; ++i) {
        if (compressed)
            u8(b, quint8(s[i].unicode()));
        else
            u16(b, s[i].unicode());
    }
}

// ShortXLUnicodeString: 1-byte length.
void shortString(QByteArray &b, const QString &s)
{
    // The length takes one byte, so the text must stay within 255 characters; sheet names are cut
    // to 31 before they get here.
    const bool c = fitsLatin1(s);
    u8(b, quint8(s.size()));
    u8(b, c ? 0 : 1);
    chars(b, s, c);
}

// XLUnicodeString: 2-byte length.
void longString(QByteArray &b, const QString &s)
{
    const bool c = fitsLatin1(s);
    u16(b, quint16(s.size()));
    u8(b, c ? 0 : 1);
    chars(b, s, c);
}

// A record that continues in CONTINUE records when its data passes the limit.
class ContinuedRecord {
public:
    // The record starts with length 0 and end() fills in the real one, so nothing else may be
    // appended to the buffer in between. add() does not split its data: the caller checks room()
    // and calls next() first.
    ContinuedRecord(QByteArray &out, quint16 type) : m_out(out) { begin(type); }
    int room() const { return maxRecordData - m_len; }
    qsizetype recordStart() const { return m_start; }
    void add(const QByteArray &b) { m_out.append(b); m_len += int(b.size()); }
    void next() { end(); begin(rCONTINUE); }
    // The length field sits 2 bytes into the record, right after the type.
    void end() { patch16(m_out, m_start + 2, quint16(m_len)); }

private:
    void begin(quint16 type)
    {
        m_start = m_out.size();
        u16(m_out, type);
        u16(m_out, 0);
        m_len = 0;
    }
    QByteArray &m_out;
    qsizetype m_start = 0;
    int m_len = 0;
};

QByteArray xf(quint16 font, quint16 format, bool style, quint8 used)
{
    QByteArray b;
    u16(b, font);
    u16(b, format);
    u16(b, style ? 0xFFF5 : 0x0001); // locked; a style has parent 0xFFF, a cell the Normal style
    u8(b, 0x20);                     // bottom aligned
    u8(b, 0);
    u8(b, 0);
    // Flags the attribute groups the cell sets itself instead of taking them from its style: 0x08
    // for the header's font, 0x04 for a custom number format.
    u8(b, used);
    u32(b, 0); // no borders
    u32(b, 0);
    u16(b, 0x20C0); // default pattern colours
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    u16(b, 200); // 10 points, in twentieths
    u16(b, 0);
    u16(b, 0x7FFF);
    u16(b, bold ? 700 : 400);
    u16(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    shortString(b, QStringLiteral("Arial"));
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    u16(b, 0x0600); // BIFF8
    u16(b, kind);
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x06);
    return b;
}

} // namespace

// Excel limits a sheet name to 31 characters.
XlsWriter::XlsWriter(const QString &path, const QString &sheetName) : m_path(path), m_sheetName(sheetName.left(31))
{
}

double XlsWriter::serialDate(const QDateTime &value)
{
    // With this base, dates from 1 March 1900 on agree with Excel, which counts a 29 February
    // 1900. Noon on 2024-01-01 gives 45292.5.
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

XlsWriter::Sheet &XlsWriter::sheetFor(int row, int &sheetRow)
{
    // With 65535 data rows per sheet, row 65535 is the last of sheet 0, and row 65536 becomes row
    // 1 of sheet 1, under the repeated header.
    const int perSheet = maxRowsPerSheet - 1; // data rows under the header
    const int index = row == 0 ? 0 : (row - 1) / perSheet;
    sheetRow = row == 0 ? 0 : (row - 1) % perSheet + 1;
    while (m_sheets.size() <= index) {
        Sheet s;
        // Cutting the name to 24 characters leaves room for the space, the parentheses and a
        // number of up to four digits within the limit of 31.
        s.name = m_sheets.isEmpty() ? m_sheetName
                                    : QStringLiteral("%1 (%2)").arg(m_sheetName.left(24)).arg(m_sheets.size() + 1);
        m_sheets.append(s);
        if (m_sheets.size() > 1)
            for (const auto &[col, text] : std::as_const(m_header)) {
                Sheet &last = m_sheets.last();
                quint32 isst = m_stringIndex.value(text);
                // The string table stores the total number of uses, so each repeated header cell
                // counts as one more.
                ++m_stringRefs;
                cellHeader(last.cells, rLABELSST, 10, 0, col, xfHeader);
                u32(last.cells, isst);
                noteCell(last, 0, col);
            }
    }
    // The reference holds until the next call that adds a sheet, since growing the vector can move
    // its elements.
    return m_sheets[index];
}

void XlsWriter::cellHeader(QByteArray &out, quint16 type, quint16 length, int row, int col, quint16 xfIndex)
{
    // Checked before the first byte goes out, so a refused column leaves no partial record in the
    // buffer.
    if (col < 0 || col > 255)
        throw Exception(QStringLiteral("O formato XLS comporta no máximo 256 colunas."));
    u16(out, type);
    // Counts the bytes after type and length: 6 for row, column and XF plus the value, hence 10
    // for a string index, 14 for a double and 8 for a boolean.
    u16(out, length);
    u16(out, quint16(row));
    u16(out, quint16(col));
    u16(out, xfIndex);
}

void XlsWriter::noteCell(Sheet &s, int sheetRow, int col)
{
    // Keeps the extent that sheetStream writes to DIMENSIONS; a lastCol still at -1 marks a sheet
    // without cells.
    s.lastRow = qMax(s.lastRow, sheetRow);
    s.lastCol = qMax(s.lastCol, col);
}

quint16 XlsWriter::xfFor(const QString &format)
{
    if (format.isEmpty())
        return xfDefault;
    auto it = m_formatXf.find(format);
    if (it != m_formatXf.end())
        return *it;
    // Format i takes XF 17 + i and FORMAT number 164 + i, so the first custom code gets 17 and
    // 164. globals() walks m_formats in the same order, and reordering the list would give cells
    // the wrong format.
    const quint16 index = quint16(firstCustomXf + m_formats.size());
    m_formats.append(format);
    m_formatXf.insert(format, index);
    return index;
}

void XlsWriter::setColumnWidth(int col, double characters)
{
    if (col >= m_widths.size())
        m_widths.resize(col + 1, 0.0);
    m_widths[col] = characters;
}

void XlsWriter::writeHeader(int col, const QString &text)
{
    m_header.append({col, text});
    writeString(0, col, text);
    // Header cells use the bold XF: rewrite the XF of the cell just written.
    Sheet &s = m_sheets.first();
    // The string record just appended ends with 10 data bytes: row, column, XF and string index.
    // The XF lies 4 bytes into them. This needs the header cell to be the last thing written to
    // the first sheet, where row 0 goes.
    patch16(s.cells, s.cells.size() - 10 + 4, xfHeader);
}

void XlsWriter::writeString(int row, int col, const QString &text)
{
    constexpr int maxCellText = 32767;
    const QString t = text.size() > maxCellText ? text.left(maxCellText) : text;
    int r;
    Sheet &s = sheetFor(row, r);
    auto it = m_stringIndex.find(t);
    quint32 isst;
    if (it == m_stringIndex.end()) {
        isst = quint32(m_strings.size());
        m_strings.append(t);
        m_stringIndex.insert(t, isst);
    } else {
        isst = *it;
    }
    // Counts uses, not distinct texts: the same text in three cells is one table entry and three
    // references.
    ++m_stringRefs;
    cellHeader(s.cells, rLABELSST, 10, r, col, xfDefault);
    u32(s.cells, isst);
    noteCell(s, r, col);
}

void XlsWriter::writeNumber(int row, int col, double value, const QString &format)
{
    const quint16 xfIndex = xfFor(format);
    int r;
    Sheet &s = sheetFor(row, r);
    cellHeader(s.cells, rNUMBER, 14, r, col, xfIndex);
    f64(s.cells, value);
    noteCell(s, r, col);
}

void XlsWriter::writeDateTime(int row, int col, const QDateTime &value, bool withTime)
{
    // The cell holds a plain number; the format code is what makes it show as a date.
    writeNumber(row, col, serialDate(value),
                withTime ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy"));
}

void XlsWriter::writeBoolean(int row, int col, bool value)
{
    int r;
    Sheet &s = sheetFor(row, r);
    cellHeader(s.cells, rBOOLERR, 8, r, col, xfDefault);
    u8(s.cells, value ? 1 : 0);
    // Zero marks the value as a boolean rather than an error code.
    u8(s.cells, 0);
    noteCell(s, r, col);
}

QByteArray XlsWriter::globals(const QVector<qint64> &sheetOffsets) const
{
    QByteArray out;
    QByteArray b;
    record(out, rBOF, bof(0x0005));
    b.clear();
    u16(b, 1200); // UTF-16 code page
    record(out, rCODEPAGE, b);
    b.clear();
    u16(b, 0);
    u16(b, 0);
    u16(b, 0x4000);
    u16(b, 0x2000);
    u16(b, 0x0038);
    u16(b, 0);
    u16(b, 0);
    u16(b, 1);
    u16(b, 0x0258);
    record(out, rWINDOW1, b);
    // Font index 4 does not exist in BIFF: four regular fonts, then the bold one is index 5.
    for (int i = 0; i < 4; ++i)
        record(out, rFONT, font(false));
    record(out, rFONT, font(true));
    for (int i = 0; i < m_formats.size(); ++i) {
        b.clear();
        u16(b, quint16(firstCustomFormat + i));
        longString(b, m_formats[i]);
        record(out, rFORMAT, b);
    }
    record(out, rXF, xf(0, 0, true, 0x00));
    // Fifteen style XFs must come before the cell XFs, or the default cell format would not land
    // on index 15.
    for (int i = 1; i < 15; ++i)
        record(out, rXF, xf(0, 0, true, 0xF4));
    record(out, rXF, xf(0, 0, false, 0x00)); // 15: default cell
    record(out, rXF, xf(5, 0, false, 0x08)); // 16: header, bold
    for (int i = 0; i < m_formats.size(); ++i)
        record(out, rXF, xf(0, quint16(firstCustomFormat + i), false, 0x04));
    b.clear();
    u16(b, 0x8000); // built-in style "Normal" on XF 0
    u8(b, 0);
    u8(b, 0xFF);
    record(out, rSTYLE, b);
    for (int i = 0; i < m_sheets.size(); ++i) {
        b.clear();
        // Position of the sheet's first record in the workbook stream; zero during the measuring
        // pass of close().
        u32(b, quint32(sheetOffsets.value(i)));
        u8(b, 0);
        u8(b, 0);
        shortString(b, m_sheets[i].name);
        record(out, rBOUNDSHEET, b);
    }

    // Shared strings; a string that does not fit goes on in a CONTINUE record, which
    // then starts with the string's option byte again.
    const int unique = int(m_strings.size());
    // Grows with the table so that there are at most 128 buckets and EXTSST stays within one
    // record: 1024 strings give buckets of 8, and 2000 give buckets of 16.
    const int perBucket = qMax(8, (unique + 127) / 128);
    QVector<QPair<quint32, quint16>> buckets;
    ContinuedRecord sst(out, rSST);
    b.clear();
    u32(b, m_stringRefs);
    u32(b, quint32(unique));
    sst.add(b);
    for (int i = 0; i < unique; ++i) {
        const QString &s = m_strings[i];
        const bool compressed = fitsLatin1(s);
        const int charSize = compressed ? 1 : 2;
        // Keeps a string's 3-byte head together with at least its first character, as the head may
        // not be split between records.
        if (sst.room() < 3 + (s.isEmpty() ? 0 : charSize))
            sst.next();
        // Taken after any move to a new record. The first value is the position in the whole
        // stream, which works because the globals open it; the second counts from the start of the
        // current record, its 4-byte header included.
        if (i % perBucket == 0)
            buckets.append({quint32(out.size()), quint16(out.size() - sst.recordStart())});
        b.clear();
        u16(b, quint16(s.size()));
        u8(b, compressed ? 0 : 1);
        sst.add(b);
        qsizetype done = 0;
        while (done < s.size()) {
            // Rounds down to whole characters, so a UTF-16 unit is not split. A Latin-1 text of
            // 10000 characters at the start of the table puts 8213 in the first record (8224 less
            // 8 for the counts and 3 for the head) and 1787 in the next.
            qsizetype n = qMin<qsizetype>(s.size() - done, sst.room() / charSize);
            if (n == 0) {
                sst.next();
                b.clear();
                u8(b, compressed ? 0 : 1);
                sst.add(b);
                continue;
            }
            b.clear();
            chars(b, s, compressed, done, n);
            sst.add(b);
            done += n;
        }
    }
    sst.end();
    b.clear();
    u16(b, quint16(perBucket));
    for (const auto &[pos, offset] : buckets) {
        u32(b, pos);
        u16(b, offset);
        u16(b, 0);
    }
    record(out, rEXTSST, b);
    record(out, rEOF, {});
    return out;
}

QByteArray XlsWriter::sheetStream(const Sheet &s, bool first) const
{
    QByteArray out;
    QByteArray b;
    record(out, rBOF, bof(0x0010));
    for (int c = 0; c < m_widths.size(); ++c) {
        if (m_widths[c] <= 0)
            continue;
        b.clear();
        u16(b, quint16(c));
        u16(b, quint16(c));
        // Widths are stored in 1/256 of a character, so 12.5 becomes 3200. The upper bound of 255
        // keeps the product within 16 bits.
        u16(b, quint16(qBound(1.0, m_widths[c], 255.0) * 256));
        u16(b, xfDefault);
        u16(b, 0);
        u16(b, 0);
        record(out, rCOLINFO, b);
    }
    b.clear();
    const bool empty = s.lastCol < 0;
    u32(b, 0);
    // DIMENSIONS wants one past the last used row and column: cells up to row 9 and column 2 are
    // stored as 10 and 3.
    u32(b, empty ? 0 : quint32(s.lastRow + 1));
    u16(b, 0);
    u16(b, empty ? 0 : quint16(s.lastCol + 1));
    u16(b, 0);
    record(out, rDIMENSIONS, b);
    out.append(s.cells);
    b.clear();
    u16(b, first ? 0x06B6 : 0x00B6); // grid lines, headers, zeros; the first sheet selected
    u16(b, 0);
    u16(b, 0);
    u16(b, 0x40);
    u16(b, 0);
    u16(b, 0);
    u16(b, 0);
    u32(b, 0);
    record(out, rWINDOW2, b);
    record(out, rEOF, {});
    return out;
}

void XlsWriter::close()
{
    // A workbook needs at least one sheet, so an export without cells still gets an empty one.
    if (m_sheets.isEmpty()) {
        int r;
        sheetFor(0, r);
    }
    QVector<QByteArray> sheets;
    for (int i = 0; i < m_sheets.size(); ++i)
        sheets.append(sheetStream(m_sheets[i], i == 0));
    // The sheet offsets do not change the size of the globals: build twice.
    QVector<qint64> offsets(m_sheets.size(), 0);
    // The first sheet begins where the globals end. With globals of 3000 bytes and a first sheet
    // of 500, the offsets are 3000 and 3500.
    qint64 pos = globals(offsets).size();
    for (int i = 0; i < sheets.size(); ++i) {
        offsets[i] = pos;
        pos += sheets[i].size();
    }
    QByteArray workbook = globals(offsets);
    for (const QByteArray &s : std::as_const(sheets))
        workbook.append(s);
    writeCompoundFile(workbook);
}

// OLE2 compound document, version 3 (512-byte sectors): the stream first, then the
// directory, the allocation table and, for big files, its extension sectors.
void XlsWriter::writeCompoundFile(const QByteArray &workbookData) const
{
    constexpr quint32 endOfChain = 0xFFFFFFFE, freeSect = 0xFFFFFFFF, fatSect = 0xFFFFFFFD, difSect = 0xFFFFFFFC,
                      noStream = 0xFFFFFFFF;
    QByteArray stream = workbookData;
    // Streams under 4096 bytes would belong in the mini stream; padding keeps one layout.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Taken after the padding, so the directory entry reports at least 4096 bytes and readers look
    // for the stream in normal sectors.
    const quint32 streamSize = quint32(stream.size());
    const quint32 nStream = (streamSize + 511) / 512;
    stream.append(QByteArray(nStream * 512 - streamSize, '\0'));
    const quint32 nDir = 1;
    quint32 nFat = 1, nDifat = 0;
    // The allocation table also has to cover its own sectors and the extension ones, so it grows
    // until it fits. With 127 stream sectors, one table sector would need 129 entries but holds
    // 128, so two are used. The header lists the first 109 table sectors, and each extension
    // sector lists 127 more.
    for (;;) {
        nDifat = nFat > 109 ? (nFat - 109 + 126) / 127 : 0;
        if (nFat * 128 >= nStream + nDir + nFat + nDifat)
            break;
        ++nFat;
    }
    // Sector numbers start after the 512-byte header and must match the order of the writes at the
    // end.
    const quint32 dirStart = nStream, fatStart = nStream + nDir, difatStart = fatStart + nFat;

    QByteArray fat;
    // Each entry names the next sector of its chain, and the last one closes it.
    for (quint32 i = 0; i < nStream; ++i)
        u32(fat, i + 1 == nStream ? endOfChain : i + 1);
    u32(fat, endOfChain); // directory
    for (quint32 i = 0; i < nFat; ++i)
        u32(fat, fatSect);
    for (quint32 i = 0; i < nDifat; ++i)
        u32(fat, difSect);
    while (fat.size() < qsizetype(nFat) * 512)
        u32(fat, freeSect);

    QByteArray difat;
    for (quint32 d = 0; d < nDifat; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 fatIndex = 109 + d * 127 + k;
            u32(difat, fatIndex < nFat ? fatStart + fatIndex : freeSect);
        }
        // The last slot of an extension sector links to the next one.
        u32(difat, d + 1 < nDifat ? difatStart + d + 1 : endOfChain);
    }

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    // Sector sizes are given as powers of two: 9 means 512 bytes, and 6 means 64-byte mini
    // sectors.
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0);
    u32(header, nFat);
    u32(header, dirStart);
    u32(header, 0);
    u32(header, 4096);
    u32(header, endOfChain);
    u32(header, 0);
    u32(header, nDifat ? difatStart : endOfChain);
    u32(header, nDifat);
    // These 109 entries follow 76 bytes of fields and bring the header to exactly 512 bytes.
    for (quint32 i = 0; i < 109; ++i)
        u32(header, i < nFat ? fatStart + i : freeSect);

    auto entry = [](QByteArray &dir, const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            u16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        // Length in bytes with the terminating zero, so "Workbook" gives 18.
        u16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        u8(e, type);
        u8(e, name.isEmpty() ? 0 : 1); // black
        u32(e, noStream);
        u32(e, noStream);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0')); // class id, state, times
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        dir.append(e);
    };
    QByteArray dir;
    // The root points to entry 1 as its child and has no chain of its own, because there is no
    // mini stream.
    entry(dir, QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    entry(dir, QStringLiteral("Workbook"), 2, noStream, 0, streamSize);
    // Two empty entries fill the directory sector, which holds four entries of 128 bytes.
    entry(dir, {}, 0, noStream, 0, 0);
    entry(dir, {}, 0, noStream, 0, 0);

    // QSaveFile writes to a temporary file and replaces the target in commit(), which also reports
    // a write that failed earlier. An exception here leaves an existing file untouched.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, motivoGravacao(file, m_path)));
    file.write(header);
    file.write(stream);
    file.write(dir);
    file.write(fat);
    file.write(difat);
    if (!file.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, motivoGravacao(file, m_path)));
}
