#pragma once
// A captioned group of radio buttons in columns with an item index, read by
// screen readers as a group named by its caption.
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int itemIndex() const { return current_; }
    // Selects a choice without announcing a change.
    void setItemIndex(int index);
    QString itemText(int index) const;
    int count() const { return int(items_.size()); }

signals:
    // The user chose another item: by mouse, keyboard or an assistive
    // technology's action. Never sent when the chosen item stays the same.
    void itemIndexChanged(int index);

private:
    QStringList items_;
    QButtonGroup group_;
    int current_ = -1;
    bool quiet_ = false;  // set while the program itself selects
};
