#include "UiSetup.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifdef QB_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

struct FontStandIn
{
    QString name;
    QStringList families;
};

#ifdef QB_FONTCONFIG
// No fontconfig alias points the Windows names anywhere useful. Told to
// fontconfig, a name Qt does not know costs one fallback sort per script,
// which finds the stand-in first; Qt's own substitutions would cost a second
// sort for the stand-in as well, for every script.
bool tellFontconfig(const QList<FontStandIn> &standIns)
{
    QByteArray rules("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>");
    for (const FontStandIn &standIn : standIns) {
        rules += "<alias binding=\"same\"><family>" + standIn.name.toUtf8() + "</family><accept>";
        for (const QString &family : standIn.families)
            rules += "<family>" + family.toUtf8() + "</family>";
        rules += "</accept></alias>";
    }
    rules += "</fontconfig>";
    FcConfig *config = FcConfigGetCurrent();
    return config && FcConfigParseAndLoadFromMemory(
                         config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcFalse);
}
#endif

void standInForWindowsFonts()
{
    const QStringList proportional{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList fixed{QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")};
    const QList<FontStandIn> standIns{
        {QString::fromUtf16(UiSetup::kProportionalFont), proportional},
        {QStringLiteral("MS PGothic"), proportional},
        {QString::fromUtf16(UiSetup::kFixedFont), fixed},
        {QStringLiteral("MS Gothic"), fixed},
    };
#ifdef QB_FONTCONFIG
    if (tellFontconfig(standIns))
        return;
#endif
    // Without this Qt resolves the names to a Latin font.
    for (const FontStandIn &standIn : standIns)
        QFont::insertSubstitutions(standIn.name, standIn.families);
}

} // namespace

namespace UiSetup {

void setUpJapaneseUi(QCoreApplication &app)
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    standInForWindowsFonts();

    auto *translator = new QTranslator(&app);
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace UiSetup
