#pragma once
// When a change reaches the data file. A change the user may not get back
// from the program's memory alone saves at once: a shortcut deleted,
// renamed, moved or rewritten on disk, and a backup made the data file.
// The rest (marks, colours, weekdays, fetch results, imports) waits for the
// save at closing, so that a mark on many rows costs no write each.
class DataFile;
class TSM;

enum class ChangeKind {
    Deletion,
    TitleChange,
    FolderMove,
    AddressChange,
    ArchiveCopy,
    Restore,
    Marks,
    Colours,
    Weekdays,
    FetchResults,
    Import,
    // Folders of the Favorites folder sent to the trash: no entry changes.
    FolderDeletion,
};

constexpr bool savesAtOnce(ChangeKind kind)
{
    switch (kind) {
        case ChangeKind::Deletion:
        case ChangeKind::TitleChange:
        case ChangeKind::FolderMove:
        case ChangeKind::AddressChange:
        case ChangeKind::ArchiveCopy:
        case ChangeKind::Restore:
            return true;
        case ChangeKind::Marks:
        case ChangeKind::Colours:
        case ChangeKind::Weekdays:
        case ChangeKind::FetchResults:
        case ChangeKind::Import:
        case ChangeKind::FolderDeletion:
            return false;
    }
    return true;
}

// Saves the store to the file when the kind saves at once; a kind that
// waits leaves the file to the save at closing. Throws as DataFile::save.
void saveAfterChange(ChangeKind kind, DataFile& file, const TSM& store);
