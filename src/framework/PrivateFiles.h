#pragma once
#include <QByteArray>
#include <QString>

class QFileDevice;

// Why a file could not be written, in the user's words: a full disk (or an
// exhausted quota) and a read-only or forbidden place are said plainly; anything
// else by the system's own text. `erro` is the errno of the failed call.
QString motivoGravacao(int erro);
// The same for a Qt file that failed to be written at `caminho`; where Qt does not
// know why, a disk without free space is recognised by looking at it.
QString motivoGravacao(const QFileDevice &arquivo, const QString &caminho);

// Files that leave the database for the desktop's programs (attachments to view or
// print). On a machine shared by several users they go only into a folder of the
// user's own, under names that cannot leave it, and never through a link someone
// planted: each write makes a new file and replaces nothing.
class PrivateFiles {
public:
    // `area` names the folder under the system's temporary path: "<area>-<user id>".
    explicit PrivateFiles(QString area = QStringLiteral("QUENTARO"));

    // The private folder, made with owner-only rights when missing. Throws Exception
    // when it cannot be made, or when it is a link, belongs to another user or is
    // open to others.
    QString folder() const;

    // Writes `content` into a new file of the folder named after the file-name part of
    // `name` (a folder part, from whatever machine, is dropped); when that name is
    // taken the file becomes "name (2).ext", "name (3).ext"... Returns its path.
    // Throws Exception (nothing is left behind) when it cannot be written.
    QString write(const QString &name, const QByteArray &content) const;

    // The part of `name` used for the file: after the last '/' or '\', without
    // control characters; empty when nothing usable is left ("", ".", "..").
    static QString fileNamePart(const QString &name);

private:
    QString m_area;
};
