/*
 * Holds the Japanese wording shown to the user as inline constexpr pointers, so all including
 * sources share one definition. The bytes are UTF-8 and need QString::fromUtf8 to become text;
 * line breaks are written as \r\n.
 */
#pragma once
// The messages of the editing commands and dialogs, word for word (UTF-8).

namespace edit {

// Deletion, title change, folder move.
inline constexpr const char* kSelectOneRowText = "項目(Webサイト)を一つ選択して下さい";
inline constexpr const char* kDeleteQuestionText = "を　削除　しますか？";
inline constexpr const char* kIeDeleteWarningText =
    "ご注意！インターネットエクスプローラ(IE)側のお気に入りでも削除されます。\r\n\r\n"
    "ＩＥ側で削除しない場合は、キャンセルしチェック(レ点)をはずして下さい";
inline constexpr const char* kTitleChangePromptText =
    "新しいタイトルを入力して下さい。\r\n*なお、IE側ではタイトルは変更されません";
inline constexpr const char* kMoveImpossibleText =
    "フォルダの変更はできません。\r\n\r\n"
    "IE側で削除、変名もしくはフォルダが移動している可能性があります。\r\n"
    "IE側で削除していない場合は、こちらの情報を削除し取込みを実行して下さい。";
// moveBrowserText appends the current folder's note to this, so it must read well with a suffix.
inline constexpr const char* kMoveBrowserText = "移動先のﾌｫﾙﾀﾞを選択して下さい。";
inline constexpr const char* kMoveFailedText =
    "何らかの原因で移動ができませんでした。\r\n\r\nIE側で削除、変名されている可能性があります。";

// Folder deletion.
inline constexpr const char* kNoFoldersText = "削除できるフォルダがひとつもありません";
// TF_FOL shows this when its delete button is pressed with no line ticked.
inline constexpr const char* kTickFoldersText = "削除する項目にチェック(レ点)を入れて下さい";
inline constexpr const char* kDeleteFoldersQuestionText =
    "選択したフォルダおよびフォルダ内のお気に入りを\r\n\r\n　すべて削除しますか？\r\n\r\n\r\n"
    "注意！！　ごみ箱へ移動されます\r\n注意！！　そのフォルダ内のすべてのファイル・サブフォルダも削除されます";

}  // namespace edit
