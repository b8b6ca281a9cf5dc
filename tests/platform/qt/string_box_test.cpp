// The question of the project test as the window shows it: the title and
// text of strings 1200 and 1201 of the installed string file, the question
// icon, "Ja" and "Nein"; a picture of it for a look.
#include <QAbstractButton>
#include <QDir>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/winlib.h"
#include "qt_fixture.h"

namespace {

TEST_F(QtWindowTest, TheQuestionOfTheProjectTest) {
    const std::filesystem::path bin = std::filesystem::path(SKD_BUILD_DIR) / "bin";
    const char* before = std::getenv("SKD_PROGRAM_DIR");
    const std::string old = before != nullptr ? before : "";
    setenv("SKD_PROGRAM_DIR", bin.c_str(), 1);
    const LibraryHandle lib = LoadLibraryA("Trnsres.deu");
    ASSERT_NE(lib, 0);
    std::array<char, 501> title{}, question{};
    ASSERT_GT(LoadStringA(lib, 1200, title), 0);
    ASSERT_GT(LoadStringA(lib, 1201, question), 0);
    FreeLibrary(lib);
    if (before != nullptr) setenv("SKD_PROGRAM_DIR", old.c_str(), 1);
    else unsetenv("SKD_PROGRAM_DIR");

    const QString png = QString::fromStdString((std::filesystem::path(SKD_BUILD_DIR) / "pictures").string());
    QDir().mkpath(png);
    bool grabbed = false;
    auto* timer = new QTimer(frame());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &grabbed, png] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        grabbed = box->grab().save(png + "/staybar_question.png");
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Nein")) b->click();
        timer->deleteLater();
    });
    timer->start(20);
    int32_t answer = 0;
    program([&] { answer = shell().message_box(title.data(), question.data(), BoxKind::yes_no, BoxIcon::question); });
    ASSERT_TRUE(finished());
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(answer, box_no);
}

}  // namespace
