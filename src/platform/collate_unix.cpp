#include "platform/platform.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/tblcoll.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

// Word sort: hyphens and apostrophes (with their typographic twins U+2010,
// U+2011 and U+2019) weigh less than any other character. Placed after the
// last secondary ignorable they have no primary or secondary weight, only a
// tertiary one: "co-op" sorts beside "coop" and "-abc" beside "abc", yet the
// texts still differ. All other punctuation keeps its weight. ICU's rule
// parser reads no \u escapes, so the characters stand quoted as they are;
// '' is the apostrophe.
constexpr char16_t kWordSortRules[] =
    u"&[last secondary ignorable]<<<'-'<<<''<<<'\u2010'<<<'\u2011'<<<'\u2019'";

std::unique_ptr<icu::Collator> localeCollator()
{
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
}

// The locale's own rules followed by the word-sort rules, with the locale's
// attributes (strength, case order, reordering and the like) carried over,
// since some come from the locale rather than from its rules. The locale's
// collator itself when it is not rule-based or the rules do not build.
std::unique_ptr<icu::Collator> withWordSort(std::unique_ptr<icu::Collator> base)
{
    const auto* ruleBased = dynamic_cast<const icu::RuleBasedCollator*>(base.get());
    if (!ruleBased)
        return base;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString rules = ruleBased->getRules() + icu::UnicodeString(kWordSortRules);
    auto tailored = std::make_unique<icu::RuleBasedCollator>(rules, status);
    for (const UColAttribute attribute : {UCOL_FRENCH_COLLATION, UCOL_ALTERNATE_HANDLING, UCOL_CASE_FIRST,
                                          UCOL_CASE_LEVEL, UCOL_NORMALIZATION_MODE, UCOL_STRENGTH,
                                          UCOL_NUMERIC_COLLATION})
        tailored->setAttribute(attribute, base->getAttribute(attribute, status), status);
    tailored->setMaxVariable(base->getMaxVariable(), status);
    UErrorCode probe = U_ZERO_ERROR;
    const int32_t reorderCount = base->getReorderCodes(nullptr, 0, probe);
    if (reorderCount > 0) {
        std::vector<int32_t> codes(static_cast<size_t>(reorderCount));
        base->getReorderCodes(codes.data(), reorderCount, status);
        tailored->setReorderCodes(codes.data(), reorderCount, status);
    }
    if (U_FAILURE(status))
        return base;
    return tailored;
}

// ICU collator for the user's locale, tailored for word sort; one per
// thread, since collators are not shared safely. The C locale gets the root
// collation rather than plain code-point order, so "abc" sorts before "Zeta"
// there too. compareText and collationKey both use it, so a sort by keys and
// a sort by comparison agree.
icu::Collator* userCollator()
{
    thread_local const std::unique_ptr<icu::Collator> collator = withWordSort(localeCollator());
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
