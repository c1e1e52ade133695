#pragma once
// The navigation view: the left-hand pane of the main window, a form (template 290) with a
// tree of the parameter pages and their groups (1095), the actuator-tag field (1462, at most
// 20 characters) and its label (1544). Picking an entry brings its page to the front and
// marks the group; the tree follows the tab changes of the parameter view; the tag field
// edits the tag of the parameter set directly.

#include <QString>

#include "platform/Dialog.h"

class CTreeCtrlCh;
class QTreeWidgetItem;
class ViewFrame;

class CInfoView : public plat::CDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 290;
    enum : int { IDC_TREE = 1095, IDC_TAG = 1462, IDC_TAG_LABEL = 1544 };

    explicit CInfoView(QWidget* parent = nullptr);
    ~CInfoView() override;

    void SetMainFrame(ViewFrame* frame) { m_pMainFrame = frame; }

    void OnInitialUpdate();
    void BuildTree();
    QTreeWidgetItem* InsertTreeItem(int tab, unsigned id, unsigned textId, QTreeWidgetItem* parent);
    void RefreshTree();
    // Selects the entry (tab << 16) | id from code: no page switch follows.
    void SelectTreeItem(int tab, unsigned id);
    // Non-zero: the set's tag into the field; zero: the field into the set.
    void TransferTag(int bLoad);
    // Moves the tree's right edge 10 pixels left of `x`, unless it would become 200 pixels
    // wide or narrower.
    void FitTreeWidth(int x);

    void OnKillFocusTag();
    void OnSelChangedTree();
    void OnFileSave();
    void OnFileSaveAs();

    CTreeCtrlCh* GetTree() const { return m_pTree; }
    int GetHighestTab() const { return m_nMaxTab; }
    bool IsInitialized() const { return m_bInitialized; }
    // The value (tab << 16) | id of an entry.
    static unsigned ItemValue(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindItem(unsigned value) const;

protected:
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectItemSilently(QTreeWidgetItem* item);

    ViewFrame* m_pMainFrame = nullptr;
    int m_nMaxTab = 0;
    bool m_bInitialized = false;
    bool m_bSelectingFromCode = false;
    CTreeCtrlCh* m_pTree = nullptr;
    QString m_strTag;
};
