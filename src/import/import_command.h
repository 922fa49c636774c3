#pragma once
// "MS-Internet Explorer(TM)からの取込": the Favorites folder into the store.
#include <QObject>

class CommandContext;

class ImportCommand : public QObject {
    Q_OBJECT
public:
    // Binds MN_IE.
    explicit ImportCommand(CommandContext& context, QObject* parent = nullptr);

    void MN_IEClick();

private:
    CommandContext& w_;
};
