#include "settings/tf_kankyo.h"

#include "colors/row_colors.h"
#include "commands/guard.h"
#include "platform/platform.h"
#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* const kTag = "tag";

// A flat button that takes no focus, as the dialog's small tool buttons are.
QToolButton* addFlatButton(QWidget* parent, const QString& name, const QString& text, const QRect& at, int tag)
{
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

// The design's entry name in control names: CHRO, IEXP, MFOX.
QString controlName(const char* stem, int index)
{
    return QString::fromLatin1(stem) + QString::fromLatin1(browserDefaults(index).key);
}

const QString kRenamePrompt = QStringLiteral(
    "メニュー上の名称を変えることができます\r\n\r\n*実際のファイル名は変わりません\r\n*空白, - はエラーです");

}  // namespace

TF_KANKYO::TF_KANKYO(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("F_KANKYO"));
    setWindowTitle(QStringLiteral("環境設定"));
    setAccessibleName(windowTitle());
    setFont(japaneseFont(12));
    setFixedSize(333, 427);

    CHK_START = new QCheckBox(this);
    CHK_START->setObjectName(QStringLiteral("CHK_START"));
    dialogs::setCaption(CHK_START, QStringLiteral("Windows(R)起動時に当ソフトを起動する"));
    CHK_START->setGeometry(16, 16, 300, 20);

    GRP_COLOR = new QGroupBox(QStringLiteral("初期色"), this);
    GRP_COLOR->setObjectName(QStringLiteral("GRP_COLOR"));
    GRP_COLOR->setGeometry(8, 48, 317, 92);
    Label1 = dialogs::addLabel(GRP_COLOR, "Label1", QStringLiteral("リスト上の初期色を設定して下さい"), 16, 24);
    Shape1 = new QFrame(GRP_COLOR);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAccessibleName(GRP_COLOR->title());
    Shape1->setGeometry(16, 52, 25, 25);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    SPD_COLR_CHG =
        addFlatButton(GRP_COLOR, QStringLiteral("SPD_COLR_CHG"), QStringLiteral("変更..."), QRect(56, 52, 75, 25), 1);
    connect(SPD_COLR_CHG, &QToolButton::clicked, this,
            [this] { emit colorButtonClicked(SPD_COLR_CHG->property(kTag).toInt()); });

    GRP_GAZOU = new QGroupBox(QStringLiteral("画面"), this);
    GRP_GAZOU->setObjectName(QStringLiteral("GRP_GAZOU"));
    GRP_GAZOU->setGeometry(8, 152, 317, 132);
    RDO_SIZE =
        new RadioGroup(QStringLiteral("起動時のサイズ　次回から有効"),
                       {QStringLiteral("通常"), QStringLiteral("最小化"), QStringLiteral("最大化")}, 3, GRP_GAZOU);
    RDO_SIZE->setObjectName(QStringLiteral("RDO_SIZE"));
    RDO_SIZE->setGeometry(12, 24, 293, 48);
    BTN_N_SIZE =
        addButton(GRP_GAZOU, "BTN_N_SIZE", QStringLiteral("出荷時のサイズ・位置に戻す(即時)"), QRect(12, 84, 293, 29));
    connect(BTN_N_SIZE, &QPushButton::clicked, this, &TF_KANKYO::resetBoundsClicked);

    OKBtn = addButton(this, "OKBtn", QStringLiteral("適用"), QRect(80, 380, 81, 29));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = addButton(this, "CancelBtn", QStringLiteral("キャンセル"), QRect(172, 380, 81, 29));
    CancelBtn->setDefault(true);  // Enter cancels unless another button has the focus
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);  // Esc too

    buildBrowserGroup();

    FileOpenDialog1 = new QFileDialog(this);
    FileOpenDialog1->setObjectName(QStringLiteral("FileOpenDialog1"));
    FileOpenDialog1->setFileMode(QFileDialog::ExistingFile);
    // Programs here carry no ".exe"; the one type offered is every file.
    FileOpenDialog1->setNameFilter(QStringLiteral("アプリケーション (*)"));

    setTabOrder(CancelBtn, CHK_START);
    setTabOrder(CHK_START, RDO_SIZE);
    setTabOrder(RDO_SIZE, BTN_N_SIZE);
    setTabOrder(BTN_N_SIZE, OKBtn);
    CancelBtn->setFocus();
    dialogs::centreOnScreen(this, owner);
}

