#include "edit/title_input.h"

#include "widgets/dialog_parts.h"
#include "widgets/japanese_font.h"
#include "edit/edit_texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

constexpr int kMaxTitleChars = 255;

// The length limit. QLineEdit::setMaxLength would cut a longer preset title
// (from an import or a hand-edited data file), which an unchanged OK would
// then store shortened; instead a longer text stays whole, and no edit may
// leave it longer than it was or than the limit. Keys, pastes and input
// methods are checked before the change; a screen reader's insert or
// replace reaches the text without the check, so such a change is undone
// afterwards, refused whole as a paste would be.
class TitleLimit : public QValidator {
public:
    TitleLimit(const QString& preset, QLineEdit* edit)
        : QValidator(edit), limit_(std::max(kMaxTitleChars, int(preset.size()))), accepted_(preset)
    {
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
            if (text.size() > limit_) {
                edit->setText(accepted_);
                return;
            }
            accepted_ = text;
            limit_ = std::max(kMaxTitleChars, std::min(limit_, int(text.size())));
        });
    }
    State validate(QString& input, int&) const override { return input.size() <= limit_ ? Acceptable : Invalid; }

private:
    int limit_;
    QString accepted_;  // the last text within the limit
};

}  // namespace

TitleInputBox::TitleInputBox(const QString& caption, const QString& title, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TitleInputBox"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    setFont(japaneseFont(12));

    auto* layout = new QVBoxLayout(this);
    LBL_PROMPT = new QLabel(this);
    LBL_PROMPT->setObjectName(QStringLiteral("LBL_PROMPT"));
    LBL_PROMPT->setWordWrap(true);
    // A label breaks lines at "\n"; the prompt's "\r\n" would leave a stray "\r".
    dialogs::setCaption(
        LBL_PROMPT,
        QString::fromUtf8(edit::kTitleChangePromptText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(LBL_PROMPT);

    EDT_TITLE = new QLineEdit(this);
    EDT_TITLE->setObjectName(QStringLiteral("EDT_TITLE"));
    EDT_TITLE->setValidator(new TitleLimit(title, EDT_TITLE));
    EDT_TITLE->setText(title);
    EDT_TITLE->selectAll();
    EDT_TITLE->setAccessibleName(LBL_PROMPT->text());
    LBL_PROMPT->setBuddy(EDT_TITLE);
    layout->addWidget(EDT_TITLE);

    const dialogs::OkCancelButtons buttons = dialogs::addOkCancelButtons(this);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    layout->addWidget(buttons.box);

    EDT_TITLE->setFocus();
    resize(360, sizeHint().height());
    dialogs::centreOnScreen(this, owner);
}

QString TitleInputBox::text() const
{
    return EDT_TITLE->text();
}

bool TitleInputBox::ask(QWidget* owner, const QString& caption, const QString& current, QString& title)
{
    TitleInputBox box(caption, current, owner);
    if (box.exec() != QDialog::Accepted)
        return false;
    title = box.text();
    return true;
}
