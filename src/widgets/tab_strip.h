#pragma once
// A strip of tabs drawn as buttons, wrapping onto several lines when the
// window is narrow. Exactly one tab is active.
#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(const QStringList& captions, QWidget* parent = nullptr);

    int count() const { return int(group_.buttons().size()); }
    int currentIndex() const { return group_.checkedId(); }
    // Makes a tab active without announcing a change.
    void setCurrentIndex(int index);
    QAbstractButton* tab(int index) const { return group_.button(index); }

signals:
    // The user made another tab active.
    void currentChanged(int index);

private:
    QButtonGroup group_;
};
