#pragma once
#include <QString>

// Settings of the installation that must never live in the repository (the role
// password, the own-connection login). Each key is read from the environment
// variable MAINT_<KEY> first, else from the config file: $MAINT_CONFIG, or
// $XDG_CONFIG_HOME/maintenance/maintenance.conf (~/.config when unset), with lines
// "key = value" ('#' and ';' start comments, [sections] are ignored). Values are
// never logged or shown. A config file that keeps a password (role_password,
// password) is refused (Exception naming it) when other users may read or change
// it, or it is another user's.
class Settings {
public:
    // "role_password", "server_name", "user_name", "password", "slow_statement_ms"
    // (statements slower than this many ms are logged; default 500, -1 none);
    // empty when unset.
    static QString value(const QString &key);

    static QString rolePassword() { return value(QStringLiteral("role_password")); }
    static QString serverName() { return value(QStringLiteral("server_name")); }
    static QString userName() { return value(QStringLiteral("user_name")); }
    static QString password() { return value(QStringLiteral("password")); }

    static QString configFilePath();
};
