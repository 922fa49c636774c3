/*
 * Builds the options dialog of the HTML export and carries its three values in and out. The caller
 * sets the stored options before showing it and reads them back once it was accepted; the dialog
 * itself neither loads nor saves anything. Choices pass through shownChoice on the way in, so a
 * stored number out of range comes back as the item that was shown for it.
 */
#include "export/tf_html.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each entry is one line of the explanation, and an empty one is a blank line. The memo does not
// wrap, so long sentences are split here by hand.
const QStringList kExplanation = {
    QStringLiteral("画面に表示しているホームページの一覧を、表示されている並びのままHTML"),
    QStringLiteral("形式で出力します。"),
    QString(),
    QStringLiteral("クリックされているタブに基づいて出力しますので、たとえばタイトルがあ行だけ"),
    QStringLiteral("特別だけの一覧を作ることができます。"),
    QString(),
    QStringLiteral("★使用例★　USBメモリ等に保存し他のＰＣで自分専用のお気に入りを開く"),
};

// Brings a stored number into the range the radio groups can show: 5 becomes 1, -3 becomes -1
// (nothing selected), 0 and 1 stay.
int shownChoice(int stored)
{
    return stored > 1 ? 1 : stored < 0 ? -1 : stored;
}

}  // namespace

TF_HTML::TF_HTML(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("F_HTML"));
    setWindowTitle(QStringLiteral("簡易HTML出力"));
    setFont(japaneseFont(13));
    setFixedSize(453, 311);

    // Created in tab order: the buttons first, as the dialog has always had
    // them, so Enter right away exports with the stored options.
    OKBtn = new QPushButton(QStringLiteral("出力"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAccessibleName(OKBtn->text());
    OKBtn->setDefault(true);
    OKBtn->setGeometry(139, 276, 80, 25);
    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAccessibleName(CancelBtn->text());
    CancelBtn->setGeometry(235, 276, 80, 25);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("説明"));
    Memo1->setPlainText(kExplanation.join(QLatin1Char('\n')));
    Memo1->setReadOnly(true);
    // Keeps the read-only text out of the tab order, so that Tab moves between the controls that
    // can be changed.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off and no wrapping, the text has to fit the fixed size set below; a
    // longer one would be cut off without a sign.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette memoColours = Memo1->palette();
    // Gives the memo the dialog's background, so it looks like plain text and not like an input
    // field.
    memoColours.setColor(QPalette::Base, palette().color(QPalette::Window));
    Memo1->setPalette(memoColours);
    Memo1->setGeometry(10, 8, 433, 122);

    Label1 = new QLabel(QStringLiteral("自分専用のお気に入りのタイトル"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 136, 433, 16);
    EDT_TITLE = new QLineEdit(this);
    EDT_TITLE->setObjectName(QStringLiteral("EDT_TITLE"));
    EDT_TITLE->setAccessibleName(Label1->text());
    EDT_TITLE->setGeometry(10, 154, 300, 22);
    Label1->setBuddy(EDT_TITLE);

    // The position of a caption is the number that is stored and that the page builder reads, here
    // 0 for the same window and 1 for a new one. Swapping the captions would turn saved settings
    // around.
    RDO_OPEN = new RadioGroup(QStringLiteral("リンクをクリックした時"),
                              {QStringLiteral("そのまま開く"), QStringLiteral("新しいウィンドウで開く")}, 2, this);
    RDO_OPEN->setObjectName(QStringLiteral("RDO_OPEN"));
    RDO_OPEN->setGeometry(10, 184, 433, 40);
    RDO_KAIGYO = new RadioGroup(QStringLiteral("タイトル間に空白行を"),
                                {QStringLiteral("入れる"), QStringLiteral("入れない")}, 2, this);
    RDO_KAIGYO->setObjectName(QStringLiteral("RDO_KAIGYO"));
    RDO_KAIGYO->setGeometry(10, 228, 433, 40);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    dialogs::centreOnScreen(this, owner);
    OKBtn->setFocus();
}

void TF_HTML::setOptions(const QString& title, int open, int kaigyo)
{
    EDT_TITLE->setText(title);
    RDO_OPEN->setItemIndex(shownChoice(open));
    RDO_KAIGYO->setItemIndex(shownChoice(kaigyo));
}

QString TF_HTML::pageTitle() const
{
    return EDT_TITLE->text();
}

int TF_HTML::openChoice() const
{
    return RDO_OPEN->itemIndex();
}

int TF_HTML::kaigyoChoice() const
{
    return RDO_KAIGYO->itemIndex();
}
