#pragma once
// Steps of the change journal for tests, fuzzing and benchmarks: made by
// applying a change to a store, and compared field by field.
#include "commands/history_step.h"
#include "store/tsm.h"

#include <QString>

#include <vector>

// The step of applying steps to the store (forward with the ids it gave,
// reverse from the store).
inline HistoryStep applyStep(TSM& store, const QString& caption, ChangeKind kind, std::vector<StoreStep> steps,
                             std::vector<FileOperation> files = {}, std::vector<FileOperation> filesBack = {})
{
    HistoryStep step;
    step.caption = caption;
    step.forward.kind = kind;
    step.reverse.kind = kind;
    step.forward.files = std::move(files);
    step.reverse.files = std::move(filesBack);
    step.reverse.steps = store.apply(steps);
    // The ids a new entry got are in the reverse's removal.
    for (size_t s = 0, back = step.reverse.steps.size(); s < steps.size(); ++s) {
        StoreStep& forward = steps[s];
        const StoreStep& reverse = step.reverse.steps[--back];
        if (forward.kind == StoreStep::Kind::Insert)
            for (size_t i = 0; i < forward.placed.size(); ++i)
                forward.placed[i].id = reverse.ids[i];
    }
    step.forward.steps = std::move(steps);
    return step;
}

// Why two changes differ, or empty when every field is the same.
inline QString differenceOf(const Change& a, const Change& b)
{
    if (a.kind != b.kind)
        return QStringLiteral("kind");
    if (a.files.size() != b.files.size())
        return QStringLiteral("file count");
    for (size_t i = 0; i < a.files.size(); ++i) {
        const FileOperation &x = a.files[i], &y = b.files[i];
        if (x.kind != y.kind || x.path != y.path || x.folder != y.folder || x.bytes != y.bytes ||
            x.expected != y.expected || x.time != y.time || x.time.isValid() != y.time.isValid() ||
            x.entry != y.entry || x.trashed != y.trashed)
            return QStringLiteral("file %1").arg(i);
    }
    if (a.steps.size() != b.steps.size())
        return QStringLiteral("step count");
    for (size_t s = 0; s < a.steps.size(); ++s) {
        const StoreStep &x = a.steps[s], &y = b.steps[s];
        if (x.kind != y.kind || x.ids != y.ids || x.edits.size() != y.edits.size() ||
            x.placed.size() != y.placed.size() || x.entries != y.entries)
            return QStringLiteral("step %1").arg(s);
        for (size_t i = 0; i < x.edits.size(); ++i)
            if (x.edits[i].id != y.edits[i].id || x.edits[i].field != y.edits[i].field ||
                x.edits[i].text != y.edits[i].text)
                return QStringLiteral("step %1 edit %2").arg(s).arg(i);
        for (size_t i = 0; i < x.placed.size(); ++i)
            if (x.placed[i].position != y.placed[i].position || x.placed[i].id != y.placed[i].id ||
                !(x.placed[i].fields == y.placed[i].fields))
                return QStringLiteral("step %1 placed %2").arg(s).arg(i);
    }
    return {};
}

inline QString differenceOf(const HistoryStep& a, const HistoryStep& b)
{
    if (a.caption != b.caption)
        return QStringLiteral("caption");
    if (const QString d = differenceOf(a.forward, b.forward); !d.isEmpty())
        return QStringLiteral("forward ") + d;
    if (const QString d = differenceOf(a.reverse, b.reverse); !d.isEmpty())
        return QStringLiteral("reverse ") + d;
    return {};
}
