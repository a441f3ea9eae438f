#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a PDF back as a reader would: pdftotext -layout, one text per page.
inline QStringList pdfPaginas(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(120000);
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// "Pages:" and the page size line of pdfinfo.
struct PdfInfo {
    int paginas = 0;
    double largura = 0, altura = 0; // points
    bool paisagem() const { return largura > altura; }
};
inline PdfInfo pdfInfo(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    PdfInfo info;
    const auto pg = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pg.hasMatch())
        info.paginas = pg.captured(1).toInt();
    const auto tam = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    if (tam.hasMatch()) {
        info.largura = tam.captured(1).toDouble();
        info.altura = tam.captured(2).toDouble();
    }
    return info;
}
