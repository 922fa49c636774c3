/*
 * Turns the argument list into one CommandLine value: the job to run with its file, number or
 * check options, or a usage error with its text. The Qt parser splits the arguments by the table
 * in Options, then combinationError, readJob and readCheckOptions go over the result in turn. Each
 * of them returns an empty string when all is well and the message otherwise, and the first
 * message ends the parsing. Their order counts, because readJob relies on at most one job being
 * set. Nothing is run or printed here.
 */
#include "cli/command_line.h"

#include <QCommandLineParser>

#include <utility>

namespace {

// Upper limit of both --workers and --per-host. Their help texts spell out the 16 themselves and
// have to change with it.
constexpr int kMaxWorkers = 16;

// Every option of the command line, with its help text.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("この説明を表示します。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("版を表示します。")};
    // The third argument, the value's name, is what makes the parser demand a value after the
    // option; options without one are plain switches.
    QCommandLineOption importBookmarks{
        QStringLiteral("import-bookmarks"),
        QStringLiteral(
            "ブラウザのブックマークファイル (HTML) をお気に入りフォルダに書き、データファイルに取り込みます。"),
        QStringLiteral("FILE")};
    QCommandLineOption exportBookmarks{QStringLiteral("export-bookmarks"),
                                       QStringLiteral("データファイルの全項目をブックマークファイルに書き出します。"),
                                       QStringLiteral("FILE")};
    QCommandLineOption listBrowsers{
        QStringLiteral("list-browsers"),
        QStringLiteral("このコンピューターのブラウザのプロファイルを一行ずつ表示します (* は既定のプロファイル)。")};
    QCommandLineOption importBrowser{
        QStringLiteral("import-browser"),
        QStringLiteral("ブラウザのブックマークをお気に入りフォルダに書き、データファイルに取り込みます。NAME は "
                       "firefox, chromium, chrome, brave, vivaldi, edge (既定のプロファイル)、NAME:PROFILE "
                       "は名前のプロファイル、PATH は places.sqlite、Bookmarks またはプロファイルのフォルダ。"),
        QStringLiteral("NAME|NAME:PROFILE|PATH")};
    QCommandLineOption check{QStringLiteral("check-links"),
                             QStringLiteral("対象外でない全項目を全取得します (ウィンドウなし)。")};
    QCommandLineOption duplicates{QStringLiteral("duplicates"),
                                  QStringLiteral("同じページを指す項目を組にして表示します (--report で CSV にも)。")};
    QCommandLineOption updateMoved{QStringLiteral("update-moved"),
                                   QStringLiteral("最後の全取得で恒久的に移転したサイト (301, 308) "
                                                  "のアドレスをショートカットとデータファイルで移転先に変更します。")};
    QCommandLineOption findArchived{
        QStringLiteral("find-archived"),
        QStringLiteral("リンク切れ (確定)、リンク切れの疑い、ﾄｯﾌﾟﾍﾟｰｼﾞへ移転のサイトの最後に正常だった頃の保存をウェブ"
                       "アーカイブで探して表示します (--report で CSV にも)。30 日以内に探したサイトは探しません。")};
    QCommandLineOption useArchived{
        QStringLiteral("use-archived"),
        QStringLiteral(
            "リンク切れ (確定) のサイトのうちアーカイブに保存があるもののアドレスを保存のアドレスに変更します。")};
    QCommandLineOption listBackups{
        QStringLiteral("list-backups"),
        QStringLiteral(
            "データファイルのバックアップを新しい順に番号を付けて表示します (1 が最後の保存で置き換えた版)。")};
    QCommandLineOption restoreBackup{
        QStringLiteral("restore-backup"),
        QStringLiteral("番号 N のバックアップをデータファイルに戻します "
                       "(今の版はバックアップになります。データファイルが無くても戻せます)。"),
        QStringLiteral("N")};
    QCommandLineOption listChanges{
        QStringLiteral("list-changes"),
        QStringLiteral("元に戻せる変更を新しい順に表示します (元に戻した変更には「元に戻し済み」と付けます)。")};
    // Declared without a value so that --undo alone is valid. A number after it reaches the parser
    // as a positional argument, which readJob picks up; --undo=3 is refused by the parser.
    QCommandLineOption undo{
        QStringLiteral("undo"),
        QStringLiteral("最後の N 件 (既定 1) の変更を元に戻します (--undo N)。ショートカットも戻します。")};
    // Takes its number the same way as --undo.
    QCommandLineOption redo{QStringLiteral("redo"),
                            QStringLiteral("元に戻した変更を N 件 (既定 1) やり直します (--redo N)。")};
    QCommandLineOption workers{QStringLiteral("workers"), QStringLiteral("全取得の同時接続数 (1 から 16、既定 2)。"),
                               QStringLiteral("N")};
    QCommandLineOption perHost{QStringLiteral("per-host"),
                               QStringLiteral("一つのサイトへの同時接続数 (1 から 16、既定 2)。"), QStringLiteral("N")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("一件の取得の時間の上限 (秒、既定 30、0 で上限なし)。"),
                               QStringLiteral("S")};
    QCommandLineOption report{
        QStringLiteral("report"),
        QStringLiteral("全取得、重複またはアーカイブの結果を一件一行の CSV (UTF-8) に書き出します (- で標準出力)。"),
        QStringLiteral("FILE")};
    QCommandLineOption markFailed{QStringLiteral("mark-failed"),
                                  QStringLiteral("全取得でエラーのサイトを対象外 (*) にします。")};
    QCommandLineOption favorites{
        QStringLiteral("favorites"),
        QStringLiteral("この実行だけ DIR をお気に入りフォルダにします (既定は環境設定の「お気に入りフォルダ」、"
                       "なければ ~/Favorites)。"),
        QStringLiteral("DIR")};

