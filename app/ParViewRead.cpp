// CParView: reading the actuator, the new data set, and the commands passed to the frame.

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <memory>

#include "app/AppConstants.h"
#include "app/ParView.h"
#include "app/ViewFrame.h"
#include "jobs/JobGlobals.h"
#include "jobs/ReadAllJob.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SteFileName.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned kJobReadTorqueCurve = 15;

enum NewDataSetChoice { kNewFromOrderNumber = 0, kOrderNumberOnly = 1, kReadActuator = 2 };

}  // namespace

QString CParView::ReadTargetPath(const QString& documentPath, const QString& settingPath, const QString& proposedName,
                                 bool* addToRecentFiles) {
    QString path;
    bool recent = false;
    if (!documentPath.isEmpty()) {
        const QString folder = plat::FolderOf(documentPath);
        path = folder.isEmpty() ? proposedName : plat::JoinPath(folder, proposedName);
        recent = QFileInfo::exists(plat::LocalPath(path));
    } else {
        // An empty setting names no folder at all (not the root of the file system).
        const QString folder = settingPath;
        const bool exists =
            !folder.isEmpty() && !plat::HasDriveLetter(folder) && QFileInfo(plat::LocalPath(folder)).isDir();
        path = exists ? plat::JoinPath(folder, proposedName) : proposedName;
    }
    if (addToRecentFiles) *addToRecentFiles = recent;
    return path;
}

void CParView::ResetForRead() {
    g_bReadFromActuator = 0;
    if (m_pDocument) m_pDocument->InitParameterGlobals();
}

ReadSnapshot CParView::TakeUsersSet() {
    // What the pages show is the user's set, an input typed and left but not yet stored
    // included: the one store (which commits typed input) comes first, then the set is taken,
    // before anything resets or replaces it.
    OnUpdate(nullptr, 0);
    return ReadSnapshot::Take();
}

void CParView::OnReadParameters() {
    ReadActuator(true);
}

void CParView::ReadActuator(bool storePages) {
    // A read refused because a job runs must not touch the set that job is working on, nor
    // move the document's path: nothing happens at all.
    if (CJobDispatcher::IsBusy()) return;
    g_nJobStartTick = plat::GetTickCount();

    const QString proposed = m_proposeFileName ? m_proposeFileName() : ProposeSteFileName();
    const QString documentPath = m_pDocument ? m_pDocument->GetPathName() : QString();
    bool addToRecent = false;
    const QString path = ReadTargetPath(documentPath, CRegistryAcc::GetPath(), proposed, &addToRecent);

    // The new path and title belong to a set read completely. A read that fails or is
    // cancelled leaves the document as it was: its set under its path, so that Save never
    // writes one actuator's name over another set.
    const QPointer<CParView> self(this);
    HandSetToRead(storePages, [self, path, addToRecent] {
        // The document keeps the path; the frame also enters it in the recent-file list.
        if (self->m_pDocument) self->m_pDocument->SetPathName(path);
        if (self->m_pFrame) {
            self->m_pFrame->SetDocumentPath(path, addToRecent);
            self->m_pFrame->SetTitleText(plat::LoadResString(kIdsMainTitle));
        }
    });
    ResetForRead();
    if (!m_dispatcher.StartJob(kJobReadAll, int(g_nPollPeriod) + 5)) ForgetSetHandedToRead();
}

void CParView::HandSetToRead(bool storePages, std::function<void()> onCompleteRead) {
    // From here on the job owns the set: the user's set, as the pages show it and before
    // anything resets it, is what the close's save writes while the job runs and what a read
    // that does not complete gives back, with the values kept beside it.
    struct Before {
        ReadSnapshot state;
        int readFromActuator;
    };
    ReadSnapshot users = storePages ? TakeUsersSet() : ReadSnapshot::Take();
    const auto before = std::make_shared<Before>(Before{std::move(users), g_bReadFromActuator});
    const QPointer<CParView> self(this);
    ReadAllJob().SetEndHook([self, before, onCompleteRead = std::move(onCompleteRead)](const JobOutcome&) {
        if (!self) return;
        if (g_bReadFromActuator) {
            if (onCompleteRead) onCompleteRead();
            return;
        }
        before->state.Restore();
        g_bReadFromActuator = before->readFromActuator;
        if (self->m_pDocument) self->m_pDocument->UpdateAllViews(DocumentObserver::kHintKeepTyped);
    });
    ReadAllJob().SetStateBeforeCommand(before->state);
}

