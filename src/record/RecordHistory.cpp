/*
 * Keeps, thins, reads and restores the earlier states of a record file, using nothing but files.
 * keep finds the folder with folderOf, lists it with snapshots, writes the old bytes under a name
 * made from the time, and lets kept choose which files to delete. The file name is the sole index:
 * snapshotName writes the time and timeOfName reads it back, so the two must change together.
 * read, compare and bringBack then work on a snapshot that is already listed.
 */
#include "RecordHistory.h"

#include "AtomicFile.h"
#include "CopyName.h"
#include "NativePath.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <utility>

namespace RecordHistory {

namespace {

const QString historyFolder = QStringLiteral(".quillbar-history");

// The LL matters: 60 days are 5,184,000,000 ms, more than a 32-bit int holds.
constexpr qint64 hourMs = 3600LL * 1000;
constexpr qint64 dayMs = 24 * hourMs;

// Snapshots are named by the time of their save in UTC, to the millisecond:
// the names sort by time and mean one moment whatever the local clock does.
QString snapshotName(const QDateTime &when)
{
    // 09:07:02.045 UTC on 5 March 2024 gives "20240305-090702.045Z.mod". The ending must stay four
    // characters long, as read cuts it off to get a record name.
    return when.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")) + QStringLiteral("Z.mod");
}

// The time a snapshot's name gives; invalid for any other file. Read by
// hand: a pattern object shared between threads is best left out here.
QDateTime timeOfName(const QString &fileName)
{
    // A mask: "0" stands for any digit, every other character for itself. Comparing the sizes
    // first keeps the index below in range.
    const QString form = QStringLiteral("00000000-000000.000Z.mod");
    if (fileName.size() != form.size())
        return {};
    for (qsizetype i = 0; i < form.size(); ++i) {
        const char16_t c = fileName[i].unicode();
        if (form[i] == QLatin1Char('0') ? c < u'0' || c > u'9' : c != form[i].unicode())
            return {};
    }
    // Eight digits of date, the hyphen at 8, then ten characters of time. Digits alone can still
    // spell month 13, hence the validity test.
    const QDate date = QDate::fromString(fileName.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(fileName.mid(9, 10), QStringLiteral("HHmmss.zzz"));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

// An empty result can mean an empty file or one that did not open; ok tells them apart.
QByteArray contents(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

bool holds(const QString &path, const QByteArray &bytes)
{
    bool ok = false;
    const QFileInfo info(path);
    // The size is compared first, so a file of another length is never read. ok is tested after
    // contents has set it; without it an unopened file would equal empty bytes.
    return info.isFile() && info.size() == bytes.size() && contents(path, &ok) == bytes && ok;
}

// How long a snapshot is kept: 3 the newest of its day, 2 the newest of its
// hour, 1 any other.
QList<int> levels(const QList<Stamp> &snapshots)
{
    // Equal times are settled by index, the higher one counting as newer, so each hour and day has
    // exactly one newest.
    const auto newer = [&](qsizetype a, qsizetype b) {
        return snapshots[a].time != snapshots[b].time ? snapshots[a].time > snapshots[b].time : a > b;
    };
    QMap<std::pair<qint64, int>, qsizetype> newestOfHour;
    QMap<qint64, qsizetype> newestOfDay;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const QDateTime &t = snapshots[i].time;
        const std::pair<qint64, int> hour{t.date().toJulianDay(), t.time().hour()};
        if (!newestOfHour.contains(hour) || newer(i, newestOfHour[hour]))
            newestOfHour[hour] = i;
        if (!newestOfDay.contains(hour.first) || newer(i, newestOfDay[hour.first]))
            newestOfDay[hour.first] = i;
    }
    QList<int> level(snapshots.size(), 1);
    for (const qsizetype i : newestOfHour)
        level[i] = 2;
    // Days come after hours: the newest of a day is also the newest of its hour, and its 3 must
    // replace the 2.
    for (const qsizetype i : newestOfDay)
        level[i] = 3;
    return level;
}

} // namespace

QString folderOf(const QString &recordPath)
{
    const QFileInfo record(recordPath);
    return record.absolutePath() + QLatin1Char('/') + historyFolder + QLatin1Char('/') + record.fileName();
}

QList<bool> kept(const QList<Stamp> &snapshots, const QDateTime &now, qint64 maxBytes)
{
    const QList<int> level = levels(snapshots);
    QList<bool> keep(snapshots.size(), false);
    qint64 total = 0;
    qsizetype newest = -1;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const qint64 age = snapshots[i].time.msecsTo(now);
        // A snapshot 90 minutes old stays only as the newest of its hour or day, one 30 hours old
        // likewise, one 10 days old only as the newest of its day. A time later than now gives a
        // negative age and stays.
        keep[i] = age < hourMs || (age < 2 * dayMs && level[i] >= 2) || (age < 60 * dayMs && level[i] == 3);
        if (!keep[i])
            continue;
        total += snapshots[i].size;
        if (newest < 0 || snapshots[i].time >= snapshots[newest].time)
            newest = i;
    }
    QList<qsizetype> order;
    for (qsizetype i = 0; i < snapshots.size(); ++i)
        if (keep[i] && i != newest)
            order.append(i);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return level[a] != level[b] ? level[a] < level[b] : snapshots[a].time < snapshots[b].time;
    });
    // With a limit of 100 and sizes 60 (newest), 50 (level 1) and 30 (level 3), the total of 140
    // falls to 90 once the 50 goes, and the 30 stays.
    for (qsizetype k = 0; k < order.size() && total > maxBytes; ++k) {
        keep[order[k]] = false;
        total -= snapshots[order[k]].size;
    }
    return keep;
}

