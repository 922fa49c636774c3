#pragma once
// "簡易HTML出力...": the rows the list shows, in their order, as a small
// HTML page of links, with its options kept in section FHTML of the
// settings file.
#include <QObject>
#include <QString>

class CommandContext;
class QWidget;

class ExportCommand : public QObject {
    Q_OBJECT
public:
    // Binds MN_HTMLO.
    explicit ExportCommand(CommandContext& context, QObject* parent = nullptr);

    void MN_HTMLOClick();

private:
    CommandContext& w_;
};

// Where the save dialog opens for the page written last (FHTML/FILE): in
// its folder with the whole path when that folder exists, otherwise on the
// desktop with its file name.
struct SavePreset {
    QString folder;
    QString file;
};
SavePreset savePresetFor(const QString& lastFile);

// Asks where to write the page; the empty text when the user cancels.
QString askPagePath(QWidget* owner, const QString& lastFile);
