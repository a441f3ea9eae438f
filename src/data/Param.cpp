/*
 * Finds and collects statement parameters through one case-blind linear search, so add and byName
 * agree on which names are equal.
 */
#include "Param.h"
#include "Errors.h"

Param *Params::find(const QString &name)
{
    for (Param &p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param *Params::find(const QString &name) const
{
    return const_cast<Params *>(this)->find(name);
}

Param &Params::byName(const QString &name)
{
    if (Param *p = find(name))
        return *p;
    throw Exception(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

Param &Params::add(const QString &name, FieldType type)
{
    // A repeated name returns the existing parameter and ignores the type argument.
    if (Param *p = find(name))
        return *p;
    m_items.append(Param(name, type));
    return m_items.last();
}
