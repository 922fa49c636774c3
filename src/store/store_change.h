#pragma once
// Changes to the store as data: what a command wants changed, which the
// store applies (TSM::apply) and turns into the steps that take it back.
// A change's steps are applied in order, as one change with one notice.
#include "store/shared_entry.h"

#include <QString>
#include <QtGlobal>

#include <vector>

using EntryId = quint64;
constexpr EntryId kNoEntry = ~EntryId(0);

// An entry with its identity and where it stands (or stood) in the store.
struct PlacedEntry {
    int position = 0;
    EntryId id = kNoEntry;
    SharedEntry fields;
};

// Field f of the entry with this id takes the text.
struct FieldEdit {
    EntryId id = kNoEntry;
    int field = 0;
    QString text;
};

struct StoreStep {
    enum class Kind {
        SetFields,  // edits: in order; a later edit of the same field wins
        Remove,     // ids: the entries taken out
        Insert,     // placed: entries put in at their positions (those of
                    // the store with all of them in); id kNoEntry gets a
                    // new id, which the reverse then names
        Replace,    // entries take the whole store's place, with ids (or
                    // new ones where ids is empty and oldest kNoEntry)
    };
    Kind kind = Kind::SetFields;
    std::vector<FieldEdit> edits;
    std::vector<EntryId> ids;
    std::vector<PlacedEntry> placed;
    std::vector<SharedEntry> entries;
    // Replace, in the reverse the store gives: the oldest id the store it
    // brings back could take back (entries removed from it before it was
    // replaced), so that those removals can still be taken back after.
    EntryId oldest = kNoEntry;

    static StoreStep setFields(std::vector<FieldEdit> edits);
    static StoreStep remove(std::vector<EntryId> ids);
    static StoreStep insert(std::vector<PlacedEntry> placed);
    static StoreStep replace(std::vector<SharedEntry> entries, std::vector<EntryId> ids = {});
};

// What one applied change did, announced once to every listener.
struct StoreNotice {
    // Entries whose fields changed (each once, in the order first edited)
    // and which fields: bit f for field f, of all of them (fields) and of
    // each (changedFields[i] for changed[i]).
    std::vector<EntryId> changed;
    std::vector<unsigned> changedFields;
    unsigned fields = 0;
    std::vector<EntryId> removed;
    std::vector<EntryId> inserted;
    // The whole store was replaced: every id held before may be gone.
    bool replaced = false;

    bool changes(int f) const { return fields & (1u << f); }
};
