// Color.dat replaced by a FIFO, which only POSIX systems have in the file system.

#include <sys/stat.h>

#include <filesystem>

#include "../ColourSupport.h"

namespace tavenor::testing {
namespace {

TEST_F(ColourTest, AFifoInPlaceOfTheFileIsReportedAtOnceAndNeverWritten)
{
    ASSERT_EQ(::mkfifo(ColourFile().c_str(), 0600), 0);
    ExpectError("Cannot open file " + ColourFile() + ".");
    Start(); // a blocking open would hang here for good
    ExpectColours(vcl::clSkyBlue, vcl::clBtnFace);
    EXPECT_NE(Main().BitBtn2.Tag(), 0) << "the first show is still pending";

    ExpectError("Cannot open file " + ColourFile() + ".");
    HideAndShowAgain();
    ExpectError("Cannot create file " + ColourFile() + ".");
    Main().UserCloseBox();
    EXPECT_TRUE(Running()) << "nothing is written into a FIFO; the window stays";
    EXPECT_TRUE(std::filesystem::is_fifo(ColourFile()));
}

} // namespace
} // namespace tavenor::testing
