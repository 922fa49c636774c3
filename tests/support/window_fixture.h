#pragma once
// A program folder in a temporary directory and scripted prompts; with the
// main window opened on a data file of given entries, or on the folder as
// the test laid it out.
#include "app/tf_main.h"
#include "support/helper_checks.h"
#include "support/model_checks.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>

#include <memory>

// The folder and the prompts alone, for the tests whose subject is the
// window's start-up and closing, which build their windows themselves.
class ProgramFolderFixture {
protected:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> script;

    void openFolder()
    {
        dir = std::make_unique<QTemporaryDir>();
        script = std::make_unique<ScriptedPrompts>();
    }

    // Drops the folder; the prompts that were unexpected or never came.
    QStringList closeFolder()
    {
        const QStringList problems = script->problems();
        script.reset();
        dir.reset();
        return problems;
    }
};

class WindowFixture : public ProgramFolderFixture {
protected:
    std::unique_ptr<TF_MAIN> w;

    // Writes entries as the data file and opens the window on it; false
    // (the test failed) when the window did not start.
    [[nodiscard]] bool openWindow(const QList<Entry>& entries)
    {
        writeStore(dir->path(), entries);
        return startWindow();
    }

    // Opens the window on the folder as the test has laid it out.
    [[nodiscard]] bool startWindow() { return started(std::make_unique<TF_MAIN>(dir->path())); }
    // The same on the folders of an installed layout.
    [[nodiscard]] bool startWindow(const platform::ProgramFiles& files)
    {
        return started(std::make_unique<TF_MAIN>(files));
    }

private:
    [[nodiscard]] bool started(std::unique_ptr<TF_MAIN> window)
    {
        w = std::move(window);
        // The list's rows are checked through every sort, removal and reset the test drives.
        watchModel(w->listView().model());
        VERIFY_OR_FALSE(w->FormCreate());
        w->show();
        return true;
    }

protected:
    // Drops the window without its closing writes and the folder; the
    // prompts that were unexpected or never came.
    QStringList closeFolder()
    {
        w.reset();
        return ProgramFolderFixture::closeFolder();
    }
};
