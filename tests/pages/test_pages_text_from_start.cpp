// A text longer than its field shows its start when the program puts it there: a technician
// reading a serial number or "nicht vorhanden" off the page reads it whole from the left, not
// its end ("nt vorhanden", "34567890123").

#include <QLineEdit>

#include "PageTestKit.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageService.h"
#include "pages/PageSonstiges.h"
#include "platform/ControlText.h"
#include "platform/DialogTemplate.h"

namespace pages_text_from_start_test {

namespace {

// Every edit of the page that the load filled shows the start of its text.
template <class Page>
void ExpectEveryEditFromItsStart(const char* fixture) {
    SCOPED_TRACE(fixture);
    pagekit::PageFixture<Page> t;
    t.host.resize(1200, 900);
    t.host.show();
    t.Load(fixture);
    int edits = 0;
    for (QLineEdit* edit : t.page.TemplateRoot()->template findChildren<QLineEdit*>()) {
        if (edit->text().isEmpty() || edit->hasFocus()) continue;
        ++edits;
        EXPECT_EQ(edit->cursorPosition(), 0) << plat::ControlId(edit) << " shows " << edit->text().toStdString();
    }
    EXPECT_GT(edits, 0);
}

}  // namespace

TEST(PagesTextFromStart, EveryFilledEditShowsItsTextFromTheStart) {
    ExpectEveryEditFromItsStart<CPageService>("service-hw-info");
    ExpectEveryEditFromItsStart<CPageService>("service-velor-transmitter");
    ExpectEveryEditFromItsStart<CPageAntriebsinfo>("advanced-3.18-profibus2-analog");
    ExpectEveryEditFromItsStart<CPageSonstiges>("advanced-3.18-profibus2-analog");
}

TEST(PagesTextFromStart, ALongSerialNumberReadsFromItsFirstDigit) {
    pagekit::PageFixture<CPageService> t;
    t.host.show();
    t.Load("service-hw-info");
    auto* edit = t.page.GetDlgItemAs<QLineEdit>(CPageService::IDC_FIRST_SERIAL);
    ASSERT_NE(edit, nullptr);
    edit->resize(60, edit->height());  // narrower than the number
    plat::SetControlText(edit, QStringLiteral("1234567890123"));
    EXPECT_EQ(edit->cursorPosition(), 0);
    // Where the user is typing, the cursor stays where the typing goes on.
    edit->setFocus();
    plat::SetControlText(edit, QStringLiteral("1234567890123"));
    if (edit->hasFocus()) {
        EXPECT_EQ(edit->cursorPosition(), 13);
    }
}

}  // namespace pages_text_from_start_test
