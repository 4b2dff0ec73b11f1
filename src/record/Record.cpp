#include "Record.h"

#include "AtomicFile.h"
#include "CopyName.h"
#include "Cp932.h"
#include "LineBreakMark.h"
#include "NativePath.h"
#include "ProfileFile.h"
#include "RecordHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Names are ASCII and passed to the file as they are.
const QByteArray sectionVersion = QByteArrayLiteral("version");
const QByteArray sectionDebug = QByteArrayLiteral("debug");
const QByteArray countKey = QByteArrayLiteral("count");
const QString defaultVersionName = QStringLiteral("1.0.0.0");

// A record file asking for more than this is refused: a few hand-written
// bytes must not make the program allocate or loop without bound. The limits
// lie far beyond any diary kept by hand, and a record at the limit still
// loads in a moment.
constexpr int maxVersions = 10000;
constexpr int maxEntriesPerVersion = 10000;
constexpr qsizetype maxEntries = 200000;

// Also the name of every copy, so that each can be opened and saved again.
constexpr qsizetype maxFileNameBytes = AtomicFile::maxFileNameBytes;

QString versionName(int a, int b, int c, int d)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

// A path in folder that no file has yet, for a copy of the record of name
// made now: the time between open and close, a counter when that is taken.
QString stampedCopyPath(const QString &folder, const QString &name, QLatin1String open, QLatin1String close)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return CopyName::firstPath(folder, name, open, stamp, close,
                               [](const QString &path) { return !QFileInfo::exists(path); });
}

TVersion newVersion(const QString &name, QDate today)
{
    return TVersion{{TDebug{Record::defaultEntryText(), today}}, name, today};
}

Result notARecord(const ProfileFile &file, const QString &why)
{
    return Result::failure(
        Result::Kind::badFile,
        QStringLiteral("%1 は正しい記録ファイルではありません。（%2）").arg(nativePath(file.path()), why));
}

// A record has tens of thousands of keys: their names are made in one
// buffer, not allocated one by one.
class KeyName
{
public:
    const QByteArray &operator()(const char *word, int i) { return ended(number(begun(word), i)); }
    const QByteArray &operator()(const char *word, int i, int j)
    {
        char *at = number(begun(word), i);
        *at++ = '-';
        return ended(number(at, j));
    }

private:
    // Written in place within room the name keeps: no append goes through
    // the general insert of a byte array.
    static constexpr qsizetype room = 64;
    char *begun(const char *word)
    {
        m_name.resize(room);
        const size_t size = std::strlen(word);
        std::memcpy(m_name.data(), word, size);
        return m_name.data() + size;
    }
    char *number(char *at, int n) { return std::to_chars(at, m_name.data() + room, n).ptr; }
    const QByteArray &ended(const char *end)
    {
        m_name.truncate(end - m_name.constData());
        return m_name;
    }

    QByteArray m_name;
};

// A count as the record file's readers take it: decimal text with an optional
// sign; anything else, and a count below 1, reads as 1.
int readCount(const ProfileFile &file, const QByteArray &section, const QByteArray &name)
{
    bool ok = false;
    const int n = file.text(section, name, QString()).toInt(&ok, 10);
    return ok && n >= 1 ? n : 1;
}

// Entries of one day share their date text: it is read once.
class DateReader
{
public:
    DateReader(const ProfileFile &file, const DateText &dateText) : m_file(file), m_dateText(dateText) {}

    QDate operator()(const QByteArray &section, const QByteArray &name, QDate fallback)
    {
        QByteArray scratch;
        const QByteArrayView text = m_file.encodedText(section, name, scratch).value_or(QByteArrayView());
        if (!m_read || text != m_lastText) {
            m_read = true;
            m_lastText = text.toByteArray();
            m_lastDate = m_dateText.readStored(Cp932::decode(text));
        }
        return m_lastDate.value_or(fallback);
    }

private:
    const ProfileFile &m_file;
    const DateText &m_dateText;
    bool m_read = false;
    QByteArray m_lastText;
    std::optional<QDate> m_lastDate;
};

