/*
 * Builds the settings dialog in code, at fixed coordinates, and gives the caller plain values to
 * set before exec() and read after it. The dialog stores nothing itself: the colour and reset
 * buttons emit signals that the owner answers, and the two closing buttons just accept or reject.
 * The check boxes and the radio group hold their own state, while the colour value and the browser
 * entries are kept in members, since no control can give them back.
 */
#include "settings/tf_kankyo.h"

#include "colors/row_colors.h"
#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// The property under which addFlatButton stores the tag and the click handler reads it; both have
// to use the same name.
const char* const kTag = "tag";

// A flat button that takes no focus, as the dialog's small tool buttons are.
QToolButton* addFlatButton(QWidget* parent, const QString& name, const QString& text, const QRect& at, int tag)
{
    // The parent given here owns the button and deletes it, as it does for the controls made by
    // the helpers below.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    dialogs::setCaption(button, text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(at);
    button->setProperty(kTag, tag);
    return button;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, const QRect& at)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    dialogs::setCaption(button, text);
    button->setGeometry(at);
    return button;
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& text, int top, int width)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    dialogs::setCaption(box, text);
    // Left edge and height are the same for the dialog's check boxes, so that they line up.
    box->setGeometry(16, top, width, 20);
    return box;
}

}  // namespace

TF_KANKYO::TF_KANKYO(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_KANKYO"));
    setWindowTitle(QStringLiteral("環境設定"));
    setAccessibleName(windowTitle());
    setFont(japaneseFont(12));
    // The positions below are laid out for this size: a group at 8 with a width of 317 ends at 325
    // and leaves 8 on the right as well.
    setFixedSize(333, 427);

    CHK_START = addCheckBox(this, "CHK_START", QStringLiteral("Windows(R)起動時に当ソフトを起動する"), 16, 300);

    GRP_COLOR = new QGroupBox(QStringLiteral("初期色"), this);
    GRP_COLOR->setObjectName(QStringLiteral("GRP_COLOR"));
    GRP_COLOR->setGeometry(8, 48, 317, 92);
    Label1 = dialogs::addLabel(GRP_COLOR, "Label1", QStringLiteral("リスト上の初期色を設定して下さい"), 16, 24);
    Shape1 = new QFrame(GRP_COLOR);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // A frame has no text of its own, so it takes the group's title as its name for screen
    // readers.
    Shape1->setAccessibleName(GRP_COLOR->title());
    Shape1->setGeometry(16, 52, 25, 25);
    Shape1->setFrameShape(QFrame::Box);
    // Lets the frame paint its palette's Window colour, through which setShapeColor shows the
    // swatch.
    Shape1->setAutoFillBackground(true);
    // SPD_COLR_CHGClick ignores tags other than this 1.
    SPD_COLR_CHG =
        addFlatButton(GRP_COLOR, QStringLiteral("SPD_COLR_CHG"), QStringLiteral("変更..."), QRect(56, 52, 75, 25), 1);
    connect(SPD_COLR_CHG, &QToolButton::clicked, this,
            [this] { emit colorButtonClicked(SPD_COLR_CHG->property(kTag).toInt()); });

    GRP_GAZOU = new QGroupBox(QStringLiteral("画面"), this);
    GRP_GAZOU->setObjectName(QStringLiteral("GRP_GAZOU"));
    GRP_GAZOU->setGeometry(8, 152, 317, 132);
    // The order of the items is the stored window state: 0 normal, 1 minimised, 2 maximised.
    // Reordering them would change what existing settings mean.
    RDO_SIZE =
        new RadioGroup(QStringLiteral("起動時のサイズ　次回から有効"),
                       {QStringLiteral("通常"), QStringLiteral("最小化"), QStringLiteral("最大化")}, 3, GRP_GAZOU);
    RDO_SIZE->setObjectName(QStringLiteral("RDO_SIZE"));
    RDO_SIZE->setGeometry(12, 24, 293, 48);
    BTN_N_SIZE =
        addButton(GRP_GAZOU, "BTN_N_SIZE", QStringLiteral("出荷時のサイズ・位置に戻す(即時)"), QRect(12, 84, 293, 29));
    // Passed on as a signal; the dialog stays open until the receiver closes it.
    connect(BTN_N_SIZE, &QPushButton::clicked, this, &TF_KANKYO::resetBoundsClicked);

    // The search's two options, below the groups, as the first check box.
    CHK_SEARCH_FOLD = addCheckBox(this, "CHK_SEARCH_FOLD",
                                  QStringLiteral("検索で全角と半角、ひらがなとカタカナを区別しない"), 296, 309);
    CHK_SEARCH_URL = addCheckBox(this, "CHK_SEARCH_URL", QStringLiteral("URLも検索する"), 320, 309);

    OKBtn = addButton(this, "OKBtn", QStringLiteral("適用"), QRect(80, 380, 81, 29));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = addButton(this, "CancelBtn", QStringLiteral("キャンセル"), QRect(172, 380, 81, 29));
    CancelBtn->setDefault(true);  // Enter cancels unless another button has the focus
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc too

    // Each call puts its second control right after its first, so the chain is given in order.
    // SPD_COLR_CHG is left out because it takes no focus.
    setTabOrder(CancelBtn, CHK_START);
    setTabOrder(CHK_START, RDO_SIZE);
    setTabOrder(RDO_SIZE, BTN_N_SIZE);
    setTabOrder(BTN_N_SIZE, CHK_SEARCH_FOLD);
    setTabOrder(CHK_SEARCH_FOLD, CHK_SEARCH_URL);
    setTabOrder(CHK_SEARCH_URL, OKBtn);
    CancelBtn->setFocus();
    dialogs::centreOnScreen(this, owner);
}

void TF_KANKYO::setShapeColor(TColor value, const QPalette& palette)
{
    // The value is kept as given and resolved for drawing alone, so a system colour is handed back
    // as a system colour and not as the shade it has on this screen.
    shapeColor_ = value;
    QPalette shown = Shape1->palette();
    // When the value has no screen colour, the swatch shows the palette's Base colour, while
    // shapeColor_ still holds the value itself.
    shown.setColor(QPalette::Window, screenColor(value, palette).value_or(palette.color(QPalette::Base)));
    Shape1->setPalette(shown);
}

bool TF_KANKYO::startsAtLogOn() const
{
    return CHK_START->isChecked();
}

void TF_KANKYO::setStartsAtLogOn(bool on)
{
    CHK_START->setChecked(on);
}

int TF_KANKYO::windowSizeChoice() const
{
    return RDO_SIZE->itemIndex();
}

void TF_KANKYO::setWindowSizeChoice(int choice)
{
    RDO_SIZE->setItemIndex(choice);
}

SearchOptions TF_KANKYO::searchOptions() const
{
    // Filled by position: fold first, then urls, the same pairing that setSearchOptions makes by
    // name.
    return {CHK_SEARCH_FOLD->isChecked(), CHK_SEARCH_URL->isChecked()};
}

void TF_KANKYO::setSearchOptions(SearchOptions options)
{
    CHK_SEARCH_FOLD->setChecked(options.fold);
    CHK_SEARCH_URL->setChecked(options.urls);
}

void TF_KANKYO::setBrowserEntries(const BrowserEntries& entries)
{
    // A copy of the dialog's own, so correcting a position leaves the caller's entries alone: 2
    // stays 2, 3 becomes -1. The previous position is not checked.
    browsers_ = entries;
    // The entries' lists of positions hold "1", "2" and "3" only.
    for (BrowserEntry& entry : browsers_)
        if (entry.position < 0 || entry.position > 2)
            entry.position = -1;
}
