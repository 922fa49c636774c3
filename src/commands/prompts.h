#pragma once
// Every message box goes through one prompts object: the real one shows Qt
// dialogs; tests install a scripted one that answers from a queue.
#include <QString>

class Prompts {
public:
    virtual ~Prompts() = default;
    // "警告", "エラー", "情報": one OK button.
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // "確認" with "はい(&Y)" and "いいえ(&N)"; Esc answers No. Returns false
    // only for No. focusOnNo puts the keyboard focus on No.
    virtual bool confirm(const QString& text, bool focusOnNo = false) = 0;
    // "警告" with "OK" and "キャンセル"; Esc answers キャンセル. Returns
    // true for OK.
    virtual bool warningOkCancel(const QString& text) = 0;
    // A folder chosen in the folder picker captioned caption, opened at
    // start; the empty text when it was cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& start) = 0;
};

// The warning of a command that needs at least one selected item.
inline const QString kSelectAnItemText = QStringLiteral("項目(Webサイト)を選択して下さい");

// "お気に入りフォルダが見つかりません" with the folder looked for and where
// another is chosen.
QString noFavoritesFolderText();

// The prompts in use; the real dialogs unless a test installed others.
Prompts& prompts();
// Installs p (not owned); nullptr puts the real dialogs back.
void setPrompts(Prompts* p);

// The real dialogs, parented to the active window.
class DialogPrompts : public Prompts {
public:
    void warning(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool confirm(const QString& text, bool focusOnNo = false) override;
    bool warningOkCancel(const QString& text) override;
    QString chooseFolder(const QString& caption, const QString& start) override;
};
