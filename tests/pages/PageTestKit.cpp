/*
 * Test helpers for parameter pages that work on the three global records: the parameter set, the
 * variant flags and the data set date. A snapshot copies their raw bytes, and a byte-wise
 * comparison turns each differing byte into a member name using the field table and the two extra
 * member lists below. The round-trip checks apply a fixture, take a snapshot, load the page with
 * UpdatePage(1), store it with UpdatePage(0), and report every changed member that the caller did
 * not allow. The remaining helpers check which controls are shown or enabled per rule case, check
 * dialog templates for controls of the expected kind, create a page on a host widget, and click or
 * query controls by id.
 */
#include "PageTestKit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

#include "controls/OwnControls.h"
#include "jobs/LiveJobs.h"
#include "jobs/ServiceJobs.h"
#include "link/CommState.h"
#include "model/FactoryValues.h"
#include "model/ProductTable.h"
#include "model/SteLayout.h"
#include "pages/ActuatorTag.h"
#include "platform/DataExchangeTyped.h"
#include "platform/DialogTemplate.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace pagekit {
namespace {

// Members outside the field table, for naming them in a difference.
struct ExtraMember {
    // Byte range of one member inside its record, with the name used to report it.
    size_t offset, size;
    const char* name;
};
// Builds one entry from a member name: offsetof and sizeof give its byte range, and the stringized
// token gives its name.
#define KIT_MEMBER(m) \
    { offsetof(ParameterSet, m), sizeof(ParameterSet::m), #m }
// Searched only for the Set owner, and only after no field table entry covers the byte.
const ExtraMember kExtraMembers[] = {
    KIT_MEMBER(wParam45),
    KIT_MEMBER(byParam931),
    KIT_MEMBER(wParam98New),
    KIT_MEMBER(bFactoryValuesKnown),
    KIT_MEMBER(wSetupDone),
    KIT_MEMBER(bSetupDoneKnown),
    KIT_MEMBER(bNewGeneration),
    KIT_MEMBER(bKeepOutputSetting),
    KIT_MEMBER(bServiceTextsLoaded),
    KIT_MEMBER(bPzdAssignmentValid),
    KIT_MEMBER(bFileWas341Bytes),
    KIT_MEMBER(bOfs611Unset),
    KIT_MEMBER(ChecksumDifference),
    KIT_MEMBER(bySpeedStepOffset),
    KIT_MEMBER(byAddGearboxTypeIndex),
    KIT_MEMBER(bySpeedValueMode),
    KIT_MEMBER(wStatusBitsA),
    KIT_MEMBER(wStatusBitsB),
    KIT_MEMBER(wStatusWordExt),
    KIT_MEMBER(wEquipmentWord),
    KIT_MEMBER(byProfinetPresent),
    KIT_MEMBER(byProfinetS2),
    KIT_MEMBER(byProfinetStatusBit12),
    KIT_MEMBER(byRedundancyFlags),
    KIT_MEMBER(wRedundancyState1),
    KIT_MEMBER(wRedundancyState2),
    KIT_MEMBER(wOutputHoldTime),
    KIT_MEMBER(dwTsStatus1),
    KIT_MEMBER(dwTsStatus2),
    KIT_MEMBER(byHartAddress),
    KIT_MEMBER(wHartMonitorTime),
    KIT_MEMBER(wCommandWord),
    KIT_MEMBER(byBinaryInputs),
    KIT_MEMBER(byLocalRemote),
    KIT_MEMBER(fProcessActual),
    KIT_MEMBER(wTorqueSwitches),
    KIT_MEMBER(bTorqueSwitchClose),
    KIT_MEMBER(bTorqueSwitchOpen),
    KIT_MEMBER(wPropTimeDetClose),
    KIT_MEMBER(wPropTimeDetOpen),
    KIT_MEMBER(byLoginFailures),
    KIT_MEMBER(byStandbyDisplay),
    KIT_MEMBER(byRemoteUnit),
    KIT_MEMBER(byRemoteUnitMode),
    KIT_MEMBER(byRemoteUnitBaud),
    KIT_MEMBER(wStandbyTime),
    KIT_MEMBER(byModeInput),
};
#undef KIT_MEMBER

// Every member of the variant flags (most are not stored).
#define KIT_FLAG(m) \
    { offsetof(VariantFlags, m), sizeof(VariantFlags::m), #m }
// Searched only for the Variant owner, after the field table.
const ExtraMember kVariantMembers[] = {
    KIT_FLAG(bAdvancedVariant),
    KIT_FLAG(bControlSubtype),
    KIT_FLAG(bPositioner),
    KIT_FLAG(bProcessController),
    KIT_FLAG(bTravelDependentSpeed),
    KIT_FLAG(bTravelDependentTimes),
    KIT_FLAG(bExternalSpeedSetpoint),
    KIT_FLAG(bSplitRange),
    KIT_FLAG(nNominalTorque),
    KIT_FLAG(nMinTrippingPercent),
    KIT_FLAG(bModulating),
    KIT_FLAG(bPositioning),
    KIT_FLAG(bRotary),
    KIT_FLAG(bLinear),
    KIT_FLAG(bSmallPartTurn),
    KIT_FLAG(bPartTurn),
    KIT_FLAG(bPartTurnQ),
    KIT_FLAG(bPartTurnF),
    KIT_FLAG(nGearCode),
    KIT_FLAG(bPartTurnSize0),
    KIT_FLAG(bProfibus),
    KIT_FLAG(bProfibusRedundant),
    KIT_FLAG(bProfinet),
    KIT_FLAG(bProfinetS2),
    KIT_FLAG(bRelayCard),
    KIT_FLAG(bAnalogExtension),
    KIT_FLAG(bHart),
    KIT_FLAG(nSpinLower),
    KIT_FLAG(nSpinUpper),
    KIT_FLAG(nSpinStep),
    KIT_FLAG(bBluetoothModule),
    KIT_FLAG(bNonIntrusiveOrdered),
    KIT_FLAG(bNonIntrusiveFitted),
    KIT_FLAG(bModbus),
    KIT_FLAG(bModbusTwoChannel),
    KIT_FLAG(nTopRelativeSpeed),
    KIT_FLAG(bTravelSensingForm3),
    KIT_FLAG(bPermanentModulationOrdered),
    KIT_FLAG(bStandardElectronics),
};
#undef KIT_FLAG

// Maps a byte offset in a record to a name. It searches the field table entries of that owner,
// where element k starts at memberOffset + k * memberStride and is memberWidth bytes wide. For
// example, with memberOffset 4, stride 4, width 2 and count 3, the elements cover bytes 4-5, 8-9
// and 12-13. Offset 9 gives "name[1]", but offset 10 lies in no element and falls through to the
// extra lists.
std::string FieldName(SteOwner owner, size_t offset) {
    for (const SteField& f : SteFields()) {
        if (f.owner != owner) continue;
        for (size_t k = 0; k < f.count; ++k) {
            const size_t start = f.memberOffset + k * f.memberStride;
            if (offset >= start && offset < start + f.memberWidth) {
                std::string name = f.name;
                // Texts are named whole, arrays by element.
                if (f.count > 1 && f.enc != SteEnc::Char8 && name.find('[') == std::string::npos)
                    name += "[" + std::to_string(k) + "]";
                return name;
            }
        }
    }
    // Fallbacks for members that the field table does not cover.
    if (owner == SteOwner::Set)
        for (const ExtraMember& m : kExtraMembers)
            if (offset >= m.offset && offset < m.offset + m.size) return m.name;
    if (owner == SteOwner::Variant)
        for (const ExtraMember& m : kVariantMembers)
            if (offset >= m.offset && offset < m.offset + m.size) return m.name;
    // A byte no entry covers is reported by its offset, e.g. "+10". Diff then prefixes it, e.g.
    // "g_VariantFlags.+10".
    return "+" + std::to_string(offset);
}

// Compares every byte of the record, padding included, and names each differing byte. A multi-byte
// member that differs in several bytes is reported once, because a name equal to the last one
// pushed is skipped.
template <class T>
void Diff(const T& a, const T& b, SteOwner owner, const char* prefix, std::vector<std::string>& out) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(T); ++i) {
        if (pa[i] == pb[i]) continue;
        std::string name = FieldName(owner, i);
        // The field table names members of the other records with their record already.
        if (name.find('.') == std::string::npos) name = prefix + name;
        if (out.empty() || out.back() != name) out.push_back(name);
    }
}

// A name is allowed when it is listed itself, or when the part before '[' is listed, so "aw"
// allows "aw[3]".
bool Allowed(const std::string& name, const std::set<std::string>& allowed) {
    if (allowed.count(name)) return true;
    const auto bracket = name.find('[');
    return bracket != std::string::npos && allowed.count(name.substr(0, bracket));
}

}  // namespace

