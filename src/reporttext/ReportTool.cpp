// quillbar-report: the report of a record, built from the record files and
// the output settings beside the program, for scripts and release notes.
// It only reads; no record or settings file is ever written.
#include "AppInformation.h"
#include "BuildReport.h"
#include "DateText.h"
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
    parser.addOption(dirOption);
    parser.addOption(outOption);
    parser.addPositionalArgument(QStringLiteral("NAME"),
                                 QStringLiteral("アプリケーション名（.mod を付けない）。"));
    parser.process(app);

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
