#pragma once
// What the parameter view and the navigation view need of the main frame. The main frame
// implements it; tests use a small host of their own. Each view works without one (then
// these calls are simply not made).

#include <QString>

class CParView;

class ViewFrame {
public:
    virtual ~ViewFrame() = default;

    // The parameter view (the navigation view reaches it through the frame); null before.
    virtual CParView* GetParView() = 0;
    // After every update of the parameter view: the navigation view's tag field follows.
    virtual void UpdateInfoView(int hint) = 0;
    // The user changed the tab: the navigation tree selects the page's entry.
    virtual void SetCurrentPage(int page, unsigned itemId) = 0;
    // The user picked an entry in the navigation tree: the parameter view shows the page
    // and marks the control.
    virtual void SelectPageFromNavigation(int page, unsigned controlId) = 0;
    // Save and Save As of both views.
    virtual void SaveDocument() = 0;
    virtual void SaveDocumentAs() = 0;
    // The read command proposes the path a later Save uses; `addToRecentFiles` when that
    // file exists already.
    virtual void SetDocumentPath(const QString& path, bool addToRecentFiles) = 0;
    // The main window's title.
    virtual void SetTitleText(const QString& title) = 0;
};
