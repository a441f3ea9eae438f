/*
 * Fills the three flags from a one-row query on the server.
 */
#include "DireitosUsuario.h"

#include "Query.h"

DireitosUsuario DireitosUsuario::le()
{
    // A local query: released also when the statement fails.
    Query q;
    // NVL turns an unset right into 0, and only exactly 1 counts as a denial: 0 or 2 leaves its
    // flag false.
    q.setSqlText(QStringLiteral(
        "SELECT NVL(vexor_pkg_vexor.get_no_insert(),0) NO_INSERT, NVL(vexor_pkg_vexor.get_no_update(),0) NO_UPDATE, "
        "NVL(vexor_pkg_vexor.get_no_delete(),0) NO_DELETE from DUAL"));
    q.open();
    DireitosUsuario d;
    d.NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    d.NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    d.NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return d;
}
