// Whether the set holds changes no file has: judged on the file image alone, against the image
// the document was last clean with. A change that reached the set counts whether or not the
// code that made it marked the document; marking alone changes nothing.

#include "ModelTestSupport.h"
#include "model/DocumentState.h"

namespace test_unsaved_changes {

namespace {

class UnsavedChanges : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc->SetClock([] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4)); });
        ASSERT_TRUE(doc->OnNewDocument());
    }
};

TEST_F(UnsavedChanges, TheContentDecidesNotTheFlag) {
    struct Case {
        const char* name;
        void (*change)();
        bool marked;
        bool unsaved;
    };
    const Case cases[] = {
        {"nothing, not marked", [] {}, false, false},
        {"nothing, marked by a store of unchanged pages", [] {}, true, false},
        {"a field of the file, not marked", [] { g_ParameterSet.byLowTemperature = 1; }, false, true},
        {"a field of the file, marked", [] { g_ParameterSet.byMaxMotorTemp += 1; }, true, true},
        {"a variant flag the file holds, not marked", [] { g_VariantFlags.bModbus ^= 1; }, false, true},
        {"the data-set date, not marked",
         [] {
             g_DataSetDate = {2029, 3, 4, 5, 6};
         },
         false, true},
        {"a value the file does not hold, marked", [] { g_LiveValues.wSpeedStep += 1; }, true, false},
    };
    const DocumentState clean = DocumentState::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clean.Restore();
        doc->SetModifiedFlag(false);
        c.change();
        if (c.marked) doc->SetModifiedFlag();
        EXPECT_EQ(doc->HasUnsavedChanges(), c.unsaved);
        // The same judgement on a copy, while the globals hold the clean set again.
        const DocumentState changed = DocumentState::Take();
        clean.Restore();
        EXPECT_EQ(doc->HasUnsavedChanges(changed), c.unsaved);
    }
}

}  // namespace

}  // namespace test_unsaved_changes
