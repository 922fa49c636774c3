#pragma once
// The settings file. Each user opens it, reads or changes keys in memory and
// writes it back whole; nobody keeps it open.
#include "store/text_file.h"

#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    // Reads the file if it exists; throws AppError if it exists but cannot be read.
    explicit IniFile(const QString& path);

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; missing or unreadable gives def.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool valueExists(const QString& section, const QString& key) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes every section in first-seen order in the encoding the file was
    // read in (code page 932 for a new file), but in UTF-8 with its mark
    // when a text no longer fits code page 932. Bytes that decoded to
    // nothing are written back as they were read. Throws AppError on
    // failure.
    void UpdateFile() const;

    TextEncoding encoding() const { return encoding_; }
    // The lines UpdateFile writes; a byte that decoded to nothing is in
    // them as platform::kKeptByteBase + byte.
    QStringList toLines() const;

private:
    // A line without "=" is kept as it was, in name, with verbatim set.
    struct Key {
        QString name;
        QString value;
        bool verbatim = false;
    };
    struct Section {
        QString name;
        std::vector<Key> keys;
    };
    const Key* find(const QString& section, const QString& key) const;
    Section& sectionFor(const QString& section);

    QString path_;
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::vector<Section> sections_;
};
