/*
 * Runs the settings dialog and carries its result to the settings file, the running window and the
 * autostart entry. The dialog is filled from the pop-up menu, the stored settings and the
 * platform, and apart from the reset button its edits take effect once it is accepted. Browser
 * captions and places live in the menu items, the programs in programs_; loadBrowserEntries has to
 * fill these before the dialog opens, or accepting it would store empty programs.
 */
#include "settings/settings_commands.h"

#include "commands/window_settings.h"

#include "colors/shared_color_dialog.h"
#include "commands/command_context.h"
#include "commands/settings_file.h"
#include "commands/guard.h"
#include "commands/prompts.h"
#include "platform/autostart.h"
#include "platform/platform.h"
#include "settings/tf_kankyo.h"
#include "store/ini_file.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

TColor initialColorValue(const QString& text)
{
    return colorOfText(text, QStringLiteral("'%1' は正しい色ではありません。"));
}

}  // namespace

SettingsCommands::SettingsCommands(CommandContext& context, QObject* parent) : QObject(parent), w_(context)
{
    w_.bind(w_.menuItem(QStringLiteral("MN_KANKYO")), [this](QAction*) { MN_KANKYOClick(); });
}

QString SettingsCommands::startupEntry() const
{
    return platform::startupEntryPath(w_.title());
}

QAction* SettingsCommands::browserItem(int index) const
{
    return w_.menuItem(QString::fromLatin1(browserDefaults(index).name));
}

BrowserEntries SettingsCommands::browserEntriesOfMenu() const
{
    BrowserEntries entries;
    for (int i = 0; i < 3; ++i) {
        QAction* item = browserItem(i);
        entries[i].caption = item->text();
        entries[i].program = programs_[i];
        // Undoes the + 1 of applyBrowserEntries: pop-up index 1 is position 0, index 3 is position
        // 2.
        entries[i].position = entries[i].previous = w_.popupIndex(item) - 1;
    }
    return entries;
}

void SettingsCommands::applyBrowserEntries(const BrowserEntries& entries)
{
    for (int i = 0; i < 3; ++i) {
        QAction* item = browserItem(i);
        item->setText(entries[i].caption);
        programs_[i] = entries[i].program;
        // The first place is the one after the pop-up's first item.
        w_.movePopupItem(item, entries[i].position + 1);
    }
}

QString SettingsCommands::browserProgram(const QAction* item) const
{
    // Items are matched by identity, so a changed caption or place does not matter.
    for (int i = 0; i < 3; ++i)
        if (item == browserItem(i))
            return programs_[i];
    return QString();
}

void SettingsCommands::loadBrowserEntries(const IniFile& ini)
{
    applyBrowserEntries(readBrowserKeys(ini));
}

void SettingsCommands::MN_KANKYOClick()
{
    const QString entry = startupEntry();
    // Declared outside the block so that the choice outlives the dialog, which is gone before the
    // shortcut is made and the message shown.
    bool startAtLogOn = false;
    {
        TF_KANKYO dialog(w_.dialogParent());
        dialog.setStartsAtLogOn(platform::fileExists(entry));
        dialog.setBrowserEntries(browserEntriesOfMenu());
        const IniFile stored = w_.settings().read();
        // The size choice has the items 0 to 2, so a larger stored state, say 3, is shown as 2
        // (maximised).
        dialog.setWindowSizeChoice(std::min(WindowSettings::load(stored, {}, 0).state, 2));
        dialog.setSearchOptions(SearchOptions::load(stored));
        dialog.setShapeColor(initialColorValue(w_.initialColor()), w_.listPalette());
        connect(&dialog, &TF_KANKYO::colorButtonClicked, this,
                [this, &dialog](int tag) { guarded([&] { SPD_COLR_CHGClick(dialog, tag); }); });
        // Kept for the comparison after the dialog. A picked folder is converted to native
        // separators too, or the separators alone would make the same folder look like another
        // choice.
        const QString shownFavorites = QDir::toNativeSeparators(platform::favoritesLocation());
        dialog.setFavoritesFolder(shownFavorites);
        connect(&dialog, &TF_KANKYO::favoritesButtonClicked, this, [&dialog] {
            guarded([&] {
                const QString chosen =
                    prompts().chooseFolder(QStringLiteral("お気に入りフォルダ"), dialog.favoritesFolder());
                if (!chosen.isEmpty())
                    dialog.setFavoritesFolder(QDir::toNativeSeparators(chosen));
            });
        });
        connect(&dialog, &TF_KANKYO::resetBoundsClicked, this,
                [this, &dialog] { guarded([&] { BTN_N_SIZEClick(dialog); }); });
        // Cancel and the reset button both end here, which leaves the autostart entry as it is
        // too.
        if (dialog.exec() != QDialog::Accepted)
            return;

        startAtLogOn = dialog.startsAtLogOn();
        // Comes before the write below, which takes the colour from w_ and not from the dialog.
        w_.setInitialColor(ColorToText(dialog.shapeColor()));
        const BrowserEntries browsers = dialog.browserEntries();
        applyBrowserEntries(browsers);
        // A folder left as shown stays the settings' choice, the default
        // included; another is the choice from now on, for the window and
        // the jobs.
        const QString favorites = dialog.favoritesFolder();
        const bool favoritesChosen = favorites != shownFavorites;
        w_.settings().write([&](IniFile& ini) {
            if (favoritesChosen)
                writeFavoritesFolder(ini, favorites);
            writeInitialColor(ini, w_.initialColor());
            writeWindowState(ini, dialog.windowSizeChoice());
            dialog.searchOptions().save(ini);
            writeBrowserKeys(ini, browsers);
        });
        if (favoritesChosen)
            platform::setFavoritesLocation(favorites);
    }

    const bool exists = platform::fileExists(entry);
    // Acts where the tick and the disk disagree: ticked with the entry present, or unticked
    // without one, changes nothing.
    if (startAtLogOn && !exists) {
        platform::createStartupEntry(entry, w_.title(), QCoreApplication::applicationFilePath());
        prompts().information(QStringLiteral("スタートアップにショートカットを作成しました"));
    } else if (!startAtLogOn && exists) {
        platform::removeStartupEntry(entry);
    }
}

void SettingsCommands::SPD_COLR_CHGClick(TF_KANKYO& dialog, int tag)
{
    // 1 is the tag the dialog gives its colour button.
    if (tag != 1)
        return;
    // The dialog presets the stored initial colour, not the swatch's.
    const std::optional<TColor> chosen =
        w_.colorDialog().choose([&] { return initialColorValue(w_.initialColor()); }, &dialog, w_.listPalette());
    // Without a colour the swatch stays as it was; a chosen one reaches the settings when the
    // dialog is accepted.
    if (chosen)
        dialog.setShapeColor(*chosen, w_.listPalette());
}

void SettingsCommands::BTN_N_SIZEClick(TF_KANKYO& dialog)
{
    w_.resetWindowBounds();
    w_.settings().write([](IniFile& ini) { writeWindowState(ini, 0); });
    // Rejecting makes MN_KANKYOClick return early, so the size choice still shown cannot overwrite
    // the 0 just written. Other edits made in the dialog are dropped with it.
    dialog.reject();
}