// The number of entries of each version, checked against the limits before
// anything is allocated for them.
Result readShape(const ProfileFile &file, QList<int> &entryCounts)
{
    const int versions = readCount(file, sectionVersion, countKey);
    if (versions > maxVersions)
        return notARecord(
            file,
            QStringLiteral("バージョンの数 %1 が多すぎます。上限は %2 です").arg(versions).arg(maxVersions));
    qsizetype total = 0;
    KeyName key;
    for (int i = 0; i < versions; ++i) {
        const int entries = readCount(file, sectionDebug, key("count", i));
        if (entries > maxEntriesPerVersion)
            return notARecord(
                file, QStringLiteral("%1 番目のバージョンのデバッグの数 %2 が多すぎます。上限は %3 です")
                          .arg(i + 1)
                          .arg(entries)
                          .arg(maxEntriesPerVersion));
        total += entries;
        if (total > maxEntries)
            return notARecord(
                file, QStringLiteral("デバッグの数の合計が多すぎます。上限は %1 です").arg(maxEntries));
        entryCounts.append(entries);
    }
    return Result::success();
}

// Writes values until the first one that cannot be written; the rest are
// skipped, since the document is then thrown away unsaved.
class RecordWriter
{
public:
    explicit RecordWriter(ProfileFile &file) : m_file(file) {}

    void put(const QByteArray &section, const QByteArray &name, const QString &value)
    {
        if (m_ok)
            m_ok = m_file.setText(section, name, value);
    }
    void putCount(const QByteArray &section, const QByteArray &name, qsizetype n)
    {
        put(section, name, QString::number(n));
    }
    // Entries of one day share their date: its text is made once.
    void putDate(const QByteArray &section, const QByteArray &name, QDate date)
    {
        if (date != m_lastDate || !m_lastDateOk) {
            m_lastDate = date;
            m_lastDateText = Cp932::encode(DateText::storedText(date), &m_lastDateOk);
        }
        if (m_ok)
            m_ok = m_lastDateOk && m_file.setEncodedText(section, name, m_lastDateText);
    }
    // A multi-line text: converted first, then its line breaks marked in
    // the bytes, which is the same as marking them in the text. Both go
    // into buffers kept from one entry to the next.
    void putLines(const QByteArray &section, const QByteArray &name, const QString &text)
    {
        if (m_ok)
            m_ok = Cp932::encodeInto(text, m_bytes) &&
                   m_file.setEncodedText(section, name, LineBreakMark::encode(m_bytes, m_marked));
    }

    bool ok() const { return m_ok; }

private:
    ProfileFile &m_file;
    QDate m_lastDate;
    QByteArray m_lastDateText;
    bool m_lastDateOk = false;
    QByteArray m_bytes;
    QByteArray m_marked;
    bool m_ok = true;
};

// The index a key name gives after word, in the one form the record's
// writer makes (decimal, no sign, no leading zero), up to the end or to a
// '-'; nothing when the name is of another form. A number too large for an
// int is past every count.
std::optional<qint64> indexAfter(QByteArrayView &name, QByteArrayView word)
{
    if (!name.startsWith(word))
        return std::nullopt;
    name = name.sliced(word.size());
    qsizetype digits = 0;
    while (digits < name.size() && name.at(digits) >= '0' && name.at(digits) <= '9')
        ++digits;
    if (digits == 0 || (digits > 1 && name.front() == '0'))
        return std::nullopt;
    const QByteArrayView number = name.first(digits);
    name = name.sliced(digits);
    return digits > 10 ? std::numeric_limits<qint64>::max() : number.toLongLong();
}

// Whether a key of the "version" section names a version past the last.
bool isStaleVersionKey(QByteArrayView name, qsizetype versions)
{
    for (const char *word : {"name", "date"}) {
        QByteArrayView rest = name;
        if (const auto i = indexAfter(rest, word); i && rest.isEmpty())
            return *i >= versions;
    }
    return false;
}

