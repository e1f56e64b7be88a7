#pragma once

#include <utility>

/** A window (a brimwork_gui) made whole: built, then attached (its scale
    taken, its context and timer started: brimwork_gui::attach, then the
    window's own brimwork_gui::windowAttached), and
    detached (brimwork_gui::detach) before any part of it is destroyed, so
    that no frame, tick or parameter call reaches a window half built or
    half gone. The windows' own constructors are protected: this is the one
    way to make them, and nothing derives from it.

    Message thread.
*/
template <typename Window>
class brimwork_attached final : public Window
{
public:
    template <typename... Args>
    explicit brimwork_attached (Args&&... args)
        : Window (std::forward<Args> (args)...)
    {
        this->attach();
        this->windowAttached();
    }

    ~brimwork_attached() override { this->detach(); }

    brimwork_attached (const brimwork_attached&) = delete;
    brimwork_attached& operator= (const brimwork_attached&) = delete;
};
