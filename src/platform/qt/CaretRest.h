#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace qtbackend {

// Lets the text caret rest after a while without input, as GTK desktops do: once `idle` has
// passed with no key pressed and no mouse button clicked anywhere in the program, carets stop
// blinking and stay shown; the next key or click sets them blinking again for another `idle`.
// A blinking caret repaints its field twice a second, each a round trip to the display server,
// for as long as the window keeps the focus; anything that blinks should also stop by itself.
// Does not: change the blink rate the desktop chose, or hide a caret.
class CaretRest : public QObject {
public:
    explicit CaretRest(std::chrono::milliseconds idle);
    ~CaretRest() override; // carets blink again
    CaretRest(const CaretRest&) = delete;
    CaretRest& operator=(const CaretRest&) = delete;

    bool Resting() const { return resting_; }
    // Counts from now: the rest comes after the new time without input.
    void SetIdleTime(std::chrono::milliseconds idle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rest();
    void Wake();

    QTimer timer_;
    int flashTime_; // the desktop's blink period, in ms, given back on waking
    bool resting_ = false;
};

} // namespace qtbackend
