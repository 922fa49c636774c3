#pragma once
// Prompts for headless tests: each prompt must be expected, in order, with
// its kind and text; the answer comes from the script. Anything else is
// recorded as a problem that the test checks at its end.
#include "commands/prompts.h"

#include <QList>
#include <QStringList>

class ScriptedPrompts : public Prompts {
public:
    enum Kind { Warning, Error, Information, Confirm, WarningOkCancel };

    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    // The next prompt is of this kind with exactly this text.
    void expect(Kind kind, const QString& text, bool answer = true) { queue_.append({kind, text, answer, false}); }
    // The next prompt is of this kind and its text contains part.
    void expectContaining(Kind kind, const QString& part, bool answer = true)
    {
        queue_.append({kind, part, answer, true});
    }

    // Unexpected prompts, and expected ones that never came.
    QStringList problems() const
    {
        QStringList all = problems_;
        for (const Expected& e : queue_)
            all << QStringLiteral("never shown: ") + e.text;
        return all;
    }
    bool lastFocusOnNo() const { return lastFocusOnNo_; }

    void warning(const QString& text) override { take(Warning, text); }
    void error(const QString& text) override { take(Error, text); }
    void information(const QString& text) override { take(Information, text); }
    bool confirm(const QString& text, bool focusOnNo) override
    {
        lastFocusOnNo_ = focusOnNo;
        return take(Confirm, text);
    }
    bool warningOkCancel(const QString& text) override { return take(WarningOkCancel, text); }

private:
    struct Expected {
        Kind kind;
        QString text;
        bool answer;
        bool partial;
    };

    bool take(Kind kind, const QString& text)
    {
        if (queue_.isEmpty()) {
            problems_ << QStringLiteral("unexpected prompt %1: %2").arg(kind).arg(text);
            return false;
        }
        const Expected e = queue_.takeFirst();
        const bool textMatches = e.partial ? text.contains(e.text) : text == e.text;
        if (e.kind != kind || !textMatches)
            problems_
                << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"").arg(e.kind).arg(e.text).arg(kind).arg(text);
        return e.answer;
    }

    QList<Expected> queue_;
    QStringList problems_;
    bool lastFocusOnNo_ = false;
};

// For Qt Test: every prompt so far was expected, and every expected one came.
#define VERIFY_NO_PROMPT_PROBLEMS(problems) \
    QVERIFY2((problems).isEmpty(), qPrintable((problems).join(QLatin1Char('\n'))))
