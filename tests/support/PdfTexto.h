#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// A PDF a test wrote must be sound, not only readable: pdftotext reads past a
// damaged cross-reference table, qpdf --check does not. Fails the test otherwise.
inline ::testing::AssertionResult pdfIntegro(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), arquivo});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "qpdf --check did not run on " << arquivo.toStdString();
    // 0: no problem; 3: warnings only (also a fault for a file we write).
    if (p.exitCode() != 0)
        return ::testing::AssertionFailure() << "qpdf --check " << arquivo.toStdString() << " (exit " << p.exitCode()
                                             << "):\n" << p.readAllStandardOutput().toStdString()
                                             << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// Reads a PDF back as a reader would: pdftotext -layout, one text per page.
// The file is checked with qpdf first.
inline QStringList pdfPaginas(const QString &arquivo)
{
    EXPECT_TRUE(pdfIntegro(arquivo));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(120000);
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// "Pages:" and the page size line of pdfinfo (the file checked with qpdf first).
struct PdfInfo {
    int paginas = 0;
    double largura = 0, altura = 0; // points
    bool paisagem() const { return largura > altura; }
};
inline PdfInfo pdfInfo(const QString &arquivo)
{
    EXPECT_TRUE(pdfIntegro(arquivo));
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