// Copies raw bytes with memcpy, so later comparisons see padding and every member, stored or not.
SetSnapshot SetSnapshot::Take() {
    SetSnapshot s;
    std::memcpy(&s.ps, &g_ParameterSet, sizeof s.ps);
    std::memcpy(&s.vf, &g_VariantFlags, sizeof s.vf);
    std::memcpy(&s.date, &g_DataSetDate, sizeof s.date);
    return s;
}

// Names come in record order: parameter set first, then variant flags, then date.
std::vector<std::string> ChangedMembers(const SetSnapshot& before, const SetSnapshot& after) {
    std::vector<std::string> out;
    Diff(before.ps, after.ps, SteOwner::Set, "", out);
    Diff(before.vf, after.vf, SteOwner::Variant, "g_VariantFlags.", out);
    Diff(before.date, after.date, SteOwner::Date, "g_DataSetDate.", out);
    return out;
}

// Does not apply a fixture itself, so the snapshot is whatever state the globals hold on entry.
// Only names not allowed are returned.
std::vector<std::string> RoundTripChanges(CParDialog& page, const std::set<std::string>& allowed) {
    const SetSnapshot before = SetSnapshot::Take();
    page.UpdatePage(1);
    page.UpdatePage(0);
    std::vector<std::string> changed;
    for (std::string& name : ChangedMembers(before, SetSnapshot::Take()))
        if (!Allowed(name, allowed)) changed.push_back(std::move(name));
    return changed;
}

