/*
 * Changes Qt settings shared by the whole process: the default locale, substitutes for the
 * Japanese font names, and a translator for Qt's own texts.
 */
#include "UiSetup.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace UiSetup {

void setUpJapaneseUi(QCoreApplication &app)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);

    // No fontconfig alias points the Windows names anywhere useful; without
    // this Qt resolves them to a Latin font.
    const QStringList proportional{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList fixed{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")};
    // Substitutes are tried in list order. They are looked up by name, so the full-width and the
    // ASCII spelling each need an entry.
    QFont::insertSubstitutions(QString::fromUtf16(kProportionalFont), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportional);
    QFont::insertSubstitutions(QString::fromUtf16(kFixedFont), fixed);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), fixed);

    // Owned by the application because installTranslator() keeps only the pointer; if loading
    // fails, Qt's texts stay untranslated.
    auto *translator = new QTranslator(&app);
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace UiSetup
