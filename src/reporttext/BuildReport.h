#pragma once

#include "AppInformation.h"
#include "OutputTemplates.h"
#include "Record.h"
#include "ReportChoices.h"
#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The report of a record: the templates laid around its versions and
// entries, then the application's placeholders filled in. Every line of the
// result ends with CR LF. Nothing is read from or written to a file.
QString BuildReport(const QList<TVersion> &versions, const QString &appName, const OutputTemplates &templates,
                    const AppInformation &info, const DateText &dateText);
// The same for the versions and entries chosen (ReportSelection), in their
// order; an entry's number is its place in its version all the same.
QString BuildReport(const QList<ReportVersion> &versions, const QString &appName,
                    const OutputTemplates &templates, const AppInformation &info, const DateText &dateText);

namespace ReportFile {

// The message for the characters of a report that code page 932 cannot
// hold, each listed once, in order.
using Refusal = std::function<QString(const QString &characters)>;

// The report's bytes as the file holds them: code page 932, no byte order
// mark. A character the code page cannot hold is never replaced: the result
// fails with refusal's message and holds no bytes.
ResultOf<QByteArray> bytes(const QString &report, const Refusal &refusal);
// The report's bytes in the encoding chosen: code page 932 as above, or
// UTF-8, which holds every character, with LF or CR LF and a byte order
// mark when asked for.
ResultOf<QByteArray> bytes(const QString &report, const ReportChoices &choices, const Refusal &refusal);

// Replaces the file at path with bytes in one step: on failure the file is
// as it was.
Result write(const QString &path, const QByteArray &bytes);

QString cannotCreate(const QString &path);
QString writeError();

} // namespace ReportFile