void TF_KANKYO::buildBrowserGroup()
{
    GroupBox1 = new QGroupBox(QStringLiteral("ブラウザ関連　　編集メニューやポップアップメニュー上"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Never shown: the entries only pass through the dialog. Its controls are
    // placed for a group about 330 pixels wide.
    GroupBox1->setGeometry(width() - 26, 8, 26, 360);
    GroupBox1->hide();

    dialogs::addLabel(GroupBox1, "LBL_JYUN", QStringLiteral("表示順"), 272, 20);
    for (int i = 0; i < 3; ++i) {
        const int tag = browserDefaults(i).tag;
        const int y = 40 + i * 72;
        BrowserControls& c = browsers[i];
        c.label = dialogs::addLabel(GroupBox1, "", QString(), 12, y);
        c.label->setObjectName(controlName("LBE_", i) + QStringLiteral("_LABEL"));
        c.edit = new QLineEdit(GroupBox1);
        c.edit->setObjectName(controlName("LBE_", i));
        c.edit->setGeometry(12, y + 16, 250, 21);
        c.edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        c.edit->setProperty(kTag, tag);
        c.label->setBuddy(c.edit);
        c.defaults = addFlatButton(GroupBox1, controlName("SPD_SYO_", i), QStringLiteral("初期値"),
                                   QRect(12, y + 40, 60, 22), tag);
        c.rename = addFlatButton(GroupBox1, controlName("SPD_MEIHEN_", i), QStringLiteral("名称変更"),
                                 QRect(76, y + 40, 70, 22), tag);
        c.browse = addFlatButton(GroupBox1, controlName("SPD_SAN_", i), QStringLiteral("参照..."),
                                 QRect(150, y + 40, 60, 22), tag);
        c.position = new QComboBox(GroupBox1);
        c.position->setObjectName(controlName("CBO_JYUN_", i));
        c.position->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        c.position->setGeometry(272, y + 16, 45, 21);
        c.position->setAttribute(Qt::WA_InputMethodEnabled, false);
        c.position->setAccessibleName(QStringLiteral("表示順"));
        c.position->setProperty(kTag, tag);
        c.previous = dialogs::addLabel(GroupBox1, "", QString::number(i), 300, y + 40);
        c.previous->setObjectName(controlName("LBL_JYUN_", i));

        connect(c.defaults, &QToolButton::clicked, this,
                [this, b = c.defaults] { guarded([&] { SPD_SYO_CHROClick(b); }); });
        connect(c.rename, &QToolButton::clicked, this,
                [this, b = c.rename] { guarded([&] { SPD_MEIHEN_CHROClick(b); }); });
        connect(c.browse, &QToolButton::clicked, this,
                [this, b = c.browse] { guarded([&] { SPD_SAN_CHROClick(b); }); });
        // Activated: every choice the user makes, by mouse or keys, and never
        // the program's own setting of the list.
        connect(c.position, &QComboBox::activated, this,
                [this, b = c.position] { guarded([&] { CBO_JYUN_CHROClick(b); }); });
    }
    SPD_JYUN_SYOKI = addFlatButton(GroupBox1, QStringLiteral("SPD_JYUN_SYOKI"), QStringLiteral("表示順初期化"),
                                   QRect(212, 256, 105, 22), 0);
    connect(SPD_JYUN_SYOKI, &QToolButton::clicked, this, [this] { guarded([this] { SPD_JYUN_SYOKIClick(); }); });
    dialogs::addLabel(GroupBox1, "LBL_NOTE1", QStringLiteral("※ｲﾝｽﾄｰﾙされていないｿﾌﾄは起動しません"), 12, 288);
    dialogs::addLabel(GroupBox1, "LBL_NOTE2",
                      QStringLiteral("※ﾌﾞﾗｳｻﾞの種類やﾊﾞｰｼﾞｮﾝによっては動作しない場合があります"), 12, 308);
}

void TF_KANKYO::setShapeColor(TColor value, const QPalette& palette)
{
    shapeColor_ = value;
    QPalette shown = Shape1->palette();
    shown.setColor(QPalette::Window, screenColor(value, palette).value_or(palette.color(QPalette::Base)));
    Shape1->setPalette(shown);
}

BrowserEntries TF_KANKYO::browserEntries() const
{
    BrowserEntries entries;
    for (int i = 0; i < 3; ++i) {
        const BrowserControls& c = browsers[i];
        entries[i].caption = c.label->text();
        entries[i].program = c.edit->text();
        entries[i].position = c.position->currentIndex();
        bool ok = false;
        const int previous = c.previous->text().toInt(&ok);
        entries[i].previous = ok ? previous : -1;
    }
    return entries;
}

void TF_KANKYO::setBrowserEntries(const BrowserEntries& entries)
{
    for (int i = 0; i < 3; ++i) {
        const BrowserControls& c = browsers[i];
        dialogs::setCaption(c.label, entries[i].caption);
        c.edit->setAccessibleName(entries[i].caption);
        c.edit->setText(entries[i].program);
        c.position->setCurrentIndex(entries[i].position);
        c.previous->setText(QString::number(entries[i].previous));
    }
}

int TF_KANKYO::entryOf(QObject* sender) const
{
    const int tag = sender ? sender->property(kTag).toInt() : 0;
    for (int i = 0; i < 3; ++i)
        if (browserDefaults(i).tag == tag)
            return i;
    return -1;
}

void TF_KANKYO::SPD_SYO_CHROClick(QObject* sender)
{
    const int i = entryOf(sender);
    if (i < 0)
        return;
    BrowserEntries entries = browserEntries();
    resetToDefault(entries[i], i);
    setBrowserEntries(entries);
}

void TF_KANKYO::SPD_MEIHEN_CHROClick(QObject* sender)
{
    const int i = entryOf(sender);
    if (i < 0)
        return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(QStringLiteral("名称変更"));
    // A label breaks lines at "\n"; the prompt's "\r\n" would leave a stray "\r".
    box.setLabelText(QString(kRenamePrompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setTextValue(browsers[i].label->text());
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("キャンセル"));
    if (box.exec() != QDialog::Accepted || !acceptableCaption(box.textValue()))
        return;
    BrowserEntries entries = browserEntries();
    entries[i].caption = box.textValue();
    setBrowserEntries(entries);
}

void TF_KANKYO::SPD_SAN_CHROClick(QObject* sender)
{
    const int i = entryOf(sender);
    if (i < 0)
        return;
    FileOpenDialog1->selectFile(QString());
    if (FileOpenDialog1->exec() != QDialog::Accepted)
        return;
    const QString picked = FileOpenDialog1->selectedFiles().value(0);
    if (!picked.isEmpty())
        browsers[i].edit->setText(picked);
}

void TF_KANKYO::CBO_JYUN_CHROClick(QObject* sender)
{
    const int i = entryOf(sender);
    if (i < 0)
        return;
    BrowserEntries entries = browserEntries();
    choosePosition(entries, i, browsers[i].position->currentIndex());
    setBrowserEntries(entries);
}

void TF_KANKYO::SPD_JYUN_SYOKIClick()
{
    BrowserEntries entries = browserEntries();
    resetPositions(entries);
    setBrowserEntries(entries);
}
