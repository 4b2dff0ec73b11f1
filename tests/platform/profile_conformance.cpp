// Runs the profile-file conformance cases: each case folder gives a file
// before, a list of reads and writes, and the file and read results after.
// Each case runs both on the file reloaded for every operation and on one
// document kept in memory throughout.
//
//   profile_conformance DIR [CASE...]
//
// runs every case of DIR, or only the named ones, and prints one line per
// failing case and "N passed, M failed"; the exit status is 0 only when
// every case that ran passed.

#include "ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::optional<QByteArray> unescape(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (++i >= field.size())
            return std::nullopt;
        switch (field.at(i)) {
        case '\\':
            out.append('\\');
            break;
        case 't':
            out.append('\t');
            break;
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'x': {
            const QByteArray hex = field.mid(i + 1, 2);
            bool ok = false;
            const int b = hex.toInt(&ok, 16);
            if (!ok || hex.size() != 2)
                return std::nullopt;
            out.append(static_cast<char>(b));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

QByteArray escape(const QByteArray &bytes)
{
    // Blanks of the leading and trailing runs are escaped.
    qsizetype lead = 0;
    while (lead < bytes.size() && bytes.at(lead) == ' ')
        ++lead;
    qsizetype trail = bytes.size();
    while (trail > lead && bytes.at(trail - 1) == ' ')
        --trail;
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        const bool edgeBlank = b == ' ' && (i < lead || i >= trail);
        if (b == '\\')
            out.append("\\\\");
        else if (b < 0x20 || b >= 0x7F || edgeBlank)
            out.append("\\x").append(QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
        else
            out.append(static_cast<char>(b));
    }
    return out;
}

using Op = QList<QByteArray>;

// Applies one operation; false when it is not one of the four.
bool apply(ProfileFile &profile, const Op &op, QByteArray &reads)
{
    const QByteArray &name = op.at(0);
    if (name == "R" && op.size() == 4) {
        const QByteArray value = profile.value(op[1], op[2], op[3]);
        reads.append(escape(value)).append('\t').append(QByteArray::number(value.size())).append('\n');
    } else if (name == "W" && op.size() == 4) {
        profile.setValue(op[1], op[2], op[3]);
    } else if (name == "D" && op.size() == 3) {
        profile.removeKey(op[1], op[2]);
    } else if (name == "DS" && op.size() == 2) {
        profile.removeSection(op[1]);
    } else {
        return false;
    }
    return true;
}

// The file and the reads after the operations, as the case expects them.
QStringList differences(const QString &caseDir, const QString &file, const QByteArray &reads)
{
    QStringList wrong;
    const QString after = caseDir + QStringLiteral("/after.ini");
    if (QFile::exists(after) != QFile::exists(file))
        wrong << (QFile::exists(after) ? QStringLiteral("file missing after the operations")
                                       : QStringLiteral("file exists after the operations"));
    else if (QFile::exists(after) && readAll(after) != readAll(file))
        wrong << QStringLiteral("file differs: got \"%1\"").arg(QString::fromLatin1(escape(readAll(file))));
    const QByteArray expectedReads = readAll(caseDir + QStringLiteral("/reads.tsv"));
    if (expectedReads != reads)
        wrong << QStringLiteral("reads differ: got \"%1\"").arg(QString::fromLatin1(escape(reads)));
    return wrong;
}

// The case's file before the operations, at path.
bool placeBefore(const QString &caseDir, const QString &path)
{
    const QString before = caseDir + QStringLiteral("/before.ini");
    if (QFile::exists(before) && !QFile::copy(before, path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The one document against the file that the same operations, each on a
// freshly loaded file, left on disk: the same bytes, and every key the case
// names read the same, first and right after each other key, so that each
// read meets the line found last by the one before (and by the case's own
// operations). The reads go to copies, leaving the document as the case's
// next operation must meet it. Returns the first difference, or nothing.
QString divergence(const ProfileFile &document, const QString &file, const QList<Op> &keys)
{
    if (document.bytes() != readAll(file))
        return QStringLiteral("bytes differ: got \"%1\"").arg(QString::fromLatin1(escape(document.bytes())));
    QList<QByteArray> expected;
    for (const Op &key : keys) {
        ProfileFile fresh(file);
        if (!fresh.load())
            return QStringLiteral("cannot read %1 back").arg(file);
        expected << fresh.value(key[0], key[1], QByteArray());
    }
    const auto readAs = [&](ProfileFile &probe, qsizetype k, const QByteArray &before) {
        const QByteArray got = probe.value(keys[k][0], keys[k][1], QByteArray());
        if (got == expected[k])
            return QString();
        return QStringLiteral("[%1] %2 read%3 gives \"%4\", the file \"%5\"")
            .arg(QString::fromLatin1(escape(keys[k][0])), QString::fromLatin1(escape(keys[k][1])),
                 before.isNull() ? QString()
                                 : QStringLiteral(" after ") + QString::fromLatin1(escape(before)),
                 QString::fromLatin1(escape(got)), QString::fromLatin1(escape(expected[k])));
    };
    for (qsizetype first = 0; first < keys.size(); ++first) {
        ProfileFile afterFirst = document;
        if (const QString problem = readAs(afterFirst, first, QByteArray()); !problem.isEmpty())
            return problem;
        for (qsizetype second = 0; second < keys.size(); ++second) {
            ProfileFile afterSecond = afterFirst;
            if (const QString problem = readAs(afterSecond, second, keys[first][1]); !problem.isEmpty())
                return problem;
        }
    }
    return {};
}

// Runs one case two ways at once: as the case describes it, each operation
// on the file as the previous one left it on disk; and all of them on one
// document loaded once and saved at the end, as the program works, where
// the reader's shortcut through the line found last comes into play. After
// every operation the document must agree with the file, and both ways
// must give the expected file and reads. Returns what went wrong, or nothing.
QString runCase(const QString &caseDir)
{
    QList<Op> ops;
    QList<qsizetype> lineNumbers;
    const QList<QByteArray> lines = readAll(caseDir + QStringLiteral("/ops.tsv")).split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        Op op;
        for (const QByteArray &raw : line.split('\t')) {
            const auto field = unescape(raw);
            if (!field)
                return QStringLiteral("ops.tsv line %1: bad escape").arg(n + 1);
            op.append(*field);
        }
        ops.append(op);
        lineNumbers.append(n + 1);
    }

    QList<Op> keys;
    for (const Op &op : std::as_const(ops))
        if (op.size() >= 3 && !keys.contains(op.mid(1, 2)))
            keys.append(op.mid(1, 2));

    QTemporaryDir work;
    if (!work.isValid())
        return QStringLiteral("no temporary folder");
    const QString file = work.filePath(QStringLiteral("case.ini"));
    const QString oneDocumentFile = work.filePath(QStringLiteral("one-document.ini"));
    if (!placeBefore(caseDir, file) || !placeBefore(caseDir, oneDocumentFile))
        return QStringLiteral("cannot copy before.ini");
    ProfileFile document(oneDocumentFile);
    if (!document.load())
        return QStringLiteral("one document: cannot load");

    QByteArray reads;
    QByteArray oneDocumentReads;
    QStringList wrong;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        ProfileFile profile(file);
        if (!profile.load())
            return QStringLiteral("ops.tsv line %1: cannot load").arg(lineNumbers.at(i));
        if (!apply(profile, ops.at(i), reads))
            return QStringLiteral("ops.tsv line %1: unknown operation").arg(lineNumbers.at(i));
        if (const Result saved = profile.save(); !saved)
            return QStringLiteral("ops.tsv line %1: %2").arg(lineNumbers.at(i)).arg(saved.error);
        apply(document, ops.at(i), oneDocumentReads);
        if (const QString problem = divergence(document, file, keys); !problem.isEmpty() && wrong.isEmpty())
            wrong << QStringLiteral("one document after ops.tsv line %1: %2")
                         .arg(lineNumbers.at(i))
                         .arg(problem);
    }
    wrong << differences(caseDir, file, reads);
    if (const Result saved = document.save(); !saved)
        return QStringLiteral("one document: %1").arg(saved.error);
    for (const QString &problem : differences(caseDir, oneDocumentFile, oneDocumentReads))
        wrong << QStringLiteral("one document: ") + problem;
    return wrong.join(QStringLiteral("; "));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: profile_conformance DIR [CASE...]\n");
        return 2;
    }
    const QDir dir(args.at(1));
    const QStringList named = args.mid(2);
    const QStringList names =
        named.isEmpty() ? dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name) : named;
    int passed = 0;
    int failed = 0;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path + QStringLiteral("/ops.tsv"))) {
            // A case asked for by name must exist; a folder without one is no case.
            if (!named.isEmpty()) {
                ++failed;
                std::printf("FAIL %s: no such case\n", qPrintable(name));
            }
            continue;
        }
        const QString problem = runCase(path);
        if (problem.isEmpty()) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", qPrintable(name), problem.toUtf8().constData());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