    // The parser knows only what is listed here: an option declared above but left out would be
    // refused as unknown.
    void addTo(QCommandLineParser& parser) const
    {
        parser.addOptions({help,          version,     importBookmarks, exportBookmarks, listBrowsers,
                           importBrowser, check,       duplicates,      updateMoved,     findArchived,
                           useArchived,   listBackups, restoreBackup,   listChanges,     undo,
                           redo,          workers,     perHost,         timeout,         markFailed,
                           report,        favorites});
    }
};

// Gives the first name, which for help and version is the single letter. The messages use it only
// for options that have just the long name.
QString nameOf(const QCommandLineOption& option)
{
    return option.names().constFirst();
}

// The error of options that do not go together; empty when they do.
QString combinationError(const QCommandLineParser& parser, const Options& o)
{
    // Counts the different job options set, so --undo --redo gives 2, while --check-links written
    // twice still gives 1. Zero is allowed.
    int jobs = 0;
    // A new job option must be added here and to the message below, or it could be combined with
    // another job and readJob would settle on one of them without a word.
    for (const QCommandLineOption* option : {&o.importBookmarks, &o.exportBookmarks, &o.listBrowsers, &o.importBrowser,
                                             &o.check, &o.duplicates, &o.updateMoved, &o.findArchived, &o.useArchived,
                                             &o.listBackups, &o.restoreBackup, &o.listChanges, &o.undo, &o.redo})
        jobs += int(parser.isSet(*option));
    if (jobs > 1)
        return QStringLiteral(
            "--import-bookmarks, --export-bookmarks, --list-browsers, --import-browser, "
            "--check-links, --duplicates, --update-moved, --find-archived, --use-archived, "
            "--list-backups, --restore-backup, --list-changes, --undo, --redo "
            "は一つだけ指定できます");
    // parser.value() returns the last value given, so an earlier one would be dropped silently.
    // Switches without a value are not in the list, as repeating them changes nothing.
    for (const QCommandLineOption* option : {&o.importBookmarks, &o.exportBookmarks, &o.importBrowser, &o.workers,
                                             &o.perHost, &o.timeout, &o.report, &o.restoreBackup, &o.favorites})
        if (parser.values(*option).size() > 1)
            return QStringLiteral("'--%1' が二度指定されています").arg(nameOf(*option));
    if (!parser.isSet(o.check) && !parser.isSet(o.duplicates) && !parser.isSet(o.findArchived) &&
        parser.isSet(o.report))
        return QStringLiteral("'--report' は --check-links、--duplicates か --find-archived と共にだけ使えます");
    // Without a link check these four would have no effect, so they are refused rather than
    // ignored. The first in this order is named: --timeout 5 --workers 3 complains about
    // --workers.
    if (!parser.isSet(o.check)) {
        for (const QCommandLineOption* option : {&o.workers, &o.perHost, &o.timeout, &o.markFailed})
            if (parser.isSet(*option))
                return QStringLiteral("'--%1' は --check-links と共にだけ使えます").arg(nameOf(*option));
    }
    return {};
}

