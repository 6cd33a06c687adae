#pragma once

#include <QTranslator>

namespace qtbackend {

// The Czech texts that Qt's own Czech translation lacks: Qt 6 moved the file dialog's entry types
// ("Folder", "Drive", "File") to a context the translation does not have yet, so a folder's type
// read "Folder" among Czech texts. Installed beside that translation; asked only for that context.
class CzechFillIns : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace qtbackend
