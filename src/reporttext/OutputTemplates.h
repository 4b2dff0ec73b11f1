#pragma once

#include "Result.h"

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

} // namespace OutputSettingsFile
