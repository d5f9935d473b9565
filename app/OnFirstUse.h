#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace varnelo {

// A window that is made when it is first asked for and then kept until its
// holder ends. `then` runs once the window is held, so it may ask for other
// windows that in turn ask for this one. GUI thread only.
template <class Window> class OnFirstUse {
public:
    using Make = std::function<std::unique_ptr<Window>()>;
    using Then = std::function<void(Window&)>;

    explicit OnFirstUse(Make make, Then then = {})
        : make_(std::move(make)), then_(std::move(then)) {}
    OnFirstUse(const OnFirstUse&) = delete;
    OnFirstUse& operator=(const OnFirstUse&) = delete;

    Window* get() {
        if (!window_) {
            window_ = make_();
            if (then_)
                then_(*window_);
        }
        return window_.get();
    }
    Window& operator*() { return *get(); }
    Window* operator->() { return get(); }

    bool made() const { return window_ != nullptr; }
    // Ends the window if it was made; a later get() makes a new one.
    void reset() { window_.reset(); }

private:
    Make make_;
    Then then_;
    std::unique_ptr<Window> window_;
};

} // namespace varnelo
