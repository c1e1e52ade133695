#pragma once
// A drop-down list whose items are string-table entries. The string id is an item's identity:
// pages map stored codes to string ids when loading and back when storing, so no page ever
// compares item texts. Each item may also carry a key and a value, kept in arrays of their own
// that the page fills alongside.
//
// The closed box shows its selection in dark blue; a disabled box keeps that colour on an
// unfilled background instead of greying it out, so values stay readable on read-only pages.

#include <QColor>
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <vector>

class COwnComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit COwnComboBox(QWidget* parent = nullptr);
    ~COwnComboBox() override;

    // Appends the string's text as a new item; returns its index.
    int AddResString(unsigned stringId);
    // The key of the item added last (also its code for plat::DDX_CodeList).
    void AddItemKey(unsigned key);
    void AddItemValue(unsigned value);
    // Empties the list and all item arrays.
    void ResetItems();

    // First item after `startIndex` (-1: from the first item) with this string id; -1 if none.
    int FindStringId(int startIndex, unsigned stringId) const;
    // First item with this key; -1 if none.
    int FindItemKey(unsigned key) const;
    // 0 for an index the respective array does not hold.
    unsigned GetItemStringId(int index) const;
    unsigned GetItemKey(int index) const;
    unsigned GetItemValue(int index) const;

    // Selection by index without a change notification; -1 clears it. Returns the new
    // selection, or -1 for an index outside the list.
    int SetCurSel(int index);
    int GetCurSel() const { return currentIndex(); }
    int GetCount() const { return count(); }

    // Height of the closed box and of the list rows, as measured on a standard combo box of
    // the same font (GetStandardHeights). Values <= 0 keep the style's own height.
    void SetItemHeights(int fieldHeight, int itemHeight);
    int FieldHeight() const { return m_nFieldHeight; }
    int ItemHeight() const { return m_nItemHeight; }
    // The heights of a plain combo box: its closed height and the height of one list row.
    static void GetStandardHeights(const QComboBox& standard, int& fieldHeight, int& itemHeight);

    QColor HighlightTextColor() const { return m_crHighlightText; }
    // The colour of the closed box's selection (pages colour an invalid entry red).
    void SetHighlightTextColor(const QColor& color) {
        m_crHighlightText = color;
        update();
    }

    // Makes the class creatable from dialog templates.
    static void Register();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<unsigned> m_aStringIds;
    QStringList m_aTexts;
    std::vector<unsigned> m_aKeys;
    std::vector<unsigned> m_aValues;
    QColor m_crHighlightText{10, 10, 100};
    int m_nFieldHeight = 0;
    int m_nItemHeight = 0;
};
