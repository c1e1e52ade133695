#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/Strings.h"

using namespace plat;

TEST(MessageBox, RecorderSeesIdAndAnswersFromScript) {
    MessageRecorder rec;
    rec.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxRes(10346, 10036, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxRes(10346, 10036, MB_YESNO | MB_DEFBUTTON2), IDNO);  // default button
    EXPECT_EQ(MessageBoxRes(10346), IDOK);
    ASSERT_EQ(rec.Shown().size(), 3u);
    EXPECT_EQ(rec.Shown()[0].text, QStringLiteral("PC Parametrierungsprogramm COM-TORVA"));
    EXPECT_EQ(rec.Shown()[0].caption, QStringLiteral("Achtung"));
    EXPECT_TRUE(rec.WasShown(10346));
}

TEST(MessageBox, RecorderRestoresPreviousPresenter) {
    MessagePresenter* before = GetMessagePresenter();
    {
        MessageRecorder outer;
        {
            MessageRecorder inner;
            EXPECT_EQ(GetMessagePresenter(), &inner);
        }
        EXPECT_EQ(GetMessagePresenter(), &outer);
    }
    EXPECT_EQ(GetMessagePresenter(), before);
}

TEST(MessageBox, DefaultAnswers) {
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << c.flags;
}