// Whether a key of the "debug" section names an entry, or the entry count of
// a version, past the last.
bool isStaleDebugKey(QByteArrayView name, const QList<TVersion> &versions)
{
    QByteArrayView rest = name;
    if (const auto i = indexAfter(rest, "count"); i && rest.isEmpty())
        return *i >= versions.size();
    for (const char *word : {"text", "date"}) {
        rest = name;
        const auto i = indexAfter(rest, word);
        if (!i || !rest.startsWith('-'))
            continue;
        rest = rest.sliced(1);
        const auto j = indexAfter(rest, "");
        if (j && rest.isEmpty())
            return *i >= versions.size() || *j >= versions[*i].Debugs.size();
    }
    return false;
}

// Versions and entries deleted leave no key behind: a text deleted for what
// it held must not travel on with the file. Every other key stays. When a
// section holds just the keys the record wrote, none can be left over.
void removeStaleKeys(ProfileFile &file, const QList<TVersion> &versions)
{
    const qsizetype versionKeys = 1 + 2 * versions.size();
    if (file.keyCount(sectionVersion) > versionKeys)
        file.removeKeysIf(sectionVersion,
                          [&](QByteArrayView name) { return isStaleVersionKey(name, versions.size()); });
    qsizetype debugKeys = versions.size();
    for (const TVersion &v : versions)
        debugKeys += 2 * v.Debugs.size();
    if (file.keyCount(sectionDebug) > debugKeys)
        file.removeKeysIf(sectionDebug, [&](QByteArrayView name) { return isStaleDebugKey(name, versions); });
}

// The keys in the order the record file has always had them, so a new file
// reads top to bottom: versions, then the entry counts, then the entries.
bool writeRecord(ProfileFile &file, const QList<TVersion> &versions)
{
    RecordWriter w(file);
    KeyName key;
    w.putCount(sectionVersion, countKey, versions.size());
    file.reserve(sectionVersion, 1 + 2 * versions.size());
    for (int i = 0; i < versions.size(); ++i) {
        w.put(sectionVersion, key("name", i), versions[i].Name);
        w.putDate(sectionVersion, key("date", i), versions[i].Date);
    }
    qsizetype entries = 0;
    for (int i = 0; i < versions.size(); ++i) {
        w.putCount(sectionDebug, key("count", i), versions[i].Debugs.size());
        entries += versions[i].Debugs.size();
    }
    file.reserve(sectionDebug, versions.size() + 2 * entries);
    // The keys a few entries ahead are asked for while these are written.
    constexpr int ahead = 4;
    KeyName nextKey;
    int nextI = 0;
    int nextJ = 0;
    auto expectNext = [&] {
        for (; nextI < versions.size() && nextJ >= versions[nextI].Debugs.size(); nextJ = 0)
            ++nextI;
        if (nextI == versions.size())
            return;
        file.prefetch(sectionDebug, nextKey("text", nextI, nextJ));
        file.prefetch(sectionDebug, nextKey("date", nextI, nextJ));
        ++nextJ;
    };
    for (int k = 0; k < ahead; ++k)
        expectNext();
    for (int i = 0; i < versions.size(); ++i) {
        const QList<TDebug> &debugs = versions[i].Debugs;
        for (int j = 0; j < debugs.size(); ++j) {
            expectNext();
            w.putLines(sectionDebug, key("text", i, j), debugs[j].Text);
            w.putDate(sectionDebug, key("date", i, j), debugs[j].Date);
        }
    }
    if (w.ok())
        removeStaleKeys(file, versions);
    return w.ok();
}

TDebug readEntry(const ProfileFile &file, DateReader &readDate, KeyName &key, int i, int j)
{
    QByteArray scratch;
    const auto stored = file.encodedText(sectionDebug, key("text", i, j), scratch);
    const QString text = stored ? LineBreakMark::decode(Cp932::decode(*stored)) : QString();
    return TDebug{text, readDate(sectionDebug, key("date", i, j), DateText::dayZero())};
}

