#pragma once
// A report's pages written as a PDF file by the report engine itself.
//
// Qt's PDF writer places every glyph with a text operator of its own and
// compresses the page through it: on a dense printout (a page of sixty lines of
// nine cells) that was most of the printing time. Here a text is one operator
// with its glyphs in a row, moved only where the layout moves them from the
// font's advances; glyphs and positions are those Qt's layout gives, the fonts
// are embedded once per document as subsets of the glyphs used, with the
// characters they stand for so the text can be searched and copied.
#include "Report.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
struct ReportPdfFonts;

class ReportPdfWriter {
public:
    // Writes to `out` (open for writing); pages come one by one.
    explicit ReportPdfWriter(QIODevice &out);
    ~ReportPdfWriter();
    ReportPdfWriter(const ReportPdfWriter &) = delete;
    ReportPdfWriter &operator=(const ReportPdfWriter &) = delete;

    // One page of `doc` (its styles and images), with "Página N de M" taking `pageCountShown`.
    void addPage(const ReportDocument &doc, const ReportPage &page, int pageCountShown);
    // Fonts, page tree and cross-reference table; throws when the device failed.
    void finish(const QString &title, const QString &creator);

    // The whole document, or pages from..to (1-based, inclusive), to a file
    // replaced only once complete.
    static void write(const ReportDocument &doc, const QString &path, const QString &title, int from = 0,
                      int to = 0);

private:
    int newObject();
    void beginObject(int id);
    void writeStream(int id, const QByteArray &data, const QByteArray &dictionary = {});
    void put(const QByteArray &bytes);
    int imageObject(const ReportDocument &doc, int image);

    QIODevice &m_out;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number - 1; -1 until written
    std::vector<int> m_pages;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    std::map<int, int> m_images; // document's image index -> object
    std::unique_ptr<ReportPdfFonts> m_fonts;
};
