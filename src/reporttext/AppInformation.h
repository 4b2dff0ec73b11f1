#pragma once

#include "Result.h"

#include <QString>

class ProfileFile;

// The descriptive texts of the open application that fill the report's
// placeholders.
struct AppInformation
{
    QString creator;
    QString info;
    QString comment;
    QString company; // never stored: it lives only while the program runs
    QString other1;
    QString other2;
    QString other3;
};

// The section "application" of a record file.
namespace AppInformationFile {

// Puts the six stored fields into info; a missing key gives the empty text.
// company is left as it is.
void read(const ProfileFile &file, AppInformation &info);

// Writes the six stored fields in the file's order. Fails, with nothing
// written, when one of them cannot be held by the file.
Result write(ProfileFile &file, const AppInformation &info);

// Makes the section of to what the section of from holds, key for key and
// byte for byte; a key from lacks is removed from to. A from without any of
// the fields changes nothing: a record with no information never wipes out
// the information of the file it goes into.
void carry(const ProfileFile &from, ProfileFile &to);

} // namespace AppInformationFile
