#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The active language of the workplace (1 Portuguese, 2 Spanish, 3 English, from the
// host's "LANGUAGE" parameter) and a small table of the texts the window bases
// translate. Texts are found by their Portuguese form or by an id.
//
// Windows set their translated texts when built and again when the language
// changes:
//     Translations::follow(this, [this] { B_Novo->setText(tr3("&Novo", "&Nuevo", "&New")); });
class Translations : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    static Translations &instance();

    // Anything but 2 or 3 selects Portuguese.
    static void setLanguage(int language);
    static int language();

    // The text of the active language; an empty Spanish or English text falls back
    // to the Portuguese one.
    static QString tr3(const QString &pt, const QString &es, const QString &en);

    // The table: text(key) looks the key up as an id, then as a Portuguese text, and
    // returns the active language's text; an unknown key comes back unchanged.
    static void add(const QString &pt, const QString &es, const QString &en, const QString &id = {});
    static QString text(const QString &key);

    // Runs retranslate now and after every language change while context lives
    // (guarded: a throwing handler never crosses the event loop).
    static void follow(QObject *context, std::function<void()> retranslate);

signals:
    void languageChanged(int language);

private:
    Translations();
};

// Shorthand for window code.
inline QString tr3(const QString &pt, const QString &es, const QString &en)
{
    return Translations::tr3(pt, es, en);
}
