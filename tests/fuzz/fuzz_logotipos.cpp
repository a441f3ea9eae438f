// Stored logo pictures: any bytes, no crash, and a decoded picture is never larger
// than the bound a logo gets.
#include "Fuzz.h"
#include "Rotinas.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage imagem = ImagemLogotipo(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    FUZZ_EXIGE(imagem.isNull() || (imagem.width() <= 4096 && imagem.height() <= 4096), "a logo stays logo-sized");
    return 0;
}