QList<Snapshot> snapshots(const QString &recordPath)
{
    QList<Snapshot> found;
    const QDir folder(folderOf(recordPath));
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        const QDateTime time = timeOfName(info.fileName());
        // Files with other names are passed over, so thinning neither counts nor deletes them.
        if (time.isValid())
            found.append({info.filePath(), time, info.size()});
    }
    std::sort(found.begin(), found.end(),
              [](const Snapshot &a, const Snapshot &b) { return a.time > b.time; });
    return found;
}

Result keep(const QString &recordPath, const QByteArray &oldBytes, const QDateTime &when)
{
    if (oldBytes.isEmpty())
        return Result::success();
    const QString folder = folderOf(recordPath);
    const QString cannotKeep =
        QStringLiteral("%1 の履歴を %2 に残せません。").arg(nativePath(recordPath), nativePath(folder));
    if (!QDir().mkpath(folder))
        return Result::cannotWrite(cannotKeep);
    QList<Snapshot> all = snapshots(recordPath);
    // Only the newest is compared: contents that go A, B, A are kept three times.
    if (!all.isEmpty() && holds(all.first().path, oldBytes))
        return Result::success();
    // Two saves in one millisecond: the later one a millisecond on.
    QDateTime time = when.toUTC();
    for (int tries = 0; tries < 1000 && QFileInfo::exists(QDir(folder).filePath(snapshotName(time))); ++tries)
        time = time.addMSecs(1);
    const QString path = QDir(folder).filePath(snapshotName(time));
    if (Result written = AtomicFile::write(path, oldBytes, cannotKeep); !written)
        return written;
    // Put in front by hand, since the list was read before the write. all, stamps and keepIt share
    // their indices from here on.
    all.prepend({path, time, oldBytes.size()});

    QList<Stamp> stamps;
    for (const Snapshot &s : all)
        stamps.append({s.time.toLocalTime(), s.size});
    const QList<bool> keepIt = kept(stamps, time.toLocalTime());
    // A file that cannot be removed is listed and judged again at the next keep.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!keepIt[i])
            QFile::remove(all[i].path);
    return Result::success();
}

ResultOf<QList<TVersion>> read(const Snapshot &snapshot, const DateText &dateText)
{
    const QFileInfo file(snapshot.path);
    // A passing Record takes the history folder as its program directory, so LoadRecord finds the
    // snapshot by its name without ".mod" and the open record is not touched.
    Record record(file.absolutePath(), dateText);
    if (Result loaded = record.LoadRecord(file.fileName().chopped(4)); !loaded)
        return ResultOf<QList<TVersion>>::failure(loaded.error);
    return ResultOf<QList<TVersion>>::success(record.Versions());
}

Difference compare(const QList<TVersion> &then, const QList<TVersion> &now)
{
    // Texts of then count up, those of now down. With a, a, b then and a, c now, the counts are a
    // 1, b 1, c -1: onlyThen is 2 and onlyNow 1.
    QHash<QString, qsizetype> count;
    for (const TVersion &v : then)
        for (const TDebug &d : v.Debugs)
            ++count[d.Text];
    for (const TVersion &v : now)
        for (const TDebug &d : v.Debugs)
            --count[d.Text];
    Difference difference;
    difference.same = then == now;
    for (const qsizetype c : std::as_const(count))
        (c > 0 ? difference.onlyThen : difference.onlyNow) += std::abs(c);
    return difference;
}

ResultOf<QString> bringBack(const QString &programDir, const QString &name, const Snapshot &snapshot)
{
    bool read = false;
    const QByteArray bytes = contents(snapshot.path, &read);
    if (!read)
        return ResultOf<QString>::failure(
            QStringLiteral("%1 を読み込めません").arg(nativePath(snapshot.path)));
    const QString stamp = snapshot.time.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A path will do when it is free or already holds these bytes, so bringing the same snapshot
    // back twice gives one file.
    const QString path =
        CopyName::firstPath(programDir, name, QLatin1String(" ("), stamp, QLatin1String(")"),
                            [&](const QString &p) { return !QFileInfo::exists(p) || holds(p, bytes); });
    if (!QFileInfo::exists(path))
        if (Result written = AtomicFile::write(path, bytes, ProfileFile::cannotWrite(path)); !written)
            return ResultOf<QString>::failure(written.error);
    return ResultOf<QString>::success(QFileInfo(path).fileName().chopped(4));
}

} // namespace RecordHistory
