/*
 * Imports the previous version's data and opens the program's documents and version window. The
 * import keeps a fixed order: the user confirms, an outside library's dialog gives the folder, the
 * old files are read and converted, and only then does one change replace the store. Until that
 * change, every way out leaves the store as it was. Texts go to the outside libraries in
 * TextBuffer objects of fixed size. A missing document gives a warning, one that cannot be opened
 * an AppError.
 */
#include "migrate/migrate_commands.h"

#include "commands/change_applier.h"
#include "commands/command_context.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "migrate/old_data.h"
#include "migrate/text_buffer.h"
#include "platform/app_error.h"
#include "platform/launcher.h"
#include "platform/outside_library.h"
#include "platform/platform.h"
#include "store/tsm.h"

#include "outside_library.h"
#include "program_version.h"

#include <QDir>
#include <QUrl>
#include <QWidget>

namespace {

using FolderBuffer = TextBuffer<VUVURE_FOLDER_BUFFER_UNITS>;
using TextArgument = TextBuffer<VUVURE_TEXT_BUFFER_UNITS>;

const QString kFunctionMissing = QStringLiteral("DLL内の関数が見つかりません");

QString libraryMissing(const char* baseName)
{
    return QString::fromLatin1(baseName) + QStringLiteral(".dll が見つかりません");
}

// A text that does not fit its buffer is refused with this warning rather
// than passed on cut short.
QString pathTooLong(const QString& path, int units)
{
    // The path is joined on after arg(), so a %1 inside a path stays as it is.
    return QStringLiteral("パスが長すぎるため渡せません（%1文字まで）\r\n\r\n").arg(units - 1) + path;
}

// The version as the version window shows it, in full-width figures ("２．１").
QString fullWidthVersion()
{
    QString text = QString::fromLatin1(kProgramVersion);
    // The shift suits only '!' to '~': '2' (0x32) becomes 0xFF12 and '.' (0x2E) becomes 0xFF0E. A
    // version text with a space would need a case of its own.
    for (QChar& c : text)
        c = QChar(char16_t(c.unicode() + 0xFEE0));  // '0' to '9' and '.' become their full-width forms
    return text;
}

QString importedText(const ConvertedOldData& data)
{
    QString text = QStringLiteral(
        "旧データを取込みました。保存するために\r\n\r\n"
        "お手数ですがこのソフトを一度終了して下さい");
    // Said only when a short last group was in fact left out.
    if (data.leftOverLines > 0)
        text += QStringLiteral("\r\n\r\n末尾の%1行は１件分に足りないため取り込みませんでした").arg(data.leftOverLines);
    return text;
}

}  // namespace

MigrateCommands::MigrateCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_OLD_IMP")), [this](QAction*) { MN_OLD_IMPClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_HELP")), [this](QAction*) { MN_HELPClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_README")), [this](QAction*) { MN_READMEClick(); });
    w_.bind(w_.menuItem(QStringLiteral("MN_VER")), [this](QAction*) { MN_VERClick(); });
}

