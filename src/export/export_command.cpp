#include "export/export_command.h"

#include "commands/command_context.h"
#include "commands/settings_file.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "export/html_page.h"
#include "export/tf_html.h"
#include "list/list_model.h"
#include "platform/platform.h"
#include "platform/program_files.h"
#include "store/ini_file.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("FHTML");
const QString kFile = QStringLiteral("FILE");
const QString kTitle = QStringLiteral("TITLE");
const QString kOpen = QStringLiteral("OPEN");
const QString kKaigyo = QStringLiteral("KAIGYO");

}  // namespace

SavePreset savePresetFor(const QString& lastFile)
{
    const QString separator = QDir::separator();
    const qsizetype cut = lastFile.lastIndexOf(separator);
    const QString folder = cut < 0 ? QString() : lastFile.left(cut);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return {folder, lastFile};
    // Without a separator cut is -1, so mid(0) keeps the whole text: the preset bookmk_oi.html of
    // a first export is offered on the desktop under that name.
    return {platform::GetSpPath(platform::CSIDL_DESKTOP), lastFile.mid(cut + 1)};
}

QString askPagePath(QWidget* owner, const QString& lastFile)
{
    const SavePreset preset = savePresetFor(lastFile);
    QFileDialog dialog(owner, QStringLiteral("名前を付けて保存"), preset.folder);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.setNameFilter(QStringLiteral("インターネットショートカット (*.html *.htm)"));
    dialog.selectFile(preset.file);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text instead of failing if the list of files is empty, which the
    // caller treats like a cancel.
    return dialog.selectedFiles().value(0);
}

ExportCommand::ExportCommand(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_HTMLO")), [this](QAction*) { MN_HTMLOClick(); });
}

void ExportCommand::MN_HTMLOClick()
{
    const ListModel& rows = w_.rows();
    if (rows.rowCount() == 0) {
        prompts().warning(QStringLiteral("リストが０件なので出力できません。\r\n\r\n[全て]タブなどをお選び下さい"));
        return;
    }

    HtmlPageOptions options;
    QString lastFile;
    {
        TF_HTML dialog(w_.dialogParent());
        const IniFile ini = w_.settings().read();
        lastFile = ini.readString(kSection, kFile, QStringLiteral("bookmk_oi.html"));
        dialog.setOptions(ini.readString(kSection, kTitle, QStringLiteral("自分専用お気に入り")),
                          ini.readInteger(kSection, kOpen, 0), ini.readInteger(kSection, kKaigyo, 0));
        if (dialog.exec() != QDialog::Accepted)
            return;
        options.pageTitle = dialog.pageTitle();
        options.open = dialog.openChoice();
        options.kaigyo = dialog.kaigyoChoice();
    }
    // The options stay saved even when no page is written.
    w_.settings().write([&](IniFile& ini) {
        ini.writeString(kSection, kTitle, options.pageTitle);
        ini.writeInteger(kSection, kOpen, options.open);
        ini.writeInteger(kSection, kKaigyo, options.kaigyo);
    });

    const QString path = askPagePath(w_.dialogParent(), lastFile);
    if (path.isEmpty())
        return;
    if (const QString refusal = platform::refusalAsTarget(path, w_.files()); !refusal.isEmpty()) {
        prompts().error(refusal);
        return;
    }

    WaitCursor wait;
    options.rangeCaption = w_.activeTabCaption();
    QList<HtmlLink> links;
    links.reserve(rows.rowCount());
    for (const ListRow& row : rows.rows())
        links.append({row.fields[field::Title], row.fields[field::Url]});
    writeHtmlPage(path, links, options);

    w_.settings().write([&](IniFile& ini) { ini.writeString(kSection, kFile, path); });
}
