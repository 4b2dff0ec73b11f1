/*
 * Moves the descriptive texts between AppInformation and one section of a profile file, or from
 * one such file to another. A single table pairs each key with its member, and read, write and
 * carry all loop over it, so a row added there reaches all three.
 */
#include "AppInformation.h"

#include "Cp932.h"
#include "ProfileFile.h"

#include <algorithm>
#include <iterator>

namespace {

const QString section = QStringLiteral("application");

// The stored fields in the order the file has always held them.
struct StoredField
{
    const char *key;
    // A pointer to member: for the first row, info.*f.field is info.creator.
    QString AppInformation::*field;
};
constexpr StoredField storedFields[] = {
    {"creator", &AppInformation::creator}, {"info", &AppInformation::info},
    {"comment", &AppInformation::comment}, {"other1", &AppInformation::other1},
    {"other2", &AppInformation::other2},   {"other3", &AppInformation::other3},
};

} // namespace

namespace AppInformationFile {

void read(const ProfileFile &file, AppInformation &info)
{
    for (const StoredField &f : storedFields)
        info.*f.field = file.text(section, QLatin1String(f.key), QString());
}

Result write(ProfileFile &file, const AppInformation &info)
{
    // Checked first, so a refused field leaves the document untouched.
    for (const StoredField &f : storedFields) {
        const QString &value = info.*f.field;
        // One bad field refuses them all: a line feed in other3 means that creator is not set
        // either.
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
            !Cp932::canEncode(value))
            return Result::failure(ProfileFile::cannotWrite(file.path()));
    }
    for (const StoredField &f : storedFields)
        file.setText(section, QLatin1String(f.key), info.*f.field);
    return Result::success();
}

void carry(const ProfileFile &from, ProfileFile &to)
{
    const QByteArray name = section.toLatin1();
    // A single key found is enough to go on. If from holds only creator, to receives that one and
    // loses its other five.
    if (std::none_of(std::begin(storedFields), std::end(storedFields),
                     [&](const StoredField &f) { return from.contains(name, f.key); }))
        return;
    for (const StoredField &f : storedFields) {
        // The test is for the key, not for a text, so the empty default passed to value is never
        // what gets copied.
        if (from.contains(name, f.key))
            to.setValue(name, f.key, ProfileFile::protect(from.value(name, f.key, QByteArray())));
        else
            to.removeKey(name, f.key);
    }
}

} // namespace AppInformationFile
