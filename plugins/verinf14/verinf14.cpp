// verinf14: the version window, a small modal dialog owned by the calling
// program's window that shows the product name and the version.
#include "outside_library.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// Texts are built with QString::fromUtf8, never QStringLiteral: a literal's
// QString points into this library's memory, and the program unloads the
// library as soon as the function returns.
namespace {

QString textOf(const char16_t* units)
{
    if (!units)
        return {};
    int length = 0;
    while (length < VUVURE_TEXT_BUFFER_UNITS && units[length] != u'\0')
        ++length;
    return QString::fromUtf16(units, length);
}

}  // namespace

extern "C" Q_DECL_EXPORT void FormView(void* owner, uint32_t /*callerCode*/, const char16_t* productName,
                                       const char16_t* version, const char16_t* /*extra5*/, const char16_t* /*extra6*/)
{
    auto* parent = static_cast<QWidget*>(owner);
    QDialog dialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QString::fromUtf8("VersionWindow"));
    dialog.setWindowTitle(QString::fromUtf8("バージョン情報"));
    if (parent)
        dialog.setFont(parent->font());

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->setSpacing(10);
    auto* product = new QLabel(textOf(productName), &dialog);
    product->setObjectName(QString::fromUtf8("LBL_PRODUCT"));
    QFont large = dialog.font();
    large.setPixelSize(16);
    large.setBold(true);
    product->setFont(large);
    layout->addWidget(product);
    auto* versionLabel = new QLabel(QString::fromUtf8("バージョン　") + textOf(version), &dialog);
    versionLabel->setObjectName(QString::fromUtf8("LBL_VERSION"));
    layout->addWidget(versionLabel);
    auto* line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, &dialog);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("OK"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    dialog.exec();
}
