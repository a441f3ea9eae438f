#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes an .xls file in the BIFF8 format (Excel 97 and later): an OLE2 compound
// document holding one "Workbook" stream. Cells are kept as records in memory and
// the file is written by close(). Texts go to the shared string table, so accents
// and long texts survive. Rows must come in ascending order; row 0 is the header.
// A sheet holds at most 65 536 rows: further rows continue on new sheets, each
// starting with the same header. Failures throw Exception.
class XlsWriter {
public:
    explicit XlsWriter(const QString &path, const QString &sheetName = QStringLiteral("Planilha1"));
    XlsWriter(const XlsWriter &) = delete;
    XlsWriter &operator=(const XlsWriter &) = delete;

    void setColumnWidth(int col, double characters);
    void writeHeader(int col, const QString &text); // bold, row 0
    void writeString(int row, int col, const QString &text);
    void writeNumber(int row, int col, double value, const QString &format = {});
    void writeDateTime(int row, int col, const QDateTime &value, bool withTime);
    void writeBoolean(int row, int col, bool value);
    void close();

    // Days since 1899-12-30 with the time as the fraction, as spreadsheets count.
    static double serialDate(const QDateTime &value);

    static constexpr int maxRowsPerSheet = 65536;

private:
    struct Sheet {
        QString name;
        QByteArray cells;
        int lastRow = 0;
        int lastCol = -1;
    };
    Sheet &sheetFor(int row, int &sheetRow);
    void cellHeader(QByteArray &out, quint16 type, quint16 length, int row, int col, quint16 xf);
    void noteCell(Sheet &s, int sheetRow, int col);
    quint16 xfFor(const QString &format);
    QByteArray globals(const QVector<qint64> &sheetOffsets) const;
    QByteArray sheetStream(const Sheet &s, bool first) const;
    void writeCompoundFile(const QByteArray &workbook) const;

    QString m_path, m_sheetName;
    QVector<Sheet> m_sheets;
    QVector<QPair<int, QString>> m_header; // repeated on every sheet
    QVector<double> m_widths;
    QStringList m_formats;             // custom number formats, index 164 + i
    QHash<QString, quint16> m_formatXf; // format code -> XF index
    QStringList m_strings;             // shared string table
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringRefs = 0;
};
