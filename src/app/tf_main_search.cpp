// The window's side of what commands ask of the search, the status bar and
// the pop-up menu.
#include "app/tf_main.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

QString TF_MAIN::searchText() const
{
    return CBO_SEEK->currentText();
}

void TF_MAIN::setSearchText(const QString& text)
{
    CBO_SEEK->setEditText(text);
}

QStringList TF_MAIN::searchHistory() const
{
    QStringList history;
    for (int i = 0; i < CBO_SEEK->count(); ++i)
        history << CBO_SEEK->itemText(i);
    return history;
}

void TF_MAIN::setSearchHistory(const QStringList& history)
{
    // Clearing the items clears the edit field too; the text typed stays.
    const QString text = CBO_SEEK->currentText();
    CBO_SEEK->clear();
    CBO_SEEK->addItems(history);
    CBO_SEEK->setEditText(text);
}

void TF_MAIN::focusSearch()
{
    CBO_SEEK->setFocus();
}

bool TF_MAIN::searchHasFocus() const
{
    // The window's own focus, not the application's.
    const QWidget* focus = focusWidget();
    return focus && (focus == CBO_SEEK || focus == CBO_SEEK->lineEdit());
}

void TF_MAIN::deleteInSearchText()
{
    // A pair of surrogates or a cluster counts as one character; nothing
    // happens at the end of the text.
    if (QLineEdit* edit = CBO_SEEK->lineEdit())
        edit->del();
}

void TF_MAIN::onSearch(std::function<void()> handler)
{
    if (searchHandlers_.empty()) {
        connect(BTN_KEN, &QPushButton::clicked, this, [this] {
            for (const auto& run : searchHandlers_)
                run();
        });
        // Keys reach the combo box or its edit field, depending on the
        // platform.
        CBO_SEEK->installEventFilter(this);
        CBO_SEEK->lineEdit()->installEventFilter(this);
    }
    searchHandlers_.push_back(std::move(handler));
    BTN_KEN->setEnabled(true);
}

bool TF_MAIN::searchKeyTaken(QObject* watched, QEvent* event)
{
    if ((watched != CBO_SEEK && watched != CBO_SEEK->lineEdit()) || event->type() != QEvent::KeyPress)
        return false;
    // Enter searches once and goes no further.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (const auto& run : searchHandlers_)
        run();
    return true;
}

void TF_MAIN::showProgress(int value, int maximum)
{
    PB->setRange(0, maximum);
    PB->setValue(value);
    PB->show();
}

void TF_MAIN::hideProgress()
{
    PB->hide();
}

void TF_MAIN::repaintStatusBar()
{
    statusBar()->repaint();
}

int TF_MAIN::popupIndex(QAction* item) const
{
    return int(PopupMenu1->actions().indexOf(item));
}

void TF_MAIN::movePopupItem(QAction* item, int position)
{
    // Taken out and put back there, clamped to the menu's first and last
    // index.
    QList<QAction*> items = PopupMenu1->actions();
    items.removeOne(item);
    PopupMenu1->removeAction(item);
    const int at = std::clamp(position, 0, int(items.size()));
    PopupMenu1->insertAction(at < items.size() ? items[at] : nullptr, item);
}
