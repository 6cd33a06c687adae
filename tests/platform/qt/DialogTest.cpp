#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "QtTestSupport.h"
#include "platform/qt/QtDialogs.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"

namespace qtbackend::testing {
namespace {

using DialogTest = QtFixture;

QStringList ButtonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

struct BoxCase {
    const char* name;
    unsigned flags;
    QMessageBox::Icon icon;
    QStringList buttons;   // sorted
    const char* press;     // a button's text, or nullptr for the close box
    int expected;
};

TEST_F(DialogTest, BoxesShowTheFlagsIconAndCzechButtonsAndReturnTheAnswer)
{
    const BoxCase cases[] = {
        {"question, yes", 0x24, QMessageBox::Question, {"Ano", "Ne"}, "Ano", vcl::IDYES},
        {"question, no", 0x24, QMessageBox::Question, {"Ano", "Ne"}, "Ne", vcl::IDNO},
        {"question, closed", 0x24, QMessageBox::Question, {"Ano", "Ne"}, nullptr, vcl::IDNO},
        {"warning", 0x30, QMessageBox::Warning, {"OK"}, "OK", vcl::IDOK},
        {"information", 0x40, QMessageBox::Information, {"OK"}, "OK", vcl::IDOK},
        {"error, closed", 0x10, QMessageBox::Critical, {"OK"}, nullptr, vcl::IDOK},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Potvrzení"));
            EXPECT_EQ(box.accessibleName(), QStringLiteral("Potvrzení")) << "assistive tools find the box by its caption";
            EXPECT_EQ(box.text(), QStringLiteral("Opravdu vypnout počítač?"));
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(ButtonTexts(box), c.buttons);
            if (!c.press) {
                box.close();
                return;
            }
            for (QAbstractButton* button : box.buttons())
                if (button->text() == QString::fromUtf8(c.press))
                    button->click();
        });
        const int answer = vcl::MessageBoxA(nullptr, "Opravdu vypnout počítač?", "Potvrzení", c.flags);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(NameFilterTest, TheDesignedFilterBecomesACaseBlindQtFilter)
{
    EXPECT_EQ(NameFilters("Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID"),
              QStringList{QStringLiteral("Zvukové soubory (*.mp3, *.wav, *.mid) (*.[mM][pP]3 *.[wW][aA][vV] *.[mM][iI][dD])")});
    EXPECT_EQ(NameFilters("Vše|*.*|Text|*.txt"),
              (QStringList{QStringLiteral("Vše (*.*)"), QStringLiteral("Text (*.[tT][xX][tT])")}));
    EXPECT_TRUE(NameFilters("").isEmpty());
}

TEST_F(DialogTest, TheFileDialogOpensAtTheLastFileAndGivesTheFullPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"budik.mp3", "ZVONEK.WAV", "pisen.mid", "poznamky.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    vcl::TOpenDialog dialog(nullptr);
    dialog.Title = "Otevřít";
    dialog.Filter = "Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID";
    dialog.FileName = folder.filePath(QStringLiteral("ZVONEK.WAV")).toStdString();

    bool seen = false;
    WhenOpen<QFileDialog>([&](QFileDialog& shown) {
        seen = true;
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Otevřít"));
        EXPECT_EQ(shown.directory().absolutePath(), QDir(folder.path()).absolutePath());
        EXPECT_EQ(shown.selectedFiles().value(0), folder.filePath(QStringLiteral("ZVONEK.WAV")));
        if (auto* buttons = shown.findChild<QDialogButtonBox*>()) {
            for (QAbstractButton* button : buttons->buttons())
                EXPECT_FALSE(button->text() == QStringLiteral("Cancel") || button->text() == QStringLiteral("&Open"))
                    << "the dialog speaks Czech: " << button->text().toStdString();
        }
        shown.selectFile(QStringLiteral("budik.mp3"));
        QMetaObject::invokeMethod(&shown, "accept");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialog.FileName, folder.filePath(QStringLiteral("budik.mp3")).toStdString());

    WhenOpen<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
    EXPECT_FALSE(dialog.Execute()) << "Cancel";
    EXPECT_EQ(dialog.FileName, folder.filePath(QStringLiteral("budik.mp3")).toStdString()) << "a cancel changes nothing";
}

} // namespace
} // namespace qtbackend::testing
