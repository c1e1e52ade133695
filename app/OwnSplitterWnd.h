#pragma once
// The main window's splitter: one row of two columns (navigation, parameters). A column can
// be hidden and shown again with its width kept; the column widths are written to the
// setting "WindowSplitSize" when the splitter goes away.

#include <QSplitter>
#include <functional>

class COwnSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 10;

    explicit COwnSplitterWnd(QWidget* parent = nullptr);
    ~COwnSplitterWnd() override;

    // Reads "WindowSplitSize" ("%4d %4d": width of column 0 and 1) into the remembered widths;
    // text that does not hold two numbers keeps the previous ones.
    void ReadSizes();
    // Writes the remembered widths, taken from the columns first unless one is hidden
    // (a width of -1 becomes 100).
    void SaveSizes();
    // Applies the remembered widths to the two columns.
    void ApplySizes();

    // Copies the current widths into the remembered ones unless a column is hidden.
    void RememberSizes();
    // Hides a shown column or shows the hidden one again.
    void ToggleColumn(int column);
    int HiddenColumn() const { return m_nHiddenCol; }

    int RememberedWidth(int column) const { return column == 0 ? m_nCurWidth0 : m_nCurWidth1; }
    void SetRememberedWidths(int width0, int width1) {
        m_nCurWidth0 = width0;
        m_nCurWidth1 = width1;
    }

    // Told where the bar is being dragged (x in the splitter's coordinates).
    void SetTrackerCallback(std::function<void(int)> callback) { m_onTrack = std::move(callback); }

    // "%4d %4d" of two widths; parsing takes at most four digits per number.
    static QString FormatSizes(int width0, int width1);
    static bool ParseSizes(const QString& text, int& width0, int& width1);

private:
    int m_nCurWidth0 = 100;
    int m_nCurWidth1 = 100;
    int m_nHiddenCol = -1;
    bool m_bSaved = false;
    std::function<void(int)> m_onTrack;
};
