#include "edit/tf_kaku.h"

#include "commands/prompts.h"
#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "edit/edit_texts.h"
#include "edit/entry_deletion.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TF_KAKU::TF_KAKU(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_KAKU"));
    setWindowTitle(QStringLiteral("確認画面"));
    setFont(japaneseFont(12));
    setFixedSize(322, 193);

    // These labels and LBL_NAI get their texts from setDeletionTexts, which
    // the deletion calls before the dialog is shown; LBL_NAI2 stays empty.
    LBL_TITLE = dialogs::addLabel(this, "LBL_TITLE", QString(), 24, 16);
    LBL_TITLE2 = dialogs::addLabel(this, "LBL_TITLE2", QString(), 24, 45);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(16, 72, 289, 80);

    CHK_IE = new QCheckBox(this);
    CHK_IE->setObjectName(QStringLiteral("CHK_IE"));
    dialogs::setCaption(CHK_IE, QStringLiteral("インターネットエクスプローラ(TM)側の"));
    CHK_IE->move(34, 80);
    CHK_IE->adjustSize();

    Label3 = dialogs::addLabel(this, "Label3", QStringLiteral("”お気に入り”も同時に"), 48, 106);
    // Right after Label3 on its line, wherever this font ends it.
    LBL_NAI = dialogs::addLabel(this, "LBL_NAI", QString(), Label3->geometry().right() + 1, 106);
    LBL_NAI2 = dialogs::addLabel(this, "LBL_NAI2", QString(), 24, 128);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    dialogs::setCaption(OKBtn, QStringLiteral("OK"));
    OKBtn->setGeometry(79, 160, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    dialogs::setCaption(CancelBtn, QStringLiteral("キャンセル"));
    CancelBtn->setGeometry(159, 160, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc too

    // No button is the default (see keyPressEvent). OK has the focus when
    // the dialog opens.
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, CHK_IE);
    OKBtn->setFocus();
    setAccessibleName(windowTitle());
    dialogs::centreOnScreen(this, owner);
}

void TF_KAKU::setDeletionTexts(int selectedCount, const QString& title)
{
    // Forty full-width characters take two lines of the dialog's width,
    // which is the room above the question.
    dialogs::setCaption(LBL_TITLE, edit::deletionTitleText(selectedCount, title));
    LBL_TITLE->setWordWrap(true);
    LBL_TITLE->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LBL_TITLE->setGeometry(24, 16, width() - 24 - 8, 45 - 16);
    dialogs::setCaption(LBL_TITLE2, QString::fromUtf8(edit::kDeleteQuestionText));
    LBL_TITLE2->adjustSize();
    dialogs::setCaption(LBL_NAI, QStringLiteral("削除する"));
    LBL_NAI->adjustSize();
    // The check box's sentence goes on in the two labels beside each other.
    CHK_IE->setAccessibleDescription(Label3->text() + LBL_NAI->text());
    setWindowTitle(QStringLiteral("削除の確認画面"));
    setAccessibleName(windowTitle());
    // The question as one sentence for a screen reader.
    setAccessibleDescription(LBL_TITLE->text() + LBL_TITLE2->text());
}

bool TF_KAKU::deleteFiles() const
{
    return CHK_IE->isChecked();
}

void TF_KAKU::FormCloseQuery(int r, bool& canClose)
{
    canClose = true;
    if (r == QDialog::Rejected || !CHK_IE->isChecked())
        return;
    canClose = prompts().warningOkCancel(QString::fromUtf8(edit::kIeDeleteWarningText));
}

void TF_KAKU::done(int r)
{
    bool canClose = true;
    FormCloseQuery(r, canClose);
    if (canClose)
        QDialog::done(r);
}

void TF_KAKU::keyPressEvent(QKeyEvent* event)
{
    // QDialog would make the first button that ever had the focus the
    // default, so that Enter on the check box would press OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
