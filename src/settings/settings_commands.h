#pragma once
// "環境設定...": the settings dialog, and what its "適用" changes: the
// autostart entry, the initial colour, the window state of the next start
// and the browser entries of the pop-up menu.
#include "settings/browser_entries.h"

#include <QObject>
#include <QString>
#include <array>

class CommandContext;
class QAction;
class TF_KANKYO;

class SettingsCommands : public QObject {
    Q_OBJECT
public:
    // Binds MN_KANKYO.
    explicit SettingsCommands(CommandContext& context, QObject* parent = nullptr);

    void MN_KANKYOClick();
    // The colour button of the dialog; tag names the swatch.
    void SPD_COLR_CHGClick(TF_KANKYO& dialog, int tag);
    void BTN_N_SIZEClick(TF_KANKYO& dialog);

    // The autostart entry named after the window's title.
    QString startupEntry() const;

    // Gives the pop-up menu's browser items the settings file's captions,
    // programs and places (at start).
    void loadBrowserEntries(const IniFile& ini);
    // The program a browser item of the pop-up menu starts; empty for any
    // other item.
    QString browserProgram(const QAction* item) const;

private:
    BrowserEntries browserEntriesOfMenu() const;
    void applyBrowserEntries(const BrowserEntries& entries);
    QAction* browserItem(int index) const;

    CommandContext& w_;
    std::array<QString, 3> programs_;  // by the index of browserItem
};
