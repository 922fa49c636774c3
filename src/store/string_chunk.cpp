/*
 * Counts the holders of one piece of Qt string data: allocate() starts with one hold, text() adds
 * one for the string it returns, and release() frees the data with the last.
 */
#include "store/string_chunk.h"

StringChunk StringChunk::allocate(qsizetype units, char16_t** data)
{
    auto [chunk, begin] = QTypedArrayData<char16_t>::allocate(units);
    if (!chunk)
        qBadAlloc();
    *data = begin;
    StringChunk held;
    held.d_ = chunk;  // allocate() counts one holder already
    return held;
}

StringChunk& StringChunk::operator=(const StringChunk& other) noexcept
{
    other.hold();
    release();
    d_ = other.d_;
    return *this;
}

StringChunk& StringChunk::operator=(StringChunk&& other) noexcept
{
    if (this != &other) {
        release();
        d_ = other.d_;
        other.d_ = nullptr;
    }
    return *this;
}

QString StringChunk::text(const char16_t* units, qsizetype length) const
{
    // The QString made here takes over a hold without counting it, yet gives one up when
    // destroyed.
    hold();  // the string's
    return QString(QStringPrivate(static_cast<QTypedArrayData<char16_t>*>(d_), const_cast<char16_t*>(units), length));
}

void StringChunk::hold() const noexcept
{
    if (d_)
        d_->ref();
}

void StringChunk::release() noexcept
{
    // deref() returns false once no holder is left.
    if (d_ && !d_->deref())
        QTypedArrayData<char16_t>::deallocate(d_);
    d_ = nullptr;
}
