#pragma once
// Typed data exchange for the parameter pages: one helper per kind of control, each built so
// that loading and then storing without an edit gives back the member bit for bit, and no
// store ever wraps, truncates or stores a list position.
//
// - DDX_CodeList: a combo box whose items carry their codes (AddCodeItem). Loading selects
//   the item with the member's code (none when no item has it); storing takes the selected
//   item's code. No selection, or an item without a code, keeps the member.
// - DDX_Scaled: a number shown as member / divisor with a fixed number of decimals. Storing
//   rounds to the nearest unit (lround); a displayed text the user did not change keeps the
//   member exactly (so a value off the display step survives). The result is clamped into the
//   member's type, and with a range into the range.
// - DDX_Clamped: an integer, clamped into [min, max] and the member's type; never wraps.
// - DDX_FixedText / DDX_PackedText: a text of fixed width (16-bit characters with a
//   terminator, or Latin-1 packed four to a 32-bit word, low byte first). An unchanged text
//   keeps every character of the field, also those after its end marker.
// - DDX_FlagBit: one bit of a flag word on a check box (indeterminate keeps it) or on a code
//   list with the codes 0 and 1 (no selection keeps it).
//
// Range messages: the overloads with a control name refuse a value outside [min, max] with
// the message of CheckIntRange/CheckDoubleRange (61447), store it clamped into the range, show
// the clamped value in the control at once (a store leaves no typed value standing that was not
// taken), and fail the exchange there. Without a name the value is clamped silently, as an
// up-down control's kill-focus handler does. A text that is no number is refused with the usual
// prompt, keeps the member and shows it again; the exchange goes on. "Unchanged" means: the control still shows the
// text the last load put in.
//
// Usage in a page:
//     void CPageX::DoDataExchange(plat::DataExchange& dx) {
//         plat::DDX_CodeList(dx, IDC_MODE, g_ParameterSet.byControlMode);
//         plat::DDX_Scaled(dx, IDC_LIMIT, "IDC_PAGE_X_LIMIT", m_wLimit, 10.0, 1, 0.0, 3.6);
//         plat::DDX_Clamped(dx, IDC_COUNT, m_byCount, 0, 250);
//         plat::DDX_FlagBit(dx, IDC_PORT1, g_ParameterSet.wProfinetFlags, 10);
//     }

#include <QComboBox>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "platform/DataExchange.h"

namespace plat {

// Item data role of an item's code.
constexpr int kItemCodeRole = Qt::UserRole + 1;

// Appends an item carrying `code`; returns its index.
int AddCodeItem(QComboBox* combo, const QString& text, qlonglong code);
// Gives an existing item its code.
void SetItemCode(QComboBox* combo, int index, qlonglong code);
// The first item with `code`, -1 when none has it.
int FindItemCode(const QComboBox* combo, qlonglong code);
// The code of item `index`; empty for an item without one or an index outside the list.
std::optional<qlonglong> ItemCode(const QComboBox* combo, int index);
// The code of the selected item; empty without a selection, for an item without a code, or
// for a control that is no combo box.
std::optional<qlonglong> SelectedItemCode(const QWidget* control);
// Sets or clears one bit of a flag word.
template <class T>
void SetFlagBit(T& word, unsigned bit, bool on) {
    static_assert(std::is_integral_v<T>);
    const T mask = T(T(1) << bit);
    word = on ? T(word | mask) : T(word & T(~mask));
}
// Selects the item with `code` (none when no item has it), without a notification.
void SelectItemCode(QComboBox* combo, qlonglong code);

namespace detail {

struct Bounds {
    qlonglong lo, hi;
};
template <class T>
constexpr Bounds TypeBounds() {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "32-bit or narrower integer members");
    return {qlonglong(std::numeric_limits<T>::min()), qlonglong(std::numeric_limits<T>::max())};
}

// What a store decided: write `value` (when `store`), then note the refusal (when `refused`).
struct Outcome {
    bool store = false;
    qlonglong value = 0;
    bool refused = false;
};

std::optional<qlonglong> CodeListExchange(DataExchange& dx, int id, qlonglong member, Bounds type);
Outcome ScaledExchange(DataExchange& dx, int id, const char* name, qlonglong member, double divisor, int decimals,
                       const double* range, Bounds type);
// `promptId` (without a name): one of the exchange's own prompts reports the refusal instead.
Outcome ClampedExchange(DataExchange& dx, int id, const char* name, qlonglong member, qlonglong minVal,
                        qlonglong maxVal, Bounds type, unsigned promptId = 0);
std::optional<int> FlagBitExchange(DataExchange& dx, int id, bool set);

template <class T>
void Apply(DataExchange& dx, T& member, const Outcome& o) {
    if (o.store) member = static_cast<T>(o.value);
    if (o.refused) dx.Refuse();
}

}  // namespace detail

template <class T>
void DDX_CodeList(DataExchange& dx, int id, T& member) {
    if (auto v = detail::CodeListExchange(dx, id, qlonglong(member), detail::TypeBounds<T>()))
        member = static_cast<T>(*v);
}

template <class T>
void DDX_Scaled(DataExchange& dx, int id, T& member, double divisor, int decimals) {
    detail::Apply(dx, member,
                  detail::ScaledExchange(dx, id, nullptr, qlonglong(member), divisor, decimals, nullptr,
                                         detail::TypeBounds<T>()));
}
// With a range in displayed units, checked and reported under `name`.
template <class T>
void DDX_Scaled(DataExchange& dx, int id, const char* name, T& member, double divisor, int decimals, double minShown,
                double maxShown) {
    const double range[2] = {minShown, maxShown};
    detail::Apply(
        dx, member,
        detail::ScaledExchange(dx, id, name, qlonglong(member), divisor, decimals, range, detail::TypeBounds<T>()));
}

template <class T>
void DDX_Clamped(DataExchange& dx, int id, T& member, qlonglong minVal, qlonglong maxVal) {
    detail::Apply(dx, member,
                  detail::ClampedExchange(dx, id, nullptr, qlonglong(member), minVal, maxVal, detail::TypeBounds<T>()));
}
template <class T>
void DDX_Clamped(DataExchange& dx, int id, const char* name, T& member, qlonglong minVal, qlonglong maxVal) {
    detail::Apply(dx, member,
                  detail::ClampedExchange(dx, id, name, qlonglong(member), minVal, maxVal, detail::TypeBounds<T>()));
}

// A byte typed as a whole number, for a field without a name of its own: outside 0..255 it is
// refused with the exchange's own prompt (IDP_PARSE_BYTE) and kept inside the range as above.
void DDX_Byte(DataExchange& dx, int id, uint8_t& member);

// `capacity` characters including the terminator position (a char16_t[21] field holds 20).
void DDX_FixedText(DataExchange& dx, int id, char16_t* field, size_t capacity);
// `count` words of four Latin-1 characters; the text ends at the first zero byte.
void DDX_PackedText(DataExchange& dx, int id, uint32_t* words, size_t count);
// The text of packed words, and packing a text back (characters beyond Latin-1 become '?',
// the rest of the words zero).
QString UnpackLatin1(const uint32_t* words, size_t count);
void PackLatin1(uint32_t* words, size_t count, const QString& text);

template <class T>
void DDX_FlagBit(DataExchange& dx, int id, T& word, unsigned bit) {
    static_assert(std::is_integral_v<T>);
    if (auto v = detail::FlagBitExchange(dx, id, ((word >> bit) & 1) != 0)) SetFlagBit(word, bit, *v != 0);
}

}  // namespace plat
