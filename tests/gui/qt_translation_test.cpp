// Qt's own dialogs in Japanese once Qt's translation is installed, and
// nothing changed without it.
#include "widgets/qt_translation.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Whether text holds kana or kanji.
bool readsJapanese(const QString& text)
{
    // One character is enough. U+3040 to U+30FF takes in hiragana and katakana, U+4E00 to U+9FFF
    // the common kanji: "キ" is U+30AD and counts, "C" is U+0043 and does not. Half-width katakana
    // lie outside both ranges.
    for (QChar c : text)
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            return true;
    return false;
}

// Collects label and button texts from all levels below the dialog, including controls that are
// hidden, so the dialog need not be shown first.
QStringList labelTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

}  // namespace

// Compares Qt's own texts before, during and after a translator is installed. Looking up a text
// without a translation returns the source text itself, so English coming back means that nothing
// is installed. Translators belong to the whole application and the tests share one process, so a
// test that installs one has to take it out again.
class QtTranslationTest : public QObject {
    Q_OBJECT

private:
    bool installed() const { return QFile::exists(qtTranslationFolder() + QStringLiteral("/qtbase_ja.qm")); }

private slots:
    void standardDialogsReadJapanese()
    {
        // The translation comes from a system package, so its absence skips the test and does not
        // fail it.
        if (!installed())
            QSKIP("qtbase_ja.qm is not installed (Debian: qt6-translations-l10n)");
        // Confirms the untranslated starting point; otherwise a translator already in place could
        // make the checks below pass.
        QCOMPARE(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("&Basic colors"));
        QTranslator* translator = installQtTranslation();
        QVERIFY(translator);
        struct Text {
            const char* context;
            const char* source;
        };
        // A translation is found by context and source text together, so each text is listed with
        // the Qt class name it is looked up under.
        const Text texts[] = {{"QColorDialog", "&Basic colors"},      {"QColorDialog", "&Custom colors"},
                              {"QColorDialog", "&Pick Screen Color"}, {"QFileDialog", "Look in:"},
                              {"QFileDialog", "File &name:"},         {"QFileDialog", "Files of type:"},
                              {"QPlatformTheme", "Cancel"},           {"QPlatformTheme", "Save"}};
        for (const Text& text : texts) {
            const QString shown = QCoreApplication::translate(text.context, text.source);
            QVERIFY2(readsJapanese(shown), qPrintable(QStringLiteral("%1: %2").arg(text.source, shown)));
        }

        // The dialogs themselves, as the window shows them.
        QColorDialog colours;
        // Qt's own version of the dialog is built from child widgets whose texts can be read. A
        // native dialog would offer no such labels.
        colours.setOption(QColorDialog::DontUseNativeDialog);
        const QStringList colourTexts = labelTexts(colours);
        QVERIFY2(colourTexts.contains(QCoreApplication::translate("QColorDialog", "&Basic colors")),
                 qPrintable(colourTexts.join(u'|')));
        // The buttons take their texts from another context than the labels, so a translated label
        // alone would not prove that they are translated.
        QVERIFY2(!colourTexts.contains(QStringLiteral("Cancel")), qPrintable(colourTexts.join(u'|')));
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        const QStringList fileTexts = labelTexts(files);
        QVERIFY2(fileTexts.contains(QCoreApplication::translate("QFileDialog", "Look in:")),
                 qPrintable(fileTexts.join(u'|')));

        // Removed and deleted here by the caller, and the English text is checked once more, so
        // the other test does not depend on the order in which the two run.
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QCOMPARE(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("&Basic colors"));
    }

    void missingTranslationChangesNothing()
    {
        // A folder without any translation file: installing from it must return null and leave the
        // texts as they were.
        const QTemporaryDir empty;
        QCOMPARE(installQtTranslation(empty.path()), nullptr);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(QCoreApplication::translate("QColorDialog", "&Basic colors"), QStringLiteral("&Basic colors"));
    }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
