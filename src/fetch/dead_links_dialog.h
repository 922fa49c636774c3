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
        // アドレスの変更...: the rows follow the change through the store
        // (follow()).
        using Change = std::function<void(const std::vector<DeadLinkRow>&)>;
        Change changeAddresses;
        // アーカイブを探す: starts the look-up; the dialog stays usable meanwhile.
        std::function<void(const std::vector<DeadLinkRow>&)> findArchives;
        std::function<void(const std::vector<DeadLinkRow>&)> openArchives;  // アーカイブを見る
        // アーカイブに変更...: as changeAddresses, to the rows' copies.
        Change useArchives;
    };

    DeadLinksDialog(QWidget* owner, std::vector<DeadLinkRow> rows, Actions actions);

    // From now until it closes, the rows follow each change of the store:
    // a row whose address changed is made again from history (dropped when
    // no check of the new address failed), one whose entry went is dropped.
    void follow(TSM& store, const LinkHistory& history);

    std::vector<DeadLinkRow> selectedRows() const;
    const DeadLinkModel& model() const { return *model_; }
    // The archive column as history now has it; busy while a look-up runs
    // (its button is off then).
    void updateArchives(const LinkHistory& history);
    void setArchiveBusy(bool busy);

private:
    // Runs a change of the selected rows (an AppError is shown); the
    // selection starts again after it.
    void changeSelected(const Actions::Change& change);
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
