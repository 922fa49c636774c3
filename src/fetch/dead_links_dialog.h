#pragma once
// "リンク切れの一覧": the listed favorites whose latest check was not alive,
// with what the user does about them: open the sites, select them in the
// main list, change the address of a moved one.
#include "fetch/dead_links.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;
class QTreeView;

class DeadLinksDialog : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::vector<DeadLinkRow>&)> open;    // 見る
        std::function<void(const std::vector<DeadLinkRow>&)> select;  // 一覧で選択, before the dialog closes
        // アドレスの変更...: the rows whose address changed are gone from the
        // list the action returns.
        std::function<std::vector<DeadLinkRow>(const std::vector<DeadLinkRow>&)> changeAddresses;
        // アーカイブを探す: starts the look-up; the dialog stays usable meanwhile.
        std::function<void(const std::vector<DeadLinkRow>&)> findArchives;
        std::function<void(const std::vector<DeadLinkRow>&)> openArchives;  // アーカイブを見る
        // アーカイブに変更...: as changeAddresses, to the rows' copies.
        std::function<std::vector<DeadLinkRow>(const std::vector<DeadLinkRow>&)> useArchives;
    };

    DeadLinksDialog(QWidget* owner, std::vector<DeadLinkRow> rows, Actions actions);

    std::vector<DeadLinkRow> selectedRows() const;
    const DeadLinkModel& model() const { return *model_; }
    // The archive column as history now has it; busy while a look-up runs
    // (its button is off then).
    void updateArchives(const LinkHistory& history);
    void setArchiveBusy(bool busy);

private:
    void updateButtons();

    Actions actions_;
    DeadLinkModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* findArchives_ = nullptr;
    QPushButton* openArchives_ = nullptr;
    QPushButton* useArchives_ = nullptr;
    bool archiveBusy_ = false;
    QPushButton* close_ = nullptr;
};
