// The spreadsheet writers fed random cells: any sequence of headers, texts,
// numbers (NaN and infinities too), dates, booleans, widths and row jumps past the
// sheet's last row, then close. No crash; a failure is an Exception with a message;
// the file exists after close.
#include "Errors.h"
#include "Fuzz.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

template <typename W>
void escreve(W &w, Leitor l)
{
    int linha = 1;
    for (int passos = 0; !l.fim() && passos < 200; ++passos) {
        const uint8_t op = l.byte();
        const int coluna = l.byte();
        const uint8_t salto = l.byte();
        linha += salto == 255 ? XlsWriter::maxRowsPerSheet : salto % 3;
        switch (op % 6) {
        case 0: w.writeHeader(coluna, l.texto()); break;
        case 1: w.writeString(linha, coluna, l.texto(1000)); break;
        case 2: w.writeNumber(linha, coluna, l.numero(), l.texto(20)); break;
        case 3: {
            const qint64 ms = l.inteiro();
            w.writeDateTime(linha, coluna, QDateTime::fromMSecsSinceEpoch(ms), l.byte() & 1);
            break;
        }
        case 4: w.writeBoolean(linha, coluna, l.byte() & 1); break;
        case 5: w.setColumnWidth(coluna, l.numero()); break;
        }
    }
    w.close();
}

template <typename W>
void planilha(const QString &caminho, const uint8_t *data, size_t size)
{
    QFile::remove(caminho);
    try {
        W w(caminho);
        escreve(w, Leitor(data, size));
    } catch (const Exception &e) {
        FUZZ_EXIGE(!e.message().isEmpty(), "a failure says why");
        return;
    }
    FUZZ_EXIGE(QFileInfo(caminho).size() > 0, "the closed file is there");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString pasta = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/maint-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(p);
        return p;
    }();
    planilha<XlsWriter>(pasta + QStringLiteral("/f.xls"), data, size);
    planilha<XlsxWriter>(pasta + QStringLiteral("/f.xlsx"), data, size);
    return 0;
}
