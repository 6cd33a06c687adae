#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QMenu>
#include <QWidget>

namespace qtbackend {

// What a screen reader sees of the program's windows beyond what Qt's own interfaces give.
// Does: forms as frames (the main window) or dialogs, each listing only its shown controls (a
// hidden store such as the date separator's field stays out of the tree); drop-down lists named
// by their label, their current item as their value; the tray icon's menu, while it is open, as
// one of the application's children, so that its items can be read and chosen.
// Does not: name anything itself; names and descriptions are the model's, set on the widgets.

// The window of a form. Its role is the form's: a frame for a main window, a dialog for a dialog.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow() : QWidget(nullptr, Qt::Window) {}
    QAccessible::Role AccessibleRole() const { return role_; }
    void SetAccessibleRole(QAccessible::Role role) { role_ = role; }

private:
    QAccessible::Role role_ = QAccessible::Window;
};

// A drop-down list whose accessible name is its label's, not its current item.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// Installs the interfaces above. Called once, right after the QApplication is made.
void InstallAccessibility();

// The tray icon's menu: while it is shown it is listed among the application's children.
void SetTrayMenu(QMenu* menu);

} // namespace qtbackend
