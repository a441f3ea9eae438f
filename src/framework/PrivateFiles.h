#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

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
// user's own, that no other user can make first, under names that cannot leave it,
// and never through a link someone planted. Each view is a new file in a folder of
// its own, under the stored name; the views of programs no longer running are
// removed the next time the folder is used.
class PrivateFiles {
public:
    // `area` names the folder: "$XDG_RUNTIME_DIR/maintenance-<area>" when the runtime
    // folder is the user's own and closed to others, else
    // "${XDG_CACHE_HOME:-~/.cache}/maintenance/<area>".
    explicit PrivateFiles(QString area = QStringLiteral("QUENTARO"));

    // The private folder, made with owner-only rights when missing. Throws Exception
    // when it cannot be made, or when it is a link, belongs to another user or is
    // open to others.
    QString folder() const;

    // Writes `content` into a new file named after the file-name part of `name` (a
    // folder part, from whatever machine, is dropped), in a new folder of its own
    // inside folder(). Returns its path. Throws Exception (nothing is left behind)
    // when it cannot be written.
    QString write(const QString &name, const QByteArray &content) const;
    // The same, the content given in pieces: `fill` calls the sink as often as it needs.
    using Sink = std::function<void(const char *data, qsizetype size)>;
    QString write(const QString &name, const std::function<void(const Sink &)> &fill) const;

    // Removes the views made by this user's programs that no longer run.
    void removeEndedViews() const;

    // The part of `name` used for the file: after the last '/' or '\', without
    // control characters; empty when nothing usable is left ("", ".", "..").
    static QString fileNamePart(const QString &name);

private:
    QString m_area;
};
