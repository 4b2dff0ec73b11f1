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

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "quillbar-report: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool writeToStandardOutput(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// --find, with grep's exit status: 2 for every error.
int find(const QCommandLineParser &parser, const QCommandLineOption &findOption,
         const QCommandLineOption &dirOption, const QCommandLineOption &outOption)
{
    if (!parser.positionalArguments().isEmpty() || parser.isSet(outOption)) {
        fail(QStringLiteral("--find にはアプリケーション名も --out も指定できません。"));
        return 2;
    }
    const QString dir =
        parser.isSet(dirOption) ? parser.value(dirOption) : QCoreApplication::applicationDirPath();
    const auto out = [](const QByteArray &line) {
        return std::fwrite(line.constData(), 1, line.size(), stdout) == static_cast<size_t>(line.size());
    };
    const int status =
        FindCommand::run(parser.value(findOption), dir, out, [](const QString &message) { fail(message); });
    if (std::fflush(stdout) != 0) {
        fail(ReportFile::writeError());
        return 2;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbar-report"));
    // Qt's own lines of the help ("Usage:", "Options:") in Japanese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "記録 NAME のレポートを、記録ファイル NAME.mod と出力設定 Quillbar.ini から作ります。\n"
        "出力は「出力」コマンドと同じバイト列です（コード ページ 932、改行 CR LF）。\n"
        "会社名は空です。ファイルを読むだけで、記録や設定は書き換えません。"));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("記録ファイルと Quillbar.ini のあるフォルダー"
                                                      "（既定はこのツールのあるフォルダー）。"),
                                       QStringLiteral("DIR"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("レポートを書き込むファイル（既定は標準出力）。"),
                                       QStringLiteral("FILE"));
    const QCommandLineOption findOption(
        QStringLiteral("find"),
        QStringLiteral(
            "NAME の代わりに、フォルダーのすべての記録から TEXT を探し、見つかったデバッグを一行ずつ"
            "「アプリケーション<TAB>バージョン<TAB>No n<TAB>日付<TAB>行」の形で UTF-8 で書きます。"
            "終了コードは見つかれば 0、なければ 1、エラーは 2 です。"),
        QStringLiteral("TEXT"));
    parser.addOption(dirOption);
    parser.addOption(outOption);
    parser.addOption(findOption);
    parser.addPositionalArgument(QStringLiteral("NAME"),
                                 QStringLiteral("アプリケーション名（.mod を付けない）。"));
    parser.process(app);

    if (parser.isSet(findOption))
        return find(parser, findOption, dirOption, outOption);

    const QStringList names = parser.positionalArguments();
    if (names.size() != 1)
        return fail(
            QStringLiteral("アプリケーション名を一つ指定してください。使い方は --help で表示されます。"));
    const QString name = names.constFirst();
    const QString dir =
        parser.isSet(dirOption) ? parser.value(dirOption) : QCoreApplication::applicationDirPath();

    Record record(dir, DateText());
    const QString recordPath = record.recordPath(name);
    if (!QFileInfo(recordPath).isFile())
        return fail(QStringLiteral("記録ファイル %1 がありません。").arg(nativePath(recordPath)));
    if (const Result loaded = record.LoadRecord(name); !loaded)
        return fail(loaded.error);

    ProfileFile settings(OutputSettingsFile::path(dir));
    settings.load();
    const OutputTemplates templates = OutputSettingsFile::reload(settings, OutputTemplates::defaults());

    ProfileFile recordFile(recordPath);
    recordFile.load();
    AppInformation info;
    AppInformationFile::read(recordFile, info);

    const QString report =
        BuildReport(record.Versions(), record.AppName(), templates, info, record.dateText());
    const ResultOf<QByteArray> bytes = ReportFile::bytes(report, [](const QString &characters) {
        return QStringLiteral("「%1」はコード ページ 932 で書けない文字です。").arg(characters);
    });
    if (!bytes)
        return fail(bytes.error);

    if (parser.isSet(outOption)) {
        if (const Result written = ReportFile::write(parser.value(outOption), bytes.value); !written)
            return fail(written.error);
        return 0;
    }
    if (!writeToStandardOutput(bytes.value))
        return fail(ReportFile::writeError());
    return 0;
}
