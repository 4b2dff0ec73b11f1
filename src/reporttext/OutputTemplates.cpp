#include "OutputTemplates.h"

#include "Cp932.h"
#include "LineBreakMark.h"
#include "ProfileFile.h"

namespace {

const QString section = QStringLiteral("output");

struct Key
{
    const char *name;
    QString OutputTemplates::*field;
    bool multiLine;
};
// The order in which the file has always been written and read.
constexpr Key keys[] = {
    {"versepa", &OutputTemplates::verSepa, false}, {"debsepa", &OutputTemplates::debSepa, false},
    {"before", &OutputTemplates::before, true},    {"after", &OutputTemplates::after, true},
    {"verfont", &OutputTemplates::verFont, true},  {"debfont", &OutputTemplates::debFont, true},
};

QString storedForm(const Key &key, const OutputTemplates &t)
{
    const QString &text = t.*key.field;
    return key.multiLine ? LineBreakMark::encode(text) : text;
}

} // namespace

OutputTemplates OutputTemplates::defaults()
{
    return OutputTemplates{
        QStringLiteral("%APPNAME%\r\nデバッグの記録\r\n\r\n開発者：%CREATOR%\r\n"),
        QStringLiteral("\r\n以上\r\n"),
        QStringLiteral("%N%--------------------%N%"),
        QStringLiteral("%N%"),
        QStringLiteral("%NAME% %DATE%\r\n"),
        QStringLiteral("No.%NUMBER% %DATE%\r\n"),
    };
}

namespace OutputSettingsFile {

QString path(const QString &programDir)
{
    return programDir + QStringLiteral("/Quillbar.ini");
}

OutputTemplates reload(const ProfileFile &file, OutputTemplates current)
{
    for (const Key &key : keys) {
        QString &text = current.*key.field;
        text = file.text(section, QLatin1String(key.name), text);
    }
    for (const Key &key : keys)
        if (key.multiLine)
            current.*key.field = LineBreakMark::decode(current.*key.field);
    return current;
}

Result store(ProfileFile &file, const OutputTemplates &templates)
{
    for (const Key &key : keys) {
        const QString value = storedForm(key, templates);
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
            !Cp932::canEncode(value))
            return Result::failure(ProfileFile::cannotWrite(file.path()));
    }
    for (const Key &key : keys)
        file.setText(section, QLatin1String(key.name), storedForm(key, templates));
    return Result::success();
}

} // namespace OutputSettingsFile
