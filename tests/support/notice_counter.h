#pragma once
// Counts what one command announces: the store's notices and the list
// model's change notices, with the rows the last one covered.
#include "store/tsm.h"

#include <QAbstractItemModel>
#include <QMetaObject>

class NoticeCounter {
public:
    NoticeCounter(TSM& store, QAbstractItemModel& model) : store_(store)
    {
        listener_ = store_.listen([this](const StoreNotice&) { ++storeNotices; });
        connection_ = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                       [this](const QModelIndex& top, const QModelIndex& bottom) {
                                           ++dataChanged;
                                           rows = {top.row(), bottom.row()};
                                       });
    }
    ~NoticeCounter()
    {
        store_.stopListening(listener_);
        QObject::disconnect(connection_);
    }
    NoticeCounter(const NoticeCounter&) = delete;
    NoticeCounter& operator=(const NoticeCounter&) = delete;

    int storeNotices = 0;
    int dataChanged = 0;
    std::pair<int, int> rows{-1, -1};

private:
    TSM& store_;
    int listener_ = -1;
    QMetaObject::Connection connection_;
};
