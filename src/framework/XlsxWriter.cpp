/*
 * Writes an .xlsx workbook through libxlsxwriter into a temporary file beside the target. The
 * constructor reserves that file and opens the workbook, the write methods pass cells straight to
 * the library and turn its errors into exceptions, and close() finishes the file and renames it
 * over the target. If close() is not reached, the destructor discards the partial file.
 */
#include "XlsxWriter.h"

#include "Errors.h"
#include "PrivateFiles.h"
#include "XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : m_path(path)
{
    // The workbook goes to a new file beside the chosen one, which it replaces only once
    // complete: a failed or cancelled export leaves the folder as it was.
    const QFileInfo destino(path);
    // Staying in the target's folder keeps both names on one file system, which rename() needs.
    QTemporaryFile reserva(destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                           QStringLiteral(".XXXXXX"));
    // The name must outlive this local object, so from here on the class removes the file itself.
    reserva.setAutoRemove(false);
    if (!reserva.open())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
    m_partial = reserva.fileName();
    reserva.close();
    lxw_workbook_options options{};
    // The library keeps just the current row in memory, so rows must arrive in ascending order; a
    // cell for an earlier row would be lost.
    options.constant_memory = LXW_TRUE;
    QByteArray tmp = QDir::tempPath().toLocal8Bit();
    options.tmpdir = tmp.data();
    options.use_zip64 = LXW_TRUE;
    m_book = workbook_new_opt(QFile::encodeName(m_partial).constData(), &options);
    if (!m_book) {
        QFile::remove(m_partial);
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
    }
    m_sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
}

XlsxWriter::~XlsxWriter()
{
    if (m_book) {
        // Not closed: an exception is on its way. Drop the half-written file.
        workbook_close(m_book);
        QFile::remove(m_partial);
    }
}

void XlsxWriter::check(int error, const char *what)
{
    // The exception leaves m_book set, so the destructor still cleans up.
    if (error != LXW_NO_ERROR)
        throw Exception(QStringLiteral("Erro ao gravar a planilha (%1): %2")
                            .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

lxw_format *XlsxWriter::format(const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    // Each code gets one format per workbook, reused by later cells instead of adding a new one
    // for each.
    auto it = m_formats.find(code);
    if (it != m_formats.end())
        return *it;
    lxw_format *f = workbook_add_format(m_book);
    format_set_num_format(f, code.toUtf8().constData());
    m_formats.insert(code, f);
    return f;
}

void XlsxWriter::setColumnWidth(int col, double characters)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), characters, nullptr), "coluna");
}

void XlsxWriter::writeHeader(int col, const QString &text)
{
    check(worksheet_write_string(m_sheet, 0, lxw_col_t(col), text.toUtf8().constData(), m_bold), "título");
}

void XlsxWriter::writeString(int row, int col, const QString &text)
{
    // The format's limit for one cell.
    constexpr int maxCellText = 32767;
    const QString t = text.size() > maxCellText ? text.left(maxCellText) : text;
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), t.toUtf8().constData(), nullptr), "texto");
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString &code)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format(code)), "número");
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime &value, bool withTime)
{
    // Uses the same day count as the .xls export, so both show the same dates.
    writeNumber(row, col, XlsWriter::serialDate(value),
                withTime ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy"));
}

void XlsxWriter::writeBoolean(int row, int col, bool value)
{
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, nullptr), "lógico");
}

void XlsxWriter::close()
{
    lxw_workbook *book = m_book;
    // workbook_close frees the workbook even when it fails; clearing the member first keeps the
    // destructor from closing it again.
    m_book = nullptr;
    // Cleared so that an error left by an earlier call is not taken for the cause of this one.
    errno = 0;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        // The zip writer names only itself ("Zip generic error ZIP_ERRNO"): the system's
        // error, or a disk left without free space, says what happened.
        const int erro = errno;
        const QStorageInfo disco(QFileInfo(m_partial).absolutePath());
        // A full disk or quota comes first, then any other system error, and the library's own
        // text when errno stayed 0.
        const QString motivo = erro == ENOSPC || erro == EDQUOT || (disco.isValid() && disco.bytesAvailable() == 0)
                                   ? motivoGravacao(ENOSPC)
                               : erro != 0 ? motivoGravacao(erro)
                                           : QString::fromUtf8(lxw_strerror(e));
        QFile::remove(m_partial);
        throw Exception(QStringLiteral("Erro ao gravar a planilha %1: %2").arg(m_path, motivo));
    }
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_path).constData()) != 0) {
        // Read before the removal, which could overwrite errno.
        const QString motivo = motivoGravacao(errno);
        QFile::remove(m_partial);
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(m_path, motivo));
    }
}
