#pragma once
#include <QTextStream>
#include <QDateTime>

#include "Database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The library's data module: the one connection `Database1` (alias "Data_Base")
// every query runs on, the active language and the grid pack's translated texts.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    Database *Database1 = nullptr;

    // Parameter list used when the library opens a connection of its own; the
    // login comes from the installation's settings.
    static QStringList parametrosArmazenados();

    // Connect handler: role, session formats and company of an own connection.
    void Database1AfterConnect(Database &sender);

    // The hand-over sequence of the host: attach, read the rows, detach, replace the
    // parameter list, attach again. These are the pieces, callable in that order.
    void anexa(PGconn *handle) { Database1->attach(handle); }
    void desanexa() { Database1->detach(); }
    void substituiParametros(const QString &texto); // one "NAME=value" per line

    // Active language of the windows: 1 Portuguese, 2 Spanish, 3 English.
    int languageId() const { return m_languageId; }
    void setLanguageId(int id);

    // Texts of the grid translation file, by the grid text's name; empty when
    // there is no file.
    const QHash<QString, QString> &traducoesGrid() const { return m_traducoesGrid; }
    // Reads a translation file; throws Exception when it exists but cannot be read.
    void carregaTraducoesGrid(const QString &arquivo);
    static QString arquivoTraducaoGrid(); // "traducaodevexpress.ini" beside the executable
    // The texts of a translation file's grid language, read from `in`.
    static QHash<QString, QString> leTraducoesGrid(QTextStream &in);

signals:
    void languageChanged(int languageId);

private:
    void DataModuleCreate();

    int m_languageId = 1;
    QHash<QString, QString> m_traducoesGrid;
};

// Created at load, destroyed by LibExit.
extern TDataModule_Library *DataModule_Library;