void MigrateCommands::MN_OLD_IMPClick()
{
    if (!prompts().confirm(QStringLiteral("旧バージョンのデータを取込みますか？\r\n\r\n"
                                          "なお、取込みは　上書き　なので現在のデータは　全て削除　されます\r\n\r\n"
                                          "ご注意下さい"),
                           true))
        return;

    // Released on every way out of the command.
    platform::OutsideLibrary library(w_.files().libraries, QStringLiteral("ravodir1"));
    if (!library.isLoaded()) {
        prompts().warning(libraryMissing("ravodir1"));
        return;
    }
    // The compiler cannot check this cast: FolDlgDispFunction must match the library's function in
    // parameters and calling convention. The pointer holds only while library is loaded.
    const auto FolDlgDisp = reinterpret_cast<FolDlgDispFunction>(library.function("FolDlgDisp"));
    if (!FolDlgDisp) {
        prompts().warning(kFunctionMissing);
        return;
    }

    const QString sep = QDir::separator();
    const QString suggested = platform::GetSpPath(platform::CSIDL_PERSONAL) + sep + QStringLiteral("Mizuhane") + sep +
                              QStringLiteral("vuvure20") + sep;
    TextArgument programFolder, dataFileName, suggestedFolder;
    // Both paths must fit before the dialog opens; pointers to the buffers let the loop fill the
    // very ones passed on below.
    for (auto [buffer, text] :
         {std::pair{&programFolder, w_.files().userDir}, std::pair{&suggestedFolder, suggested}}) {
        if (!buffer->assign(text)) {
            prompts().warning(pathTooLong(text, TextArgument::kUnits));
            return;
        }
    }
    dataFileName.assign(platform::ProgramFiles::dataFileName());
    FolderBuffer chosen;
    FolDlgDisp(chosen.data(), w_.dialogParent(), VUVURE_CALLER_CODE, programFolder.data(), dataFileName.data(), 0, 0,
               suggestedFolder.data());

    const std::optional<QString> folder = chosen.text();
    if (!folder) {
        // A folder without a value is told apart from an empty one, which means cancelled. The
        // message takes the whole buffer by length instead of looking for a closing null.
        prompts().warning(pathTooLong(QString::fromUtf16(chosen.data(), FolderBuffer::kUnits), FolderBuffer::kUnits));
        return;
    }
    if (folder->isEmpty())
        return;  // cancelled

    // Declared outside the block so that it outlives the wait cursor, which is gone before a
    // message appears.
    std::optional<ConvertedOldData> converted;
    {
        WaitCursor wait;
        converted = convertOldData(readOldData(*folder), w_.initialColor());
    }
    if (!converted) {
        prompts().information(QStringLiteral("旧データはゼロ件だったため\r\n取り込まれませんでした"));
        return;
    }
    // Old data takes the whole store's place and waits, as every import
    // does, for the save at closing.
    w_.changes().apply({ChangeKind::Import, {}, {StoreStep::replace(convertedEntries(*converted))}});
    w_.showTab(0);
    prompts().information(importedText(*converted));
}

void MigrateCommands::OpenDocFile(const QString& fileName)
{
    // Joined without a separator, so documents must end with one.
    const QString path = w_.files().documents + fileName;
    if (!platform::fileExists(path)) {
        prompts().warning(QStringLiteral("このソフトと同じフォルダに ") + fileName +
                          QStringLiteral(" が見つかりません"));
        return;
    }
    // fromLocalFile keeps a character such as '#' as part of the path, where parsing the path as
    // an address would cut it there.
    if (!platform::launcher().openAddress(QUrl::fromLocalFile(path)))
        throw AppError(path + QStringLiteral(" を開けませんでした（開くプログラムがないか、開く権限がありません）"));
}

void MigrateCommands::MN_HELPClick()
{
    OpenDocFile(QStringLiteral("vuvure_00.html"));
}

void MigrateCommands::MN_READMEClick()
{
    OpenDocFile(QStringLiteral("お読み下さい.txt"));
}

void MigrateCommands::MN_VERClick()
{
    platform::OutsideLibrary library(w_.files().libraries, QStringLiteral("verinf14"));
    if (!library.isLoaded()) {
        prompts().warning(libraryMissing("verinf14"));
        return;
    }
    // As with FolDlgDisp, the declared type has to match the library's, and the call must come
    // before library goes out of scope.
    const auto FormView = reinterpret_cast<FormViewFunction>(library.function("FormView"));
    if (!FormView) {
        prompts().warning(kFunctionMissing);
        return;
    }
    TextArgument product, version, extra5, extra6;
    product.assign(QStringLiteral("製品名　") + w_.title());
    version.assign(fullWidthVersion());
    FormView(w_.dialogParent(), VUVURE_CALLER_CODE, product.data(), version.data(), extra5.data(), extra6.data());
}