void CParView::ForgetSetHandedToRead() {
    ReadAllJob().SetEndHook({});
    ReadAllJob().SetStateBeforeCommand(std::nullopt);
}

void CParView::StartReadAndSave() {
    // Started by a timer rather than StartJob, but the same rule holds: never beside a job.
    if (CJobDispatcher::IsBusy()) return;
    m_dispatcher.m_byReadAndSave = 1;
    // The delivery copies are the actuator's alone; the document keeps its path and title.
    HandSetToRead(true, {});
    ResetForRead();
    // As StartJob would: a cancel left over from an earlier job must not stop this read, and
    // the link counts as busy from now on, so nothing starts beside the read before its first
    // tick takes the busy flag over.
    g_bAbortRequested = 0;
    g_bComBusy = 1;
    SetTimer(kJobReadAll, uint32_t(g_nPollPeriod) + 5);
}

void CParView::OnFileNew() {
    // A new set, for any choice, would replace the set a running job fills or sends.
    if (CJobDispatcher::IsBusy()) return;
    int choice = kNewFromOrderNumber;
    // The dialog puts the chosen order number into the set. For a new set that number belongs
    // to the new set only: the current set is offered for saving with its own number, and
    // keeps it when the user cancels.
    std::array<char16_t, std::size(ParameterSet{}.szOrderNumber)> previous{};
    std::copy(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), previous.begin());
    if (!m_newDataSetPrompt || m_newDataSetPrompt(choice) != plat::IDOK) return;
    std::array<char16_t, std::size(ParameterSet{}.szOrderNumber)> chosen{};
    std::copy(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), chosen.begin());
    if (choice != kOrderNumberOnly)
        std::copy(previous.begin(), previous.end(), std::begin(g_ParameterSet.szOrderNumber));
    OnUpdate(nullptr, 0);
    // A new set (or a read) replaces this one: changes in no file yet are offered for saving.
    if (choice != kOrderNumberOnly && m_saveModified && !m_saveModified()) {
        OnUpdate(nullptr, 1);
        return;
    }
    if (choice != kOrderNumberOnly) std::copy(chosen.begin(), chosen.end(), std::begin(g_ParameterSet.szOrderNumber));
    if (choice != kOrderNumberOnly && m_pDocument) {
        m_pDocument->OnNewDocument();
        // The new set is no file's: the window names no file either, as at the start, and the
        // set has one name wherever it is named ("Unbenannt" in the close's question).
        if (m_pFrame) {
            m_pFrame->SetDocumentPath(QString(), false);
            m_pFrame->SetTitleText(plat::LoadResString(kIdsMainTitle));
        }
    }
    if (choice == kReadActuator) {
        // The new set is the user's now, and the pages show it: what was typed into the set just
        // offered for saving belongs to that set, and a read that does not complete must not put
        // it back over the new one. The set goes to the read as the reset made it: the pages
        // were only loaded from it, so there is nothing of theirs to store.
        OnUpdate(nullptr, 1);
        ReadActuator(false);
        return;
    }
    if (m_pDocument) {
        m_pDocument->DecodeOrderNumber();
        if (choice == kNewFromOrderNumber) m_pDocument->InitParameterGlobals();
    }
    OnUpdate(nullptr, 1);
}

void CParView::OnFileSave() {
    if (m_pFrame) m_pFrame->SaveDocument();
}

void CParView::OnFileSaveAs() {
    if (m_pFrame) m_pFrame->SaveDocumentAs();
}

void CParView::OnReadTorqueCurve() {
    m_dispatcher.StartJob(kJobReadTorqueCurve, 0);
}
