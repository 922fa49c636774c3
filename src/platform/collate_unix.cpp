#include "platform/platform.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace platform {

namespace {

// ICU collator for the user's locale; one per thread, since collators are
// not shared safely. The C locale gets the root collation rather than plain
// code-point order, so "abc" sorts before "Zeta" there too.
icu::Collator* userCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QLocale locale = QLocale::system();
        const QByteArray name = locale.language() == QLocale::C ? QByteArray("und") : locale.bcp47Name().toLatin1();
        std::unique_ptr<icu::Collator> c(
            icu::Collator::createInstance(icu::Locale::forLanguageTag(name.constData(), status), status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        return c;
    }();
    return collator.get();
}

}  // namespace

int compareText(const QString& a, const QString& b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        userCollator()->compare(reinterpret_cast<const char16_t*>(a.utf16()), int32_t(a.size()),
                                reinterpret_cast<const char16_t*>(b.utf16()), int32_t(b.size()), status);
    return int(order);
}

QByteArray collationKey(const QString& text)
{
    icu::Collator* collator = userCollator();
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    QByteArray key(qMax<qsizetype>(32, text.size() * 4), Qt::Uninitialized);
    int32_t length = collator->getSortKey(chars, int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                          int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = collator->getSortKey(chars, int32_t(text.size()), reinterpret_cast<uint8_t*>(key.data()),
                                      int32_t(key.size()));
    }
    key.resize(qMax(0, length - 1));  // without the terminating zero
    return key;
}

}  // namespace platform
