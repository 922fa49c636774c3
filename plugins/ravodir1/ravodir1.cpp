// ravodir1: the folder dialog of the old-data import. Starts at the folder
// the program suggests (or the nearest folder above it that exists) and
// hands back the chosen folder ending in the path separator.
#include "outside_library.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

// Texts are built with QString::fromUtf8, never QStringLiteral: a literal's
// QString points into this library's memory, and the program unloads the
// library as soon as the function returns.
namespace {

// A NUL-terminated text of a buffer of that many units; at most the buffer.
QString textOf(const char16_t* units, int size)
{
    if (!units)
        return {};
    int length = 0;
    while (length < size && units[length] != u'\0')
        ++length;
    return QString::fromUtf16(units, length);
}

QString nearestExistingFolder(QString path)
{
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(QDir::cleanPath(path)).path();
        if (parent == path || parent == QString::fromUtf8("."))
            return QDir::homePath();
        path = parent;
    }
    return path.isEmpty() ? QDir::homePath() : path;
}

}  // namespace

extern "C" Q_DECL_EXPORT void FolDlgDisp(char16_t* folder, void* owner, uint32_t /*callerCode*/,
                                         const char16_t* /*programFolder*/, const char16_t* dataFileName,
                                         uint32_t /*reserved6*/, uint32_t /*reserved7*/,
                                         const char16_t* suggestedFolder)
{
    folder[0] = u'\0';
    auto* parent = static_cast<QWidget*>(owner);
    const QString dataFile = textOf(dataFileName, VUVURE_TEXT_BUFFER_UNITS);
    const QString start = nearestExistingFolder(textOf(suggestedFolder, VUVURE_TEXT_BUFFER_UNITS));

    QFileDialog dialog(parent, QString::fromUtf8("旧データ（%1）のあるフォルダを選んで下さい").arg(dataFile), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8("フォルダ:"));
    dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("選択"));
    dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("キャンセル"));
    dialog.setViewMode(QFileDialog::List);
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(start)});
    // Only folders are shown, so the file-type row would say nothing.
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto* row = dialog.findChild<QWidget*>(QString::fromUtf8(name)))
            row->hide();
    if (parent)
        dialog.setFont(parent->font());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
    if (!chosen.endsWith(QDir::separator()))
        chosen += QDir::separator();
    // The text and its NUL must fit; a cut path would name another folder.
    if (chosen.size() >= VUVURE_FOLDER_BUFFER_UNITS) {
        QMessageBox::warning(
            parent, QString::fromUtf8("警告"),
            QString::fromUtf8("選んだフォルダのパスが長すぎます（%1文字まで）").arg(VUVURE_FOLDER_BUFFER_UNITS - 1));
        return;
    }
    std::copy(chosen.utf16(), chosen.utf16() + chosen.size(), folder);
    folder[chosen.size()] = u'\0';
}
