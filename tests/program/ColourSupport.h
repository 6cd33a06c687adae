/*
 * Gives the colour tests the path of Color.dat and one check over all four windows, in which the
 * three dialogs share one expected colour.
 */
#pragma once

#include <string>

#include "SavedStateSupport.h"

namespace tavenor::testing {

class ColourTest : public SavedStateTest {
protected:
    std::string ColourFile() const { return ProgramFolderFile("Color.dat"); }

    // Two values are needed because, until a load succeeds, the main window and the dialogs have
    // different design colours.
    void ExpectColours(vcl::TColor main, vcl::TColor dialogs)
    {
        EXPECT_EQ(Main().Colour(), main) << "the main window";
        EXPECT_EQ(Form2->Colour(), dialogs) << "the warning dialog";
        EXPECT_EQ(Form3->Colour(), dialogs) << "the message dialog";
        EXPECT_EQ(Form4->Colour(), dialogs) << "the about dialog";
    }
    void ExpectColours(vcl::TColor all) { ExpectColours(all, all); }
};

} // namespace tavenor::testing
