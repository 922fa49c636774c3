#include "platform/platform.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace platform {

namespace {

// ICU collator for the user's locale, the same one that compareText uses
// through QCollator; one per thread, since collators are not shared safely.
icu::Collator* userCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = QLocale::system().bcp47Name().toLatin1();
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
