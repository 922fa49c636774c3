#pragma once
// A program folder in a temporary directory, scripted prompts, and the main
// window opened on a data file of given entries.
#include "app/tf_main.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class WindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> script;
    std::unique_ptr<TF_MAIN> w;

    void openFolder()
    {
        dir = std::make_unique<QTemporaryDir>();
        script = std::make_unique<ScriptedPrompts>();
    }

    // Writes entries as the data file and opens the window on it.
    void openWindow(const QList<Entry>& entries)
    {
        writeStore(dir->path(), entries);
        w = std::make_unique<TF_MAIN>(dir->path());
        QVERIFY(w->FormCreate());
        w->show();
    }

    // Drops the window without its closing writes and the folder; the
    // prompts that were unexpected or never came.
    QStringList closeFolder()
    {
        w.reset();
        const QStringList problems = script->problems();
        script.reset();
        dir.reset();
        return problems;
    }
};
