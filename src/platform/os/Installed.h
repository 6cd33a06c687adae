#pragma once

#include <stdexcept>
#include <type_traits>

namespace os {

// The one implementation of a seam that the program uses, installed by its main (the system's
// services) or a test (fakes), and never owned here. Every seam follows one rule:
//   Installed<Seam>()   the installed one, or nullptr where the program does without it
//                       (the holds on the system, the desktop's notices, the start at login);
//   Required<Seam>()    the installed one, where the program cannot do without (sound, power):
//                       none installed is a fault of the program's start-up, thrown;
//   InstallScope<Seam>  installs one for its own life and puts back what was there before.
// A seam names itself for the scope (`using InstalledSeam = SleepInhibitor;`), so that a scope
// made of an implementation installs the seam it implements.
template <class Seam>
struct SeamSlot {
    static inline Seam* installed = nullptr;
};

template <class Seam>
Seam* Installed()
{
    return SeamSlot<Seam>::installed;
}

template <class Seam>
Seam& Required()
{
    if (Seam* seam = SeamSlot<Seam>::installed)
        return *seam;
    throw std::logic_error("a seam the program needs is not installed");
}

// For a test that puts another implementation in place for a while; nullptr: none.
template <class Seam>
void Install(std::type_identity_t<Seam>* seam)
{
    SeamSlot<Seam>::installed = seam;
}

template <class Seam>
class InstallScope {
public:
    explicit InstallScope(Seam& seam) : previous_(Installed<Seam>()) { Install<Seam>(&seam); }
    ~InstallScope() { Install<Seam>(previous_); }
    InstallScope(const InstallScope&) = delete;
    InstallScope& operator=(const InstallScope&) = delete;

private:
    Seam* previous_;
};

template <class Implementation>
InstallScope(Implementation&) -> InstallScope<typename Implementation::InstalledSeam>;

} // namespace os
