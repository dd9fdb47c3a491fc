#include <gtest/gtest.h>

#include "platform/include/message_box.h"
#include "platform/include/nrv/desktop_notices.h"

namespace {

TEST(MessageBox, WithoutADisplayItPrintsOneLineAndGivesItsDefaultButton) {
    nrv::ClearRecordedNotices();
    struct Case {
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nrv::DefaultMessageBoxButton(c.type), c.expected) << c.type;

    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "A Cria\xe7\xe3o Falhou.", "NRVAlert", MB_OK | MB_ICONSTOP),
              IDOK);
    EXPECT_EQ(MessageBox(nullptr, "sem t\xedtulo", nullptr, MB_OKCANCEL), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "NRVAlert: A Criação Falhou.\nError: sem título\n");
}

TEST(MessageBox, TestsAnswerBoxesAndReadBackBoxesAndBeeps) {
    nrv::ClearRecordedNotices();
    nrv::AnswerNextMessageBox(IDCANCEL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Salvar?", "Config", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Outra", "Config", MB_OKCANCEL), IDOK);  // answers are used once
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    auto notices = nrv::RecordedNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].kind, nrv::DesktopNotice::Kind::MessageBox);
    EXPECT_EQ(notices[0].text, "Salvar?");
    EXPECT_EQ(notices[0].caption, "Config");
    EXPECT_EQ(notices[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(notices[0].result, IDCANCEL);
    EXPECT_EQ(notices[1].result, IDOK);
    EXPECT_EQ(notices[2].kind, nrv::DesktopNotice::Kind::Beep);
    EXPECT_EQ(notices[2].type, MB_ICONEXCLAMATION);
}

}  // namespace