// The job the options name, with its file or number; the error when that is
// empty or no number.
QString readJob(const QCommandLineParser& parser, const Options& o, CommandLine& line)
{
    // Pairs each option with its action, so both share the same reading and the same check for an
    // empty name, as in --import-bookmarks= with nothing after it.
    for (const auto& [option, action] : {std::pair{&o.importBookmarks, CommandLine::ImportBookmarks},
                                         std::pair{&o.exportBookmarks, CommandLine::ExportBookmarks}}) {
        if (parser.isSet(*option)) {
            line.action = action;
            line.file = parser.value(*option);
            if (line.file.isEmpty())
                return QStringLiteral("'--%1' のファイル名が空です").arg(nameOf(*option));
            return {};
        }
    }
    if (parser.isSet(o.importBrowser)) {
        line.action = CommandLine::ImportBrowser;
        // Only emptiness is checked; importBrowserJob tells a browser's name from a path.
        line.file = parser.value(o.importBrowser);
        return line.file.isEmpty() ? QStringLiteral("'--import-browser' のブラウザ名が空です") : QString();
    }
    if (parser.isSet(o.restoreBackup)) {
        line.action = CommandLine::RestoreBackup;
        bool ok = false;
        line.backup = parser.value(o.restoreBackup).toInt(&ok);
        // toInt fails on text, on an empty value and on a number too large for an int. 0 and below
        // are refused because restoreBackupJob uses number - 1 as an index. How many backups exist
        // is not known here.
        if (!ok || line.backup < 1)
            return QStringLiteral("'--restore-backup' は 1 以上の番号です: '%1'").arg(parser.value(o.restoreBackup));
        return {};
    }
    for (const auto& [option, action] :
         {std::pair{&o.undo, CommandLine::Undo}, std::pair{&o.redo, CommandLine::Redo}}) {
        if (!parser.isSet(*option))
            continue;
        line.action = action;
        // The number of steps is the one argument after the option.
        const QStringList numbers = parser.positionalArguments();
        // A bare --undo or --redo leaves line.steps at the value CommandLine starts with.
        if (numbers.isEmpty())
            return {};
        bool ok = false;
        line.steps = numbers.constFirst().toInt(&ok);
        // Tested before the number itself, so --undo x y complains about y, not x.
        if (numbers.size() > 1)
            return QStringLiteral("余分な引数 '%1'").arg(numbers[1]);
        // 0 is refused here. -3 arrives here only after a bare --, since the parser otherwise
        // takes it for an option.
        if (!ok || line.steps < 1)
            return QStringLiteral("'--%1' は 1 以上の件数です: '%2'").arg(nameOf(*option), numbers.constFirst());
        return {};
    }
    // The jobs that need no file or number. At most one is set, so the loop needs no break; with
    // none set line.action keeps its initial value.
    for (const auto& [option, action] :
         {std::pair{&o.listChanges, CommandLine::ListChanges}, std::pair{&o.listBrowsers, CommandLine::ListBrowsers},
          std::pair{&o.check, CommandLine::CheckLinks}, std::pair{&o.duplicates, CommandLine::Duplicates},
          std::pair{&o.updateMoved, CommandLine::UpdateMoved}, std::pair{&o.findArchived, CommandLine::FindArchived},
          std::pair{&o.useArchived, CommandLine::UseArchived}, std::pair{&o.listBackups, CommandLine::ListBackups}})
        if (parser.isSet(*option))
            line.action = action;
    return {};
}

