/*
 * A strip of checkable buttons in an exclusive group, together with the accessibility classes that
 * present them as tabs. Clicks, keys, assistive actions and setCurrentIndex all end in a button
 * being checked, and the group's toggle signal brings each change to tabToggled. That is the one
 * place that updates current_ and decides, by quiet_, whether currentChanged is sent.
 */
#include "widgets/tab_strip.h"

#include "widgets/flow_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace {

class TabStripAccessible : public QAccessibleWidget {
public:
    explicit TabStripAccessible(QWidget* strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}
};

// A tab: selectable and selected rather than checkable and checked, with the
// press action that makes it the active tab.
class TabAccessible : public QAccessibleWidget {
public:
    explicit TabAccessible(QWidget* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Goes through activate, so the change is announced like a click. A disabled tab ignores
        // the action.
        if (name == pressAction() && button()->isEnabled())
            if (auto* strip = qobject_cast<TabStrip*>(button()->parentWidget()))
                strip->activate(strip->indexOf(button()));
    }

private:
    // The cast holds because the factory makes this interface for TabButton objects alone.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Qt passes the meta-object's class name, so these strings must follow if TabStrip or TabButton is
// renamed or put in a namespace. Null leaves the object to Qt's other factories.
QAccessibleInterface* tabStripAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TabStrip") && object->isWidgetType())
        return new TabStripAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("TabButton") && object->isWidgetType())
        return new TabAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

// Moves from the active tab and wraps at both ends: of three tabs, Left on 0 goes to 2 and Right
// on 2 goes to 0. With no tab active yet (-1), Left picks the last and Right the first.
void TabButton::keyPressEvent(QKeyEvent* event)
{
    auto* strip = qobject_cast<TabStrip*>(parentWidget());
    int target = -1;
    if (strip) {
        const int here = strip->currentIndex();
        const int last = strip->count() - 1;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            target = here > 0 ? here - 1 : last;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            target = here < last ? here + 1 : 0;
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = last;
            break;
        default:
            break;
        }
    }
    // Still -1 for a key that does not navigate, or when the parent is no TabStrip; the button
    // then handles the key itself. Past this point strip is not null.
    if (target < 0) {
        QToolButton::keyPressEvent(event);
        return;
    }
    // Focus goes along so that the next key press arrives at the new tab, and it moves before
    // activate sends currentChanged.
    strip->tab(target)->setFocus(Qt::TabFocusReason);
    strip->activate(target);
}

TabStrip::TabStrip(const QStringList& captions, QWidget* parent) : QWidget(parent)
{
    // A static initializer runs once in the process, at the first strip, before its tabs exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tabStripAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    group_.setExclusive(true);
    auto* layout = new FlowLayout(this, 2);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new TabButton(this);
        button->setObjectName(QStringLiteral("TabSh%1").arg(i));
        button->setText(captions[i]);
        button->setAccessibleName(captions[i]);
        button->setCheckable(true);
        button->setMinimumWidth(40);
        button->setFocusPolicy(Qt::StrongFocus);
        // The id is the tab's index; indexOf, tab and tabToggled rely on it.
        group_.addButton(button, i);
        layout->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Toggled rather than clicked: a change by keys or by an assistive
    // technology counts as much as a click, and a click on the active tab,
    // which toggles nothing, does not count.
    connect(&group_, &QButtonGroup::idToggled, this, &TabStrip::tabToggled);
}

// Runs twice for a change between tabs, once for each button. Both are reported to assistive
// technology, even under quiet_, because the selected state of both has changed; current_ follows
// the checked one alone.
void TabStrip::tabToggled(int index, bool checked)
{
    // Marks which state changed, not its new value; that is read from TabAccessible::state().
    QAccessible::State selected;
    selected.selected = true;
    QAccessibleStateChangeEvent event(group_.button(index), selected);
    QAccessible::updateAccessibility(&event);
    if (!checked || index == current_)
        return;
    current_ = index;
    if (!quiet_)
        emit currentChanged(index);
}

void TabStrip::setCurrentIndex(int index)
{
    // Enough to silence the signal, since setChecked runs tabToggled before it returns.
    quiet_ = true;
    activate(index);
    quiet_ = false;
}

// Does nothing for an index without a tab. A tab already checked toggles nothing, so no signal
// follows.
void TabStrip::activate(int index)
{
    if (QAbstractButton* button = group_.button(index))
        button->setChecked(true);
}
