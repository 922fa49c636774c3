#include "cli/command_line.h"

#include <QCommandLineParser>

#include <utility>

namespace {

constexpr int kMaxWorkers = 16;

}  // namespace

CommandLine parseCommandLine(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ﾓﾙﾌｪのお気に入り: お気に入りの整理。オプションなしでウィンドウを開きます。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この説明を表示します。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("版を表示します。"));
    const QCommandLineOption importOption(
        QStringLiteral("import-bookmarks"),
        QStringLiteral(
            "ブラウザのブックマークファイル (HTML) をお気に入りフォルダに書き、データファイルに取り込みます。"),
        QStringLiteral("FILE"));
    const QCommandLineOption exportOption(
        QStringLiteral("export-bookmarks"),
        QStringLiteral("データファイルの全項目をブックマークファイルに書き出します。"), QStringLiteral("FILE"));
    const QCommandLineOption listBrowsersOption(
        QStringLiteral("list-browsers"),
        QStringLiteral("このコンピューターのブラウザのプロファイルを一行ずつ表示します (* は既定のプロファイル)。"));
    const QCommandLineOption browserOption(
        QStringLiteral("import-browser"),
        QStringLiteral("ブラウザのブックマークをお気に入りフォルダに書き、データファイルに取り込みます。NAME は "
                       "firefox, chromium, chrome, brave, vivaldi, edge (既定のプロファイル)、NAME:PROFILE "
                       "は名前のプロファイル、PATH は places.sqlite、Bookmarks またはプロファイルのフォルダ。"),
        QStringLiteral("NAME|NAME:PROFILE|PATH"));
    const QCommandLineOption checkOption(QStringLiteral("check-links"),
                                         QStringLiteral("対象外でない全項目を全取得します (ウィンドウなし)。"));
    const QCommandLineOption duplicatesOption(
        QStringLiteral("duplicates"),
        QStringLiteral("同じページを指す項目を組にして表示します (--report で CSV にも)。"));
    const QCommandLineOption updateMovedOption(
        QStringLiteral("update-moved"),
        QStringLiteral("最後の全取得で恒久的に移転したサイト (301, 308) のアドレスをショートカットとデータファイルで移転先に変更します。"));
    const QCommandLineOption workersOption(
        QStringLiteral("workers"), QStringLiteral("全取得の同時接続数 (1 から 16、既定 2)。"), QStringLiteral("N"));
    const QCommandLineOption perHostOption(QStringLiteral("per-host"),
                                           QStringLiteral("一つのサイトへの同時接続数 (1 から 16、既定 2)。"),
                                           QStringLiteral("N"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("一件の取得の時間の上限 (秒、既定 30、0 で上限なし)。"),
                                           QStringLiteral("S"));
    const QCommandLineOption reportOption(
        QStringLiteral("report"),
        QStringLiteral("全取得または重複の結果を一件一行の CSV (UTF-8) に書き出します (- で標準出力)。"),
        QStringLiteral("FILE"));
    const QCommandLineOption markFailedOption(QStringLiteral("mark-failed"),
                                              QStringLiteral("全取得でエラーのサイトを対象外 (*) にします。"));
    const QCommandLineOption listBackupsOption(
        QStringLiteral("list-backups"),
        QStringLiteral("データファイルのバックアップを新しい順に番号を付けて表示します (1 が最後の保存で置き換えた版)。"));
    const QCommandLineOption restoreBackupOption(
        QStringLiteral("restore-backup"),
        QStringLiteral("番号 N のバックアップをデータファイルに戻します (今の版はバックアップになります)。"),
        QStringLiteral("N"));
    parser.addOptions({help, version, importOption, exportOption, listBrowsersOption, browserOption, checkOption,
                       duplicatesOption, updateMovedOption, listBackupsOption, restoreBackupOption, workersOption,
                       perHostOption, timeoutOption, markFailedOption, reportOption});

    CommandLine line;
    line.helpText = parser.helpText();
    auto usage = [&line](const QString& error) {
        line.action = CommandLine::Usage;
        line.error = error;
        return line;
    };

    if (!parser.parse(args))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("余分な引数 '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return line.action = CommandLine::Help, line;
    if (parser.isSet(version))
        return line.action = CommandLine::Version, line;

    int jobs = 0;
    for (const QCommandLineOption* option :
         {&importOption, &exportOption, &listBrowsersOption, &browserOption, &checkOption, &duplicatesOption,
          &updateMovedOption, &listBackupsOption, &restoreBackupOption})
        jobs += int(parser.isSet(*option));
    if (jobs > 1)
        return usage(QStringLiteral("--import-bookmarks, --export-bookmarks, --list-browsers, --import-browser, "
                                    "--check-links, --duplicates, --update-moved, --list-backups, --restore-backup "
                                    "は一つだけ指定できます"));
    for (const QCommandLineOption* option : {&importOption, &exportOption, &browserOption, &workersOption,
                                             &perHostOption, &timeoutOption, &reportOption, &restoreBackupOption})
        if (parser.values(*option).size() > 1)
            return usage(QStringLiteral("'--%1' が二度指定されています").arg(option->names().constFirst()));
    if (!parser.isSet(checkOption) && !parser.isSet(duplicatesOption) && parser.isSet(reportOption))
        return usage(QStringLiteral("'--report' は --check-links か --duplicates と共にだけ使えます"));
    if (!parser.isSet(checkOption)) {
        for (const QCommandLineOption* option : {&workersOption, &perHostOption, &timeoutOption, &markFailedOption})
            if (parser.isSet(*option))
                return usage(
                    QStringLiteral("'--%1' は --check-links と共にだけ使えます").arg(option->names().constFirst()));
    }

    if (parser.isSet(importOption)) {
        line.action = CommandLine::ImportBookmarks;
        line.file = parser.value(importOption);
    } else if (parser.isSet(exportOption)) {
        line.action = CommandLine::ExportBookmarks;
        line.file = parser.value(exportOption);
    } else if (parser.isSet(listBrowsersOption)) {
        line.action = CommandLine::ListBrowsers;
    } else if (parser.isSet(browserOption)) {
        line.action = CommandLine::ImportBrowser;
        line.file = parser.value(browserOption);
        if (line.file.isEmpty())
            return usage(QStringLiteral("'--import-browser' のブラウザ名が空です"));
    } else if (parser.isSet(checkOption)) {
        line.action = CommandLine::CheckLinks;
    } else if (parser.isSet(duplicatesOption)) {
        line.action = CommandLine::Duplicates;
    } else if (parser.isSet(updateMovedOption)) {
        line.action = CommandLine::UpdateMoved;
    } else if (parser.isSet(listBackupsOption)) {
        line.action = CommandLine::ListBackups;
    } else if (parser.isSet(restoreBackupOption)) {
        line.action = CommandLine::RestoreBackup;
        bool ok = false;
        line.backup = parser.value(restoreBackupOption).toInt(&ok);
        if (!ok || line.backup < 1)
            return usage(QStringLiteral("'--restore-backup' は 1 以上の番号です: '%1'")
                             .arg(parser.value(restoreBackupOption)));
    }
    if ((line.action == CommandLine::ImportBookmarks || line.action == CommandLine::ExportBookmarks) &&
        line.file.isEmpty())
        return usage(QStringLiteral("'--%1' のファイル名が空です")
                         .arg(line.action == CommandLine::ImportBookmarks ? QStringLiteral("import-bookmarks")
                                                                          : QStringLiteral("export-bookmarks")));

    const auto count = [&](const QCommandLineOption& option, int& value) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const int n = parser.value(option).toInt(&ok);
        if (!ok || n < 1 || n > kMaxWorkers)
            return false;
        value = n;
        return true;
    };
    for (const auto& [option, value] :
         {std::pair{&workersOption, &line.check.workers}, std::pair{&perHostOption, &line.check.perHost}})
        if (!count(*option, *value))
            return usage(QStringLiteral("'--%1' は 1 から %2 までの整数です: '%3'")
                             .arg(option->names().constFirst())
                             .arg(kMaxWorkers)
                             .arg(parser.value(*option)));
    if (parser.isSet(timeoutOption)) {
        bool ok = false;
        const double seconds = parser.value(timeoutOption).toDouble(&ok);
        // Up to a day; a larger limit is no limit in practice. 0 is none.
        if (!ok || !(seconds >= 0) || seconds > 86400)
            return usage(QStringLiteral("'--timeout' は 0 以上の秒数です: '%1'").arg(parser.value(timeoutOption)));
        line.check.timeoutMs = seconds == 0 ? 0 : std::max(1L, long(seconds * 1000));
    }
    if (parser.isSet(reportOption)) {
        line.check.reportFile = parser.value(reportOption);
        if (line.check.reportFile.isEmpty())
            return usage(QStringLiteral("'--report' のファイル名が空です"));
    }
    line.check.markFailed = parser.isSet(markFailedOption);
    return line;
}
