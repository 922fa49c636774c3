#include "fetch/zen_dialog.h"

#include "commands/guard.h"
#include "commands/prompts.h"
#include "widgets/dialog_parts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

TF_ZENDLG::TF_ZENDLG(QWidget* owner, int total, std::function<void()> stop)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      total_(total),
      stop_(std::move(stop))
{
    setObjectName(QStringLiteral("F_ZENDLG"));
    setWindowTitle(QStringLiteral("実行中"));
    setFixedSize(330, 222);
    // A window does not inherit its owner's font; the layout is made for it.
    if (owner)
        setFont(owner->font());

    LBL_RUN = dialogs::addLabel(this, "LBL_RUN", QStringLiteral("全取得　を実行中です"), 16, 16);
    Label2 = dialogs::addLabel(this, "Label2",
                               QStringLiteral("*途中でやめる場合は [キャンセル] をクリックして下さい"), 16, 56);
    Label3 = dialogs::addLabel(this, "Label3", QStringLiteral("*取得に時間のかかるサイトがあった場合には、一度"),
                               16, 80);
    Label4 = dialogs::addLabel(this, "Label4",
                               QStringLiteral("[キャンセル]してそのサイトを") + QLatin1Char('"') +
                                   QStringLiteral("対象外") + QLatin1Char('"') + QStringLiteral("にして下さい"),
                               24, 104);

    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(16, 136, 289, 17);
    PB->setTextVisible(false);
    PB->setRange(0, total);
    PB->setValue(0);

    LBL_KENSU = dialogs::addLabel(this, "LBL_KENSU", QStringLiteral("全取得"), 16, 160);
    // As wide as the bar, which every count fits, so that a step only sets
    // the text and does not measure it again.
    LBL_KENSU->resize(PB->width(), LBL_KENSU->height());

    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(127, 180, 75, 25);
    CancelBtn->setDefault(true);  // Enter cancels too; Esc reaches reject()
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(800);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    countPaint_ = new QTimer(this);
    countPaint_->setSingleShot(true);
    countPaint_->setInterval(40);
    connect(countPaint_, &QTimer::timeout, this, [this] {
        LBL_KENSU->setUpdatesEnabled(true);
        PB->setUpdatesEnabled(true);
    });

    // Centred on the screen rather than over the main window.
    dialogs::centreOnScreen(this, owner);
}

void TF_ZENDLG::setKensu(int value)
{
    FKensu = value;
    paintCountSoon();
    dialogs::setCaption(LBL_KENSU, QString::asprintf("全取得： %d/%d", value, total_));
    PB->setValue(PB->value() + 1);
}

void TF_ZENDLG::paintCountSoon()
{
    // The count can change a hundred times a second, and each step is a call
    // the worker waits for: the text and the bar are always current, but
    // they are painted at most every 40 ms, not at every step.
    if (countPaint_->isActive())
        return;
    LBL_KENSU->setUpdatesEnabled(false);
    PB->setUpdatesEnabled(false);
    countPaint_->start();
}

void TF_ZENDLG::Timer1Timer()
{
    LBL_RUN->setVisible(!LBL_RUN->isVisible());
}

void TF_ZENDLG::CancelBtnClick()
{
    // One cancel per dialog, however many keys and clicks arrive.
    if (cancelling_)
        return;
    cancelling_ = true;
    guarded([this] {
        stop_();
        prompts().information(QStringLiteral("強制終了しました"));
    });
    QDialog::reject();
}

void TF_ZENDLG::reject()
{
    CancelBtnClick();
}
