/*
 * Shows a small modal report that the favorite with a given title could not be deleted, and tells
 * the caller whether the user wants no more of these. report() runs the whole sequence: it makes
 * the dialog, sets the title, waits for it to close and reads the check box. The choice is held
 * only in that box and goes with the dialog, so the caller has to keep the returned value.
 */
#include "edit/tf_ie_err.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

TF_IE_ERR::TF_IE_ERR(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_IE_ERR"));
    setWindowTitle(QStringLiteral("報告"));
    setAccessibleName(windowTitle());
    setFont(japaneseFont(12));
    setFixedSize(325, 192);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 305, 137);

    Label3 = dialogs::addLabel(this, "Label3", QStringLiteral("タイトル"), 24, 32);
    // The whole title, over two lines where it is long, up to the frame's edge.
    LBL_TITLE = dialogs::addLabel(this, "LBL_TITLE", QString(), 80, 32);
    LBL_TITLE->setWordWrap(true);
    LBL_TITLE->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The width is 225, which ends at x 305, 8 pixels inside the frame's right edge at 313. The
    // height of 40 stops where Label1 begins, at y 72.
    LBL_TITLE->setGeometry(80, 32, 8 + 305 - 8 - 80, 72 - 32);
    Label1 = dialogs::addLabel(this, "Label1", QStringLiteral("はインターネットエクスプローラ側でそのお気に入りが"), 24, 72);
    Label2 = dialogs::addLabel(this, "Label2", QStringLiteral("見つからないなどの理由で削除できませんでした"), 24, 88);

    CHK_OFF = new QCheckBox(this);
    CHK_OFF->setObjectName(QStringLiteral("CHK_OFF"));
    dialogs::setCaption(CHK_OFF, QStringLiteral("これ以降、この画面を表示しない"));
    CHK_OFF->move(56, 112);
    // Comes after the caption, since the size is worked out from the text.
    CHK_OFF->adjustSize();

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    dialogs::setCaption(OKBtn, QStringLiteral("OK"));
    OKBtn->setGeometry(127, 156, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(CHK_OFF, OKBtn);
    dialogs::centreOnScreen(this, owner);
}

void TF_IE_ERR::setTitle(const QString& title)
{
    // The label is made empty, so this has to run before the dialog is shown.
    dialogs::setCaption(LBL_TITLE, title);
    // The report as one sentence for a screen reader.
    setAccessibleDescription(Label3->text() + QLatin1Char(' ') + title + Label1->text() + Label2->text());
}

bool TF_IE_ERR::reportsOff() const
{
    return CHK_OFF->isChecked();
}

bool TF_IE_ERR::report(QWidget* owner, const QString& title)
{
    TF_IE_ERR dialog(owner);
    dialog.setTitle(title);
    dialog.exec();
    // The result of exec() is not looked at: a ticked box counts even when the dialog was closed
    // with Esc instead of OK.
    return dialog.reportsOff();
}
