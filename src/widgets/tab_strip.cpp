#include "widgets/tab_strip.h"

#include "widgets/flow_layout.h"

#include <QToolButton>

TabStrip::TabStrip(const QStringList& captions, QWidget* parent) : QWidget(parent)
{
    group_.setExclusive(true);
    auto* layout = new FlowLayout(this, 2);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("TabSh%1").arg(i));
        button->setText(captions[i]);
        button->setAccessibleName(captions[i]);
        button->setCheckable(true);
        button->setMinimumWidth(40);
        button->setFocusPolicy(Qt::StrongFocus);
        group_.addButton(button, i);
        layout->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&group_, &QButtonGroup::idClicked, this, [this](int id) { emit currentChanged(id); });
}

void TabStrip::setCurrentIndex(int index)
{
    if (QAbstractButton* button = group_.button(index))
        button->setChecked(true);
}