// The whole record of a file, built apart from the open one so that a refused
// file leaves nothing half-read.
Result readVersions(const ProfileFile &file, const Record &record, QList<TVersion> &versions)
{
    QList<int> entryCounts;
    if (const Result shape = readShape(file, entryCounts); !shape)
        return shape;
    versions.reserve(entryCounts.size());
    KeyName key;
    DateReader readDate(file, record.dateText());
    for (int i = 0; i < entryCounts.size(); ++i) {
        TVersion v;
        v.Name = file.text(sectionVersion, key("name", i), defaultVersionName);
        v.Date = readDate(sectionVersion, key("date", i), record.today());
        v.Debugs.reserve(entryCounts[i]);
        for (int j = 0; j < entryCounts[i]; ++j)
            v.Debugs.append(readEntry(file, readDate, key, i, j));
        versions.append(std::move(v));
    }
    return Result::success();
}

} // namespace

Record::Record(QString programDir, DateText dateText, std::function<QDate()> today, QObject *parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_dateText(std::move(dateText)),
      m_today(std::move(today)), m_versions{newVersion(defaultVersionName, this->today())},
      m_appName(initialAppName()), m_fresh(m_versions)
{}

QString Record::defaultEntryText()
{
    return QStringLiteral("デバッグの内容を書いてください。");
}

QString Record::initialAppName()
{
    return QStringLiteral("新規アプリケーション");
}

void Record::setAppName(const QString &name)
{
    m_appName = name;
}

QDate Record::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

Result Record::checkName(const QString &name)
{
    const QString quoted = QStringLiteral("「%1」").arg(name);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return Result::failure(
            Result::Kind::badName,
            QStringLiteral("アプリケーション名 %1 には / や \\ を使えません。").arg(quoted));
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return Result::failure(Result::Kind::badName,
                                   QStringLiteral("アプリケーション名に制御文字は使えません。"));
    // File names are limited in bytes; ".mod" takes four of them.
    if (name.toUtf8().size() + 4 > maxFileNameBytes || Cp932::encode(name).size() + 4 > maxFileNameBytes)
        return Result::failure(Result::Kind::badName, QStringLiteral("アプリケーション名が長すぎます。"));
    return Result::success();
}

QString Record::recordPath(const QString &name) const
{
    return m_programDir + QLatin1Char('/') + name + QStringLiteral(".mod");
}

void Record::ResetRecord()
{
    m_versions = {newVersion(defaultVersionName, today())};
    m_fresh = m_versions;
    {
        // Whatever a file of the name holds now is no one else's later change.
        const std::lock_guard lock(m_writing);
        m_known = KnownFile::onDisk(recordPath());
    }
    Q_EMIT replaced();
}

void Record::AddVersion(int a, int b, int c, int d)
{
    m_versions.append(newVersion(versionName(a, b, c, d), today()));
    Q_EMIT changed();
}

void Record::DeleteVersion(int i)
{
    Q_ASSERT(m_versions.size() > 1);
    m_versions.removeAt(i);
    Q_EMIT changed();
}

void Record::SetVersionName(int i, int a, int b, int c, int d)
{
    m_versions[i].Name = versionName(a, b, c, d);
    Q_EMIT changed();
}

void Record::SetVersionDate(int i, QDate date)
{
    m_versions[i].Date = date;
    Q_EMIT changed();
}

void Record::AddDebug(int i)
{
    m_versions[i].Debugs.append(TDebug{defaultEntryText(), today()});
    Q_EMIT changed();
}

void Record::DeleteDebug(int i, int j)
{
    Q_ASSERT(m_versions[i].Debugs.size() > 1);
    m_versions[i].Debugs.removeAt(j);
    Q_EMIT changed();
}

void Record::InsertVersion(int at, const TVersion &version)
{
    Q_ASSERT(!version.Debugs.isEmpty());
    m_versions.insert(at, version);
    Q_EMIT changed();
}

void Record::InsertDebug(int i, int at, const TDebug &debug)
{
    m_versions[i].Debugs.insert(at, debug);
    Q_EMIT changed();
}

void Record::SetDebugDate(int i, int j, QDate date)
{
    m_versions[i].Debugs[j].Date = date;
    Q_EMIT changed();
}

void Record::SetDebugText(int i, int j, const QString &text)
{
    // The memo writes its text back each time it is shown: no change.
    if (m_versions[i].Debugs[j].Text == text)
        return;
    m_versions[i].Debugs[j].Text = text;
    Q_EMIT changed();
}

void Record::ReplaceInDebugText(int i, int j, qsizetype from, qsizetype length, const QString &text)
{
    if (length == 0 && text.isEmpty())
        return;
    m_versions[i].Debugs[j].Text.replace(from, length, text);
    Q_EMIT changed();
}

Result Record::SaveRecord(const std::function<void(ProfileFile &)> &alsoWrite) const
{
    const Snapshot now = snapshot();
    FileChange change;
    {
        const std::lock_guard lock(m_writing);
        m_landed = now.generation;
        change = writeSnapshot(now, alsoWrite);
    }
    return told(change);
}

Record::Snapshot Record::snapshot() const
{
    return Snapshot{m_versions, m_appName, ++m_generation};
}

std::optional<Result> Record::saveSnapshot(const Snapshot &snapshot) const
{
    FileChange change;
    {
        const std::lock_guard lock(m_writing);
        if (snapshot.generation <= m_landed)
            return std::nullopt;
        m_landed = snapshot.generation;
        change = writeSnapshot(snapshot, {});
    }
    return told(change);
}

void Record::supersedeSnapshots() const
{
    const quint64 now = ++m_generation;
    const std::lock_guard lock(m_writing);
    m_landed = now;
}

Record::FileChange Record::writeSnapshot(const Snapshot &snapshot,
                                         const std::function<void(ProfileFile &)> &alsoWrite) const
{
    return changeFile(snapshot.appName, [&](ProfileFile &file) {
        if (!writeRecord(file, snapshot.versions))
            return Result::failure(Result::Kind::cannotEncode, ProfileFile::cannotWrite(file.path()));
        if (alsoWrite)
            alsoWrite(file);
        return Result::success();
    });
}

Result Record::changeRecordFile(const std::function<Result(ProfileFile &)> &change) const
{
    FileChange changed;
    {
        const std::lock_guard lock(m_writing);
        changed = changeFile(m_appName, change);
    }
    return told(changed);
}

Result Record::told(const FileChange &change) const
{
    // Said once the file is free again: the notice may wait for the user.
    if (!change.kept.isEmpty())
        Q_EMIT keptOtherVersion(nativePath(change.path), nativePath(change.kept));
    return change.result;
}

Record::FileChange Record::changeFile(const QString &name,
                                      const std::function<Result(ProfileFile &)> &change) const
{
    if (Result named = checkName(name); !named)
        return {named, {}, {}};
    const QString path = recordPath(name);
    // Everything is written into the document first and the file replaced in
    // one step, so a value that cannot be written leaves the old file whole.
    // The identity comes before the read: a write after it moves the times.
    const FileIdentity read = FileIdentity::of(path);
    ProfileFile file(path);
    if (Result loaded = file.load(); !loaded)
        return {loaded, path, {}};
    const QByteArray onDisk = file.readBytes();
    if (Result changed = change(file); !changed)
        return {changed, path, {}};
    if (!file.isModified()) {
        m_known = KnownFile(path, onDisk, read);
        return {Result::success(), path, {}};
    }
    FileChange done{Result::success(), path, {}};
    if (m_known.changedElsewhere(path, onDisk)) {
        const QString kept =
            stampedCopyPath(QFileInfo(path).path(), name, QLatin1String(" ("), QLatin1String(")"));
        const QString notKept = QStringLiteral("%1 はこのプログラムの外で変更されています。その内容を %2 "
                                               "に残せないため、保存しませんでした。")
                                    .arg(nativePath(path), nativePath(kept));
        if (Result copied = AtomicFile::write(kept, onDisk, notKept); !copied)
            return {copied, path, {}};
        // The other version is safe now: should the write below fail, the
        // next try does not keep it once more.
        m_known = KnownFile(path, onDisk, read);
        done.kept = kept;
    }
    // The last moment the file holds onDisk: what it held before this save
    // is known here, and the file is replaced next. This may run on a
    // worker thread. The history is only a safety net: a snapshot that
    // cannot be written stops no save.
    static_cast<void>(RecordHistory::keep(path, onDisk, QDateTime::currentDateTime()));
    KnownFile::Digest written;
    done.result = file.save([&written](QByteArrayView block) { written.add(block); });
    if (done.result)
        m_known = KnownFile(path, written, FileIdentity::of(path));
    return done;
}

Result Record::canSaveAs(const QString &name) const
{
    if (Result named = checkName(name); !named)
        return named;
    const QString path = recordPath(name);
    return AtomicFile::canWrite(path) ? Result::success()
                                      : Result::cannotWrite(ProfileFile::cannotWrite(path));
}

bool Record::isUntouchedFresh() const
{
    // A file of the name (the information dialog may have made it) gets the
    // record, so it never holds the information without the dates.
    return m_fresh && *m_fresh == m_versions && !QFileInfo::exists(recordPath());
}

Result Record::SaveUnlessUntouched() const
{
    if (isUntouchedFresh()) {
        // Nothing older may land after this moment either.
        supersedeSnapshots();
        return Result::success();
    }
    return SaveRecord();
}

Result Record::saveInto(const QString &path) const
{
    ProfileFile file(path);
    if (Result loaded = file.load(); !loaded)
        return loaded;
    if (!writeRecord(file, m_versions))
        return Result::failure(Result::Kind::cannotEncode, ProfileFile::cannotWrite(file.path()));
    return file.save();
}

ResultOf<QString> Record::SaveRescueCopy(const QStringList &folders) const
{
    const QString name = checkName(m_appName) && !m_appName.isEmpty() ? m_appName : initialAppName();
    Result last = Result::cannotWrite(QStringLiteral("記録を退避できる場所がありません。"));
    for (const QString &folder : folders) {
        if (!QDir().mkpath(folder))
            continue;
        // A file of its own, never merged into an earlier copy.
        const QString candidate = stampedCopyPath(folder, name, QLatin1String(" "), QLatin1String());
        last = saveInto(candidate);
        if (last)
            return ResultOf<QString>::success(nativePath(candidate));
    }
    return ResultOf<QString>::failure(last);
}

QStringList Record::defaultRescueFolders()
{
    const QString folder = QStringLiteral("Quillbar 退避");
    QStringList folders;
    for (const QString &base : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                QDir::homePath(), QDir::tempPath()})
        if (!base.isEmpty())
            folders << QDir(base).filePath(folder);
    return folders;
}

