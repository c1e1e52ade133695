#include <gtest/gtest.h>

#include <QByteArray>
#include <clocale>
#include <cstdio>
#include <string>

#include "platform/GuiTestApp.h"
#include "platform/Locale.h"

namespace {

std::string Format150() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    return buf;
}

// Restores the environment and the C library's locale.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        m_lang = qgetenv("LANG");
        m_lcAll = qgetenv("LC_ALL");
        m_numeric = std::setlocale(LC_NUMERIC, nullptr);
    }
    void TearDown() override {
        qputenv("LANG", m_lang);
        qputenv("LC_ALL", m_lcAll);
        std::setlocale(LC_ALL, "");
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
    }
    QByteArray m_lang, m_lcAll;
    std::string m_numeric;
};

}  // namespace

TEST_F(LocaleTest, GermanDesktopStillFormatsWithAPoint) {
    // The environment of a German desktop, applied as the application object applies it.
    // Machines without the German locale are tried with another comma locale.
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_AT.UTF-8", "fr_FR.UTF-8", "de_DE"};
    bool comma = false;
    for (const char* name : candidates) {
        qputenv("LANG", name);
        qputenv("LC_ALL", name);
        if (std::setlocale(LC_ALL, "") && Format150() == "1,50") {
            comma = true;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed (locale -a)";
    plat::PinNumericLocale();
    EXPECT_EQ(Format150(), "1.50");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}
