// "環境設定..." through its menu item: the autostart entry, Enter and the
// focus, the reset button, the initial colour with the colour dialog, the
// window state of the next start and the browser entries that pass through.
#include "app/tf_main.h"
#include "colors/color_text.h"
#include "settings/settings_commands.h"
#include "settings/tf_kankyo.h"
#include "store/ini_file.h"
#include "support/modal_dialog.h"
#include "support/window_fixture.h"
#include "widgets/radio_group.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QString kCreated = QStringLiteral("スタートアップにショートカットを作成しました");

void answerColourDialog(QColorDialog* dialog, const QColor& choose, QColor* shown = nullptr)
{
    if (shown)
        *shown = dialog->currentColor();
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!choose.isValid()) {
        box->button(QDialogButtonBox::Cancel)->click();
        return;
    }
    dialog->setCurrentColor(choose);
    box->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

class SettingsCommandsTest : public QObject, WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> config;

    QString entryPath() const { return config->filePath(QStringLiteral("autostart/ﾓﾙﾌｪのお気に入り.desktop")); }
    QString iniPath() const { return dir->filePath(QStringLiteral("vuvure.ini")); }
    QString ini(const char* section, const char* key) const
    {
        return IniFile(iniPath()).readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QStringLiteral("<none>"));
    }

    // Opens the dialog through its menu item; act answers it and must close
    // it. Whether the dialog came.
    bool visit(const std::function<void(TF_KANKYO*)>& act)
    {
        auto answer = ModalAnswer::on<TF_KANKYO>(act);
        w->menuItem(QStringLiteral("MN_KANKYO"))->trigger();
        return answer->done();
    }

    // Presses the swatch's colour button; the colour dialog is answered with
    // choose, or cancelled when it is invalid. The colour it opened on.
    QColor pickColour(TF_KANKYO* dialog, const QColor& choose)
    {
        QColor shown;
        auto answer =
            ModalAnswer::on<QColorDialog>([&](QColorDialog* colours) { answerColourDialog(colours, choose, &shown); });
        dialog->SPD_COLR_CHG->click();
        return answer->done() ? shown : QColor();
    }

    QStringList browserItemsInMenuOrder() const
    {
        QStringList names;
        for (QAction* item : w->popupMenu().actions())
            if (item->objectName() == QStringLiteral("POP_CHRO") || item->objectName() == QStringLiteral("POP_IEXP") ||
                item->objectName() == QStringLiteral("POP_MFOX"))
                names << item->objectName();
        return names;
    }

