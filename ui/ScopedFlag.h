#pragma once
// "Set a flag, do something, reset it" for the forms: the flag tells a grid's select handler
// that the selection moves because rows are loaded or removed, not because of a click. The
// old value comes back however the scope is left, an exception included.
namespace ui {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = old_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool old_;
};

}  // namespace ui
