/*
 * Keeps the six report templates, and a few settings beside them, in profile files. One table ties
 * each key to its member of OutputTemplates, and reading, storing and counting all loop over it.
 * Text goes out through storedForm, which puts marks for line breaks, and comes back through
 * reload, which lays stored values over a given set and decodes the marks. Template sets use the
 * same functions on a file of their own, so both kinds of file share one format.
 */
#include "OutputTemplates.h"

#include "Cp932.h"
#include "LineBreakMark.h"
#include "NativePath.h"
#include "ProfileFile.h"

#include <QFileInfo>

namespace {

const QString section = QStringLiteral("output");
const QString informationSection = QStringLiteral("information");

// The member pointer lets one loop serve all six templates. A wrong multiLine flag would leave
// marks undecoded, or make store refuse the text for its raw line breaks.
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
    // The values follow the order of the struct's members, not that of keys. All six are QString,
    // so a swapped pair would still compile.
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
        // The present text is passed as the fallback, which is how a missing key leaves its
        // template alone.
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
    // All values are checked before the first is set, so a refusal cannot leave half a set behind.
    // A separator holding a raw CR LF is refused here, as storedForm encodes only multi-line
    // templates.
    for (const Key &key : keys) {
        const QString value = storedForm(key, templates);
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
            !Cp932::canEncode(value))
            return Result::failure(Result::Kind::cannotEncode, ProfileFile::cannotWrite(file.path()));
    }
    for (const Key &key : keys)
        file.setText(section, QLatin1String(key.name), storedForm(key, templates));
    return Result::success();
}

int windowHeight(const ProfileFile &file)
{
    bool ok = false;
    const int height = file.value("window", "height", QByteArray()).toInt(&ok);
    // "600" gives 600; "-5", "abc" and an empty value all give 0.
    return ok && height > 0 ? height : 0;
}

void storeWindowHeight(ProfileFile &file, int height)
{
    file.setValue("window", "height", QByteArray::number(height));
}

} // namespace OutputSettingsFile

namespace OutputSettingsFile {

int storedTemplateCount(const ProfileFile &file)
{
    int count = 0;
    for (const Key &key : keys)
        count += file.contains(section.toLatin1(), key.name) ? 1 : 0;
    return count;
}

QString company(const ProfileFile &file)
{
    return file.text(informationSection, QStringLiteral("company"), QString());
}

Result storeCompany(ProfileFile &file, const QString &company)
{
    if (!file.setText(informationSection, QStringLiteral("company"), company))
        return Result::failure(Result::Kind::cannotEncode, ProfileFile::cannotWrite(file.path()));
    return Result::success();
}

} // namespace OutputSettingsFile

namespace TemplateSets {

QList<Shipped> shipped()
{
    // Paths beginning with ":/" are Qt resources inside the program, which QFileInfo in load can
    // look up like files.
    return {{QStringLiteral("Markdown リリースノート"), QStringLiteral(":/templates/release-notes.ini")},
            {QStringLiteral("お知らせの手紙（テキスト）"), QStringLiteral(":/templates/letter.ini")}};
}

ResultOf<OutputTemplates> load(const QString &path, const OutputTemplates &current)
{
    using Out = ResultOf<OutputTemplates>;
    if (!QFileInfo(path).isFile())
        return Out::failure(Result::Kind::badRequest,
                            QStringLiteral("テンプレート集 %1 がありません。").arg(nativePath(path)));
    ProfileFile file(path);
    if (const Result loaded = file.load(); !loaded)
        return Out::failure(loaded);
    // Without this check reload would hand back current unchanged, and a wrong file would pass for
    // a loaded set.
    if (OutputSettingsFile::storedTemplateCount(file) == 0)
        return Out::failure(
            Result::Kind::badFile,
            QStringLiteral("%1 にはテンプレートがありません（セクション [output]）。").arg(nativePath(path)));
    return Out::success(OutputSettingsFile::reload(file, current));
}

Result save(const QString &path, const OutputTemplates &templates)
{
    return ProfileFile::update(path,
                               [&](ProfileFile &file) { return OutputSettingsFile::store(file, templates); });
}

} // namespace TemplateSets