// The options of a link check (and the report of the duplicates); the error
// of the first bad value.
QString readCheckOptions(const QCommandLineParser& parser, const Options& o, LinkCheckOptions& check)
{
    // Each option is tied to the field it fills. An option not given leaves its field at the
    // default from LinkCheckOptions; 16 is accepted, 17 and 0 are not.
    for (const auto& [option, value] : {std::pair{&o.workers, &check.workers}, std::pair{&o.perHost, &check.perHost}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        const int n = parser.value(*option).toInt(&ok);
        if (!ok || n < 1 || n > kMaxWorkers)
            return QStringLiteral("'--%1' は 1 から %2 までの整数です: '%3'")
                .arg(nameOf(*option))
                .arg(kMaxWorkers)
                .arg(parser.value(*option));
        *value = n;
    }
    if (parser.isSet(o.timeout)) {
        bool ok = false;
        // Read as a double, so fractions work: 0.5 becomes 500 ms.
        const double seconds = parser.value(o.timeout).toDouble(&ok);
        // Up to a day; a larger limit is no limit in practice. 0 is none.
        if (!ok || !(seconds >= 0) || seconds > 86400)
            return QStringLiteral("'--timeout' は 0 以上の秒数です: '%1'").arg(parser.value(o.timeout));
        // The floor of 1 ms keeps a tiny limit from becoming none: 0.0004 s is 0.4 ms, which the
        // cast cuts to 0, and 0 stands for no limit.
        check.timeoutMs = seconds == 0 ? 0 : std::max(1L, long(seconds * 1000));
    }
    if (parser.isSet(o.report)) {
        // The duplicates and the archive look-up take their report's name from this field too, not
        // just the link check. A single - passes as a name and means standard output.
        check.reportFile = parser.value(o.report);
        if (check.reportFile.isEmpty())
            return QStringLiteral("'--report' のファイル名が空です");
    }
    check.markFailed = parser.isSet(o.markFailed);
    return {};
}

}  // namespace

// args must begin with the program's name, as QCoreApplication::arguments() gives it, because the
// parser skips the first element.
CommandLine parseCommandLine(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ﾓﾙﾌｪのお気に入り: お気に入りの整理。オプションなしでウィンドウを開きます。"));
    const Options options;
    options.addTo(parser);

    CommandLine line;
    // Taken before anything can fail, so every result carries the help text, usage errors
    // included.
    line.helpText = parser.helpText();
    // Changes line itself and returns a copy; fields that were filled before the error stay as
    // they are.
    const auto usage = [&line](const QString& error) {
        line.action = CommandLine::Usage;
        line.error = error;
        return line;
    };

    // parse() only reports an error, where process() would print it and end the program by itself.
    if (!parser.parse(args))
        return usage(parser.errorText());
    // Only --undo and --redo take a loose argument, and readJob counts theirs. --check-links foo
    // stops here.
    if (!parser.positionalArguments().isEmpty() && !parser.isSet(options.undo) && !parser.isSet(options.redo))
        return usage(QStringLiteral("余分な引数 '%1'").arg(parser.positionalArguments().first()));
    // Answered before the combination checks, so --help --undo --redo still shows the help.
    // Unknown options and stray arguments have been refused by now, and help wins over version.
    if (parser.isSet(options.help)) {
        line.action = CommandLine::Help;
        return line;
    }
    if (parser.isSet(options.version)) {
        line.action = CommandLine::Version;
        return line;
    }
    // In this order, each only once the one before has passed.
    if (const QString error = combinationError(parser, options); !error.isEmpty())
        return usage(error);
    if (const QString error = readJob(parser, options, line); !error.isEmpty())
        return usage(error);
    if (const QString error = readCheckOptions(parser, options, line.check); !error.isEmpty())
        return usage(error);
    // Valid with any job or with none, so combinationError only makes sure it is not given twice.
    if (parser.isSet(options.favorites)) {
        line.favorites = parser.value(options.favorites);
        if (line.favorites.isEmpty())
            return usage(QStringLiteral("'--favorites' のフォルダ名が空です"));
    }
    return line;
}
