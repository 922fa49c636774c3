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

    int itemIndex() const { return group_.checkedId(); }
    void setItemIndex(int index);
    QString itemText(int index) const;
    int count() const { return int(items_.size()); }

signals:
    // The user clicked a choice.
    void clicked(int index);

private:
    QStringList items_;
    QButtonGroup group_;
};
