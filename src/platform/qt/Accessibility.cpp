#include "platform/qt/Accessibility.h"

#include <QAccessibleApplication>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

namespace qtbackend {

namespace {

QPointer<QMenu> trayMenu;

// The shown, non-window children of a widget, in the order Qt keeps them.
QWidgetList ShownChildren(const QWidget* widget)
{
    QWidgetList shown;
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden())
            shown.append(w);
    return shown;
}

class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWindow* window) : QAccessibleWidget(window, window->AccessibleRole()) {}

    QAccessible::Role role() const override { return static_cast<FormWindow*>(widget())->AccessibleRole(); }
    int childCount() const override { return static_cast<int>(ShownChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList shown = ShownChildren(widget());
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(ShownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
};

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The one child is the list of items, with the current one selected, as screen readers
    // expect of a drop-down list.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == Combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }
    void doAction(const QString& action) override
    {
        if (action == QAccessibleActionInterface::showMenuAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt lists the application's windows but leaves out popups; the tray menu is one, and it has no
// window of ours to hang under, so while it is open it is listed after the windows.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + (OpenMenu() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index == windows && OpenMenu())
            return QAccessible::queryAccessibleInterface(OpenMenu());
        return QAccessibleApplication::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && OpenMenu() && child->object() == OpenMenu())
            return QAccessibleApplication::childCount();
        return QAccessibleApplication::indexOfChild(child);
    }

private:
    static QMenu* OpenMenu() { return trayMenu && trayMenu->isVisible() ? trayMenu.data() : nullptr; }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationAccessible;
    if (auto* window = qobject_cast<FormWindow*>(object))
        return new FormAccessible(window);
    if (auto* combo = qobject_cast<NamedComboBox*>(object))
        return new ComboBoxAccessible(combo);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(Factory);
}

void SetTrayMenu(QMenu* menu)
{
    trayMenu = menu;
}

} // namespace qtbackend
