#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes one worksheet of an .xlsx file row by row (libxlsxwriter in constant
// memory mode: rows must come in ascending order, which keeps 100 000-row exports
// small in memory). Number formats are spreadsheet format codes ("#,##0.00").
// Failures throw Exception; the file appears, complete, only at close().
class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path, const QString &sheetName = QStringLiteral("Planilha1"));
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    void setColumnWidth(int col, double characters);
    void writeHeader(int col, const QString &text); // bold, row 0
    void writeString(int row, int col, const QString &text);
    void writeNumber(int row, int col, double value, const QString &format = {});
    void writeDateTime(int row, int col, const QDateTime &value, bool withTime);
    void writeBoolean(int row, int col, bool value);
    void close();

private:
    lxw_format *format(const QString &code);
    void check(int error, const char *what);

    QString m_path;
    QString m_partial; // the file being written, renamed to m_path by close()
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    QHash<QString, lxw_format *> m_formats;
};
