#pragma once
// The links a bookmark reader keeps, packed into one buffer: a link costs
// the bytes of its texts and a few more, not a string object each, so a
// file of millions of links takes about as much memory again as the file.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <iterator>
#include <vector>

struct BookmarkLink {
    QStringList folders;  // names of the enclosing folders, outermost first
    QString title;
    QString url;
    QDateTime added;     // invalid when the file gives none
    QDateTime modified;  // invalid when the file gives none
};

class BookmarkLinks {
public:
    // How a text is kept: as the program's own text, or as the markup of a
    // bookmark file, made text (decodeHtmlText) only when it is read.
    enum class Text { Plain, Markup };
    static constexpr int kTop = -1;  // the folder of links in no folder

    // A folder named name inside parent (kTop or an id given before); its id.
    int addFolder(int parent, QByteArrayView name, Text kind);
    // A link in folder (kTop or an id from addFolder). Times are kept to the
    // second, in UTC.
    void addLink(int folder, QByteArrayView url, QByteArrayView title, Text kind, const QDateTime& added,
                 const QDateTime& modified);
    // A whole link: its folders are made as needed, shared with the link
    // added just before as far as the two agree.
    void push_back(const BookmarkLink& link);

    // Room for bytes of records, made before adding many.
    void reserveBytes(qsizetype bytes) { records_.reserve(bytes); }
    // Gives back the room made and not used.
    void squeeze() { records_.squeeze(); }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The link at index, found from the nearest of the marks kept every
    // kMarkEvery links.
    BookmarkLink operator[](size_t index) const;
    BookmarkLink front() const { return (*this)[0]; }
    BookmarkLink back() const { return (*this)[count_ - 1]; }
    std::vector<BookmarkLink> toVector() const;

    // Walks the links in order, each made whole as it is reached.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = BookmarkLink;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = BookmarkLink;

        const_iterator(const BookmarkLinks* links, size_t index, qsizetype at) : links_(links), index_(index), at_(at)
        {
        }
        BookmarkLink operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

    private:
        const BookmarkLinks* links_;
        size_t index_;
        qsizetype at_;  // where the link's record starts
        // The folders of the link read last: neighbours mostly share them.
        mutable int cachedFolder_ = kTop - 1;
        mutable QStringList cachedFolders_;
    };
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, count_, records_.size()}; }

private:
    static constexpr size_t kMarkEvery = 32;
    struct Folder {
        int parent;
        qsizetype nameAt;  // where its name's record starts in names_
    };
    struct Record {
        int folder;
        QByteArrayView url, title;
        bool markup;
        QDateTime added, modified;
    };

    Record recordAt(qsizetype& at) const;
    BookmarkLink linkOf(const Record& record, QStringList folders) const;
    QStringList foldersOf(int folder) const;

    QByteArray records_;  // one record a link, in order
    QByteArray names_;    // one record a folder's name
    std::vector<Folder> folders_;
    std::vector<qsizetype> marks_;  // where every kMarkEvery-th record starts
    size_t count_ = 0;
    // The folders of the link pushed last and their ids.
    QStringList pushedFolders_;
    std::vector<int> pushedIds_;
};
