// quillbar-report: the report of a record, built from the record files and
// the output settings beside the program, for scripts and release notes.
// It only reads; no record or settings file is ever written.
#include "AppInformation.h"
#include "BuildReport.h"
#include "DateText.h"
#include "FindCommand.h"
#include "NativePath.h"
#include "OutputTemplates.h"
#include "ProfileFile.h"
#include "Record.h"
#include "ReportChoices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// What went wrong with the files (a missing record, a failed write), and a
// command line that asks for something that cannot be (an unknown option,
// a bad value): the latter is refused before anything is read or written.
constexpr int failedExit = 1;
constexpr int usageExit = 2;

// Messages go to standard error, so they never mix with report bytes on standard output. The
// status is handed back so that a caller can report and leave in one statement.
int fail(const QString &message, int status = failedExit)
{
    std::fprintf(stderr, "quillbar-report: %s\n", message.toLocal8Bit().constData());
    return status;
}

bool writeToStandardOutput(const QByteArray &bytes)
{
    // The flush belongs to the check: stdio may hold the bytes in its buffer, and a full disk may
    // then show only when they are pushed out.
    return std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// Without a valueName the option is a plain switch; with one the parser demands a value after it.
// The descriptions hold Japanese text, hence fromUtf8 for them.
QCommandLineOption option(const QStringList &names, const char *description, const char *valueName = nullptr)
{
    return valueName ? QCommandLineOption(names, QString::fromUtf8(description), QLatin1String(valueName))
                     : QCommandLineOption(names, QString::fromUtf8(description));
}

// Every option the tool takes, in the order the help lists them. The help
// is written here, not by Qt, so it is Japanese from the first line to the
// last.
struct Options
{
    QCommandLineOption help = option({"h", "help"}, "この説明を表示します。");
    QCommandLineOption dir = option(
        {"dir"}, "記録ファイルと Quillbar.ini のあるフォルダー（既定はこのツールのあるフォルダー）。", "DIR");
    QCommandLineOption out = option({"out"}, "レポートを書き込むファイル（既定は標準出力）。", "FILE");
    QCommandLineOption version = option({"version"}, "バージョン V だけのレポートにします。", "V");
    QCommandLineOption from =
        option({"from"}, "バージョン V から（--to を付けなければ最後のバージョンまで）。", "V");
    QCommandLineOption to = option({"to"}, "バージョン V まで（--from を付けなければ最初から）。", "V");
    QCommandLineOption since =
        option({"since"}, "この日以降の日付のデバッグだけ（yyyy-mm-dd または yyyy/mm/dd）。", "DATE");
    QCommandLineOption until = option({"until"}, "この日までの日付のデバッグだけ。", "DATE");
    QCommandLineOption sort = option({"sort"},
                                     "各バージョンの中の順序: entry（入力順、既定）、date（日付の古い順）、"
                                     "date-desc（日付の新しい順）。同じ日付は入力順のまま。",
                                     "ORDER");
    QCommandLineOption encoding =
        option({"encoding"}, "cp932（既定、改行 CR LF）または utf-8（改行 LF、BOM なし）。", "ENCODING");
    QCommandLineOption find =
        option({"find"},
               "NAME の代わりに、フォルダーのすべての記録から TEXT を探し、見つかったデバッグを"
               "一行ずつ「アプリケーション<TAB>バージョン<TAB>No n<TAB>日付<TAB>行」の形で "
               "UTF-8 で書きます。",
               "TEXT");
    QCommandLineOption templates =
        option({"templates"},
               "テンプレート集のファイル。そのテンプレートを Quillbar.ini のものに重ねて使います。", "FILE");

    // Feeds both the parser and the help text. An option declared above but left out here would be
    // refused on the command line as unknown.
    QList<QCommandLineOption> all() const
    {
        return {help, dir, out, version, from, to, since, until, sort, encoding, templates, find};
    }
};

QString helpText(const Options &options)
{
    // One-letter names get one dash and longer ones two, giving "-h, --help" or "--dir <DIR>".
    const auto signature = [](const QCommandLineOption &o) {
        QStringList names;
        for (const QString &n : o.names())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString s = names.join(QStringLiteral(", "));
        if (!o.valueName().isEmpty())
            s += QStringLiteral(" <%1>").arg(o.valueName());
        return s;
    };
    // The longest signature sets the column for the descriptions. "--encoding <ENCODING>" has 21
    // characters, so each signature is padded to 23 and, after the indent of two, its description
    // follows 25 characters in.
    qsizetype width = 0;
    for (const QCommandLineOption &o : options.all())
        width = std::max(width, signature(o).size());
    QString text = QStringLiteral(
        "使い方: quillbar-report [オプション] NAME\n"
        "        quillbar-report --find TEXT [--dir DIR]\n"
        "\n"
        "記録 NAME のレポートを、記録ファイル NAME.mod と出力設定 Quillbar.ini から作ります。\n"
        "オプションがなければ、プログラムの「出力」の既定と同じバイト列です\n"
        "（記録全体、入力順、コード ページ 932、改行 CR LF）。\n"
        "%COMPANY% はプログラムで最後に入力された会社名です。\n"
        "ファイルを読むだけで、記録や設定は書き換えません。\n"
        "\n"
        "オプション:\n");
    for (const QCommandLineOption &o : options.all())
        text += QStringLiteral("  ") + signature(o).leftJustified(width + 2) + o.description() +
                QLatin1Char('\n');
    text +=
        QStringLiteral("\n"
                       "引数:\n"
                       "  NAME  アプリケーション名（.mod を付けない）。\n"
                       "\n"
                       "--version、--from と --to、--since と --until のうち一つを選べます。\n"
                       "終了コード: 0 成功、1 記録を読めない・書き込めない、2 オプションが正しくない。\n"
                       "--find の終了コードは grep と同じです: 0 見つかった、1 見つからない、2 エラー\n"
                       "（読めない記録があったときも 2。その記録は一行で知らせ、ほかの記録は探します）。\n");
    return text;
}

// The choices the command line asks for, or why they cannot be.
ResultOf<ReportChoices> choicesOf(const QCommandLineParser &parser, const Options &o)
{
    using Out = ResultOf<ReportChoices>;
    // Starts from the defaults, so an option that is not given leaves the report in its usual
    // form.
    ReportChoices choices;
    const bool byVersion = parser.isSet(o.version);
    const bool byRange = parser.isSet(o.from) || parser.isSet(o.to);
    const bool byDates = parser.isSet(o.since) || parser.isSet(o.until);
    // Counts the kinds of limit, not the options: --from with --to is one kind and passes, while
    // --from with --since makes two and is refused.
    if (int(byVersion) + int(byRange) + int(byDates) > 1)
        return Out::failure(
            Result::Kind::badRequest,
            QStringLiteral("--version、--from/--to、--since/--until は一つだけ指定できます。"));
    if (byVersion) {
        choices.scope = ReportChoices::Scope::Version;
        choices.version = parser.value(o.version);
    } else if (byRange) {
        choices.scope = ReportChoices::Scope::Versions;
        // value() gives an empty text for an option that is not set, and select takes an empty
        // name as the record's own first or last version.
        choices.from = parser.value(o.from);
        choices.to = parser.value(o.to);
    } else if (byDates) {
        choices.scope = ReportChoices::Scope::Dates;
        // Pairs each option with the field it fills, so both days share one check and one message.
        // An option not given leaves its day null, meaning no limit.
        for (const auto &[opt, day] :
             {std::pair{&o.since, &choices.since}, std::pair{&o.until, &choices.until}}) {
            if (!parser.isSet(*opt))
                continue;
            const std::optional<QDate> read = ReportChoiceText::day(parser.value(*opt));
            // An empty value, as in --since=, is refused here, although the settings file reads an
            // empty day as no limit.
            if (!read)
                return Out::failure(Result::Kind::badRequest,
                                    QStringLiteral("--%1 の日付「%2」が正しくありません（yyyy-mm-dd または "
                                                   "yyyy/mm/dd）。")
                                        .arg(opt->names().constFirst(), parser.value(*opt)));
            *day = *read;
        }
    }
    if (parser.isSet(o.sort)) {
        const std::optional<ReportChoices::Order> order = ReportChoiceText::order(parser.value(o.sort));
        if (!order)
            return Out::failure(
                Result::Kind::badRequest,
                QStringLiteral("--sort の「%1」は使えません（entry、date、date-desc のどれか）。")
                    .arg(parser.value(o.sort)));
        choices.order = *order;
    }
    if (parser.isSet(o.encoding)) {
        const std::optional<ReportChoices::Encoding> encoding =
            ReportChoiceText::encoding(parser.value(o.encoding));
        if (!encoding)
            return Out::failure(Result::Kind::badRequest,
                                QStringLiteral("--encoding の「%1」は使えません（cp932 か utf-8）。")
                                    .arg(parser.value(o.encoding)));
        // crlf and bom keep their default of false, so utf-8 comes with LF and no byte order mark,
        // as the help promises.
        choices.encoding = *encoding;
    }
    return Out::success(choices);
}

// --find, with grep's exit status: 2 for every error.
int find(const QCommandLineParser &parser, const Options &o)
{
    // Refused instead of ignored, so nobody takes a search for one narrowed by --since or written
    // to --out. An option added to Options has to be listed here too if --find cannot honour it.
    for (const QCommandLineOption *other :
         {&o.out, &o.version, &o.from, &o.to, &o.since, &o.until, &o.sort, &o.encoding, &o.templates})
        if (parser.isSet(*other))
            return fail(QStringLiteral("--find には --dir のほかのオプションを指定できません。"), usageExit);
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("--find にはアプリケーション名を指定できません。"), usageExit);
    const QString dir = parser.isSet(o.dir) ? parser.value(o.dir) : QCoreApplication::applicationDirPath();
    // Tells FindCommand::run whether the whole line was taken; a short write counts as failure.
    const auto out = [](const QByteArray &line) {
        return std::fwrite(line.constData(), 1, line.size(), stdout) == static_cast<size_t>(line.size());
    };
    // The status is the one run returns. The message callback uses fail only to print, and the
    // status fail gives back is dropped.
    const int status =
        FindCommand::run(parser.value(o.find), dir, out, [](const QString &message) { fail(message); });
    // Lines may still sit in the buffer when run returns, so the last write error can show up
    // here. It ends with 2, because for --find 1 means that nothing was found.
    if (std::fflush(stdout) != 0)
        return fail(ReportFile::writeError(), usageExit);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before arguments() and applicationDirPath() are used below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbar-report"));
    // Qt's own messages about the command line in Japanese too.
    QTranslator qtTexts;
    // Installed before parsing, because errorText() below passes on Qt's own wording. If the
    // translation cannot be loaded, the tool carries on with Qt's untranslated messages.
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    const Options o;
    QCommandLineParser parser;
    parser.addOptions(o.all());
    // parse() returns on an error, whereas process() would print its own message and end the
    // program, leaving no say over the wording or the exit status.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QStringLiteral(" 使い方は --help で表示されます。"), usageExit);
    // Asked before the name is checked, so --help works without NAME.
    if (parser.isSet(o.help)) {
        std::fputs(helpText(o).toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Branches off before the name is demanded, since --find takes none.
    if (parser.isSet(o.find))
        return find(parser, o);

    const QStringList names = parser.positionalArguments();
    if (names.size() != 1)
        return fail(
            QStringLiteral("アプリケーション名を一つ指定してください。使い方は --help で表示されます。"));
    // Bad values are caught here, before the record is opened.
    const ResultOf<ReportChoices> choices = choicesOf(parser, o);
    if (!choices)
        return fail(choices.error, usageExit);
    const QString name = names.constFirst();
    const QString dir = parser.isSet(o.dir) ? parser.value(o.dir) : QCoreApplication::applicationDirPath();

    Record record(dir, DateText());
    const QString recordPath = record.recordPath(name);
    // Checked ahead of loading so that the message can name the full path that was looked for.
    if (!QFileInfo(recordPath).isFile())
        return fail(QStringLiteral("記録ファイル %1 がありません。").arg(nativePath(recordPath)));
    if (const Result loaded = record.LoadRecord(name); !loaded)
        return fail(loaded.error);
    // Whether a version exists can be told only now that the record is loaded, but a wrong name is
    // still a mistake on the command line and ends with 2. The result points at versions instead
    // of holding copies, so record must stay as it is until BuildReport has run.
    const ResultOf<QList<ReportVersion>> selected = ReportSelection::select(record.Versions(), choices.value);
    if (!selected)
        return fail(selected.error, usageExit);

    // Templates or information that could not be read would give a report
    // that passes for the real one.
    ProfileFile settings(OutputSettingsFile::path(dir));
    if (const Result loaded = settings.load(); !loaded)
        return fail(loaded.error);
    // Templates come in three layers: the built-in defaults, over them those stored in
    // Quillbar.ini, and over these the set named by --templates. A set that holds only "before"
    // therefore changes the front text and leaves the other five as the settings have them.
    OutputTemplates templates = OutputSettingsFile::reload(settings, OutputTemplates::defaults());
    if (parser.isSet(o.templates)) {
        const ResultOf<OutputTemplates> set = TemplateSets::load(parser.value(o.templates), templates);
        // The set was named on the command line, so a failure to load it counts as a usage error,
        // unlike one in Quillbar.ini.
        if (!set)
            return fail(set.error, usageExit);
        templates = set.value;
    }

    // The record file is opened a second time, now as a profile, because AppInformationFile::read
    // takes its values from a ProfileFile.
    ProfileFile recordFile(recordPath);
    if (const Result loaded = recordFile.load(); !loaded)
        return fail(loaded.error);
    AppInformation info;
    AppInformationFile::read(recordFile, info);
    // The company comes from the output settings, not from the record. It is set after read so
    // that it has the last word.
    info.company = OutputSettingsFile::company(settings);

    const QString report = BuildReport(selected.value, record.AppName(), templates, info, record.dateText());
    // The bytes are complete before any output begins, so a character that cannot be encoded
    // leaves the --out file untouched and standard output empty. The callback words the refusal
    // for this tool and points to utf-8 as the way out.
    const ResultOf<QByteArray> bytes =
        ReportFile::bytes(report, choices.value, [](const QString &characters) {
            return QStringLiteral(
                       "「%1」はコード ページ 932 で書けない文字です。--encoding utf-8 なら書けます。")
                .arg(characters);
        });
    if (!bytes)
        return fail(bytes.error);

    if (parser.isSet(o.out)) {
        // Goes through ReportFile::write, so a failure does not leave a half-written report in
        // place of an earlier one.
        if (const Result written = ReportFile::write(parser.value(o.out), bytes.value); !written)
            return fail(written.error);
        return 0;
    }
    if (!writeToStandardOutput(bytes.value))
        return fail(ReportFile::writeError());
    return 0;
}
