// The hardware-fault display (template 254): which lamps are lit for the fault words, and how
// they follow the words while the window is open.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "dialogs/DiaHWFehler.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"

namespace hwfault_dialog_test {

namespace {

using Dlg = CDiaHWFehler;

class HwFaultDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        m_saved = g_ParameterSet;
        SetFaults(0, 0);
    }
    void TearDown() override { g_ParameterSet = m_saved; }

    static void SetFaults(uint16_t errors1, uint16_t errors2) {
        g_ParameterSet.wErrors1 = errors1;
        g_ParameterSet.wErrors2 = errors2;
    }
    static int RunModal(Dlg& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    // The lit lamps as a mask, bit i for lamp 1291 + i.
    static unsigned LitMask(const Dlg& dlg) {
        unsigned mask = 0;
        for (int i = 0; i < Dlg::kLampCount; ++i)
            if (dlg.GetDlgItem(Dlg::IDC_LED_PBASIC + i)->isEnabled()) mask |= 1u << i;
        return mask;
    }
    static void Close(Dlg& dlg) { dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click(); }

    ParameterSet m_saved{};
};

struct FaultCase {
    const char* name;
    uint16_t errors1, errors2;
    unsigned lit;  // bit i: lamp 1291 + i
};

const FaultCase kFaultCases[] = {
    {"no faults", 0x0000, 0x0000, 0x000},
    {"PB-ASIC", 0x0001, 0x0000, 0x001},
    {"EPROM", 0x0002, 0x0000, 0x002},
    {"RAM", 0x0004, 0x0000, 0x004},
    {"EEPROM", 0x0008, 0x0000, 0x008},
    {"internal voltage", 0x0010, 0x0000, 0x010},
    {"watchdog", 0x0020, 0x0000, 0x020},
    {"I2C bus alone", 0x0000, 0x2000, 0x040},
    {"converter", 0x8000, 0x0000, 0x080},
    {"overcurrent", 0x0040, 0x0000, 0x100},
    {"other bits of both words stay dark", 0x7F80, 0xDFFF, 0x000},
    {"I2C bit 13 of word 1 is not the I2C lamp", 0x2000, 0x0000, 0x000},
    {"everything", 0xFFFF, 0xFFFF, 0x1FF},
};

TEST_F(HwFaultDialogTest, OpensWithTitleCaptionsAndTheLampsOfTheFaultWords) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.name);
        SetFaults(c.errors1, c.errors2);
        Dlg dlg;
        const int result = RunModal(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Störungen Hardware"));
            EXPECT_EQ(dlg.GetDlgItemText(plat::IDOK), QStringLiteral("Schließen"));
            EXPECT_EQ(LitMask(dlg), c.lit);
            Close(dlg);
        });
        EXPECT_EQ(result, plat::IDOK);
    }
}

TEST_F(HwFaultDialogTest, ALampIsLitExactlyWhenTheServicePageReportsAHardwareFault) {
    // Every single bit of both words: a lamp is lit exactly for the bits the service page's
    // fault test counts, so the red button and the dialog never disagree.
    for (int word = 1; word <= 2; ++word) {
        for (int bit = 0; bit < 16; ++bit) {
            SCOPED_TRACE(testing::Message() << "word " << word << " bit " << bit);
            const uint16_t value = uint16_t(1u << bit);
            SetFaults(word == 1 ? value : 0, word == 2 ? value : 0);
            int lit = 0;
            for (int i = 0; i < Dlg::kLampCount; ++i)
                lit += Dlg::IsLampLit(i, g_ParameterSet.wErrors1, g_ParameterSet.wErrors2);
            EXPECT_EQ(lit, HasHardwareFault());
        }
    }
    EXPECT_FALSE(Dlg::IsLampLit(-1, 0xFFFF, 0xFFFF));
    EXPECT_FALSE(Dlg::IsLampLit(Dlg::kLampCount, 0xFFFF, 0xFFFF));
}

TEST_F(HwFaultDialogTest, LampsFollowTheFaultWordsWhileOpenAndClosedDialogIgnoresUpdates) {
    Dlg dlg;
    dlg.UpdateLeds();  // not open yet: nothing to set, nothing to crash
    EXPECT_FALSE(dlg.IsWindow());
    RunModal(dlg, [&] {
        EXPECT_EQ(LitMask(dlg), 0u);
        SetFaults(0x0021, 0x2000);
        EXPECT_EQ(LitMask(dlg), 0u);  // only an update from the page changes the lamps
        dlg.UpdateLeds();
        EXPECT_EQ(LitMask(dlg), 0x061u);
        SetFaults(0x8000, 0);
        dlg.UpdateLeds();
        EXPECT_EQ(LitMask(dlg), 0x080u);

        // The lamps are drawn, not labelled: a lit red image and a dark grey one.
        auto* lamp = dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_LED_CONVERTER);
        EXPECT_TRUE(lamp->text().isEmpty());
        const QSize size = lamp->iconSize();
        const QImage lit = lamp->icon().pixmap(size, 1.0, QIcon::Normal).toImage();
        const QImage dark = lamp->icon().pixmap(size, 1.0, QIcon::Disabled).toImage();
        const QColor litCentre = lit.pixelColor(size.width() / 2 + 2, size.height() / 2 + 2);
        const QColor darkCentre = dark.pixelColor(size.width() / 2 + 2, size.height() / 2 + 2);
        EXPECT_GT(litCentre.red(), 150);
        EXPECT_LT(litCentre.green(), 80);
        EXPECT_LT(std::abs(darkCentre.red() - darkCentre.green()), 10);

        const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
        QDir().mkpath(folder);
        SetFaults(0x0024, 0x2000);
        dlg.UpdateLeds();
        dlg.grab().save(folder + QStringLiteral("/dialog_254.png"));
        Close(dlg);
    });
    // Closed again: the page's update finds no window and leaves the object alone.
    SetFaults(0xFFFF, 0xFFFF);
    dlg.UpdateLeds();
    EXPECT_FALSE(dlg.IsWindow());

    // Reopened, the lamps come from the words as they are now.
    RunModal(dlg, [&] {
        EXPECT_EQ(LitMask(dlg), 0x1FFu);
        Close(dlg);
    });
}

}  // namespace

}  // namespace hwfault_dialog_test