private slots:
    void init()
    {
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config->path().toUtf8());
        openFolder();
    }
    void cleanup()
    {
        const QStringList problems = closeFolder();
        config.reset();
        qunsetenv("XDG_CONFIG_HOME");
        VERIFY_NO_PROMPT_PROBLEMS(problems);
    }

    void autostartEntryFollowsTheCheckBox()
    {
        openWindow({});
        script->expect(ScriptedPrompts::Information, kCreated);
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(!d->CHK_START->isChecked());
            d->CHK_START->setChecked(true);
            d->OKBtn->click();
        }));
        QFile created(entryPath());
        QVERIFY(created.open(QIODevice::ReadOnly));
        QVERIFY(created.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
        created.close();

        // Present and still ticked: neither rewritten nor announced.
        writeBytes(entryPath(), "kept as it is");
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(d->CHK_START->isChecked());
            d->OKBtn->click();
        }));
        QCOMPARE(readBytes(entryPath()), QByteArray("kept as it is"));

        QVERIFY(visit([](TF_KANKYO* d) {
            d->CHK_START->setChecked(false);
            d->OKBtn->click();
        }));
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(visit([](TF_KANKYO* d) {
            QVERIFY(!d->CHK_START->isChecked());
            d->CancelBtn->click();
        }));
        QVERIFY(!QFile::exists(entryPath()));
    }

    void enterPressesTheFocusedButtonElseCancels_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("applied");
        QTest::newRow("as opened") << QString() << false;
        QTest::newRow("on the check box") << QStringLiteral("CHK_START") << false;
        QTest::newRow("on 適用") << QStringLiteral("OKBtn") << true;
    }
    void enterPressesTheFocusedButtonElseCancels()
    {
        QFETCH(QString, focus);
        QFETCH(bool, applied);
        openWindow({});
        if (applied)
            script->expect(ScriptedPrompts::Information, kCreated);
        QVERIFY(visit([&](TF_KANKYO* d) {
            QCOMPARE(d->focusWidget(), d->CancelBtn);
            d->CHK_START->setChecked(true);
            if (!focus.isEmpty())
                d->findChild<QWidget*>(focus)->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            if (d->isVisible())
                d->reject();  // keeps a failure from hanging the test
        }));
        QCOMPARE(ini("INI", "COLOR10"), applied ? QStringLiteral("clWindow") : QStringLiteral("<none>"));
        QCOMPARE(QFile::exists(entryPath()), applied);
    }

    void resetButtonRestoresTheWindowAndDiscardsTheVisit()
    {
        writeBytes(iniPath(), "[Form]\r\nSTATE=2\r\n");
        openWindow({});
        w->setWindowState(Qt::WindowMaximized);
        QVERIFY(visit([&](TF_KANKYO* d) {
            QVERIFY(pickColour(d, Qt::red).isValid());
            d->CHK_START->setChecked(true);
            d->BTN_N_SIZE->click();
            QVERIFY(!d->isVisible());
        }));
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        QCOMPARE(w->frameGeometry(), QRect(24, 24, 750, 474));
        QCOMPARE(ini("Form", "STATE"), QStringLiteral("0"));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("<none>"));
        QCOMPARE(w->initialColor(), QStringLiteral("clWindow"));
        QVERIFY(!QFile::exists(entryPath()));
    }

    void colourIsTakenOnlyOnApply()
    {
        writeBytes(iniPath(), "[INI]\r\nCOLOR10=clYellow\r\n");
        openWindow({});
        const QColor yellow(255, 255, 0);
        QVERIFY(visit([&](TF_KANKYO* d) {
            QCOMPARE(d->Shape1->palette().color(QPalette::Window), yellow);
            pickColour(d, Qt::red);
            QCOMPARE(d->shapeColor(), rgbColor(255, 0, 0));
            QCOMPARE(d->Shape1->palette().color(QPalette::Window), QColor(Qt::red));
            // The second choice starts from the stored colour, not the swatch's.
            QCOMPARE(pickColour(d, QColor()), yellow);
            QCOMPARE(d->Shape1->palette().color(QPalette::Window), QColor(Qt::red));
            d->CancelBtn->click();
        }));
        QCOMPARE(w->initialColor(), QStringLiteral("clYellow"));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clYellow"));
        QVERIFY(QFile::exists(dir->filePath(QStringLiteral("mzclor.dat"))));  // custom colours kept

        QVERIFY(visit([&](TF_KANKYO* d) {
            pickColour(d, Qt::blue);
            d->OKBtn->click();
        }));
        QCOMPARE(w->initialColor(), QStringLiteral("clBlue"));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clBlue"));
    }

    void systemColourPassesThroughAsItsName()
    {
        openWindow({});
        QVERIFY(visit([](TF_KANKYO* d) { d->OKBtn->click(); }));
        QCOMPARE(ini("INI", "COLOR10"), QStringLiteral("clWindow"));
    }

    void unreadableInitialColourStopsBeforeTheDialog()
    {
        writeBytes(iniPath(), "[INI]\r\nCOLOR10=notacolour\r\n");
        openWindow({});
        script->expectContaining(ScriptedPrompts::Error, QStringLiteral("notacolour"));
        QVERIFY(!visit([](TF_KANKYO* d) { d->reject(); }));
        QCOMPARE(ini("Form", "STATE"), QStringLiteral("<none>"));
    }

    void windowStateOfTheNextStart_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("minimised") << QByteArray("1") << 1;
        QTest::newRow("above the range") << QByteArray("7") << 2;
        QTest::newRow("below the range") << QByteArray("-1") << -1;
    }
    void windowStateOfTheNextStart()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        if (!stored.isEmpty())
            writeBytes(iniPath(), "[Form]\r\nSTATE=" + stored + "\r\n");
        openWindow({});
        QVERIFY(visit([&](TF_KANKYO* d) {
            QCOMPARE(d->RDO_SIZE->itemIndex(), shown);
            d->OKBtn->click();
        }));
        QCOMPARE(ini("Form", "STATE"), QString::number(shown));
    }

    void browserEntriesPassThroughAsTheMenuHasThem()
    {
        openWindow({});
        QVERIFY(visit([](TF_KANKYO* d) {
            QCOMPARE(d->browsers[Chrome].position->currentText(), QStringLiteral("3"));
            QCOMPARE(d->browsers[Iexp].position->currentText(), QStringLiteral("2"));
            QCOMPARE(d->browsers[Mfox].position->currentText(), QStringLiteral("1"));
            QVERIFY(!d->GroupBox1->isVisible());
            d->OKBtn->click();
        }));
        const QStringList keys = IniFile(iniPath()).toLines();
        QCOMPARE(
            keys.mid(keys.indexOf(QStringLiteral("[FILNM]"))),
            QStringList({QStringLiteral("[FILNM]"), QStringLiteral("CHRO-N="), QStringLiteral("CHRO=chrome.exe"),
                         QStringLiteral("CHRO-J=2"), QStringLiteral("IEXP-N="), QStringLiteral("IEXP=iexplore.exe"),
                         QStringLiteral("IEXP-J=1"), QStringLiteral("MFOX-N="), QStringLiteral("MFOX=firefox.exe"),
                         QStringLiteral("MFOX-J=0"), QString()}));
    }

    void newPositionSwapsAndReordersTheMenuOnApply()
    {
        writeBytes(iniPath(), "[FILNM]\r\nCHRO-N=C\r\nCHRO=/usr/bin/chromium\r\nCHRO-J=0\r\nIEXP-J=1\r\nMFOX-J=2\r\n");
        openWindow({});
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_CHRO", "POP_IEXP", "POP_MFOX"}));
        QVERIFY(visit([](TF_KANKYO* d) {
            QComboBox* firefox = d->browsers[Mfox].position;
            firefox->setCurrentIndex(0);
            d->CBO_JYUN_CHROClick(firefox);
            QCOMPARE(d->browsers[Chrome].position->currentText(), QStringLiteral("3"));
            QCOMPARE(d->browsers[Chrome].previous->text(), QStringLiteral("2"));
            QCOMPARE(d->browsers[Mfox].previous->text(), QStringLiteral("0"));
            d->OKBtn->click();
        }));
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_MFOX", "POP_IEXP", "POP_CHRO"}));
        QCOMPARE(w->popupMenu().actions().indexOf(w->menuItem(QStringLiteral("POP_MFOX"))), 1);
        QCOMPARE(ini("FILNM", "CHRO-J"), QStringLiteral("2"));
        QCOMPARE(ini("FILNM", "MFOX-J"), QStringLiteral("0"));
        QCOMPARE(ini("FILNM", "CHRO-N"), QStringLiteral("C"));
        QCOMPARE(ini("FILNM", "CHRO"), QStringLiteral("/usr/bin/chromium"));
        QCOMPARE(w->browserProgram(w->menuItem(QStringLiteral("POP_CHRO"))), QStringLiteral("/usr/bin/chromium"));
    }

    void renameTakesOnlyAUsableCaption_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("caption");
        QTest::newRow("new name") << QStringLiteral("ブラウザで見る") << true << QStringLiteral("ブラウザで見る");
        QTest::newRow("empty") << QString() << true << QStringLiteral("C");
        QTest::newRow("separator") << QStringLiteral("-") << true << QStringLiteral("C");
        QTest::newRow("cancelled") << QStringLiteral("other") << false << QStringLiteral("C");
    }
    void renameTakesOnlyAUsableCaption()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, caption);
        writeBytes(iniPath(), "[FILNM]\r\nCHRO-N=C\r\n");
        openWindow({});
        QVERIFY(visit([&](TF_KANKYO* d) {
            QString shown;
            auto input = ModalAnswer::on<QInputDialog>([&](QInputDialog* box) {
                shown = box->textValue();
                box->setTextValue(typed);
                ok ? box->accept() : box->reject();
            });
            d->SPD_MEIHEN_CHROClick(d->browsers[Chrome].rename);
            QVERIFY(input->done());
            QCOMPARE(shown, QStringLiteral("C"));
            QCOMPARE(d->browsers[Chrome].label->text(), caption);
            d->OKBtn->click();
        }));
        QCOMPARE(w->menuItem(QStringLiteral("POP_CHRO"))->text(), caption);
        QCOMPARE(ini("FILNM", "CHRO-N"), caption);
    }

    void defaultsAndPositionResetInTheGroup()
    {
        writeBytes(iniPath(), "[FILNM]\r\nIEXP-N=I\r\nIEXP=/opt/ie\r\n");
        openWindow({});
        QVERIFY(visit([](TF_KANKYO* d) {
            d->SPD_SYO_CHROClick(d->browsers[Iexp].defaults);
            QCOMPARE(d->browsers[Iexp].label->text(), QStringLiteral("MS Internet Explorer(TM)で見る"));
            QCOMPARE(d->browsers[Iexp].edit->text(), QStringLiteral("iexplore.exe"));
            d->SPD_JYUN_SYOKIClick();
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(d->browsers[i].position->currentIndex(), i);
                QCOMPARE(d->browsers[i].previous->text(), QString::number(i));
            }
            d->CancelBtn->click();
        }));
        // Cancelled: the menu and the file keep what they had.
        QCOMPARE(w->menuItem(QStringLiteral("POP_IEXP"))->text(), QStringLiteral("I"));
        QCOMPARE(browserItemsInMenuOrder(), QStringList({"POP_MFOX", "POP_IEXP", "POP_CHRO"}));
        QCOMPARE(ini("FILNM", "IEXP"), QStringLiteral("/opt/ie"));
    }
};

QTEST_MAIN(SettingsCommandsTest)
#include "settings_commands_test.moc"