::testing::AssertionResult ExactRoundTrip(CParDialog& page, CParDoc& doc, std::string_view fixture,
                                          const std::set<std::string>& allowed) {
    // The fixture goes in before the snapshot, so the comparison is against the fixture's own
    // values.
    ApplyFixture(doc, fixture);
    const std::vector<std::string> changed = RoundTripChanges(page, allowed);
    if (changed.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // The message names the page template, the fixture and each changed member.
    failure << "page " << page.GetTemplateId() << ", fixture " << fixture << ": load and store changed";
    for (const std::string& name : changed) failure << " " << name;
    return failure;
}

// Sends a Tab FocusOut to each enabled, focusable text field. sendEvent delivers it synchronously,
// so any focus-out handling has run before this returns.
void WalkFocus(CParDialog& page) {
    // Every text field the user can reach, left again with Tab as a user passing over it.
    for (QWidget* w : page.TemplateRoot()->findChildren<QWidget*>()) {
        const bool edit =
            qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
        if (!edit || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        // Line edits inside a combo box or spin box are skipped; only standalone text fields get
        // the event.
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

::testing::AssertionResult UntouchedRoundTrip(CParDialog& page, CParDoc& doc, std::string_view fixture,
                                              const std::function<void()>& setup, std::string_view caseName,
                                              const std::set<std::string>& allowed) {
    // Records message boxes for the whole check; any box shown fails the check even when no member
    // changed.
    plat::MessageRecorder boxes;
    ApplyFixture(doc, fixture);
    if (setup) setup();
    const SetSnapshot before = SetSnapshot::Take();
    std::vector<std::string> changed;
    // Load, pass over every field, store; twice, so a value that drifts a little at every
    // store shows as well.
    for (int round = 0; round < 2 && changed.empty(); ++round) {
        page.UpdatePage(1);
        WalkFocus(page);
        page.UpdatePage(0);
        changed.clear();
        for (std::string& name : ChangedMembers(before, SetSnapshot::Take()))
            if (!Allowed(name, allowed)) changed.push_back(std::move(name));
    }
    // Success needs both no disallowed change and no message box.
    if (changed.empty() && boxes.Shown().empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "page " << page.GetTemplateId() << ", fixture " << fixture << ", " << caseName << ":";
    for (const std::string& name : changed) failure << " changed " << name;
    for (const auto& box : boxes.Shown()) failure << " message \"" << box.text.toStdString() << "\"";
    return failure;
}

// Each case starts again from the fixture, runs its setup and loads the page, then checks only the
// states not set to kAny. A missing control is a non-fatal failure, and the case goes on with its
// next expectation.
void RunRuleTable(CParDialog& page, CParDoc& doc, std::string_view fixture, const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        ApplyFixture(doc, fixture);
        if (c.setup) c.setup();
        page.UpdatePage(1);
        for (const Expect& e : c.expect) {
            QWidget* w = page.GetDlgItem(int(e.id));
            if (!w) {
                ADD_FAILURE() << "case \"" << c.name << "\": page " << page.GetTemplateId() << " has no control "
                              << e.id;
                continue;
            }
            if (e.shown != kAny) {
                // isHidden reflects the control's own hidden state, not whether its window is on
                // screen.
                EXPECT_EQ(!w->isHidden(), e.shown == kOn)
                    << "case \"" << c.name << "\" (" << fixture << "): control " << e.id << " shown";
            }
            if (e.enabled != kAny) {
                EXPECT_EQ(w->isEnabled(), e.enabled == kOn)
                    << "case \"" << c.name << "\" (" << fixture << "): control " << e.id << " enabled";
            }
        }
    }
}

// Creates the screenshots folder if it is missing. A failed save is a non-fatal expectation, and
// the path is returned either way.
QString SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    return path;
}

::testing::AssertionResult TemplateHasControls(int templateId, const std::vector<ControlKind>& controls) {
    // Makes sure the application exists and the own controls are registered before any template is
    // loaded.
    testing_support::GuiApp();
    RegisterOwnControls();
    const QString path = plat::DialogTemplatePath(templateId);
    if (path.isEmpty()) return ::testing::AssertionFailure() << "no template " << templateId;
    const QStringList problems = plat::CheckTemplateFile(path, templateId);
    if (!problems.isEmpty()) return ::testing::AssertionFailure() << problems.join('\n').toStdString();
    // unique_ptr owns the loaded root and deletes it on every return below.
    std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, true));
    if (!root) return ::testing::AssertionFailure() << "template " << templateId << " does not load";
    std::string faults;
    // Collects every missing or wrongly typed control instead of stopping at the first one.
    for (const ControlKind& c : controls) {
        QWidget* w = plat::FindControl(root.get(), int(c.id));
        if (!w)
            faults += " no control " + std::to_string(c.id) + ";";
        else if (!w->inherits(c.kind))
            faults += " " + std::to_string(c.id) + " is " + w->metaObject()->className() + ", not " + c.kind + ";";
    }
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "template " << templateId << ":" << faults;
}

// Returns false when CreatePage fails and then shows nothing.
bool CreateOnHost(CParDialog& page, QWidget& host, CParDoc* doc) {
    testing_support::GuiApp();
    RegisterOwnControls();
    if (!page.CreatePage(&host, doc)) return false;
    // The page at its template's size, as the view shows it.
    const QSize size = page.TemplateRoot() ? page.TemplateRoot()->size().expandedTo(QSize(640, 480)) : QSize(660, 500);
    host.resize(size);
    page.setGeometry(QRect(QPoint(0, 0), size));
    page.show();
    host.show();
    return true;
}

void Click(CParDialog& page, unsigned id) {
    auto* b = page.GetDlgItemAs<QAbstractButton>(int(id));
    // ASSERT_NE in a void helper returns only from Click, so the calling test keeps running after
    // the fatal failure.
    ASSERT_NE(b, nullptr) << "no button " << id;
    b->click();
}

bool IsShown(CParDialog& page, unsigned id) {
    // A missing control counts as not shown.
    QWidget* w = page.GetDlgItem(int(id));
    return w && !w->isHidden();
}

bool IsEnabled(CParDialog& page, unsigned id) {
    // A missing control counts as not enabled.
    QWidget* w = page.GetDlgItem(int(id));
    return w && w->isEnabled();
}

}  // namespace pagekit
