#include "platform/qt/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"

namespace qtbackend {

namespace {

QMessageBox::Icon IconOfFlags(unsigned flags)
{
    switch (flags & 0xF0u) {
    case vcl::MB_ICONERROR: return QMessageBox::Critical;
    case vcl::MB_ICONQUESTION: return QMessageBox::Question;
    case vcl::MB_ICONWARNING: return QMessageBox::Warning;
    case vcl::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "*.MP3" as "*.[mM][pP]3": Qt's file dialog matches names case-sensitively on Linux.
QString EitherCase(const QString& pattern)
{
    QString result;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

} // namespace

int RunMessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    QMessageBox box(IconOfFlags(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton, owner);
    box.setAccessibleName(ToQString(caption));
    box.setTextFormat(Qt::PlainText);
    const bool yesNo = (flags & 0xFu) == vcl::MB_YESNO;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    // Our own texts: the translation's carry mnemonics, and the box must read the same
    // whatever translations are installed.
    if (yesNo) {
        yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
    } else {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    if (yesNo)
        return box.clickedButton() == yes ? vcl::IDYES : vcl::IDNO;
    return vcl::IDOK;
}

QStringList NameFilters(const std::string& filter)
{
    QStringList filters;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << EitherCase(pattern.trimmed());
        // Qt reads the patterns from the last parentheses; the description may hold its own.
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

bool RunOpenDialog(QWidget* owner, vcl::TOpenDialog& dialog)
{
    QFileDialog fileDialog(owner, ToQString(dialog.Title));
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    // The patterns spelled in either case would only clutter the list; the description says them.
    fileDialog.setOption(QFileDialog::HideNameFilterDetails);
    // The dialog's default options and no more: a name the user types is taken as given, also
    // when no such file is there (the sound's open says so later).
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = NameFilters(dialog.Filter);
    if (!filters.isEmpty())
        fileDialog.setNameFilters(filters);
    if (!dialog.FileName.empty()) {
        const QFileInfo last(ToQString(dialog.FileName));
        fileDialog.setDirectory(last.absolutePath());
        fileDialog.selectFile(last.fileName());
    }
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return false;
    dialog.FileName = ToStdString(QFileInfo(fileDialog.selectedFiles().constFirst()).absoluteFilePath());
    return true;
}

} // namespace qtbackend
