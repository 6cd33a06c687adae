// The baseline the benchmark compares the program with: the least a Qt Widgets program of the
// same shape costs. One window of 515×343 client size with about thirty plain controls, a tray
// icon, and a 500 ms timer that rewrites two labels and the tray tooltip on every tick, changed
// or not, as a simple program would.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

// Lays the window out with fixed coordinates, then hands control to the Qt event loop until the
// application quits. The controls are heap objects owned through their Qt parents, so destroying
// the window frees them. After start-up the timer's handler is the only code here that runs,
// rewriting the clock label, the date label and the tray tooltip.
int main(int argc, char** argv)
{
    // Has to exist before any widget or pixmap is made, and being declared first it is destroyed
    // last.
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Baseline 1.0");
    window.setFixedSize(515, 343);

    auto* top = new QGroupBox("Čas", &window);
    top->setGeometry(8, 0, 161, 49);
    // Coordinates are relative to the parent: 8,16 in a box at 8,0 puts the label at 16,16 in the
    // window.
    auto* clock = new QLabel(top);
    clock->setGeometry(8, 16, 140, 24);
    auto* dateBox = new QGroupBox("Datum", &window);
    dateBox->setGeometry(176, 0, 161, 49);
    auto* date = new QLabel(dateBox);
    date->setGeometry(8, 16, 140, 24);
    auto* nameBox = new QGroupBox("Svátek", &window);
    nameBox->setGeometry(344, 0, 161, 49);
    new QLabel("Svátek má", nameBox);

    auto* alarm = new QGroupBox("Alarm", &window);
    alarm->setGeometry(8, 56, 497, 240);
    const char* labels[] = {"Čas", "hod", "min", "sek", "Datum", "den", "měsíc", "rok"};
    // Columns are 60 apart and 56 wide, so the last label spans 428 to 484, inside the 497 wide
    // box.
    for (int i = 0; i < 8; ++i)
        (new QLabel(labels[i], alarm))->setGeometry(8 + 60 * i, 16, 56, 16);
    const int ranges[][2] = {{0, 23}, {0, 59}, {0, 59}, {1, 31}, {1, 12}, {2004, 2100}};
    for (int i = 0; i < 6; ++i) {
        auto* spin = new QSpinBox(alarm);
        // A spin box starts at 0 and setRange pulls it into range, so day and month show 1 and the
        // year 2004.
        spin->setRange(ranges[i][0], ranges[i][1]);
        spin->setGeometry(8 + 80 * i, 36, 60, 21);
    }
    auto* mode = new QComboBox(alarm);
    mode->addItems({"V určitou dobu", "Za určitou dobu"});
    mode->setGeometry(8, 72, 185, 21);
    auto* action = new QComboBox(alarm);
    action->addItems({"Upozornění", "Odhlášení", "Úsporný režim", "Restart", "Vypnutí", "Hybernace"});
    action->setGeometry(300, 72, 153, 21);
    (new QLineEdit(alarm))->setGeometry(56, 110, 425, 21);
    (new QCheckBox("Zvuk alarmu", alarm))->setGeometry(8, 144, 97, 17);
    (new QLineEdit(alarm))->setGeometry(128, 140, 273, 21);
    (new QPushButton("Hledat", alarm))->setGeometry(408, 138, 75, 25);
    (new QCheckBox("Zvuk upozornění", alarm))->setGeometry(8, 176, 121, 17);
    (new QLineEdit(alarm))->setGeometry(128, 172, 273, 21);
    (new QPushButton("Hledat", alarm))->setGeometry(408, 170, 75, 25);
    (new QCheckBox("Upozornit", alarm))->setGeometry(8, 208, 73, 17);
    (new QSpinBox(alarm))->setGeometry(112, 206, 60, 21);
    auto* unit = new QComboBox(alarm);
    unit->addItems({"sekund", "minut", "hodin"});
    unit->setGeometry(192, 206, 65, 21);

    auto* colours = new QComboBox(&window);
    colours->addItems({"Klasická", "Modrá", "Šedá", "Zelená", "Žlutá"});
    colours->setGeometry(96, 312, 97, 21);
    (new QPushButton("Aktivovat", &window))->setGeometry(248, 308, 81, 25);
    (new QPushButton("O aplikaci", &window))->setGeometry(336, 308, 81, 25);
    (new QPushButton("Konec", &window))->setGeometry(424, 308, 81, 25);

    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::blue);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();

    QTimer tick;
    tick.setInterval(500);
    // Capturing locals by reference holds because exec() returns before they go out of scope.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // One reading serves all three texts, so they cannot disagree across a second or midnight.
        const QDateTime now = QDateTime::currentDateTime();
        clock->setText(now.toString("H:mm:ss"));
        date->setText(now.toString("dddd d.M.yyyy"));
        tray.setToolTip(now.toString("H:mm:ss"));
    });
    // The first timeout comes about 500 ms later, so both labels start empty.
    tick.start();
    window.show();
    return app.exec();
}
