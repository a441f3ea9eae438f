// Stored orderings of the filter dialog (comma text, an item with blanks or commas
// in double quotes): any text, no crash; a list written reads back as itself, and a
// text read and written once reads back the same.
#include "Fuzz.h"
#include "TextoVirgulas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    QStringList itens;
    for (int n = l.byte() % 6; n > 0; --n)
        if (const QString t = l.texto(20); !t.isEmpty())
            itens << t;
    const QString texto = l.resto();
    FUZZ_EXIGE(TextoVirgulas::separa(TextoVirgulas::junta(itens)) == itens, "a written list reads back");
    const QStringList lidos = TextoVirgulas::separa(texto);
    FUZZ_EXIGE(TextoVirgulas::separa(TextoVirgulas::junta(lidos)) == lidos, "read, written, read again");
    return 0;
}
