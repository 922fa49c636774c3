#pragma once
// A strip of tabs drawn as buttons, wrapping onto several lines when the
// window is narrow. Exactly one tab is active. Screen readers meet it as a
// page tab list whose tabs are page tabs with a selected state.
#include <QButtonGroup>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QAbstractButton;

// One tab of the strip. The arrow keys, Home and End make a neighbour the
// active tab, as in a tab bar.
class TabButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(const QStringList& captions, QWidget* parent = nullptr);

    int count() const { return int(group_.buttons().size()); }
    int currentIndex() const { return current_; }
    // Makes a tab active without announcing a change.
    void setCurrentIndex(int index);
    // Makes a tab active as the user does: announces it when it changes.
    void activate(int index);
    QAbstractButton* tab(int index) const { return group_.button(index); }
    int indexOf(QAbstractButton* tab) const { return group_.id(tab); }

signals:
    // Another tab became active by the user's doing: mouse, keyboard or an
    // assistive technology's action. Never sent for the tab already active.
    void currentChanged(int index);

private:
    void tabToggled(int index, bool checked);

    QButtonGroup group_;
    int current_ = -1;
    bool quiet_ = false;  // set while the program itself changes the tab
};
