#pragma once

#include "Result.h"

#include <QList>
#include <QString>

class ProfileFile;

// The six texts that lay out a report. Line breaks inside the four
// multi-line templates are CR LF; the two separators hold "%N%" where a
// line break belongs.
struct OutputTemplates
{
    QString before;  // front text
    QString after;   // closing text
    QString verSepa; // version separator
    QString debSepa; // entry separator
    QString verFont; // version heading
    QString debFont; // entry heading

    static OutputTemplates defaults();

    bool operator==(const OutputTemplates &) const = default;
};

// The output settings file "Quillbar.ini", section "output".
namespace OutputSettingsFile {

QString path(const QString &programDir);

// The reload: every stored value replaces its template, a missing one
// leaves the template as it is; then "%N%" becomes CR LF in the four
// multi-line templates, never in the separators.
OutputTemplates reload(const ProfileFile &file, OutputTemplates current);

// Writes all six keys, line breaks of the multi-line templates as "%N%".
// Fails, with nothing written, when one of them cannot be held by the file.
Result store(ProfileFile &file, const OutputTemplates &templates);

// How many of the six keys the file holds.
int storedTemplateCount(const ProfileFile &file);

// The company name typed last, whichever application was open, kept for
// the next run in section "information"; empty when none was kept.
QString company(const ProfileFile &file);
// Fails, with nothing written, when the file cannot hold the name.
Result storeCompany(ProfileFile &file, const QString &company);

// The main window's height the user dragged it to, kept for the next run
// in section "window", key "height"; 0 when none, or not a height, was kept.
int windowHeight(const ProfileFile &file);
void storeWindowHeight(ProfileFile &file, int height);

} // namespace OutputSettingsFile

// Template sets: the six templates in a file of their own, under the keys
// of the output settings file, so a set can be kept, handed on and used
// from the shell.
namespace TemplateSets {

struct Shipped
{
    QString title; // as the dialog lists it
    QString path;  // the program's own copy
};
// The sets that come with the program.
QList<Shipped> shipped();

// The set in the file at path laid over current: each template the file
// holds replaces its own, the others stay. Fails when the file is missing
// or unreadable or holds no template.
ResultOf<OutputTemplates> load(const QString &path, const OutputTemplates &current);
// Writes the six templates into the file at path (made when missing; its
// other sections stay), replacing it in one step.
Result save(const QString &path, const OutputTemplates &templates);

} // namespace TemplateSets
