/*
 * Keeps arrays of per-item data beside the combo's model: AddResString appends a string id and
 * text with each item, while the page appends keys and values separately, and every getter answers
 * 0 for an index its array lacks. Changes the code makes to the list or selection run under signal
 * blockers, so pages see no change notifications. The delegate and SetItemHeights fix the heights
 * of the closed box and the rows. paintEvent lets the style draw the box and then draws the
 * selected text itself.
 */
#include "controls/OwnComboBox.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "platform/DataExchangeTyped.h"
#include "platform/DialogTemplate.h"
#include "platform/Strings.h"

namespace {

// List rows of a fixed height, when the page set one; otherwise the style's.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const COwnComboBox* box, QObject* parent) : QStyledItemDelegate(parent), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 or less leaves the style's own row height.
        if (m_box->ItemHeight() > 0) size.setHeight(m_box->ItemHeight());
        return size;
    }

private:
    const COwnComboBox* m_box;
};

bool InRange(int index, size_t size) {
    // The sign test comes first, so -1 is rejected before the cast could turn it into a huge
    // size_t.
    return index >= 0 && static_cast<size_t>(index) < size;
}

}  // namespace

COwnComboBox::COwnComboBox(QWidget* parent) : QComboBox(parent) {
    // The box owns the delegate, so the pointer back to the box stays valid as long as the
    // delegate exists.
    setItemDelegate(new FixedHeightDelegate(this, this));
}

COwnComboBox::~COwnComboBox() = default;

int COwnComboBox::AddResString(unsigned stringId) {
    const QString text = plat::LoadResString(stringId);
    m_aStringIds.push_back(stringId);
    m_aTexts.append(text);
    // A new item must not select itself: the page selects after filling the list.
    const QSignalBlocker block(this);
    const int previous = currentIndex();
    addItem(text, stringId);
    // Adding to an empty QComboBox makes item 0 current; previous is -1 then, so the selection is
    // cleared again.
    if (currentIndex() != previous) setCurrentIndex(previous);
    return count() - 1;
}

void COwnComboBox::AddItemKey(unsigned key) {
    m_aKeys.push_back(key);
    // The key is the item's code for the typed data exchange as well.
    const int index = int(m_aKeys.size()) - 1;
    // The key goes to the item whose index equals its place in the key array; after three strings
    // and one key, that is item 0.
    if (index < count()) plat::SetItemCode(this, index, key);
}

void COwnComboBox::AddItemValue(unsigned value) {
    m_aValues.push_back(value);
}

int COwnComboBox::AddKeyedString(unsigned stringId, unsigned key) {
    const int index = AddResString(stringId);
    AddItemKey(key);
    return index;
}

void COwnComboBox::ResetItems() {
    m_aStringIds.clear();
    m_aTexts.clear();
    m_aKeys.clear();
    m_aValues.clear();
    const QSignalBlocker block(this);
    // Clearing under the blocker sends no currentIndexChanged for the lost selection.
    clear();
}

int COwnComboBox::FindStringId(int startIndex, unsigned stringId) const {
    // The search starts after startIndex, clamped at 0: -1 starts at 0, 2 at 3.
    for (int i = std::max(startIndex + 1, 0); InRange(i, m_aStringIds.size()); ++i) {
        if (m_aStringIds[i] == stringId) return i;
    }
    return -1;
}

int COwnComboBox::FindItemKey(unsigned key) const {
    for (size_t i = 0; i < m_aKeys.size(); ++i) {
        if (m_aKeys[i] == key) return static_cast<int>(i);
    }
    return -1;
}

unsigned COwnComboBox::GetItemStringId(int index) const {
    return InRange(index, m_aStringIds.size()) ? m_aStringIds[index] : 0;
}

unsigned COwnComboBox::GetItemKey(int index) const {
    return InRange(index, m_aKeys.size()) ? m_aKeys[index] : 0;
}

unsigned COwnComboBox::GetItemValue(int index) const {
    // Values belong to keyed items: an item without a key has no value either, and an index
    // beyond the value array is no value.
    if (!InRange(index, m_aKeys.size()) || !InRange(index, m_aValues.size())) return 0;
    return m_aValues[index];
}

int COwnComboBox::SetCurSel(int index) {
    // With 3 items, indexes 3 and -2 both become -1 and clear the selection.
    if (index < -1 || index >= count()) index = -1;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    // The repaint is needed because paintEvent draws the selected text itself.
    update();
    return currentIndex();
}

void COwnComboBox::SetItemHeights(int fieldHeight, int itemHeight) {
    // Heights travel as 16-bit values; anything larger would be a measuring error.
    m_nFieldHeight = static_cast<int16_t>(fieldHeight & 0xFFFF);
    // The low 16 bits are read as signed: 70000 becomes 4464, and 0x8000 turns negative, which
    // keeps the style's height.
    m_nItemHeight = static_cast<int16_t>(itemHeight & 0xFFFF);
    if (m_nFieldHeight > 0) {
        setMinimumHeight(m_nFieldHeight);
        setMaximumHeight(m_nFieldHeight);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // Relayout makes the view ask the delegate again, so the new row height applies to rows
    // already shown.
    view()->doItemsLayout();
}

void COwnComboBox::GetStandardHeights(const QComboBox& standard, int& fieldHeight, int& itemHeight) {
    fieldHeight = standard.sizeHint().height();
    QStyleOptionViewItem option;
    option.initFrom(standard.view());
    option.font = standard.font();
    // A sample with a tall capital and a descender gives the full height of one line in the box's
    // font.
    option.text = QStringLiteral("Xg");
    option.features = QStyleOptionViewItem::HasDisplay;
    QStyledItemDelegate delegate;
    // A plain delegate is used, so the result is the style's row height and not one this class has
    // fixed.
    itemHeight = delegate.sizeHint(option, QModelIndex()).height();
}

void COwnComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const int selection = currentIndex();
    // Without a selection only the style's box is drawn, with no text.
    if (selection < 0) return;
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The highlight shows only while the box is focused, enabled and closed; an open list shows
    // its own selection.
    if (hasFocus() && isEnabled() && !view()->isVisible()) {
        // The focused box shows its selection like a selected list entry.
        painter.fillRect(field, palette().brush(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(m_crHighlightText);
    }
    // The text is inset 2 pixels on each side and cut to one line.
    painter.drawText(field.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     itemText(selection));
}

void COwnComboBox::Register() {
    // Templates that name "COwnComboBox" get an instance from this factory.
    plat::RegisterControlClass(QStringLiteral("COwnComboBox"),
                               [](QWidget* parent) -> QWidget* { return new COwnComboBox(parent); });
}
