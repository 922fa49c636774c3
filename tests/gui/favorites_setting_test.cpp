// "お気に入りフォルダ" of the settings dialog: the folder picker, the
// settings file, and the window's commands that read the Favorites folder.
#include "app/tf_main.h"
#include "edit/tf_ie_err.h"
#include "edit/tf_kaku.h"
#include "settings/tf_kankyo.h"
#include "store/ini_file.h"
#include "support/dialog_part.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

class FavoritesSettingTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    QByteArray savedHome;

    QString at(const QString& relative) const { return dir->filePath(relative); }
    QString chosen() const { return at(QStringLiteral("Synced/Favorites")); }
    QString settingsValue() const
    {
        return IniFile(at(QStringLiteral("vuvure.ini")))
            .readString(QStringLiteral("OPT"), QStringLiteral("FAVORITES"), QStringLiteral("<none>"));
    }
    void putShortcut(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    }
    // Opens the settings dialog; act answers it. Whether it came.
    bool visit(const std::function<void(TF_KANKYO*)>& act)
    {
        const auto answer = ModalAnswer::on<TF_KANKYO>(act);
        w->menuItem(QStringLiteral("MN_KANKYO"))->trigger();
        return answer->done();
    }
    // Chooses the folder through the dialog's picker and applies it.
    [[nodiscard]] bool choose(const QString& folder)
    {
        script->folders << folder;
        QString shown;
        VERIFY_OR_FALSE(visit([&](TF_KANKYO* d) {
            part<QPushButton>(*d, "BTN_FAVORITES")->click();
            shown = part<QLineEdit>(*d, "EDT_FAVORITES")->text();
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        COMPARE_OR_FALSE(shown, folder);
        return true;
    }

private slots:
    void init()
    {
        openFolder();
        savedHome = qgetenv("HOME");
        qputenv("HOME", at(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", at(QStringLiteral("data")).toUtf8());  // the trash
    }
    void cleanup()
    {
        const QStringList problems = closeFolder();
        qputenv("HOME", savedHome);
        qunsetenv("XDG_DATA_HOME");
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void dialogShowsPicksAndSavesTheFolder()
    {
        QVERIFY(openWindow({}));
        // The default, shown; the picker opens there; a cancelled pick keeps
        // the text; applying it unchanged writes no choice.
        script->folders << QString();
        QString shown, afterCancel;
        QVERIFY(visit([&](TF_KANKYO* d) {
            shown = part<QLineEdit>(*d, "EDT_FAVORITES")->text();
            part<QPushButton>(*d, "BTN_FAVORITES")->click();
            afterCancel = part<QLineEdit>(*d, "EDT_FAVORITES")->text();
            part<QPushButton>(*d, "OKBtn")->click();
        }));
        QCOMPARE(shown, at(QStringLiteral("home/Favorites")));
        QCOMPARE(script->folderPickerStarts, QStringList{shown});
        QCOMPARE(afterCancel, shown);
        QCOMPARE(settingsValue(), QStringLiteral("<none>"));

        QVERIFY(choose(chosen()));
        QCOMPARE(settingsValue(), chosen());
        // Cancelling the dialog after a pick changes nothing.
        script->folders << at(QStringLiteral("Elsewhere"));
        QVERIFY(visit([](TF_KANKYO* d) {
            part<QPushButton>(*d, "BTN_FAVORITES")->click();
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        QCOMPARE(settingsValue(), chosen());

        // The next start reads it.
        QVERIFY(w->close());
        QVERIFY(startWindow());
        QString reopened;
        QVERIFY(visit([&](TF_KANKYO* d) {
            reopened = part<QLineEdit>(*d, "EDT_FAVORITES")->text();
            part<QPushButton>(*d, "CancelBtn")->click();
        }));
        QCOMPARE(reopened, chosen());
    }

    void importReadsTheChosenFolder()
    {
        putShortcut(chosen() + QStringLiteral("/Sub/Yak.url"));
        putShortcut(at(QStringLiteral("home/Favorites/Default.url")));
        QVERIFY(openWindow({}));
        QVERIFY(choose(chosen()));
        script->expectContaining(ScriptedPrompts::Confirm, QStringLiteral("取り込みますか"));
        w->menuItem(QStringLiteral("MN_IE"))->trigger();
        QCOMPARE(w->store().entryCount(), 1);
        QCOMPARE(w->store().field(0, field::FilePath), chosen() + QStringLiteral("/Sub/Yak.url"));
        QCOMPARE(w->store().field(0, field::Folder), QStringLiteral("Sub"));
    }

    // Deleting with the files trashes a shortcut of the chosen folder; one
    // outside the Favorites would be kept.
    void deletionTakesTheChosenFolderForTheFavorites()
    {
        const QString shortcut = chosen() + QStringLiteral("/Sub/a.url");
        putShortcut(shortcut);
        QDir().mkpath(at(QStringLiteral("home/Favorites")));
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), shortcut)}));
        QVERIFY(choose(chosen()));
        w->listView().selectionModel()->select(w->rows().index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        script->expectContaining(ScriptedPrompts::WarningOkCancel, QStringLiteral("削除されます"));
        const auto answer = ModalAnswer::on<TF_KAKU>([](TF_KAKU* kaku) {
            part<QCheckBox>(*kaku, "CHK_IE")->setChecked(true);
            part<QPushButton>(*kaku, "OKBtn")->click();
        });
        // The deletion acts on the list only while it has the focus.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->listView().setFocus();
        // A file taken as outside the Favorites would be kept and reported.
        const auto report = ModalAnswer::on<TF_IE_ERR>([](TF_IE_ERR* box) { box->reject(); });
        w->menuItem(QStringLiteral("POP_DELETE"))->trigger();
        QVERIFY(answer->done());
        QVERIFY(!report->done());
        QCOMPARE(w->store().entryCount(), 0);
        QVERIFY(!QFileInfo::exists(shortcut));  // moved to the trash
    }

    // Each command that reads the folder looks for the chosen one and, when
    // it is missing, names it.
    void commandsNameTheChosenFolderWhenItIsMissing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("asks");  // the import's question comes first
        QTest::newRow("import") << "MN_IE" << true;
        QTest::newRow("folder deletion") << "MN_FOL_DEL" << false;
        QTest::newRow("folder move") << "POP_FOL_M" << false;
    }
    void commandsNameTheChosenFolderWhenItIsMissing()
    {
        QFETCH(QString, item);
        QFETCH(bool, asks);
        const QString shortcut = at(QStringLiteral("elsewhere/a.url"));
        putShortcut(shortcut);
        QDir().mkpath(at(QStringLiteral("home/Favorites/Sub")));  // the default exists, and is not used
        QVERIFY(openWindow({makeEntry(QStringLiteral("a"), shortcut)}));
        QVERIFY(choose(chosen()));
        w->listView().selectionModel()->select(w->rows().index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (asks)
            script->expectContaining(ScriptedPrompts::Confirm, QStringLiteral("取り込みますか"));
        script->expect(ScriptedPrompts::Warning, noFavoritesFolderWarning(chosen()));
        w->menuItem(item)->trigger();
        QCOMPARE(w->store().entryCount(), 1);
    }
};

QTEST_MAIN(FavoritesSettingTest)
#include "favorites_setting_test.moc"
