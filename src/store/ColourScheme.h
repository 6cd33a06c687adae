#pragma once

#include <string>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Memo.h"

namespace tavenor {

// The five background colours of the colour list, by item index: "Klasická", "Modrá", "Šedá",
// "Zelená", "Žlutá". Returns false for an index outside 0 to 4.
bool ColourOfItem(int index, vcl::TColor& colour);
// The list's item for a colour, tried in the order Modrá, Klasická, Šedá, Zelená, Žlutá; -1 for
// a colour that is none of them.
int ItemOfColour(vcl::TColor colour);

// Where the colour goes and comes from: the main window, and the dialogs that follow it.
class ColourTarget {
public:
    virtual ~ColourTarget() = default;
    virtual vcl::TColor MainColour() = 0;
    virtual void SetMainColour(vcl::TColor colour) = 0;
    // The warning, message and about dialogs, in this order, take the main window's colour.
    virtual void SpreadColour() = 0;
};

// Color.dat, carried through the message dialog's memo in both directions.
// Load: a missing file is created holding sky blue's number, which the windows turn; a text that
// is not a
// number, the empty one included, throws EConvertError, quoting at most the text's first 40
// characters, then "…". Only the first 64 bytes are read (a
// longer file is not a number); a FIFO or device in its place throws EFOpenError at once.
void LoadColour(const std::string& path, vcl::TMemo& memo, ColourTarget& target);
// Save: the colour as a signed decimal number, no line end; throws EFCreateError.
void SaveColour(const std::string& path, vcl::TMemo& memo, ColourTarget& target);

// The same bytes with the same file rules, written when the colour changes, so that a lost display
// or a crash keeps it as the close would have: not through the memo, which may be showing the
// alarm's message then. False when the file could not be written; the close tries again and
// reports it.
bool StoreColourNow(const std::string& path, ColourTarget& target);

} // namespace tavenor
