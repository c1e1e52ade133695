#include "pages/ActuatorTag.h"

#include <algorithm>
#include <iterator>

#include "model/ParameterSet.h"

QString FixedText(const char16_t* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n] != u'\0') ++n;
    return QString::fromUtf16(field, qsizetype(n));
}

void StoreFixedText(char16_t* field, size_t capacity, const QString& text) {
    if (capacity == 0) return;
    const size_t n = std::min(size_t(text.size()), capacity - 1);
    const char16_t* src = reinterpret_cast<const char16_t*>(text.utf16());
    std::copy(src, src + n, field);
    std::fill(field + n, field + capacity, u'\0');
}

QString TrimRightBlanks(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    return text.left(n);
}

QString ActuatorTagText() {
    return TrimRightBlanks(FixedText(g_ParameterSet.szActuatorTag, kActuatorTagLength));
}

void StoreActuatorTag(const QString& text) {
    // The tag as it is shown keeps the field as it is: a set from elsewhere (unpadded, or
    // with bytes after its end marker) must not look changed after a mere store.
    if (TrimRightBlanks(text.left(kActuatorTagLength)) == ActuatorTagText()) return;
    const QString tag = text.left(kActuatorTagLength).leftJustified(kActuatorTagLength, u' ');
    StoreFixedText(g_ParameterSet.szActuatorTag, std::size(g_ParameterSet.szActuatorTag), tag);
}
