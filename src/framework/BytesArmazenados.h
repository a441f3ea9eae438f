#pragma once
#include <QString>
#include <functional>

// Reads one stored bytea value (an attached file) in slices of bounded size, all
// from one snapshot, and hands each slice on as it arrives: memory stays small
// whatever the size of the file.
namespace BytesArmazenados {

constexpr qint64 TamanhoFatia = 8 * 1024 * 1024;

using Destino = std::function<void(const char *data, qsizetype size)>;

// On the session's database. `tabela`, `coluna` and `chave` are the program's own
// names; `id` the row's key; `tag` the program's statement tag, if it has one.
// Nothing is handed on when the value is null. Throws Exception when the row does
// not exist (anymore).
void le(const QString &tabela, const QString &coluna, const QString &chave, qlonglong id,
        const Destino &grava, const QString &tag = {});

} // namespace BytesArmazenados