Result Record::SaveAtEnd(const QStringList &rescueFolders) const
{
    const Result saved = SaveUnlessUntouched();
    if (saved)
        return saved;
    if (const ResultOf<QString> rescued = SaveRescueCopy(rescueFolders))
        return Result::failure(
            saved.kind, saved.error + QStringLiteral("\r\n記録は %1 に退避しました。").arg(rescued.value));
    return Result::failure(saved.kind, saved.error + QStringLiteral("\r\n記録を退避できませんでした。"));
}

QString Record::freshAppName() const
{
    const QString base = initialAppName();
    QString name = base;
    for (int n = 2; name == m_appName || QFileInfo::exists(recordPath(name)); ++n)
        name = base + QString::number(n);
    return name;
}

Result Record::LoadRecord(const QString &name)
{
    if (Result named = checkName(name); !named)
        return named;
    // Read while no save writes the file, so what it held is what is known.
    std::unique_lock lock(m_writing);
    const FileIdentity read = FileIdentity::of(recordPath(name)); // before the read, as a save takes it
    ProfileFile file(recordPath(name));
    if (Result loaded = file.load(); !loaded)
        return loaded;
    QList<TVersion> versions;
    if (const Result shape = readVersions(file, *this, versions); !shape)
        return shape;
    m_versions = std::move(versions);
    m_fresh.reset();
    m_appName = name;
    m_known = KnownFile(file.path(), file.readBytes(), read);
    lock.unlock();
    Q_EMIT replaced();
    return Result::success();
}
