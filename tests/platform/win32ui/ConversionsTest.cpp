// The small translations of the native backend: UTF-8 and UTF-16 offsets, the tray tip's cut, the
// file dialog's filter, and the glyphs' transparency.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/vcl/Graphics.h"
#include "platform/win32ui/Pictures.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Dialogs.h"

namespace win32ui {
namespace {

TEST(ConversionsTest, OffsetsCountCzechLettersOnceInUtf16AndTwiceInUtf8)
{
    const std::string text = "Jiří 7";
    const std::wstring wide = Widen(text);
    EXPECT_EQ(wide, L"Jiří 7");
    EXPECT_EQ(Narrow(wide), text);
    struct Row {
        const char* name;
        int bytes;
        int units;
    };
    for (const Row& row : {Row{"start", 0, 0}, Row{"after J i", 2, 2}, Row{"after ř", 4, 3}, Row{"after í", 6, 4},
                           Row{"the end", 8, 6}}) {
        EXPECT_EQ(Utf16Offset(text, row.bytes), row.units) << row.name;
        EXPECT_EQ(Utf8Offset(wide, row.units), row.bytes) << row.name;
    }
    EXPECT_EQ(Utf16Offset(text, 99), 6) << "an offset past the end is the end";
}

TEST(ConversionsTest, TheTipIsCutWithoutSplittingACharacter)
{
    EXPECT_EQ(CutUtf16(L"Tavenor", 63), L"Tavenor");
    EXPECT_EQ(CutUtf16(std::wstring(70, L'ž'), 63), std::wstring(63, L'ž'));
    // A character beyond the basic plane is two units; the cut goes before both.
    const std::wstring astral = std::wstring(62, L'a') + L"\U0001F600";
    EXPECT_EQ(CutUtf16(astral, 63), std::wstring(62, L'a'));
}

TEST(ConversionsTest, TheFileDialogFilterIsPairsEndingInZeros)
{
    const std::wstring filter = DialogFilter("Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID");
    EXPECT_EQ(filter, std::wstring(L"Zvukové soubory (*.mp3, *.wav, *.mid)\0*.MP3;*.WAV;*.MID\0\0", 57));
    EXPECT_EQ(DialogFilter(""), std::wstring(1, L'\0')) << "no filter, the system's own";
}

TEST(ConversionsTest, AGlyphsBottomLeftColourIsTransparentAndTheFirstStateIsTaken)
{
    vcl::TBitmap glyph;
    glyph.LoadFromFile((std::filesystem::path(TAVENOR_SOURCE_DIR) / "data/glyphs/aktivovat.bmp").string());
    ASSERT_EQ(glyph.Width(), 32) << "two states of 16 pixels";
    HBITMAP picture = GlyphBitmap(glyph, 2);
    ASSERT_NE(picture, nullptr);
    const Pixels pixels = ReadPixels(picture);
    DeleteObject(picture);
    EXPECT_EQ(pixels.width, 16);
    EXPECT_EQ(pixels.height, 16);
    const std::uint32_t bottomLeft = pixels.bgra[static_cast<std::size_t>(15 * 16)];
    EXPECT_EQ(bottomLeft >> 24, 0u) << "the key colour is transparent";
    int opaque = 0;
    for (std::uint32_t pixel : pixels.bgra)
        opaque += (pixel >> 24) == 0xFF ? 1 : 0;
    EXPECT_GT(opaque, 20) << "the picture itself stays";
}

} // namespace
} // namespace win32ui
